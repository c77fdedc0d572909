#!/usr/bin/env bash
# Installs the Debian packages of deps/debian-packages.txt that are missing.
# apt runs only when something is missing; `apt-get update` only then.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
list="$here/deps/debian-packages.txt"
wanted=()
while read -r pkg; do
  pkg="${pkg%%#*}"; pkg="${pkg//[[:space:]]/}"
  [ -n "$pkg" ] && wanted+=("$pkg")
done < "$list"
# One query for all of them: the installed ones print their names.
installed="$(dpkg-query -W -f='${Package} ${Status}\n' "${wanted[@]}" 2>/dev/null | awk '/install ok installed/ {print $1}')"
declare -A have=()
for pkg in $installed; do have[$pkg]=1; done
missing=()
for pkg in "${wanted[@]}"; do
  [ -n "${have[$pkg]:-}" ] || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
# dante's server may be started by its package; the tests start their own.
if command -v systemctl >/dev/null 2>&1; then $SUDO systemctl disable --now danted >/dev/null 2>&1 || true; fi
