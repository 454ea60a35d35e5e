# Feeds the check of Qt's picture reads (cmake/CheckPictureReads.cmake) an
# object compiled from each case in picture-reads/, copied into a temporary
# folder of the test's own (the check removes what it refuses): a case named
# refused_* must be refused with its object named, allowed_* must pass, and
# shipped_* passes only when named as a shipped resource's reader.
#
#   cmake -DCHECK=<script> -DNM=<nm> -DOBJDUMP=<objdump> -DOBJECTS=<object|object...> -P CheckPictureReadsTest.cmake
cmake_policy(VERSION 3.25)

if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
  set(temp "$ENV{TMPDIR}")
else()
  set(temp "/tmp")
endif()
string(RANDOM LENGTH 12 tag)
set(root "${temp}/tq-check-picture-reads-${tag}")

string(REPLACE "|" ";" objects "${OBJECTS}")
set(failures "")
set(count 0)
foreach(object IN LISTS objects)
  get_filename_component(name "${object}" NAME)
  string(REGEX REPLACE "_.*" "" kind "${name}")
  set(runs "${kind}")
  if(kind STREQUAL "shipped")
    # Refused as any read until it is named, and passed once it is.
    set(runs "refused;named")
  endif()
  foreach(run IN LISTS runs)
    math(EXPR count "${count} + 1")
    set(where "${root}/case${count}")
    file(MAKE_DIRECTORY "${where}")
    file(COPY "${object}" DESTINATION "${where}")
    set(shipped "")
    if(run STREQUAL "named")
      set(shipped "-DSHIPPED=${name}: :/pictures/shipped.png")
    endif()
    execute_process(
      COMMAND ${CMAKE_COMMAND} -DARCHIVE=${where}/${name} -DNM=${NM} -DOBJDUMP=${OBJDUMP} ${shipped} -P ${CHECK}
      RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(run STREQUAL "refused")
      if(result EQUAL 0 OR NOT out MATCHES "reads a picture itself" OR NOT out MATCHES "${name}: [A-Za-z]")
        string(APPEND failures "\n${name}: expected a refusal naming it, got (${result}):\n${out}")
      endif()
    elseif(NOT result EQUAL 0)
      string(APPEND failures "\n${name} (${run}): expected to pass, got (${result}):\n${out}")
    endif()
  endforeach()
endforeach()
file(REMOVE_RECURSE "${root}")

if(count LESS 10)
  string(APPEND failures "\nonly ${count} cases ran: the objects were not handed over")
endif()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "${count} cases as expected")
