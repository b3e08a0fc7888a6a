// The text form of Vector4i; the arithmetic is inline in the header.

#include "core/math/vector4i.h"

#include "core/math/component_text.h"

Vector4i::operator String() const {
	return component_text_internal::of(*this, 4);
}
