# The decoders' launcher holds only code the program runs: nothing of the
# tests' and the fuzz targets' own, which lives under tests/ and fuzz/ and
# could be moved into a source of src/ (and so into every decoder) by a
# change that only meant to share it. Checked once the launcher is linked,
# on every symbol its executable defines, local ones too (which the link
# map does not list), whatever object brought it in:
#
#   cmake -DBINARY=<executable or object> -DNM=<nm> -P CheckLauncherLeavesOut.cmake
#
# A refusal names each symbol and why it is left out; the executable is
# then removed, so that the next build checks it again.
# tests/cmake/CheckLauncherLeavesOutTest.cmake feeds it an object made for
# each case, and the launcher itself.

cmake_policy(VERSION 3.25)

# Pairs of the demangled symbol (matched from its start) and why it stays
# out; each names code that exists today, in the folder the reason gives.
set(leftOut
  "tq::zlibTakesAsFed\\(" "zlib's answer as the PNG library feeds it (fuzz/ZlibAsFed.h), the reference the inflate's tests and fuzz target hold it to, which the program never runs"
  "tq::testing::" "the tests' helpers (tests/support/)"
  "tq::fuzzing::" "the fuzz targets' helpers (fuzz/)")

if(NOT BINARY OR NOT NM)
  message(FATAL_ERROR "CheckLauncherLeavesOut.cmake needs BINARY and NM")
endif()

execute_process(COMMAND ${NM} -C --defined-only ${BINARY}
  OUTPUT_VARIABLE listing ERROR_VARIABLE failure RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} could not read ${BINARY}: ${failure}")
endif()
# One item a line: a ";" in a demangled name would split it.
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(found "")
foreach(line IN LISTS lines)
  # "<address> <kind> <symbol>"
  if(NOT line MATCHES "^[0-9a-fA-F]* +[A-Za-z] (.*)$")
    continue()
  endif()
  set(symbol "${CMAKE_MATCH_1}")
  list(LENGTH leftOut count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR next "${i} + 1")
    list(GET leftOut ${i} pattern)
    list(GET leftOut ${next} why)
    if(symbol MATCHES "^${pattern}")
      string(APPEND found "\n  ${symbol}\n      (${why})")
      break()
    endif()
  endforeach()
endforeach()

if(found)
  file(REMOVE ${BINARY})
  get_filename_component(name ${BINARY} NAME)
  message(FATAL_ERROR "\n${name} holds code only the tests and the fuzz targets run. Keep such code "
    "under tests/ or fuzz/, in no source of src/: what the program and its tests share is the program's "
    "own code in src/, which the tests call; a test's helper or reference stays with the tests (zlib's "
    "answer, fed as the PNG library feeds it, in fuzz/ZlibAsFed.h). "
    "Left out (leftOut in cmake/CheckLauncherLeavesOut.cmake):${found}\n")
endif()
