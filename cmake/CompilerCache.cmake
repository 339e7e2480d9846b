# Compiles through ccache when it is there (or when CMAKE_<LANG>_COMPILER_LAUNCHER names it).
# The cache's base folder is the source root, so paths inside the tree are hashed relative to the
# build folder: build/test and build/release lie equally deep, and a unit that the test seams
# leave unchanged is compiled once for both builds. The tests' precompiled header is cacheable
# with the sloppiness ccache asks for it.
set(suite_ccache "")
foreach(lang C CXX)
  if(CMAKE_${lang}_COMPILER_LAUNCHER)
    list(GET CMAKE_${lang}_COMPILER_LAUNCHER -1 launcher)
    get_filename_component(launcher_name "${launcher}" NAME)
    if(NOT launcher_name STREQUAL "ccache")
      return()  # another launcher, chosen on purpose
    endif()
    set(suite_ccache "${launcher}")
  endif()
endforeach()
if(NOT suite_ccache)
  find_program(SUITE_CCACHE ccache)
  if(NOT SUITE_CCACHE)
    return()
  endif()
  set(suite_ccache "${SUITE_CCACHE}")
endif()
foreach(lang C CXX)
  set(CMAKE_${lang}_COMPILER_LAUNCHER "${CMAKE_COMMAND}" -E env "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}"
      "CCACHE_SLOPPINESS=pch_defines,time_macros" "${suite_ccache}")
endforeach()
