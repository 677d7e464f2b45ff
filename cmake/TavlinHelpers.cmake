# SPDX-License-Identifier: Apache-2.0
# Shared build helpers: tests, benchmarks and symbology modules.

# tavlin_compile_test_code_quickly(TARGET)
# A test's own code is assertion glue around the libraries, which keep their build type's
# optimisation. Unoptimised, it compiles three times faster, and under the sanitizers the
# assertion macros' expansions otherwise take a minute a file: that is most of a cold build.
function(tavlin_compile_test_code_quickly target)
  target_compile_options(${target} PRIVATE -O0)
endfunction()

# tavlin_add_test(NAME SOURCES... LIBS libs...)
# One GoogleTest executable per test file keeps the parts independent.
function(tavlin_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT TAVLIN_BUILD_TESTS)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  tavlin_compile_test_code_quickly(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TAVLIN_TEST_BIN_DIR})
  target_compile_definitions(${name} PRIVATE
    TAVLIN_CORPUS_DIR="${TAVLIN_CORPUS_DIR}"
    TAVLIN_BIN_DIR="${TAVLIN_BIN_DIR}"
    TAVLIN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${TAVLIN_TEST_BIN_DIR})
endfunction()

# tavlin_add_tests_glob(DIR LIBS libs...): one test executable per DIR/test_*.cpp
function(tavlin_add_tests_glob dir)
  cmake_parse_arguments(T "" "PREFIX" "LIBS" ${ARGN})
  file(GLOB files CONFIGURE_DEPENDS ${dir}/test_*.cpp)
  foreach(f ${files})
    get_filename_component(stem ${f} NAME_WE)
    tavlin_add_test(${T_PREFIX}${stem} SOURCES ${f} LIBS ${T_LIBS})
  endforeach()
endfunction()

# tavlin_add_bench(NAME SOURCES... LIBS libs...)
function(tavlin_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT TAVLIN_BUILD_BENCH OR NOT B_SOURCES)
    return()
  endif()
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_compile_definitions(${name} PRIVATE
    TAVLIN_CORPUS_DIR="${TAVLIN_CORPUS_DIR}"
    TAVLIN_BIN_DIR="${TAVLIN_BIN_DIR}"
    TAVLIN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endfunction()

# tavlin_add_module(NAME SOURCES... LIBS libs...)
# A symbology plug-in: bin/dll/NAME.so, no "lib" prefix, only the contract exported,
# finding liblisomat.so one folder up through its run path. SOURCES are the module's own
# export file, compiled once into NAME_exports (tests that call the exports directly link
# that); LIBS hold the shared code, normally the folder's object library.
function(tavlin_add_module name)
  cmake_parse_arguments(M "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name}_exports OBJECT ${M_SOURCES})
  target_link_libraries(${name}_exports PUBLIC lisomat module_contract module_support ${M_LIBS})
  set_target_properties(${name}_exports PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  add_library(${name} MODULE $<TARGET_OBJECTS:${name}_exports>)
  target_link_libraries(${name} PRIVATE lisomat module_contract module_support ${M_LIBS})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${TAVLIN_DLL_DIR}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    BUILD_RPATH "$ORIGIN/.."
    INSTALL_RPATH "$ORIGIN/..")
  target_link_options(${name} PRIVATE -Wl,--no-undefined -Wl,--exclude-libs,ALL)
  set_property(GLOBAL APPEND PROPERTY TAVLIN_MODULES ${name})
endfunction()

# tavlin_add_module_objects(NAME SOURCES... LIBS libs...)
# A module's sources compiled once, as the module builds them (hidden visibility), for the
# module itself and for the tests and benchmarks that call its internals.
function(tavlin_add_module_objects name)
  cmake_parse_arguments(M "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} OBJECT ${M_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC lisomat module_contract module_support ${M_LIBS})
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()
