#!/usr/bin/env bash
# The hooks of .pre-commit-hooks.yaml, run by pre-commit in a real repository: the check hook
# stops a commit of a document with a literal break, the fix hook rewrites it, and the commit
# then goes through; TypeScript's .ts files and the files the hooks' --exclude names pass. Then
# the command's walk of the repository, which leaves out what git ignores.
#
#   precommithooks.sh SOURCE_DIR COMMAND_DIR
#
# Exits 77 (a skip) where pre-commit or git is missing, except in CI (CI set), where that fails.
set -euo pipefail
source=$1
commandDir=$2

for tool in pre-commit git; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is missing (scripts/test.sh installs it)" >&2
        [ -n "${CI:-}" ] && exit 1
        exit 77
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PATH="$commandDir:$PATH"
export PRE_COMMIT_HOME="$work/cache"
export GIT_CONFIG_GLOBAL="$work/gitconfig" GIT_CONFIG_NOSYSTEM=1
# libgit2, in the command, reads the user's files from here, never the real user's.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config"
mkdir -p "$XDG_CONFIG_HOME/git"
printf '*.local.xml\n' >"$XDG_CONFIG_HOME/git/ignore"
git config --global user.name "Hook Test"
git config --global user.email "hooks@example.invalid"
git config --global init.defaultBranch main

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The hooks as a repository of their own, at a commit, as pre-commit fetches them.
mkdir "$work/hooks"
cp "$source/.pre-commit-hooks.yaml" "$work/hooks/"
git -C "$work/hooks" init -q
git -C "$work/hooks" add .pre-commit-hooks.yaml
git -C "$work/hooks" commit -qm "The hooks"
revision=$(git -C "$work/hooks" rev-parse HEAD)

repo="$work/repo"
mkdir "$repo"
cd "$repo"
git init -q
cat >.pre-commit-config.yaml <<CONFIG
repos:
  - repo: $work/hooks
    rev: $revision
    hooks:
      - id: xmllinebreaks-fix
        args: [--exclude, 'vendor/*']
      - id: xmllinebreaks-check
        args: [--exclude, 'vendor/*']
CONFIG
printf '<r><item label="first\nsecond"/></r>\n' >doc.xml
printf '<svg><path d="M 0 0\tL 1 1"/></svg>\n' >picture.SVG
printf 'a="x\ny"\n' >notes.txt
# TypeScript, with markup in a string, shares the extension of Qt's translations.
printf 'const a = "<b k=\x27x\ny\x27/>";\n' >app.ts
printf '<TS><message k="a&#10;b"/></TS>\n' >strings_de.ts
mkdir vendor
printf '<r><item label="theirs\nkept"/></r>\n' >vendor/lib.xml
git add .pre-commit-config.yaml
git commit -qm "Configure the hooks"
pre-commit install >/dev/null

# The check hook alone names each break, and fails.
printf '<r><item label="a\nb"/></r>\n' >other.xml
if pre-commit run xmllinebreaks-check --files other.xml >"$work/check.log" 2>&1; then
    fail "the check hook passed a literal break: $(cat "$work/check.log")"
fi
grep -q "other.xml:1:18: warning: literal line feed in attribute label" "$work/check.log" ||
    fail "the check hook did not name the break: $(cat "$work/check.log")"
rm other.xml

# The fix hook rewrites both documents and fails the commit, as fixers do; the text file is
# not the hooks' business, the TypeScript file and the excluded one pass untouched.
git add doc.xml picture.SVG notes.txt app.ts strings_de.ts vendor/lib.xml
if git commit -qm "Documents" >"$work/first.log" 2>&1; then
    fail "the commit of literal breaks went through: $(cat "$work/first.log")"
fi
grep -q "xmllinebreaks-compare\|Write literal line breaks" "$work/first.log" ||
    fail "the hooks did not run: $(cat "$work/first.log")"
[ "$(cat doc.xml)" = '<r><item label="first&#10;second"/></r>' ] ||
    fail "doc.xml not fixed: $(cat doc.xml)"
[ "$(cat picture.SVG)" = '<svg><path d="M 0 0&#9;L 1 1"/></svg>' ] ||
    fail "picture.SVG not fixed: $(cat picture.SVG)"
[ "$(printf 'a="x\ny"')" = "$(cat notes.txt)" ] || fail "notes.txt changed"
[ "$(printf 'const a = "<b k=\x27x\ny\x27/>";')" = "$(cat app.ts)" ] || fail "app.ts changed"
[ "$(printf '<r><item label="theirs\nkept"/></r>')" = "$(cat vendor/lib.xml)" ] ||
    fail "vendor/lib.xml changed"
if grep -q "app.ts:[0-9]\|vendor/lib.xml:[0-9]" "$work/first.log"; then
    fail "app.ts or vendor/lib.xml was checked: $(cat "$work/first.log")"
fi
grep -q "vendor/lib.xml: note: left out by the exclude glob 'vendor/\*'" "$work/first.log" ||
    fail "the excluded file was not named: $(cat "$work/first.log")"

# Fixed, the commit goes through.
git add doc.xml picture.SVG notes.txt
git commit -qm "Documents" >"$work/second.log" 2>&1 ||
    fail "the fixed documents were not committed: $(cat "$work/second.log")"
pre-commit run --all-files >"$work/all.log" 2>&1 || fail "a run over the fixed files failed: $(cat "$work/all.log")"
# The repository's configuration file holds for both hooks: what it leaves out passes as written.
printf 'ignore = XLB004\n[path:*.svg]\nignore-attributes = d\n' >.xmllinebreaks.ini
printf '<svg><path d="M 0\n0" title="a\tb"/></svg>\n' >kept.svg
git add .xmllinebreaks.ini kept.svg
git commit -qm "Kept" >"$work/kept.log" 2>&1 ||
    fail "the configuration's choices were not honoured: $(cat "$work/kept.log")"
[ "$(cat kept.svg)" = "$(printf '<svg><path d="M 0\n0" title="a\tb"/></svg>')" ] ||
    fail "kept.svg changed: $(cat kept.svg)"

echo "the hooks stop, fix and then pass a commit"

# A walk of the repository leaves out what .gitignore, info/exclude and the user's excludes
# file name, and --no-ignore takes them too; the exclude globs apply as in the hooks.
printf 'build/\n' >.gitignore
printf 'private.xml\n' >>.git/info/exclude
mkdir build
for ignored in build/generated.xml private.xml notes.local.xml; do
    printf '<r k="a\nb"/>\n' >"$ignored"
done
xmllinebreaks-compare --check --exclude 'vendor/*' . >"$work/walk.log" 2>&1 ||
    fail "the walk took what git ignores: $(cat "$work/walk.log")"
status=0
xmllinebreaks-compare --check --exclude 'vendor/*' --no-ignore . >"$work/all-files.log" 2>&1 ||
    status=$?
[ "$status" = 1 ] || fail "--no-ignore: exit status $status: $(cat "$work/all-files.log")"
for ignored in build/generated.xml private.xml notes.local.xml; do
    grep -q "^\./$ignored:1:8: warning" "$work/all-files.log" ||
        fail "--no-ignore did not check $ignored: $(cat "$work/all-files.log")"
done
[ "$(grep -c ': warning: ' "$work/all-files.log")" = 3 ] ||
    fail "--no-ignore checked more: $(cat "$work/all-files.log")"
echo "the walk leaves out what git ignores"

