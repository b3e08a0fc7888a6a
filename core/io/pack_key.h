#pragma once
// The engine's pack key: the 32 bytes that decrypt encrypted pack directories and entries.
//
// The key is an input of the build, not a constant of the sources: the CMake cache variable
// VEXON_PACK_KEY (64 hexadecimal digits, all zeros unless the builder sets one) is turned at
// configure time into a source in the build folder, so no real key ever enters the
// repository. Everything that needs the key asks this one function, so that how it is held
// can change in one place. The key is never printed or logged.

#include "core/templates/vector.h"

// A fresh copy of the 32-byte key, for the one accessor that uses it.
Vector<uint8_t> get_pack_key();
