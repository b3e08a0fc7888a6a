// JSON's writer. The text goes into one buffer passed down the recursion, grown by doubling
// and cut to its length once at the end: a large document costs a few reallocations rather
// than a temporary and a resize per value. Numbers are written straight into it, and a
// dictionary in insertion order is walked in place rather than listed into key and value
// arrays. Containers on the current path are kept by their shared bodies: a container that
// holds itself is written as a marker string instead of recursing forever, while the same
// container met twice side by side is simply written twice. The path is a stack searched
// from the bottom, since real documents are shallow; only the levels beyond the first few
// go into a hash set as well, so that very deep nesting is not searched element by element.

#include "core/io/json.h"

#include "core/math/math_funcs.h"
#include "core/os/error_macros.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/local_vector.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_internal.h"

#include <charconv>
#include <cmath>
#include <cstring>

// The text being written: the String's storage used as a buffer, with room beyond the
// characters written so far. Also the settings of the stringify and the containers on the
// current path.
struct JSON::StringifyBuffer {
	String &out;
	char32_t *chars = nullptr;
	int64_t length = 0;
	int64_t capacity = 0;
	bool failed = false; // The text could not grow (reported); the rest is dropped.

	const String &indent;
	const bool sort_keys;
	const bool full_precision;

	// The bodies of the containers being written, outermost first; those past the first
	// PATH_SCAN_DEPTH levels are also in deep_path.
	static constexpr uint32_t PATH_SCAN_DEPTH = 16;
	LocalVector<const void *> path;
	HashSet<const void *> deep_path;

	StringifyBuffer(String &r_out, const String &p_indent, bool p_sort_keys, bool p_full_precision) :
		out(r_out), indent(p_indent), sort_keys(p_sort_keys), full_precision(p_full_precision) {}

	// Puts the container on the path; false when it is already there (it holds itself).
	bool enter(const void *p_id) {
		const uint32_t scanned = path.size() < PATH_SCAN_DEPTH ? path.size() : PATH_SCAN_DEPTH;
		for (uint32_t i = 0; i < scanned; i++) {
			if (path[i] == p_id) {
				return false;
			}
		}
		if (path.size() > PATH_SCAN_DEPTH && deep_path.has(p_id)) {
			return false;
		}
		if (path.size() >= PATH_SCAN_DEPTH) {
			deep_path.insert(p_id);
		}
		path.push_back(p_id);
		return true;
	}

	// Takes the innermost container off the path.
	void leave() {
		DEV_ASSERT(!path.is_empty());
		if (path.size() > PATH_SCAN_DEPTH) {
			deep_path.erase(path[path.size() - 1]);
		}
		path.resize(path.size() - 1);
	}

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
	if (p_indent.is_empty()) {
		return; // Compact text: nothing to repeat for every value.
	}
	for (int32_t i = 0; i < p_count; i++) {
		r_out.append(p_indent);
	}
}

// Whether json_escape would change the character.
bool json_needs_escape(char32_t p_char) {
	return p_char < 32 || p_char == '"' || p_char == '\\';
}

// The escape of one character that needs one, as String::json_escape writes it: the short
// forms for backspace, tab, newline, form feed and carriage return, \u00XX for the other
// control characters.
void json_write_escape(JSON::StringifyBuffer &r_out, char32_t p_char) {
	char32_t escape[6] = { '\\', p_char, 0, 0, 0, 0 };
	int64_t count = 2;
	switch (p_char) {
		case '"':
		case '\\':
			break;
		case '\b':
			escape[1] = 'b';
			break;
		case '\t':
			escape[1] = 't';
			break;
		case '\n':
			escape[1] = 'n';
			break;
		case '\f':
			escape[1] = 'f';
			break;
		case '\r':
			escape[1] = 'r';
			break;
		default: {
			static const char hex[] = "0123456789abcdef";
			escape[1] = 'u';
			escape[2] = '0';
			escape[3] = '0';
			escape[4] = char32_t(hex[(p_char >> 4) & 0xF]);
			escape[5] = char32_t(hex[p_char & 0xF]);
			count = 6;
		} break;
	}
	r_out.append(escape, count);
}

// Quoted and escaped straight into the output: the runs between escapes are copied whole,
// and no escaped temporary is made.
void json_write_quoted(JSON::StringifyBuffer &r_out, const String &p_text) {
	const char32_t *chars = p_text.get_data();
	const int64_t length = p_text.length();
	if (!r_out.reserve(length + 2)) {
		return;
	}
	r_out.chars[r_out.length++] = '"';
	int64_t run_start = 0;
	for (int64_t i = 0; i < length; i++) {
		if (likely(!json_needs_escape(chars[i]))) {
			continue;
		}
		r_out.append(chars + run_start, i - run_start);
		json_write_escape(r_out, chars[i]);
		run_start = i + 1;
	}
	r_out.append(chars + run_start, length - run_start);
	r_out.append('"');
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

void JSON::_stringify(StringifyBuffer &r_out, const Variant &p_var, int32_t p_cur_indent) {
	if (p_cur_indent > MAX_RECURSION_DEPTH) {
		ERR_PRINT("JSON structure is too deep. Bailing.");
		r_out.append("...");
		return;
	}
	const String &indent = r_out.indent;
	const bool pretty = !indent.is_empty();

	switch (p_var.get_type()) {
		case Variant::NIL:
			json_write_ascii(r_out, "null", 4);
			return;
		case Variant::BOOL:
			if (bool(p_var)) {
				json_write_ascii(r_out, "true", 4);
			} else {
				json_write_ascii(r_out, "false", 5);
			}
			return;
		case Variant::INT:
			json_write_int(r_out, int64_t(p_var));
			return;
		case Variant::FLOAT:
			json_write_float(r_out, double(p_var), r_out.full_precision);
			return;
		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
		case Variant::PACKED_FLOAT32_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY:
		case Variant::PACKED_STRING_ARRAY:
		case Variant::ARRAY: {
			// An ARRAY is read in place; the packed arrays are converted to one.
			const Array converted = p_var.get_type() == Variant::ARRAY ? Array() : Array(p_var);
			const Array &a = p_var.get_type() == Variant::ARRAY ? *VariantInternal::get_array(&p_var) : converted;
			if (a.is_empty()) {
				json_write_ascii(r_out, "[]", 2);
				return;
			}
			if (!r_out.enter(a.id())) {
				ERR_PRINT("Converting circular structure to JSON.");
				r_out.append("\"[...]\"");
				return;
			}
			r_out.append('[');
			if (pretty) {
				r_out.append('\n');
			}
			bool first = true;
			for (const Variant &element : a) {
				if (!first) {
					r_out.append(',');
					if (pretty) {
						r_out.append('\n');
					}
				}
				first = false;
				json_write_indent(r_out, indent, p_cur_indent + 1);
				_stringify(r_out, element, p_cur_indent + 1);
			}
			if (pretty) {
				r_out.append('\n');
			}
			json_write_indent(r_out, indent, p_cur_indent);
			r_out.append(']');
			r_out.leave();
			return;
		}
		case Variant::DICTIONARY: {
			const Dictionary &d = *VariantInternal::get_dictionary(&p_var);
			if (!r_out.enter(d.id())) {
				ERR_PRINT("Converting circular structure to JSON.");
				r_out.append("\"{...}\"");
				return;
			}
			r_out.append('{');
			if (pretty) {
				r_out.append('\n');
			}
			bool first = true;
			// One member; the value is written by the recursion.
			auto write_member = [&](const Variant &p_key, const Variant &p_value) {
				if (!first) {
					r_out.append(',');
					if (pretty) {
						r_out.append('\n');
					}
				}
				first = false;
				json_write_indent(r_out, indent, p_cur_indent + 1);
				if (p_key.get_type() == Variant::STRING) {
					json_write_quoted(r_out, *VariantInternal::get_string(&p_key));
				} else {
					json_write_quoted(r_out, String(p_key));
				}
				r_out.append(':');
				if (pretty) {
					r_out.append(' ');
				}
				_stringify(r_out, p_value, p_cur_indent + 1);
			};
			if (r_out.sort_keys) {
				Array keys = d.keys();
				keys.sort();
				for (int32_t i = 0; i < keys.size(); i++) {
					write_member(keys[i], d[keys[i]]);
				}
			} else {
				// Walked in place, as arrays are: the writer only reads. (A container that an
				// object's own text conversion changes while it is written is not supported by
				// either walk.)
				for (const HashMapElement<Variant, Variant> *entry = d.front_entry(); entry != nullptr; entry = entry->next) {
					write_member(entry->key, entry->value);
				}
			}
			if (pretty) {
				r_out.append('\n');
			}
			json_write_indent(r_out, indent, p_cur_indent);
			r_out.append('}');
			r_out.leave();
			return;
		}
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
	StringifyBuffer buffer(out, p_indent, p_sort_keys, p_full_precision);
	_stringify(buffer, p_var, 0);
	buffer.finish();
	return out;
}
