// Node's language-client libraries (vscode-languageserver-protocol over vscode-jsonrpc)
// against xmllinebreaks-compare --lsp: open a document, wait for the diagnostics, apply the
// quick fix of the first break and the fix-all action as incremental changes, check the text,
// and read a hover. Usage: node node-client.js SERVER MODULES; exits 0 when all holds.
'use strict';

const { spawn } = require('child_process');
const path = require('path');
const assert = require('assert');

const [server, modules] = process.argv.slice(2);
const load = (name) => require(path.join(modules, name));
const rpc = load('vscode-jsonrpc/node');
const protocol = load('vscode-languageserver-protocol');
const { TextDocument } = load('vscode-languageserver-textdocument');

const uri = 'file:///work/settings.xml';
const original = '<R>\n<VALID_ELEMENT TEXT="a\nb"/>\n<INVALID_ELEMENT TEXT="c\td"/>\n</R>\n';

async function main() {
  const child = spawn(server, ['--lsp'], { stdio: ['pipe', 'pipe', 'inherit'] });
  const connection = protocol.createProtocolConnection(
    new rpc.StreamMessageReader(child.stdout), new rpc.StreamMessageWriter(child.stdin));
  const published = [];
  const waiting = [];
  connection.onNotification(protocol.PublishDiagnosticsNotification.type, (params) => {
    published.push(params);
    waiting.splice(0).forEach((wake) => wake());
  });
  connection.listen();

  // The diagnostics of that version, once they are published.
  const diagnosticsOf = async (version) => {
    for (;;) {
      const found = published.find((params) => params.uri === uri && params.version === version);
      if (found) return found.diagnostics;
      await new Promise((wake) => waiting.push(wake));
    }
  };

  const initialized = await connection.sendRequest(protocol.InitializeRequest.type, {
    processId: process.pid, rootUri: null,
    capabilities: { general: { positionEncodings: ['utf-16'] },
                    workspace: { workspaceEdit: { documentChanges: true } } },
  });
  assert.strictEqual(initialized.capabilities.positionEncoding, 'utf-16');
  assert.strictEqual(initialized.capabilities.hoverProvider, true);
  connection.sendNotification(protocol.InitializedNotification.type, {});

  const document = TextDocument.create(uri, 'xml', 1, original);
  connection.sendNotification(protocol.DidOpenTextDocumentNotification.type, {
    textDocument: { uri, languageId: 'xml', version: 1, text: original },
  });
  const first = await diagnosticsOf(1);
  assert.strictEqual(first.length, 2);
  assert.deepStrictEqual(first[0].range, { start: { line: 1, character: 21 }, end: { line: 1, character: 22 } });
  assert.strictEqual(first[0].severity, protocol.DiagnosticSeverity.Warning);
  assert.strictEqual(first[0].code, 'XLB001');
  assert.strictEqual(first[0].source, 'xmllinebreaks');

  const hover = await connection.sendRequest(protocol.HoverRequest.type, {
    textDocument: { uri }, position: { line: 1, character: 16 },
  });
  assert.strictEqual(hover.contents.kind, 'markdown');
  for (const row of ['| Preprocessed | `a\\nb` |', '| Replacement | `a b` |', '| Plain | = |',
                     '| Simple | `a\\nb` |']) {
    assert.ok(hover.contents.value.split('\n').includes(row), `${row} in\n${hover.contents.value}`);
  }

  // Applies a workspace edit as an editor does, and sends it as incremental changes: each
  // applies to the text the one before left, so the last in the text goes first.
  const apply = (edit) => {
    const [change] = edit.documentChanges;
    assert.strictEqual(change.textDocument.version, document.version);
    const changes = [...change.edits]
      .sort((a, b) => document.offsetAt(b.range.start) - document.offsetAt(a.range.start))
      .map((e) => ({ range: e.range, text: e.newText }));
    const version = document.version + 1;
    TextDocument.update(document, changes, version);
    connection.sendNotification(protocol.DidChangeTextDocumentNotification.type, {
      textDocument: { uri, version }, contentChanges: changes,
    });
    return version;
  };

  // The fix, beside the suppression (quickfix.suppress).
  const quickFixes = (await connection.sendRequest(protocol.CodeActionRequest.type, {
    textDocument: { uri }, range: first[0].range, context: { diagnostics: [first[0]], only: ['quickfix'] },
  })).filter((action) => action.kind === 'quickfix');
  assert.strictEqual(quickFixes.length, 1);
  assert.strictEqual(quickFixes[0].isPreferred, true);
  const afterQuickFix = await diagnosticsOf(apply(quickFixes[0].edit));
  assert.strictEqual(afterQuickFix.length, 1);
  assert.strictEqual(afterQuickFix[0].code, 'XLB004');

  const fixAll = await connection.sendRequest(protocol.CodeActionRequest.type, {
    textDocument: { uri }, range: { start: { line: 0, character: 0 }, end: { line: 0, character: 0 } },
    context: { diagnostics: [], only: ['source.fixAll'] },
  });
  assert.strictEqual(fixAll.length, 1);
  assert.deepStrictEqual(await diagnosticsOf(apply(fixAll[0].edit)), []);
  assert.strictEqual(document.getText(),
                     '<R>\n<VALID_ELEMENT TEXT="a&#10;b"/>\n<INVALID_ELEMENT TEXT="c&#9;d"/>\n</R>\n');

  await connection.sendRequest(protocol.ShutdownRequest.type);
  const exited = new Promise((resolve) => child.on('exit', resolve));
  connection.sendNotification(protocol.ExitNotification.type);
  assert.strictEqual(await exited, 0);
  connection.dispose();
}

main().then(() => process.exit(0), (error) => {
  console.error(`node-client: ${error.stack || error}`);
  process.exit(1);
});
