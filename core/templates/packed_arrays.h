#pragma once
// The packed arrays: the copy-on-write vectors of plain values and of text that Variant
// holds and that the text operations return. Each is exactly a Vector of its element type,
// so a split result or a byte buffer passes to a Variant without conversion.
//
// Only the names live here; the element types must be complete where an array is used
// (include the header of String before working with a PackedStringArray, and the math
// headers before working with the vector and colour arrays).

#include "core/templates/vector.h"

class String;
struct Vector2;
struct Vector3;
struct Vector4;
struct Color;

typedef Vector<uint8_t> PackedByteArray;
typedef Vector<int32_t> PackedInt32Array;
typedef Vector<int64_t> PackedInt64Array;
typedef Vector<float> PackedFloat32Array;
typedef Vector<double> PackedFloat64Array;
typedef Vector<String> PackedStringArray;
typedef Vector<Vector2> PackedVector2Array;
typedef Vector<Vector3> PackedVector3Array;
typedef Vector<Color> PackedColorArray;
typedef Vector<Vector4> PackedVector4Array;
