# The rules for the includes of one folder of src/, run by the build for
# each folder before it compiles:
#
#   cmake -DFOLDER=<src/folder> -DSTAMP=<file> [-DPLAIN=ON] -P CheckIncludes.cmake
#
# 1. No include path steps up a folder (".."). The compiler looks for a
#    quoted include beside the including file before it looks in the include
#    root, so "../document/Document.h" would reach any folder of src/ past
#    the root the layer table made.
# 2. Pictures come in through one door. Outside picturefiles/:
#    - of picturefiles/'s headers only those named in pictureDoors below may
#      be included, each in the layer of picturefiles/ its source is in;
#      the rest are the folder's own workings (the decode, the decoder
#      processes, the libraries' glue), and so is every header the folder
#      adds later, without a change here;
#    - no header of a picture library, nor of Qt's classes that read or
#      write picture files (QImageReader, QMovie...) nor the module headers
#      that bring them all in (<QtGui>...): the libraries and their headers
#      are those cmake/PictureCalls.cmake names (tqPictureLibraries, the
#      one list of them, whose calls the object checks refuse), and beside
#      them the decoders' system-call filter (<seccomp.h>); however spelt,
#      with or without a folder before the name, the class's header or its
#      lower-case file (<QImageReader>, <QtGui/qimagereader.h>,
#      <libpng16/png.h>); but for the headers pictureLibraryUsers below
#      names for a folder that writes pictures or makes palettes with a
#      library and reads none.
# 3. An include names its header as it stands, between <> or "": one
#    written through a macro (#define L <FreeImage.h> / #include L), or
#    spelt so the name does not follow the directive at once (a digraph
#    "%:" for "#", a comment or a line break before the name), would pass
#    the other rules unseen, so it is refused in every folder.
# 4. Within picturefiles/, includes run one way: its subfolders are layers,
#    from the bottom: the files beside the subfolders (the plain pieces
#    every layer shares: a read's answer, the routes, the opened file, the
#    bytes a library is handed, the budget), checks/ (the structure checks
#    made before a library sees a file), decodes/ (the libraries' glue and
#    our own decodes), formats/ (the format table, routing and saving) and
#    decoder/ (the decoder process, its sandbox, the decode it runs and the
#    read that asks it). A
#    file includes from its own layer and those below, never from one
#    above; a subfolder the list does not name is refused until it is put
#    in its place here.
# 5. A plain folder (PLAIN, the folders TQ_PLAIN_FOLDERS names in
#    CMakeLists.txt: core/, colorreducer/ and document/) is plain C++ and
#    includes no Qt header, so no widget, painter or timer reaches the pixel
#    model, the colour reducer or the document. Such a folder has no Qt include folder at all, so any Qt
#    header fails to compile there; this rule names the usual spellings
#    with a word on where the code belongs instead.
#
# Every include that breaks a rule is named with its file and line, and the
# run fails; otherwise STAMP is touched.
#
# Only the folders of src/ are checked. The tests, the benchmarks and
# src/main.cpp compile against the whole of src/: the tests of picturefiles/
# include its internals to test them, and main starts the decoders'
# launcher (picturefiles/decoder/DecoderProcess.h) before anything else runs.
# tests/cmake/CheckIncludesTest.cmake feeds this script a file for each rule.

cmake_policy(VERSION 3.25)

# The picturefiles/ headers other folders may include, each with what it is
# for: the one list of them, which the refusal below prints.
set(pictureDoors
  "decoder/ReadPicture.h: reading a picture file (readPicture), decoded in a decoder process"
  "formats/PictureRouting.h: which library reads or writes a file, and what the format table answers by a name"
  "formats/SavePicture.h: saving a picture (mBitmap::SaveImageFile)"
  "decodes/PictureBits.h: a picture record's pixels as a plain array (mBitmap::GetPictureBits)"
  "formats/PictureFormatLists.h: the file dialogs' entries and the browser's lists of extensions"
  "PictureBudget.h: the memory budget's refusal of a picture too large"
  "formats/OptimisedSaveFiles.h: the optimised save's files and the readers of its previews")

# The folders besides picturefiles/ that may call a picture library, each
# with the headers (in lower case) it may include and why. None of them
# reads a picture: cmake/CheckPictureReads.cmake refuses the libraries'
# reading calls there.
set(pictureLibraryUsers
  "colorreducer|freeimage.h gif_lib.h|FreeImage's quantisers and giflib's writer, on the program's own pixels")

# picturefiles/'s layers, from the bottom ("" for the files beside the
# subfolders).
set(pictureLayers "" checks decodes formats decoder)

set(include "^[ \t]*(#|%:)[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"]")
# A directive that is not followed by its header's name at once.
set(hiddenInclude "^[ \t]*(#|%:)[ \t]*include([^<\" \t]|[ \t]+[^<\" \t]|[ \t]*$)")
set(stepsUp "(^|/)\\.\\.(/|$)")
# The picture libraries and Qt's picture readers (tqPictureLibraries in
# cmake/PictureCalls.cmake, each "<name>: <its headers>"), and the
# decoders' system-call filter, which only a decoder uses: their headers,
# matched against the path in lower case, so that any spelling matches,
# joined into as few expressions as CMake allows (pictureHeaderExpressions).
include(${CMAKE_CURRENT_LIST_DIR}/PictureCalls.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/ObjectListing.cmake)
set(pictureLibraryNames "${tqPictureLibraries}")
list(TRANSFORM pictureLibraryNames REPLACE ": .*" "")
list(JOIN pictureLibraryNames ", " pictureLibraryNames)
set(pictureHeaders ${tqPictureLibraries} "libseccomp: seccomp\\.h")
list(TRANSFORM pictureHeaders REPLACE "^[^:]*: " "")
tq_joined_patterns(pictureHeaderExpressions "${pictureHeaders}" 1)
list(TRANSFORM pictureHeaderExpressions PREPEND "(^|/)")
list(TRANSFORM pictureHeaderExpressions APPEND "$")
set(qtHeaders "^(Qt[A-Za-z]*/|Q[A-Za-z0-9]*$)")
get_filename_component(folderName ${FOLDER} NAME)

set(doorNames "")
set(doorList "")
foreach(door IN LISTS pictureDoors)
  string(REGEX REPLACE ":.*" "" name "${door}")
  list(APPEND doorNames "${name}")
  string(APPEND doorList "\n  picturefiles/${door}")
endforeach()

# The layer of picturefiles/ a path below it stands in ("checks/X.h",
# "X.h"): its place in pictureLayers, or -1 for a subfolder not named there.
function(pictureLayer path out)
  set(sub "")
  if(path MATCHES "^([^/]*)/")
    set(sub "${CMAKE_MATCH_1}")
  endif()
  list(FIND pictureLayers "${sub}" layer)
  set(${out} ${layer} PARENT_SCOPE)
endfunction()

# The rule `path` breaks in this folder ("stepsUp", "door", "layer",
# "library", "qt"), or "". fileLayer is the including file's layer in
# picturefiles/.
function(brokenRule path out)
  string(TOLOWER "${path}" lower)
  set(pictureHeader FALSE)
  foreach(expression IN LISTS pictureHeaderExpressions)
    if(lower MATCHES "${expression}")
      set(pictureHeader TRUE)
    endif()
  endforeach()
  set(rule "")
  if(path MATCHES "${stepsUp}")
    set(rule stepsUp)
  elseif(folderName STREQUAL "picturefiles" AND path MATCHES "^picturefiles/(.*)$")
    pictureLayer("${CMAKE_MATCH_1}" included)
    if(included EQUAL -1 OR included GREATER fileLayer)
      set(rule layer)
    endif()
  elseif(NOT folderName STREQUAL "picturefiles" AND path MATCHES "^picturefiles/(.*)$")
    if(NOT CMAKE_MATCH_1 IN_LIST doorNames)
      set(rule door)
    endif()
  elseif(NOT folderName STREQUAL "picturefiles"
         AND pictureHeader)
    get_filename_component(header "${lower}" NAME)
    set(allowed "")
    foreach(user IN LISTS pictureLibraryUsers)
      string(REPLACE "|" ";" parts "${user}")
      list(GET parts 0 userFolder)
      list(GET parts 1 headers)
      if(userFolder STREQUAL folderName AND NOT path MATCHES "/")
        string(REPLACE " " ";" headers "${headers}")
        if(header IN_LIST headers)
          set(allowed TRUE)
        endif()
      endif()
    endforeach()
    if(NOT allowed)
      set(rule library)
    endif()
  elseif(PLAIN AND path MATCHES "${qtHeaders}")
    set(rule qt)
  endif()
  set(${out} "${rule}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files ${FOLDER}/*.h ${FOLDER}/*.cpp)
list(SORT files)
set(stepsUpFound "")
set(doorFound "")
set(libraryFound "")
set(qtFound "")
set(hiddenFound "")
set(layerFound "")
set(placeFound "")
foreach(file ${files})
  set(fileLayer 0)
  if(folderName STREQUAL "picturefiles")
    file(RELATIVE_PATH inFolder ${FOLDER} ${file})
    pictureLayer("${inFolder}" fileLayer)
    if(fileLayer EQUAL -1)
      string(APPEND placeFound "\n  src/picturefiles/${inFolder}")
    endif()
  endif()
  # Most files break no rule: look at each line only in those whose
  # includes might (a match here may also stand in a comment).
  file(READ ${file} text)
  string(REPLACE ";" "," text "${text}")
  string(REGEX MATCHALL "(#|%:)[ \t]*include[ \t]*[<\"][^>\"\n]*[>\"]" found "${text}")
  set(suspect FALSE)
  # Any directive not followed at once by a quoted name may hide one.
  if(text MATCHES "(#|%:)[ \t]*include([^<\" \t]|[ \t]+[^<\" \t])")
    set(suspect TRUE)
  endif()
  foreach(match IN LISTS found)
    string(REGEX REPLACE "^[^<\"]*[<\"]([^>\"]*)[>\"]$" "\\1" path "${match}")
    brokenRule("${path}" rule)
    if(rule)
      set(suspect TRUE)
      break()
    endif()
  endforeach()
  if(NOT suspect)
    continue()
  endif()
  # One list item a line: the characters a CMake list treats specially
  # (; [ ] \) are replaced first, as no include path holds them.
  string(REPLACE "\\" "/" text "${text}")
  string(REPLACE "[" "(" text "${text}")
  string(REPLACE "]" ")" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  file(RELATIVE_PATH shown ${FOLDER}/../.. ${file})
  set(number 0)
  foreach(line IN LISTS text)
    math(EXPR number "${number} + 1")
    if(line MATCHES "${include}")
      brokenRule("${CMAKE_MATCH_2}" rule)
      if(rule)
        string(APPEND ${rule}Found "\n  ${shown}:${number}: ${line}")
      endif()
    elseif(line MATCHES "${hiddenInclude}")
      string(APPEND hiddenFound "\n  ${shown}:${number}: ${line}")
    endif()
  endforeach()
endforeach()

set(refusals "")
if(stepsUpFound)
  string(APPEND refusals "\nAn include may not step up a folder: name the header by its folder "
    "(\"document/Document.h\"), found through the include root that holds only the folders this one "
    "may use (TQ_FOLDER_USES in CMakeLists.txt):${stepsUpFound}\n")
endif()
if(doorFound)
  string(APPEND refusals "\npicturefiles/ keeps its workings to itself: another folder includes only "
    "these of its headers:${doorList}\nRefused:${doorFound}\n")
endif()
if(layerFound OR placeFound)
  set(order "")
  foreach(layer IN LISTS pictureLayers)
    if(layer STREQUAL "")
      string(APPEND order "\n  picturefiles/ (the files beside the subfolders)")
    else()
      string(APPEND order "\n  picturefiles/${layer}/")
    endif()
  endforeach()
  string(APPEND refusals "\nWithin picturefiles/, a file includes from its own layer and those below it, "
    "never from one above; the layers, from the bottom:${order}\n")
  if(layerFound)
    string(APPEND refusals "Refused:${layerFound}\n")
  endif()
  if(placeFound)
    string(APPEND refusals "In a subfolder that is not a layer (name it in pictureLayers, "
      "cmake/CheckIncludes.cmake):${placeFound}\n")
  endif()
endif()
if(libraryFound)
  set(users "")
  foreach(user IN LISTS pictureLibraryUsers)
    string(REPLACE "|" ";" parts "${user}")
    list(GET parts 0 userFolder)
    list(GET parts 1 headers)
    list(GET parts 2 why)
    string(APPEND users "\n  ${userFolder}/: ${headers} (${why})")
  endforeach()
  string(APPEND refusals "\nOnly picturefiles/ may call the picture libraries or Qt's picture readers and "
    "writers (${pictureLibraryNames}: tqPictureLibraries in cmake/PictureCalls.cmake), or the "
    "system-call filter that confines a decoder (libseccomp): read a picture with "
    "readPicture (picturefiles/decoder/ReadPicture.h), which decodes it in a decoder process, and write one "
    "through picturefiles/formats/SavePicture.h. Besides it, only these may include these headers:${users}\n"
    "Refused:${libraryFound}\n")
endif()
if(hiddenFound)
  string(APPEND refusals "\nAn include names its header between <> or \"\" right after the directive, so that "
    "the rules above can see it: not through a macro, a digraph, a comment or a line break:${hiddenFound}\n")
endif()
if(qtFound)
  string(APPEND refusals "\nsrc/${folderName}/ is plain C++ and includes no Qt header: what shows a "
    "document belongs in documentwindow/, what the windows meet through in program/, what the desktop "
    "gives in platform/:${qtFound}\n")
endif()
if(refusals)
  message(FATAL_ERROR "${refusals}")
endif()
file(TOUCH ${STAMP})
