#!/usr/bin/env bash
# The Debian package as a user gets it: lintian finds no error in it, it holds both commands,
# the manual page, the completions and the documentation (and not the program xmllinebreaks),
# its version is the project's, its dependencies, computed from the binaries, resolve, and the
# commands unpacked from it run, each finding the other for --port.
#
#   package.sh SOURCE_DIR DEB VERSION
#
# Without the package (scripts/package.sh makes it), or with one made from another commit than
# the tree's, the test skips, except in CI, where it fails.
set -euo pipefail
source=$1
deb=$2
version=$3
skip() {
    echo "$*" >&2
    [ -n "${CI:-}" ] && exit 1
    exit 77
}
[ -f "$deb" ] || skip "$deb is missing: scripts/package.sh makes it"
made=$(cat "$(dirname "$deb")/source-commit" 2>/dev/null || true)
head=$(git -C "$source" rev-parse HEAD 2>/dev/null || true)
[ -z "$made" ] || [ -z "$head" ] || [ "$made" = "$head" ] ||
    skip "$deb was made from commit $made, not $head: scripts/package.sh makes it anew"
"$source/scripts/install-packages.sh" lintian dpkg-dev man-db
status=0
fail() {
    echo "$*" >&2
    status=1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== lintian"
lintian --fail-on error --info "$deb" || fail "lintian reports errors in $deb"

echo "== contents"
dpkg-deb --contents "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' >"$work/contents"
cat "$work/contents"
for name in xmllinebreaks-compare xmllinebreaks-compare-qt5 xmllinebreaks-compare-qt6; do
    for path in /usr/bin/$name /usr/share/man/man1/$name.1.gz \
        /usr/share/bash-completion/completions/$name \
        /usr/share/fish/vendor_completions.d/$name.fish; do
        grep -qx -- "$path" "$work/contents" || fail "$deb has no $path"
    done
done
for path in /usr/share/zsh/vendor-completions/_xmllinebreaks-compare \
    /usr/share/doc/xmllinebreaks-compare/README.md \
    /usr/share/doc/xmllinebreaks-compare/docs/pre-commit.md \
    /usr/share/doc/xmllinebreaks-compare/.pre-commit-hooks.yaml \
    /usr/share/doc/xmllinebreaks-compare/copyright \
    /usr/share/doc/xmllinebreaks-compare/changelog.gz; do
    grep -qx -- "$path" "$work/contents" || fail "$deb has no $path"
done
! grep -qx /usr/bin/xmllinebreaks "$work/contents" || fail "$deb holds the program xmllinebreaks"

echo "== control"
dpkg-deb --field "$deb" Package Version Architecture Depends
[ "$(dpkg-deb --field "$deb" Version)" = "$version" ] ||
    fail "the package's version is not the project's, $version"
# Computed from the binaries: each Qt's libraries, for its build.
depends=$(dpkg-deb --field "$deb" Depends)
for library in libqt5core5a libqt6core6 libqt6core5compat6 libacl1; do
    grep -q "\b$library\b" <<<"$depends" || fail "Depends names no $library: $depends"
done
# Loaded when a walk meets a repository, not linked: named by the build.
grep -q "\blibgit2-[0-9]" <<<"$depends" || fail "Depends names no libgit2: $depends"

echo "== apt-get install --simulate"
apt-get install --simulate --yes "$(realpath "$deb")" >"$work/apt" 2>&1 ||
    { cat "$work/apt" >&2; fail "apt cannot install $deb"; }
grep -E '^(Inst|Conf) xmllinebreaks-compare|is already the newest' "$work/apt" ||
    { cat "$work/apt" >&2; fail "apt's simulation does not install the package"; }

echo "== the unpacked commands"
dpkg-deb -x "$deb" "$work/root"
bin=$work/root/usr/bin
printf '<r a="x\ny"/>\n' >"$work/break.xml"
for qt in 5 6; do
    command=$bin/xmllinebreaks-compare-qt$qt
    other=$((11 - qt))
    version=$("$command" --version) || fail "$command --version failed"
    grep -q "(Qt $qt\." <<<"$version" || fail "$command --version says $version"
    checked=0
    "$command" --check "$work/break.xml" >"$work/check" || checked=$?
    [ "$checked" = 1 ] && grep -q 'warning: literal line feed' "$work/check" ||
        fail "$command --check: status $checked, $(cat "$work/check")"
    # --port finds the other build beside this one, and tells the break Qt $other reads apart.
    ported=0
    "$command" --port "$work/break.xml" >"$work/port" 2>&1 || ported=$?
    [ "$ported" = 1 ] && grep -q 'XLP001' "$work/port" ||
        fail "$command --port, against the Qt $other build: status $ported, $(cat "$work/port")"
done
cmp "$bin/xmllinebreaks-compare" "$bin/xmllinebreaks-compare-qt5" ||
    fail "xmllinebreaks-compare is not the Qt 5 build"

echo "== the manual page, the completions and the hooks, as installed"
share=$work/root/usr/share
man -l "$share/man/man1/xmllinebreaks-compare.1.gz" >"$work/man" 2>&1 &&
    grep -q -- '--check' "$work/man" || fail "man does not render the page: $(head -5 "$work/man")"
bash "$source/packaging/tests/completions.sh" \
    "$share/bash-completion/completions/xmllinebreaks-compare" \
    "$share/zsh/vendor-completions/_xmllinebreaks-compare" \
    "$share/fish/vendor_completions.d/xmllinebreaks-compare.fish" ||
    fail "the completions in $deb do not complete"
# pre-commit's hooks, with the package's command the one on PATH.
hooks=0
bash "$source/compare/autotests/precommithooks.sh" "$source" "$bin" || hooks=$?
case $hooks in
0) ;;
77) echo "pre-commit's hooks not run: pre-commit or git is missing" ;;
*) fail "pre-commit's hooks do not run with the package's command" ;;
esac
exit $status
