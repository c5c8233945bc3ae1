# The registration and resource functions that libFathel exports: exactly these, no more.
# Run as cmake -DLIBRARY=<path of libFathel.so> -P CheckExports.cmake.
set(expected
    "qCleanupResources_Fathel_raw_qml_0()"
    "qCleanupResources_qmake_Peltrax_Fathel()"
    "qCleanupResources_qmlcache_Fathel()"
    "qInitResources_Fathel_raw_qml_0()"
    "qInitResources_qmake_Peltrax_Fathel()"
    "qInitResources_qmlcache_Fathel()"
    "qml_register_types_Peltrax_Fathel()")

execute_process(COMMAND nm -D -C --defined-only ${LIBRARY}
    OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[ \t](qInitResources_[A-Za-z0-9_]*\\(\\)|qCleanupResources_[A-Za-z0-9_]*\\(\\)|qml_register_types_[A-Za-z0-9_]*\\(\\))"
       found "${symbols}")
list(TRANSFORM found STRIP)
list(SORT found)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "exported functions differ\n  expected: ${expected}\n  found:    ${found}")
endif()
message(STATUS "exports: ${found}")
