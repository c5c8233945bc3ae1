# Helpers shared by every test folder.
#
# kelvara_add_test(NAME SOURCES ... LIBS ... [ENV ...] [LABELS ...])  a QtTest executable registered
#   with CTest, run under the offscreen platform with a 1920x1080 screen. The label "threads" marks a
#   suite whose code runs on several threads: the ThreadSanitizer build (KELVARA_TSAN) builds and runs
#   those suites only (target kelvara_thread_tests, `ctest -L threads`).
# kelvara_add_benchmark(NAME SOURCES ... LIBS ...)  built with the tests, run by scripts/bench.sh,
#   never by CTest.
# kelvara_add_fuzzer(NAME SOURCES ... LIBS ... CORPUS dir)  a libFuzzer target, built only with
#   KELVARA_FUZZ; scripts/test.sh runs each for a bounded time over its seed corpus.

if(KELVARA_FUZZ)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz/targets.txt "")
  add_custom_target(kelvara_fuzzers)
endif()
add_custom_target(kelvara_benchmarks)
add_custom_target(kelvara_thread_tests)

# Labels a registered test; a "threads" label also puts its executable into kelvara_thread_tests.
function(kelvara_label_test name target)
  if(ARGN)
    set_property(TEST ${name} APPEND PROPERTY LABELS ${ARGN})
  endif()
  if("threads" IN_LIST ARGN)
    add_dependencies(kelvara_thread_tests ${target})
  endif()
endfunction()

set(KELVARA_TEST_ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_SOURCE_DIR}/tests/offscreen.json"
    "QT_QUICK_CONTROLS_STYLE=Basic"
    "QT_LOGGING_RULES=qt.qml.typeregistration.warning=false"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    # Debian's Qt is not built with ThreadSanitizer: what it does inside interceptors (its allocations,
    # frees and event-queue wake-ups) is not checked, while its locks and waits still order threads.
    "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp:second_deadlock_stack=1:ignore_noninstrumented_modules=1")

function(kelvara_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  if(KELVARA_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${KELVARA_TEST_ENVIRONMENT};${ARG_ENV}" TIMEOUT 300)
  kelvara_label_test(${name} ${name} ${ARG_LABELS})
endfunction()

function(kelvara_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(KELVARA_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  add_dependencies(kelvara_benchmarks ${name})
endfunction()

function(kelvara_add_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT KELVARA_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_dependencies(kelvara_fuzzers ${name})
  file(APPEND ${CMAKE_BINARY_DIR}/fuzz/targets.txt "${name} ${ARG_CORPUS}\n")
endfunction()
