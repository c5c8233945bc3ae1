# Firmware update: the package reader, the updaters and their registry, the system section controller.
add_library(KelvaraUpdate STATIC
    ${CMAKE_CURRENT_LIST_DIR}/ZipArchive.h
    ${CMAKE_CURRENT_LIST_DIR}/ZipArchive.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FirmwarePackage.h
    ${CMAKE_CURRENT_LIST_DIR}/FirmwarePackage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdateReport.h
    ${CMAKE_CURRENT_LIST_DIR}/UpdateReport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IUpdater.h
    ${CMAKE_CURRENT_LIST_DIR}/JuniperUpdater.h
    ${CMAKE_CURRENT_LIST_DIR}/JuniperUpdater.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IUpdaterFactory.h
    ${CMAKE_CURRENT_LIST_DIR}/DeviceUpdaterFactory.h
    ${CMAKE_CURRENT_LIST_DIR}/DeviceUpdaterFactory.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DeviceUpdaterRegistrar.h
    ${CMAKE_CURRENT_LIST_DIR}/SystemSectionController.h
    ${CMAKE_CURRENT_LIST_DIR}/SystemSectionController.cpp
)
target_include_directories(KelvaraUpdate PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(KelvaraUpdate PUBLIC Corvane Qt6::Core PRIVATE PkgConfig::LIBZIP)
