#!/usr/bin/env bash
# Every kind of autostart entry, under Wine: Run values of the test's own with %SystemRoot%,
# %ProgramFiles% (quoted, with a switch), %APPDATA% and %TEMP% naming files the test plants,
# a value set aside in Run_Bak, two services (one disabled), a shortcut in the Startup
# folder, and a System.ini line and a Win.ini line set aside with ";". `morvanta-cli
# autoruns` names each (category, name, location, state), sizes and hashes it by the file it
# names (MD5 and SHA-256, against the host's own tools), gives the maker of the one with a
# version resource; Python's csv module reads it, and json the --json form. A value holding
# CR LF keeps its bytes in its quoted CSV field (no CR added before the LF) and is written
# out as \r\n on one line of the report.
#
#   autoruns_end_to_end.sh BIN WORK TEST_SERVICE
#
# BIN holds morvanta-cli.exe and RegBase.rgk; WORK (under build/) is the test's own folder,
# removed at the end with the values, services, files and INI lines it planted; TEST_SERVICE
# is the helper program with a version resource.
set -euo pipefail
trap 'echo "FAILED at line $LINENO: $BASH_COMMAND" >&2' ERR
bin=$1 work=$2 test_service=$3
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
run() { "$scripts/wine-run" "$@"; }
fail() { echo "FAILED: $*" >&2; exit 1; }
windows() { printf 'Z:%s' "${1//\//\\}"; }
# A variable of the programs' environment, and the host path of a Windows path.
variable() { run cmd /c echo "%$1%" | tr -d '\r\n'; }
host() { run winepath -u "$1" | tr -d '\r\n'; }

tag="MvAutoruns$$"
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
bak_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run_Bak'
names=(Pad App Roam Temp Forged)
services=("${tag}Svc" "${tag}SvcOff")
planted=()
windir=$(host "$(variable SystemRoot)")
[ -d "$windir" ] || fail "no Windows folder"
cleanup() {
  for name in "${names[@]}"; do
    run reg delete "$run_key" /v "$tag$name" /f >/dev/null 2>&1 || true
  done
  run reg delete "$bak_key" /v "${tag}Off" /f >/dev/null 2>&1 || true
  for service in "${services[@]}"; do run sc delete "$service" >/dev/null 2>&1 || true; done
  for ini in system.ini win.ini; do
    if [ -f "$work/$ini.kept" ]; then cp "$work/$ini.kept" "$windir/$ini"; fi
    if [ -f "$work/$ini.none" ]; then rm -f "$windir/$ini"; fi
  done
  for path in "${planted[@]}"; do rm -rf "$path"; done
  rm -rf "$work"
}
rm -rf "$work"
mkdir -p "$work/cli" "$work/files"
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
notepad="$windir/system32/notepad.exe"
[ -f "$notepad" ] || fail "no $notepad"
printf 'MZ set aside' >"$work/files/off.exe"
printf 'MZ started by a shortcut' >"$work/files/linked.exe"
printf 'MZ named by an INI line' >"$work/files/ini.exe"
cp "$test_service" "$work/files/service.exe"

# The values, each written as UTF-16 bytes so that nothing in the data needs quoting.
python3 - "$work/values.reg" "$tag" "$(windows "$work/files/off.exe")" <<'EOF'
import sys
path, tag, off = sys.argv[1], sys.argv[2], sys.argv[3]
values = [
    ("Pad", 2, "%SystemRoot%\\system32\\notepad.exe"),
    ("App", 1, '"%ProgramFiles%\\' + tag + '\\x.exe" -x'),
    ("Roam", 2, "%APPDATA%\\" + tag + "\\svc.exe /run"),
    ("Temp", 1, "%TEMP%\\" + tag + "\\a.exe"),
    ("Forged", 1, "c:\\x.exe\r\nHKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Antivirus"),
]
def line(name, kind, data):
    raw = (data + "\0").encode("utf-16-le")
    return '"%s%s"=hex(%d):%s' % (tag, name, kind, ",".join("%02x" % b for b in raw))
lines = ["Windows Registry Editor Version 5.00", "",
         "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run]"]
lines += [line(*value) for value in values]
lines += ["", "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run_Bak]",
          line("Off", 1, '"' + off + '" /q')]
# A file of version 5 is UTF-16 text: only then are hex(1) and hex(2) bytes stored as given.
open(path, "w", encoding="utf-16", newline="\r\n").write("\n".join(lines) + "\n")
EOF
run reg import "$(windows "$work/values.reg")" >/dev/null 2>&1 || fail "reg import failed"

service_path=$(windows "$work/files/service.exe")
# Each with a display name: Wine's manager leaves a service made by sc without one out of
# its listing.
for service in "${services[@]}"; do
  start=demand
  [ "$service" = "${services[1]}" ] && start=disabled
  run sc create "$service" binpath= "$service_path" start= "$start" displayname= "$service" \
    >/dev/null || fail "sc create $service"
done

# A shortcut in the user's Startup folder, made here in the shell link format (a header and
# the target as a local path).
startup=$(run reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders' /v Startup |
  tr -d '\r' | sed -n 's/^ *Startup *REG_SZ *//p')
[ -n "$startup" ] || fail "no Startup folder recorded"
startup_host=$(host "$startup")
mkdir -p "$startup_host"
planted+=("$startup_host/$tag.lnk")
python3 - "$startup_host/$tag.lnk" "$(windows "$work/files/linked.exe")" <<'EOF'
import struct, sys
path, target = sys.argv[1], sys.argv[2]
clsid = bytes.fromhex("0114020000000000c000000000000046")
has_link_info = 0x2
header = struct.pack("<I16sII", 0x4C, clsid, has_link_info, 0x20) + bytes(24) + struct.pack(
    "<IiIHHII", 0, 0, 1, 0, 0, 0, 0)
volume = struct.pack("<IIII", 17, 3, 0, 16) + b"\0"
base = target.encode("ascii") + b"\0"
info_header = 28
volume_at, base_at = info_header, info_header + len(volume)
suffix_at = base_at + len(base)
info = struct.pack("<IIIIIII", suffix_at + 1, info_header, 1, volume_at, base_at, 0, suffix_at)
open(path, "wb").write(header + info + volume + base + b"\0" + bytes(4))
EOF

# The INI lines, each file kept as it was and put back at the end.
ini_line=$(windows "$work/files/ini.exe")
for ini in system.ini win.ini; do
  if [ -f "$windir/$ini" ]; then cp "$windir/$ini" "$work/$ini.kept"; else : >"$work/$ini.none"; fi
done
printf '\r\n[boot]\r\nload=%s\r\n' "$ini_line" >>"$windir/system.ini"
printf '\r\n[windows]\r\n;run=%s\r\n' "$ini_line" >>"$windir/win.ini"

echo "-- autoruns names, places, sizes and hashes every entry; the CR LF value keeps its bytes"
set +e
run "$cli_path" autoruns >"$work/autoruns.csv" 2>"$work/err"
status=$?
run "$cli_path" autoruns --json >"$work/autoruns.jsonl" 2>>"$work/err"
json_status=$?
run "$cli_path" report "$(windows "$work/report.txt")" --no-infected --no-processes --no-services \
  >/dev/null 2>>"$work/err"
report_status=$?
set -e
[ "$status" = 0 ] || fail "autoruns: exit $status: $(cat "$work/err")"
[ "$json_status" = 0 ] || fail "autoruns --json: exit $json_status: $(cat "$work/err")"
[ "$report_status" = 0 ] || fail "report: exit $report_status: $(cat "$work/err")"

python3 - "$work" "$tag" "$notepad" "$(windows "$work/files")" "$startup" "$(variable SystemRoot)" \
  "${planted[@]:0:3}" <<'EOF'
import csv, hashlib, json, os, subprocess, sys
work, tag, notepad, files_win, startup, windir_win, program_files, app_data, temp = sys.argv[1:10]
raw = open(work + "/autoruns.csv", "rb").read()
report = open(work + "/report.txt", "rb").read()
failures = []
rows = list(csv.reader(open(work + "/autoruns.csv", newline="", encoding="utf-8")))
header = ["category", "name", "location", "enabled", "command", "image", "size", "md5", "sha256",
          "company", "description"]
if rows[0] != header:
    failures.append("header %r" % rows[0])
entries = [dict(zip(header, row)) for row in rows[1:]]
for row in rows[1:]:
    if len(row) != len(header):
        failures.append("a row of %d fields: %r" % (len(row), row))

def sha256sum(path):
    return subprocess.run(["sha256sum", path], check=True, capture_output=True,
                          text=True).stdout.split()[0]

def find(category, name, image=None):
    found = [e for e in entries if e["category"] == category and e["name"].lower() == name.lower()
             and (image is None or e["image"].lower() == image.lower())]
    return found[0] if len(found) == 1 else None

run = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"
services = "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\"
service = files_win + "\\service.exe"
ini = files_win + "\\ini.exe"
# category, name, location, enabled, command (None: not compared), image (None: any), host file
expected = [
    ("RegStartup", tag + "Pad", run, "yes", "%SystemRoot%\\system32\\notepad.exe", None, notepad),
    ("RegStartup", tag + "App", run, "yes", '"%ProgramFiles%\\' + tag + '\\x.exe" -x', None,
     program_files + "/x.exe"),
    ("RegStartup", tag + "Roam", run, "yes", "%APPDATA%\\" + tag + "\\svc.exe /run", None,
     app_data + "/svc.exe"),
    ("RegStartup", tag + "Temp", run, "yes", "%TEMP%\\" + tag + "\\a.exe", None, temp + "/a.exe"),
    ("RegDisabled", tag + "Off", run + "_Bak", "no", '"' + files_win + '\\off.exe" /q',
     files_win + "\\off.exe", work + "/files/off.exe"),
    ("Service", tag + "Svc", services + tag + "Svc", "yes", None, service,
     work + "/files/service.exe"),
    ("Service", tag + "SvcOff", services + tag + "SvcOff", "no", None, service,
     work + "/files/service.exe"),
    ("Startup", tag + ".lnk", startup, "yes", files_win + "\\linked.exe", files_win + "\\linked.exe",
     work + "/files/linked.exe"),
    ("System.ini", "load", windir_win + "\\system.ini", "yes", ini.lower(), ini,
     work + "/files/ini.exe"),
    ("Win.ini", "run", windir_win + "\\win.ini", "no", ini.lower(), ini, work + "/files/ini.exe"),
]
for category, name, location, enabled, command, image, file in expected:
    entry = find(category, name, image)
    if entry is None:
        failures.append("no single %s row %s" % (category, name))
        continue
    content = open(file, "rb").read()
    want = {"location": location.lower(), "enabled": enabled, "size": str(len(content)),
            "md5": hashlib.md5(content).hexdigest(), "sha256": sha256sum(file)}
    got = {"location": entry["location"].lower(), "enabled": entry["enabled"],
           "size": entry["size"], "md5": entry["md5"], "sha256": entry["sha256"]}
    if command is not None:
        want["command"], got["command"] = command, entry["command"]
    if got != want:
        failures.append("%s %s: %r, expected %r" % (category, name, got, want))
# The maker from the version resource of the helper the services run.
for name in (tag + "Svc", tag + "SvcOff"):
    entry = find("Service", name, service) or {}
    if (entry.get("company"), entry.get("description")) != ("Morvanta Test", "Morvanta test service"):
        failures.append("the service's maker: %r" % entry)
forged = find("RegStartup", tag + "Forged")
if not forged or forged["command"] != ("c:\\x.exe\r\nHKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows"
                                       "\\CurrentVersion\\Run\\Antivirus") or forged["size"] != "0" \
        or forged["md5"] or forged["sha256"]:
    failures.append("the CR LF value's row is not exact: %r" % forged)
if b"\r\r\n" in raw:
    failures.append("a CR was added before a line feed")

# The same rows as JSON Lines, from a run of its own: the same entries but for the running
# programs, which come and go between the two runs.
objects = [json.loads(line) for line in open(work + "/autoruns.jsonl", encoding="utf-8")]
rows_json = [o for o in objects if o["type"] == "entry"]
if objects[-1] != {"type": "summary", "entries": len(rows_json), "exit": 0}:
    failures.append("the JSON summary %r for %d entries" % (objects[-1], len(rows_json)))
if [(o["category"], o["name"], o["command"]) for o in rows_json if o["category"] != "Proc"] != \
        [(e["category"], e["name"], e["command"]) for e in entries if e["category"] != "Proc"]:
    failures.append("the JSON entries are not the CSV's rows")
off = [o for o in rows_json if o["name"] == tag + "Off"]
if not off or off[0]["enabled"] is not False or off[0]["sha256"] != sha256sum(work + "/files/off.exe") \
        or not isinstance(off[0]["size"], int):
    failures.append("the JSON of the set-aside value: %r" % off)

shown = (b"\r\n[c:\\x.exe\\r\\nHKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion"
         b"\\Run\\Antivirus]\r\n")
if shown not in report:
    failures.append("the report does not show the CR LF written out")
if b"\r\nHKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Antivirus\r\n" in report:
    failures.append("the report has a forged line")
for file in (notepad, program_files + "/x.exe", app_data + "/svc.exe", temp + "/a.exe"):
    digest = hashlib.md5(open(file, "rb").read()).hexdigest().encode()
    if b"][" not in report or digest not in report:
        failures.append("the report's inventory has no digest of %s" % file)
if failures:
    sys.stderr.write("\n".join(failures) + "\n--- csv\n" + raw.decode("utf-8", "replace") + "\n")
    sys.exit(1)
EOF
echo "passed"
