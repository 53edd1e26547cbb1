#!/usr/bin/env bash
# Startup values in the forms Windows writes, under Wine: Run values of the test's own with
# %SystemRoot%, %ProgramFiles% (quoted, with a switch), %APPDATA% and %TEMP% name files the
# test plants, and `morvanta-cli autoruns` sizes and hashes each by the file it names; a
# value holding CR LF keeps its bytes in its quoted CSV field (no CR added before the LF)
# and is written out as \r\n on one line of the report.
#
#   autoruns_end_to_end.sh BIN WORK
#
# BIN holds morvanta-cli.exe and RegBase.rgk; WORK (under build/) is the test's own folder,
# removed at the end with the values and files it planted.
set -euo pipefail
bin=$1 work=$2
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
run() { "$scripts/wine-run" "$@"; }
fail() { echo "FAILED: $*" >&2; exit 1; }
windows() { printf 'Z:%s' "${1//\//\\}"; }
# A variable of the programs' environment, and the host path of a Windows path.
variable() { run cmd /c echo "%$1%" | tr -d '\r\n'; }
host() { run winepath -u "$1" | tr -d '\r\n'; }

tag="MvAutoruns$$"
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
names=(Pad App Roam Temp Forged)
planted=()
cleanup() {
  for name in "${names[@]}"; do
    run reg delete "$run_key" /v "$tag$name" /f >/dev/null 2>&1 || true
  done
  for folder in "${planted[@]}"; do rm -rf "$folder"; done
  rm -rf "$work"
}
rm -rf "$work"
mkdir -p "$work/cli"
trap cleanup EXIT
cp "$bin/morvanta-cli.exe" "$bin/RegBase.rgk" "$work/cli/"
cli_path=$(windows "$work/cli/morvanta-cli.exe")

# The files the values name, in the folders the variables stand for.
for v in ProgramFiles APPDATA TEMP; do
  folder="$(host "$(variable "$v")")/$tag"
  [ -n "$folder" ] && [ "$folder" != "/$tag" ] || fail "no folder for %$v%"
  mkdir -p "$folder"
  planted+=("$folder")
done
printf 'MZ in Program Files' >"${planted[0]}/x.exe"
printf 'MZ in the roaming application data' >"${planted[1]}/svc.exe"
printf 'MZ in the temporary folder' >"${planted[2]}/a.exe"
notepad="$(host "$(variable SystemRoot)")/system32/notepad.exe"
[ -f "$notepad" ] || fail "no $notepad"

# The values, each written as UTF-16 bytes so that nothing in the data needs quoting.
python3 - "$work/values.reg" "$tag" <<'EOF'
import sys
path, tag = sys.argv[1], sys.argv[2]
values = [
    ("Pad", 2, "%SystemRoot%\\system32\\notepad.exe"),
    ("App", 1, '"%ProgramFiles%\\' + tag + '\\x.exe" -x'),
    ("Roam", 2, "%APPDATA%\\" + tag + "\\svc.exe /run"),
    ("Temp", 1, "%TEMP%\\" + tag + "\\a.exe"),
    ("Forged", 1, "c:\\x.exe\r\nHKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Antivirus"),
]
lines = ["Windows Registry Editor Version 5.00", "",
         "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run]"]
for name, kind, data in values:
    raw = (data + "\0").encode("utf-16-le")
    lines.append('"%s%s"=hex(%d):%s' % (tag, name, kind, ",".join("%02x" % b for b in raw)))
# A file of version 5 is UTF-16 text: only then are hex(1) and hex(2) bytes stored as given.
open(path, "w", encoding="utf-16", newline="\r\n").write("\n".join(lines) + "\n")
EOF
run reg import "$(windows "$work/values.reg")" >/dev/null 2>&1 || fail "reg import failed"

echo "-- autoruns sizes and hashes what each value names; the CR LF value keeps its bytes"
set +e
run "$cli_path" autoruns >"$work/autoruns.csv" 2>"$work/err"
status=$?
run "$cli_path" report "$(windows "$work/report.txt")" --no-infected --no-processes --no-services \
  >/dev/null 2>>"$work/err"
report_status=$?
set -e
[ "$status" = 0 ] || fail "autoruns: exit $status: $(cat "$work/err")"
[ "$report_status" = 0 ] || fail "report: exit $report_status: $(cat "$work/err")"

python3 - "$work/autoruns.csv" "$work/report.txt" "$tag" "$notepad" "${planted[@]}" <<'EOF'
import hashlib, sys
csv_path, report_path, tag, notepad, program_files, app_data, temp = sys.argv[1:8]
csv = open(csv_path, "rb").read()
report = open(report_path, "rb").read()
failures = []
def md5(path):
    return hashlib.md5(open(path, "rb").read()).hexdigest()
def size(path):
    return len(open(path, "rb").read())
key = b",HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\,"
expected = [
    (b"%SystemRoot%\\system32\\notepad.exe", notepad),
    (b'"""%ProgramFiles%\\' + tag.encode() + b'\\x.exe"" -x"', program_files + "/x.exe"),
    (b"%APPDATA%\\" + tag.encode() + b"\\svc.exe /run", app_data + "/svc.exe"),
    (b"%TEMP%\\" + tag.encode() + b"\\a.exe", temp + "/a.exe"),
]
for data, file in expected:
    line = b"RegStartup," + data + b"," + str(size(file)).encode() + key + md5(file).encode() + b"\n"
    if line not in csv:
        failures.append("no CSV line %r" % line)
forged = (b'RegStartup,"c:\\x.exe\r\nHKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion'
          b'\\Run\\Antivirus",0' + key + b"\n")
if forged not in csv:
    failures.append("the CR LF value's field is not exact")
if b"\r\r\n" in csv:
    failures.append("a CR was added before a line feed")
shown = (b"\r\n[c:\\x.exe\\r\\nHKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion"
         b"\\Run\\Antivirus]\r\n")
if shown not in report:
    failures.append("the report does not show the CR LF written out")
if b"\r\nHKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Antivirus\r\n" in report:
    failures.append("the report has a forged line")
for file in (notepad, program_files + "/x.exe", app_data + "/svc.exe", temp + "/a.exe"):
    digest = md5(file).encode()
    if b"][" not in report or digest not in report:
        failures.append("the report's inventory has no digest of %s" % file)
if failures:
    sys.stderr.write("\n".join(failures) + "\n--- csv\n" + csv.decode("utf-8", "replace") + "\n")
    sys.exit(1)
EOF
echo "passed"
