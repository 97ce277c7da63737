#pragma once
// What the assembler's embedding (Embed.S) defines for each file: a symbol for its first byte
// and a 32-bit length "<name>_size".

#include <cstdint>

#define TOBBLE_EMBEDDED(name)                \
  extern const unsigned char name[];         \
  extern const std::uint32_t name##_size;

#define TOBBLE_BLOB(name) ::content::Blob{name, name##_size}
