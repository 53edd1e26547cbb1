#!/usr/bin/env bash
# What morvanta-cli could not look at, under Wine: a file another program holds for itself
# inside a flagged folder is printed as "PATH: ERROR reason" on the standard error and
# counted ("Not examined: 1"), never reported as found with the digest of nothing, and the
# run exits 1 for the folder found; without RegBase.rgk beside the program a scan that finds
# nothing exits 2, not 0. A folder this user may not list is counted too, where the host can
# keep the user out of one (not as root, whom mode 000 does not stop).
#
#   not_examined_end_to_end.sh BIN WORK
#
# BIN holds morvanta-cli.exe, RegBase.rgk and sleeper.exe; WORK (under build/) is the
# test's own folder, removed at the end.
set -euo pipefail
bin=$1 work=$2
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
run() { "$scripts/wine-run" "$@"; }
fail() { echo "FAILED: $*" >&2; exit 1; }
# A host path as the Windows programs see it: Wine maps the root to drive Z:.
windows() { printf 'Z:%s' "${1//\//\\}"; }

holder=""
cleanup() {
  [ -d "$work/flagged/shut" ] && chmod 755 "$work/flagged/shut"
  # The holder ends by itself; nothing is left behind.
  [ -n "$holder" ] && wait "$holder" 2>/dev/null || true
  rm -rf "$work"
}
rm -rf "$work"
mkdir -p "$work/cli" "$work/flagged"
trap cleanup EXIT
cp "$bin/morvanta-cli.exe" "$bin/RegBase.rgk" "$work/cli/"
cli_path=$(windows "$work/cli/morvanta-cli.exe")

# Runs the program; `status` is its exit code, `out` and `err` what it printed.
cli() {
  set +e
  out=$(run "$cli_path" "$@" 2>"$work/err" | tr -d '\r'); status=${PIPESTATUS[0]}
  set -e
  err=$(tr -d '\r' <"$work/err")
}
expect_status() { [ "$status" = "$1" ] || fail "morvanta-cli $2: exit $status, expected $1: $out $err"; }
expect_out() { grep -qxF "$1" <<<"$out" || fail "no line \"$1\" in: $out"; }

printf 'the worm itself' >"$work/flagged/worm.dll"
printf 'held by its own program' >"$work/flagged/held.dll"
flagged=$(windows "$work/flagged")
held=$(windows "$work/flagged/held.dll")
printf 'Threat database 2026-12-10, Upd 0001  \r\n[Worm.Dir]:%s\\\\\r\n_end\r\n' "$flagged" >"$work/db.txt"
database=$(windows "$work/db.txt")

echo "-- a file held by another program inside a flagged folder"
run "$(windows "$bin/sleeper.exe")" 20 --hold "$held" >/dev/null 2>&1 &
holder=$!
# Held once the scan cannot read it: until then it is found like the rest.
for _ in $(seq 100); do
  cli scan --database "$database"
  grep -qF "$held: ERROR " <<<"$err" && break
  kill -0 "$holder" 2>/dev/null || fail "the holder ended before the scan saw the file held: $err"
  sleep 0.1
done
expect_status 1 "scan of a flagged folder with a held file"
expect_out "$flagged: Worm.Dir FOUND"
expect_out "$(windows "$work/flagged/worm.dll"): Worm.Dir FOUND"
grep -qF "$held: Worm.Dir FOUND" <<<"$out" && fail "the held file was reported as found: $out"
line=$(grep -F "$held: ERROR " <<<"$err") || fail "no ERROR line for the held file: $err"
[ "${line#"$held: ERROR "}" != "" ] || fail "the ERROR line gives no reason: $line"
expect_out "Not examined: 1"

echo "-- a folder this user may not list"
mkdir "$work/flagged/shut"
printf 'x' >"$work/flagged/shut/inside.dll"
chmod 000 "$work/flagged/shut"
if [ -r "$work/flagged/shut" ]; then
  echo "skipped: the host lets this user into a folder of mode 000 (running as root)"
else
  cli scan --database "$database"
  expect_status 1 "scan of a flagged folder with a folder without access"
  grep -qF "$(windows "$work/flagged/shut"): ERROR " <<<"$err" || fail "no ERROR line for the folder: $err"
  grep -qxF "Not examined: 2" <<<"$out" || expect_out "Not examined: 1"
fi
chmod 755 "$work/flagged/shut"

echo "-- nothing found, but no RegBase.rgk: not clean"
printf 'Threat database 2026-12-10, Upd 0001  \r\n[Worm.Absent]:%s\r\n_end\r\n' \
  "$(windows "$work/absent.exe")" >"$work/absent.txt"
cli scan --database "$(windows "$work/absent.txt")"
expect_status 0 "scan with everything examined"
expect_out "Not examined: 0"
rm "$work/cli/RegBase.rgk"
cli scan --database "$(windows "$work/absent.txt")"
expect_status 2 "scan without RegBase.rgk"
grep -qF "$(windows "$work/cli/RegBase.rgk"): ERROR " <<<"$err" || fail "no ERROR line for RegBase.rgk: $err"
expect_out "Not examined: 1"
echo "PASSED"
