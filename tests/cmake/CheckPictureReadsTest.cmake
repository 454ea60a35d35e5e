# Feeds the check of Qt's picture reads (cmake/CheckPictureReads.cmake) an
# object compiled from each case in picture-reads/, copied into a temporary
# folder of the test's own (the check removes what it refuses): a case named
# refused_* must be refused with its object named, allowed_* must pass, and
# shipped_* passes only when named as a shipped resource's reader.
#
#   cmake -DCHECK=<script> -DNM=<nm> -DOBJDUMP=<objdump> -DOBJECTS=<object|object...> -P CheckPictureReadsTest.cmake
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/CheckCases.cmake)

tq_case_root(root tq-check-picture-reads)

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
    tq_run_case(failures "${name} (${run})" ${run} "reads a picture itself" "${name}: [A-Za-z]"
      -DARCHIVE=${where}/${name} -DNM=${NM} -DOBJDUMP=${OBJDUMP} ${shipped} -P ${CHECK})
  endforeach()
endforeach()
tq_report_cases("${root}" ${count} "${failures}")
