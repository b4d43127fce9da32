#!/usr/bin/env bash
# Installs the SARIF SDK's validator (npm's @microsoft/sarif-multitool-linux, a self-contained
# .NET program), which the test of --check --format sarif runs with GitHub's rules, into
# BUILD/sarif-validator, pinned by compare/autotests/sarifvalidator/package-lock.json; skips
# what is present.
#
#   scripts/install-sarif-validator.sh BUILD
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:?usage: $0 BUILD}"

command -v npm >/dev/null || scripts/install-packages.sh nodejs npm

target="$build/sarif-validator"
lock=compare/autotests/sarifvalidator/package-lock.json
tool="$target/node_modules/@microsoft/sarif-multitool-linux/Sarif.Multitool"
# Installed once per lock file: a changed pin installs again.
if [ -x "$tool" ] && cmp -s "$lock" "$target/package-lock.json"; then
    exit 0
fi
mkdir -p "$target"
cp compare/autotests/sarifvalidator/package.json "$lock" "$target/"
# Without the package's own install script, which only does this:
npm ci --prefix "$target" --no-audit --no-fund --ignore-scripts --loglevel=error
chmod u+x "$tool"
