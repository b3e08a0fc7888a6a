// The text form of Vector2i; the arithmetic is inline in the header.

#include "core/math/vector2i.h"

#include "core/math/component_text.h"

Vector2i::operator String() const {
	return component_text_internal::of(*this, 2);
}
