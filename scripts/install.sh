#!/usr/bin/env bash
# Builds xmllinebreaks-compare against Qt 5 and against Qt 6 and installs both side by side:
# PREFIX/bin/xmllinebreaks-compare-qt5, -qt6, and xmllinebreaks-compare (the Qt 5 build), so
# that --port of either finds the other; with the manual page, the completions and the
# documentation under PREFIX/share.
#
#   scripts/install.sh                   into /usr/local (run it where you may write there)
#   scripts/install.sh --prefix DIR      into DIR
#
# The release builds are kept in build-install/qt5 and build-install/qt6. XML_BUILD_JOBS bounds
# the parallel compile jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."

prefix=/usr/local
while [ $# -gt 0 ]; do
    case "$1" in
    --prefix)
        [ $# -ge 2 ] || { echo "$0: --prefix needs a folder" >&2; exit 2; }
        prefix=$2
        shift 2
        ;;
    --prefix=*)
        prefix=${1#--prefix=}
        shift
        ;;
    *)
        echo "usage: $0 [--prefix DIR]" >&2
        exit 2
        ;;
    esac
done

scripts/install-packages.sh qtbase5-dev qtdeclarative5-dev \
    qt6-base-dev qt6-5compat-dev qt6-declarative-dev libacl1-dev libattr1-dev \
    libgit2-dev pkg-config
for qt in 5 6; do
    build=build-install/qt$qt
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DQT_VERSION_MAJOR=$qt
    cmake --build "$build" --parallel "${XML_BUILD_JOBS:-$(nproc)}" --target xmllinebreaks-compare \
        xmllinebreaks-compare-manual
    cmake --install "$build" --prefix "$prefix"
done
