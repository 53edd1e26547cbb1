# The update against someone between the program and the site, under Wine: morvanta-sig
# publishes into the folder the hostile server (tests/harness/hostile_http.py) serves;
# morvanta-cli is given signed files in the wrong role, an older site replayed, and answers
# that stall, drip or never end. Each ends with exit 2, files.dat as it was and nothing of
# the download left, within the limits of morvanta.ini.
#   cmake -DCLI=morvanta-cli.exe -DSIG=morvanta-sig.exe -DEMULATOR=wine-run -DWORK=dir
#         -DSITE=served-folder -DPORT_FILE=hostile.port -DKEY=dev-update.key -P this
foreach(var CLI SIG EMULATOR WORK SITE PORT_FILE KEY)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

# A guard that only keeps a hung program from holding the run: the limits below are far
# shorter.
set(run_guard TIMEOUT 120)
include("${CMAKE_CURRENT_LIST_DIR}/update_site_steps.cmake")

# The program's files.dat at counter n, and what it has taken of the lists forgotten.
function(install_database n)
  database_text(text ${n})
  file(WRITE "${WORK}/local.txt" "${text}")
  windows_path(localTxt "${WORK}/local.txt")
  windows_path(filesDat "${WORK}/program/files.dat")
  run(0 "${SIG}" pack "${localTxt}" "${filesDat}")
  file(REMOVE "${WORK}/program/update.state")
endfunction()

# An update that must fail and leave nothing: files.dat as it was, no download left.
function(refused why)
  file(SHA256 "${WORK}/program/files.dat" before)
  run(2 "${cli}" update)
  expect_in("${out}" "update failed")
  expect_in("${out}" "${why}")
  file(SHA256 "${WORK}/program/files.dat" after)
  if(NOT before STREQUAL after)
    message(FATAL_ERROR "files.dat changed:\n${out}")
  endif()
  foreach(left filess.dat filess.dat.sig Upd.dat Upd.dat.sig list.htm list.htm.sig)
    if(EXISTS "${WORK}/program/${left}")
      message(FATAL_ERROR "${left} was left behind:\n${out}")
    endif()
  endforeach()
endfunction()

file(REMOVE_RECURSE "${WORK}" "${SITE}/updr2" "${SITE}/hostile.mode")
file(MAKE_DIRECTORY "${WORK}/program" "${WORK}/saved")
file(READ "${PORT_FILE}" port)
string(STRIP "${port}" port)
file(COPY "${CLI}" DESTINATION "${WORK}/program")
get_filename_component(cli_name "${CLI}" NAME)
set(cli "${WORK}/program/${cli_name}")
# The server as the program finds it: with the program's own limits, or with limits of a few
# seconds for the answers that stall. Only those may meet them: on a busy machine an honest
# answer can take longer than two seconds, and an update that was to be refused for what it
# brought would then fail for its time instead.
function(use_server limits)
  set(text "[UpdateServer]\r\nHost=127.0.0.1\r\nPort=${port}\r\n")
  if(limits STREQUAL "short")
    string(APPEND text "ConnectTimeoutSeconds=2\r\nReceiveTimeoutSeconds=2\r\n"
                       "TransferTimeoutSeconds=4\r\n")
  endif()
  file(WRITE "${WORK}/program/morvanta.ini" "${text}")
endfunction()
use_server(own)

# Sites 2..5; the files of site 3 kept for the replay.
publish(2)
publish(3)
file(COPY "${SITE}/updr2" DESTINATION "${WORK}/saved")
publish(4)
publish(5)

# Piece 5, signed, served as piece 4.
install_database(3)
file(COPY "${SITE}/updr2/upd/4.htm" "${SITE}/updr2/upd/4.htm.sig" DESTINATION "${WORK}/real4")
configure_file("${SITE}/updr2/upd/5.htm" "${SITE}/updr2/upd/4.htm" COPYONLY)
configure_file("${SITE}/updr2/upd/5.htm.sig" "${SITE}/updr2/upd/4.htm.sig" COPYONLY)
refused("not the file the update list names")
configure_file("${WORK}/real4/4.htm" "${SITE}/updr2/upd/4.htm" COPYONLY)
configure_file("${WORK}/real4/4.htm.sig" "${SITE}/updr2/upd/4.htm.sig" COPYONLY)

# The current list with the older whole database of site 3.
install_database(1)
file(COPY "${SITE}/updr2/files2.htm" "${SITE}/updr2/files2.htm.sig" DESTINATION "${WORK}/real")
configure_file("${WORK}/saved/updr2/files2.htm" "${SITE}/updr2/files2.htm" COPYONLY)
configure_file("${WORK}/saved/updr2/files2.htm.sig" "${SITE}/updr2/files2.htm.sig" COPYONLY)
refused("not the file the update list names")
configure_file("${WORK}/real/files2.htm" "${SITE}/updr2/files2.htm" COPYONLY)
configure_file("${WORK}/real/files2.htm.sig" "${SITE}/updr2/files2.htm.sig" COPYONLY)

# The honest site brings the program to 5 ...
run(0 "${cli}" update)
expect_in("${out}" "Upd 0005")
# ... and a replay of site 3, list and database, takes nothing back.
file(COPY "${SITE}/updr2/list.htm" "${SITE}/updr2/list.htm.sig" DESTINATION "${WORK}/real")
foreach(name list.htm list.htm.sig files2.htm files2.htm.sig)
  configure_file("${WORK}/saved/updr2/${name}" "${SITE}/updr2/${name}" COPYONLY)
endforeach()
refused("an older list")
foreach(name list.htm list.htm.sig files2.htm files2.htm.sig)
  configure_file("${WORK}/real/${name}" "${SITE}/updr2/${name}" COPYONLY)
endforeach()

# Answers that stall, drip or never end, for the list and for the database.
use_server(short)
foreach(case "no-answer;/updr2/list.htm" "silence;/updr2/list.htm" "endless;/updr2/list.htm"
             "huge-length;/updr2/list.htm" "silence;/updr2/files2.htm"
             "drip;/updr2/files2.htm" "huge-length;/updr2/files2.htm"
             "endless;/updr2/files2.htm" "drip;/updr2/files2.htm.sig")
  list(GET case 0 mode)
  list(GET case 1 path)
  message(STATUS "${mode} at ${path}")
  install_database(1)
  file(WRITE "${SITE}/hostile.mode" "${mode} ${path}\n")
  refused("no answer for")
endforeach()
file(REMOVE "${SITE}/hostile.mode")
use_server(own)
run(0 "${cli}" update)
expect_in("${out}" "Upd 0005")
file(REMOVE_RECURSE "${WORK}" "${SITE}/updr2")
