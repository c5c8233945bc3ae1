# Crash handlers and minidump writing.
if(NOT TARGET KelvaraPlatform)
  add_library(KelvaraPlatform STATIC)
endif()
target_sources(KelvaraPlatform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ChildWait.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChildWait.h
    ${CMAKE_CURRENT_LIST_DIR}/CrashHandler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CrashHandler.h
    ${CMAKE_CURRENT_LIST_DIR}/MinidumpFormat.h
    ${CMAKE_CURRENT_LIST_DIR}/MinidumpWriter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MinidumpWriter.h
    ${CMAKE_CURRENT_LIST_DIR}/ProcMapsParser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProcMapsParser.h
    ${CMAKE_CURRENT_LIST_DIR}/ProcTaskParser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProcTaskParser.h
    ${CMAKE_CURRENT_LIST_DIR}/ThreadContextCollector.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ThreadContextCollector.h)
target_include_directories(KelvaraPlatform PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(KelvaraPlatform PUBLIC Qt6::Core)
