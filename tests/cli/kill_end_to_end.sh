#!/usr/bin/env bash
# Which processes morvanta-cli ends, under Wine: copies of the sleeper run as t1.exe from
# three folders of the test's own, Toolsmith, Tools (on the ignore list) and Apps, and the
# database names Toolsmith\t1.exe and Tools\t1.exe. A plain scan ends none of them; --kill
# ends the flagged Toolsmith one only; without the ignore list the Tools one is flagged and
# ended too, and Apps\t1.exe runs on until an entry names it.
#
#   kill_end_to_end.sh BIN WORK
#
# BIN holds morvanta-cli.exe, RegBase.rgk and sleeper.exe; WORK (under build/) is the
# test's own folder, removed at the end. The program runs from a copy in WORK, so the ignore
# list beside it is the test's own.
set -euo pipefail
bin=$1 work=$2
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
run() { "$scripts/wine-run" "$@"; }
fail() { echo "FAILED: $*" >&2; exit 1; }
# A host path as the Windows programs see it: Wine maps the root to drive Z:.
windows() { printf 'Z:%s' "${1//\//\\}"; }

declare -A sleeper=()  # folder -> the id of the wine-run that runs its t1.exe
cleanup() {
  # The sleepers end by themselves after a minute at most; nothing is left behind.
  for pid in "${sleeper[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
rm -rf "$work"
mkdir -p "$work/cli"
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
# The one "Process" line of the output says that the process of `path` ended.
expect_ended() {
  local line
  line=$(grep '^Process ' <<<"$out") || fail "no process line: $out"
  [[ "$line" =~ ^Process\ [0-9]+\ ended:\ (.*)$ ]] && [ "${BASH_REMATCH[1]}" = "$1" ] ||
    fail "expected one line \"Process N ended: $1\": $out"
}
expect_status() { [ "$status" = "$1" ] || fail "morvanta-cli $2: exit $status, expected $1: $out $err"; }
alive() { kill -0 "${sleeper[$1]}" 2>/dev/null; }
# Waits until the sleeper of a folder has ended (its wine-run ends with it), at most 10 s.
ended() {
  for _ in $(seq 100); do alive "$1" || return 0; sleep 0.1; done
  return 1
}

for folder in Toolsmith Tools Apps; do
  mkdir -p "$work/$folder"
  cp "$bin/sleeper.exe" "$work/$folder/t1.exe"
  run "$(windows "$work/$folder/t1.exe")" 60 >/dev/null 2>&1 &
  sleeper[$folder]=$!
done
# Running once the Report Manager's rows list all three.
for _ in $(seq 200); do
  cli autoruns
  listed=0
  for folder in Toolsmith Tools Apps; do
    # A running program's row: "Proc", its file name, no location, enabled, its path.
    grep -qiF "Proc,t1.exe,,yes,$(windows "$work/$folder/t1.exe")," <<<"$out" && listed=$((listed + 1))
    alive "$folder" || fail "$folder\\t1.exe did not stay running"
  done
  [ "$listed" = 3 ] && break
done
[ "$listed" = 3 ] || fail "the three copies of t1.exe are not listed as running: $out"

flagged=$(windows "$work/Toolsmith/t1.exe")
ignored=$(windows "$work/Tools/t1.exe")
printf 'Threat database 2026-12-10, Upd 0001  \r\n[Worm.T1]:%s\r\n[Worm.T1]:%s\r\n_end\r\n' \
  "$flagged" "$ignored" >"$work/db.txt"
database=$(windows "$work/db.txt")
printf '1\r\nFolder\r\n%s;\r\n\r\n\r\n0\r\n0\r\n0\r\n1\r\n' "$(windows "$work/Tools")" \
  >"$work/cli/FileIgnoreL.fil"

echo "-- a plain scan finds the flagged file and ends nothing"
cli scan --database "$database" --findings-only
expect_status 1 "scan"
[ "$out" = "$flagged: Worm.T1 FOUND" ] || fail "scan printed: $out"
for folder in Toolsmith Tools Apps; do alive "$folder" || fail "a plain scan ended $folder\\t1.exe"; done

echo "-- --kill ends the flagged file's process only"
cli scan --database "$database" --kill --findings-only
expect_status 1 "scan --kill"
grep -qxF "$flagged: Worm.T1 FOUND" <<<"$out" || fail "scan --kill printed: $out"
expect_ended "$flagged"
ended Toolsmith || fail "Toolsmith\\t1.exe still runs after it was told ended"
alive Tools || fail "Tools\\t1.exe, on the ignore list, was ended"
alive Apps || fail "Apps\\t1.exe, of the same name elsewhere, was ended"

echo "-- without the ignore list the Tools copy is flagged and ended too"
rm "$work/cli/FileIgnoreL.fil"
cli scan --database "$database" --kill --findings-only
expect_status 1 "scan --kill without the ignore list"
expect_ended "$ignored"
ended Tools || fail "Tools\\t1.exe still runs after it was told ended"
alive Apps || fail "Apps\\t1.exe, of the same name elsewhere, was ended"

echo "-- an entry that names Apps\\t1.exe ends it"
apps=$(windows "$work/Apps/t1.exe")
printf 'Threat database 2026-12-10, Upd 0001  \r\n[Worm.T1]:%s\r\n_end\r\n' "$apps" >"$work/db.txt"
cli scan --database "$database" --kill --findings-only
expect_status 1 "scan --kill of Apps"
expect_ended "$apps"
ended Apps || fail "Apps\\t1.exe still runs after it was told ended"
echo "passed"
