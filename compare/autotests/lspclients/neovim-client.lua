-- Neovim's own language client against xmllinebreaks-compare --lsp, started by the recipe of
-- docs/editors.md for this Neovim: open a document, take the quick fix where the diagnostic
-- stands as vim.lsp.buf.code_action() asks for it, then the fix-all action; open a second
-- document with a lone CR, which Neovim does not count as a line end, and fix it the same way;
-- reload it; all with one server. Run headless; the command comes in XLB_SERVER, the recipes in
-- XLB_DOCS, a scratch folder in XLB_FOLDER. Ends with status 0 when all holds, else 1 with the
-- reason.

local function fail(message)
  io.stderr:write('neovim-client: ' .. message .. '\n')
  vim.cmd('cquit 1')
end

-- The recipe's Lua, the command's name made the path of the command under test.
local function recipe()
  local name = vim.fn.has('nvim-0.8') == 1 and 'neovim-0.8' or 'neovim-0.7'
  local docs = assert(io.open(os.getenv('XLB_DOCS'))):read('*a')
  local after = docs:find('<!-- tried: ' .. name .. ' -->', 1, true)
  assert(after, 'no recipe for ' .. name)
  local code = docs:match('```lua\n(.-)```', after)
  local server = string.format('%q', os.getenv('XLB_SERVER'))
  return (code:gsub("'xmllinebreaks%-compare'", function() return server end))
end

local ok, err = pcall(function()
  vim.cmd('filetype on')
  assert(loadstring(recipe()))()
  local folder = os.getenv('XLB_FOLDER')
  local function write(name, text)
    local file = assert(io.open(folder .. '/' .. name, 'w'))
    file:write(text)
    file:close()
    return folder .. '/' .. name
  end

  local function clients()
    return vim.lsp.get_active_clients({ name = 'xmllinebreaks' })
  end

  local function wait_for_diagnostics(buffer, count)
    local arrived = vim.wait(20000, function()
      return #vim.diagnostic.get(buffer) == count
    end, 20)
    if not arrived then
      error(('expected %d diagnostics, have %d'):format(count, #vim.diagnostic.get(buffer)))
    end
  end

  local function request(buffer, params)
    local client = clients()[1]
    local response = client.request_sync('textDocument/codeAction', params, 10000, buffer)
    assert(response and not response.err, 'codeAction failed: ' .. vim.inspect(response))
    return response.result or {}
  end

  local function apply(action)
    vim.lsp.util.apply_workspace_edit(action.edit, clients()[1].offset_encoding)
  end

  -- As vim.lsp.buf.code_action() asks, with the cursor on the diagnostic: the line's
  -- diagnostics and the cursor's place.
  local function quick_fix_at(buffer, diagnostic)
    vim.api.nvim_win_set_cursor(0, { diagnostic.lnum + 1, diagnostic.col })
    local cursor = vim.api.nvim_win_get_cursor(0)
    assert(cursor[1] == diagnostic.lnum + 1 and cursor[2] == diagnostic.col,
      ('the cursor cannot stand at %d:%d'):format(diagnostic.lnum, diagnostic.col))
    local params = vim.lsp.util.make_range_params()
    params.context = { diagnostics = vim.lsp.diagnostic.get_line_diagnostics(buffer),
                       only = { 'quickfix' } }
    -- The fix, beside the suppression (quickfix.suppress).
    local actions = vim.tbl_filter(function(action) return action.kind == 'quickfix' end,
      request(buffer, params))
    assert(#actions == 1 and actions[1].isPreferred, 'one preferred quick fix: ' .. vim.inspect(actions))
    apply(actions[1])
  end

  local function fix_all(buffer)
    local actions = request(buffer, {
      textDocument = vim.lsp.util.make_text_document_params(buffer),
      range = { start = { line = 0, character = 0 }, ['end'] = { line = 0, character = 0 } },
      context = { diagnostics = {}, only = { 'source.fixAll' } },
    })
    assert(#actions == 1 and actions[1].kind == 'source.fixAll', 'one fix-all: ' .. vim.inspect(actions))
    apply(actions[1])
  end

  local function first_diagnostic(buffer)
    local first = vim.diagnostic.get(buffer)[1]
    for _, diagnostic in ipairs(vim.diagnostic.get(buffer)) do
      if diagnostic.lnum < first.lnum then first = diagnostic end
    end
    return first
  end

  local function text_of(buffer)
    return table.concat(vim.api.nvim_buf_get_lines(buffer, 0, -1, true), '\n')
  end

  vim.cmd('edit ' .. vim.fn.fnameescape(write('settings.xml',
    '<R>\n<VALID_ELEMENT TEXT="a\nb"/>\n<INVALID_ELEMENT TEXT="c\td"/>\n</R>\n')))
  local settings = vim.api.nvim_get_current_buf()
  wait_for_diagnostics(settings, 2)
  local first = first_diagnostic(settings)
  assert(first.severity == vim.diagnostic.severity.WARN, 'a break is a warning')
  assert(first.source == 'xmllinebreaks', 'source ' .. tostring(first.source))
  -- On the break's own line, at its last character.
  assert(first.lnum == 1 and first.col == 21 and first.end_lnum == 1,
    ('first break at %d:%d'):format(first.lnum, first.col))
  quick_fix_at(settings, first)
  wait_for_diagnostics(settings, 1)
  fix_all(settings)
  wait_for_diagnostics(settings, 0)
  local expected = '<R>\n<VALID_ELEMENT TEXT="a&#10;b"/>\n<INVALID_ELEMENT TEXT="c&#9;d"/>\n</R>'
  assert(text_of(settings) == expected, 'buffer:\n' .. text_of(settings))

  -- A lone CR stays in Neovim's line; the fixes must not move the text after it.
  local lone_cr = write('lonecr.xml',
    '<R>\n<VALID_ELEMENT TEXT="x\ry"/>\n<VALID_ELEMENT TEXT="p\nq"/>\n</R>\n')
  vim.cmd('edit ' .. vim.fn.fnameescape(lone_cr))
  local buffer = vim.api.nvim_get_current_buf()
  wait_for_diagnostics(buffer, 2)
  assert(#clients() == 1, ('%d servers for two files'):format(#clients()))
  first = first_diagnostic(buffer)
  assert(first.lnum == 1 and first.col == 21, ('lone CR at %d:%d'):format(first.lnum, first.col))
  quick_fix_at(buffer, first)
  wait_for_diagnostics(buffer, 1)
  expected = '<R>\n<VALID_ELEMENT TEXT="x&#10;y"/>\n<VALID_ELEMENT TEXT="p\nq"/>\n</R>'
  assert(text_of(buffer) == expected, 'buffer after the quick fix:\n' .. text_of(buffer))
  fix_all(buffer)
  wait_for_diagnostics(buffer, 0)
  expected = '<R>\n<VALID_ELEMENT TEXT="x&#10;y"/>\n<VALID_ELEMENT TEXT="p&#10;q"/>\n</R>'
  assert(text_of(buffer) == expected, 'buffer after fix-all:\n' .. text_of(buffer))

  -- Reloaded from disk, where the lone CR still is: the same server again.
  vim.cmd('edit!')
  wait_for_diagnostics(buffer, 2)
  assert(#clients() == 1, ('%d servers after a reload'):format(#clients()))

  local client = clients()[1]
  vim.lsp.stop_client(client.id)
  vim.wait(5000, function() return client.is_stopped() end, 20)
end)

if not ok then
  fail(tostring(err))
else
  vim.cmd('qall!')
end
