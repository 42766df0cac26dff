# Assertion messages name sources relative to the project (src/board/gobanplay_zk.cpp:32): the root
# adds the map of the absolute source folder; a compiler launcher that rewrites paths relative to
# the build folder (ccache with base_dir) needs the map of that relative form too: from the target's
# folder (make compiles there) and from the top of the build tree (Ninja compiles there).
function(zelk_relative_source_names target)
  foreach(from IN ITEMS ${CMAKE_CURRENT_BINARY_DIR} ${CMAKE_BINARY_DIR})
    file(RELATIVE_PATH up ${from} ${CMAKE_SOURCE_DIR})
    string(REGEX REPLACE "/$" "" up "${up}")
    if(up)
      target_compile_options(${target} PRIVATE -fmacro-prefix-map=${up}/=)
    endif()
  endforeach()
endfunction()

# zelk_library(<folder> DEPS <libs...>): the static library zelk_<folder> from every .cpp in src/<folder>.
set(ZELK_PRODUCT_LIBS "" CACHE INTERNAL "")
function(zelk_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(zelk_${folder} STATIC ${sources})
  target_include_directories(zelk_${folder} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(zelk_${folder} PUBLIC ${ARG_DEPS})
  zelk_relative_source_names(zelk_${folder})
  set(ZELK_PRODUCT_LIBS "zelk_${folder};${ZELK_PRODUCT_LIBS}" CACHE INTERNAL "")
  set_property(GLOBAL PROPERTY ZELK_DEPS_zelk_${folder} ${ARG_DEPS})
endfunction()

# zelk_test_main(<test program> <libs...>): the program's main is tests/common/testmain.cpp, which
# puts the program-wide settings back around every test. It knows the settings of the libraries
# the program links (ZELK_TEST_WITH_<FOLDER>); the libraries are declared after the tests, so the
# closure of their dependencies is taken at the end of the configure.
function(zelk_test_main program)
  target_sources(${program} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/testmain.cpp)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/common/testmain.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_include_directories(${program} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
  target_link_libraries(${program} PRIVATE GTest::gtest)
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL zelk_test_settings_parts [[${program}]] ${ARGN})")
endfunction()

function(zelk_test_settings_parts program)
  set(pending ${ARGN})
  set(seen "")
  while(pending)
    list(POP_FRONT pending lib)
    if(lib IN_LIST seen OR NOT lib MATCHES "^zelk_")
      continue()
    endif()
    list(APPEND seen ${lib})
    get_property(deps GLOBAL PROPERTY ZELK_DEPS_${lib})
    list(APPEND pending ${deps})
  endwhile()
  foreach(lib IN LISTS seen)
    string(REGEX REPLACE "^zelk_" "" folder ${lib})
    string(TOUPPER ${folder} folder)
    target_compile_definitions(${program} PRIVATE ZELK_TEST_WITH_${folder})
  endforeach()
endfunction()

# Under ZELK_ASAN every process a test starts (the test binary, the zelk children it drives)
# writes its address and leak reports into ZELK_SANITIZER_REPORTS instead of standard error, which
# the tests often drop or compare; the test sanitizer_reports_check fails when any report is there.
# The undefined-behaviour runtime ignores log_path here and reports on standard error. A sanitizer
# fault exits with status 23, which no test takes for a refusal (1) or an assertion (134).
set(ZELK_SANITIZER_REPORTS ${CMAKE_BINARY_DIR}/sanitizer-reports)
set(ZELK_ASAN_ENVIRONMENT
  "ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:check_initialization_order=1:exitcode=23:log_path=${ZELK_SANITIZER_REPORTS}/report"
  "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=23:log_path=${ZELK_SANITIZER_REPORTS}/report"
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan_suppressions.txt:print_suppressions=0")

# zelk_test_costs(<test program>): the long tests of the program, named in cmake/testcosts.cmake,
# get their COST, so that ctest starts them first even in a fresh tree that has no timings yet.
# The tests are discovered when ctest runs, so the costs are set by a test include file.
include(${CMAKE_CURRENT_LIST_DIR}/testcosts.cmake)
function(zelk_test_costs program)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${program}_costs.cmake)
  # A value-parameterized test is named with its parameter ("<name>  # GetParam() = <value>").
  string(CONCAT text "foreach(zelk_test IN LISTS ${program}_TESTS)\n"
    "  string(REGEX REPLACE \"  # GetParam\\\\(\\\\) = .*\" \"\" zelk_name \"\${zelk_test}\")\n")
  set(keyword "if")
  foreach(entry IN LISTS ZELK_TEST_COSTS)
    string(REPLACE " " ";" entry "${entry}")
    list(GET entry 0 name)
    list(GET entry 1 seconds)
    string(APPEND text "  ${keyword}(zelk_name STREQUAL \"${name}\")\n"
                       "    set_tests_properties(\"\${zelk_test}\" PROPERTIES COST ${seconds})\n")
    set(keyword "elseif")
  endforeach()
  string(APPEND text "  endif()\nendforeach()\n")
  file(WRITE ${include} "${text}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# zelk_runs_zelk(<test program>): the program drives the zelk binary, which is built before it
# links. With Ninja that is a link dependency only, so the program's files compile at once; the
# Makefile generator builds each target apart and needs the target dependency.
function(zelk_runs_zelk program)
  if(CMAKE_GENERATOR MATCHES "Ninja")
    set_property(TARGET ${program} APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:zelk>)
  else()
    add_dependencies(${program} zelk)
  endif()
endfunction()

# zelk_tests(<folder> [NO_WHOLE_RUN] DEPS <libs...>): one GoogleTest binary test_<folder> from
# tests/<folder>/*.cpp; outside the sanitizer trees ctest also runs it whole (test_<folder>.WholeShuffled)
# unless NO_WHOLE_RUN.
# Files named stress_*.cpp are concurrency tests; under ZELK_TSAN only they are built (tsan_<folder>).
function(zelk_tests folder)
  cmake_parse_arguments(ARG "NO_WHOLE_RUN" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB stress CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/stress_*.cpp)
  if(ZELK_TSAN)
    if(stress)
      add_executable(tsan_${folder} ${stress})
      target_link_libraries(tsan_${folder} PRIVATE ${ARG_DEPS} Threads::Threads)
      zelk_test_main(tsan_${folder} ${ARG_DEPS})
      zelk_relative_source_names(tsan_${folder})
      # Stress tests may drive the sanitized zelk binary.
      target_compile_definitions(tsan_${folder} PRIVATE
        ZELK_BINARY="${CMAKE_BINARY_DIR}/zelk" ZELK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
      zelk_runs_zelk(tsan_${folder})
      gtest_discover_tests(tsan_${folder} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS tsan
        ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1")
      zelk_test_costs(tsan_${folder})
    endif()
  elseif(sources)
    add_executable(test_${folder} ${sources})
    target_link_libraries(test_${folder} PRIVATE ${ARG_DEPS} Threads::Threads)
    zelk_test_main(test_${folder} ${ARG_DEPS})
    zelk_relative_source_names(test_${folder})
    target_compile_definitions(test_${folder} PRIVATE
      ZELK_BINARY="${CMAKE_BINARY_DIR}/zelk" ZELK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    gtest_discover_tests(test_${folder} DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} DISCOVERY_TIMEOUT 60)
    zelk_test_costs(test_${folder})
    # The whole program in one process, in a new order each run (the seed is printed first): a
    # test that leaves the program-wide settings changed fails another one here. It runs in a
    # folder of its own, since ctest runs the same tests alone beside it and their files have
    # fixed names.
    if(NOT ZELK_ASAN AND NOT ARG_NO_WHOLE_RUN)
      file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/whole)
      add_test(NAME test_${folder}.WholeShuffled COMMAND test_${folder} --gtest_shuffle
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/whole)
      foreach(entry IN LISTS ZELK_TEST_COSTS)
        if(entry MATCHES "^test_${folder}\\.WholeShuffled ([0-9]+)$")
          set_tests_properties(test_${folder}.WholeShuffled PROPERTIES COST ${CMAKE_MATCH_1})
        endif()
      endforeach()
    endif()
    if(ZELK_ASAN)
      # gtest_discover_tests splits list-valued PROPERTIES, so the two variables are set by a
      # test include file that runs after the discovered tests are added.
      set(include ${CMAKE_CURRENT_BINARY_DIR}/test_${folder}_asan.cmake)
      file(WRITE ${include}
        "set_tests_properties(\${test_${folder}_TESTS} PROPERTIES FIXTURES_REQUIRED sanitizer_reports\n"
        "  ENVIRONMENT [==[${ZELK_ASAN_ENVIRONMENT}]==])\n")
      set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
    endif()
  endif()
endfunction()

# The fixture around the tests of an ASan tree: empties the report folder first, fails at the end
# when a report was written (and shows it).
function(zelk_sanitizer_report_tests)
  add_test(NAME sanitizer_reports_clear
    COMMAND ${CMAKE_COMMAND} -DMODE=clear -DDIR=${ZELK_SANITIZER_REPORTS} -P ${CMAKE_SOURCE_DIR}/cmake/sanitizerreports.cmake)
  add_test(NAME sanitizer_reports_check
    COMMAND ${CMAKE_COMMAND} -DMODE=check -DDIR=${ZELK_SANITIZER_REPORTS} -P ${CMAKE_SOURCE_DIR}/cmake/sanitizerreports.cmake)
  set_tests_properties(sanitizer_reports_clear PROPERTIES FIXTURES_SETUP sanitizer_reports)
  set_tests_properties(sanitizer_reports_check PROPERTIES FIXTURES_CLEANUP sanitizer_reports)
endfunction()
