# Precompiled headers. Most of a compile here is spent reading the same
# system headers again: a source of a widget folder reads about 110,000
# lines of Qt before a line of its own, a test about 200,000 with
# GoogleTest's, and the build has some thousand such sources. Each kind of
# target below reads its usual headers once, precompiled, and every source
# of that kind starts from them.
#
# Only system headers go in (the C++ library, Qt, GoogleTest, Google
# Benchmark), never one of the program's own, so what a folder may include
# stays what its include root holds; and none that the include check
# refuses outside picturefiles/ (a picture library's, Qt's picture readers),
# so a precompiled header never lets a folder use what it may not include.
# Whether each header of src/ includes everything it needs itself is
# checked by the header check (tq_<folder>_headers), which compiles every
# header alone without a precompiled header.
#
# The headers of each kind are listed in cmake/pch/<kind>.h. GCC 12 makes
# a few inlining choices differently when the C++ library's headers come
# precompiled, and then warns falsely of a string moved past its end
# (-Warray-bounds) where the same source compiles clean without: such a
# line is written so that both compile clean (QtPrinter::deviceNames).
# The -O2 warnings `make compile-rwdi` looks for come through a
# precompiled header as they do without one.
#
# A kind's header is precompiled once, by the first target of that kind,
# and the others reuse it (REUSE_FROM): their flags differ only in include
# folders and a few definitions the headers do not read, which GCC's check
# of a precompiled header accepts (-Winvalid-pch, an error here, says so
# when a definition the headers read differs).
option(TQ_PRECOMPILED_HEADERS "Compile each kind of target's system headers once" ON)

# tq_precompile(<target> <kind>): <kind> is plain (no Qt: the plain
# folders), lean (the C++ library's headers alone, for the folders the
# decoders' launcher links objects of), qt (the other folders of src/),
# test or bench.
function(tq_precompile target kind)
  if(NOT TQ_PRECOMPILED_HEADERS)
    return()
  endif()
  # GoogleTest and QtTest define macros their headers read
  # (GTEST_HAS_PTHREAD, QT_TESTCASE_BUILDDIR), so every target of the test
  # kind compiles with both, as the one that precompiles does.
  if(kind STREQUAL "test")
    target_link_libraries(${target} PRIVATE GTest::gtest Qt6::Test)
  endif()
  get_property(donor GLOBAL PROPERTY TQ_PCH_DONOR_${kind})
  if(donor)
    target_precompile_headers(${target} REUSE_FROM ${donor})
  else()
    target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/${kind}.h)
    set_property(GLOBAL PROPERTY TQ_PCH_DONOR_${kind} ${target})
  endif()
endfunction()
