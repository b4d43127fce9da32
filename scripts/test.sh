#!/usr/bin/env bash
# Builds the program and its tests and runs every test with ctest.
#
#   scripts/test.sh              against Qt 5.15, in build/
#   scripts/test.sh --sanitize   with AddressSanitizer and UndefinedBehaviorSanitizer
#   scripts/test.sh --qt6        against Qt 6 and its Core5Compat module
#   scripts/test.sh --large      also a whole run on generated documents over 1 GiB (some
#                                minutes, 3.5 GB of temporary space, a few GiB of memory)
#
# Each also builds the other Qt's command (in build-qt6/ or build/), which the port report's
# test runs with this build's. The options combine; each combination has a build folder of its
# own. XML_BUILD_JOBS and XML_TEST_JOBS bound the parallel compile and test jobs (default: every
# core, one test).
set -euo pipefail
cd "$(dirname "$0")/.."

qt=5
sanitize=OFF
large=OFF
for argument in "$@"; do
    case "$argument" in
    --sanitize) sanitize=ON ;;
    --qt6) qt=6 ;;
    --large) large=ON ;;
    *)
        echo "usage: $0 [--sanitize] [--qt6] [--large]" >&2
        exit 2
        ;;
    esac
done

# Both Qt's packages: the port report's test runs this build against the other Qt's.
scripts/install-packages.sh qtbase5-dev qtdeclarative5-dev \
    qt6-base-dev qt6-5compat-dev qt6-declarative-dev libacl1-dev libattr1-dev libicu-dev
if [ "$qt" = 6 ]; then
    build=build-qt6
    other=build
    otherQt=5
else
    build=build
    other=build-qt6
    otherQt=6
fi
# The lint's tests: SARIF against its schema, and the pre-commit hooks in a git repository.
scripts/install-packages.sh python3-jsonschema pre-commit git

if [ "$sanitize" = ON ]; then
    build="$build-asan"
    # Any memory error or leak ends the test at once, and so fails it.
    export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:${ASAN_OPTIONS:-}"
    # Undefined behaviour ends it too (the build adds -fno-sanitize-recover=all), with a stack.
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}"
    # For leaks in Qt's own start-up only, never ours; Qt 5.15 here leaks none, so no file.
    if [ -f autotests/lsan.supp ]; then
        export LSAN_OPTIONS="suppressions=$PWD/autotests/lsan.supp:${LSAN_OPTIONS:-}"
    fi
fi

# The sanitizer build is optimized as a release is, with debug information and Q_ASSERT on.
buildType=Release
[ "$sanitize" = ON ] && buildType=RelWithDebInfo

# The other Qt's command, in that Qt's usual folder (configured as a release build where it is
# not configured yet), for the port report's test.
if [ ! -f "$other/CMakeCache.txt" ]; then
    cmake -S . -B "$other" -DCMAKE_BUILD_TYPE=Release -DQT_VERSION_MAJOR=$otherQt
fi
cmake --build "$other" --parallel "${XML_BUILD_JOBS:-$(nproc)}" --target xmllinebreaks-compare

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE="$buildType" -DBUILD_TESTING=ON \
    -DQT_VERSION_MAJOR="$qt" -DXML_SANITIZE="$sanitize" -DXML_LARGE_TESTS="$large" \
    -DXML_OTHER_BUILD="$PWD/$other/compare/xmllinebreaks-compare"
# The language clients that the end-to-end tests of --lsp drive the server with.
scripts/install-lsp-clients.sh "$build"
cmake --build "$build" --parallel "${XML_BUILD_JOBS:-$(nproc)}"
ctest --test-dir "$build" --output-on-failure --parallel "${XML_TEST_JOBS:-1}" --timeout 900
