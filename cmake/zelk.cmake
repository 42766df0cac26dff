# zelk_library(<folder> DEPS <libs...>): the static library zelk_<folder> from every .cpp in src/<folder>.
set(ZELK_PRODUCT_LIBS "" CACHE INTERNAL "")
function(zelk_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(zelk_${folder} STATIC ${sources})
  target_include_directories(zelk_${folder} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(zelk_${folder} PUBLIC ${ARG_DEPS})
  set(ZELK_PRODUCT_LIBS "zelk_${folder};${ZELK_PRODUCT_LIBS}" CACHE INTERNAL "")
endfunction()

# zelk_tests(<folder> DEPS <libs...>): one GoogleTest binary test_<folder> from tests/<folder>/*.cpp.
# Files named stress_*.cpp are concurrency tests; under ZELK_TSAN only they are built (tsan_<folder>).
function(zelk_tests folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB stress CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/stress_*.cpp)
  if(ZELK_TSAN)
    if(stress)
      add_executable(tsan_${folder} ${stress})
      target_link_libraries(tsan_${folder} PRIVATE ${ARG_DEPS} GTest::gtest_main Threads::Threads)
      gtest_discover_tests(tsan_${folder} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS tsan
        ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1")
    endif()
  elseif(sources)
    add_executable(test_${folder} ${sources})
    target_link_libraries(test_${folder} PRIVATE ${ARG_DEPS} GTest::gtest_main Threads::Threads)
    target_compile_definitions(test_${folder} PRIVATE
      ZELK_BINARY="${CMAKE_BINARY_DIR}/zelk" ZELK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    gtest_discover_tests(test_${folder} DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
