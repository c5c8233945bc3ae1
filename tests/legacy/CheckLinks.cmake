# cmake -DFILES="a;b;..." -P CheckLinks.cmake
# Fails when any file, or any library it loads, is Corvane or Harlune: Wendrix exports the same class
# names, so no process may hold both. Each executable must load Wendrix, or the check proves nothing.
find_program(LDD ldd REQUIRED)
foreach(file IN LISTS FILES)
  execute_process(COMMAND ${LDD} ${file} OUTPUT_VARIABLE loaded RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "ldd failed on ${file}")
  endif()
  if(loaded MATCHES "lib(Corvane|Harlune)[^ ]*\\.so")
    message(FATAL_ERROR "${file} loads ${CMAKE_MATCH_0}")
  endif()
  if(NOT file MATCHES "libWendrix" AND NOT loaded MATCHES "libWendrix\\.so")
    message(FATAL_ERROR "${file} does not load Wendrix")
  endif()
  message(STATUS "${file}: neither Corvane nor Harlune")
endforeach()
