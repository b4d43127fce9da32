#!/usr/bin/env bash
# Installs the Debian packages named on the command line that are not installed yet,
# through sudo when not root. Does nothing when all of them are present.
set -euo pipefail

missing=()
for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}" >&2
# One install at a time on this machine: parallel test runs would otherwise fail on apt's lock.
exec 9>"${TMPDIR:-/tmp}/xmllinebreaks-apt.lock"
flock 9
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${missing[@]}"
