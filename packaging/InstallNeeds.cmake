# What the install takes from the build, looked for before anything is
# installed. `cmake --install` copies what the build made and builds
# nothing, and a build of the program alone (or of a test program) makes
# neither the icons nor, for some targets, the decoders' launcher: rather
# than stop at the first missing file, half installed, the install names
# every file missing and the one target that makes them all.
#
# Run by the install (packaging/CMakeLists.txt, install(CODE)) with
#   TQ_INSTALL_BUILT      the files the install takes, "|" between them
#   TQ_INSTALL_BUILD_DIR  the build folder
# and, on files of its own, by tests/cmake/InstallNeedsTest.cmake.
string(REPLACE "|" ";" tqInstallBuilt "${TQ_INSTALL_BUILT}")
set(tqInstallMissing "")
foreach(tqInstallFile IN LISTS tqInstallBuilt)
  if(NOT EXISTS "${tqInstallFile}")
    string(APPEND tqInstallMissing "\n  ${tqInstallFile}")
  endif()
endforeach()
if(tqInstallMissing)
  message(FATAL_ERROR "\nThe install takes files this build has not made:${tqInstallMissing}\n"
    "Build them first, then install again:\n"
    "  cmake --build ${TQ_INSTALL_BUILD_DIR} --target tq_install_parts\n"
    "(the program, the decoders' launcher and its module, and the icons, which rsvg-convert draws: "
    "Debian's librsvg2-bin).\n")
endif()
