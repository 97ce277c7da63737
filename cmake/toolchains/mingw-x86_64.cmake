# Cross toolchain for 64-bit Windows with Debian's MinGW-w64.
#   cmake -S . -B build/windows-x64 --toolchain cmake/toolchains/mingw-x86_64.cmake
set(MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake")
