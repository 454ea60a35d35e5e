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
include(${CMAKE_CURRENT_LIST_DIR}/CheckCases.cmake)

tq_case_root(root tq-check-plain-text)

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
    tq_run_case(failures "${folder}/${name}" ${verdict} "reads as markup" "${name}(\\.o|:[0-9]+):"
      -DARCHIVE=${where}/${name}.o -DNM=${NM} -DFOLDER=${where} -P ${CHECK})
  endforeach()
endforeach()
tq_report_cases("${root}" ${count} "${failures}")
