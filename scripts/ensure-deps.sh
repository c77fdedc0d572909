#!/usr/bin/env bash
# Installs the Debian packages of deps/debian-packages.txt that are missing,
# and the packages named as arguments (scripts/fuzz.sh asks for clang so).
# apt runs only when something is missing; `apt-get update` only then.
# Every way out of this script but success says why on stderr.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
list="$here/deps/debian-packages.txt"

fail() { echo "ensure-deps: $*" >&2; exit 1; }
trap 'echo "ensure-deps: line $LINENO: \"$BASH_COMMAND\" failed (status $?)" >&2' ERR

[ -r "$list" ] || fail "cannot read the package list $list"
command -v dpkg-query >/dev/null 2>&1 || fail "dpkg-query not found: this installer needs a Debian system (install the packages of $list by hand)"

wanted=()
while read -r pkg || [ -n "$pkg" ]; do
  pkg="${pkg%%#*}"; pkg="${pkg//[[:space:]]/}"
  [ -n "$pkg" ] && wanted+=("$pkg")
done < "$list"
wanted+=("$@")
[ ${#wanted[@]} -gt 0 ] || exit 0

# One query for all of them: the installed ones print "name install ok installed".
# dpkg-query exits 1 when any named package is unknown or not installed, which is
# the normal case on a fresh machine, and its output is complete then; a higher
# status is its own failure (a broken package database). Its complaints come
# along for that message; their lines name no installed package.
query_rc=0
query="$(dpkg-query -W -f='${Package} ${Status}\n' "${wanted[@]}" 2>&1)" || query_rc=$?
[ "$query_rc" -le 1 ] || fail "dpkg-query failed (status $query_rc): $query"
declare -A have=()
while read -r name status; do
  [ -n "$name" ] || continue
  case "$status" in *"ok installed"*) have[$name]=1 ;; esac
done <<< "$query"

missing=()
for pkg in "${wanted[@]}"; do
  [ -n "${have[$pkg]:-}" ] || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || fail "not root and sudo not found: install as root: apt-get install ${missing[*]}"
  SUDO=(sudo)
fi
command -v apt-get >/dev/null 2>&1 || fail "apt-get not found: install by hand: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq || fail "${SUDO[*]}${SUDO:+ }apt-get update failed (status $?: network, sources or rights?); missing: ${missing[*]}"
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" \
  || fail "${SUDO[*]}${SUDO:+ }apt-get install failed (status $?); missing: ${missing[*]}"
# dante's server may be started by its package; the tests start their own.
if command -v systemctl >/dev/null 2>&1; then "${SUDO[@]}" systemctl disable --now danted >/dev/null 2>&1 || true; fi
echo "Installed: ${missing[*]}"
