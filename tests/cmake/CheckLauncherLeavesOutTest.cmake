# Feeds the check of what the decoders' launcher leaves out
# (cmake/CheckLauncherLeavesOut.cmake) an object compiled from each case in
# launcher-leaves-out/, copied into a folder of the test's own (the check
# removes what it refuses): a case named refused_* must be refused, naming
# the symbol it plants; allowed_* must pass; and so must the launcher the
# build made.
#
#   cmake -DCHECK=<script> -DNM=<nm> -DOBJECTS=<object|object...> -DLAUNCHER=<executable>
#         -P CheckLauncherLeavesOutTest.cmake
cmake_policy(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/CheckTestParts.cmake)
tq_test_folder(root check-launcher-leaves-out)

# The symbol each refused case plants, as the refusal names it.
set(symbol_ZlibReference "tq::zlibTakesAsFed\\(")
set(symbol_TestHelper "tq::testing::typedName\\(")
set(symbol_FuzzTargetHelper "tq::fuzzing::mended\\(")

string(REPLACE "|" ";" objects "${OBJECTS}")
list(APPEND objects "${LAUNCHER}")
set(failures "")
set(count 0)
foreach(object IN LISTS objects)
  get_filename_component(name "${object}" NAME)
  math(EXPR count "${count} + 1")
  set(copy "${root}/case${count}/${name}")
  file(MAKE_DIRECTORY "${root}/case${count}")
  file(COPY_FILE "${object}" "${copy}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DBINARY=${copy} -DNM=${NM} -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(name MATCHES "^refused_([A-Za-z]*)")
    # Each plants the symbol named here.
    set(planted "${CMAKE_MATCH_1}")
    set(named "${symbol_${planted}}")
    if(result EQUAL 0 OR NOT out MATCHES "holds code only the tests" OR named STREQUAL "" OR NOT out MATCHES "${named}")
      string(APPEND failures "\n${name}: expected a refusal naming its symbol, got (${result}):\n${out}")
    elseif(EXISTS "${copy}")
      string(APPEND failures "\n${name}: refused, but not removed")
    endif()
  elseif(NOT result EQUAL 0)
    string(APPEND failures "\n${name}: expected to pass, got (${result}):\n${out}")
  endif()
endforeach()
file(REMOVE_RECURSE "${root}")

tq_test_verdict("${failures}" ${count} 5)
