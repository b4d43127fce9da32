-- Neovim's own language client against xmllinebreaks-compare --lsp: open a document, wait for
-- the diagnostics, apply the quick fix of the first break and then the fix-all action, and
-- check the buffer. Run headless; the command comes in XLB_SERVER, a scratch folder in
-- XLB_FOLDER. Ends with status 0 when all holds, else 1 with the reason.

local function fail(message)
  io.stderr:write('neovim-client: ' .. message .. '\n')
  vim.cmd('cquit 1')
end

local ok, err = pcall(function()
  local path = os.getenv('XLB_FOLDER') .. '/settings.xml'
  local file = assert(io.open(path, 'w'))
  file:write('<R>\n<VALID_ELEMENT TEXT="a\nb"/>\n<INVALID_ELEMENT TEXT="c\td"/>\n</R>\n')
  file:close()
  vim.cmd('edit ' .. vim.fn.fnameescape(path))
  local buffer = vim.api.nvim_get_current_buf()

  -- vim.lsp.start() (Neovim 0.8 and later) does both steps; Debian 12 has 0.7.
  local client_id = vim.lsp.start_client({
    name = 'xmllinebreaks',
    cmd = { os.getenv('XLB_SERVER'), '--lsp' },
    root_dir = os.getenv('XLB_FOLDER'),
  })
  assert(client_id, 'the server did not start')
  vim.lsp.buf_attach_client(buffer, client_id)
  local client = vim.lsp.get_client_by_id(client_id)

  local function wait_for_diagnostics(count)
    local arrived = vim.wait(20000, function()
      return #vim.diagnostic.get(buffer) == count
    end, 20)
    if not arrived then
      error(('expected %d diagnostics, have %d'):format(count, #vim.diagnostic.get(buffer)))
    end
  end

  local function code_actions(range, only)
    local params = {
      textDocument = vim.lsp.util.make_text_document_params(buffer),
      range = range,
      context = { diagnostics = {}, only = only },
    }
    local response = client.request_sync('textDocument/codeAction', params, 10000, buffer)
    assert(response and not response.err, 'codeAction failed: ' .. vim.inspect(response))
    return response.result or {}
  end

  wait_for_diagnostics(2)
  local first = vim.diagnostic.get(buffer)[1]
  for _, diagnostic in ipairs(vim.diagnostic.get(buffer)) do
    if diagnostic.lnum < first.lnum then first = diagnostic end
  end
  assert(first.severity == vim.diagnostic.severity.WARN, 'a break is a warning')
  assert(first.source == 'xmllinebreaks', 'source ' .. tostring(first.source))
  assert(first.lnum == 1 and first.col == 22, ('first break at %d:%d'):format(first.lnum, first.col))

  local start = { line = first.lnum, character = first.col }
  local actions = code_actions({ start = start, ['end'] = start }, { 'quickfix' })
  assert(#actions == 1 and actions[1].isPreferred, 'one preferred quick fix: ' .. vim.inspect(actions))
  vim.lsp.util.apply_workspace_edit(actions[1].edit, client.offset_encoding)
  wait_for_diagnostics(1)

  actions = code_actions({ start = { line = 0, character = 0 }, ['end'] = { line = 0, character = 0 } },
    { 'source.fixAll' })
  assert(#actions == 1 and actions[1].kind == 'source.fixAll', 'one fix-all: ' .. vim.inspect(actions))
  vim.lsp.util.apply_workspace_edit(actions[1].edit, client.offset_encoding)
  wait_for_diagnostics(0)

  local text = table.concat(vim.api.nvim_buf_get_lines(buffer, 0, -1, true), '\n')
  local expected = '<R>\n<VALID_ELEMENT TEXT="a&#10;b"/>\n<INVALID_ELEMENT TEXT="c&#9;d"/>\n</R>'
  assert(text == expected, 'buffer:\n' .. text)

  vim.lsp.stop_client(client_id)
  vim.wait(5000, function() return client.is_stopped() end, 20)
end)

if not ok then
  fail(tostring(err))
else
  vim.cmd('qall!')
end
