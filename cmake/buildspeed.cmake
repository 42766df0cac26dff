# Build speed. Each tool is used only when the machine has it, so a plain cmake works without them.

# ccache as the compiler launcher. Paths are rewritten relative to the source folder, so a clone in
# another folder hits the same cache entries; depend mode takes the headers from the compiler's own
# dependency list, so a miss costs no extra preprocessing.
option(ZELK_CCACHE "Compile through ccache when it is on PATH" ON)
if(ZELK_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(ZELK_CCACHE_PROGRAM ccache)
  if(ZELK_CCACHE_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
        CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1 ${ZELK_CCACHE_PROGRAM})
  endif()
endif()

# The mold linker: the test executables and the sanitized binaries link several times faster.
option(ZELK_MOLD "Link with mold when it is on PATH" ON)
if(ZELK_MOLD)
  find_program(ZELK_MOLD_PROGRAM mold)
  if(ZELK_MOLD_PROGRAM)
    add_link_options(-fuse-ld=mold)
  endif()
endif()
