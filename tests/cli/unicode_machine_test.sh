#!/usr/bin/env bash
# Names outside ASCII and paths beyond 260 characters on a real machine: a new Wine prefix
# whose user is "Пётр", the console program unpacked into "C:\users\Пётр\Downloads\Morvanta
# Pro", and files planted from the host side. The shipped database finds the EICAR test file
# on that user's Desktop, in Documents and in Temp; a flagged folder full of such names (and a
# file 300 characters deep) is walked and removed completely; a full-scan copy named
# "копия.bin" is found; a Run value named "Автозапуск" is listed, reported and removed; a
# program running as "C:\tools\свчост.exe" is in the report with its MD5; the quarantine
# stores and restores such a file and a 300-character path byte for byte; an ignored folder
# with such a name is honoured.
#
#   unicode_machine_test.sh BIN WORK
#
# BIN holds morvanta-cli.exe, files.dat, RegBase.rgk and sleeper.exe; WORK (under build/)
# holds the throwaway prefix, removed at the end whatever happens.
set -euo pipefail
bin=$1 work=$2
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)

# Wine names the profile folder after the user, and takes arguments as UTF-8.
export USER=Пётр LOGNAME=Пётр LC_ALL=C.UTF-8 HOME=$work/home
export MORVANTA_WINEPREFIX=$work/prefix
session() { "$scripts/wine-session" "$@"; }
run() { "$scripts/wine-run" "$@"; }
fail() { echo "FAILED: $*" >&2; exit 1; }
cleanup() {
  [ -n "${sleeper:-}" ] && kill "$sleeper" 2>/dev/null
  session stop || true
  rm -rf "$work/prefix" "$work/prefix.session" "$work/home"
}
rm -rf "$work"
mkdir -p "$work/home"
trap cleanup EXIT

echo "-- a new Wine prefix for the user Пётр"
session start >/dev/null
drive_c=$MORVANTA_WINEPREFIX/drive_c
profile=$drive_c/users/Пётр
[ -d "$profile" ] || fail "Wine made no profile folder for Пётр: $(ls "$drive_c/users")"
# Wine links the shell folders to the host's home; here they are folders of the profile.
for f in Desktop Documents Downloads; do
  if [ -L "$profile/$f" ]; then rm "$profile/$f"; fi
  mkdir -p "$profile/$f"
done
folder='C:\users\Пётр\Downloads\Morvanta Pro'
installed="$profile/Downloads/Morvanta Pro"
mkdir -p "$installed"
cp "$bin/morvanta-cli.exe" "$bin/files.dat" "$bin/RegBase.rgk" "$installed/"
cli="$folder\\morvanta-cli.exe"

# Runs the program; `status` is its exit code, `out` and `err` what it printed.
cli() {
  set +e
  out=$(run "$cli" "$@" 2>"$work/err" | tr -d '\r'); status=${PIPESTATUS[0]}
  set -e
  err=$(tr -d '\r' <"$work/err")
}
expect_status() { [ "$status" = "$1" ] || fail "morvanta-cli $2: exit $status, expected $1: $out $err"; }
expect_line() { grep -qixF -- "$1" <<<"$out" || fail "no line \"$1\" in:
$out"; }

string_eicar='X5O!P%@AP[4\PZX54(P^)7CC)7}$'
string_eicar+='EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*'
plant() { mkdir -p "$(dirname "$1")"; printf '%s' "${2:-$string_eicar}" >"$1"; }

echo "-- the program runs from a folder named outside ASCII, and finds the EICAR files"
cli scan
expect_status 0 "scan (clean)"
plant "$profile/Desktop/eicar.com"
plant "$profile/Documents/eicar.com"
plant "$profile/Temp/eicar.com"
cli scan --findings-only
echo "$out"
expect_status 1 "scan"
expect_line 'C:\users\Пётр\Desktop\eicar.com: EICAR-Test-File FOUND'
expect_line 'C:\users\Пётр\Documents\eicar.com: EICAR-Test-File FOUND'
expect_line 'C:\users\Пётр\Temp\eicar.com: EICAR-Test-File FOUND'

echo "-- an ignored folder named outside ASCII is honoured"
printf '1\r\nFolder\r\nC:\\users\\пётр\\documents;\r\n\r\n\r\n0\r\n0\r\n0\r\n1\r\n' \
  >"$installed/FileIgnoreL.fil"
cli scan --findings-only --show-skipped
expect_status 1 "scan with the ignore list"
expect_line 'C:\users\Пётр\Documents\eicar.com: SKIPPED'
grep -qiF 'Documents\eicar.com: EICAR' <<<"$out" && fail "the ignored file was reported: $out"
rm "$installed/FileIgnoreL.fil"

echo "-- a flagged folder of such names, 300 characters deep too, is removed completely"
flagged="$profile/Temp/eicar-test"
deep="$flagged"
for part in "длинная папка номер один для проверки путей" "第二个很长的文件夹名称用于测试路径长度限制的行为" \
            "troisième dossier très long pour dépasser la limite" "vierter sehr langer Ordner für Pfade über dem Limit" \
            "шестая папка с длинным именем для надёжности" "sixth folder with a long enough name as well"; do
  deep="$deep/$part"
done
plant "$flagged/плохой.exe" "bad"
plant "$flagged/正常.txt" "normal"
plant "$flagged/папка/x.txt" "inner"
plant "$flagged/😀.bin" "emoji"
plant "$deep/конец.txt" "deep"
windows_deep="C:\\users\\Пётр\\Temp\\eicar-test${deep#"$flagged"}\\конец.txt"
windows_deep=${windows_deep//\//\\}
[ "$(printf '%s' "$windows_deep" | wc -m)" -gt 300 ] || fail "the deep path is not over 300 characters"
rm "$profile/Documents/eicar.com" "$profile/Temp/eicar.com"
cli scan --fix
echo "$out"
for name in 'плохой.exe' '正常.txt' 'папка\x.txt' '😀.bin'; do
  expect_line "C:\\users\\Пётр\\Temp\\eicar-test\\$name: EICAR-Test-Folder FOUND"
  expect_line "C:\\users\\Пётр\\Temp\\eicar-test\\$name: Removed."
done
expect_line "$windows_deep: EICAR-Test-Folder FOUND"
expect_line "$windows_deep: Removed."
grep -qF ': Not removed.' <<<"$out" && fail "something was not removed: $out"
expect_status 0 "scan --fix"
[ ! -e "$flagged" ] || fail "the flagged folder is still there: $(find "$flagged")"
[ ! -e "$profile/Desktop/eicar.com" ] || fail "the Desktop's EICAR file is still there"

echo "-- a copy named копия.bin is found by the full drive scan"
plant "$profile/Desktop/eicar.com"
plant "$drive_c/data/копия.bin"
cli scan --drives 'C:\data' --findings-only
expect_status 1 "scan --drives"
expect_line 'C:\data\копия.bin: EICAR-Test-File FOUND'

echo "-- a Run value named Автозапуск is listed, reported and removed"
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
plant "$drive_c/data/автозапуск/запуск.com"
run reg add "$run_key" /v Автозапуск /d 'C:\data\автозапуск\запуск.com' /f >/dev/null
cli autoruns
expect_status 0 autoruns
grep -qF 'C:\data\автозапуск\запуск.com' <<<"$out" || fail "autoruns does not list the Run value: $out"
cli report 'C:\data\report.txt'
expect_status 0 report
report=$(tr -d '\r' <"$drive_c/data/report.txt")
grep -qF 'Автозапуск' <<<"$report" || fail "the report does not name the Run value"

echo "-- a program running as C:\\tools\\свчост.exe is in the report with its MD5"
mkdir -p "$drive_c/tools"
cp "$bin/sleeper.exe" "$drive_c/tools/свчост.exe"
run 'C:\tools\свчост.exe' >/dev/null 2>&1 &
sleeper=$!
for _ in $(seq 200); do
  cli autoruns
  grep -qiF 'C:\tools\свчост.exe' <<<"$out" && break
  kill -0 "$sleeper" 2>/dev/null || fail "свчост.exe did not stay running"
done
grep -qiF 'Proc,свчост.exe,,yes,C:\tools\свчост.exe,' <<<"$out" ||
  fail "the running program is not listed: $out"
cli report 'C:\data\report.txt'
report=$(tr -d '\r' <"$drive_c/data/report.txt")
md5=$(md5sum "$drive_c/tools/свчост.exe" | cut -d' ' -f1)
grep -iF 'c:\tools\свчост.exe' <<<"$report" | grep -qF "$md5" ||
  fail "the report has no line of свчост.exe with its MD5 $md5"

echo "-- the fix removes the Run value and ends nothing it was not asked to"
cli scan --fix
echo "$out"
expect_line 'C:\data\автозапуск\запуск.com: EICAR-Test-File FOUND'
if run reg query "$run_key" /v Автозапуск >/dev/null 2>&1; then
  fail "the Run value Автозапуск is still there"
fi
kill "$sleeper" 2>/dev/null || true
sleeper=

echo "-- the quarantine stores and restores such names, 300 characters deep too"
quarantined() {
  local host=$1 windows=$2
  cp "$host" "$work/original"
  cli quarantine add "$windows"
  expect_status 0 "quarantine add $windows"
  rm "$host"
  cli quarantine restore "$windows"
  expect_status 0 "quarantine restore $windows"
  cmp "$host" "$work/original" || fail "the restored $windows differs"
}
plant "$drive_c/data/Ärger файл 正常.exe" "quarantined bytes $(seq 1 2000)"
quarantined "$drive_c/data/Ärger файл 正常.exe" 'C:\data\Ärger файл 正常.exe'
plant "$deep/конец.txt" "deep bytes"
quarantined "$deep/конец.txt" "$windows_deep"
cli quarantine add 'C:\data\Ärger файл 正常.exe'
expect_status 0 "quarantine add (again)"
cli quarantine list
grep -qF 'C:\data\Ärger файл 正常.exe' <<<"$out" || fail "the quarantine list lost the name: $out"
echo "-- passed"
