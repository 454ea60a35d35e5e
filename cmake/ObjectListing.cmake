# What the build's checks read from a folder's library or an object: the
# lines nm or objdump prints about it, the calls its objects make, and
# those of them a check looks for. Included by CheckPictureReads.cmake,
# CheckPlainText.cmake and CheckLauncherReads.cmake, and by
# CheckIncludes.cmake for tq_joined_patterns.

# The lines a tool prints (the command after `out`), as a list whose every
# item is one whole line: ";" becomes ",", "[" and "]" become "(" and ")",
# and "\" becomes "/", which would otherwise split a line or be read as
# list syntax.
function(tq_listing_lines out)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE listing ERROR_VARIABLE failure RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    list(GET ARGN 0 tool)
    list(GET ARGN -1 read)
    message(FATAL_ERROR "${tool} could not read ${read}: ${failure}")
  endif()
  string(REPLACE ";" "," listing "${listing}")
  string(REPLACE "[" "(" listing "${listing}")
  string(REPLACE "]" ")" listing "${listing}")
  string(REPLACE "\\" "/" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# The calls the objects of an archive (or one object) make, demangled: a
# list of "<object file's name>: <member called>" items, in nm's order.
# Whole-list operations only: a library of a large folder lists tens of
# thousands of calls, and appending them one at a time costs the build
# seconds.
function(tq_object_calls out nm archive)
  tq_listing_lines(lines ${nm} -A -C --undefined-only ${archive})
  # "libtq_folder.a:Object.cpp.o:        U Member(arguments)", or for an
  # object alone "path/Object.cpp.o:        U Member(arguments)".
  list(FILTER lines INCLUDE REGEX ":[ \t]+U ")
  list(TRANSFORM lines REPLACE "^(.*[:/])?([^:/]*):[ \t]+U " "\\2: ")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# The objects named in items (tq_object_calls's), each once.
function(tq_objects_of out items)
  list(TRANSFORM items REPLACE ": .*$" "")
  list(REMOVE_DUPLICATES items)
  set(${out} "${items}" PARENT_SCOPE)
endfunction()

# patterns (regular expressions, each keeping its alternatives inside its
# own parentheses) joined into as few expressions as CMake allows: one of
# its expressions holds nine groups at most, and the caller's wrapping of
# each takes `taken` of them, besides the one the joining adds. Matching
# one expression of ten patterns costs little more than one of them.
function(tq_joined_patterns out patterns taken)
  math(EXPR room "8 - ${taken}")
  set(joined "")
  set(current "")
  set(groups 0)
  foreach(pattern IN LISTS patterns)
    # The groups the pattern opens: its "(" but for an escaped "\(".
    string(REPLACE "\\(" "" opened "${pattern}")
    string(REGEX MATCHALL "\\(" opened "${opened}")
    list(LENGTH opened opened)
    math(EXPR after "${groups} + ${opened}")
    if(NOT current STREQUAL "" AND after GREATER room)
      list(APPEND joined "(${current})")
      set(current "")
      set(after ${opened})
    endif()
    if(current STREQUAL "")
      set(current "${pattern}")
    else()
      string(APPEND current "|${pattern}")
    endif()
    set(groups ${after})
  endforeach()
  if(NOT current STREQUAL "")
    list(APPEND joined "(${current})")
  endif()
  set(${out} "${joined}" PARENT_SCOPE)
endfunction()

# The items of tq_object_calls whose call matches one of patterns (each a
# regular expression matched from the start of the demangled call, its
# alternatives inside its own parentheses), but for the objects named in
# passed: a list of "<object>: <call>" items, each once. The patterns are
# joined (tq_joined_patterns) and each expression run over every call at
# once (list(FILTER)), which keeps a check of a large folder to a fraction
# of a second however long its lists grow. It reads no variable of its
# caller's but those handed to it.
function(tq_calls_matching out items patterns passed)
  tq_joined_patterns(expressions "${patterns}" 0)
  set(matching "")
  foreach(expression IN LISTS expressions)
    set(hits "${items}")
    list(FILTER hits INCLUDE REGEX "^[^:]+: ${expression}")
    foreach(hit IN LISTS hits)
      string(REGEX REPLACE ": .*" "" object "${hit}")
      if(NOT object IN_LIST passed)
        list(APPEND matching "${hit}")
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES matching)
  set(${out} "${matching}" PARENT_SCOPE)
endfunction()
