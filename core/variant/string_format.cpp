// sprintf and format: the engine's two template fillers, and vformat over the first.
//
// sprintf is one left-to-right pass with a small conversion state that each '%' resets. Each
// conversion checks its value's type, reads it through the Variant conversions, and writes
// numbers through the engine's own number formatting (never the C library's printf), so
// that a format gives the same text on every platform. An error ends the pass at once and its text becomes the result: scripts see it
// that way, and vformat turns it into a report.
//
// format is a sequence of whole-text replacements applied to the growing result, so a value
// that contains a later placeholder is itself filled in.

#include "core/string/ustring.h"

#include "core/math/vector4.h"
#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"
#include "core/variant/vformat.h"

#include <cmath>

namespace {

// The pad and sign texts, made once on first use (a thread-safe local static) and only read
// afterwards.
struct FormatTexts {
	const String zero = "0";
	const String space = " ";
	const String minus = "-";
	const String plus = "+";
};

const FormatTexts &format_texts() {
	static const FormatTexts texts;
	return texts;
}

// The widest width or precision a conversion may ask for: 2^20 characters (4 MiB of text),
// far beyond any use in formatting. Beyond it the text is treated as not allocatable without
// trying: a request of billions of characters would otherwise be granted by an
// overcommitting system and fail only as it is written, or take the process's memory.
constexpr int MAX_CONVERSION_CHARS = 1 << 20;
const char *const TOO_LONG_ERROR = "not enough memory for the formatted text";

// The state of one conversion, reset at each '%' that opens one.
struct Conversion {
	int min_chars = 0;
	int min_decimals = 6;
	bool in_decimals = false;
	bool pad_with_zeros = false;
	bool left_justified = false;
	bool show_sign = false;
	bool as_unsigned = false;
};

bool is_number(const Variant &p_value) {
	return p_value.get_type() == Variant::INT || p_value.get_type() == Variant::FLOAT;
}

// The components %v prints, or 0 for a value that is not a vector.
int vector_size(const Variant &p_value) {
	switch (p_value.get_type()) {
		case Variant::VECTOR2:
		case Variant::VECTOR2I:
			return 2;
		case Variant::VECTOR3:
		case Variant::VECTOR3I:
			return 3;
		case Variant::VECTOR4:
		case Variant::VECTOR4I:
			return 4;
		default:
			return 0;
	}
}

// One more digit of a width or precision. Saturates instead of overflowing: no text could be
// that wide anyway. The value can be negative, set by a '*' (as low as INT32_MIN), so it
// saturates below too.
int add_digit(int p_value, int p_digit) {
	if (p_value > (INT32_MAX - p_digit) / 10) {
		return INT32_MAX;
	}
	if (p_value < INT32_MIN / 10) {
		return INT32_MIN;
	}
	return p_value * 10 + p_digit;
}

String pad_text(const String &p_text, int64_t p_width, const String &p_pad, bool p_left_justified) {
	return p_left_justified ? p_text.rpad(p_width, p_pad) : p_text.lpad(p_width, p_pad);
}

// A number's digits padded to the width, with its sign put in front of a zero-padded or
// left-justified number and otherwise right before the digits (after the padding spaces).
String place_number(const String &p_digits, bool p_negative, bool p_show_sign, const Conversion &p_conv, bool p_fill_with_zeros) {
	const FormatTexts &texts = format_texts();
	const bool has_sign = p_negative || p_show_sign;
	const int64_t width = int64_t(p_conv.min_chars) - (has_sign ? 1 : 0);
	String text = pad_text(p_digits, width, p_fill_with_zeros ? texts.zero : texts.space, p_conv.left_justified);
	if (has_sign) {
		const int64_t at = (p_conv.left_justified || p_conv.pad_with_zeros) ? 0 : text.length() - p_digits.length();
		text = text.insert(at, p_negative ? texts.minus : texts.plus);
	}
	return text;
}

// The fixed-point digits of a magnitude, with exactly p_decimals decimals when it is finite.
String float_digits(double p_abs, int p_decimals) {
	const String text = String::num(p_abs, p_decimals);
	return std::isfinite(p_abs) ? text.pad_decimals(p_decimals) : text;
}

String integer_conversion(const Variant &p_value, char32_t p_kind, const Conversion &p_conv) {
	const int base = p_kind == 'd' ? 10 : (p_kind == 'o' ? 8 : 16);
	const bool capitalize = p_kind == 'X';
	// Floats truncate toward zero; NaN and out-of-range floats read as the smallest integer.
	const int64_t value = int64_t(p_value);
	String digits;
	if (p_conv.as_unsigned) {
		uint64_t bits = uint64_t(value);
		// A small negative number in hexadecimal reads as its 32-bit pattern ("ffffffff").
		if (base == 16 && value < 0 && value >= INT32_MIN) {
			bits &= 0xffffffffu;
		}
		digits = String::num_uint64(bits, base, capitalize);
	} else {
		const uint64_t magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
		digits = String::num_uint64(magnitude, base, capitalize);
	}
	const bool negative = value < 0 && !p_conv.as_unsigned;
	return place_number(digits, negative, p_conv.show_sign, p_conv, p_conv.pad_with_zeros);
}

String float_conversion(const Variant &p_value, const Conversion &p_conv) {
	const double value = double(p_value);
	const bool finite = std::isfinite(value);
	const String digits = float_digits(std::fabs(value), p_conv.min_decimals);
	return place_number(digits, std::signbit(value), p_conv.show_sign, p_conv, p_conv.pad_with_zeros && finite);
}

String vector_conversion(const Variant &p_value, const Conversion &p_conv) {
	const int count = vector_size(p_value);
	// Integer vectors convert their components to float.
	const Vector4 vector = Vector4(p_value);
	String text = "(";
	for (int i = 0; i < count; i++) {
		if (i > 0) {
			text += ", ";
		}
		const double component = vector[i];
		const bool finite = std::isfinite(component);
		// Unlike %f, -0.0 shows no sign here.
		const String digits = float_digits(std::fabs(component), p_conv.min_decimals);
		text += place_number(digits, component < 0, false, p_conv, p_conv.pad_with_zeros && finite);
	}
	text += ")";
	return text;
}

// The character of %c, or the error text with r_failed set.
String character_conversion(const Variant &p_value, bool &r_failed) {
	r_failed = true;
	if (is_number(p_value)) {
		const int32_t code = int32_t(p_value);
		if (code < 0) {
			return "unsigned integer is lower than minimum";
		}
		if (code >= 0xd800 && code <= 0xdfff) {
			return "unsigned integer is invalid Unicode character";
		}
		if (code > 0x10ffff) {
			return "unsigned integer is greater than maximum";
		}
		r_failed = false;
		return String::chr(char32_t(code));
	}
	if (p_value.get_type() == Variant::STRING) {
		const String &text = *VariantInternal::get_string(&p_value);
		if (text.length() == 1) {
			r_failed = false;
			return text;
		}
	}
	return "%c requires number or single-character string";
}

} // namespace

String String::sprintf(const Array &p_values, bool *r_error) const {
	if (r_error != nullptr) {
		*r_error = true;
	}
	const FormatTexts &texts = format_texts();
	const int32_t value_count = p_values.size();
	const char32_t *format = get_data();
	const Size format_length = length();
	String output;
	int32_t value_index = 0;
	bool in_format = false;
	Conversion conv;

	for (Size i = 0; i < format_length; i++) {
		const char32_t c = format[i];
		if (!in_format) {
			if (c == '%') {
				in_format = true;
				conv = Conversion();
			} else {
				output += c;
			}
			continue;
		}

		switch (c) {
			case '%':
				output += c;
				in_format = false;
				break;
			case '+':
				conv.show_sign = true;
				break;
			case '-':
				conv.left_justified = true;
				conv.pad_with_zeros = false;
				break;
			case '.':
				if (conv.in_decimals) {
					return "too many decimal points in format";
				}
				conv.in_decimals = true;
				conv.min_decimals = 0;
				break;
			case 'u':
				conv.as_unsigned = true;
				break;
			case '0':
			case '1':
			case '2':
			case '3':
			case '4':
			case '5':
			case '6':
			case '7':
			case '8':
			case '9': {
				const int digit = int(c - '0');
				if (digit == 0 && !conv.in_decimals && conv.min_chars == 0) {
					if (conv.left_justified) {
						WARN_PRINT("'0' flag ignored with '-' flag in string format");
					} else {
						conv.pad_with_zeros = true;
					}
				} else if (conv.in_decimals) {
					conv.min_decimals = add_digit(conv.min_decimals, digit);
				} else {
					conv.min_chars = add_digit(conv.min_chars, digit);
				}
			} break;
			case '*': {
				if (value_index >= value_count) {
					return "not enough arguments for format string";
				}
				const Variant &value = p_values[value_index];
				if (!is_number(value) && vector_size(value) == 0) {
					return "* wants number or vector";
				}
				// Vectors have no integer form and give 0. A negative width pads nothing and
				// does not left-justify.
				if (conv.in_decimals) {
					conv.min_decimals = int32_t(value);
				} else {
					conv.min_chars = int32_t(value);
				}
				value_index++;
			} break;
			case 'd':
			case 'o':
			case 'x':
			case 'X':
			case 'f':
			case 'v':
			case 's':
			case 'c': {
				if (value_index >= value_count) {
					return "not enough arguments for format string";
				}
				const Variant &value = p_values[value_index];
				const bool uses_decimals = c == 'f' || c == 'v';
				if (conv.min_chars > MAX_CONVERSION_CHARS || (uses_decimals && conv.min_decimals > MAX_CONVERSION_CHARS)) {
					return TOO_LONG_ERROR;
				}
				String piece;
				if (c == 's') {
					piece = pad_text(value.stringify(), conv.min_chars, texts.space, conv.left_justified);
				} else if (c == 'c') {
					bool failed = false;
					const String character = character_conversion(value, failed);
					if (failed) {
						return character;
					}
					piece = pad_text(character, conv.min_chars, texts.space, conv.left_justified);
				} else if (c == 'v') {
					if (vector_size(value) == 0) {
						return "%v requires a vector type (Vector2/3/4/2i/3i/4i)";
					}
					piece = vector_conversion(value, conv);
				} else {
					if (!is_number(value)) {
						return "a number is required";
					}
					piece = c == 'f' ? float_conversion(value, conv) : integer_conversion(value, c, conv);
				}
				// A failed allocation leaves a piece short of its width or an output that did
				// not grow: an error, never a short text reported as success.
				const String::Size before = output.length();
				output += piece;
				if (piece.length() < conv.min_chars || output.length() != before + piece.length()) {
					return TOO_LONG_ERROR;
				}
				value_index++;
				in_format = false;
			} break;
			default:
				return "unsupported format character";
		}
	}

	if (in_format) {
		return "incomplete format";
	}
	if (value_index != value_count) {
		return "not all arguments converted during string formatting";
	}
	if (r_error != nullptr) {
		*r_error = false;
	}
	return output;
}

String String::format(const Variant &p_values, const String &p_placeholder) const {
	String new_string = *this;
	const Variant *values = &p_values;

	switch (p_values.get_type()) {
		case Variant::ARRAY: {
			const Array &array = *VariantInternal::get_array(values);
			const bool keyed = p_placeholder.contains_char('_');
			for (int32_t i = 0; i < array.size(); i++) {
				const Variant &element = array[i];
				if (element.get_type() == Variant::ARRAY) {
					const Array &pair = *VariantInternal::get_array(&element);
					if (pair.size() != 2) {
						ERR_PRINT("STRING.format Inner Array size != 2 ");
						continue;
					}
					new_string = new_string.replace(p_placeholder.replace("_", pair[0].stringify()), pair[1].stringify());
				} else if (keyed) {
					new_string = new_string.replace(p_placeholder.replace("_", String::num_int64(i)), element.stringify());
				} else {
					new_string = new_string.replace_first(p_placeholder, element.stringify());
				}
			}
		} break;
		case Variant::DICTIONARY: {
			const Dictionary &dictionary = *VariantInternal::get_dictionary(values);
			List<Variant> keys;
			dictionary.get_key_list(&keys);
			for (const Variant &key : keys) {
				new_string = new_string.replace(p_placeholder.replace("_", key.stringify()), dictionary[key].stringify());
			}
		} break;
		case Variant::OBJECT: {
			const Object *obj = p_values.get_live_object();
			ERR_FAIL_NULL_V(obj, new_string);
			List<PropertyInfo> properties;
			obj->get_property_list(&properties);
			for (const PropertyInfo &property : properties) {
				new_string = new_string.replace(p_placeholder.replace("_", property.name), obj->get(property.name).stringify());
			}
		} break;
		default:
			ERR_PRINT("Invalid type: use Array, Dictionary or Object.");
			break;
	}
	return new_string;
}

namespace vformat_internal {

String vformat(const String &p_format, const Variant *p_args, int p_count) {
	Array args;
	args.resize(p_count);
	for (int i = 0; i < p_count; i++) {
		args[i] = p_args[i];
	}
	bool error = false;
	const String formatted = p_format.sprintf(args, &error);
	ERR_FAIL_COND_V_MSG(error, String(), "Formatting error in string \"" + p_format + "\": " + formatted + ".");
	return formatted;
}

} // namespace vformat_internal
