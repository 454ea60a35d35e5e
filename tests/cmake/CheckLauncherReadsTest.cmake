# Feeds the check of readers by name in the decoders' launcher
# (cmake/CheckLauncherReads.cmake) an object compiled from each case in
# launcher-reads/, copied into a temporary folder of the test's own (the
# check removes what it refuses): a case named refused_* must be refused
# with the reader it defines named, allowed_* must pass; and the launcher
# the build made (a copy of it) must pass.
#
#   cmake -DCHECK=<script> -DNM=<nm> -DOBJECTS=<object|object...> -DLAUNCHER=<executable> -P CheckLauncherReadsTest.cmake
cmake_policy(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/CheckTestParts.cmake)
tq_test_folder(root check-launcher-reads)

string(REPLACE "|" ";" objects "${OBJECTS}")
list(APPEND objects "${LAUNCHER}")
set(failures "")
set(count 0)
foreach(object IN LISTS objects)
  get_filename_component(name "${object}" NAME)
  string(REGEX REPLACE "_.*" "" kind "${name}")
  math(EXPR count "${count} + 1")
  set(where "${root}/case${count}")
  file(MAKE_DIRECTORY "${where}")
  file(COPY "${object}" DESTINATION "${where}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DBINARY=${where}/${name} -DNM=${NM} -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(kind STREQUAL "refused")
    if(result EQUAL 0 OR NOT out MATCHES "PicturesByName\\.h" OR NOT out MATCHES "\n +tq::[A-Za-z:]+\\(")
      string(APPEND failures "\n${name}: expected a refusal naming the reader, got (${result}):\n${out}")
    endif()
  elseif(NOT result EQUAL 0)
    string(APPEND failures "\n${name}: expected to pass, got (${result}):\n${out}")
  endif()
endforeach()
file(REMOVE_RECURSE "${root}")

tq_test_verdict("${failures}" ${count} 7)
