# Shared helpers: one static library and one test executable per folder.

set(KIV_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wcast-align -Wunused -Woverloaded-virtual -Wnull-dereference
    -Wimplicit-fallthrough -Wformat=2)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # g++ 12 reports false -Wrestrict overlaps inside std::string at -O2 and
  # above (GCC bug 105329).
  list(APPEND KIV_WARNINGS -Wno-restrict)
endif()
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

# In a fuzzing build every library carries the coverage instrumentation that
# guides libFuzzer, not only the fuzz targets themselves.
if(KIV_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# kiv_library(NAME SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
function(kiv_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KIV_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# kiv_shipped(TARGET ...) names what ships (kiv_tsf, the programs) and stops
# the configuration when one of them links test support, a library named
# kiv_<folder>_testing, directly or through any library it links: the fakes
# and fixtures stay in the tests. Call it once every target is defined.
function(kiv_shipped)
  set(problems "")
  foreach(shipped IN LISTS ARGN)
    if(NOT TARGET "${shipped}")
      message(FATAL_ERROR "kiv_shipped: there is no target ${shipped}")
    endif()
    # Breadth first over the link graph; each target is walked once and
    # remembers who linked it, so a problem names the whole chain.
    set(queue "${shipped}")
    set(seen "${shipped}")
    while(queue)
      list(POP_FRONT queue target)
      _kiv_linked_targets(linked "${target}")
      foreach(next IN LISTS linked)
        if(next IN_LIST seen)
          continue()
        endif()
        list(APPEND seen "${next}")
        set("_kiv_linked_by_${next}" "${target}")
        if(next MATCHES "_testing$")
          set(chain "${next}")
          set(step "${target}")
          while(NOT step STREQUAL shipped)
            string(PREPEND chain "${step} -> ")
            set(step "${_kiv_linked_by_${step}}")
          endwhile()
          string(APPEND problems "  ${shipped} -> ${chain}\n")
        else()
          list(APPEND queue "${next}")
        endif()
      endforeach()
    endwhile()
  endforeach()
  if(problems)
    message(FATAL_ERROR "What ships links test support:\n${problems}")
  endif()
endfunction()

# _kiv_linked_targets(OUT TARGET): the targets TARGET links, privately or
# not, unwrapped from $<LINK_ONLY:...> and $<LINK_LIBRARY:FEATURE,...>.
function(_kiv_linked_targets out target)
  set(items "")
  get_target_property(type "${target}" TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(link "${target}" LINK_LIBRARIES)
    if(link)
      list(APPEND items ${link})
    endif()
  endif()
  get_target_property(interface "${target}" INTERFACE_LINK_LIBRARIES)
  if(interface)
    list(APPEND items ${interface})
  endif()
  set(names "")
  foreach(item IN LISTS items)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    string(REGEX REPLACE "^\\$<LINK_LIBRARY:[A-Za-z_]+,(.*)>$" "\\1" item "${item}")
    string(REPLACE "," ";" parts "${item}")
    foreach(part IN LISTS parts)
      if(TARGET "${part}")
        list(APPEND names "${part}")
      endif()
    endforeach()
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# kiv_target_path(OUT PATH): PATH of this machine as the build's programs
# see it: itself, or in the Windows build under wine its Z: drive form.
function(kiv_target_path out path)
  if(WIN32 AND CMAKE_CROSSCOMPILING)
    set(${out} "Z:${path}" PARENT_SCOPE)
  else()
    set(${out} "${path}" PARENT_SCOPE)
  endif()
endfunction()

# kiv_test(NAME SOURCES ... [DEPS ...]) builds a GoogleTest executable and
# registers each of its tests with CTest. In the Windows build only the
# executables listed in KIV_WINE_TESTS are built, each one CTest test run
# under wine (a wine start per test case would cost more than the tests).
function(kiv_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${KIV_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  kiv_target_path(testdata "${CMAKE_CURRENT_SOURCE_DIR}/testdata")
  kiv_target_path(source "${PROJECT_SOURCE_DIR}")
  kiv_target_path(tmp "${CMAKE_BINARY_DIR}/test-tmp")
  target_compile_definitions(${name} PRIVATE KIV_TESTDATA_DIR="${testdata}" KIV_SOURCE_DIR="${source}")
  if(WIN32 AND CMAKE_CROSSCOMPILING)
    if(name IN_LIST KIV_WINE_TESTS)
      # The cases wine cannot carry (KIV_WINE_GAPS, cmake/windows.cmake).
      set(gaps)
      foreach(gap IN LISTS KIV_WINE_GAPS)
        string(REPLACE "|" ";" fields "${gap}")
        list(GET fields 0 program)
        list(GET fields 1 cases)
        if(program STREQUAL name)
          list(APPEND gaps ${cases})
        endif()
      endforeach()
      set(filter)
      if(gaps)
        list(JOIN gaps ":" filter)
        set(filter "--gtest_filter=-${filter}")
      endif()
      add_test(NAME ${name} COMMAND ${name} --gtest_brief=1 ${filter})
      # A program that hangs under wine fails in minutes, not at ctest's
      # 25-minute default.
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "KIV_TEST_TMP=${tmp};KIV_SHELL=lines"
          TIMEOUT 300)
      if(name IN_LIST KIV_WINE_FAKE_SITE_TESTS)
        set_target_properties(${name} PROPERTIES
            CROSSCOMPILING_EMULATOR "${PROJECT_SOURCE_DIR}/cmake/wine/with-fake-site.sh")
        # Their time-outs are the product's scaled down to a fraction of a
        # second, which a request through wine to a site of its own can
        # miss while the other programs load the machine: they run alone.
        set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
      endif()
    else()
      set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    endif()
    return()
  endif()
  # KIV_SHELL: a `kiv` that a test starts speaks JSON lines, never opening
  # a browser window on the developer's desktop.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "KIV_TEST_TMP=${tmp};KIV_SHELL=lines")
endfunction()

# kiv_program(NAME SOURCES ... [DEPS ...]) builds one of the project's
# programs (a tool, a host, a bench program that is no Google Benchmark).
function(kiv_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${KIV_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

# kiv_cli_test(NAME COMMAND program args... [PASS regex] [WILL_FAIL]) runs a
# program of the build as a test, with the build's scratch folder in
# KIV_TEST_TMP; PASS is a regular expression its output must match,
# WILL_FAIL passes when the program exits with a failure.
function(kiv_cli_test name)
  cmake_parse_arguments(ARG "WILL_FAIL" "PASS" "COMMAND" ${ARGN})
  add_test(NAME ${name} COMMAND ${ARG_COMMAND})
  kiv_target_path(tmp "${CMAKE_BINARY_DIR}/test-tmp")
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "KIV_TEST_TMP=${tmp}")
  if(DEFINED ARG_PASS)
    set_tests_properties(${name} PROPERTIES PASS_REGULAR_EXPRESSION "${ARG_PASS}")
  endif()
  if(ARG_WILL_FAIL)
    set_tests_properties(${name} PROPERTIES WILL_FAIL TRUE)
  endif()
endfunction()

# kiv_benchmark(NAME SOURCES ... [DEPS ...]) builds a Google Benchmark program
# (never run as a test). Benchmark programs are named kiv_<folder>_benchmark.
# The Windows build has no Google Benchmark library and builds none of them.
function(kiv_benchmark name)
  if(NOT KIV_BENCHMARKS OR WIN32)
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

# kiv_embed(TARGET FUNCTION FILE) builds FILE into TARGET and defines
#   std::span<const std::uint8_t> kiv::core::embedded::FUNCTION();
# over its bytes (followed by one NUL byte that the span leaves out, so text
# documents can also be read as C strings). Declare the function in the
# consumer's own header. FILE may be generated by the build; the object is
# rebuilt when it changes. The assembler's .incbin keeps the bytes out of
# the compiler, so large blobs cost nothing to compile.
function(kiv_embed target function file)
  get_filename_component(abs "${file}" ABSOLUTE)
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/embed")
  file(MAKE_DIRECTORY "${dir}")
  set(asm "${dir}/${function}.S")
  set(cc "${dir}/${function}.cc")
  # The same lines assemble for ELF and for PE (Windows): read-only data is
  # .rdata there, the stack note is ELF's own, and i386 Windows symbols carry
  # the C compiler's leading underscore.
  file(WRITE "${asm}.in"
"#if defined(_WIN32) && !defined(_WIN64)
#define KIV_SYMBOL(name) _##name
#else
#define KIV_SYMBOL(name) name
#endif
#if defined(__ELF__)
  .section .rodata
#else
  .section .rdata,\"dr\"
#endif
  .balign 16
  .global KIV_SYMBOL(kiv_embed_${function}_start)
  .global KIV_SYMBOL(kiv_embed_${function}_end)
KIV_SYMBOL(kiv_embed_${function}_start):
  .incbin \"${abs}\"
KIV_SYMBOL(kiv_embed_${function}_end):
  .byte 0
#if defined(__ELF__)
  .section .note.GNU-stack,\"\",@progbits
#endif
")
  configure_file("${asm}.in" "${asm}" COPYONLY)
  file(WRITE "${cc}.in"
"#include <cstdint>
#include <span>
extern \"C\" const std::uint8_t kiv_embed_${function}_start[];
extern \"C\" const std::uint8_t kiv_embed_${function}_end[];
namespace kiv::core::embedded {
std::span<const std::uint8_t> ${function}() {
  return {kiv_embed_${function}_start, kiv_embed_${function}_end};
}
}  // namespace kiv::core::embedded
")
  configure_file("${cc}.in" "${cc}" COPYONLY)
  set_source_files_properties("${asm}" PROPERTIES OBJECT_DEPENDS "${abs}")
  target_sources(${target} PRIVATE "${asm}" "${cc}")
endfunction()

# kiv_language_data(OUT_DIR INPUT_DIR): builds the four blobs of the inputs
# in INPUT_DIR into OUT_DIR with kivdata, and sets KIV_LANGUAGE_DATA_FILES
# in the caller's scope to their paths.
function(kiv_language_data out_dir input_dir)
  set(inputs)
  foreach(name vocab.tsv bigrams.tsv trigrams.tsv roman.tsv dictionary.txt)
    list(APPEND inputs "${input_dir}/${name}")
  endforeach()
  set(outputs)
  foreach(name kivlm1.bin kivwidx2.bin kivdict2.bin kivfuz2.bin)
    list(APPEND outputs "${out_dir}/${name}")
  endforeach()
  if(CMAKE_CROSSCOMPILING)
    # The same blobs, copied from the native build (KIV_HOST_BUILD).
    file(RELATIVE_PATH rel "${CMAKE_BINARY_DIR}" "${out_dir}")
    set(host_files)
    foreach(output IN LISTS outputs)
      get_filename_component(name "${output}" NAME)
      list(APPEND host_files "${KIV_HOST_BUILD}/${rel}/${name}")
    endforeach()
    add_custom_command(
      OUTPUT ${outputs}
      COMMAND ${CMAKE_COMMAND} -E make_directory "${out_dir}"
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${host_files} "${out_dir}"
      DEPENDS ${host_files}
      COMMENT "Copying the language data of ${KIV_HOST_BUILD}/${rel}"
      VERBATIM)
    set(KIV_LANGUAGE_DATA_FILES ${outputs} PARENT_SCOPE)
    return()
  endif()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND kivdata build "${input_dir}" "${out_dir}"
    DEPENDS kivdata ${inputs}
    COMMENT "Building language data from ${input_dir}"
    VERBATIM)
  set(KIV_LANGUAGE_DATA_FILES ${outputs} PARENT_SCOPE)
endfunction()

# kiv_embed_document(TARGET FUNCTION PATH) embeds the built-in document
# core/data/PATH as kiv_embed does. A missing document stops the
# configuration: a test fixture never stands in for a built-in document.
function(kiv_embed_document target function path)
  set(file "${PROJECT_SOURCE_DIR}/core/data/${path}")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "A built-in document is missing: ${file}")
  endif()
  kiv_embed(${target} ${function} "${file}")
endfunction()
