# The decoders' launcher and every decoder it forks open no picture by its
# name: the program opens a file (a regular one, without waiting on a FIFO)
# and hands a decoder its descriptor, so that a decoder taken over by a
# hostile file holds no way to open another. The readers by name that tests
# and benchmarks use live in tests/support/PicturesByName.h; this check,
# run by the build once the launcher is linked, refuses the launcher (or
# any object handed to it) when it defines one of them, or the program's
# own opening of a picture file:
#
#   cmake -DBINARY=<executable or object> -DNM=<nm> -P CheckLauncherReads.cmake
#
# A header check could not do it: the by-name forms sat in the same headers
# and objects as the bytes forms the launcher needs, and a static library
# hands the linker whole objects, so what counts is what the linked
# executable defines. The executable is removed when refused, so that the
# next build checks it again.
#
# tests/cmake/CheckLauncherReadsTest.cmake feeds this script an object made
# for each case.

cmake_policy(VERSION 3.25)

# The functions that open a picture file by its name, as nm shows them
# demangled.
set(stringArgument "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > const&")
set(readsByName
  "tq::PictureFile::open\\("
  "tq::(loadPlatformPicture|loadPlatformPixels|platformPictureSize|loadThroughPlatformLoader|loadGifPicture)\\(${stringArgument}"
  "tq::psdFileStructureSound\\("
  "tq::readFileBytes\\("
  "tq::decodePictureHere\\(")

if(NOT BINARY OR NOT NM)
  message(FATAL_ERROR "CheckLauncherReads.cmake needs BINARY and NM")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/ObjectListing.cmake)
tq_defined_symbols(symbols ${NM} ${BINARY})
set(found "")
foreach(symbol IN LISTS symbols)
  foreach(read IN LISTS readsByName)
    if(symbol MATCHES "^${read}")
      string(APPEND found "\n  ${symbol}")
      break()
    endif()
  endforeach()
endforeach()

if(found)
  file(REMOVE ${BINARY})
  get_filename_component(name ${BINARY} NAME)
  message(FATAL_ERROR "\n${name} defines a reader that opens a picture by its name. A decoder reads the "
    "file it is handed (decoder/PictureDecode.h, decodePictureFile over a PictureFile); a reader by name "
    "for tests belongs in tests/support/PicturesByName.h, and the program opens a picture file in "
    "picturefiles/PictureFileOpen.cpp, which the launcher does not link:${found}\n")
endif()
