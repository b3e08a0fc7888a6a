#pragma once
// The packed-array conversion family: any of the ten packed arrays built from any of the ten
// or from an Array, element by element.
//
// Every element is wrapped in a temporary Variant of its natural type (bytes and 32-bit
// integers widen to INT, 32-bit floats to FLOAT, texts share their buffer) and converted to
// the target's element type by the Variant's own conversion operator. So converting a whole
// array gives, element for element, what converting each element as a single Variant gives,
// and a pair of types without a conversion yields a target of the source's length filled
// with the element type's default (0, "", a zero vector, opaque black for colours).
//
// The template is defined in variant_convert_packed.cpp, where all 110 pairs (ten targets,
// eleven sources, the same type included) are instantiated; this header only declares it,
// so that one translation unit pays for the family.

#include "core/templates/packed_arrays.h"

class Array;

// A new array of type T with as many elements as the source (a packed array or an Array).
// The source is only read; its length is read again before every element, so a source that
// shrinks while its elements are converted (an object's text form running code) is never
// read past its end.
template <typename T, typename S>
T convert_to_packed_array(const S &p_source);
