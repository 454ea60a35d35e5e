# Feeds the check of what each folder calls (cmake/CheckLayerCalls.cmake)
# archives made of objects compiled from the cases in layer-calls/, each
# object named after the folder it stands in ("core_CallsUpward.cpp" is in
# core/), under a table of layers of the test's own: core below tools and
# colour, which are peers, and mainwindow above all three. No case includes
# a header of a folder it may not use, so the include check lets every one
# through; this check must refuse the calls up and across, naming the
# caller, the call and the folder that defines it, and pass the calls down
# (a function, an inline function with a static, a template, a lower class
# made above, whose vtable only the lower folder defines, a template's
# instance that a peer defines as well). Each case is run on the archives
# and on the listings of them ListSymbols.cmake makes, which the build
# hands the check; and a listing is the same after an edit of a body that
# changes no symbol (core_LowerBodyEdited in core_Lower's place), so that
# the build does not run the check again for it.
#
#   cmake -DCHECK=<script> -DLIST=<ListSymbols.cmake> -DNM=<nm> -DAR=<ar> -DOBJECTS=<object|object...>
#         -P CheckLayerCallsTest.cmake
cmake_policy(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/CheckTestParts.cmake)
tq_test_folder(root check-layer-calls)

set(uses "core:|tools:core|colour:core|mainwindow:core tools colour")

# Each case: "<label>|<the objects, without .cpp.o>|<verdict>|<what the
# refusal names>" (a regular expression, with no ";", which would split
# the list). The folders are handed to the check in the order their
# objects are named.
set(cases
  "calls down|core_Lower mainwindow_CallsDownward|passes|"
  "a function of an upper folder declared by hand|core_CallsUpward mainwindow_Upper core_Lower|refused|src/core/ core_CallsUpward.cpp.o uses tqcase::upperCount\\(\\)\n *defined in src/mainwindow/ \\(mainwindow_Upper.cpp.o\\). core/ uses nothing"
  "an upper class written out again and made|core_MakesAnUpperObject mainwindow_Upper|refused|core_MakesAnUpperObject.cpp.o uses vtable for tqcase::Window\n *defined in src/mainwindow/"
  "a function of a peer declared by hand|tools_CallsAPeer colour_Peer|refused|src/tools/ tools_CallsAPeer.cpp.o uses tqcase::colourCount\\(\\)\n *defined in src/colour/ \\(colour_Peer.cpp.o\\). tools/ uses core"
  "declarations by hand of what its own folder and one it uses define|mainwindow_CallsAcross mainwindow_CallsDownward colour_Peer core_Lower|passes|"
  "a template's instance a lower folder and a peer define|tools_CallsATemplateInstance colour_Peer core_Lower|passes|")

string(REPLACE "|" ";" objects "${OBJECTS}")
set(failures "")
set(count 0)

# The listing ListSymbols.cmake makes of an archive holding object as
# member.
function(tq_listing out where object member)
  file(MAKE_DIRECTORY "${where}")
  file(COPY_FILE "${object}" "${where}/${member}")
  file(REMOVE "${where}/libtq_core.a")
  execute_process(COMMAND ${AR} qc libtq_core.a ${member} WORKING_DIRECTORY "${where}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DARCHIVE=${where}/libtq_core.a -DNM=${NM} -DOUT=${where}/core.symbols
                  -P ${LIST} RESULT_VARIABLE result)
  file(READ "${where}/core.symbols" listing)
  set(${out} "${listing}" PARENT_SCOPE)
endfunction()
set(lower "")
set(edited "")
foreach(built IN LISTS objects)
  if(built MATCHES "/core_Lower\\.cpp\\.o$")
    set(lower "${built}")
  elseif(built MATCHES "/core_LowerBodyEdited\\.cpp\\.o$")
    set(edited "${built}")
  endif()
endforeach()
math(EXPR count "${count} + 1")
tq_listing(before "${root}/edit" "${lower}" core_Lower.cpp.o)
tq_listing(after "${root}/edit" "${edited}" core_Lower.cpp.o)
execute_process(COMMAND ${NM} -A -g ${lower} OUTPUT_VARIABLE placesBefore)
execute_process(COMMAND ${NM} -A -g ${edited} OUTPUT_VARIABLE placesAfter)
string(REPLACE "${edited}" "${lower}" placesAfter "${placesAfter}")
if(placesBefore STREQUAL placesAfter)
  string(APPEND failures "\nthe edited body moved no symbol, so its case shows nothing:\n${placesAfter}")
elseif(NOT before MATCHES "lowerCount" OR NOT before STREQUAL after)
  string(APPEND failures "\nan edit of a body that changes no symbol changed the listing, from:\n${before}\nto:\n${after}")
endif()

foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 label)
  list(GET parts 1 members)
  list(GET parts 2 verdict)
  list(GET parts 3 named)
  math(EXPR count "${count} + 1")
  set(where "${root}/case${count}")
  file(MAKE_DIRECTORY "${where}")
  # Each folder's archive, of the case's objects in it.
  string(REPLACE " " ";" members "${members}")
  set(folders "")
  foreach(member IN LISTS members)
    string(REGEX REPLACE "_.*" "" folder "${member}")
    set(object "")
    foreach(built IN LISTS objects)
      if(built MATCHES "/${member}\\.cpp\\.o$")
        set(object "${built}")
      endif()
    endforeach()
    if(NOT object)
      string(APPEND failures "\n${label}: the build made no ${member}.cpp.o")
      continue()
    endif()
    file(COPY "${object}" DESTINATION "${where}")
    execute_process(COMMAND ${AR} qc libtq_${folder}.a ${member}.cpp.o WORKING_DIRECTORY "${where}")
    if(NOT folder IN_LIST folders)
      list(APPEND folders "${folder}")
    endif()
  endforeach()
  set(archives "")
  set(listings "")
  foreach(folder IN LISTS folders)
    list(APPEND archives "${folder}=${where}/libtq_${folder}.a")
    execute_process(COMMAND ${CMAKE_COMMAND} -DARCHIVE=${where}/libtq_${folder}.a -DNM=${NM}
                    -DOUT=${where}/${folder}.symbols -P ${LIST})
    list(APPEND listings "${folder}=${where}/${folder}.symbols")
  endforeach()
  foreach(from IN ITEMS archives listings)
    list(JOIN ${from} "|" libraries)
    file(REMOVE "${where}/checked")
    execute_process(
      COMMAND ${CMAKE_COMMAND} -DLIBRARIES=${libraries} -DUSES=${uses} -DNM=${NM} -DSTAMP=${where}/checked
              -P ${CHECK}
      RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(verdict STREQUAL "refused")
      if(result EQUAL 0 OR EXISTS "${where}/checked" OR NOT out MATCHES "calls only what it"
         OR NOT out MATCHES "${named}")
        string(APPEND failures "\n${label}, from the ${from}: expected a refusal naming ${named}, got (${result}):\n${out}")
      endif()
    elseif(NOT result EQUAL 0 OR NOT EXISTS "${where}/checked")
      string(APPEND failures "\n${label}, from the ${from}: expected to pass, got (${result}):\n${out}")
    endif()
  endforeach()
endforeach()
file(REMOVE_RECURSE "${root}")

tq_test_verdict("${failures}" ${count} 7)
