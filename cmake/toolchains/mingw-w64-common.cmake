# Shared by the mingw-w64 toolchain files; LOCKCARD_MINGW_TRIPLE names the
# target.
set(CMAKE_C_COMPILER ${LOCKCARD_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LOCKCARD_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${LOCKCARD_MINGW_TRIPLE}-windres)
set(CMAKE_OBJDUMP ${LOCKCARD_MINGW_TRIPLE}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${LOCKCARD_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread linked in, so that the programs and the
# DLL need nothing but Windows' own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -static)

# Tests run under Wine; the wrapper gives them a prepared prefix.
get_filename_component(lockcard_source_dir ${CMAKE_CURRENT_LIST_DIR}/../.. ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${lockcard_source_dir}/scripts/wine-run ${LOCKCARD_WINE_BITS})
