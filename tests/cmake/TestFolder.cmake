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
