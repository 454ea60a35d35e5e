# The decoders' launcher and every decoder it forks open no file by a name
# and start no program: the program opens a picture file (a regular one,
# without waiting on a FIFO) and hands a decoder its descriptor, so that a
# decoder taken over by a hostile file holds no way to open another, nor to
# run one. The rule, checked by the build once the launcher is linked, on
# every object the linker took into it:
#
# - no call of what opens a file, a folder or a library by a name
#   (byNameOpens below: the C and C++ libraries' own, Qt's file classes and
#   its pictures written by name, the picture libraries' savers by name, and
#   every read by a name of cmake/PictureCalls.cmake), of what starts a
#   program (programStarts), of what looks a call up by its name
#   (tqCallsByName in cmake/PictureCalls.cmake: a call reached through
#   dlsym is seen under no name of the lists), nor of `syscall`, but at
#   the call sites launcherSites names, each with why: a site is the function that makes
#   the call, so a new call in another function of the same object is
#   refused, and a `syscall` is allowed only with the number its site names
#   (read from the constant the code loads before the call), so that no
#   site may open a file through a number (SYS_openat...);
# - no picture decoded, nor compressed bytes inflated, outside
#   picturefiles/ (the rest of cmake/PictureCalls.cmake): what the launcher
#   links of core/ and platform/, and its own start, decode nothing.
#
#   cmake -DMAP=<link map> -DBINARY=<executable> -DNM=<nm> -DOBJDUMP=<objdump> -DAR=<ar> -P CheckLauncherReads.cmake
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
# nm finds the objects that make a call of the lists, so only those are
# disassembled (objdump -dr, one object at a time), to name the function of
# each call: the build stays as fast as the lists are short. A function that
# is an allowed site is kept out of line ([[gnu::noinline]]), so that no
# optimisation moves its call into another function.
#
# byNameOpens is not a list of the program's functions: every opening by a
# name, whatever the function that does it is called, ends in a call of
# the C or C++ library, Qt or a picture library, and those calls are
# named there (or in cmake/PictureCalls.cmake) by their own libraries'
# rules. A library the launcher comes to link adds its by-name calls there.
#
# Each refusal names the object, the call, the function that makes it and
# why the linker took the object (what the map says it was taken for); the
# executable is then removed, so that the next build checks it again.
#
# tests/cmake/CheckLauncherReadsTest.cmake feeds this script an object made
# for each case, in an archive of its own with a map that names it.

cmake_policy(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/PictureCalls.cmake)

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
  # Qt: its file and folder classes, and pictures and fonts written or read
  # by a file's name (its picture reads are in cmake/PictureCalls.cmake).
  "Q(File|SaveFile|TemporaryFile|LockFile|Dir|DirIterator|Settings|Library|PluginLoader|PdfWriter|TextDocumentWriter)::"
  "Q(Image|Pixmap|Bitmap|Picture|ImageWriter)::(QImageWriter|save|setFileName)\\((QString const&|char const\\*, char const\\*)"
  "QFontDatabase::addApplicationFont\\("
  "QMimeDatabase::mimeTypeForFile\\(QString const&"
  "QResource::registerResource\\(QString const&"
  "QTranslator::load\\("
  # The picture libraries' savers by a name (their forms over a handle or
  # memory end otherwise).
  "FreeImage_(Save|SaveMultiBitmap)U?$"
  "il(Save|SaveImage|SavePal|SaveData)$"
  "iluSaveImage$"
  "EGifOpenFileName$"
  "png_image_write_to_file$"
  # Every picture read by a name.
  ${tqPictureReadsByName})

# The calls that start a program: by its name or path, through the shell,
# or in place of the process.
set(programStarts
  "popen$"
  "system$"
  "exec(l|lp|le|v|vp|vpe|ve|veat)$"
  "fexecve$"
  "posix_spawnp?$")

# Decoding and inflating, allowed in picturefiles/ alone (reads by a name
# are judged with byNameOpens above).
set(decodes ${tqPictureReadsFromBytes} ${tqPictureStreamReads} ${tqDecompressions})

# The numbers of the system calls the launcher's sites make, and of those
# that open a file or start a program, as x86-64 numbers them (the numbers
# are read from the code, which is x86-64 code on the machines the program
# is built for; on another, a `syscall` is judged by its site alone).
set(syscallNames
  "2=SYS_open" "59=SYS_execve" "85=SYS_creat" "126=SYS_capset" "257=SYS_openat"
  "304=SYS_open_by_handle_at" "322=SYS_execveat" "424=SYS_pidfd_send_signal" "434=SYS_pidfd_open"
  "317=SYS_seccomp" "436=SYS_close_range" "437=SYS_openat2" "444=SYS_landlock_create_ruleset" "446=SYS_landlock_restrict_self")

# The call sites the launcher may make one of the calls above at, each
# "<archive>(<object>)|<function, its name without its arguments>|<call>|why":
# what it opens before it forks decoders, what a decoder opens before it
# confines itself, and the system calls glibc has no wrapper for.
set(launcherSites
  "libtq_picturefiles.a(DecoderLauncher.cpp.o)|tq::decoders::(anonymous namespace)::offerToTheOutOfMemoryKiller|open|the launcher's start, before it forks a decoder, puts itself and its decoders first in the out-of-memory killer's way: /proc/self/oom_score_adj"
  "libtq_picturefiles.a(DecoderLauncher.cpp.o)|tq::decoders::keepOnly|syscall(SYS_close_range)|a decoder's start closes every descriptor but its channel"
  "libtq_picturefiles.a(DecoderLauncher.cpp.o)|tq::decoders::processHandle|syscall(SYS_pidfd_open)|the launcher keeps a process descriptor of each decoder it forks"
  "libtq_picturefiles.a(DecoderLauncher.cpp.o)|tq::decoders::killThroughHandle|syscall(SYS_pidfd_send_signal)|a decoder is ended through its process descriptor, never through a number that may be reused"
  "libtq_picturefiles.a(DecoderSandbox.cpp.o)|tq::addressSpaceNow|fopen|a decoder's start, before it confines itself, measures its own address space: /proc/self/statm"
  "libtq_picturefiles.a(DecoderSandbox.cpp.o)|tq::(anonymous namespace)::dropCapabilities|syscall(SYS_capset)|a decoder run by the superuser drops every capability"
  "libtq_picturefiles.a(DecoderSandbox.cpp.o)|tq::(anonymous namespace)::landlockRuleset|syscall(SYS_landlock_create_ruleset)|a decoder's ruleset of no access to the file system by name"
  "libtq_picturefiles.a(DecoderSandbox.cpp.o)|tq::confineDecoder|syscall(SYS_landlock_restrict_self)|a decoder takes that ruleset on before it reads a byte"
  "libtq_picturefiles.a(DecoderSandbox.cpp.o)|tq::(anonymous namespace)::addFilterToEveryThread|syscall(SYS_seccomp)|a decoder that has told its sides adds the filter that refuses every limit's change, on all its threads (the C library has no wrapper)"
  "libtq_picturefiles.a(PlatformReaderModule.cpp.o)|tq::decoders::holdPlatformReader|dlopen|the platform's picture reader is loaded, when a read first needs it, from the module beside the launcher's own executable (the path read from /proc/self/exe at its start), by the launcher or by a decoder before it confines itself and reads its file"
  "libtq_picturefiles.a(PlatformReaderModule.cpp.o)|tq::decoders::holdPlatformReader|dlsym|the module's one entry, tq_platform_picture_reader, is looked up by its name, the loaded module's alone"
  "libtq_picturefiles.a(DevilGlue.cpp.o)|tq::loadThroughDevIL|ilLoadImage|DevIL reads through the calls ilSetRead installs beside it, over the bytes handed over: the name only chooses the reader")

if(NOT MAP OR NOT BINARY OR NOT NM OR NOT OBJDUMP OR NOT AR)
  message(FATAL_ERROR "CheckLauncherReads.cmake needs MAP, BINARY, NM, OBJDUMP and AR")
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

include(${CMAKE_CURRENT_LIST_DIR}/ObjectListing.cmake)

# Where the objects to disassemble are taken out of their archives.
set(scratch "${BINARY}.call-sites")
file(REMOVE_RECURSE "${scratch}")

# The calls of objectFile named in wanted (as nm printed them), each where
# the code makes it: a list of "<function>|<call>" items, the function as
# objdump names it (a clone's or a cold part's suffix dropped). A `syscall`
# is "syscall(SYS_...)" with the number the code loads into its first
# argument's register (edi) since the last call or jump, "syscall(<n>)" for
# a number syscallNames does not name, and "syscall(a number computed at
# run time)" when no constant was loaded there. A call referenced from data
# alone (a table of functions) has no function: it is not listed, and
# counts as made outside any site.
function(tq_call_sites out objectFile wanted)
  tq_listing_lines(lines ${OBJDUMP} -dr -C --no-show-raw-insn "${objectFile}")
  # Only what the walk below reads: a function's start, a relocation, an
  # instruction that writes the number's register or leaves the straight
  # line, and the file's format (one pass in C++ rather than each line in
  # the script).
  list(FILTER lines INCLUDE REGEX "^[0-9a-f]+ <|: R_|%[er]?dil?$|(^|[ \t])(call|jmp|ret)|file format ")
  set(sites "")
  set(function "")
  set(number "")
  set(x86 FALSE)
  set(afterJump FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-f]+ <(.*)>:$")
      # "0000000000000be0 <tq::decoders::keepOnly(int)>:"
      string(REGEX REPLACE "( \\(clone [^)]*\\))+$" "" function "${CMAKE_MATCH_1}")
      set(number "")
      set(afterJump FALSE)
    elseif(line MATCHES "^ +[0-9a-f]+:\t(.*)$")
      # "     be4:\tmov    $0x1b4,%edi"
      set(instruction "${CMAKE_MATCH_1}")
      if(afterJump)
        set(number "")
        set(afterJump FALSE)
      endif()
      if(instruction MATCHES "^mov[lq]? +\\$(0x[0-9a-f]+),%[er]di$")
        math(EXPR number "${CMAKE_MATCH_1}")
      elseif(instruction MATCHES "^xor[lq]? +%[er]di,%[er]di$")
        set(number 0)
      elseif(instruction MATCHES "%[er]?dil?$" AND NOT instruction MATCHES "^(cmp|test|bt)")
        set(number "")
      endif()
      if(instruction MATCHES "(^|[ \t])(call|jmp|ret)[qlw]?([ \t]|$)")
        set(afterJump TRUE)
      endif()
    elseif(line MATCHES "^\t+[0-9a-f]+: R_[A-Z0-9_]+\t(.*)$")
      # "\t\t\tbe9: R_X86_64_PLT32\tsyscall-0x4"
      string(REGEX REPLACE "[-+]0x[0-9a-f]+$" "" symbol "${CMAKE_MATCH_1}")
      if(NOT symbol IN_LIST wanted OR function STREQUAL "")
        continue()
      endif()
      set(call "${symbol}")
      if(symbol STREQUAL "syscall" AND x86)
        if(number STREQUAL "")
          set(call "syscall(a number computed at run time)")
        else()
          set(call "syscall(${number})")
          foreach(entry IN LISTS syscallNames)
            if(entry MATCHES "^${number}=(.*)$")
              set(call "syscall(${CMAKE_MATCH_1})")
            endif()
          endforeach()
        endif()
      endif()
      list(APPEND sites "${function}|${call}")
    elseif(line MATCHES "file format elf64-x86-64$")
      set(x86 TRUE)
    endif()
  endforeach()
  set(${out} "${sites}" PARENT_SCOPE)
endfunction()

# Whether launcherSites lets function (of the object named where,
# "<archive>(<object>)") make call: the site's function is the one named,
# whatever its arguments, and its call the one named (on another processor
# than x86-64, any `syscall` of the site's).
function(tq_site_allows out where function call)
  set(allowed FALSE)
  foreach(entry IN LISTS launcherSites)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 siteWhere)
    list(GET parts 1 siteFunction)
    list(GET parts 2 siteCall)
    string(FIND "${function}" "${siteFunction}(" at)
    if(NOT siteWhere STREQUAL where OR NOT at EQUAL 0)
      continue()
    endif()
    if(siteCall STREQUAL call OR (call STREQUAL "syscall" AND siteCall MATCHES "^syscall\\("))
      set(allowed TRUE)
    endif()
  endforeach()
  set(${out} ${allowed} PARENT_SCOPE)
endfunction()

# What a refused call does, in words; sets the flag of the advice the
# message gives for it.
function(tq_refusal_kind out call)
  set(kind "opens a file by a name")
  set(flag refusedByName)
  foreach(pattern IN LISTS programStarts)
    if(call MATCHES "^${pattern}")
      set(kind "starts a program")
      set(flag refusedStart)
    endif()
  endforeach()
  foreach(pattern IN LISTS tqCallsByName)
    if(call MATCHES "^${pattern}")
      set(kind "looks a call up by its name")
      set(flag refusedLookup)
    endif()
  endforeach()
  if(call MATCHES "^syscall")
    set(kind "a system call no site lists")
    set(flag refusedSyscall)
  endif()
  set(${out} "${kind}" PARENT_SCOPE)
  set(${flag} TRUE PARENT_SCOPE)
endfunction()

# The calls in hits ("<object>: <call>" items) that object makes.
function(tq_calls_of out hits object)
  set(calls "")
  foreach(hit IN LISTS hits)
    string(FIND "${hit}" "${object}: " at)
    if(at EQUAL 0)
      string(LENGTH "${object}: " skip)
      string(SUBSTRING "${hit}" ${skip} -1 call)
      list(APPEND calls "${call}")
    endif()
  endforeach()
  set(${out} "${calls}" PARENT_SCOPE)
endfunction()

set(sitePatterns ${byNameOpens} ${programStarts} ${tqCallsByName} "syscall$")
set(found "")

# Judges one object the link took: objectFile on disk (taken out of its
# archive when a call of it must be placed), named where ("<archive>(<object>)",
# or its path when the link was given it), the calls of it that only a site
# may make (wanted) and those that decode (decoding), and why the link took
# it. Appends its refusals to found.
function(tq_judge_object objectFile where wanted decoding why)
  set(refused "")
  set(linked "")
  if(NOT why STREQUAL "")
    set(linked "\n      (linked because ${why})")
  endif()
  if(wanted)
    tq_call_sites(sites "${objectFile}" "${wanted}")
    set(placed "")
    foreach(site IN LISTS sites)
      string(REGEX REPLACE "\\|.*" "" function "${site}")
      string(REGEX REPLACE "^[^|]*\\|" "" call "${site}")
      list(APPEND placed "${call}")
      tq_site_allows(allowed "${where}" "${function}" "${call}")
      if(NOT allowed)
        tq_refusal_kind(kind "${call}")
        string(APPEND refused "\n  ${where}: ${call}\n      in ${function}: ${kind}${linked}")
      endif()
    endforeach()
    # A call nm found that no function's code makes is referenced from data
    # (a table of functions), where no site can allow it.
    foreach(call IN LISTS wanted)
      set(inCode FALSE)
      foreach(placedCall IN LISTS placed)
        if(placedCall STREQUAL call OR (call STREQUAL "syscall" AND placedCall MATCHES "^syscall\\("))
          set(inCode TRUE)
        endif()
      endforeach()
      if(NOT inCode)
        tq_refusal_kind(kind "${call}")
        string(APPEND refused "\n  ${where}: ${call}\n      referenced outside any function's code: ${kind}${linked}")
      endif()
    endforeach()
  endif()
  foreach(call IN LISTS decoding)
    if(NOT call IN_LIST wanted)
      string(APPEND refused "\n  ${where}: ${call}\n      decodes or inflates outside picturefiles/${linked}")
      set(refusedDecode TRUE PARENT_SCOPE)
    endif()
  endforeach()
  foreach(flag refusedByName refusedStart refusedLookup refusedSyscall)
    if(${flag})
      set(${flag} TRUE PARENT_SCOPE)
    endif()
  endforeach()
  set(found "${found}${refused}" PARENT_SCOPE)
endfunction()

foreach(archive IN LISTS archives)
  string(MAKE_C_IDENTIFIER "${archive}" key)
  get_filename_component(archiveName "${archive}" NAME)
  get_filename_component(archivePath "${archive}" ABSOLUTE)
  tq_object_calls(calls ${NM} ${archive})
  # Only the members the link took are judged.
  tq_objects_of(untaken "${calls}")
  list(REMOVE_ITEM untaken ${taken_${key}})
  tq_calls_matching(siteHits "${calls}" "${sitePatterns}" "${untaken}")
  set(decodeHits "")
  if(NOT archiveName STREQUAL "libtq_picturefiles.a")
    tq_calls_matching(decodeHits "${calls}" "${decodes}" "${untaken}")
  endif()
  set(members ${siteHits} ${decodeHits})
  list(TRANSFORM members REPLACE ": .*" "")
  list(REMOVE_DUPLICATES members)
  # The members whose calls must be placed are taken out of the archive in
  # one run of ar.
  set(toPlace ${siteHits})
  list(TRANSFORM toPlace REPLACE ": .*" "")
  list(REMOVE_DUPLICATES toPlace)
  if(toPlace)
    file(MAKE_DIRECTORY "${scratch}/${key}")
    execute_process(COMMAND ${AR} x "${archivePath}" ${toPlace} WORKING_DIRECTORY "${scratch}/${key}"
                    RESULT_VARIABLE result ERROR_VARIABLE failure)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${AR} could not take ${toPlace} out of ${archive}: ${failure}")
    endif()
  endif()
  foreach(memberName IN LISTS members)
    tq_calls_of(wanted "${siteHits}" "${memberName}")
    tq_calls_of(decoding "${decodeHits}" "${memberName}")
    set(objectFile "${scratch}/${key}/${memberName}")
    set(why "${why_${key}_${memberName}}")
    if(why MATCHES "^(.*) \\((.*)\\)$")
      get_filename_component(user "${CMAKE_MATCH_1}" NAME)
      set(why "${user} uses ${CMAKE_MATCH_2} from it")
    endif()
    tq_judge_object("${objectFile}" "${archiveName}(${memberName})" "${wanted}" "${decoding}" "${why}")
  endforeach()
endforeach()
foreach(object IN LISTS loaded)
  tq_object_calls(calls ${NM} ${object})
  get_filename_component(objectName "${object}" NAME)
  tq_calls_matching(siteHits "${calls}" "${sitePatterns}" "")
  set(decodeHits "")
  # The module's reader is compiled from picturefiles/ into a library of
  # its own, which the link is given outright.
  if(NOT object MATCHES "/src/picturefiles/")
    tq_calls_matching(decodeHits "${calls}" "${decodes}" "")
  endif()
  tq_calls_of(wanted "${siteHits}" "${objectName}")
  tq_calls_of(decoding "${decodeHits}" "${objectName}")
  tq_judge_object("${object}" "${object}" "${wanted}" "${decoding}" "")
endforeach()
file(REMOVE_RECURSE "${scratch}")

if(found)
  file(REMOVE ${BINARY})
  get_filename_component(name ${BINARY} NAME)
  set(advice "")
  if(refusedByName)
    string(APPEND advice "\n- A file opened by a name: decode from the file's bytes or its descriptor "
      "(decoder/PictureDecode.h, decodePictureFile over a PictureFile; a library's reader over memory, a "
      "handle or callbacks, such as FreeImage_LoadFromMemory, TIFFClientOpen, DGifOpen, QImageReader over a "
      "QBuffer). Code that opens a file by its name belongs in an object the launcher does not link: when "
      "the object is linked only for another function it holds (the line under each call says why the "
      "linker took it), move the opening into a source file of its own, as picturefiles/PictureFileOpen.cpp "
      "holds the program's opening of a picture; a reader by name for tests belongs in "
      "tests/support/PicturesByName.h.")
  endif()
  if(refusedStart)
    string(APPEND advice "\n- A program started (popen, system, the exec family, posix_spawn): a decoder "
      "starts none; the program starts the launcher (picturefiles/decoder/DecoderProcess.h), and the "
      "launcher only forks.")
  endif()
  if(refusedLookup)
    string(APPEND advice "\n- A call looked up by its name (dlsym, dlvsym, Qt's library loader): call the "
      "function by its own name, so that the lists see it (a decode's library call is made in picturefiles/, "
      "a by-name read nowhere in the launcher); only the platform reader's module is loaded and its entry "
      "looked up, at the site named below.")
  endif()
  if(refusedSyscall)
    string(APPEND advice "\n- A system call made through syscall: glibc's own wrapper where it has one "
      "(a file is never opened through a number); a call it has no wrapper for goes in a function of its "
      "own, with a constant number, named in launcherSites with why.")
  endif()
  if(refusedDecode)
    string(APPEND advice "\n- A picture decoded or bytes inflated outside picturefiles/: a format's decode "
      "belongs in picturefiles/ (formats/FormatDecodes.h); what the launcher links of core/ and platform/ "
      "decodes nothing.")
  endif()
  set(allowed "")
  foreach(entry IN LISTS launcherSites)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 where)
    list(GET parts 1 function)
    list(GET parts 2 call)
    list(GET parts 3 why)
    string(APPEND allowed "\n  ${where}, in ${function}: ${call} (${why})")
  endforeach()
  message(FATAL_ERROR "\n${name} links code a decoder may not run. A decoder reads only the file it is "
    "handed, from its bytes or its descriptor, and decodes only in picturefiles/; it opens no file by a "
    "name, looks no call up by a name and starts no program. Refused:${found}\nWhat to write instead:${advice}\nThe only such calls "
    "allowed, each at its site (launcherSites in cmake/CheckLauncherReads.cmake; the calls themselves in "
    "byNameOpens and programStarts there and in cmake/PictureCalls.cmake):${allowed}\n")
endif()
