# Feeds the check of picture reads (cmake/CheckPictureReads.cmake) an
# object compiled from each case in picture-reads/, copied into a temporary
# folder of the test's own (the check removes what it refuses), as the
# library of a folder that may not decode (program/) or of picturefiles/.
# A case's kind is the start of its name, and its source may say more in
# comment lines: "names: <text>" (what its refusal must say, "!" between
# texts, "\n" a line's end) and
# "as: <object>" (the object of picturefiles/ it stands for).
# - refused_* must be refused with its object named, allowed_* must pass;
# - shipped_* passes only when named as a shipped resource's reader;
# - decoder_* passes in picturefiles/ and is refused elsewhere;
# - pointer_* is refused in picturefiles/ too;
# - site_* passes in picturefiles/ as the object "as:" names, and is
#   refused there under its own name and as that object of another folder.
#
#   cmake -DCHECK=<script> -DNM=<nm> -DOBJDUMP=<objdump> -DOBJECTS=<object|object...> -P CheckPictureReadsTest.cmake
cmake_policy(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/CheckTestParts.cmake)
tq_test_folder(root check-picture-reads)

set(reads "reads a picture itself")
set(lookup "looks a call up by its name")

string(REPLACE "|" ";" objects "${OBJECTS}")
# The runs, each "<object>|<folder>|<the object's name there>|<verdict>|<names>|<shipped>".
set(runs "")
foreach(object IN LISTS objects)
  get_filename_component(name "${object}" NAME)
  string(REGEX REPLACE "\\.o$" "" sourceName "${name}")
  set(source "${CMAKE_CURRENT_LIST_DIR}/picture-reads/${sourceName}")
  string(REGEX REPLACE "_.*" "" kind "${name}")
  # The target's own objects (Qt's moc) are no case.
  if(NOT kind MATCHES "^(refused|allowed|shipped|decoder|pointer|site)$")
    continue()
  endif()
  tq_case_says(names "${source}" names)
  tq_case_says(as "${source}" as)
  if(names STREQUAL "")
    set(names "${reads}")
  endif()
  if(kind STREQUAL "refused")
    list(APPEND runs "${object}|program|${name}|refused|${names}|")
  elseif(kind STREQUAL "allowed")
    list(APPEND runs "${object}|program|${name}|passes||")
  elseif(kind STREQUAL "shipped")
    # Refused as any read until it is named, and passed once it is.
    list(APPEND runs
      "${object}|program|${name}|refused|${reads}|"
      "${object}|program|${name}|passes||${name}: :/pictures/shipped.png")
  elseif(kind STREQUAL "decoder")
    list(APPEND runs
      "${object}|picturefiles|${name}|passes||"
      "${object}|program|${name}|refused|${reads}|")
  elseif(kind STREQUAL "pointer")
    list(APPEND runs
      "${object}|picturefiles|${name}|refused|${names}|"
      "${object}|program|${name}|refused|${reads}|")
  elseif(kind STREQUAL "site")
    list(APPEND runs
      "${object}|picturefiles|${as}|passes||"
      "${object}|picturefiles|${name}|refused|${lookup}|"
      "${object}|platform|${as}|refused|${lookup}|")
  endif()
endforeach()

set(failures "")
set(count 0)
foreach(run IN LISTS runs)
  string(REPLACE "|" ";" parts "${run}")
  list(GET parts 0 object)
  list(GET parts 1 folder)
  list(GET parts 2 member)
  list(GET parts 3 verdict)
  list(GET parts 4 names)
  list(GET parts 5 shipped)
  math(EXPR count "${count} + 1")
  set(where "${root}/case${count}")
  file(MAKE_DIRECTORY "${where}")
  file(COPY_FILE "${object}" "${where}/${member}")
  set(label "${member} in ${folder}/")
  set(shippedArgument "")
  if(shipped)
    set(shippedArgument "-DSHIPPED=${shipped}")
    string(APPEND label ", named as a shipped resource's reader")
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DARCHIVE=${where}/${member} -DFOLDER=${folder} -DNM=${NM} -DOBJDUMP=${OBJDUMP}
            ${shippedArgument} -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(verdict STREQUAL "refused")
    # CMake's message wraps its words and indents every line: the
    # refusal and the texts it must hold are read with each line's end and
    # indent as one space.
    string(REGEX REPLACE "[ \t]*\n[ \t]*" " " refusals "${out}")
    string(REGEX REPLACE "[ \t]*\n[ \t]*" " " names "${names}")
    string(REPLACE "!" ";" names "${names}")
    set(missing "")
    foreach(text IN LISTS names ITEMS "${member}: ")
      string(FIND "${refusals}" "${text}" at)
      if(at EQUAL -1)
        string(APPEND missing " [${text}]")
      endif()
    endforeach()
    if(result EQUAL 0 OR EXISTS "${where}/${member}")
      string(APPEND failures "\n${label}: expected a refusal, got (${result}):\n${out}")
    elseif(missing)
      string(APPEND failures "\n${label}: expected a refusal with${missing}, got:\n${out}")
    endif()
  elseif(NOT result EQUAL 0)
    string(APPEND failures "\n${label}: expected to pass, got (${result}):\n${out}")
  endif()
endforeach()
file(REMOVE_RECURSE "${root}")

tq_test_verdict("${failures}" ${count} 10)
