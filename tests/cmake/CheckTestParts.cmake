# What the tests of the build's checks share: the folder each works in,
# what a case's source says of itself, and the verdict each ends with.

# The folder a check's test works in: below TMPDIR (or /tmp), named after
# the check with a random tag, so that runs side by side never meet. The
# test makes and removes it.
function(tq_test_folder out name)
  if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
    set(temp "$ENV{TMPDIR}")
  else()
    set(temp "/tmp")
  endif()
  string(RANDOM LENGTH 12 tag)
  set(${out} "${temp}/tq-${name}-${tag}" PARENT_SCOPE)
endfunction()

# The text after "<key>: " on a comment line of source, "\n" read as a
# line's end; empty without one.
function(tq_case_says out source key)
  file(STRINGS "${source}" lines REGEX "^// ${key}: ")
  set(said "")
  if(lines)
    list(GET lines 0 said)
    string(REGEX REPLACE "^// ${key}: " "" said "${said}")
    string(REPLACE "\\n" "\n" said "${said}")
  endif()
  set(${out} "${said}" PARENT_SCOPE)
endfunction()

# Fails the test naming each failure (failures: one line each), or when
# fewer than least cases ran (the build did not hand the objects over);
# otherwise says how many ran.
function(tq_test_verdict failures count least)
  if(count LESS least)
    string(APPEND failures "\nonly ${count} cases ran: the objects were not handed over")
  endif()
  if(failures)
    message(FATAL_ERROR "${failures}")
  endif()
  message(STATUS "${count} cases as expected")
endfunction()
