#!/usr/bin/env bash
# The installer on a fresh machine: scripts/ensure-deps.sh of the tree ROOT
# (first argument) runs with a PATH that holds only stand-ins for the package
# tools (dpkg-query, dpkg, apt-get, sudo, id) and a few plain tools. The
# stand-in package database knows only a few packages, and dpkg-query exits 1
# for the others as the real one does. Each case checks the exit status, what
# apt-get was asked for and as whom, and what the script said.
set -uo pipefail
root="$(cd "${1:?usage: ensure_deps_test.sh ROOT}" && pwd)"
script="$root/scripts/ensure-deps.sh"
list="$root/deps/debian-packages.txt"
bash_bin="$(command -v bash)"

work="$(mktemp -d "${TMPDIR:-/tmp}/ensure-deps-test.XXXXXX")"
trap 'rm -rf "$work"' EXIT
failures=0

# The packages of the list in its order, as the installer must read them.
mapfile -t listed < <(sed 's/#.*//; s/[[:space:]]//g; /^$/d' "$list")
[ ${#listed[@]} -gt 3 ] || { echo "FAIL: the package list $list names too few packages" >&2; exit 1; }

# --- the stand-ins -----------------------------------------------------------
# $STANDIN_DIR/installed: one installed package a line; $STANDIN_DIR/removed:
# packages removed with their settings kept (dpkg knows them, not installed);
# $STANDIN_DIR/calls: one line a call of apt-get, sudo or dpkg, with the uid
# it ran as. FAKE_UID is the uid `id -u` reports; APT_FAIL=update|install makes
# that apt-get command fail as a broken network or a missing package does;
# DPKG_BROKEN=1 makes dpkg-query fail on a damaged database.
make_standins() {
  local bin="$1"
  mkdir -p "$bin"
  local tool
  for tool in awk dirname basename cat grep sed tr sort mktemp rm; do
    ln -s "$(command -v "$tool")" "$bin/$tool"
  done
  ln -s "$bash_bin" "$bin/bash"
  local head="#!$bash_bin"

  cat >"$bin/id" <<EOF
$head
case "\${1:-}" in
  -u) echo "\$FAKE_UID" ;;
  -un) [ "\$FAKE_UID" = 0 ] && echo root || echo user ;;
  *) echo "uid=\$FAKE_UID" ;;
esac
EOF

  # dpkg-query -W [-f=FORMAT] PACKAGE...: a line per package it knows; for
  # one it does not know a complaint on stderr and, at the end, status 1.
  cat >"$bin/dpkg-query" <<EOF
$head
fmt='\${binary:Package}\t\${Status}\n'
show=0; pkgs=()
while [ \$# -gt 0 ]; do
  case "\$1" in
    -W|--show) show=1 ;;
    -f|--showformat) shift; fmt="\$1" ;;
    -f=*|--showformat=*) fmt="\${1#*=}" ;;
    -*) echo "dpkg-query: unknown option \$1 (stand-in)" >&2; exit 2 ;;
    *) pkgs+=("\$1") ;;
  esac
  shift
done
[ \$show = 1 ] || { echo "dpkg-query: only -W is played here" >&2; exit 2; }
if [ -n "\${DPKG_BROKEN:-}" ]; then
  echo "dpkg-query: error: parsing file '/var/lib/dpkg/status' near line 7: newline in field name" >&2
  exit 2
fi
declare -A state=()
while read -r p; do [ -n "\$p" ] && state[\$p]="deinstall ok config-files"; done <"\$STANDIN_DIR/removed"
while read -r p; do [ -n "\$p" ] && state[\$p]="install ok installed"; done <"\$STANDIN_DIR/installed"
rc=0
for p in "\${pkgs[@]}"; do
  if [ -n "\${state[\$p]:-}" ]; then status="\${state[\$p]}"
  else echo "dpkg-query: no packages found matching \$p" >&2; rc=1; continue
  fi
  line="\${fmt//'\${Package}'/\$p}"; line="\${line//'\${binary:Package}'/\$p}"; line="\${line//'\${Status}'/\$status}"
  printf '%b' "\$line"
done
exit \$rc
EOF

  # dpkg -s PACKAGE: installed or not, from the same database.
  cat >"$bin/dpkg" <<EOF
$head
echo "uid=\$FAKE_UID dpkg \$*" >>"\$STANDIN_DIR/calls"
[ "\${1:-}" = -s ] || { echo "dpkg: only -s is played here" >&2; exit 2; }
shift; rc=0
for p in "\$@"; do
  if grep -qxF -- "\$p" "\$STANDIN_DIR/installed" 2>/dev/null; then printf 'Package: %s\nStatus: install ok installed\n\n' "\$p"
  else echo "dpkg-query: package '\$p' is not installed and no information is available" >&2; rc=1
  fi
done
exit \$rc
EOF

  # apt-get as root installs into the database; as anyone else it cannot
  # take its lock, as the real one cannot.
  cat >"$bin/apt-get" <<EOF
$head
echo "uid=\$FAKE_UID apt-get \$*" >>"\$STANDIN_DIR/calls"
if [ "\$FAKE_UID" != 0 ]; then
  echo "E: Could not open lock file /var/lib/dpkg/lock-frontend - open (13: Permission denied)" >&2
  exit 100
fi
case "\${1:-}" in
  update)
    [ "\${APT_FAIL:-}" = update ] && { echo "E: Failed to fetch the package lists (stand-in)" >&2; exit 100; }
    exit 0 ;;
  install)
    [ "\${APT_FAIL:-}" = install ] && { echo "E: Unable to locate package (stand-in)" >&2; exit 100; }
    shift
    for a in "\$@"; do
      case "\$a" in -*) ;; *) echo "\$a" >>"\$STANDIN_DIR/installed" ;; esac
    done
    exit 0 ;;
  *) echo "apt-get: \$1 is not played here" >&2; exit 100 ;;
esac
EOF

  cat >"$bin/sudo" <<EOF
$head
echo "uid=\$FAKE_UID sudo \$*" >>"\$STANDIN_DIR/calls"
FAKE_UID=0 SUDO_UID="\$FAKE_UID" exec "\$@"
EOF
  chmod +x "$bin/id" "$bin/dpkg-query" "$bin/dpkg" "$bin/apt-get" "$bin/sudo"
}

# installer [VAR=VALUE...] [-- ARG...]: runs the installer of the current
# case with those variables and arguments, keeping its status, output and the
# stand-ins' record.
installer() {
  local script_path="${INSTALLER:-$script}" vars=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do vars+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  cp "$case_dir/installed" "$case_dir/installed.before"
  (cd "$case_dir" && env -i PATH="$bin" HOME="$case_dir" STANDIN_DIR="$case_dir" FAKE_UID="$case_uid" \
    "${vars[@]}" "$bash_bin" "$script_path" "$@" >"$case_dir/out" 2>"$case_dir/err")
  status=$?
}

fail() {
  echo "FAIL [$case_name]: $*" >&2
  echo "  status $status; stdout: $(cat "$case_dir/out" 2>/dev/null)" >&2
  echo "  stderr: $(cat "$case_dir/err" 2>/dev/null)" >&2
  echo "  calls: $(tr '\n' ';' <"$case_dir/calls" 2>/dev/null)" >&2
  failures=$((failures + 1))
}

# start_case NAME UID INSTALLED...: a case folder with the stand-ins and a
# database that holds the packages named.
start_case() {
  case_name="$1"; case_uid="$2"; shift 2
  case_dir="$work/$case_name"
  bin="$work/bin"
  mkdir -p "$case_dir"
  touch "$case_dir/installed" "$case_dir/removed" "$case_dir/calls"
  local p
  for p in "$@"; do echo "$p" >>"$case_dir/installed"; done
}

# The packages of the list that the database did not hold as installed
# before the last run.
missing_of_list() {
  local p
  for p in "${listed[@]}"; do
    grep -qxF -- "$p" "$case_dir/installed.before" || echo "$p"
  done
}

# The packages an `apt-get install` call named (the arguments after the options).
install_args() {
  local line="$1" word out=()
  local seen=0
  for word in $line; do
    [ "$word" = install ] && { seen=1; continue; }
    [ $seen = 1 ] || continue
    case "$word" in -*) ;; *) out+=("$word") ;; esac
  done
  echo "${out[*]}"
}

# expect_installed_through PREFIX: one `apt-get update`, then one
# `apt-get install` of exactly the missing packages, both run as root, each
# call line starting with PREFIX ("" for root, "sudo" through sudo).
expect_installed_through() {
  local via="$1" expected installs line
  expected="$(missing_of_list | tr '\n' ' ' | sed 's/ $//')"
  if [ -n "$via" ]; then
    grep -q "^uid=$case_uid sudo apt-get update" "$case_dir/calls" || fail "apt-get update was not run through sudo"
    grep -q "^uid=$case_uid sudo apt-get install" "$case_dir/calls" || fail "apt-get install was not run through sudo"
  else
    grep -q "sudo" "$case_dir/calls" && fail "root ran sudo"
  fi
  grep -q "^uid=0 apt-get update" "$case_dir/calls" || fail "apt-get update did not run as root"
  installs="$(grep -c "^uid=0 apt-get install" "$case_dir/calls")"
  [ "$installs" = 1 ] || { fail "apt-get install ran $installs times as root"; return; }
  line="$(grep "^uid=0 apt-get install" "$case_dir/calls")"
  [ "$(install_args "$line")" = "$expected" ] ||
    fail "apt-get install was asked for '$(install_args "$line")', the missing packages are '$expected'"
}

expect_status() {
  if [ "$1" = 0 ]; then
    [ "$status" = 0 ] || fail "exit status $status, expected success"
  else
    [ "$status" != 0 ] || fail "exit status 0, expected a failure"
  fi
}

expect_said() {
  grep -qi -- "$1" "$case_dir/err" || fail "stderr does not say '$1'"
}

# --- the cases ---------------------------------------------------------------
make_standins "$work/bin"
make_standins "$work/bin-nosudo"
rm "$work/bin-nosudo/sudo"
few=("${listed[0]}" "${listed[2]}")

# A fresh machine, as root: everything the database lacks is installed; a
# second run finds it all and runs apt no more.
start_case fresh-root 0 "${few[@]}"
echo "${listed[1]}" >>"$case_dir/removed"
installer
expect_status 0
expect_installed_through ""
not_installed=()
for p in "${listed[@]}"; do
  grep -qxF -- "$p" "$case_dir/installed" || not_installed+=("$p")
done
[ ${#not_installed[@]} -eq 0 ] || fail "not installed afterwards: ${not_installed[*]}"
: >"$case_dir/calls"
installer
expect_status 0
grep -q "apt-get" "$case_dir/calls" && fail "a second run called apt-get although nothing was missing"

# A fresh machine, as a user: apt-get runs through sudo.
start_case fresh-user 1000 "${few[@]}"
installer
expect_status 0
expect_installed_through sudo

# Nothing installed at all.
start_case bare-user 1000
installer
expect_status 0
expect_installed_through sudo

# Everything installed: no apt, no sudo, success.
start_case complete-user 1000 "${listed[@]}"
installer
expect_status 0
[ -s "$case_dir/calls" ] && fail "apt or sudo ran although nothing was missing"

# apt-get install fails (a package the sources do not have): non-zero, and
# the script says what failed.
start_case install-fails 0 "${few[@]}"
installer APT_FAIL=install
expect_status 1
expect_said "apt-get install"
expect_said "fail"

# apt-get update fails (no network): non-zero, and it says so.
start_case update-fails 1000 "${few[@]}"
installer APT_FAIL=update
expect_status 1
expect_said "apt-get update"
expect_said "fail"

# A user without sudo: non-zero, and it says what to do.
start_case no-sudo 1000 "${few[@]}"
bin="$work/bin-nosudo"
installer
expect_status 1
expect_said "sudo"
[ -s "$case_dir/calls" ] && fail "apt-get ran without root"

# A damaged package database: dpkg-query's own failure is not taken for
# "nothing installed"; the script stops and passes on what dpkg-query said.
start_case dpkg-broken 0 "${few[@]}"
installer DPKG_BROKEN=1
expect_status 1
expect_said "dpkg-query failed"
expect_said "newline in field name"
[ -s "$case_dir/calls" ] && fail "apt-get ran on a damaged database"

# Packages named as arguments come on top of the list.
start_case extra-packages 1000 "${listed[@]}"
installer -- clang "${listed[0]}"
expect_status 0
line="$(grep "^uid=0 apt-get install" "$case_dir/calls")"
[ "$(install_args "$line")" = "clang" ] || fail "apt-get install was asked for '$(install_args "$line")', not 'clang'"

# A list with comments, blank lines, Windows line ends and no line end after
# its last package: every package of it is read.
start_case list-layout 0
mkdir -p "$case_dir/tree/scripts" "$case_dir/tree/deps"
cp "$script" "$case_dir/tree/scripts/"
printf '# comment\r\nalpha\r\n\r\n  beta  # trailing comment\ngamma' >"$case_dir/tree/deps/debian-packages.txt"
INSTALLER="$case_dir/tree/scripts/ensure-deps.sh" installer
expect_status 0
line="$(grep "^uid=0 apt-get install" "$case_dir/calls")"
[ "$(install_args "$line")" = "alpha beta gamma" ] || fail "apt-get install was asked for '$(install_args "$line")', not 'alpha beta gamma'"

if [ $failures -gt 0 ]; then
  echo "ensure_deps_test: $failures check(s) failed" >&2
  exit 1
fi
echo "ensure_deps_test: all cases passed"
