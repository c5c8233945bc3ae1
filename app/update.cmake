# Firmware update: the package reader, the updaters and their registry, the system section controller.
add_library(KelvaraUpdate STATIC
    ${CMAKE_CURRENT_LIST_DIR}/ZipArchive.h
    ${CMAKE_CURRENT_LIST_DIR}/ZipArchive.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FirmwarePackage.h
    ${CMAKE_CURRENT_LIST_DIR}/FirmwarePackage.cpp
)
target_include_directories(KelvaraUpdate PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(KelvaraUpdate PUBLIC Qt6::Core PRIVATE PkgConfig::LIBZIP)
