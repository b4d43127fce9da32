#!/usr/bin/env bash
# The manual page renders without a warning, and names every option that the built command's
# --help lists, in its OPTIONS section, as the page's items write them.
#
#   manpage.sh PAGE COMMAND
set -euo pipefail
page=$1
command=$2
command -v groff >/dev/null || {
    echo "groff is missing (scripts/test.sh installs it)" >&2
    [ -n "${CI:-}" ] && exit 1
    exit 77
}

warnings=$(groff -man -ww -z "$page" 2>&1) || { echo "groff failed: $warnings" >&2; exit 1; }
if [ -n "$warnings" ]; then
    echo "groff warns on $page:" >&2
    echo "$warnings" >&2
    exit 1
fi

# The OPTIONS section: from its heading to the next.
options=$(sed -n '/^\.SH OPTIONS$/,/^\.SH /p' "$page")
mapfile -t listed < <("$command" --help | grep -oE '^  -[^ <]+(, -[^ <]+)*' | tr ',' '\n' |
    tr -d ' ')
[ ${#listed[@]} -gt 0 ] || { echo "$command --help lists no options" >&2; exit 1; }
status=0
for option in "${listed[@]}"; do
    roff="\\fB${option//-/\\-}\\fR"
    if ! grep -qF -- "$roff" <<<"$options"; then
        echo "$option, which --help lists, is not in the OPTIONS of $page" >&2
        status=1
    fi
done
# Every section a manual page has.
for heading in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" ENVIRONMENT FILES EXAMPLES \
    "SEE ALSO"; do
    grep -qx "\.SH $heading" "$page" || { echo "$page has no $heading" >&2; status=1; }
done
exit $status
