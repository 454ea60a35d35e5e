# Every name, path or text from outside shows as plain text. Qt reads a
# label's, a message box's, a tooltip's and a "What's This" text as rich
# text whenever it looks like markup, and rich text decodes the pictures an
# <img> names with Qt's readers inside the program: a file called
# `<img src="...">` would be read just by being named. So one file makes
# every label and message box and sets every tooltip, plain
# (src/platform/PlainText.h); the program's own fixed rich texts, if it
# ever has any, are listed there too.
#
# This check holds every folder to that file: run by the build after each
# folder's library is made, it lists what the library's objects call and
# refuses, outside the one object allowed below, the calls that make a
# label or a message box, set a text format, a tooltip or a "What's This"
# text, or show text through Qt's other automatic-format widgets. The calls
# are read from the objects rather than the sources, so a label is caught
# however it is spelt (`new QLabel`, `QLabel caption;`, a class derived
# from QLabel, make_unique). An item's tooltip is set by inline code that
# leaves no call of its own (QListWidgetItem::setToolTip becomes setData),
# so the folder's sources are also read for the tooltip and "What's This"
# roles and setters, outside comments and strings:
#
#   cmake -DARCHIVE=<libtq_folder.a> -DNM=<nm> -DFOLDER=<src/folder> -P CheckPlainText.cmake
#
# Each call is named with the object file that makes it, each source line
# with its file and line; on a refusal the library is removed, so that the
# next build checks it again.
#
# tests/cmake/CheckPlainTextTest.cmake feeds this script an object made from
# each case and the case's source.

cmake_policy(VERSION 3.25)

# The one object that makes labels and message boxes and sets tooltips:
# "<folder>:<object file name>".
set(plainTextObjects "platform:PlainText.cpp.o")

# The calls, as nm shows them demangled, that would show text as markup
# when it looks like it.
set(markupShowers
  # Labels: made only as PlainLabel, whose format is fixed.
  "QLabel::QLabel\\("
  "QLabel::setTextFormat\\("
  # Message boxes: the port's box, made plain.
  "QMessageBox::QMessageBox\\("
  "QMessageBox::(setText|setInformativeText|setTextFormat|information|warning|critical|question|about)\\("
  # Tooltips and "What's This" texts.
  "QWidget::(setToolTip|setWhatsThis)\\("
  "QAction::(setToolTip|setWhatsThis)\\("
  "QToolTip::showText\\("
  "QWhatsThis::showText\\("
  "QTabBar::(setTabToolTip|setTabWhatsThis)\\("
  "QTabWidget::(setTabToolTip|setTabWhatsThis)\\("
  "QToolBox::setItemToolTip\\("
  "QSystemTrayIcon::(setToolTip|showMessage)\\("
  # Widgets that put their text in a label of their own, in the automatic
  # format.
  "QFormLayout::(addRow|insertRow)\\((int, )?QString const&"
  "QInputDialog::"
  "QProgressDialog::(QProgressDialog\\(QString const&|setLabelText\\()"
  "QErrorMessage::"
  "QWizardPage::(setTitle|setSubTitle)\\("
  "QStaticText::")

# The source words that set an item's tooltip or "What's This" text, which
# inline code turns into a plain setData.
set(markupWords "setToolTip" "setWhatsThis" "ToolTipRole" "WhatsThisRole")

if(NOT ARCHIVE OR NOT NM OR NOT FOLDER)
  message(FATAL_ERROR "CheckPlainText.cmake needs ARCHIVE, NM and FOLDER")
endif()
get_filename_component(folderName "${FOLDER}" NAME)
set(allowedObjects "")
foreach(entry IN LISTS plainTextObjects)
  if(entry MATCHES "^${folderName}:(.*)$")
    list(APPEND allowedObjects "${CMAKE_MATCH_1}")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/ObjectListing.cmake)
tq_object_calls(calls ${NM} ${ARCHIVE})
tq_calls_matching(shown "${calls}" "${markupShowers}" "${allowedObjects}")
set(found "")
foreach(call IN LISTS shown)
  string(APPEND found "\n  ${call}")
endforeach()

file(GLOB_RECURSE sources ${FOLDER}/*.cpp ${FOLDER}/*.h)
list(JOIN markupWords "|" words)
foreach(source IN LISTS sources)
  get_filename_component(name "${source}" NAME)
  string(REGEX REPLACE "\\.(cpp|h)$" ".cpp.o" object "${name}")
  if(object IN_LIST allowedObjects)
    continue()
  endif()
  # Most sources hold none of the words, in code or not: only those that
  # do are read line by line.
  file(READ "${source}" whole)
  if(NOT whole MATCHES "(${words})")
    continue()
  endif()
  file(STRINGS "${source}" text)
  set(number 0)
  set(inComment FALSE)
  foreach(sourceLine IN LISTS text)
    math(EXPR number "${number} + 1")
    # What the compiler reads: no strings, no comments (a block comment may
    # run over lines).
    string(REGEX REPLACE "\"([^\"\\\\]|\\\\.)*\"" "\"\"" code "${sourceLine}")
    string(REGEX REPLACE "'([^'\\\\]|\\\\.)*'" "''" code "${code}")
    if(inComment)
      string(FIND "${code}" "*/" end)
      if(end EQUAL -1)
        continue()
      endif()
      math(EXPR end "${end} + 2")
      string(SUBSTRING "${code}" ${end} -1 code)
      set(inComment FALSE)
    endif()
    string(REGEX REPLACE "/\\*.*\\*/" " " code "${code}")
    string(FIND "${code}" "/*" open)
    if(NOT open EQUAL -1)
      string(SUBSTRING "${code}" 0 ${open} code)
      set(inComment TRUE)
    endif()
    string(REGEX REPLACE "//.*$" "" code "${code}")
    if(code MATCHES "(^|[^A-Za-z0-9_])(${words})([^A-Za-z0-9_]|$)")
      file(RELATIVE_PATH shown "${FOLDER}/.." "${source}")
      string(APPEND found "\n  ${shown}:${number}: ${CMAKE_MATCH_2}")
    endif()
  endforeach()
endforeach()

if(found)
  file(REMOVE ${ARCHIVE})
  get_filename_component(name ${ARCHIVE} NAME)
  message(FATAL_ERROR "\n${name} shows text that Qt reads as markup when it looks like it, and "
    "markup reads the pictures an <img> in a name names. Make a label as platform::PlainLabel, set a "
    "tooltip with platform::setPlainToolTip (an item's with platform::toolTipShownAsWritten), and show "
    "a message through platform::MsgBox (src/platform/PlainText.h); a fixed rich text of the program's "
    "own is listed there:${found}\n")
endif()
