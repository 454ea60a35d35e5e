# Pictures are decoded in a decoder process, never in the program's own:
# outside picturefiles/ no code may have Qt read a picture from a file name
# or decode one from bytes (a rich text's <img> and a data stream's picture
# included), nor call a picture library's reader (a folder
# the include check lets use a library, to write or to make palettes, must
# not read with it). Qt's calls need no header the include check could
# refuse (<QImage> and <QIcon> are ordinary headers, and QImage(path) looks
# like any other constructor), so this check reads what a folder's library
# calls: run by the build after each folder's library is made, it lists the
# functions the library's objects call and refuses the ones that read a
# picture:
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
  # Rich text: a document that reads HTML or Markdown loads the pictures
  # its <img> names with Qt's readers, from a file or a data: URL.
  "QTextDocument::(setHtml|setMarkdown|loadResource)\\("
  "QTextDocumentFragment::from(Html|Markdown)\\("
  "QTextEdit::QTextEdit\\(QString const&"
  "QTextEdit::(setHtml|insertHtml|setMarkdown|setText|loadResource)\\("
  "QTextBrowser::"
  "QTextCursor::(insertHtml|insertMarkdown)\\("
  "QTextCursor::insertImage\\((QString|QTextImageFormat) const&"
  "QPlainTextEdit::appendHtml\\("
  "QGraphicsTextItem::setHtml\\("
  # The libraries' readers.
  "FreeImage_(Load|Open|GetFileType|Validate)"
  "il(Load|Determine|IsValid)"
  "DGif"
  "TIFF(Open|ClientOpen|FdOpen|Read)"
  "png_(read|create_read_struct)"
  "jpeg_(CreateDecompress|read|start_decompress)")

# A picture read from a data stream is decoded as it is read; a brush, a
# cursor or a variant may carry one. A variant made of a picture
# (QVariant::fromValue(image), as the clipboard hands one over) makes its
# type's stream reader too, which only a variant read from a stream runs:
# a reference from that reader alone (QtPrivate::QDataStreamOperatorForType)
# is no read, so these are judged on the relocations of the code that makes
# each call (objdump -r), once nm has found one.
set(streamReads
  "operator>>\\(QDataStream&, (QImage|QPixmap|QBitmap|QIcon|QBrush|QCursor|QVariant)&\\)"
  "QVariant::load\\(")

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
tq_object_calls(objects calls ${NM} ${ARCHIVE})
tq_calls_matching(reads "${objects}" "${calls}" "${pictureReads}" "${allowedObjects}")
tq_calls_matching(streamCalls "${objects}" "${calls}" "${streamReads}" "${allowedObjects}")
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
    "(picturefiles/decoder/ReadPicture.h), which decodes it in a decoder process; pixels the program already "
    "holds become a QImage through platform/QtImage.h; text is shown as plain text "
    "(platform/PlainText.h, a document's setPlainText), never as HTML or Markdown. A shipped resource "
    "read by name is listed in cmake/CheckPictureReads.cmake:${found}\n")
endif()
