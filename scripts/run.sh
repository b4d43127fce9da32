#!/usr/bin/env bash
# Builds the program and runs it on xml_example.xml. It idles after its readings: stop it
# with Ctrl+C.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh qtbase5-dev qtdeclarative5-dev libacl1-dev libattr1-dev libicu-dev \
    libgit2-dev pkg-config
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$(nproc)" --target xmllinebreaks
exec build/xmllinebreaks
