#!/usr/bin/env bash
# Installs the language clients that the end-to-end tests of xmllinebreaks-compare --lsp drive
# the server with, skipping what is present: Debian's neovim and elpa-eglot (with Emacs), and
# into BUILD/lsp-client the npm libraries pinned in compare/autotests/lspclients/package-lock.json.
# Where elpa-eglot does not install (an archive without it), its test skips, and fails in CI.
#
#   scripts/install-lsp-clients.sh BUILD
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:?usage: $0 BUILD}"

scripts/install-packages.sh neovim
scripts/install-packages.sh elpa-eglot ||
    echo "elpa-eglot did not install: lsp_client_eglot will skip (and fail in CI)" >&2
command -v npm >/dev/null || scripts/install-packages.sh nodejs npm

target="$build/lsp-client"
lock=compare/autotests/lspclients/package-lock.json
# Installed once per lock file: a changed pin installs again.
if [ -d "$target/node_modules" ] && cmp -s "$lock" "$target/package-lock.json"; then
    exit 0
fi
mkdir -p "$target"
cp compare/autotests/lspclients/package.json "$lock" "$target/"
npm ci --prefix "$target" --no-audit --no-fund --ignore-scripts --loglevel=error
