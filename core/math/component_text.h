#pragma once
// The parenthesised text of a vector-like value, "(a, b, c)", shared by the source files of
// the vectors and Quaternion. Only source files include it, so that the math headers get
// by with a forward declaration of String.
//
// Float components are judged in 32-bit precision (num_real of a float), so that 0.1f
// prints as "0.1" and not as the digits of its double widening.

#include "core/string/ustring.h"

namespace component_text_internal {

inline String component(float p_value, bool p_trailing) {
	return String::num_real(p_value, p_trailing);
}

inline String component(int32_t p_value, bool) {
	return String::num_int64_base10(p_value);
}

// "(" + the components joined by ", " + ")". p_trailing forces ".0" onto integral floats;
// integers ignore it.
template <typename V>
String of(const V &p_value, int p_count, bool p_trailing = true) {
	String text = "(";
	for (int i = 0; i < p_count; i++) {
		if (i > 0) {
			text += ", ";
		}
		text += component(p_value[i], p_trailing);
	}
	text += ")";
	return text;
}

} // namespace component_text_internal
