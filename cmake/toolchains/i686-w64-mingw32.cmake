# Cross-builds for Windows with Debian's mingw-w64 (posix thread variant,
# which has std::thread and std::mutex).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(LOCKCARD_MINGW_TRIPLE i686-w64-mingw32)
set(LOCKCARD_WINE_BITS win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
