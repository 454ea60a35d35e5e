# Pictures are decoded in a decoder process, never in the program's own:
# outside picturefiles/ no code may have Qt read a picture from a file name
# or decode one from bytes, nor call a picture library's reader (a folder
# the include check lets use a library, to write or to make palettes, must
# not read with it). Qt's calls need no header the include check could
# refuse (<QImage> and <QIcon> are ordinary headers, and QImage(path) looks
# like any other constructor), so this check reads what a folder's library
# calls: run by the build after each folder's library is made, it lists the
# functions the library's objects call and refuses the ones that read a
# picture:
#
#   cmake -DARCHIVE=<libtq_folder.a> -DNM=<nm> [-DSHIPPED=...] -P CheckPictureReads.cmake
#
# Each call is named with the object file that makes it; the library is
# then removed, so that the next build checks it again.
#
# The program's own shipped resources may be read by name where a file is
# listed in shippedPictureReaders below (the object file and the resource it
# reads); none is today.
#
# tests/cmake/CheckPictureReadsTest.cmake feeds this script an object made
# for each case.

cmake_policy(VERSION 3.25)

# The Qt members that read a picture from a file name or decode one from
# bytes, as nm shows them demangled.
set(pictureReads
  "QImage::QImage\\(QString const&"
  "QImage::load\\("
  "QImage::loadFromData\\("
  "QImage::fromData\\("
  "QPixmap::QPixmap\\(QString const&"
  "QPixmap::load\\("
  "QPixmap::loadFromData\\("
  "QBitmap::QBitmap\\(QString const&"
  "QIcon::QIcon\\(QString const&"
  "QIcon::addFile\\("
  "QImageReader::"
  "QMovie::"
  "QPicture::load\\("
  "QClipboard::image\\("
  "QClipboard::pixmap\\("
  "QMimeData::imageData\\("
  # The libraries' readers.
  "FreeImage_(Load|Open|GetFileType|Validate)"
  "il(Load|Determine|IsValid)"
  "DGif"
  "TIFF(Open|ClientOpen|FdOpen|Read)"
  "png_(read|create_read_struct)"
  "jpeg_(CreateDecompress|read|start_decompress)")

# Object files that read one of the program's shipped resources by name:
# "<object file name>: <the resource it reads>" (a test names its own in
# SHIPPED, "|" between entries).
set(shippedPictureReaders)
if(SHIPPED)
  string(REPLACE "|" ";" shipped "${SHIPPED}")
  list(APPEND shippedPictureReaders ${shipped})
endif()

if(NOT ARCHIVE OR NOT NM)
  message(FATAL_ERROR "CheckPictureReads.cmake needs ARCHIVE and NM")
endif()

execute_process(COMMAND ${NM} -A -C --undefined-only ${ARCHIVE}
  OUTPUT_VARIABLE listing ERROR_VARIABLE failure RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm could not read ${ARCHIVE}: ${failure}")
endif()

set(allowedObjects "")
foreach(entry IN LISTS shippedPictureReaders)
  string(REGEX REPLACE ":.*" "" object "${entry}")
  list(APPEND allowedObjects "${object}")
endforeach()

string(REPLACE ";" "," listing "${listing}")
string(REPLACE "[" "(" listing "${listing}")
string(REPLACE "]" ")" listing "${listing}")
string(REPLACE "\\" "/" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(found "")
foreach(line IN LISTS lines)
  # "libtq_folder.a:Object.cpp.o:        U Member(arguments)", or for an
  # object alone "path/Object.cpp.o:        U Member(arguments)".
  if(NOT line MATCHES "^(.*):[ \t]+U (.*)$")
    continue()
  endif()
  set(symbol "${CMAKE_MATCH_2}")
  string(REGEX REPLACE "^.*:" "" object "${CMAKE_MATCH_1}")
  get_filename_component(object "${object}" NAME)
  if(object IN_LIST allowedObjects)
    continue()
  endif()
  foreach(read IN LISTS pictureReads)
    if(symbol MATCHES "^${read}")
      string(APPEND found "\n  ${object}: ${symbol}")
      break()
    endif()
  endforeach()
endforeach()

if(found)
  file(REMOVE ${ARCHIVE})
  get_filename_component(name ${ARCHIVE} NAME)
  message(FATAL_ERROR "\n${name} reads a picture itself. A picture is read by readPicture "
    "(picturefiles/ReadPicture.h), which decodes it in a decoder process; pixels the program already "
    "holds become a QImage through platform/QtImage.h. A shipped resource read by name is listed in "
    "cmake/CheckPictureReads.cmake:${found}\n")
endif()
