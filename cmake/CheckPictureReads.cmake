# Pictures are decoded in a decoder process, never in the program's own:
# outside picturefiles/ no code may have Qt read a picture from a file name
# or decode one from bytes (a rich text's <img> and a data stream's picture
# included), call a picture library's reader, by a name or over memory (a
# folder the include check lets use a library, to write or to make
# palettes, must not read with it), nor inflate compressed bytes with zlib,
# libdeflate or their wrappers. Qt's calls need no header the include check
# could refuse (<QImage> and <QIcon> are ordinary headers, and QImage(path)
# looks like any other constructor), and zlib's header is everyone's, so
# this check reads what a folder's library calls: run by the build after
# each folder's library is made, it lists the functions the library's
# objects call and refuses the ones cmake/PictureCalls.cmake names, the
# list the decoders' launcher is held to as well:
#
#   cmake -DARCHIVE=<libtq_folder.a> -DNM=<nm> -DOBJDUMP=<objdump> [-DSHIPPED=...] -P CheckPictureReads.cmake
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

# Every call that decodes a picture, from a name, from bytes or from a
# data stream, and every call that inflates compressed bytes: the one list
# both this check and the launcher's read (cmake/PictureCalls.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/PictureCalls.cmake)
set(pictureReads ${tqPictureReadsByName} ${tqPictureReadsFromBytes} ${tqDecompressions})

# A variant made of a picture (QVariant::fromValue(image), as the clipboard
# hands one over) makes its type's stream reader too, which only a variant
# read from a stream runs: a reference from that reader alone
# (QtPrivate::QDataStreamOperatorForType) is no read, so the stream reads
# are judged on the relocations of the code that makes each call
# (objdump -r), once nm has found one.
set(streamReads ${tqPictureStreamReads})

# Object files that read one of the program's shipped resources by name:
# "<object file name>: <the resource it reads>" (a test names its own in
# SHIPPED, "|" between entries).
set(shippedPictureReaders)
if(SHIPPED)
  string(REPLACE "|" ";" shipped "${SHIPPED}")
  list(APPEND shippedPictureReaders ${shipped})
endif()

if(NOT ARCHIVE OR NOT NM OR NOT OBJDUMP)
  message(FATAL_ERROR "CheckPictureReads.cmake needs ARCHIVE, NM and OBJDUMP")
endif()

set(allowedObjects "")
foreach(entry IN LISTS shippedPictureReaders)
  string(REGEX REPLACE ":.*" "" object "${entry}")
  list(APPEND allowedObjects "${object}")
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/ObjectListing.cmake)
tq_object_calls(calls ${NM} ${ARCHIVE})
tq_calls_matching(reads "${calls}" "${pictureReads}" "${allowedObjects}")
tq_calls_matching(streamCalls "${calls}" "${streamReads}" "${allowedObjects}")
set(found "")
foreach(read IN LISTS reads)
  string(APPEND found "\n  ${read}")
endforeach()

if(streamCalls)
  tq_listing_lines(lines ${OBJDUMP} -r -C ${ARCHIVE})
  set(object "")
  set(section "")
  foreach(line IN LISTS lines)
    # "Object.cpp.o:     file format elf64-x86-64", then for each section
    # "RELOCATION RECORDS FOR (section):" and its lines
    # "offset  type  Member(arguments)-addend".
    if(line MATCHES "^(.*):[ \t]+file format ")
      get_filename_component(object "${CMAKE_MATCH_1}" NAME)
    elseif(line MATCHES "^RELOCATION RECORDS FOR \\((.*)\\):")
      set(section "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^[0-9a-f]+[ \t]+[A-Z0-9_]+[ \t]+(.*)$")
      set(symbol "${CMAKE_MATCH_1}")
      if(object IN_LIST allowedObjects OR section MATCHES "QDataStreamOperatorForType")
        continue()
      endif()
      foreach(read IN LISTS streamReads)
        if(symbol MATCHES "^${read}")
          string(REGEX REPLACE "[-+]0x[0-9a-f]+$" "" symbol "${symbol}")
          string(APPEND found "\n  ${object}: ${symbol}")
          break()
        endif()
      endforeach()
    endif()
  endforeach()
endif()

if(found)
  file(REMOVE ${ARCHIVE})
  get_filename_component(name ${ARCHIVE} NAME)
  message(FATAL_ERROR "\n${name} reads a picture itself. A picture is read by readPicture "
    "(picturefiles/decoder/ReadPicture.h), which decodes it in a decoder process, from a file or from "
    "bytes the program holds (pictureBytesRequest); pixels the program already holds become a QImage "
    "through platform/QtImage.h; compressed bytes are inflated only by a decoder, in picturefiles/; text "
    "is shown as plain text (platform/PlainText.h, a document's setPlainText), never as HTML or Markdown. "
    "The calls refused are listed in cmake/PictureCalls.cmake; a shipped resource read by name is listed "
    "in cmake/CheckPictureReads.cmake:${found}\n")
endif()
