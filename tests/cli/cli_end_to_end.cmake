# Runs morvanta-cli as a script or a technician would, under Wine: help, a clean scan with
# the shipped database, planted hits (a file a database entry names, and the EICAR test file
# behind a Run value, found by its digest through the running objects), the errors, the
# quarantine commands, and the full report and the autoruns rows with a planted Run value.
#   cmake -DTOOL=morvanta-cli.exe -DEMULATOR=wine-run -DWORK=dir -DPYTHON=python3
#         -DFILES_DAT=files.dat -DVERSION=x.y.z -P this
foreach(var TOOL EMULATOR WORK PYTHON FILES_DAT VERSION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

# Runs the tool with ARGN; fails unless it exits with `expected`. Leaves its output in `out`
# and `err`.
function(cli expected)
  execute_process(COMMAND "${EMULATOR}" "${TOOL}" ${ARGN}
                  RESULT_VARIABLE status OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
  if(NOT "${status}" STREQUAL "${expected}")
    message(FATAL_ERROR "morvanta-cli ${ARGN}: exit status ${status}, expected ${expected}\n"
                        "${stdout}${stderr}")
  endif()
  set(out "${stdout}" PARENT_SCOPE)
  set(err "${stderr}" PARENT_SCOPE)
endfunction()

function(expect_in text part)
  string(FIND "${text}" "${part}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "expected \"${part}\" in:\n${text}")
  endif()
endfunction()

# A host path as the Windows program sees it (Wine maps the root to drive Z:).
function(windows_path out path)
  string(REPLACE "/" "\\" path "${path}")
  set(${out} "Z:${path}" PARENT_SCOPE)
endfunction()

# How often a text occurs in another.
function(count_of out text part)
  string(REPLACE "${part}" "\n" marked "${text}")
  string(LENGTH "${text}" before)
  string(LENGTH "${marked}" after)
  string(LENGTH "${part}" width)
  math(EXPR n "(${before} - ${after}) / (${width} - 1)")
  set(${out} ${n} PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

cli(0 --help)
expect_in("${out}" "usage: morvanta-cli")
# Each command's own help, however asked for: its part of the usage on the standard output.
foreach(help --help -h /?)
  foreach(command scan quarantine report autoruns update)
    cli(0 ${command} ${help})
    expect_in("${out}" "\n  ${command}")
    string(FIND "${out}" "  --version" whole)
    if(NOT whole EQUAL -1)
      message(FATAL_ERROR "${command} ${help} shows the whole usage:\n${out}")
    endif()
  endforeach()
  foreach(action list add restore remove)
    cli(0 quarantine ${action} ${help})
    expect_in("${out}" "\n  quarantine ${action}")
  endforeach()
endforeach()
# A mistake is one line that names it and where the help is.
cli(2 scan --frobnicate)
if(NOT err STREQUAL "morvanta-cli: unknown option --frobnicate for scan; see morvanta-cli scan --help\n")
  message(FATAL_ERROR "not the one line expected:\n${err}")
endif()
cli(2 report --database)
expect_in("${err}" "option --database needs a FILE; see morvanta-cli report --help")
cli(0 --version)
expect_in("${out}" "morvanta-cli (Morvanta Pro) ${VERSION}")

# A clean machine, the database beside the program.
cli(0 scan)
expect_in("${out}" "Files found: 0")

# Planted: a file an entry names, and the EICAR test file (made here from two halves, so it
# does not stand in the sources) started from a Run value.
file(WRITE "${WORK}/worm.exe" "a planted worm")
string(CONCAT eicar "X5O!P%@AP[4\\PZX54(P^)7CC)7}$" "EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*")
file(WRITE "${WORK}/eicar.com" "${eicar}")
windows_path(worm "${WORK}/worm.exe")
windows_path(eicarPath "${WORK}/eicar.com")
windows_path(database "${WORK}/planted.txt")
windows_path(absent "${WORK}/absent.exe")
file(WRITE "${WORK}/planted.txt"
     "Threat database 2026-12-10, Upd 0001  \r\n"
     "/44d88612fea8a8f36de82e1278abb02f/[EICAR-Test-File]::\r\n"
     "[Worm.Planted]:${worm}\r\n"
     "[Worm.Absent]:${absent}\r\n"
     "_end\r\n")
set(run "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run")
execute_process(COMMAND "${EMULATOR}" reg add "${run}" /v MorvantaCliTest /d "${eicarPath}" /f
                RESULT_VARIABLE added OUTPUT_QUIET ERROR_QUIET)
if(NOT added EQUAL 0)
  message(FATAL_ERROR "cannot write the Run value")
endif()
execute_process(COMMAND "${EMULATOR}" "${TOOL}" scan --database "${database}" --findings-only
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
execute_process(COMMAND "${EMULATOR}" reg delete "${run}" /v MorvantaCliTest /f
                OUTPUT_QUIET ERROR_QUIET)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "planted scan: exit status ${status}, expected 1\n${out}${err}")
endif()
string(TOLOWER "${out}" lower)
string(TOLOWER "${worm}: Worm.Planted FOUND" wormLine)
string(TOLOWER "${eicarPath}: EICAR-Test-File FOUND" eicarLine)
expect_in("${lower}" "${wormLine}")
expect_in("${lower}" "${eicarLine}")
count_of(found "${out}" " FOUND")
if(NOT found EQUAL 2)
  message(FATAL_ERROR "expected two FOUND lines:\n${out}")
endif()
string(FIND "${out}" "SCAN SUMMARY" summary)
if(NOT summary EQUAL -1)
  message(FATAL_ERROR "--findings-only printed the summary:\n${out}")
endif()

# The files and folders named, as JSON Lines read by Python's json module: the EICAR file by
# its digest, the planted worm by its name, and the summary last with the exit code.
file(MAKE_DIRECTORY "${WORK}/named/inner")
file(WRITE "${WORK}/named/inner/eicar.txt" "${eicar}")
file(WRITE "${WORK}/named/clean.txt" "nothing here")
windows_path(named "${WORK}/named")
cli(1 scan "${named}" "${worm}" --database "${database}" --json)
file(WRITE "${WORK}/scan.jsonl" "${out}")
execute_process(COMMAND "${PYTHON}" -c [=[
import json, sys
path, named, worm = sys.argv[1], sys.argv[2].lower(), sys.argv[3].lower()
objects = [json.loads(line) for line in open(path, encoding="utf-8")]
found = {(o["path"].lower(), o["threat"]) for o in objects if o["type"] == "finding"}
assert found == {(named + "\\inner\\eicar.txt", "EICAR-Test-File"), (worm, "Worm.Planted")}, objects
summary = objects[-1]
assert summary["type"] == "summary" and summary["found"] == 2 and summary["examined"] == 3, summary
assert summary["unexamined"] == 0 and summary["exit"] == 1, summary
]=] "${WORK}/scan.jsonl" "${named}" "${worm}" RESULT_VARIABLE parsed ERROR_VARIABLE why)
if(NOT parsed EQUAL 0)
  message(FATAL_ERROR "scan --json:\n${why}\n${out}")
endif()

# The full scan over a folder of copies, then the fix of everything found. The planted file
# was found by its name alone: whoever can write there chooses which files match it, so its
# copy stays. Once the database names the worm's digest, the copy goes too. A file of the
# same size with other bytes always stays.
file(MAKE_DIRECTORY "${WORK}/copies/deeper")
file(WRITE "${WORK}/copies/deeper/renamed.bin" "a planted worm")
file(WRITE "${WORK}/copies/same-size.bin" "a planted wurm")
windows_path(copies "${WORK}/copies")
windows_path(renamed "${WORK}/copies/deeper/renamed.bin")
cli(1 scan --database "${database}" --drives "${copies}" --findings-only)
string(TOLOWER "${out}" lower)
string(TOLOWER "${renamed}: Worm.Planted FOUND" copyLine)
expect_in("${lower}" "${copyLine}")
count_of(found "${out}" " FOUND")
if(NOT found EQUAL 2)
  message(FATAL_ERROR "expected the planted file and its copy:\n${out}")
endif()
cli(1 scan --database "${database}" --drives "${copies}" --fix)
string(TOLOWER "${out}" lower)
string(TOLOWER "${worm}: Removed." wormRemoved)
string(TOLOWER "${renamed}: Not removed (a copy of a file found by its name only)." copyKept)
expect_in("${lower}" "${wormRemoved}")
expect_in("${lower}" "${copyKept}")
expect_in("${out}" "Copies of files found by name only (--fix leaves them): 1")
if(EXISTS "${WORK}/worm.exe" OR NOT EXISTS "${WORK}/copies/deeper/renamed.bin")
  message(FATAL_ERROR "--fix removed the copy of a file found by its name only:\n${out}")
endif()
file(MD5 "${WORK}/copies/deeper/renamed.bin" wormMd5)
file(WRITE "${WORK}/worm.exe" "a planted worm")
windows_path(known "${WORK}/known.txt")
file(WRITE "${WORK}/known.txt"
     "Threat database 2026-12-10, Upd 0002  \r\n"
     "[Worm.Planted]:${worm}\r\n"
     "/${wormMd5}/[Worm.Planted]::\r\n"
     "_end\r\n")
cli(0 scan --database "${known}" --drives "${copies}" --fix)
string(TOLOWER "${out}" lower)
string(TOLOWER "${renamed}: Removed." copyRemoved)
expect_in("${lower}" "${wormRemoved}")
expect_in("${lower}" "${copyRemoved}")
expect_in("${out}" "Copies found: 1")
expect_in("${out}" "Removed: 2")
if(EXISTS "${WORK}/worm.exe" OR EXISTS "${WORK}/copies/deeper/renamed.bin")
  message(FATAL_ERROR "--fix left what it reported removed:\n${out}")
endif()
if(NOT EXISTS "${WORK}/copies/same-size.bin")
  message(FATAL_ERROR "--fix removed a file that is no copy")
endif()
# A flagged name that is a link made from the host side: the fix leaves what it leads to,
# and says why.
file(MAKE_DIRECTORY "${WORK}/victim" "${WORK}/linked")
file(WRITE "${WORK}/victim/precious.exe" "the user's program")
file(CREATE_LINK "${WORK}/victim/precious.exe" "${WORK}/linked/evil.exe" SYMBOLIC)
windows_path(evil "${WORK}/linked/evil.exe")
windows_path(precious "${WORK}/victim/precious.exe")
windows_path(linkedDatabase "${WORK}/linked.txt")
file(WRITE "${WORK}/linked.txt"
     "Threat database 2026-12-10, Upd 0001  \r\n[Worm.Link]:${evil}\r\n_end\r\n")
cli(1 scan --database "${linkedDatabase}" --fix --findings-only)
string(TOLOWER "${out}" lower)
string(TOLOWER "${evil}: Not removed (the path leads elsewhere: it opens ${precious})." leftLine)
expect_in("${lower}" "${leftLine}")
file(READ "${WORK}/victim/precious.exe" precious)
if(NOT precious STREQUAL "the user's program")
  message(FATAL_ERROR "--fix reached through a link:\n${out}")
endif()
windows_path(nowhere "${WORK}/no such folder")
cli(2 scan --database "${database}" --drives "${nowhere}")
expect_in("${err}" "no drive or folder")

# Errors: a missing database, a damaged one, bad arguments.
cli(2 scan --database "${WORK}\\missing.dat")
expect_in("${err}" "cannot read the database")
execute_process(COMMAND "${PYTHON}" -c
  "import sys; d = open(sys.argv[1], 'rb').read(); open(sys.argv[2], 'wb').write(d[:len(d) // 2])"
  "${FILES_DAT}" "${WORK}/cut.dat" RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "cannot make the damaged database")
endif()
windows_path(cut "${WORK}/cut.dat")
cli(2 scan --database "${cut}")
expect_in("${err}" "is damaged")
cli(2 scan --frobnicate)
cli(2 frobnicate)
cli(2)

# The quarantine: a file stored, listed, put back after its original went, removed again.
# Under Wine the store is the one beside the tool (build/win64/bin/Quarantine); the entries
# made here are removed at the end.
file(WRITE "${WORK}/suspect.exe" "the suspect's own bytes")
windows_path(suspect "${WORK}/suspect.exe")
cli(0 quarantine add "${suspect}")
expect_in("${out}" "${suspect}: added to quarantine")
cli(1 quarantine add "${suspect}")
expect_in("${out}" "already in quarantine")
cli(0 quarantine list)
expect_in("${out}" "source\tthreat\tadded\tmd5\tstored\n")
expect_in("${out}" "${suspect}\tUnknown\t")
# The same as JSON Lines, read by Python's json module.
cli(0 quarantine list --json)
file(WRITE "${WORK}/list.jsonl" "${out}")
execute_process(COMMAND "${PYTHON}" -c [=[
import json, sys
path, suspect = sys.argv[1], sys.argv[2]
objects = [json.loads(line) for line in open(path, encoding="utf-8")]
entries = [o for o in objects if o["type"] == "entry"]
mine = [o for o in entries if o["source"].lower() == suspect.lower()]
assert len(mine) == 1, objects
assert mine[0]["threat"] == "Unknown" and len(mine[0]["md5"]) == 32, mine
assert objects[-1] == {"type": "summary", "entries": len(entries), "exit": 0}, objects[-1]
]=] "${WORK}/list.jsonl" "${suspect}" RESULT_VARIABLE parsed ERROR_VARIABLE why)
if(NOT parsed EQUAL 0)
  message(FATAL_ERROR "quarantine list --json:\n${why}\n${out}")
endif()
file(REMOVE "${WORK}/suspect.exe")
cli(0 quarantine restore "${suspect}")
file(READ "${WORK}/suspect.exe" restored)
if(NOT restored STREQUAL "the suspect's own bytes")
  message(FATAL_ERROR "the restore gave back \"${restored}\"")
endif()
cli(0 quarantine list)
string(FIND "${out}" "${suspect}" listed)
if(NOT listed EQUAL -1)
  message(FATAL_ERROR "a restored file is still listed:\n${out}")
endif()
# A newer file where the restore goes stays unless --overwrite is given.
cli(0 quarantine add "${suspect}")
file(WRITE "${WORK}/suspect.exe" "a newer version, the user's")
cli(1 quarantine restore "${suspect}")
expect_in("${out}" "a different file is there; it was not replaced (--overwrite replaces it)")
file(READ "${WORK}/suspect.exe" kept)
if(NOT kept STREQUAL "a newer version, the user's")
  message(FATAL_ERROR "a restore without --overwrite replaced the newer file")
endif()
cli(0 quarantine restore "${suspect}" --overwrite)
file(READ "${WORK}/suspect.exe" restored)
if(NOT restored STREQUAL "the suspect's own bytes")
  message(FATAL_ERROR "the restore with --overwrite gave back \"${restored}\"")
endif()
# A stored copy cut short (4096 bytes to 4000) is not restored, and stays.
get_filename_component(programFolder "${TOOL}" DIRECTORY)
execute_process(COMMAND "${PYTHON}" -c "import sys; open(sys.argv[1], 'wb').write(bytes(range(256)) * 16)"
                "${WORK}/damaged.bin" RESULT_VARIABLE made)
windows_path(damaged "${WORK}/damaged.bin")
cli(0 quarantine add "${damaged}")
execute_process(COMMAND "${PYTHON}" -c "import sys; open(sys.argv[1], 'r+b').truncate(4000)"
                "${programFolder}/Quarantine/damaged.bin" RESULT_VARIABLE cut)
if(NOT made EQUAL 0 OR NOT cut EQUAL 0)
  message(FATAL_ERROR "cannot make the damaged copy")
endif()
file(REMOVE "${WORK}/damaged.bin")
cli(2 quarantine restore "${damaged}")
expect_in("${err}" "the stored copy is damaged")
if(EXISTS "${WORK}/damaged.bin" OR NOT EXISTS "${programFolder}/Quarantine/damaged.bin")
  message(FATAL_ERROR "a damaged copy was restored, or not kept")
endif()
cli(0 quarantine remove "${damaged}")
cli(0 quarantine add "${suspect}")
cli(0 quarantine remove "${suspect}")
expect_in("${out}" "removed from quarantine")
cli(2 quarantine restore "${suspect}")
expect_in("${err}" "not in quarantine")
cli(2 quarantine add "${WORK}\\no-such-file.exe")

# The full report and the autoruns rows, with a Run value of the test's own planted (and
# removed again whatever happens): the report file holds its sections and the value, the
# CSV its row with the file's size and digest.
file(WRITE "${WORK}/autostart.exe" "a program started by a Run value")
file(MD5 "${WORK}/autostart.exe" autostartMd5)
windows_path(autostart "${WORK}/autostart.exe")
windows_path(reportFile "${WORK}/report.txt")
windows_path(minimalFile "${WORK}/minimal.txt")
execute_process(COMMAND "${EMULATOR}" reg add "${run}" /v MorvantaCliReport /d "${autostart}" /f
                RESULT_VARIABLE added OUTPUT_QUIET ERROR_QUIET)
if(NOT added EQUAL 0)
  message(FATAL_ERROR "cannot write the Run value")
endif()
execute_process(COMMAND "${EMULATOR}" "${TOOL}" report "${reportFile}"
                RESULT_VARIABLE reportStatus OUTPUT_VARIABLE reportOut ERROR_VARIABLE reportErr)
execute_process(COMMAND "${EMULATOR}" "${TOOL}" report "${minimalFile}" --no-infected
                  --no-processes --no-startup --no-services
                RESULT_VARIABLE minimalStatus OUTPUT_VARIABLE minimalOut ERROR_VARIABLE minimalErr)
execute_process(COMMAND "${EMULATOR}" "${TOOL}" autoruns
                RESULT_VARIABLE autorunsStatus OUTPUT_VARIABLE autoruns ERROR_VARIABLE autorunsErr)
windows_path(jsonReportFile "${WORK}/json report.txt")
execute_process(COMMAND "${EMULATOR}" "${TOOL}" report "${jsonReportFile}" --no-infected --json
                RESULT_VARIABLE jsonReportStatus OUTPUT_VARIABLE jsonReport)
execute_process(COMMAND "${EMULATOR}" reg delete "${run}" /v MorvantaCliReport /f
                OUTPUT_QUIET ERROR_QUIET)
if(NOT reportStatus EQUAL 0 OR NOT minimalStatus EQUAL 0 OR NOT autorunsStatus EQUAL 0)
  message(FATAL_ERROR "report ${reportStatus}, minimal report ${minimalStatus}, autoruns "
                      "${autorunsStatus}:\n${reportOut}${reportErr}${minimalErr}${autorunsErr}")
endif()
expect_in("${reportOut}" "${reportFile}")
# Every line ends with CR LF; the checks below read the files with LF alone.
foreach(name report minimal)
  execute_process(COMMAND "${PYTHON}" -c
    "import sys; d = open(sys.argv[1], 'rb').read(); assert d.endswith(b'\\r\\n') and d.count(b'\\n') == d.count(b'\\r\\n'); open(sys.argv[2], 'wb').write(d.replace(b'\\r\\n', b'\\n'))"
    "${WORK}/${name}.txt" "${WORK}/${name}.lf" RESULT_VARIABLE lines)
  if(NOT lines EQUAL 0)
    message(FATAL_ERROR "${name}.txt has lines that do not end with CR LF")
  endif()
endforeach()
file(READ "${WORK}/report.lf" report)
foreach(line
    "Morvanta Pro v7 - SE (Build date: 20.10.2011) full information log file.\nGenerated at: "
    "Morvanta Pro ${VERSION} - malware detection and removal for Windows workstations.\n"
    "\nRunning processes: ("
    "\nStartup files:\n"
    "\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\MorvantaCliReport\n[${autostart}]\n"
    "\n\nDetail report: ("
    "\n\nStartup folder: ("
    "\n\nKeyboard drivers: ("
    "\n\nServices: ("
    "\nFinished...\n")
  expect_in("${report}" "${line}")
endforeach()
string(TOLOWER "${report}" lowerReport)
string(TOLOWER "RegRun ${autostart}[${autostartMd5}]" regRunLine)
expect_in("${lowerReport}" "${regRunLine}")
file(READ "${WORK}/minimal.lf" minimal)
foreach(absent "Running processes: (" "Startup files:" "Startup folder: (" "Services: (" "Virus list:")
  string(FIND "${minimal}" "${absent}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the minimal report holds \"${absent}\":\n${minimal}")
  endif()
endforeach()
expect_in("${minimal}" "\n\n\n\nDetail report: (")
expect_in("${minimal}" "\n\nKeyboard drivers: (")
expect_in("${autoruns}" "category,name,location,enabled,command,image,size,md5,sha256,company,description\n")
string(TOLOWER "${autoruns}" lowerAutoruns)
string(TOLOWER "RegStartup,MorvantaCliReport,HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run,yes,${autostart},${autostart},32,${autostartMd5}," autorunsLine)
expect_in("${lowerAutoruns}" "${autorunsLine}")
# The report's outcome as JSON Lines, read by Python's json module.
file(WRITE "${WORK}/report.jsonl" "${jsonReport}")
execute_process(COMMAND "${PYTHON}" -c [=[
import json, sys
path, report, status = sys.argv[1], sys.argv[2], int(sys.argv[3])
objects = [json.loads(line) for line in open(path, encoding="utf-8")]
assert objects == [{"type": "summary", "path": report, "written": True, "exit": 0}], objects
assert status == 0, status
]=] "${WORK}/report.jsonl" "${jsonReportFile}" "${jsonReportStatus}"
  RESULT_VARIABLE parsed ERROR_VARIABLE why)
if(NOT parsed EQUAL 0 OR NOT EXISTS "${WORK}/json report.txt")
  message(FATAL_ERROR "report --json:\n${why}\n${jsonReport}")
endif()
# A report that cannot be written names its file and the system's reason.
cli(2 report "Q:\\x\\y.txt" --no-infected)
expect_in("${err}" "cannot write the report Q:\\x\\y.txt: ")
expect_in("${autoruns}" "\nProc,")
cli(2 report --frobnicate)
cli(2 autoruns --frobnicate)

file(REMOVE_RECURSE "${WORK}")
