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
target_link_libraries(KelvaraPlatform PUBLIC Qt6::Core PkgConfig::LIBUDEV)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/AccessHint.cpp PROPERTIES COMPILE_DEFINITIONS
  "KELVARA_UDEV_RULE_PATH=\"${CMAKE_INSTALL_PREFIX}/lib/udev/rules.d/${KELVARA_UDEV_RULE_NAME}\"")

# Gives the logged-in user access to the maker's USB devices and their hidraw nodes.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/udev/${KELVARA_UDEV_RULE_NAME} DESTINATION lib/udev/rules.d)
