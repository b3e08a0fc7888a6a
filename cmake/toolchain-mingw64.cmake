# Cross compiler for the Windows build: Debian's mingw-w64 with the posix thread model,
# which std::thread and std::mutex need. The C and C++ runtimes are linked statically
# so that vexon.exe and the test executables run on a bare Windows (and under Wine)
# with no extra DLLs beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VEXON_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VEXON_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VEXON_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VEXON_MINGW_TRIPLE}-windres)

# The cross-built third-party libraries (CMAKE_PREFIX_PATH, set by tools/build.sh) are
# searched as roots of their own beside the cross compiler's.
set(CMAKE_FIND_ROOT_PATH /usr/${VEXON_MINGW_TRIPLE} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
