#!/usr/bin/env bash
# Eight `morvanta-cli quarantine add` started at once under Wine, each a program of its own,
# as scripts and the window may well be: every file must be in the index once with a copy
# of its own, and come back byte for byte. Four of the files share a name, so the copies'
# names are taken at the same time too.
#
#   quarantine_concurrency_test.sh BIN WORK
#
# BIN holds morvanta-cli.exe; WORK (under build/) holds a program folder of this test's own
# and the files, removed at the end whatever happens.
set -euo pipefail
bin=$1 work=$2
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
run() { "$scripts/wine-run" "$@"; }
fail() { echo "FAILED: $*" >&2; exit 1; }
# A host path as the Windows program sees it (Wine maps the root to drive Z:).
windows_path() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }

rm -rf "$work"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/program" "$work/files"
cp "$bin/morvanta-cli.exe" "$work/program/"
cli=$(windows_path "$work/program/morvanta-cli.exe")

# Files of a few MiB, so that the adds are still copying while the others start.
make_file() { { printf '%s\n' "$2"; head -c $((4 << 20)) /dev/zero; } > "$1"; }
names=()
for i in 1 2 3 4; do
  mkdir -p "$work/files/d$i"
  make_file "$work/files/d$i/same.exe" "one of four named alike: $i"
  names+=("d$i/same.exe")
done
for i in 5 6 7 8; do
  make_file "$work/files/other$i.exe" "a file of its own: $i"
  names+=("other$i.exe")
done

echo "-- eight adds at once"
pids=()
for i in "${!names[@]}"; do
  run "$cli" quarantine add "$(windows_path "$work/files/${names[$i]}")" > "$work/add$i.log" 2>&1 &
  pids+=("$!")
done
failures=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "the add of ${names[$i]} failed:" >&2
    cat "$work/add$i.log" >&2
    failures=$((failures + 1))
  fi
done
[ "$failures" = 0 ] || fail "$failures of the eight adds failed"

echo "-- every file listed once, with a copy of its own"
listed=$(run "$cli" quarantine list | tr -d '\r')
echo "$listed"
[ "$(head -n1 <<<"$listed")" = $'source\tthreat\tadded\tmd5\tstored' ] || fail "no header line"
list=$(tail -n +2 <<<"$listed")
[ "$(grep -c . <<<"$list")" = 8 ] || fail "the list has $(grep -c . <<<"$list") entries, not 8"
for name in "${names[@]}"; do
  path=$(windows_path "$work/files/$name")
  [ "$(grep -cF -- "$path"$'\t' <<<"$list")" = 1 ] || fail "$path is not listed once"
done
copies=$(find "$work/program/Quarantine" -type f | wc -l)
[ "$copies" = 8 ] || fail "$copies files in the quarantine folder, not 8: $(ls -A "$work/program/Quarantine")"
[ "$(cut -f5 <<<"$list" | sort -u | wc -l)" = 8 ] || fail "two entries name one copy"

echo "-- each comes back byte for byte"
for name in "${names[@]}"; do
  file="$work/files/$name"
  mv "$file" "$file.expected"
  run "$cli" quarantine restore "$(windows_path "$file")" > /dev/null || fail "the restore of $name failed"
  cmp "$file" "$file.expected" || fail "$name came back other than it was"
done
[ -z "$(run "$cli" quarantine list | tr -d '\r' | tail -n +2)" ] || fail "entries are left after every restore"
[ -z "$(ls -A "$work/program/Quarantine")" ] || fail "copies are left: $(ls -A "$work/program/Quarantine")"
echo "all eight stored and restored"
