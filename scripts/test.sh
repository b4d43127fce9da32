#!/usr/bin/env bash
# Builds the program and its tests and runs every test with ctest.
#
#   scripts/test.sh              against Qt 5.15, in build/
#   scripts/test.sh --sanitize   with AddressSanitizer and UndefinedBehaviorSanitizer, in
#                                build-asan/ (--sanitize=address says the same)
#   scripts/test.sh --sanitize=thread
#                                with ThreadSanitizer, in build-tsan/: only the lint's tests,
#                                the command's threaded parts (XML_TSAN_LABELS='^(lint|lsp)$'
#                                adds the language server's)
#   scripts/test.sh --qt6        against Qt 6 and its Core5Compat module
#   scripts/test.sh --large      also a whole run on generated documents over 1 GiB (some
#                                minutes, 3.5 GB of temporary space, a few GiB of memory)
#
# Each but the ThreadSanitizer run also builds the other Qt's command (in build-qt6/ or build/),
# which the port report's test runs with this build's. The options combine; each combination
# has a build folder of its own. XML_BUILD_JOBS and XML_TEST_JOBS bound the parallel compile and
# test jobs (default: every core, one test).
set -euo pipefail
cd "$(dirname "$0")/.."

qt=5
sanitize=OFF
large=OFF
for argument in "$@"; do
    case "$argument" in
    --sanitize | --sanitize=address) sanitize=address ;;
    --sanitize=thread) sanitize=thread ;;
    --qt6) qt=6 ;;
    --large) large=ON ;;
    *)
        echo "usage: $0 [--sanitize[=address|=thread]] [--qt6] [--large]" >&2
        exit 2
        ;;
    esac
done

# Both Qt's packages: the port report's test runs this build against the other Qt's.
scripts/install-packages.sh qtbase5-dev qtdeclarative5-dev \
    qt6-base-dev qt6-5compat-dev qt6-declarative-dev libacl1-dev libattr1-dev libicu-dev \
    libgit2-dev pkg-config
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
scripts/install-packages.sh python3-jsonschema pre-commit git patch
# The manual page's test renders it with groff; the completions' test loads them in each shell.
scripts/install-packages.sh groff zsh fish

if [ "$sanitize" = address ]; then
    build="$build-asan"
    # Any memory error or leak ends the test at once, and so fails it.
    export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:${ASAN_OPTIONS:-}"
    # Undefined behaviour ends it too (the build adds -fno-sanitize-recover=all), with a stack.
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}"
    # For leaks in Qt's own start-up only, never ours; Qt 5.15 here leaks none, so no file.
    if [ -f autotests/lsan.supp ]; then
        export LSAN_OPTIONS="suppressions=$PWD/autotests/lsan.supp:${LSAN_OPTIONS:-}"
    fi
elif [ "$sanitize" = thread ]; then
    build="$build-tsan"
    # The first race or lock-order inversion ends the process with status 66, and so fails the
    # test, with both stacks of each lock. Debian's Qt is not instrumented: the suppressions
    # are for its own locks and atomics, which TSan cannot see, never for ours. memcmp's reads
    # go unchecked: Qt compares the names in its codec cache, behind a lock of its own, in a
    # function that has no symbol to suppress it by (our code's memcmp reads bytes that other,
    # checked accesses reach too).
    export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1:intercept_memcmp=0:suppressions=$PWD/autotests/tsan.supp:${TSAN_OPTIONS:-}"
fi

# The sanitizer build is optimized as a release is, with debug information and Q_ASSERT on.
buildType=Release
[ "$sanitize" != OFF ] && buildType=RelWithDebInfo

# The other Qt's command, in that Qt's usual folder (configured as a release build where it is
# not configured yet), for the port report's test, which the ThreadSanitizer run leaves out.
if [ "$sanitize" != thread ]; then
    if [ ! -f "$other/CMakeCache.txt" ]; then
        cmake -S . -B "$other" -DCMAKE_BUILD_TYPE=Release -DQT_VERSION_MAJOR=$otherQt
    fi
    cmake --build "$other" --parallel "${XML_BUILD_JOBS:-$(nproc)}" --target xmllinebreaks-compare
fi

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE="$buildType" -DBUILD_TESTING=ON \
    -DQT_VERSION_MAJOR="$qt" -DXML_SANITIZE="$sanitize" -DXML_LARGE_TESTS="$large" \
    -DXML_OTHER_BUILD="$PWD/$other/compare/xmllinebreaks-compare"
# The language clients that the end-to-end tests of --lsp drive the server with.
scripts/install-lsp-clients.sh "$build"
# The SARIF SDK's validator, which the lint's test runs on the SARIF log.
scripts/install-sarif-validator.sh "$build"
if [ "$sanitize" = thread ]; then
    # The lint's and the language server's tests (their ctest labels), and what they run.
    # Neovim's client is left out: Neovim writes the server's standard error to a log of its
    # own and the test does not look at the server's exit status, so a report there could pass
    # unseen. Node's client passes the server's standard error on and requires its status 0.
    # The server's tests are left out unless XML_TSAN_LABELS asks for them ('^(lint|lsp)$'): its
    # work and results cross threads through Qt's thread pool and queued calls, whose locks
    # Debian's uninstrumented Qt hides, so TSan now and then reports a race under our names that
    # no suppression of Qt's can cover (about one run in ten under load). A standing check that
    # fails by chance would stop every landing.
    cmake --build "$build" --parallel "${XML_BUILD_JOBS:-$(nproc)}" --target lint-lsp-tests
    ctest --test-dir "$build" --output-on-failure --parallel "${XML_TEST_JOBS:-1}" --timeout 900 \
        --label-regex "${XML_TSAN_LABELS:-^lint\$}" --exclude-regex '^lsp_client_(neovim|eglot)$'
else
    cmake --build "$build" --parallel "${XML_BUILD_JOBS:-$(nproc)}"
    ctest --test-dir "$build" --output-on-failure --parallel "${XML_TEST_JOBS:-1}" --timeout 900
fi
