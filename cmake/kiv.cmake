# Shared helpers: one static library and one test executable per folder.

set(KIV_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wcast-align -Wunused -Woverloaded-virtual -Wnull-dereference
    -Wimplicit-fallthrough -Wformat=2
    # g++ 12 reports false -Wrestrict overlaps inside std::string at -O2 and
    # above (GCC bug 105329).
    -Wno-restrict)
if(KIV_WERROR)
  list(APPEND KIV_WARNINGS -Werror)
endif()

set(KIV_SANITIZER_FLAGS)
if(KIV_SANITIZE)
  set(KIV_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
      -fno-omit-frame-pointer)
  add_compile_options(${KIV_SANITIZER_FLAGS})
  add_link_options(${KIV_SANITIZER_FLAGS})
endif()

# kiv_library(NAME SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
function(kiv_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KIV_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# kiv_test(NAME SOURCES ... [DEPS ...]) builds a GoogleTest executable and
# registers each of its tests with CTest.
function(kiv_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${KIV_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
      KIV_TESTDATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/testdata"
      KIV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "KIV_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
endfunction()

# kiv_benchmark(NAME SOURCES ... [DEPS ...]) builds a Google Benchmark program
# (never run as a test).
function(kiv_benchmark name)
  if(NOT KIV_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${KIV_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()

# kiv_fuzzer(NAME SOURCES ... [DEPS ...]) builds a libFuzzer target (clang only).
function(kiv_fuzzer name)
  if(NOT KIV_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()
