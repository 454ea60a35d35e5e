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
#   cmake -DARCHIVE=<libtq_folder.a> -DFOLDER=<folder's name> -DNM=<nm> -DOBJDUMP=<objdump> [-DSHIPPED=...]
#         -P CheckPictureReads.cmake
#
# Two ways round that list are closed as well, in every folder:
#
# - A call looked up by its name (dlsym(handle, "FreeImage_Load"), Qt's
#   library loader...) is made through a pointer, and so under no name a
#   list could hold: the lookup itself is refused (tqCallsByName in
#   cmake/PictureCalls.cmake), but in the objects lookupSites below names.
# - picturefiles/ decodes, so its calls of the list are its own; but a
#   pointer to one of them (the call's address kept in a table, or handed
#   back by a function) would carry the call to a folder that may not make
#   it, where the list sees only the pointer. So in picturefiles/ each
#   reference to a call of the list must be a call: its relocation is in
#   code, of the kind a call or a jump is made with (R_X86_64_PLT32, what
#   GCC writes for every call of a function outside the object); any
#   other (an address loaded in code, a pointer stored in data) is refused,
#   but for the pointers named in pictureCallPointers below (none today).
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

# The object files that may look a call up by its name, each
# "<folder>:<object file name>: why". The launcher's own check names the
# function within it (launcherSites in cmake/CheckLauncherReads.cmake).
set(lookupSites
  "picturefiles:PlatformReaderModule.cpp.o: the platform's picture reader is a module of its own, which the decoders' launcher loads when a read first needs it and whose one entry (tq_platform_picture_reader) it looks up")

# The pointers to a call of the list that picturefiles/ may take, each
# "<object file name>: <call>: why"; none today.
set(pictureCallPointers)

if(NOT ARCHIVE OR NOT FOLDER OR NOT NM OR NOT OBJDUMP)
  message(FATAL_ERROR "CheckPictureReads.cmake needs ARCHIVE, FOLDER, NM and OBJDUMP")
endif()
set(decodes FALSE)
if(FOLDER STREQUAL "picturefiles")
  set(decodes TRUE)
endif()

set(allowedObjects "")
foreach(entry IN LISTS shippedPictureReaders)
  string(REGEX REPLACE ":.*" "" object "${entry}")
  list(APPEND allowedObjects "${object}")
endforeach()
set(lookupObjects "")
foreach(entry IN LISTS lookupSites)
  if(entry MATCHES "^([^:]*):([^:]*):")
    if(CMAKE_MATCH_1 STREQUAL FOLDER)
      list(APPEND lookupObjects "${CMAKE_MATCH_2}")
    endif()
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/ObjectListing.cmake)
tq_object_calls(calls ${NM} ${ARCHIVE})
set(found "")
set(foundLookups "")
set(foundPointers "")

tq_calls_matching(lookups "${calls}" "${tqCallsByName}" "${lookupObjects}")
foreach(lookup IN LISTS lookups)
  string(APPEND foundLookups "\n  ${lookup}")
endforeach()

# The relocations objdump lists for the archive, filtered down to the
# objects' and sections' heads and the relocations of the calls in hits
# (tq_calls_matching's items): a list of lines, the addend taken off each
# symbol. The calls are matched as they are (a regular expression of CMake's
# holds ten groups at most, fewer than the lists' patterns).
function(tq_relocations_of out hits)
  list(TRANSFORM hits REPLACE "^[^:]*: " "")
  list(REMOVE_DUPLICATES hits)
  list(TRANSFORM hits REPLACE "([][.*+?^$(){}|\\])" "\\\\\\1")
  list(JOIN hits "|" anyOf)
  tq_listing_lines(lines ${OBJDUMP} -r -C ${ARCHIVE})
  list(TRANSFORM lines REPLACE "[-+]0x[0-9a-f]+$" "")
  list(FILTER lines INCLUDE REGEX
    "(:[ \t]+file format |^RELOCATION RECORDS FOR |^[0-9a-f]+[ \t]+[A-Z0-9_]+[ \t]+(${anyOf})$)")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

if(NOT decodes)
  tq_calls_matching(reads "${calls}" "${pictureReads}" "${allowedObjects}")
  tq_calls_matching(streamCalls "${calls}" "${streamReads}" "${allowedObjects}")
  foreach(read IN LISTS reads)
    string(APPEND found "\n  ${read}")
  endforeach()

  if(streamCalls)
    tq_relocations_of(lines "${streamCalls}")
    set(object "")
    set(section "")
    foreach(line IN LISTS lines)
      # "Object.cpp.o:     file format elf64-x86-64", then for each section
      # "RELOCATION RECORDS FOR (section):" and its lines
      # "offset  type  Member(arguments)".
      if(line MATCHES "^(.*):[ \t]+file format ")
        get_filename_component(object "${CMAKE_MATCH_1}" NAME)
      elseif(line MATCHES "^RELOCATION RECORDS FOR \\((.*)\\):")
        set(section "${CMAKE_MATCH_1}")
      elseif(line MATCHES "^[0-9a-f]+[ \t]+[A-Z0-9_]+[ \t]+(.*)$")
        if(object IN_LIST allowedObjects OR section MATCHES "QDataStreamOperatorForType")
          continue()
        endif()
        string(APPEND found "\n  ${object}: ${CMAKE_MATCH_1}")
      endif()
    endforeach()
  endif()
else()
  set(pointerObjects "")
  foreach(entry IN LISTS pictureCallPointers)
    string(REGEX REPLACE ":.*" "" object "${entry}")
    list(APPEND pointerObjects "${object}")
  endforeach()
  tq_calls_matching(referenced "${calls}" "${pictureReads};${streamReads}" "")
  if(referenced)
    tq_relocations_of(lines "${referenced}")
    set(object "")
    set(section "")
    foreach(line IN LISTS lines)
      if(line MATCHES "^(.*):[ \t]+file format ")
        get_filename_component(object "${CMAKE_MATCH_1}" NAME)
      elseif(line MATCHES "^RELOCATION RECORDS FOR \\((.*)\\):")
        set(section "${CMAKE_MATCH_1}")
      elseif(line MATCHES "^[0-9a-f]+[ \t]+([A-Z0-9_]+)[ \t]+(.*)$")
        set(type "${CMAKE_MATCH_1}")
        set(symbol "${CMAKE_MATCH_2}")
        if(type STREQUAL "R_X86_64_PLT32" AND section MATCHES "^\\.text")
          continue()
        endif()
        set(named FALSE)
        foreach(entry IN LISTS pictureCallPointers)
          string(FIND "${entry}" "${object}: ${symbol}: " at)
          if(at EQUAL 0)
            set(named TRUE)
          endif()
        endforeach()
        if(NOT named)
          if(section MATCHES "^\\.text")
            set(where "its address loaded in code (${type})")
          else()
            set(where "a pointer to it kept in ${section}")
          endif()
          string(APPEND foundPointers "\n  ${object}: ${symbol}\n      ${where}")
        endif()
      endif()
    endforeach()
  endif()
endif()

if(found OR foundLookups OR foundPointers)
  file(REMOVE ${ARCHIVE})
  get_filename_component(name ${ARCHIVE} NAME)
  set(refusals "")
  if(found)
    string(APPEND refusals "\n${name} reads a picture itself. A picture is read by readPicture "
      "(picturefiles/decoder/ReadPicture.h), which decodes it in a decoder process, from a file or from "
      "bytes the program holds (pictureBytesRequest); pixels the program already holds become a QImage "
      "through platform/QtImage.h; compressed bytes are inflated only by a decoder, in picturefiles/; text "
      "is shown as plain text (platform/PlainText.h, a document's setPlainText), never as HTML or Markdown. "
      "The calls refused are listed in cmake/PictureCalls.cmake; a shipped resource read by name is listed "
      "in cmake/CheckPictureReads.cmake:${found}\n")
  endif()
  if(foundLookups)
    set(sites "")
    foreach(entry IN LISTS lookupSites)
      string(REGEX REPLACE "^([^:]*):([^:]*): (.*)$" "\n  src/\\1/ \\2 (\\3)" entry "${entry}")
      string(APPEND sites "${entry}")
    endforeach()
    string(APPEND refusals "\n${name} looks a call up by its name, which hides the call from the build's "
      "checks: call the function by its own name, in a folder that may make that call, so that the checks "
      "see it (a picture is read by readPicture, picturefiles/decoder/ReadPicture.h). The calls refused are "
      "tqCallsByName in cmake/PictureCalls.cmake; the only objects that may make one (lookupSites in "
      "cmake/CheckPictureReads.cmake):${sites}\nRefused:${foundLookups}\n")
  endif()
  if(foundPointers)
    string(APPEND refusals "\n${name} takes the address of a call that decodes a picture or inflates "
      "compressed bytes, and a pointer could carry that call out of picturefiles/ to a folder that may not "
      "make it: call the function where the decode is made, within picturefiles/, and hand other folders "
      "what it decoded (a request to readPicture answered), never the call. A library that needs the "
      "function itself (a callback it is given) may be handed it in an object named in "
      "pictureCallPointers in cmake/CheckPictureReads.cmake, with why:${foundPointers}\n")
  endif()
  message(FATAL_ERROR "${refusals}")
endif()
