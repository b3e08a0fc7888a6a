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

namespace {

void json_write_indent(String &r_out, const String &p_indent, int32_t p_count) {
	for (int32_t i = 0; i < p_count; i++) {
		r_out += p_indent;
	}
}

void json_write_quoted(String &r_out, const String &p_text) {
	r_out += "\"";
	r_out += p_text.json_escape();
	r_out += "\"";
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
			r_out += String::num_int64(int64_t(p_var));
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
				_stringify(r_out, d[keys[i]], p_indent, p_cur_indent + 1, p_sort_keys, r_markers, p_full_precision);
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
