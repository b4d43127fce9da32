#!/usr/bin/env bash
# Builds the fuzzer's seed folder: every document and entity of the XML conformance suite,
# the shipped example document, the replayed findings and a few documents with the elements
# that the readings report. Files are named by content hash, so equal inputs appear once.
#
# Usage: fuzz/seed.sh [SEED_DIR]   (default: build-fuzz/seeds, which git ignores)
set -euo pipefail
cd "$(dirname "$0")/.."

seeds=${1:-build-fuzz/seeds}
xmlconf=${XMLCONF_DIR:-../shared/xmlconf}
# Larger inputs only slow the fuzzer down; the suite's big files are mostly prose.
maximum_size=65536

mkdir -p "$seeds"

add() {
    local file=$1 hash
    [ "$(stat -c %s "$file")" -le "$maximum_size" ] || return 0
    hash=$(sha1sum "$file" | cut -d' ' -f1)
    cp "$file" "$seeds/$hash"
}

if [ -d "$xmlconf" ]; then
    while IFS= read -r -d '' file; do
        add "$file"
    done < <(find "$xmlconf" -type f \( -name '*.xml' -o -name '*.ent' -o -name '*.dtd' \) -print0)
else
    echo "seed.sh: no conformance suite at $xmlconf; seeding without it" >&2
fi

add xml_example.xml
for file in fuzz/regressions/* fuzz/compare-regressions/*; do
    [ -f "$file" ] && add "$file"
done

inline=$(mktemp -d)
trap 'rm -rf "$inline"' EXIT
printf '%s' '<R><VALID_ELEMENT TEXT="a&#10;b"/><INVALID_ELEMENT TEXT='"'"'x
y'"'"'/></R>' > "$inline/both"
printf '%s' '<?xml version="1.0"?><!DOCTYPE R [<!ENTITY e "v&#13;w">]><R><VALID_ELEMENT TEXT="&e;&quot;\"/></R>' > "$inline/entity"
printf '%s' '<p:R xmlns:p="urn:p"><p:VALID_ELEMENT TEXT="&#x1F600;&#x85;"/><INVALID_ELEMENT TEXT="TEXT=&apos;"/></p:R>' > "$inline/namespaces"
printf '%s' '<R TEXT="
"><VALID_ELEMENT TEXT="1
2" TEXT="3"/></R' > "$inline/broken"
# Literal breaks for the check and the fix: every kind, other encodings, entities. A leading
# line feed or space chooses another selection for fuzz_compare.
printf '<r><VALID_ELEMENT TEXT="a\nb\r\nc\rd\te" OTHER="x\ty"/><INVALID_ELEMENT TEXT="\r"/></r>' \
    > "$inline/breaks"
printf '\n<r><VALID_ELEMENT TEXT="a\r\n\rb" NAME="\n"/></r>' > "$inline/breaks-default"
printf ' <r><VALID_ELEMENT TEXT="\t" p:X="\n" xmlns:p="urn:p"/></r>' > "$inline/breaks-valid"
printf '<?xml version="1.0" encoding="ISO-8859-1"?><r><VALID_ELEMENT TEXT="\xe9\n\xe8"/></r>' \
    > "$inline/breaks-latin1"
printf '<?xml version="1.0" encoding="Shift_JIS"?><r><VALID_ELEMENT TEXT="\x83\x5c\n"/></r>' \
    > "$inline/breaks-shift-jis"
printf '<!DOCTYPE r [<!ENTITY e "<VALID_ELEMENT TEXT=\x27a\nb\x27/>">]><r>&e;<VALID_ELEMENT TEXT="\n"/></r>' \
    > "$inline/breaks-entity"
if command -v iconv >/dev/null 2>&1; then
    printf '<r><VALID_ELEMENT TEXT="a\r\nb\tc"/></r>' | iconv -f UTF-8 -t UTF-16 \
        > "$inline/breaks-utf16"
    printf '<r><VALID_ELEMENT TEXT="a\r\nb\tc"/></r>' | iconv -f UTF-8 -t UTF-16BE \
        > "$inline/breaks-utf16be"
fi
for file in "$inline"/*; do
    add "$file"
done

echo "$(find "$seeds" -type f | wc -l) seeds in $seeds"
