# Draws the program's icon at each size the install takes, with
# rsvg-convert, looked for here rather than when the build is configured:
# only the install and the package need the icons, so a build that never
# makes them needs no rsvg-convert.
#
#   cmake -DSOURCE=<drawing> -DFOLDER=<icons folder> -DNAME=<file name> -DSIDES=<side|side...> -P DrawIcons.cmake
#
# Each size goes to <FOLDER>/<side>x<side>/<NAME>.png, the hicolor theme's
# layout.
cmake_policy(VERSION 3.25)

if(NOT SOURCE OR NOT FOLDER OR NOT NAME OR NOT SIDES)
  message(FATAL_ERROR "DrawIcons.cmake needs SOURCE, FOLDER, NAME and SIDES")
endif()
find_program(RSVG_CONVERT rsvg-convert)
if(NOT RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert draws the program's icon for the install, the install test and the "
    "Debian package, and it was not found: install it (Debian: librsvg2-bin; `make deps` installs "
    "everything the build needs). A build of the program alone needs no icon.")
endif()
string(REPLACE "|" ";" sides "${SIDES}")
foreach(side IN LISTS sides)
  file(MAKE_DIRECTORY "${FOLDER}/${side}x${side}")
  execute_process(
    COMMAND ${RSVG_CONVERT} --width ${side} --height ${side} --output "${FOLDER}/${side}x${side}/${NAME}.png" "${SOURCE}"
    RESULT_VARIABLE result ERROR_VARIABLE failure)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "rsvg-convert could not draw ${SOURCE} at ${side} x ${side}: ${failure}")
  endif()
endforeach()
