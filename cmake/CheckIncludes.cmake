# Two rules for the includes of one folder of src/, run by the build for
# each folder:
#
#   cmake -DFOLDER=<src/folder> -DSTAMP=<file> -P CheckIncludes.cmake
#
# - No include path steps up a folder (".."). The compiler looks for a
#   quoted include beside the including file before it looks in the include
#   root, so "../document/Document.h" would reach any folder of src/ past
#   the root the layer table made.
# - Pictures come in through one door: no folder but picturefiles/ includes
#   a picture library's header, nor the headers of the decode that
#   picturefiles/ runs in its decoder processes (the rest of the program
#   reads through picturefiles/ReadPicture.h).
# - The document model (document/) is plain C++: it includes no Qt header,
#   so no widget, painter or timer reaches it. The windows that show a
#   document are in documentwindow/.
#
# Every include that breaks a rule is named with its file and line, and the
# run fails; otherwise STAMP is touched.
set(include "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"]")
set(stepsUp "(^|/)\\.\\.(/|$)")
set(pictureLibraries "^(FreeImage\\.h|IL/[^/]*|gif_lib\\.h|tiff[a-z]*\\.h|png\\.h|jpeglib\\.h|seccomp\\.h)$")
set(qtHeaders "^Q[A-Za-z]*(/|$)")
set(decodeHeaders "^picturefiles/(PictureDecode|PictureLoader|GifPicture|FreeImageFileLoad|FreeImageBridge|FreeImageSave|SharedPixels|DecoderSandbox|StructureCheck|PsdCheck|DevilCheck|BmpPixels|MetadataStrip)\\.h$")
get_filename_component(folderName ${FOLDER} NAME)

file(GLOB_RECURSE files ${FOLDER}/*.h ${FOLDER}/*.cpp)
list(SORT files)
set(refused "")
set(doors "")
set(qt "")
foreach(file ${files})
  # Most files have no such line: look at each line only in those that do.
  file(STRINGS ${file} suspects REGEX "${include}")
  string(REGEX MATCH "[<\"][^>\"]*\\.\\.[^>\"]*[>\"]" suspect "${suspects}")
  if(NOT folderName STREQUAL "picturefiles")
    string(REGEX MATCH "[<\"](FreeImage|IL/|gif_lib|tiff|png\\.h|jpeglib|seccomp|picturefiles/)" library "${suspects}")
    if(library)
      set(suspect TRUE)
    endif()
  endif()
  if(folderName STREQUAL "document" AND suspects MATCHES "[<\"]Q")
    set(suspect TRUE)
  endif()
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
    if(line MATCHES "${include}")
      set(path "${CMAKE_MATCH_1}")
      if(path MATCHES "${stepsUp}")
        string(APPEND refused "\n  ${shown}:${number}: ${line}")
      elseif(NOT folderName STREQUAL "picturefiles"
             AND (path MATCHES "${pictureLibraries}" OR path MATCHES "${decodeHeaders}"))
        string(APPEND doors "\n  ${shown}:${number}: ${line}")
      elseif(folderName STREQUAL "document" AND path MATCHES "${qtHeaders}")
        string(APPEND qt "\n  ${shown}:${number}: ${line}")
      endif()
    endif()
  endforeach()
endforeach()
if(refused)
  message(FATAL_ERROR "An include may not step up a folder: name the header by its folder "
    "(\"document/Document.h\"), found through the include root that holds only the folders this one "
    "may use (TQ_FOLDER_USES in CMakeLists.txt):${refused}")
endif()
if(doors)
  message(FATAL_ERROR "Only picturefiles/ may call the picture libraries or decode a picture itself: read "
    "a picture with readPicture (picturefiles/ReadPicture.h), which decodes it in a decoder process, "
    "and write one through picturefiles/:${doors}")
endif()
if(qt)
  message(FATAL_ERROR "The document model is plain C++ and includes no Qt header: what shows a "
    "document belongs in documentwindow/, what the windows meet through in program/:${qt}")
endif()
file(TOUCH ${STAMP})
