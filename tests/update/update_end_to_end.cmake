# The database update as a scripted machine runs it, under Wine: morvanta-sig publishes a
# site into the folder a local HTTP server serves, morvanta-cli beside its own files.dat
# fetches it whole, then a piece, and refuses a piece whose bytes are not the ones signed.
#   cmake -DCLI=morvanta-cli.exe -DSIG=morvanta-sig.exe -DEMULATOR=wine-run -DWORK=dir
#         -DSITE=served-folder -DPORT_FILE=http.port -DKEY=dev-update.key -P this
foreach(var CLI SIG EMULATOR WORK SITE PORT_FILE KEY)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

include("${CMAKE_CURRENT_LIST_DIR}/update_site_steps.cmake")

file(REMOVE_RECURSE "${WORK}" "${SITE}/updr2")
file(MAKE_DIRECTORY "${WORK}/program")
file(READ "${PORT_FILE}" port)
string(STRIP "${port}" port)
file(COPY "${CLI}" DESTINATION "${WORK}/program")
get_filename_component(cli_name "${CLI}" NAME)
set(cli "${WORK}/program/${cli_name}")
file(WRITE "${WORK}/program/morvanta.ini" "[UpdateServer]\r\nHost=127.0.0.1\r\nPort=${port}\r\n")
database_text(local 1)
file(WRITE "${WORK}/local.txt" "${local}")
windows_path(localTxt "${WORK}/local.txt")
windows_path(filesDat "${WORK}/program/files.dat")
run(0 "${SIG}" pack "${localTxt}" "${filesDat}")

# Nothing served yet: an error, files.dat as it was.
file(SHA256 "${WORK}/program/files.dat" before)
run(2 "${cli}" update)
expect_in("${out}" "update failed")

# The first site: no piece yet, so the whole database.
publish(2)
run(0 "${cli}" update)
expect_in("${out}" "Database updated: Thursday, 10.12.2026, Upd 0002")
expect_in("${out}" "(whole database)")
run(0 "${cli}" update)
expect_in("${out}" "Database up to date")

# The next version: one piece.
publish(3)
run(0 "${cli}" update)
expect_in("${out}" "Upd 0003")
expect_in("${out}" "(1 update piece)")
# The same as JSON Lines for a script, read by Python's json module: up to date now.
execute_process(COMMAND "${EMULATOR}" "${cli}" update --json ${run_guard}
                RESULT_VARIABLE status OUTPUT_VARIABLE json ERROR_VARIABLE stderr)
file(WRITE "${WORK}/update.jsonl" "${json}")
execute_process(COMMAND python3 -c [=[
import json, sys
objects = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
assert objects == [{"type": "summary", "outcome": "up-to-date",
                    "database": "Thursday, 10.12.2026, Upd 0003", "whole": False, "pieces": 0,
                    "program": None, "exit": 0}], objects
assert sys.argv[2] == "0", sys.argv[2]
]=] "${WORK}/update.jsonl" "${status}" RESULT_VARIABLE parsed ERROR_VARIABLE why)
if(NOT parsed EQUAL 0)
  message(FATAL_ERROR "update --json:\n${why}\n${json}${stderr}")
endif()

# A piece whose bytes were changed after signing is refused, files.dat stays.
publish(4)
file(SHA256 "${WORK}/program/files.dat" before)
execute_process(COMMAND python3 -c
  "import sys; d = bytearray(open(sys.argv[1], 'rb').read()); d[0] ^= 1; open(sys.argv[1], 'wb').write(d)"
  "${SITE}/updr2/upd/4.htm")
run(2 "${cli}" update)
expect_in("${out}" "not the maker's")
file(SHA256 "${WORK}/program/files.dat" after)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "a refused piece changed files.dat")
endif()
run(2 "${cli}" update --frobnicate)
file(REMOVE_RECURSE "${WORK}" "${SITE}/updr2")
