#pragma once
// vformat: the printf-like helper with which engine code builds its messages, e.g.
// vformat("Cannot open \"%s\" (error %d).", path, err). Each argument becomes the Variant of
// its type (integers of any width and characters as INT, text as STRING) and the format is
// filled by String::sprintf. A bad format or argument list is reported ("Formatting error in
// string ...") and gives the empty text, so a wrong message never hides the report it was
// meant for.
//
// The template only lays the arguments out on the stack; the work is one out-of-line
// function, so every argument list costs little code where it is instantiated.

#include "core/variant/variant.h"

namespace vformat_internal {

// Fills p_format with the p_count values at p_args; reports a failure and gives "" then.
String vformat(const String &p_format, const Variant *p_args, int p_count);

} // namespace vformat_internal

template <typename... VarArgs>
String vformat(const String &p_format, const VarArgs &...p_args) {
	// One spare element, so that a call without arguments has an array too.
	const Variant args[sizeof...(p_args) + 1] = { Variant(p_args)..., Variant() };
	return vformat_internal::vformat(p_format, args, int(sizeof...(p_args)));
}
