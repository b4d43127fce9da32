#!/bin/sh
# unprivileged.sh TEST [ARGUMENT]...: runs a test as the user nobody, where this runs as root,
# so that the cases which only an unprivileged user meets (a folder it cannot read, a file it
# cannot replace) run too. Status 77 (skipped) where that cannot be, saying why; in CI, where
# the tests run as root, a missing setpriv fails instead.
if [ "$(id -u)" != 0 ]; then
    echo "already unprivileged: the test's own run is this one" >&2
    exit 77
fi
if ! command -v setpriv >/dev/null 2>&1; then
    echo "setpriv (util-linux) is missing: cannot run the test as nobody" >&2
    [ -n "$CI" ] && exit 1
    exit 77
fi
if ! setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$1"; then
    echo "the user nobody cannot run $1 (a folder on its way is closed to others):" \
        "the unprivileged run is skipped" >&2
    exit 77
fi
# A temporary folder of its own, which nobody can write.
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
chown 65534:65534 "$work" || exit 1
TMPDIR=$work HOME=$work setpriv --reuid=65534 --regid=65534 --clear-groups --inh-caps=-all \
    --bounding-set=-all "$@"
