#!/usr/bin/env bash
# Installs what the fuzzer's build needs: clang, when clang++ is missing, and the sanitizer
# and libFuzzer runtime of the installed clang's own major version (libclang-rt-N-dev).
set -euo pipefail
cd "$(dirname "$0")/.."

command -v clang++ >/dev/null 2>&1 || scripts/install-packages.sh clang
# "Debian clang version 14.0.6", "clang version 16.0.0 (...)": the first number after "version".
major=$(clang++ --version | sed -n 's/.*clang version \([0-9][0-9]*\)\..*/\1/p' | head -n 1)
if [ -z "$major" ]; then
    echo "install-clang.sh: cannot read the version of clang++:" >&2
    clang++ --version >&2
    exit 1
fi
scripts/install-packages.sh "libclang-rt-$major-dev"
