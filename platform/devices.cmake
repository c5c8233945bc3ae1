# Device part of the platform layer: USB device enumeration, device tree, HID interface
# capabilities and device-change notifications, over libudev.
if(NOT TARGET KelvaraPlatform)
  add_library(KelvaraPlatform STATIC)
endif()
target_include_directories(KelvaraPlatform PUBLIC ${CMAKE_CURRENT_LIST_DIR})

set(KELVARA_UDEV_RULE_NAME 70-kelvara-peltrax.rules)
target_sources(KelvaraPlatform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AccessHint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AccessHint.h
  ${CMAKE_CURRENT_LIST_DIR}/HidReportDescriptor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HidReportDescriptor.h
  ${CMAKE_CURRENT_LIST_DIR}/HappensBefore.h
  ${CMAKE_CURRENT_LIST_DIR}/HidNodeOwner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HidNodeOwner.h
  ${CMAKE_CURRENT_LIST_DIR}/IClock.h
  ${CMAKE_CURRENT_LIST_DIR}/IDeviceSystem.h
  ${CMAKE_CURRENT_LIST_DIR}/IHidInterface.h
  ${CMAKE_CURRENT_LIST_DIR}/NativeDeviceMessage.h
  ${CMAKE_CURRENT_LIST_DIR}/QueuedCall.h
  ${CMAKE_CURRENT_LIST_DIR}/SystemClock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SystemClock.h
  ${CMAKE_CURRENT_LIST_DIR}/UdevDeviceSystem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UdevDeviceSystem.h
  ${CMAKE_CURRENT_LIST_DIR}/UdevHandle.h
  ${CMAKE_CURRENT_LIST_DIR}/UdevHidInterface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UdevHidInterface.h)
target_link_libraries(KelvaraPlatform PUBLIC Qt6::Core PkgConfig::LIBUDEV ${CMAKE_DL_LIBS})

# The folder the udev rule is installed into, relative to the install prefix unless absolute. Its
# default is udev's own folder (udevdir of udev's pkg-config file, else /lib/udev) taken under the
# prefix, so that it follows `cmake --install --prefix` and with the prefix /usr lands where udev
# reads rules. A packager may give udev's absolute folder instead.
if(NOT DEFINED CACHE{KELVARA_UDEV_RULES_DIR})
  pkg_get_variable(udev_dir udev udevdir)
  if(NOT udev_dir)
    set(udev_dir /lib/udev)
  endif()
  string(REGEX REPLACE "^/(usr/)?" "" udev_dir "${udev_dir}")
  set(KELVARA_UDEV_RULES_DIR "${udev_dir}/rules.d" CACHE STRING
      "Folder of the udev rule; relative to the install prefix unless absolute")
endif()
# The permission hint finds the installed rule from the folder of the library that logs it, so it
# knows that folder below the prefix; from the build tree it names the source's rule.
set(hint_definitions
  "KELVARA_UDEV_RULE_FILE=\"${KELVARA_UDEV_RULES_DIR}/${KELVARA_UDEV_RULE_NAME}\""
  "KELVARA_UDEV_RULE_SOURCE=\"${CMAKE_CURRENT_LIST_DIR}/udev/${KELVARA_UDEV_RULE_NAME}\""
  "KELVARA_INSTALL_PREFIX=\"${CMAKE_INSTALL_PREFIX}\""
  "KELVARA_INSTALL_LIBDIR=\"${CMAKE_INSTALL_LIBDIR}\"")
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/AccessHint.cpp PROPERTIES
  COMPILE_DEFINITIONS "${hint_definitions}")

# Gives the logged-in user access to the maker's USB devices and their hidraw nodes.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/udev/${KELVARA_UDEV_RULE_NAME} DESTINATION ${KELVARA_UDEV_RULES_DIR})
