# Cross-builds for Windows with Debian's mingw-w64 (posix thread variant,
# which has std::thread and std::mutex).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(LOCKCARD_MINGW_TRIPLE x86_64-w64-mingw32)
set(LOCKCARD_WINE_BITS win64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
