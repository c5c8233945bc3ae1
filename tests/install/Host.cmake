# The steps of the outside-host tests, one per run:
#   cmake -DSTEP=install -DBUILD=<build tree> -DPREFIX=<prefix> -P Host.cmake
#     installs the build tree into a fresh prefix.
#   cmake -DSTEP=cmake -DSOURCE=<host folder> -DWORK=<folder> -DPREFIX=<prefix> -DCXX=<compiler>
#         [-DFLAGS=<compile and link flags>] [-DOPTIONS=<configure options>] -P Host.cmake
#     copies the host's source into a fresh folder and builds its CMake project there against the
#     prefix alone, configured with OPTIONS added; the programs land in <folder>/build.
#   cmake -DSTEP=pkg-config -DSOURCE=<host folder> -DWORK=<folder> -DPREFIX=<prefix>
#         -DLIBDIR=<lib folder name> -DHOST=<program> -DPACKAGES=<pkg-config modules> -DCXX=<compiler>
#         [-DFLAGS=...] -P Host.cmake
#     the same with one compiler call over the host's sources and pkg-config's flags.
#   cmake -DSTEP=run -DPROGRAM=<path> [-DRUN_ENV=<VAR=value,...>] [-DEXPECT=<regex>]
#         [-DNAMES_FILE=<regex> -DWITHIN=<folder>] [-DRUN_HINT=<folder>] [-DAS_USER=ON] -P Host.cmake
#     runs a built host with RUN_ENV added to its environment, and checks its exit code, that its
#     output (standard output and error) matches EXPECT and that the path captured by NAMES_FILE
#     exists inside WITHIN. AS_USER: with the file permissions of an ordinary user, also when run as
#     root. RUN_HINT: runs the copy command of the access hint that the host printed, as printed,
#     with <folder>/rules.d standing in for /etc/udev/rules.d and stand-ins for sudo and udevadm,
#     and checks that it copied the rule that NAMES_FILE names and reloaded and triggered udev.
cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

if(STEP STREQUAL "install")
  file(REMOVE_RECURSE "${PREFIX}")
  run(${CMAKE_COMMAND} --install "${BUILD}" --prefix "${PREFIX}")
  return()
endif()

if(STEP STREQUAL "run")
  string(REPLACE "," ";" environment "${RUN_ENV}")
  set(as_user)
  if(AS_USER)
    execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
    # Root keeps its user ID but loses the capabilities that override file permissions.
    if(uid EQUAL 0)
      set(as_user setpriv --bounding-set=-dac_override,-dac_read_search --)
    endif()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment} ${as_user} "${PROGRAM}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message(STATUS "${PROGRAM}:\n${out}${err}")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} failed (${result})")
  endif()
  if(DEFINED EXPECT AND NOT "${out}${err}" MATCHES "${EXPECT}")
    message(FATAL_ERROR "${PROGRAM} printed no line matching ${EXPECT}")
  endif()
  if(DEFINED NAMES_FILE)
    if(NOT "${out}${err}" MATCHES "${NAMES_FILE}")
      message(FATAL_ERROR "${PROGRAM} printed nothing matching ${NAMES_FILE}")
    endif()
    set(named "${CMAKE_MATCH_1}")
    if(NOT EXISTS "${named}")
      message(FATAL_ERROR "${PROGRAM} names ${named}, which does not exist")
    endif()
    file(REAL_PATH "${named}" named)
    file(REAL_PATH "${WITHIN}" within)
    string(FIND "${named}" "${within}/" at)
    if(NOT at EQUAL 0)
      message(FATAL_ERROR "${PROGRAM} names ${named}, which is not inside ${within}")
    endif()
  endif()
  if(DEFINED RUN_HINT)
    if(NOT "${out}${err}" MATCHES "sudo install -m 644 [^\n]* /etc/udev/rules\\.d/ && sudo udevadm control --reload-rules && sudo udevadm trigger")
      message(FATAL_ERROR "${PROGRAM} printed no command that copies the rule")
    endif()
    set(command "${CMAKE_MATCH_0}")
    file(REMOVE_RECURSE "${RUN_HINT}")
    file(MAKE_DIRECTORY "${RUN_HINT}/rules.d" "${RUN_HINT}/bin")
    # sudo runs the command it is given; udevadm notes its arguments.
    file(WRITE "${RUN_HINT}/bin/sudo" "#!/bin/sh\nexec \"$@\"\n")
    file(WRITE "${RUN_HINT}/bin/udevadm" "#!/bin/sh\necho \"$*\" >>\"$KELVARA_UDEVADM_LOG\"\n")
    file(CHMOD "${RUN_HINT}/bin/sudo" "${RUN_HINT}/bin/udevadm"
         PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    string(REPLACE "'" "'\\''" stand_in "${RUN_HINT}/rules.d/")
    string(REPLACE " /etc/udev/rules.d/ " " '${stand_in}' " command "${command}")
    message(STATUS "running: ${command}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env "PATH=${RUN_HINT}/bin:$ENV{PATH}"
                            "KELVARA_UDEVADM_LOG=${RUN_HINT}/udevadm.log" sh -c "${command}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "the printed command failed (${result}):\n${out}${err}")
    endif()
    get_filename_component(rule_name "${named}" NAME)
    file(SHA256 "${named}" expected)
    if(NOT EXISTS "${RUN_HINT}/rules.d/${rule_name}")
      message(FATAL_ERROR "the printed command did not copy ${rule_name}")
    endif()
    file(SHA256 "${RUN_HINT}/rules.d/${rule_name}" copied)
    file(READ "${RUN_HINT}/udevadm.log" udevadm)
    if(NOT copied STREQUAL expected OR NOT udevadm STREQUAL "control --reload-rules\ntrigger\n")
      message(FATAL_ERROR "the printed command copied another file or did not reload and trigger udev:\n${udevadm}")
    endif()
  endif()
  return()
endif()

file(REMOVE_RECURSE "${WORK}")
file(COPY "${SOURCE}/" DESTINATION "${WORK}/source")
separate_arguments(flags UNIX_COMMAND "${FLAGS}")
if(STEP STREQUAL "cmake")
  separate_arguments(options UNIX_COMMAND "${OPTIONS}")
  run(${CMAKE_COMMAND} -S "${WORK}/source" -B "${WORK}/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
      "-DCMAKE_PREFIX_PATH=${PREFIX}" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF "-DCMAKE_CXX_COMPILER=${CXX}"
      "-DCMAKE_CXX_FLAGS=${FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${FLAGS}" ${options})
  run(${CMAKE_COMMAND} --build "${WORK}/build")
elseif(STEP STREQUAL "pkg-config")
  set(ENV{PKG_CONFIG_PATH} "${PREFIX}/${LIBDIR}/pkgconfig")
  separate_arguments(packages UNIX_COMMAND "${PACKAGES}")
  run(pkg-config --cflags --libs ${packages})
  separate_arguments(package_flags UNIX_COMMAND "${out}")
  file(MAKE_DIRECTORY "${WORK}/build")
  # --as-needed first, as a toolchain that drops unreferenced libraries would link.
  file(GLOB sources "${WORK}/source/*.cpp")
  run(${CXX} -std=c++17 -fPIC ${flags} ${sources} -o "${WORK}/build/${HOST}" -Wl,--as-needed
      ${package_flags} "-Wl,-rpath,${PREFIX}/${LIBDIR}")
else()
  message(FATAL_ERROR "unknown step ${STEP}")
endif()
