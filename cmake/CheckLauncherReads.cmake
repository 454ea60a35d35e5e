# The decoders' launcher and every decoder it forks open no file by a name:
# the program opens a picture file (a regular one, without waiting on a
# FIFO) and hands a decoder its descriptor, so that a decoder taken over by
# a hostile file holds no way to open another. The rule, checked by the
# build once the launcher is linked: no object the linker took into the
# launcher calls a function that opens a file, a folder or a library by a
# name (byNameOpens below: the C and C++ libraries' own, Qt's file classes
# and its pictures read or written by name, the picture libraries' loaders
# and savers by name), but for the few calls launcherStart names, each with
# why:
#
#   cmake -DMAP=<link map> -DBINARY=<executable> -DNM=<nm> -P CheckLauncherReads.cmake
#
# The objects are those the link map (ld's -Map) lists: the ones the link
# was given and the members it took from the folders' archives (it takes
# only those the launcher reaches), so a new function anywhere in them is
# judged by what it calls, whatever its name. Every object of the archives
# would be stricter, but they hold the program's side too (the opening of a
# picture file, saving, dialogs), which the launcher never links. A relative
# path in the map is read from the folder the check runs in, the one the
# link ran in.
#
# byNameOpens is not a list of the program's functions: every opening by a
# name, whatever the function that does it is called, ends in a call of
# the C or C++ library, Qt or a picture library, and those calls are
# named there by their own libraries' rules. A library the launcher comes
# to link adds its by-name calls there.
#
# Each refusal names the object, the call, and why the linker took the
# object (what the map says it was taken for); the executable is then
# removed, so that the next build checks it again.
#
# tests/cmake/CheckLauncherReadsTest.cmake feeds this script an object made
# for each case, in an archive of its own with a map that names it.

cmake_policy(VERSION 3.25)

# The calls that open a file, a folder or a library by a name, as nm shows
# them demangled, each matched from the call's start. A descriptor, a FILE
# made from one (fdopen), a Qt device or a library's reader over bytes or
# over callbacks (FreeImage_LoadFromHandle/Memory, DevIL's ilSetRead hooks,
# TIFFClientOpen, DGifOpen) open nothing by name and are not here.
set(byNameOpens
  # The C library: a file, a new one made from a template, a folder or its
  # walk, shared memory, a library.
  "(__)?(open|openat|creat|fopen|freopen)(64)?(_2)?$"
  "mk(o)?stemps?(64)?$"
  "(opendir|scandir|scandirat|nftw|ftw|fts_open)(64)?$"
  "(shm_open|dlopen|dlmopen)$"
  # The C++ library: file streams by a name, and the file system calls that
  # open a file or walk a folder.
  "std::basic_filebuf<.*>::open\\("
  "std::__basic_file<.*>::open\\("
  "std::basic_(i|o)?fstream<.*>::(basic_(i|o)?fstream|open)\\(((char|wchar_t) const\\*|std::(__cxx11::)?basic_string|std::filesystem::)"
  "std::filesystem::(__cxx11::)?(copy|copy_file|remove_all)\\("
  "std::filesystem::(__cxx11::)?(recursive_)?directory_iterator::"
  # Qt: its file and folder classes, and pictures, icons and fonts read or
  # written by a file's name.
  "Q(File|SaveFile|TemporaryFile|LockFile|Dir|DirIterator|Settings|Library|PluginLoader|PdfWriter|TextDocumentWriter)::"
  "Q(Image|Pixmap|Bitmap|Picture|ImageReader|ImageWriter|Movie)::(Q[A-Za-z]*|load|save|setFileName)\\((QString const&|char const\\*, char const\\*)"
  "QImageReader::imageFormat\\(QString const&"
  "QIcon::(QIcon\\(QString const&|addFile\\(|fromTheme\\()"
  "QFontDatabase::addApplicationFont\\("
  "QMimeDatabase::mimeTypeForFile\\(QString const&"
  "QResource::registerResource\\(QString const&"
  "QTranslator::load\\("
  # The picture and compression libraries' loaders and savers by a name
  # (their forms over a handle, memory or callbacks end otherwise).
  "FreeImage_(Load|Save|GetFileType|Validate|OpenMultiBitmap|JPEGTransform|JPEGCrop|JPEGTransformCombined)U?$"
  "il(Load|Save)(Image|Pal|Data)?$"
  "il(DetermineType|IsValid)$"
  "ilu(t[A-Za-z]*)?(Load|Save)Image$"
  "TIFFOpen(W)?$"
  "(D|E)GifOpenFileName$"
  "png_image_(begin_read_from_file|write_to_file)$"
  "gzopen(64|_w)?$")

# The calls of byNameOpens the launcher may make, each
# "<archive>(<object>)|<call, matched whole>|why": what it opens before it
# forks decoders, and a decoder before it confines itself.
set(launcherStart
  "libtq_picturefiles.a(DecoderLauncher.cpp.o)|open|the launcher's start, before it forks a decoder, puts itself and its decoders first in the out-of-memory killer's way: /proc/self/oom_score_adj"
  "libtq_picturefiles.a(DecoderSandbox.cpp.o)|fopen|a decoder's start, before it confines itself, measures its own address space: /proc/self/statm"
  "libtq_picturefiles.a(PlatformReaderModule.cpp.o)|dlopen|the platform's picture reader is loaded, when a read first needs it, from the module beside the launcher's own executable (the path read from /proc/self/exe at its start), by the launcher or by a decoder before it confines itself and reads its file"
  "libtq_picturefiles.a(DevilGlue.cpp.o)|ilLoadImage|DevIL reads through the calls ilSetRead installs beside it, over the bytes handed over: the name only chooses the reader")

if(NOT MAP OR NOT BINARY OR NOT NM)
  message(FATAL_ERROR "CheckLauncherReads.cmake needs MAP, BINARY and NM")
endif()

# The objects the link took, from the map: "LOAD <object>" for each file
# the link was given (an archive's line names no object), and under
# "Archive member included to satisfy reference by file (symbol)" each
# member taken, "<archive>(<object>)", with what took it on the same line
# when the name is short or on the next one.
file(STRINGS "${MAP}" mapLines REGEX "^(LOAD .*\\.o|[^ ].*\\.a\\(.*\\)|  +[^ ].* \\(.*\\))$")
set(loaded "")
set(archives "")
set(member "")
foreach(line IN LISTS mapLines)
  if(line MATCHES "^LOAD (.*\\.o)$")
    list(APPEND loaded "${CMAKE_MATCH_1}")
    set(member "")
  elseif(line MATCHES "^([^ ]*\\.a)\\(([^)]*)\\)( +(.*))?$")
    set(archive "${CMAKE_MATCH_1}")
    set(member "${CMAKE_MATCH_2}")
    set(takenFor "${CMAKE_MATCH_4}")
    if(NOT archive IN_LIST archives)
      list(APPEND archives "${archive}")
    endif()
    string(MAKE_C_IDENTIFIER "${archive}" key)
    list(APPEND taken_${key} "${member}")
    set("why_${key}_${member}" "${takenFor}")
  elseif(NOT member STREQUAL "" AND line MATCHES "^ +(.*)$")
    set("why_${key}_${member}" "${CMAKE_MATCH_1}")
    set(member "")
  endif()
endforeach()
if(NOT archives AND NOT loaded)
  message(FATAL_ERROR "${MAP} names no object the link took: is it ld's map (-Wl,-Map)?")
endif()

# Whether launcherStart lets object (in the archive named archiveName) make
# call.
function(tq_start_allows out archiveName object call)
  set(allowed FALSE)
  foreach(entry IN LISTS launcherStart)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 where)
    list(GET parts 1 allowedCall)
    if(where STREQUAL "${archiveName}(${object})" AND call STREQUAL allowedCall)
      set(allowed TRUE)
    endif()
  endforeach()
  set(${out} ${allowed} PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/ObjectListing.cmake)
set(found "")
foreach(archive IN LISTS archives)
  string(MAKE_C_IDENTIFIER "${archive}" key)
  get_filename_component(archiveName "${archive}" NAME)
  tq_object_calls(objects calls ${NM} ${archive})
  # Only the members the link took are judged.
  set(untaken "${objects}")
  list(REMOVE_DUPLICATES untaken)
  list(REMOVE_ITEM untaken ${taken_${key}})
  tq_calls_matching(opens "${objects}" "${calls}" "${byNameOpens}" "${untaken}")
  foreach(open IN LISTS opens)
    string(REGEX REPLACE ": .*" "" object "${open}")
    string(REGEX REPLACE "^[^:]*: " "" call "${open}")
    tq_start_allows(allowed "${archiveName}" "${object}" "${call}")
    if(NOT allowed)
      set(why "${why_${key}_${object}}")
      if(why MATCHES "^(.*) \\((.*)\\)$")
        get_filename_component(user "${CMAKE_MATCH_1}" NAME)
        set(why "${user} uses ${CMAKE_MATCH_2} from it")
      endif()
      string(APPEND found "\n  ${archiveName}(${object}): ${call}\n      (linked because ${why})")
    endif()
  endforeach()
endforeach()
foreach(object IN LISTS loaded)
  tq_object_calls(objects calls ${NM} ${object})
  tq_calls_matching(opens "${objects}" "${calls}" "${byNameOpens}" "")
  foreach(open IN LISTS opens)
    string(REGEX REPLACE "^[^:]*: " "" call "${open}")
    string(APPEND found "\n  ${object}: ${call}")
  endforeach()
endforeach()

if(found)
  file(REMOVE ${BINARY})
  get_filename_component(name ${BINARY} NAME)
  set(allowed "")
  foreach(entry IN LISTS launcherStart)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 where)
    list(GET parts 1 call)
    list(GET parts 2 why)
    string(APPEND allowed "\n  ${where}: ${call} (${why})")
  endforeach()
  message(FATAL_ERROR "\n${name} links code that opens a file by a name. A decoder reads only the "
    "file it is handed: decode from its bytes or its descriptor (decoder/PictureDecode.h, "
    "decodePictureFile over a PictureFile; a library's reader over memory, a handle or callbacks, such "
    "as FreeImage_LoadFromMemory, TIFFClientOpen, DGifOpen, QImageReader over a QBuffer). Code that "
    "opens a file by its name belongs in an object the launcher does not link: when the object is "
    "linked only for another function it holds (the line under each call says why the linker took "
    "it), move the opening into a source file of its own, as picturefiles/PictureFileOpen.cpp "
    "holds the program's opening of a picture; a reader by name for tests belongs in "
    "tests/support/PicturesByName.h. Refused:${found}\nThe only such calls allowed (launcherStart in "
    "cmake/CheckLauncherReads.cmake):${allowed}\n")
endif()
