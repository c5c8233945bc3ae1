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

# A dock ties the window to the entry and its icon by the window's WM_CLASS, which Qt takes from the
# program's name, its first letter in upper case.
file(STRINGS "${ENTRY}" exec REGEX "^Exec=")
file(STRINGS "${ENTRY}" wm_class REGEX "^StartupWMClass=")
string(REGEX REPLACE "^Exec=([^ ]+).*" "\\1" program "${exec}")
get_filename_component(program "${program}" NAME)
string(SUBSTRING "${program}" 0 1 first)
string(SUBSTRING "${program}" 1 -1 rest)
string(TOUPPER "${first}" first)
if(NOT wm_class STREQUAL "StartupWMClass=${first}${rest}")
  message(FATAL_ERROR "the entry's StartupWMClass (${wm_class}) is not the window's class ${first}${rest}")
endif()
