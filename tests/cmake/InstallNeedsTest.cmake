# Feeds the install's look for what it takes (packaging/InstallNeeds.cmake)
# files of the test's own: with each file made it lets the install go on;
# with some missing it stops it, naming each missing file, and no other,
# and the target that makes them all.
#
#   cmake -DCHECK=<packaging/InstallNeeds.cmake> -P InstallNeedsTest.cmake
cmake_policy(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/CheckTestParts.cmake)
tq_test_folder(root install-needs)
file(MAKE_DIRECTORY "${root}/build")
file(TOUCH "${root}/build/talvex-quarlend")

# Each case: "<label>|<the files the install takes, "," between them>|<the
# missing ones, "," between them>".
set(cases
  "every file made|talvex-quarlend|"
  "a build of the program alone|talvex-quarlend,icons/16x16/icon.png,icons/48x48/icon.png|icons/16x16/icon.png,icons/48x48/icon.png")

set(failures "")
set(count 0)
foreach(case IN LISTS cases)
  math(EXPR count "${count} + 1")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 label)
  list(GET parts 1 built)
  list(LENGTH parts n)
  set(missing "")
  if(n GREATER 2)
    list(GET parts 2 missing)
  endif()
  string(REPLACE "," ";" built "${built}")
  string(REPLACE "," ";" missing "${missing}")
  list(TRANSFORM built PREPEND "${root}/build/")
  list(TRANSFORM missing PREPEND "${root}/build/")
  list(JOIN built "|" takes)
  # The install's script runs the check as it is, with what it takes set.
  file(WRITE "${root}/install.cmake"
    "set(TQ_INSTALL_BUILT [[${takes}]])\nset(TQ_INSTALL_BUILD_DIR [[${root}/build]])\ninclude([[${CHECK}]])\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -P "${root}/install.cmake"
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT missing)
    if(NOT result EQUAL 0)
      string(APPEND failures "\n${label}: expected the install to go on, got (${result}):\n${out}")
    endif()
    continue()
  endif()
  set(wrong "")
  foreach(file IN LISTS missing)
    string(FIND "${out}" "${file}" at)
    if(at EQUAL -1)
      string(APPEND wrong " [${file} not named]")
    endif()
  endforeach()
  string(FIND "${out}" "${root}/build/talvex-quarlend\n" at)
  if(NOT at EQUAL -1)
    string(APPEND wrong " [a file that is there named]")
  endif()
  string(FIND "${out}" "cmake --build ${root}/build --target tq_install_parts" at)
  if(at EQUAL -1)
    string(APPEND wrong " [the target to build not named]")
  endif()
  if(result EQUAL 0)
    string(APPEND failures "\n${label}: expected the install to stop, it went on")
  elseif(wrong)
    string(APPEND failures "\n${label}:${wrong}, got:\n${out}")
  endif()
endforeach()
file(REMOVE_RECURSE "${root}")

tq_test_verdict("${failures}" ${count} 2)
