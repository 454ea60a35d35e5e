# Refuses an include whose path steps up a folder ("..") in one folder of
# src/. The compiler looks for a quoted include beside the including file
# before it looks in the include root, so "../document/Document.h" would
# reach any folder of src/ past the root the layer table made. Run by the
# build for each folder:
#
#   cmake -DFOLDER=<src/folder> -DSTAMP=<file> -P CheckIncludes.cmake
#
# Every such include is named with its file and line, and the run fails;
# otherwise STAMP is touched.
set(include "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"]")
set(stepsUp "(^|/)\\.\\.(/|$)")

file(GLOB_RECURSE files ${FOLDER}/*.h ${FOLDER}/*.cpp)
list(SORT files)
set(refused "")
foreach(file ${files})
  # Most files have no such line: look at each line only in those that do.
  file(STRINGS ${file} suspects REGEX "${include}")
  string(REGEX MATCH "[<\"][^>\"]*\\.\\.[^>\"]*[>\"]" suspect "${suspects}")
  if(NOT suspect)
    continue()
  endif()
  # One list item a line: the characters a CMake list treats specially
  # (; [ ] \) are replaced first, as no include path holds them.
  file(READ ${file} text)
  string(REPLACE "\\" "/" text "${text}")
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "[" "(" text "${text}")
  string(REPLACE "]" ")" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  file(RELATIVE_PATH shown ${FOLDER}/../.. ${file})
  set(number 0)
  foreach(line IN LISTS text)
    math(EXPR number "${number} + 1")
    if(line MATCHES "${include}" AND CMAKE_MATCH_1 MATCHES "${stepsUp}")
      string(APPEND refused "\n  ${shown}:${number}: ${line}")
    endif()
  endforeach()
endforeach()
if(refused)
  message(FATAL_ERROR "An include may not step up a folder: name the header by its folder "
    "(\"document/Document.h\"), found through the include root that holds only the folders this one "
    "may use (TQ_FOLDER_USES in CMakeLists.txt):${refused}")
endif()
file(TOUCH ${STAMP})
