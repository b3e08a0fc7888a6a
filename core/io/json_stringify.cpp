// JSON's writer. The text is built by appending to one String passed down the recursion, so
// a large document costs one growing buffer rather than a temporary per value. Containers on
// the current path are kept in a set of their shared bodies: a container that holds itself
// is written as a marker string instead of recursing forever, while the same container met
// twice side by side is simply written twice.

#include "core/io/json.h"

#include "core/math/math_funcs.h"
#include "core/os/error_macros.h"
#include "core/string/ustring.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <cmath>
#include <cstring>

namespace {

void json_write_indent(String &r_out, const String &p_indent, int32_t p_count) {
	for (int32_t i = 0; i < p_count; i++) {
		r_out += p_indent;
	}
}

// Whether json_escape would change the character.
bool json_needs_escape(char32_t p_char) {
	return p_char < 32 || p_char == '"' || p_char == '\\';
}

// Most texts need no escape: those are copied into the output with their quotes in one step
// instead of through an escaped temporary and three appends.
void json_write_quoted(String &r_out, const String &p_text) {
	const char32_t *chars = p_text.get_data();
	const int64_t length = p_text.length();
	for (int64_t i = 0; i < length; i++) {
		if (json_needs_escape(chars[i])) {
			r_out += "\"";
			r_out += p_text.json_escape();
			r_out += "\"";
			return;
		}
	}
	const int64_t at = r_out.length();
	if (r_out.resize(at + length + 3) != OK) {
		return;
	}
	char32_t *w = r_out.ptrw() + at;
	w[0] = '"';
	memcpy(w + 1, chars, size_t(length) * sizeof(char32_t));
	w[length + 1] = '"';
	w[length + 2] = 0;
}

// The signed decimal text of the integer, written straight into the output.
void json_write_int(String &r_out, int64_t p_value) {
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
	const int64_t at = r_out.length();
	if (r_out.resize(at + count + 1) != OK) {
		return;
	}
	char32_t *w = r_out.ptrw() + at;
	for (int32_t i = 0; i < count; i++) {
		w[i] = char32_t(digits[count - 1 - i]);
	}
	w[count] = 0;
}

String json_float_text(double p_value, bool p_full_precision) {
	if (p_value == 0.0) {
		return "0.0";
	}
	if (std::isnan(p_value) || std::isinf(p_value)) {
		return String::num(p_value);
	}
	int32_t decimals = (p_full_precision ? 17 : 14) - int32_t(std::floor(std::log10(std::fabs(p_value))));
	decimals = decimals < 1 ? 1 : decimals;
	return String::num(p_value, decimals);
}

} // namespace

void JSON::_stringify(String &r_out, const Variant &p_var, const String &p_indent, int32_t p_cur_indent, bool p_sort_keys, HashSet<const void *> &r_markers, bool p_full_precision) {
	if (p_cur_indent > MAX_RECURSION_DEPTH) {
		ERR_PRINT("JSON structure is too deep. Bailing.");
		r_out += "...";
		return;
	}
	const char *colon = p_indent.is_empty() ? ":" : ": ";
	const char *end_statement = p_indent.is_empty() ? "" : "\n";

	switch (p_var.get_type()) {
		case Variant::NIL:
			r_out += "null";
			return;
		case Variant::BOOL:
			r_out += bool(p_var) ? "true" : "false";
			return;
		case Variant::INT:
			json_write_int(r_out, int64_t(p_var));
			return;
		case Variant::FLOAT:
			r_out += json_float_text(double(p_var), p_full_precision);
			return;
		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
		case Variant::PACKED_FLOAT32_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY:
		case Variant::PACKED_STRING_ARRAY:
		case Variant::ARRAY: {
			const Array a = p_var;
			if (a.is_empty()) {
				r_out += "[]";
				return;
			}
			if (r_markers.has(a.id())) {
				ERR_PRINT("Converting circular structure to JSON.");
				r_out += "\"[...]\"";
				return;
			}
			r_markers.insert(a.id());
			r_out += "[";
			r_out += end_statement;
			for (int32_t i = 0; i < a.size(); i++) {
				if (i > 0) {
					r_out += ",";
					r_out += end_statement;
				}
				json_write_indent(r_out, p_indent, p_cur_indent + 1);
				_stringify(r_out, a[i], p_indent, p_cur_indent + 1, p_sort_keys, r_markers, p_full_precision);
			}
			r_out += end_statement;
			json_write_indent(r_out, p_indent, p_cur_indent);
			r_out += "]";
			r_markers.erase(a.id());
			return;
		}
		case Variant::DICTIONARY: {
			const Dictionary d = p_var;
			if (r_markers.has(d.id())) {
				ERR_PRINT("Converting circular structure to JSON.");
				r_out += "\"{...}\"";
				return;
			}
			r_markers.insert(d.id());
			r_out += "{";
			r_out += end_statement;
			Array keys = d.keys();
			if (p_sort_keys) {
				keys.sort();
			}
			// In insertion order the values come as a list of their own, so that no key is
			// looked up again; sorted keys are each looked up (and the list is unused).
			const Array values = p_sort_keys ? keys : d.values();
			bool first = true;
			for (int32_t i = 0; i < keys.size(); i++) {
				if (!first) {
					r_out += ",";
					r_out += end_statement;
				}
				first = false;
				json_write_indent(r_out, p_indent, p_cur_indent + 1);
				json_write_quoted(r_out, String(keys[i]));
				r_out += colon;
				const Variant &value = p_sort_keys ? d[keys[i]] : values[i];
				_stringify(r_out, value, p_indent, p_cur_indent + 1, p_sort_keys, r_markers, p_full_precision);
			}
			r_out += end_statement;
			json_write_indent(r_out, p_indent, p_cur_indent);
			r_out += "}";
			r_markers.erase(d.id());
			return;
		}
		default:
			json_write_quoted(r_out, String(p_var));
			return;
	}
}

String JSON::stringify(const Variant &p_var, const String &p_indent, bool p_sort_keys, bool p_full_precision) {
	HashSet<const void *> markers;
	String out;
	_stringify(out, p_var, p_indent, 0, p_sort_keys, markers, p_full_precision);
	return out;
}
