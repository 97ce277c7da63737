# Cross toolchain for 32-bit Windows with Debian's MinGW-w64.
#   cmake -S . -B build/windows-x86 --toolchain cmake/toolchains/mingw-i686.cmake
set(MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake")
