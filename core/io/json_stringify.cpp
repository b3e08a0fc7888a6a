// JSON's writer. The text goes into one buffer passed down the recursion, grown by doubling
// and cut to its length once at the end: a large document costs a few reallocations rather
// than a temporary and a resize per value. Numbers are written straight into it. Containers
// on the current path are kept in a list of their shared bodies: a container that holds itself
// is written as a marker string instead of recursing forever, while the same container met
// twice side by side is simply written twice.

#include "core/io/json.h"

#include "core/math/math_funcs.h"
#include "core/os/error_macros.h"
#include "core/string/ustring.h"
#include "core/templates/local_vector.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_internal.h"

#include <charconv>
#include <cmath>
#include <cstring>

// The text being written: the String's storage used as a buffer, with room beyond the
// characters written so far.
struct JSON::StringifyBuffer {
	String &out;
	char32_t *chars = nullptr;
	int64_t length = 0;
	int64_t capacity = 0;
	bool failed = false; // The text could not grow (reported); the rest is dropped.
	// The containers being written, outermost first: one met again inside itself is a cycle.
	// The path is as short as the nesting, so a scan beats hashing every container.
	LocalVector<const void *> path;

	explicit StringifyBuffer(String &r_out) :
		out(r_out) {}

	// Room for p_count more characters; false once the text cannot grow.
	bool reserve(int64_t p_count) {
		if (likely(length + p_count <= capacity)) {
			return true;
		}
		if (failed) {
			return false;
		}
		int64_t new_capacity = capacity < 256 ? 256 : capacity * 2;
		while (new_capacity < length + p_count) {
			new_capacity *= 2;
		}
		if (out.resize(new_capacity) != OK) {
			failed = true;
			return false;
		}
		chars = out.ptrw();
		capacity = new_capacity;
		return true;
	}

	bool on_path(const void *p_container) const {
		for (const void *container : path) {
			if (container == p_container) {
				return true;
			}
		}
		return false;
	}

	void append(char32_t p_char) {
		if (reserve(1)) {
			chars[length++] = p_char;
		}
	}

	void append(const char *p_text) {
		const int64_t count = int64_t(strlen(p_text));
		if (reserve(count)) {
			for (int64_t i = 0; i < count; i++) {
				chars[length + i] = char32_t(uint8_t(p_text[i]));
			}
			length += count;
		}
	}

	void append(const char32_t *p_text, int64_t p_count) {
		if (p_count > 0 && reserve(p_count)) {
			memcpy(chars + length, p_text, size_t(p_count) * sizeof(char32_t));
			length += p_count;
		}
	}

	void append(const String &p_text) { append(p_text.get_data(), p_text.length()); }

	// Cuts the String to the text written and terminates it.
	void finish() {
		if (capacity == 0) {
			return;
		}
		if (out.resize(length + 1) != OK) {
			return;
		}
		out.ptrw()[length] = 0;
	}
};

namespace {

void json_write_indent(JSON::StringifyBuffer &r_out, const String &p_indent, int32_t p_count) {
	for (int32_t i = 0; i < p_count; i++) {
		r_out.append(p_indent);
	}
}

// Pretty text breaks the line after each element; compact text has no whitespace at all.
void json_write_line_end(JSON::StringifyBuffer &r_out, bool p_pretty) {
	if (p_pretty) {
		r_out.append('\n');
	}
}

// Whether json_escape would change the character.
bool json_needs_escape(char32_t p_char) {
	return p_char < 32 || p_char == '"' || p_char == '\\';
}

// Most texts need no escape: those are copied into the output with their quotes in one step
// instead of through an escaped temporary.
void json_write_quoted(JSON::StringifyBuffer &r_out, const String &p_text) {
	const char32_t *chars = p_text.get_data();
	const int64_t length = p_text.length();
	for (int64_t i = 0; i < length; i++) {
		if (json_needs_escape(chars[i])) {
			r_out.append('"');
			r_out.append(p_text.json_escape());
			r_out.append('"');
			return;
		}
	}
	if (!r_out.reserve(length + 2)) {
		return;
	}
	r_out.chars[r_out.length] = '"';
	memcpy(r_out.chars + r_out.length + 1, chars, size_t(length) * sizeof(char32_t));
	r_out.chars[r_out.length + length + 1] = '"';
	r_out.length += length + 2;
}

// The ASCII characters as code points.
void json_write_ascii(JSON::StringifyBuffer &r_out, const char *p_text, int64_t p_count) {
	if (!r_out.reserve(p_count)) {
		return;
	}
	for (int64_t i = 0; i < p_count; i++) {
		r_out.chars[r_out.length + i] = char32_t(uint8_t(p_text[i]));
	}
	r_out.length += p_count;
}

// The signed decimal text of the integer.
void json_write_int(JSON::StringifyBuffer &r_out, int64_t p_value) {
	char digits[24];
	int32_t count = 0;
	// Negated as unsigned: the smallest value has no positive counterpart.
	uint64_t magnitude = p_value < 0 ? 0 - uint64_t(p_value) : uint64_t(p_value);
	do {
		digits[count++] = char('0' + magnitude % 10);
		magnitude /= 10;
	} while (magnitude != 0);
	if (p_value < 0) {
		digits[count++] = '-';
	}
	if (!r_out.reserve(count)) {
		return;
	}
	for (int32_t i = 0; i < count; i++) {
		r_out.chars[r_out.length + i] = char32_t(digits[count - 1 - i]);
	}
	r_out.length += count;
}

// A float as String::num writes it with 14 (or 17) significant digits: fixed notation with that
// many decimals less the integer digits beyond the first (at least 1, at most 32), trailing zeros
// dropped but one digit kept after the point. A whole number, the most common float in data,
// needs no formatting at all: its decimals are all zero.
void json_write_float(JSON::StringifyBuffer &r_out, double p_value, bool p_full_precision) {
	if (p_value == 0.0) {
		json_write_ascii(r_out, "0.0", 3);
		return;
	}
	if (std::isnan(p_value) || std::isinf(p_value)) {
		r_out.append(String::num(p_value));
		return;
	}
	constexpr double two_63 = 9223372036854775808.0;
	if (p_value > -two_63 && p_value < two_63 && double(int64_t(p_value)) == p_value) {
		json_write_int(r_out, int64_t(p_value));
		json_write_ascii(r_out, ".0", 2);
		return;
	}
	int32_t decimals = (p_full_precision ? 17 : 14) - int32_t(std::floor(std::log10(std::fabs(p_value))));
	decimals = decimals < 1 ? 1 : (decimals > 32 ? 32 : decimals);
	// Correctly rounded like the C library's "%.*f": the digits of the exact binary value.
	char text[360];
	const std::to_chars_result written = std::to_chars(text, text + sizeof(text), p_value, std::chars_format::fixed, decimals);
	if (written.ec != std::errc()) {
		r_out.append(String::num(p_value, decimals));
		return;
	}
	int64_t end = written.ptr - text;
	while (end > 1 && text[end - 1] == '0') {
		end--;
	}
	if (text[end - 1] == '.') {
		text[end++] = '0';
	}
	json_write_ascii(r_out, text, end);
}

} // namespace

void JSON::_stringify_array(StringifyBuffer &r_out, const Array &p_array, const String &p_indent, int32_t p_cur_indent, bool p_sort_keys, bool p_full_precision) {
	if (p_array.is_empty()) {
		r_out.append("[]");
		return;
	}
	if (r_out.on_path(p_array.id())) {
		ERR_PRINT("Converting circular structure to JSON.");
		r_out.append("\"[...]\"");
		return;
	}
	const bool pretty = !p_indent.is_empty();
	r_out.path.push_back(p_array.id());
	r_out.append('[');
	json_write_line_end(r_out, pretty);
	bool first = true;
	for (const Variant &element : p_array) {
		if (!first) {
			r_out.append(',');
			json_write_line_end(r_out, pretty);
		}
		first = false;
		json_write_indent(r_out, p_indent, p_cur_indent + 1);
		_stringify(r_out, element, p_indent, p_cur_indent + 1, p_sort_keys, p_full_precision);
	}
	json_write_line_end(r_out, pretty);
	json_write_indent(r_out, p_indent, p_cur_indent);
	r_out.append(']');
	r_out.path.resize(r_out.path.size() - 1);
}

void JSON::_stringify_dictionary(StringifyBuffer &r_out, const Dictionary &p_dict, const String &p_indent, int32_t p_cur_indent, bool p_sort_keys, bool p_full_precision) {
	if (r_out.on_path(p_dict.id())) {
		ERR_PRINT("Converting circular structure to JSON.");
		r_out.append("\"{...}\"");
		return;
	}
	const bool pretty = !p_indent.is_empty();
	r_out.path.push_back(p_dict.id());
	r_out.append('{');
	json_write_line_end(r_out, pretty);
	bool first = true;
	const auto write_entry = [&](const Variant &p_key, const Variant *p_value) {
		if (!first) {
			r_out.append(',');
			json_write_line_end(r_out, pretty);
		}
		first = false;
		json_write_indent(r_out, p_indent, p_cur_indent + 1);
		if (p_key.get_type() == Variant::STRING) {
			json_write_quoted(r_out, *VariantInternal::get_string(&p_key));
		} else {
			json_write_quoted(r_out, String(p_key));
		}
		r_out.append(':');
		if (pretty) {
			r_out.append(' ');
		}
		_stringify(r_out, p_value != nullptr ? *p_value : Variant(), p_indent, p_cur_indent + 1, p_sort_keys, p_full_precision);
	};
	if (p_sort_keys) {
		Array keys = p_dict.keys();
		keys.sort();
		for (const Variant &key : keys) {
			write_entry(key, &p_dict[key]);
		}
	} else if (!p_dict.is_typed_key()) {
		// Walked in place: listing the keys and values as Arrays would cost four allocations
		// per dictionary, more than the lookups of the walk.
		for (const Variant *key = p_dict.next(); key != nullptr; key = p_dict.next(key)) {
			write_entry(*key, p_dict.getptr(*key));
		}
	} else {
		// Typed keys are listed instead: the walk checks each key against the type, and one it
		// now refuses (a freed object) would end it early.
		const Array keys = p_dict.keys();
		const Array values = p_dict.values();
		for (int32_t i = 0; i < keys.size(); i++) {
			write_entry(keys[i], &values[i]);
		}
	}
	json_write_line_end(r_out, pretty);
	json_write_indent(r_out, p_indent, p_cur_indent);
	r_out.append('}');
	r_out.path.resize(r_out.path.size() - 1);
}

void JSON::_stringify(StringifyBuffer &r_out, const Variant &p_var, const String &p_indent, int32_t p_cur_indent, bool p_sort_keys, bool p_full_precision) {
	if (p_cur_indent > MAX_RECURSION_DEPTH) {
		ERR_PRINT("JSON structure is too deep. Bailing.");
		r_out.append("...");
		return;
	}
	switch (p_var.get_type()) {
		case Variant::NIL:
			json_write_ascii(r_out, "null", 4);
			return;
		case Variant::BOOL:
			if (*VariantInternal::get_bool(&p_var)) {
				json_write_ascii(r_out, "true", 4);
			} else {
				json_write_ascii(r_out, "false", 5);
			}
			return;
		case Variant::INT:
			json_write_int(r_out, *VariantInternal::get_int(&p_var));
			return;
		case Variant::FLOAT:
			json_write_float(r_out, *VariantInternal::get_float(&p_var), p_full_precision);
			return;
		case Variant::ARRAY:
			_stringify_array(r_out, *VariantInternal::get_array(&p_var), p_indent, p_cur_indent, p_sort_keys, p_full_precision);
			return;
		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
		case Variant::PACKED_FLOAT32_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY:
		case Variant::PACKED_STRING_ARRAY:
			_stringify_array(r_out, Array(p_var), p_indent, p_cur_indent, p_sort_keys, p_full_precision);
			return;
		case Variant::DICTIONARY:
			_stringify_dictionary(r_out, *VariantInternal::get_dictionary(&p_var), p_indent, p_cur_indent, p_sort_keys, p_full_precision);
			return;
		case Variant::STRING:
			json_write_quoted(r_out, *VariantInternal::get_string(&p_var));
			return;
		default:
			json_write_quoted(r_out, String(p_var));
			return;
	}
}

String JSON::stringify(const Variant &p_var, const String &p_indent, bool p_sort_keys, bool p_full_precision) {
	String out;
	StringifyBuffer buffer(out);
	_stringify(buffer, p_var, p_indent, 0, p_sort_keys, p_full_precision);
	buffer.finish();
	return out;
}
