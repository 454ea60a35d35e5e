# Feeds the include check (cmake/CheckIncludes.cmake) one file a case, in a
# folder of src/ made for it in a temporary folder of the test's own, and
# expects it to pass or to refuse the include with the rule's words and the
# file and line.
#
#   cmake -DCHECK=<cmake/CheckIncludes.cmake> -P CheckIncludesTest.cmake
cmake_policy(VERSION 3.25)

# folder (a file's place below picturefiles/ after a slash) | plain (ON/OFF)
# | the include line | "pass", or words of the refusal
set(cases
  # Outside picturefiles/: its doors pass, the rest of it does not, a
  # header it adds later included.
  "program|OFF|#include \"picturefiles/decoder/ReadPicture.h\"|pass"
  "export|OFF|#include \"picturefiles/formats/OptimisedSaveFiles.h\"|pass"
  "mainwindow|OFF|#include \"picturefiles/PictureBudget.h\"|pass"
  # A door opens itself alone, not the rest of its subfolder.
  "tools|OFF|#include \"picturefiles/decodes/PictureBits.h\"|pass"
  "tools|OFF|#include \"picturefiles/formats/PictureFormats.h\"|keeps its workings to itself"
  "program|OFF|#include \"picturefiles/decoder/PictureDecode.h\"|keeps its workings to itself"
  "toolwindows|OFF|#include \"picturefiles/decodes/TargaPixels.h\"|keeps its workings to itself"
  "export|OFF|#include \"picturefiles/decodes/DevilGlue.h\"|keeps its workings to itself"
  "tools|OFF|#  include \"picturefiles/decoder/DecoderLauncher.h\"|keeps its workings to itself"
  # The picture libraries and Qt's picture readers, however spelt.
  "program|OFF|#include <FreeImage.h>|picture libraries"
  "program|OFF|#include <IL/il.h>|picture libraries"
  "program|OFF|#include <gif_lib.h>|picture libraries"
  "program|OFF|#include <tiffio.h>|picture libraries"
  "program|OFF|#include <png.h>|picture libraries"
  "program|OFF|#include <libpng16/png.h>|picture libraries"
  "program|OFF|#include <jpeglib.h>|picture libraries"
  "program|OFF|#include <zlib.h>|picture libraries"
  "program|OFF|#include <libdeflate.h>|picture libraries"
  "program|OFF|#include <seccomp.h>|picture libraries"
  "widgets|OFF|#include <QImageReader>|picture libraries"
  "widgets|OFF|#include <QtGui/QImageWriter>|picture libraries"
  "widgets|OFF|#include <qimagereader.h>|picture libraries"
  "widgets|OFF|#include <QtGui/qimageiohandler.h>|picture libraries"
  "widgets|OFF|#include <QImageIOPlugin>|picture libraries"
  "widgets|OFF|#include <QMovie>|picture libraries"
  "widgets|OFF|#include <QtGui>|picture libraries"
  "widgets|OFF|#include <QtWidgets/QtWidgets>|picture libraries"
  "widgets|OFF|#include <QImage>|pass"
  "widgets|OFF|#include <QtGui/QPixmap>|pass"
  # A folder named as a library's user may include just the headers it is
  # named for, spelt plainly.
  "colorreducer|ON|#include <FreeImage.h>|pass"
  "colorreducer|ON|#include <gif_lib.h>|pass"
  "colorreducer|ON|#include <tiffio.h>|picture libraries"
  "colorreducer|ON|#include <IL/il.h>|picture libraries"
  "colorreducer|ON|#include <QImageReader>|picture libraries"
  "export|OFF|#include <gif_lib.h>|picture libraries"
  # picturefiles/ itself may use all of them.
  "picturefiles/decoder|OFF|#include \"picturefiles/decoder/PictureDecode.h\"|pass"
  "picturefiles|OFF|#include <FreeImage.h>|pass"
  "picturefiles|OFF|#include <QImageReader>|pass"
  # The plain folders.
  "document|ON|#include <QString>|is plain C++"
  "core|ON|#include <QtCore/QPoint>|is plain C++"
  "document|ON|#include \"gdi/PatternBrush.h\"|pass"
  "core|ON|#include <immintrin.h>|pass"
  "document|OFF|#include <QString>|pass"
  # Stepping up a folder, wherever.
  "program|OFF|#include \"../document/Document.h\"|may not step up a folder"
  "picturefiles|OFF|#include \"../core/BitsBuffer.h\"|may not step up a folder"
  # A header named through a macro, or not right after the directive,
  # wherever; a digraph for "#" is still a directive.
  "program|OFF|#include L|through a macro"
  "picturefiles|OFF|#  include FREEIMAGE_HEADER|through a macro"
  "program|OFF|#include/**/<FreeImage.h>|through a macro"
  "program|OFF|#include|through a macro"
  "program|OFF|%:include <FreeImage.h>|picture libraries"
  "program|OFF|%: include \"picturefiles/decoder/PictureDecode.h\"|keeps its workings to itself"
  # A line that only mentions an include is no include.
  "program|OFF|// #include <QImageReader> is for picturefiles/ alone|pass"
  # Within picturefiles/, includes run from a layer down, never up; a
  # subfolder that is not a layer is refused, and so is an include of one.
  "picturefiles/decoder|OFF|#include \"picturefiles/formats/PictureFormats.h\"|pass"
  "picturefiles/formats|OFF|#include \"picturefiles/decodes/DevilGlue.h\"|pass"
  "picturefiles/decodes|OFF|#include \"picturefiles/checks/JpegChecks.h\"|pass"
  "picturefiles/checks|OFF|#include \"picturefiles/PictureFile.h\"|pass"
  "picturefiles/checks|OFF|#include \"picturefiles/checks/StructureCheck.h\"|pass"
  "picturefiles|OFF|#include \"picturefiles/checks/StructureCheck.h\"|never from one above"
  "picturefiles/checks|OFF|#include \"picturefiles/decodes/PngRows.h\"|never from one above"
  "picturefiles/decodes|OFF|#include \"picturefiles/decoder/DecoderParts.h\"|never from one above"
  "picturefiles/formats|OFF|#include \"picturefiles/decoder/DecoderProcess.h\"|never from one above"
  "picturefiles/decodes|OFF|#include \"picturefiles/extras/Other.h\"|never from one above"
  "picturefiles/extras|OFF|// a file in a subfolder that is no layer|not a layer"
  "program|OFF|#include \"picturefiles/decodes/TargaPixels.h\"|keeps its workings to itself")

include(${CMAKE_CURRENT_LIST_DIR}/CheckTestParts.cmake)
tq_test_folder(root check-includes)

set(failures "")
set(number 0)
foreach(entry IN LISTS cases)
  math(EXPR number "${number} + 1")
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 folder)
  list(GET parts 1 plain)
  list(GET parts 2 line)
  list(GET parts 3 expected)
  set(where "${root}/case${number}")
  string(REGEX REPLACE "/.*" "" top "${folder}")
  file(WRITE "${where}/src/${folder}/Case.cpp" "// case ${number}\n${line}\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${where}/src/${top} -DSTAMP=${where}/stamp -DPLAIN=${plain} -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(case "case ${number}, src/${folder}/ (plain ${plain}): ${line}")
  if(expected STREQUAL "pass")
    if(NOT result EQUAL 0 OR NOT EXISTS "${where}/stamp")
      string(APPEND failures "\n${case}\n  was refused:\n${out}")
    endif()
  else()
    string(FIND "${out}" "${expected}" rule)
    # A refusal names the file and the line, or the file alone when it is
    # refused for its place.
    if(line MATCHES "^//")
      string(FIND "${out}" "src/${folder}/Case.cpp" named)
    else()
      string(FIND "${out}" "src/${folder}/Case.cpp:2: ${line}" named)
    endif()
    if(result EQUAL 0 OR EXISTS "${where}/stamp")
      string(APPEND failures "\n${case}\n  passed; expected \"${expected}\"")
    elseif(rule EQUAL -1 OR named EQUAL -1)
      string(APPEND failures "\n${case}\n  expected \"${expected}\" and the file and line, got:\n${out}")
    endif()
  endif()
endforeach()
file(REMOVE_RECURSE "${root}")
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
list(LENGTH cases count)
message(STATUS "${count} cases as expected")
