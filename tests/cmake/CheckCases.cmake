# What the tests of the build's checks share: a folder of the test's own
# for the cases (the object checks remove what they refuse, so each case is
# a copy), the verdict on one run of an object check, and the report.
# Included by CheckPictureReadsTest.cmake and CheckPlainTextTest.cmake, and
# for its folder by CheckIncludesTest.cmake.

# A folder name of the test's own, prefix and a random tag, under the
# system's temporary folder (TMPDIR where it names one).
function(tq_case_root out prefix)
  if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
    set(temp "$ENV{TMPDIR}")
  else()
    set(temp "/tmp")
  endif()
  string(RANDOM LENGTH 12 tag)
  set(${out} "${temp}/${prefix}-${tag}" PARENT_SCOPE)
endfunction()

# Runs the check (cmake with the arguments after named) on one case, and
# appends to the variable named by failures what went against its verdict:
# a "refused" case must fail with output that matches both refusal (the
# check's words) and named (the case named in it); any other must pass.
function(tq_run_case failures label verdict refusal named)
  execute_process(COMMAND ${CMAKE_COMMAND} ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(failed "${${failures}}")
  if(verdict STREQUAL "refused")
    if(result EQUAL 0 OR NOT out MATCHES "${refusal}" OR NOT out MATCHES "${named}")
      string(APPEND failed "\n${label}: expected a refusal naming it, got (${result}):\n${out}")
    endif()
  elseif(NOT result EQUAL 0)
    string(APPEND failed "\n${label}: expected to pass, got (${result}):\n${out}")
  endif()
  set(${failures} "${failed}" PARENT_SCOPE)
endfunction()

# Removes root, then fails with the failures, or when fewer than ten cases
# ran (the objects were not handed over); else says how many ran.
function(tq_report_cases root count failures)
  file(REMOVE_RECURSE "${root}")
  if(count LESS 10)
    string(APPEND failures "\nonly ${count} cases ran: the objects were not handed over")
  endif()
  if(failures)
    message(FATAL_ERROR "${failures}")
  endif()
  message(STATUS "${count} cases as expected")
endfunction()
