#!/usr/bin/env bash
# Builds a fuzzer with clang, seeds it and fuzzes for a while with parallel workers. New
# crashing inputs land in build-fuzz/findings; copy each one, made small with -minimize_crash,
# to fuzz/regressions/ (fuzz_readings) or fuzz/compare-regressions/ (fuzz_compare), so that
# tst_fuzzregressions or tst_compareregressions replays it.
#
# Usage: fuzz/run.sh [SECONDS] [WORKERS] [TARGET]
#        (default: 1800 seconds, 8 workers, fuzz_readings; or fuzz_compare)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-1800}
workers=${2:-8}
target=${3:-fuzz_readings}
case "$target" in
fuzz_readings) corpus=corpus ;;
fuzz_compare) corpus=compare-corpus ;;
*) echo "run.sh: no fuzzer $target (fuzz_readings or fuzz_compare)" >&2; exit 2 ;;
esac
build=build-fuzz

scripts/install-packages.sh qtbase5-dev qtdeclarative5-dev libacl1-dev libattr1-dev libicu-dev
scripts/install-clang.sh
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DXML_FUZZ=ON
cmake --build "$build" --parallel "$(nproc)" --target "$target"
fuzz/seed.sh "$build/seeds"

mkdir -p "$build/$corpus" "$build/findings"
cd "$build"
exec "./fuzz/$target" "$corpus" seeds \
    -dict=../fuzz/xml.dict \
    -fork="$workers" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix=findings/ -print_final_stats=1
