# What a folder's library defines and refers to, as CheckLayerCalls.cmake
# reads it: one nm of the archive, kept beside the build's other checks
# and rewritten only when it changed, so that the layer check runs again
# only when a library's symbols did, not after every edit of a body. nm
# gives each symbol's place in its object too, which an edit of a body
# before it moves; the check reads none of it, so it is written as zeros.
#
#   cmake -DARCHIVE=<archive> -DNM=<nm> -DOUT=<listing> -P ListSymbols.cmake
cmake_policy(VERSION 3.25)

if(NOT ARCHIVE OR NOT NM OR NOT OUT)
  message(FATAL_ERROR "ListSymbols.cmake needs ARCHIVE, NM and OUT")
endif()
execute_process(COMMAND ${NM} -A -g ${ARCHIVE}
  OUTPUT_VARIABLE listing ERROR_VARIABLE failure RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} could not read ${ARCHIVE}: ${failure}")
endif()
# "<archive>:<object>:<place> <type> <symbol>", the place blank for a
# symbol referred to.
set(hex "[0-9a-f]")
string(REGEX REPLACE ":${hex}${hex}${hex}${hex}${hex}${hex}${hex}${hex}+ ([A-Za-z]) " ":0000000000000000 \\1 "
  listing "${listing}")
file(WRITE ${OUT}.new "${listing}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
