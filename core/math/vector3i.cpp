// The text form of Vector3i; the arithmetic is inline in the header.

#include "core/math/vector3i.h"

#include "core/math/component_text.h"

Vector3i::operator String() const {
	return component_text_internal::of(*this, 3);
}
