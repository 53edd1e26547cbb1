# The steps both update scripts share: paths as Wine names them, running a program with the
# exit status it must give, and publishing a database of counter N with morvanta-sig.
# A script that wants a guard against a hung program sets `run_guard` (for instance
# "TIMEOUT;120") before including this.
function(windows_path out path)
  string(REPLACE "/" "\\" path "${path}")
  set(${out} "Z:${path}" PARENT_SCOPE)
endfunction()

# Runs a program; fails unless it exits with `expected`; leaves its output in `out`.
function(run expected)
  execute_process(COMMAND "${EMULATOR}" ${ARGN} ${run_guard}
                  RESULT_VARIABLE status OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
  if(NOT "${status}" STREQUAL "${expected}")
    message(FATAL_ERROR "${ARGN}: exit status ${status}, expected ${expected}\n${stdout}${stderr}")
  endif()
  set(out "${stdout}${stderr}" PARENT_SCOPE)
endfunction()

function(expect_in text part)
  string(FIND "${text}" "${part}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "expected \"${part}\" in:\n${text}")
  endif()
endfunction()

# A database text of counter N: the entries of every version up to N, four per version, so
# that each piece is above the size the program ignores.
function(database_text out n)
  set(text "Thursday, 10.12.2026, Upd 000${n}   \r\n")
  foreach(v RANGE 1 ${n})
    foreach(i 1 2 3 4)
      string(APPEND text "[Worm.E2E${v}x${i}]:C:\\e2e\\version${v}-file${i}.exe\r\n")
    endforeach()
  endforeach()
  string(APPEND text "_end\r\n")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(publish n)
  database_text(text ${n})
  file(WRITE "${WORK}/db${n}.txt" "${text}")
  windows_path(db "${WORK}/db${n}.txt")
  windows_path(site "${SITE}")
  windows_path(key "${KEY}")
  run(0 "${SIG}" publish --database "${db}" --site "${site}" --key "${key}")
endfunction()
