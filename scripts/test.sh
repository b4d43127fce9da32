#!/usr/bin/env bash
# Builds the program and its tests and runs every test with ctest.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh qtbase5-dev qtdeclarative5-dev
build=build
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON
cmake --build "$build" --parallel "$(nproc)"
ctest --test-dir "$build" --output-on-failure --timeout 900
