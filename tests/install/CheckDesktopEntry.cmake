# cmake -DENTRY=<installed .desktop file> -P CheckDesktopEntry.cmake
# desktop-file-validate exits 0 on hints such as a second main category, so any output fails.
cmake_minimum_required(VERSION 3.25)

find_program(validate desktop-file-validate REQUIRED)
if(NOT EXISTS "${ENTRY}")
  message(FATAL_ERROR "${ENTRY} was not installed")
endif()
execute_process(COMMAND ${validate} "${ENTRY}" RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate (${result}):\n${out}${err}")
endif()
