# cmake -DHOST=exe [-DEMULATOR=runner] [-DARG1=..] [-DARG2=..]
#       (-DGOLDEN=file -DACTUAL=file | -DEXPECT_EXIT=n -DEXPECT_ERROR=regex)
#       -P run_host.cmake
# Runs the stand-in host (under the emulator on the Windows build). With
# GOLDEN: it must exit 0 and print exactly the golden file's bytes (what it
# printed is left in ACTUAL for a diff). Otherwise: it must exit with
# EXPECT_EXIT and its stderr must match EXPECT_ERROR.
set(command)
if(EMULATOR)
  list(APPEND command "${EMULATOR}")
endif()
list(APPEND command "${HOST}")
foreach(arg ARG1 ARG2)
  if(DEFINED ${arg})
    list(APPEND command "${${arg}}")
  endif()
endforeach()
execute_process(COMMAND ${command} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)

if(DEFINED GOLDEN)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "host exited with ${rc}\nstderr:\n${err}")
  endif()
  file(READ "${GOLDEN}" expected)
  if(NOT out STREQUAL expected)
    file(WRITE "${ACTUAL}" "${out}")
    message(FATAL_ERROR "host output differs from ${GOLDEN}\nsee: diff -u ${GOLDEN} ${ACTUAL}")
  endif()
else()
  if(NOT rc STREQUAL "${EXPECT_EXIT}")
    message(FATAL_ERROR "host exited with '${rc}', expected ${EXPECT_EXIT}\nstdout:\n${out}\nstderr:\n${err}")
  endif()
  if(NOT err MATCHES "${EXPECT_ERROR}")
    message(FATAL_ERROR "host stderr does not match '${EXPECT_ERROR}':\n${err}")
  endif()
  if(NOT out STREQUAL "")
    message(FATAL_ERROR "host printed a report although it failed:\n${out}")
  endif()
endif()
