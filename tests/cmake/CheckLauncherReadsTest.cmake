# Feeds the check of what the decoders' launcher links
# (cmake/CheckLauncherReads.cmake) an object compiled from each case in
# launcher-reads/, put in an archive in a folder of the test's own (the
# check removes what it refuses) with a link map laid out as ld writes one,
# naming the archive's members the link took:
# - a case named refused_* must be refused, with its object and a call of
#   it named; allowed_* must pass;
# - start_* passes only as the launcher's start
#   (libtq_picturefiles.a(DecoderLauncher.cpp.o)): under its own name, or
#   under that name in another archive, it is refused; and a refused case's
#   object under the start's name is refused still (the start may make its
#   own call, not every call);
# - every refused object in the archive passes when the map says the link
#   took none of them, and is refused when the link was given it outright
#   (a LOAD line, as the launcher's own objects are);
# - the launcher the build made passes, on its own map, and so does the
#   platform reader's module it loads.
#
#   cmake -DCHECK=<script> -DNM=<nm> -DAR=<ar> -DOBJECTS=<object|object...>
#         -DLAUNCHER=<executable> -DLAUNCHER_MAP=<its map>
#         -DMODULE=<module> -DMODULE_MAP=<its map> -DLINKED_IN=<the folder they were linked in>
#         -P CheckLauncherReadsTest.cmake
cmake_policy(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/CheckTestParts.cmake)
tq_test_folder(root check-launcher-reads)

# The map of a link that took members (each "<archive>(<member>)") and was
# given loaded (objects), as ld lays it out: a member's name shorter than
# 30 characters has what took it on the same line, padded to the 31st.
function(tq_write_map path members loaded)
  set(text "Archive member included to satisfy reference by file (symbol)\n\n")
  foreach(member IN LISTS members)
    string(LENGTH "${member}" length)
    if(length LESS 30)
      math(EXPR pad "30 - ${length}")
      string(REPEAT " " ${pad} spaces)
      string(APPEND text "${member}${spaces}decoders.cpp.o (tq::runDecodersLauncher(int, char**))\n")
    else()
      string(APPEND text "${member}\n                              decoders.cpp.o (tq::runDecodersLauncher(int, char**))\n")
    endif()
  endforeach()
  string(APPEND text "\nLinker script and memory map\n\n")
  foreach(object IN LISTS loaded)
    string(APPEND text "LOAD ${object}\n")
  endforeach()
  file(WRITE "${path}" "${text}")
endfunction()

# Runs the check in the folder where on the map written there (an empty
# file stands for the launcher, which the check removes when it refuses),
# and sets caseFailure to what went against verdict: "refused" must fail
# with named in its words, any other must pass.
function(tq_run_check where verdict named label)
  file(TOUCH "${where}/launcher")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DMAP=${where}/launcher.map -DBINARY=${where}/launcher -DNM=${NM} -P ${CHECK}
    WORKING_DIRECTORY "${where}" RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(failed "")
  if(verdict STREQUAL "refused")
    if(result EQUAL 0 OR NOT out MATCHES "opens a file by a name" OR NOT out MATCHES "${named}")
      set(failed "\n${label}: expected a refusal naming ${named}, got (${result}):\n${out}")
    endif()
  elseif(NOT result EQUAL 0)
    set(failed "\n${label}: expected to pass, got (${result}):\n${out}")
  endif()
  set(caseFailure "${failed}" PARENT_SCOPE)
endfunction()

string(REPLACE "|" ";" objects "${OBJECTS}")

# The runs, each "<object>|<archive>|<member>|<how the link had it>|<verdict>|<what the refusal names>|<label>".
set(runs "")
set(refusedObjects "")
set(refusedMembers "")
foreach(object IN LISTS objects)
  get_filename_component(member "${object}" NAME)
  string(REGEX REPLACE "_.*" "" kind "${member}")
  if(kind STREQUAL "refused")
    list(APPEND refusedObjects "${object}")
    list(APPEND refusedMembers "${member}")
    list(APPEND runs "${object}|libtq_picturefiles.a|${member}|taken|refused|libtq_picturefiles.a\\(${member}\\): [A-Za-z_:]+|${member}")
  elseif(kind STREQUAL "allowed")
    set(allowedObject "${object}")
    list(APPEND runs "${object}|libtq_picturefiles.a|${member}|taken|passes||${member}")
  elseif(kind STREQUAL "start")
    list(APPEND runs
      "${object}|libtq_picturefiles.a|DecoderLauncher.cpp.o|taken|passes||${member} as the launcher's start"
      "${object}|libtq_picturefiles.a|${member}|taken|refused|\\(${member}\\): open\n|${member} under its own name"
      "${object}|libtq_core.a|DecoderLauncher.cpp.o|taken|refused|libtq_core.a\\(DecoderLauncher.cpp.o\\): open\n|${member} as DecoderLauncher.cpp.o of another archive")
  endif()
endforeach()
# A reader by name that opens with fopen: as the start's object too (which
# may call open alone), and handed to the link outright.
set(reader "")
foreach(object IN LISTS refusedObjects)
  if(object MATCHES "/refused_Fopen[^/]*$")
    set(reader "${object}")
  endif()
endforeach()
get_filename_component(readerMember "${reader}" NAME)
list(APPEND runs
  "${reader}|libtq_picturefiles.a|DecoderLauncher.cpp.o|taken|refused|\\(DecoderLauncher.cpp.o\\): fopen\n|${readerMember} as the launcher's start"
  "${reader}||${readerMember}|loaded|refused|/${readerMember}: fopen\n|${readerMember} given to the link outright")

set(failures "")
set(count 0)
foreach(run IN LISTS runs)
  string(REPLACE "|" ";" parts "${run}")
  list(GET parts 0 object)
  list(GET parts 1 archive)
  list(GET parts 2 member)
  list(GET parts 3 how)
  list(GET parts 4 verdict)
  list(GET parts 5 named)
  list(GET parts 6 label)
  math(EXPR count "${count} + 1")
  set(where "${root}/case${count}")
  file(MAKE_DIRECTORY "${where}")
  file(COPY_FILE "${object}" "${where}/${member}")
  if(how STREQUAL "loaded")
    tq_write_map("${where}/launcher.map" "" "${where}/${member}")
  else()
    execute_process(COMMAND ${AR} qc "${archive}" "${member}" WORKING_DIRECTORY "${where}")
    tq_write_map("${where}/launcher.map" "${archive}(${member})" "")
  endif()
  tq_run_check("${where}" "${verdict}" "${named}" "${label}")
  string(APPEND failures "${caseFailure}")
endforeach()

# Every refused object in the archive beside an allowed one, which is all
# the link took.
math(EXPR count "${count} + 1")
set(where "${root}/case${count}")
file(MAKE_DIRECTORY "${where}")
get_filename_component(allowedMember "${allowedObject}" NAME)
foreach(object IN LISTS refusedObjects allowedObject)
  file(COPY "${object}" DESTINATION "${where}")
endforeach()
execute_process(COMMAND ${AR} qc libtq_picturefiles.a ${refusedMembers} ${allowedMember} WORKING_DIRECTORY "${where}")
tq_write_map("${where}/launcher.map" "libtq_picturefiles.a(${allowedMember})" "")
tq_run_check("${where}" passes "" "refused objects the link did not take")
string(APPEND failures "${caseFailure}")

# The launcher the build made, and the platform reader's module it loads,
# each on its own map, read from the folder it was linked in (a copy of
# each stands for it, as the check removes what it refuses).
foreach(made LAUNCHER MODULE)
  math(EXPR count "${count} + 1")
  file(MAKE_DIRECTORY "${root}/made")
  file(COPY_FILE "${${made}}" "${root}/made/${made}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DMAP=${${made}_MAP} -DBINARY=${root}/made/${made} -DNM=${NM} -P ${CHECK}
    WORKING_DIRECTORY "${LINKED_IN}" RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    string(APPEND failures "\nthe build's ${made}: expected to pass, got (${result}):\n${out}")
  endif()
endforeach()
file(REMOVE_RECURSE "${root}")

tq_test_verdict("${failures}" ${count} 21)
