#pragma once
// The packed arrays that Variant holds: copy-on-write vectors of plain values. They are
// Vector itself under the names the scripting API uses, so that engine code and Variant
// share buffers without conversion.

#include "core/templates/vector.h"

typedef Vector<uint8_t> PackedByteArray;
