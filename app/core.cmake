# Start-up, controllers and the program itself: library KelvaraCore, program Kelvara.
add_library(KelvaraCore STATIC
    ${CMAKE_CURRENT_LIST_DIR}/ApplicationController.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ApplicationController.h
    ${CMAKE_CURRENT_LIST_DIR}/ConnectedDevicesModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConnectedDevicesModel.h
    ${CMAKE_CURRENT_LIST_DIR}/CrashDumpLocation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CrashDumpLocation.h
    ${CMAKE_CURRENT_LIST_DIR}/DetailsPoller.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DetailsPoller.h
    ${CMAKE_CURRENT_LIST_DIR}/JuniperController.cpp
    ${CMAKE_CURRENT_LIST_DIR}/JuniperController.h
    ${CMAKE_CURRENT_LIST_DIR}/QmlTypes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QmlTypes.h
    ${CMAKE_CURRENT_LIST_DIR}/SingleInstanceGuard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SingleInstanceGuard.h
    ${CMAKE_CURRENT_LIST_DIR}/Startup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Startup.h)
target_include_directories(KelvaraCore PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(KelvaraCore PUBLIC
    Corvane Harlune KelvaraPlatform KelvaraQml
    Qt6::Core Qt6::Gui Qt6::Qml Qt6::Quick Qt6::QuickControls2 Qt6::Svg)
if(TARGET KelvaraUpdate)
  target_link_libraries(KelvaraCore PUBLIC KelvaraUpdate)
endif()

qt_add_executable(Kelvara ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(Kelvara PRIVATE KelvaraCore)

install(TARGETS Kelvara RUNTIME DESTINATION bin)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/kelvara.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/qml/KelvaraModule/assets/icons/application-icon.svg
    DESTINATION share/icons/hicolor/scalable/apps RENAME kelvara.svg)
