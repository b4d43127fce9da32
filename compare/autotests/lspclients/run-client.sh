#!/usr/bin/env bash
# Runs one real language client against the server, for ctest:
#
#   run-client.sh neovim|eglot|node SERVER BUILD
#
# A client that is not installed skips the test (status 77) and says how to install it; in CI
# (CI set) it fails it instead.
set -euo pipefail
client="$1"
server="$2"
build="$3"
here="$(cd "$(dirname "$0")" && pwd)"

missing() {
    if [ -n "${CI:-}" ]; then
        echo "FAIL: $1 is not installed (scripts/install-lsp-clients.sh installs it)" >&2
        exit 1
    fi
    echo "SKIP: $1 is not installed; scripts/install-lsp-clients.sh $build installs it" >&2
    exit 77
}

case "$client" in
neovim)
    command -v nvim >/dev/null || missing "Neovim (nvim)"
    folder="$(mktemp -d)"
    trap 'rm -rf "$folder"' EXIT
    XLB_SERVER="$server" XLB_FOLDER="$folder" XLB_DOCS="$here/../../../docs/editors.md" \
        nvim --headless -u NONE -i NONE -n -c "luafile $here/neovim-client.lua"
    ;;
eglot)
    command -v emacs >/dev/null || missing "Emacs (emacs)"
    # Debian's elpa-eglot, which Emacs finds through the site start-up files.
    emacs --batch --eval '(progn (package-initialize) (unless (locate-library "eglot") (kill-emacs 3)))' \
        2>/dev/null || missing "eglot (Debian's elpa-eglot)"
    folder="$(mktemp -d)"
    trap 'rm -rf "$folder"' EXIT
    XLB_SERVER="$server" XLB_FOLDER="$folder" XLB_DOCS="$here/../../../docs/editors.md" \
        emacs --batch -l "$here/eglot-client.el"
    ;;
node)
    command -v node >/dev/null || missing "Node.js (node)"
    modules="$build/lsp-client/node_modules"
    [ -d "$modules/vscode-languageserver-protocol" ] || missing "vscode-languageserver-protocol"
    node "$here/node-client.js" "$server" "$modules"
    ;;
*)
    echo "usage: $0 neovim|eglot|node SERVER BUILD" >&2
    exit 2
    ;;
esac
