# kelvara_install_package(NAME [QT_COMPONENTS ...] DESCRIPTION text LIBS flags [CFLAGS flags]
#   [REQUIRES modules] [INCLUDE files...])
# Installs what an outside program finds the library NAME by: the CMake package NAME in
# <libdir>/cmake/NAME (the targets of the export set NAMETargets under the namespace NAME::, the Qt
# components they need, and the INCLUDE files, installed beside it and read after the targets) and
# the pkg-config file NAME.pc. Both find the library relative to where they are installed, so the
# prefix given to `cmake --install --prefix` holds.
include_guard(GLOBAL)
include(CMakePackageConfigHelpers)

function(kelvara_install_package name)
  cmake_parse_arguments(ARG "" "DESCRIPTION;CFLAGS;LIBS;REQUIRES" "QT_COMPONENTS;INCLUDE" ${ARGN})
  set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/${name})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/package)

  set(config "include(CMakeFindDependencyMacro)\n")
  if(ARG_QT_COMPONENTS)
    string(APPEND config "find_dependency(Qt6 ${Qt6_VERSION} COMPONENTS ${ARG_QT_COMPONENTS})\n")
  endif()
  string(APPEND config "include(\"\${CMAKE_CURRENT_LIST_DIR}/${name}Targets.cmake\")\n")
  foreach(file IN LISTS ARG_INCLUDE)
    get_filename_component(file_name ${file} NAME)
    string(APPEND config "include(\"\${CMAKE_CURRENT_LIST_DIR}/${file_name}\")\n")
  endforeach()
  file(WRITE ${out}/${name}Config.cmake "${config}")
  write_basic_package_version_file(${out}/${name}ConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(EXPORT ${name}Targets NAMESPACE ${name}:: DESTINATION ${package_dir})
  install(FILES ${out}/${name}Config.cmake ${out}/${name}ConfigVersion.cmake ${ARG_INCLUDE}
          DESTINATION ${package_dir})

  file(RELATIVE_PATH to_prefix ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
  string(REGEX REPLACE "/$" "" to_prefix "${to_prefix}")
  file(WRITE ${out}/${name}.pc
    "prefix=\${pcfiledir}/${to_prefix}\n"
    "libdir=\${prefix}/${CMAKE_INSTALL_LIBDIR}\n"
    "includedir=\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}\n"
    "\n"
    "Name: ${name}\n"
    "Description: ${ARG_DESCRIPTION}\n"
    "Version: ${PROJECT_VERSION}\n"
    "Requires: ${ARG_REQUIRES}\n"
    "Cflags: ${ARG_CFLAGS}\n"
    "Libs: -L\${libdir} ${ARG_LIBS}\n")
  install(FILES ${out}/${name}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()
