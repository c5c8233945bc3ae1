# cmake -P RunLint.cmake SETS=<lint-sets.cmake>: lints the pages, the component module and Fathel
# as qml/.qmllint.ini sets, and fails on any warning.
#
# With SEED_FILE=<page> SEED_FROM=<text> SEED_TO=<text> SEED_DIR=<folder> it lints a copy of the
# pages instead, in which SEED_FROM of SEED_FILE reads SEED_TO, and fails unless the lint fails on
# the line of that change.
cmake_minimum_required(VERSION 3.19)
include(${SETS})

function(run_lint result_var output_var)
  execute_process(COMMAND ${QMLLINT} --bare ${IMPORTS} ${ARGN}
      RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${result_var} ${result} PARENT_SCOPE)
  set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

# A module's QML files as its build folder holds them, beside the qmldir that names its types.
function(build_copies var source_dir output_dir)
  set(copies)
  foreach(file ${ARGN})
    file(RELATIVE_PATH relative ${source_dir} ${file})
    list(APPEND copies ${output_dir}/${relative})
  endforeach()
  set(${var} ${copies} PARENT_SCOPE)
endfunction()

if(DEFINED SEED_FILE)
  file(REMOVE_RECURSE ${SEED_DIR})
  file(GLOB pages ${PAGES_DIR}/*.qml ${PAGES_DIR}/*.js)
  file(COPY ${pages} ${PAGES_DIR}/.qmllint.ini DESTINATION ${SEED_DIR})
  set(seeded ${SEED_DIR}/${SEED_FILE})
  file(READ ${seeded} text)
  string(FIND "${text}" "${SEED_FROM}" at)
  if(at LESS 0)
    message(FATAL_ERROR "\"${SEED_FROM}\" is not in ${SEED_FILE}")
  endif()
  string(SUBSTRING "${text}" 0 ${at} before)
  string(REGEX MATCHALL "\n" lines_before "${before}")
  list(LENGTH lines_before line)
  math(EXPR line "${line} + 1")
  string(LENGTH "${SEED_FROM}" length)
  math(EXPR after_at "${at} + ${length}")
  string(SUBSTRING "${text}" ${after_at} -1 after)
  file(WRITE ${seeded} "${before}${SEED_TO}${after}")
  run_lint(result output ${seeded})
  if(result EQUAL 0 OR NOT output MATCHES "${SEED_FILE}:${line}:")
    message(FATAL_ERROR "The lint let \"${SEED_TO}\" pass in ${SEED_FILE}, line ${line}:\n${output}")
  endif()
  return()
endif()

build_copies(components ${COMPONENTS_SOURCE_DIR} ${COMPONENTS_DIR} ${COMPONENTS})
build_copies(fathel ${FATHEL_SOURCE_DIR} ${FATHEL_DIR} ${FATHEL})

set(failed FALSE)
foreach(lint_set PAGES components fathel)
  run_lint(result output ${${lint_set}})
  message("${output}")
  if(NOT result EQUAL 0)
    set(failed TRUE)
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "qmllint found warnings")
endif()
