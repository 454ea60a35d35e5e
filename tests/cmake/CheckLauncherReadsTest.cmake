# Feeds the check of what the decoders' launcher links
# (cmake/CheckLauncherReads.cmake) an object compiled from each case in
# launcher-reads/, put in an archive in a folder of the test's own (the
# check removes what it refuses) with a link map laid out as ld writes one,
# naming the archive's members the link took. A case's kind is the start of
# its name, and its source may say more in comment lines: "as: <object>"
# (an object of picturefiles/ it stands for), "names: <text>" (what its
# refusal must say; "\n" a line's end, the next line read without its
# indent) and "spares: <text>" (what the list
# of refusals must not say).
# - refused_* must be refused as a member of picturefiles/, with its object
#   and a call named; with "as:", refused as that object too, naming what
#   it says and sparing what it says (a site allows its own call alone);
# - allowed_* must pass;
# - site_* passes only as the object "as:" names, in picturefiles/: under its
#   own name, or under that name in another archive, it is refused;
# - decode_* passes in picturefiles/, and is refused as a member of
#   platform/ and when the link was given it outright;
# - every refused object in the archive passes when the map says the link
#   took none of them, and a reader by a name is refused when the link was
#   given it outright (a LOAD line, as the launcher's own objects are);
# - the launcher the build made passes, on its own map, and so does the
#   platform reader's module it loads.
#
#   cmake -DCHECK=<script> -DNM=<nm> -DOBJDUMP=<objdump> -DAR=<ar> -DOBJECTS=<object|object...>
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
# with every text of names ("!" between them) in its words and none of
# spares in its list of refusals; any other verdict must pass.
function(tq_run_check where verdict names spares label)
  file(TOUCH "${where}/launcher")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DMAP=${where}/launcher.map -DBINARY=${where}/launcher -DNM=${NM}
            -DOBJDUMP=${OBJDUMP} -DAR=${AR} -P ${CHECK}
    WORKING_DIRECTORY "${where}" RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(failed "")
  if(verdict STREQUAL "refused")
    # CMake's message wraps its words but keeps the list's lines whole,
    # indented: the refusals are read with no line's indent.
    string(REGEX REPLACE "\n *What to write instead:.*" "" refusals "${out}")
    string(REGEX REPLACE "\n +" "\n" refusals "${refusals}")
    string(REPLACE "!" ";" names "${names}")
    string(REPLACE "!" ";" spares "${spares}")
    set(missing "")
    if(result EQUAL 0 OR NOT out MATCHES "links code a decoder may not run")
      set(missing "a refusal")
    endif()
    foreach(text IN LISTS names)
      string(FIND "${refusals}" "${text}" at)
      if(at LESS 0)
        string(APPEND missing " [${text}]")
      endif()
    endforeach()
    foreach(text IN LISTS spares)
      string(FIND "${refusals}" "${text}" at)
      if(at GREATER_EQUAL 0)
        string(APPEND missing " [not ${text}]")
      endif()
    endforeach()
    if(missing)
      set(failed "\n${label}: expected a refusal with${missing}, got (${result}):\n${out}")
    endif()
  elseif(NOT result EQUAL 0)
    set(failed "\n${label}: expected to pass, got (${result}):\n${out}")
  endif()
  set(caseFailure "${failed}" PARENT_SCOPE)
endfunction()

string(REPLACE "|" ";" objects "${OBJECTS}")

# The runs, each "<object>|<archive>|<member>|<how the link had it>|<verdict>|<names>|<spares>|<label>".
set(runs "")
set(refusedObjects "")
set(refusedMembers "")
set(reader "")
foreach(object IN LISTS objects)
  get_filename_component(member "${object}" NAME)
  string(REGEX REPLACE "\\.o$" "" sourceName "${member}")
  set(source "${CMAKE_CURRENT_LIST_DIR}/launcher-reads/${sourceName}")
  string(REGEX REPLACE "_.*" "" kind "${member}")
  tq_case_says(as "${source}" as)
  tq_case_says(names "${source}" names)
  tq_case_says(spares "${source}" spares)
  set(P libtq_picturefiles.a)
  if(kind STREQUAL "refused")
    list(APPEND refusedObjects "${object}")
    list(APPEND refusedMembers "${member}")
    list(APPEND runs "${object}|${P}|${member}|taken|refused|${P}(${member}): !${names}||${member}")
    if(as)
      list(APPEND runs "${object}|${P}|${as}|taken|refused|${P}(${as}): !${names}|${spares}|${member} as ${as}")
    endif()
    if(member MATCHES "^refused_FopenOfAPathItWasGiven")
      set(reader "${object}")
    endif()
  elseif(kind STREQUAL "allowed")
    set(allowedObject "${object}")
    list(APPEND runs "${object}|${P}|${member}|taken|passes|||${member}")
  elseif(kind STREQUAL "site")
    list(APPEND runs
      "${object}|${P}|${as}|taken|passes|||${member} as ${as}"
      "${object}|${P}|${member}|taken|refused|(${member}): ||${member} under its own name"
      "${object}|libtq_core.a|${as}|taken|refused|libtq_core.a(${as}): ||${member} as ${as} of another archive")
  elseif(kind STREQUAL "decode")
    list(APPEND runs
      "${object}|${P}|${member}|taken|passes|||${member} in picturefiles/"
      "${object}|libtq_platform.a|${member}|taken|refused|libtq_platform.a(${member}): !${names}!outside picturefiles/||${member} in platform/"
      "${object}||${member}|loaded|refused|/${member}: !${names}!outside picturefiles/||${member} given to the link outright")
  endif()
endforeach()
# A reader by name that opens with fopen: as the start's object too (whose
# one site may call open alone), and handed to the link outright.
get_filename_component(readerMember "${reader}" NAME)
list(APPEND runs
  "${reader}|libtq_picturefiles.a|DecoderLauncher.cpp.o|taken|refused|(DecoderLauncher.cpp.o): fopen\n||${readerMember} as the launcher's start"
  "${reader}||${readerMember}|loaded|refused|/${readerMember}: fopen\n||${readerMember} given to the link outright")

set(failures "")
set(count 0)
foreach(run IN LISTS runs)
  string(REPLACE "|" ";" parts "${run}")
  list(GET parts 0 object)
  list(GET parts 1 archive)
  list(GET parts 2 member)
  list(GET parts 3 how)
  list(GET parts 4 verdict)
  list(GET parts 5 names)
  list(GET parts 6 spares)
  list(GET parts 7 label)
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
  tq_run_check("${where}" "${verdict}" "${names}" "${spares}" "${label}")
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
tq_run_check("${where}" passes "" "" "refused objects the link did not take")
string(APPEND failures "${caseFailure}")

# The launcher the build made, and the platform reader's module it loads,
# each on its own map, read from the folder it was linked in (a copy of
# each stands for it, as the check removes what it refuses).
foreach(made LAUNCHER MODULE)
  math(EXPR count "${count} + 1")
  file(MAKE_DIRECTORY "${root}/made")
  file(COPY_FILE "${${made}}" "${root}/made/${made}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DMAP=${${made}_MAP} -DBINARY=${root}/made/${made} -DNM=${NM} -DOBJDUMP=${OBJDUMP}
            -DAR=${AR} -P ${CHECK}
    WORKING_DIRECTORY "${LINKED_IN}" RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    string(APPEND failures "\nthe build's ${made}: expected to pass, got (${result}):\n${out}")
  endif()
endforeach()
file(REMOVE_RECURSE "${root}")

tq_test_verdict("${failures}" ${count} 40)
