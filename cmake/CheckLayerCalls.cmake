# The layers on what the objects call: a folder of src/ calls nothing that
# a folder above it or beside it defines. The include roots stop a header
# of such a folder, but not a declaration written out by hand
# (`int upperCount();` in core/, defined in mainwindow/), which compiles
# and, since the program, the tests and the benchmarks link every folder,
# links. So this check, run by the build once every folder's library is
# made, reads what each library's objects call and what every library
# defines, and refuses a call to a function or object that only folders the
# caller may not use (TQ_FOLDER_USES in CMakeLists.txt) define:
#
#   cmake -DLIBRARIES=<folder=archive or listing|...> -DUSES=<folder:used used|...> -DNM=<nm> -DSTAMP=<file>
#         -P CheckLayerCalls.cmake
#
# Each symbol counts as defined by every folder whose objects define it,
# strongly or weakly, and a call is refused only when none of those is the
# calling folder or one it uses. Weak definitions cannot simply be left
# out: an inline function, a template's instance or a static in either is
# emitted in every object that uses it, so a folder that uses one from
# below defines it too and is never refused for it, while a vtable or a
# typeinfo is emitted (weakly) only beside its class's first virtual
# function, so a lower folder that makes or names an upper class refers to
# one that only the upper folder defines, and is refused. Names cannot tell
# the folders apart: they share the namespace tq.
#
# Every call refused is named with the folder and object that make it, the
# symbol (demangled by c++filt where there is one), and the folder and
# object that define it; otherwise STAMP is touched. Each library is read
# by one nm, or from the listing of it the build keeps
# (cmake/ListSymbols.cmake), and the check is whole-list operations: over
# the listings of the program's 18 folders it takes about 0.15 s of
# processor time (0.5 s when it runs nm on each archive itself). The build
# lists a library again whenever it is made (some 0.03 s of nm), and runs
# the check only when a listing changed: a symbol defined or referred to
# came or went, which an edit of a body alone does not do. A whole build
# pays about 0.75 s for it, the 18 listings and one check.
#
# tests/cmake/CheckLayerCallsTest.cmake feeds this script archives made of
# objects compiled from the cases in layer-calls/.

cmake_policy(VERSION 3.25)

if(NOT LIBRARIES OR NOT USES OR NOT NM OR NOT STAMP)
  message(FATAL_ERROR "CheckLayerCalls.cmake needs LIBRARIES, USES, NM and STAMP")
endif()

# may_<folder>_<used>: the folder may call what used defines.
string(REPLACE "|" ";" uses "${USES}")
foreach(entry IN LISTS uses)
  string(REGEX REPLACE ":.*" "" folder "${entry}")
  string(FIND "${entry}" ":" colon)
  set(used "")
  if(NOT colon EQUAL -1)
    math(EXPR colon "${colon} + 1")
    string(SUBSTRING "${entry}" ${colon} -1 used)
    string(REGEX MATCHALL "[^ ]+" used "${used}")
  endif()
  set(uses_${folder} "${used}")
  foreach(other IN ITEMS ${folder} ${used})
    set(may_${folder}_${other} TRUE)
  endforeach()
endforeach()

# Each library's symbols, as "<archive>:<object>:<value> <type> <symbol>"
# lines (value blank for a symbol referred to): one nm of the archive, or
# the listing ListSymbols.cmake kept of it (a path not ending in ".a").
string(REPLACE "|" ";" libraries "${LIBRARIES}")
set(folders "")
set(defined "")
foreach(library IN LISTS libraries)
  string(REGEX REPLACE "=.*" "" folder "${library}")
  string(REGEX REPLACE "^[^=]*=" "" archive "${library}")
  if(NOT DEFINED uses_${folder})
    message(FATAL_ERROR "src/${folder} has no entry in USES (TQ_FOLDER_USES in CMakeLists.txt)")
  endif()
  list(APPEND folders "${folder}")
  if(archive MATCHES "\\.a$")
    execute_process(COMMAND ${NM} -A -g ${archive}
      OUTPUT_VARIABLE listing ERROR_VARIABLE failure RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${NM} could not read ${archive}: ${failure}")
    endif()
    string(REPLACE "\n" ";" lines "${listing}")
  else()
    file(STRINGS "${archive}" lines)
  endif()
  # What the folder defines, strongly or weakly (defs_<folder>), and the
  # lines of what its objects refer to (U, or w/v for a weak reference).
  set(deflines_${folder} "${lines}")
  list(FILTER deflines_${folder} INCLUDE REGEX ":[0-9a-f]+ [ABCDGRSTVWiu] [^ ]+$")
  set(defs_${folder} "${deflines_${folder}}")
  list(TRANSFORM defs_${folder} REPLACE "^.* " "")
  list(APPEND defined ${defs_${folder}})
  set(referring_${folder} "${lines}")
  list(FILTER referring_${folder} INCLUDE REGEX ": +[Uwv] [^ ]+$")
endforeach()
list(REMOVE_DUPLICATES defined)

# Each symbol an object refers to that a folder defines, but none the
# referring folder may use: what the folder refers to, less what the
# folders it may use define, less what no folder defines. Whole-list
# operations only: the folders refer to some 13,000 symbols.
set(refused "")
set(symbols "")
foreach(folder IN LISTS folders)
  set(candidates "${referring_${folder}}")
  list(TRANSFORM candidates REPLACE "^.* " "")
  list(REMOVE_DUPLICATES candidates)
  foreach(other IN LISTS folders)
    if(may_${folder}_${other} AND candidates)
      list(REMOVE_ITEM candidates ${defs_${other}})
    endif()
  endforeach()
  if(NOT candidates)
    continue()
  endif()
  set(nowhere "${candidates}")
  list(REMOVE_ITEM nowhere ${defined})
  if(nowhere)
    list(REMOVE_ITEM candidates ${nowhere})
  endif()
  foreach(symbol IN LISTS candidates)
    # The folders that define it, the first object that does (for the
    # message), and the first object of this folder that refers to it.
    string(REGEX REPLACE "([][.*+?^$(){}|\\])" "\\\\\\1" pattern "${symbol}")
    set(definers "")
    set(definer "")
    foreach(other IN LISTS folders)
      if(symbol IN_LIST defs_${other})
        list(APPEND definers "src/${other}/")
        if(NOT definer)
          set(definer "${deflines_${other}}")
          list(FILTER definer INCLUDE REGEX " ${pattern}$")
          list(GET definer 0 definer)
          string(REGEX REPLACE "^([^:]*:)?([^:/]+):.*" "\\2" definer "${definer}")
        endif()
      endif()
    endforeach()
    set(caller "${referring_${folder}}")
    list(FILTER caller INCLUDE REGEX " ${pattern}$")
    list(GET caller 0 caller)
    string(REGEX REPLACE "^([^:]*:)?([^:/]+):.*" "\\2" caller "${caller}")
    list(JOIN definers ", " definers)
    list(APPEND refused "${folder}|${caller}|${symbol}|${definers}|${definer}")
    list(APPEND symbols "${symbol}")
  endforeach()
endforeach()
if(refused)
  # The names as the source spells them, one c++filt for all.
  set(shown "${symbols}")
  get_filename_component(tools "${NM}" DIRECTORY)
  find_program(cxxfilt c++filt HINTS "${tools}")
  if(cxxfilt)
    execute_process(COMMAND ${cxxfilt} ${symbols} OUTPUT_VARIABLE demangled RESULT_VARIABLE result)
    # One list item a line, as ObjectListing.cmake makes them.
    string(REGEX REPLACE "\n$" "" demangled "${demangled}")
    string(REPLACE ";" "," demangled "${demangled}")
    string(REPLACE "[" "(" demangled "${demangled}")
    string(REPLACE "]" ")" demangled "${demangled}")
    string(REPLACE "\\" "/" demangled "${demangled}")
    string(REPLACE "\n" ";" demangled "${demangled}")
    list(LENGTH symbols n)
    list(LENGTH demangled m)
    if(result EQUAL 0 AND n EQUAL m)
      set(shown "${demangled}")
    endif()
  endif()
  set(found "")
  foreach(entry name IN ZIP_LISTS refused shown)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 folder)
    list(GET parts 1 object)
    list(GET parts 3 definers)
    list(GET parts 4 definer)
    set(used "${uses_${folder}}")
    list(JOIN used " " used)
    if(used STREQUAL "")
      set(used "nothing")
    endif()
    string(APPEND found "\n  src/${folder}/ ${object} uses ${name}\n"
      "      defined in ${definers} (${definer}); ${folder}/ uses ${used}")
  endforeach()
  message(FATAL_ERROR "\nA folder of src/ calls only what it, the folders it uses (TQ_FOLDER_USES in "
    "CMakeLists.txt) and the libraries outside src/ define. A call up a layer or across to a peer, "
    "declared by hand where no include could bring it, links only because every program links every "
    "folder. Move what is called down to a folder both may use, or turn the call round: the lower "
    "folder declares an interface or takes a function, and the upper one hands in its own (as "
    "document/ shows a change through DocumentView, which documentwindow/'s fImage implements). "
    "Refused:${found}\n")
endif()
file(TOUCH ${STAMP})
