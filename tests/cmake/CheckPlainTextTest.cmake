# Feeds the check of text shown as markup (cmake/CheckPlainText.cmake) an
# object compiled from each case in plain-text/ with the case's source,
# copied into a folder of the test's own (the check removes what it
# refuses): a case named refused_* must be refused with its file named,
# allowed_* must pass, and factory_* passes only as platform/'s
# PlainText.cpp: the same object under that name in another folder, or
# under its own name in platform/, is refused.
#
#   cmake -DCHECK=<script> -DNM=<nm> -DOBJECTS=<object|object...> -DCASES=<folder> -P CheckPlainTextTest.cmake
cmake_policy(VERSION 3.25)

if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
  set(temp "$ENV{TMPDIR}")
else()
  set(temp "/tmp")
endif()
string(RANDOM LENGTH 12 tag)
set(root "${temp}/tq-check-plain-text-${tag}")

string(REPLACE "|" ";" objects "${OBJECTS}")
set(failures "")
set(count 0)
foreach(object IN LISTS objects)
  get_filename_component(objectName "${object}" NAME)
  string(REGEX REPLACE "\\.o$" "" source "${objectName}")
  string(REGEX REPLACE "_.*" "" kind "${objectName}")
  if(NOT kind MATCHES "^(refused|allowed|factory)$")
    continue()   # the build's own objects (moc's)
  endif()
  # Each run: the folder, the source's name there, and the verdict.
  set(runs "widgets,${source},${kind}")
  if(kind STREQUAL "factory")
    set(runs "platform,PlainText.cpp,allowed" "widgets,PlainText.cpp,refused" "platform,${source},refused")
  endif()
  foreach(run IN LISTS runs)
    string(REPLACE "," ";" run "${run}")
    list(GET run 0 folder)
    list(GET run 1 name)
    list(GET run 2 verdict)
    math(EXPR count "${count} + 1")
    set(where "${root}/case${count}/${folder}")
    file(MAKE_DIRECTORY "${where}")
    file(COPY_FILE "${object}" "${where}/${name}.o")
    file(COPY_FILE "${CASES}/${source}" "${where}/${name}")
    execute_process(
      COMMAND ${CMAKE_COMMAND} -DARCHIVE=${where}/${name}.o -DNM=${NM} -DFOLDER=${where} -P ${CHECK}
      RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(verdict STREQUAL "refused")
      if(result EQUAL 0 OR NOT out MATCHES "reads as markup" OR NOT out MATCHES "${name}(\\.o|:[0-9]+):")
        string(APPEND failures "\n${folder}/${name}: expected a refusal naming it, got (${result}):\n${out}")
      endif()
    elseif(NOT result EQUAL 0)
      string(APPEND failures "\n${folder}/${name}: expected to pass, got (${result}):\n${out}")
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
