# The plain folders compile with no Qt include folder: none of Qt's include
# folders stands in the compile command of any of their files (their
# headers compiled alone included), so no spelling of a Qt header compiles
# there.
#
#   cmake -DCOMMANDS=<compile_commands.json> -DQT_DIRS=<dir|dir...>
#         -DFOLDERS=<folder|folder...> -P PlainFoldersTest.cmake
cmake_policy(VERSION 3.25)

string(REPLACE "|" ";" qtDirs "${QT_DIRS}")
string(REPLACE "|" ";" folders "${FOLDERS}")
list(JOIN folders "|" alternatives)
file(STRINGS "${COMMANDS}" commands REGEX "\"command\": .* -c [^ ]*/(src|layer-guard/headers)/(${alternatives})/")
list(LENGTH commands count)
if(count EQUAL 0)
  message(FATAL_ERROR "no compile command of ${FOLDERS} in ${COMMANDS}")
endif()
set(failures "")
foreach(command IN LISTS commands)
  foreach(dir IN LISTS qtDirs)
    string(FIND "${command}" "${dir}" at)
    if(NOT at EQUAL -1)
      string(REGEX REPLACE ".* -c ([^ \"]*).*" "\\1" file "${command}")
      string(APPEND failures "\n  ${file} compiles with ${dir}")
    endif()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "A plain folder is given Qt's include folders (link Qt privately, and not to a "
    "folder of TQ_PLAIN_FOLDERS):${failures}")
endif()
message(STATUS "${count} compile commands without Qt")
