# Shared part of the MinGW-w64 cross toolchains. The per-arch files set
# MINGW_TRIPLET and CMAKE_SYSTEM_PROCESSOR, then include this file.
#
# Debian's "-posix" compiler variants use the POSIX thread model, which
# std::thread and std::mutex need; the "-win32" variants lack them.

set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER   ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER  ${MINGW_TRIPLET}-windres)

# Libraries we build ourselves for Windows (libjpeg-turbo, from
# scripts/build-jpeg-mingw) live in build/deps/<triplet> of this source tree.
# They must sit under a find root: with the ONLY modes below, a plain
# CMAKE_PREFIX_PATH or JPEG_ROOT would be looked up inside the roots and miss.
get_filename_component(MINGW_DEPS_PREFIX
  "${CMAKE_CURRENT_LIST_DIR}/../../build/deps/${MINGW_TRIPLET}" ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET} "${MINGW_DEPS_PREFIX}")

# Headers, libraries and package configs come from the target side only;
# build tools (nasm, python, wine...) come from the host.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Executables carry their C and C++ runtimes (and winpthread) inside, so a
# build is one self-contained file that needs only system DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
