// The text value writer: every Variant in the form the text value parser reads back. Output
// goes piece by piece to the caller's store callback, so savers can stream into a file and
// `write_to_text` can append to one String. Dictionary keys are written sorted so that a
// saved file does not change with insertion order.
//
// Floats are written with the fewest significant digits (at least six, in the "%g" layout)
// that read back as the same double: six digits alone lose data (1234567 would come back as
// 1234570), while everything that six digits already wrote exactly keeps its old text.
// Components of the 32-bit math types only need to come back as the same float.
// Containers and objects deeper than 100 levels are cut with a report, so a value that holds
// itself cannot recurse forever.

#include "core/variant/variant_parser.h"

#include "core/object/class_db.h"
#include "core/os/error_macros.h"
#include "core/string/node_path.h"
#include "core/templates/rid.h"
#include "core/templates/sort_array.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_internal.h"
#include "core/variant/vformat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Declared ahead of its body because vp_write_shortest calls it first. It expects a finite,
// nonzero value: vp_write_shortest has already answered zero, nan and both infinities by then.
String vp_write_layout(double p_value, int32_t p_precision);

// p_single: the value came from a 32-bit float and only has to read back as that float, so
// 0.1f stays "0.1" instead of the nine digits of its widened double.
String vp_write_shortest(double p_value, bool p_single) {
	if (p_value == 0.0) {
		return "0";
	}
	// This has to come before the search below: nan compares unequal to everything, itself
	// included, so no precision would ever pass the read-back test.
	if (std::isnan(p_value)) {
		return "nan";
	}
	if (std::isinf(p_value)) {
		return p_value > 0 ? "inf" : "inf_neg";
	}
	// Seventeen digits identify every double and the reader rounds correctly, so the search
	// ends there at the latest; the laid-out text itself is what gets read back.
	String text;
	// 1234567 is laid out at six digits as "1.23457e+06", which reads back as 1234570 and fails;
	// at seven digits it becomes "1234567" and is returned. 0.1 already passes at six.
	for (int32_t precision = 6; precision < 17; precision++) {
		text = vp_write_layout(p_value, precision);
		const double back = text.to_float();
		// The comparison is made in the width of the source. Widened to double, 0.1f is about
		// 0.100000001, so "0.1" would fail as a double but matches once both sides are narrowed to
		// float.
		if (p_single ? float(back) == float(p_value) : back == p_value) {
			return text;
		}
	}
	// Reached when sixteen digits are still not enough, as for the sum 0.1 + 0.2, which needs
	// "0.30000000000000004". No read-back test is needed here.
	return vp_write_layout(p_value, 17);
}

// Has snprintf do the rounding in scientific form, then takes the digits and the exponent apart
// and sets them out again. The sign, the digits without trailing zeros and the decimal exponent
// are all that the later steps use.
String vp_write_layout(double p_value, int32_t p_precision) {
	char scientific[64];
	// "%e" puts one digit before the point and the given number after it, so asking for one less
	// gives p_precision significant digits in total.
	snprintf(scientific, sizeof(scientific), "%.*e", int(p_precision - 1), p_value);

	// Lay the digits out as "%g" would with this precision: plain unless the exponent is
	// below -4 or reaches the precision; no trailing zeros, no trailing point.
	const char *c = scientific;
	const bool negative = *c == '-';
	if (negative) {
		c++;
	}
	char digits[32];
	int32_t count = 0;
	// Only digits are kept, so whatever separator snprintf puts after the first one is dropped.
	// The loop stops on the 'e', where the exponent is then read. The cap of 25 keeps the writes
	// inside the buffer; callers here ask for 17 digits at most.
	for (; *c != 'e' && *c != 0; c++) {
		if (*c >= '0' && *c <= '9' && count < 25) {
			digits[count++] = *c;
		}
	}
	const int32_t exponent = *c == 'e' ? int32_t(atoi(c + 1)) : 0;
	// Stops at one digit, so digits[0] is always there for the layouts below. 1200 at six digits
	// arrives as "120000" and leaves as "12"; its exponent, 3, still holds the magnitude.
	while (count > 1 && digits[count - 1] == '0') {
		count--;
	}
	char out[96];
	int32_t o = 0;
	if (negative) {
		out[o++] = '-';
	}
	// The test uses the requested precision, not the trimmed digit count. At six digits 100000 has
	// exponent 5 and stays plain, while 1000000 has exponent 6 and becomes "1e+06".
	if (exponent < -4 || exponent >= p_precision) {
		out[o++] = digits[0];
		if (count > 1) {
			out[o++] = '.';
			for (int32_t i = 1; i < count; i++) {
				out[o++] = digits[i];
			}
		}
		// The sign is written separately and the exponent padded to at least two digits, so
		// 0.000015 gives "1.5e-05". This snprintf also ends the string, which is why the branch
		// can return without adding a terminator.
		snprintf(out + o, sizeof(out) - size_t(o), "e%c%02d", exponent < 0 ? '-' : '+', int(exponent < 0 ? -exponent : exponent));
		return String(out);
	}
	if (exponent < 0) {
		out[o++] = '0';
		out[o++] = '.';
		// Writes the zeros between the point and the first digit, one fewer than the size of the
		// exponent. For 0.00012 the exponent is -4, so three zeros go before "12".
		for (int32_t i = -1; i > exponent; i--) {
			out[o++] = '0';
		}
		for (int32_t i = 0; i < count; i++) {
			out[o++] = digits[i];
		}
	} else {
		for (int32_t i = 0; i <= exponent; i++) {
			// Positions past the trimmed digits are filled with zeros again: digits "12" with
			// exponent 3 give "1200". Without this, dropping the trailing zeros would change the
			// magnitude of whole numbers.
			out[o++] = i < count ? digits[i] : '0';
		}
		if (count > exponent + 1) {
			out[o++] = '.';
			for (int32_t i = exponent + 1; i < count; i++) {
				out[o++] = digits[i];
			}
		}
	}
	out[o] = 0;
	return String(out);
}

} // namespace

String float_to_value_text(double p_value) {
	return vp_write_shortest(p_value, false);
}

// Turns back the three words that vp_write_shortest uses for values without digits. The spellings
// in the two functions have to change together, or saved infinities and nans no longer read back.
double float_from_value_word(const String &p_word) {
	if (p_word == "inf") {
		return INFINITY;
	}
	if (p_word == "inf_neg") {
		return -INFINITY;
	}
	if (p_word == "nan") {
		return NAN;
	}
	return -1.0;
}

bool DictionaryKeyOrder::operator()(const Variant &p_a, const Variant &p_b) const {
	const bool a_text = p_a.get_type() == Variant::STRING || p_a.get_type() == Variant::STRING_NAME;
	const bool b_text = p_b.get_type() == Variant::STRING || p_b.get_type() == Variant::STRING_NAME;
	// String and StringName keys are compared by their text, so a dictionary that mixes them gets
	// one alphabetical order: &"a" sorts before "b". Other pairs use Variant's own ordering.
	if (a_text && b_text) {
		return String(p_a) < String(p_b);
	}
	return p_a < p_b;
}

namespace {

// Puts a backslash before backslashes and double quotes only, so a"b becomes a\"b. Line breaks and
// other characters pass through as they are, which keeps multi-line strings readable in a saved
// file.
String vp_write_escape_quotes(const String &p_text) {
	String out;
	const char32_t *s = p_text.ptr();
	for (int64_t i = 0; i < p_text.length(); i++) {
		if (s[i] == '\\' || s[i] == '"') {
			out += char32_t('\\');
		}
		out += s[i];
	}
	return out;
}

String vp_write_num(double p_value) {
	return float_to_value_text(p_value);
}

String vp_write_int(int64_t p_value) {
	return String::num_int64(p_value);
}

// Binds the store callback to its user pointer, so the writer can emit a piece with one call. The
// callback is called without a null check, so one must be given; ud is only handed on.
struct VpWriteOut {
	VariantWriter::StoreTextCallback func;
	void *ud;
	void operator()(const String &p_text) const { func(ud, p_text); }
};

// real_t may be 32 or 64 bits wide depending on the build, so the read-back width is chosen from
// its size. Testing a 32-bit value as a double would bring out the extra digits of its widening.
String vp_write_real(real_t p_value) {
	return vp_write_shortest(double(p_value), sizeof(real_t) == sizeof(float));
}

String vp_write_join_reals(std::initializer_list<real_t> p_values) {
	String out;
	bool first = true;
	for (real_t v : p_values) {
		if (!first) {
			out += ", ";
		}
		first = false;
		out += vp_write_real(v);
	}
	return out;
}

String vp_write_join_ints(std::initializer_list<int64_t> p_values) {
	String out;
	bool first = true;
	for (int64_t v : p_values) {
		if (!first) {
			out += ", ";
		}
		first = false;
		out += vp_write_int(v);
	}
	return out;
}

const char VP_WRITE_B64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each three bytes become four characters of six bits each. At the end, absent bytes count as zero
// bits in the chunk and their characters are replaced by '='. The bytes 1 and 2 form the chunk
// 0x010200, whose groups 0, 16 and 8 give "AQI=".
String vp_write_base64(const PackedByteArray &p_bytes) {
	String out;
	const uint8_t *b = p_bytes.ptr();
	const int64_t n = p_bytes.size();
	for (int64_t i = 0; i < n; i += 3) {
		const uint32_t chunk = (uint32_t(b[i]) << 16) | (i + 1 < n ? uint32_t(b[i + 1]) << 8 : 0u) | (i + 2 < n ? uint32_t(b[i + 2]) : 0u);
		out += char32_t(VP_WRITE_B64[(chunk >> 18) & 63]);
		out += char32_t(VP_WRITE_B64[(chunk >> 12) & 63]);
		out += i + 1 < n ? char32_t(VP_WRITE_B64[(chunk >> 6) & 63]) : char32_t('=');
		out += i + 2 < n ? char32_t(VP_WRITE_B64[chunk & 63]) : char32_t('=');
	}
	return out;
}

// The text that stands for a resource: the caller's, else a reference to its file; empty
// when it has neither (it is then written whole). Resource sits above this layer, so its path
// is read through its property.
String vp_write_resource_text(const Variant &p_resource, VariantWriter::ResourceTextCallback p_encode_res_func, void *p_encode_res_ud) {
	if (p_encode_res_func) {
		const String text = p_encode_res_func(p_encode_res_ud, p_resource);
		// An empty answer from the callback means it has no text of its own for this resource, and
		// the search goes on to the resource's path.
		if (!text.is_empty()) {
			return text;
		}
	}
	const Object *resource = p_resource.get_live_object();
	const String path = resource != nullptr ? String(resource->get("resource_path")) : String();
	return path.is_resource_file() ? "Resource(\"" + path + "\")" : String();
}

// The type text of one side of a typed container. A script side names its script like a
// resource value; p_script_side completes the report when it cannot.
String vp_write_type_text(uint32_t p_builtin, const StringName &p_class_name, const Variant &p_script, bool p_dictionary_side,
		VariantWriter::ResourceTextCallback p_encode_res_func, void *p_encode_res_ud, const char *p_script_side) {
	// The script is tried first because it is the narrowest type; the class name alone would lose
	// it. If the script has no text, the report is made and the class name is written, so the type
	// is widened but the output goes on.
	if (p_script.get_live_object() != nullptr) {
		const String text = vp_write_resource_text(p_script, p_encode_res_func, p_encode_res_ud);
		if (!text.is_empty()) {
			return text;
		}
		ERR_PRINT(vformat("Failed to encode a path to a custom script for %s.", p_script_side));
		return String(p_class_name);
	}
	if (p_class_name != StringName()) {
		return String(p_class_name);
	}
	// A dictionary counts as typed when just one side is, so the other may be NIL, meaning
	// unrestricted. It is written as "Variant", as in Dictionary[int, Variant]. Arrays do not need
	// this, since an untyped array gets no type prefix at all.
	if (p_dictionary_side && p_builtin == Variant::NIL) {
		return "Variant";
	}
	return Variant::get_type_name(Variant::Type(p_builtin));
}

} // namespace

// Writes one value and calls itself for the contents of objects, dictionaries and arrays, which
// share p_recursion_count. Outside callers start it at 0, as write_to_text does; levels 0 to 100
// are expanded and level 101 is cut. Each piece goes out as soon as it is ready, so text already
// stored stays stored when a later value fails.
Error VariantWriter::write(const Variant &p_variant, StoreTextCallback p_store_string_func, void *p_store_string_ud, ResourceTextCallback p_encode_res_func, void *p_encode_res_ud, int32_t p_recursion_count, bool p_compat) {
	const VpWriteOut out{ p_store_string_func, p_store_string_ud };
	switch (p_variant.get_type()) {
		case Variant::NIL:
			out("null");
			break;
		case Variant::BOOL:
			out(bool(p_variant) ? "true" : "false");
			break;
		case Variant::INT:
			out(vp_write_int(int64_t(p_variant)));
			break;
		case Variant::FLOAT: {
			String s = vp_write_num(double(p_variant));
			// A whole number such as 2.0 comes out as "2", which would read back as an INT, so
			// ".0" is added. Text with a point or an exponent is already recognisable as a float,
			// and the three words must stay exact. Numbers inside constructors such as Vector2(1,
			// 2) go without it, as the constructor sets their type.
			if (s != "inf" && s != "inf_neg" && s != "nan" && s.find_char('.') < 0 && s.find_char('e') < 0 && s.find_char('E') < 0) {
				s += ".0";
			}
			out(s);
		} break;
		case Variant::STRING:
			out("\"" + vp_write_escape_quotes(String(p_variant)) + "\"");
			break;
		case Variant::VECTOR2: {
			const Vector2 v = p_variant;
			out("Vector2(" + vp_write_join_reals({ v.x, v.y }) + ")");
		} break;
		case Variant::VECTOR2I: {
			const Vector2i v = p_variant;
			out("Vector2i(" + vp_write_join_ints({ v.x, v.y }) + ")");
		} break;
		case Variant::RECT2: {
			const Rect2 r = p_variant;
			out("Rect2(" + vp_write_join_reals({ r.position.x, r.position.y, r.size.x, r.size.y }) + ")");
		} break;
		case Variant::RECT2I: {
			const Rect2i r = p_variant;
			out("Rect2i(" + vp_write_join_ints({ r.position.x, r.position.y, r.size.x, r.size.y }) + ")");
		} break;
		case Variant::VECTOR3: {
			const Vector3 v = p_variant;
			out("Vector3(" + vp_write_join_reals({ v.x, v.y, v.z }) + ")");
		} break;
		case Variant::VECTOR3I: {
			const Vector3i v = p_variant;
			out("Vector3i(" + vp_write_join_ints({ v.x, v.y, v.z }) + ")");
		} break;
		case Variant::VECTOR4: {
			const Vector4 v = p_variant;
			out("Vector4(" + vp_write_join_reals({ v.x, v.y, v.z, v.w }) + ")");
		} break;
		case Variant::VECTOR4I: {
			const Vector4i v = p_variant;
			out("Vector4i(" + vp_write_join_ints({ v.x, v.y, v.z, v.w }) + ")");
		} break;
		case Variant::TRANSFORM2D: {
			const Transform2D t = p_variant;
			out("Transform2D(" + vp_write_join_reals({ t.columns[0].x, t.columns[0].y, t.columns[1].x, t.columns[1].y, t.columns[2].x, t.columns[2].y }) + ")");
		} break;
		case Variant::PLANE: {
			const Plane p = p_variant;
			out("Plane(" + vp_write_join_reals({ p.normal.x, p.normal.y, p.normal.z, p.d }) + ")");
		} break;
		case Variant::QUATERNION: {
			const Quaternion q = p_variant;
			out("Quaternion(" + vp_write_join_reals({ q.x, q.y, q.z, q.w }) + ")");
		} break;
		case Variant::AABB: {
			const AABB a = p_variant;
			out("AABB(" + vp_write_join_reals({ a.position.x, a.position.y, a.position.z, a.size.x, a.size.y, a.size.z }) + ")");
		} break;
		case Variant::BASIS:
		case Variant::TRANSFORM3D: {
			const bool is_basis = p_variant.get_type() == Variant::BASIS;
			// A basis is wrapped in a transform with a zero origin so that one loop can write the
			// rows of both. The origin is then left out for a basis, which gives nine numbers
			// against twelve. The order is row by row, unlike Transform2D and Projection, which go
			// by columns.
			const Transform3D t = is_basis ? Transform3D(Basis(p_variant), Vector3()) : Transform3D(p_variant);
			String s = is_basis ? "Basis(" : "Transform3D(";
			for (int32_t i = 0; i < 3; i++) {
				s += (i ? ", " : "") + vp_write_join_reals({ t.basis.rows[i].x, t.basis.rows[i].y, t.basis.rows[i].z });
			}
			if (!is_basis) {
				s += ", " + vp_write_join_reals({ t.origin.x, t.origin.y, t.origin.z });
			}
			out(s + ")");
		} break;
		case Variant::PROJECTION: {
			const Projection p = p_variant;
			String s = "Projection(";
			for (int32_t i = 0; i < 4; i++) {
				s += (i ? ", " : "") + vp_write_join_reals({ p.columns[i].x, p.columns[i].y, p.columns[i].z, p.columns[i].w });
			}
			out(s + ")");
		} break;
		case Variant::COLOR: {
			const Color c = p_variant;
			out("Color(" + vp_write_join_reals({ c.r, c.g, c.b, c.a }) + ")");
		} break;
		case Variant::STRING_NAME:
			out("&\"" + String(p_variant).c_escape() + "\"");
			break;
		case Variant::NODE_PATH:
			out("NodePath(\"" + String(p_variant).c_escape() + "\")");
			break;
		case Variant::RID: {
			const RID rid = p_variant;
			out(rid.get_id() == 0 ? String("RID()") : "RID(" + String::num_int64(int64_t(rid.get_id())) + ")");
		} break;
		case Variant::OBJECT: {
			// Checked before anything is asked of the object. Objects can refer back to each other
			// through their properties, and "null" ends such a chain with text that is still a
			// complete value.
			if (p_recursion_count > 100) {
				ERR_PRINT("Max recursion reached");
				out("null");
				break;
			}
			// An object Variant may hold no live object; it is then written as "null", and none of
			// the calls below are reached.
			Object *obj = p_variant.get_live_object();
			if (!obj) {
				out("null");
				break;
			}
			// A resource is normally written as a reference. Only one without any text falls
			// through to the full property dump below, like other objects.
			if (ClassDB::is_parent_class(obj->get_class(), "Resource")) {
				const String text = vp_write_resource_text(p_variant, p_encode_res_func, p_encode_res_ud);
				if (!text.is_empty()) {
					out(text);
					break;
				}
			}
			out("Object(" + obj->get_class() + ",");
			List<PropertyInfo> props;
			obj->get_property_list(&props);
			bool first = true;
			for (const PropertyInfo &pi : props) {
				// Either flag is enough: stored properties and script variables are both written,
				// and the rest, such as editor-only entries, are skipped.
				if (!(pi.usage & (PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_SCRIPT_VARIABLE))) {
					continue;
				}
				// The comma goes in front of each pair but the first, because later properties may
				// be skipped and the loop cannot know which pair is last. The result looks like
				// Object(Node,"a":1,"b":2).
				out(first ? String("\"") : String(",\""));
				first = false;
				out(String(pi.name) + "\":");
				write(obj->get(pi.name), p_store_string_func, p_store_string_ud, p_encode_res_func, p_encode_res_ud, p_recursion_count + 1, p_compat);
			}
			out(")\n");
		} break;
		case Variant::CALLABLE:
			// Only an empty constructor is written for callables and signals; their target and
			// method do not survive a save.
			out("Callable()");
			break;
		case Variant::SIGNAL:
			out("Signal()");
			break;
		case Variant::DICTIONARY: {
			const Dictionary dict = p_variant;
			const bool typed = dict.get_typed_key_builtin() != Variant::NIL || dict.get_typed_value_builtin() != Variant::NIL;
			if (typed) {
				const String key_text = vp_write_type_text(dict.get_typed_key_builtin(), dict.get_typed_key_class_name(), dict.get_typed_key_script(), true, p_encode_res_func, p_encode_res_ud, "a dictionary key type");
				const String value_text = vp_write_type_text(dict.get_typed_value_builtin(), dict.get_typed_value_class_name(), dict.get_typed_value_script(), true, p_encode_res_func, p_encode_res_ud, "a dictionary value type");
				out("Dictionary[" + key_text + ", " + value_text + "](");
			}
			// The limit is tested inside the type prefix, so a typed dictionary that is cut keeps
			// its type and its brackets stay balanced, as in Dictionary[int, Variant]({}).
			if (p_recursion_count > 100) {
				ERR_PRINT("Max recursion reached");
				out("{}");
			} else {
				List<Variant> key_list;
				dict.get_key_list(&key_list);
				// The keys are copied from the list into a Vector because the sorter works on a
				// contiguous array. Only this copy is reordered; the dictionary itself keeps its
				// insertion order.
				Vector<Variant> keys;
				for (const Variant &key : key_list) {
					keys.push_back(key);
				}
				if (keys.size() > 1) {
					SortArray<Variant, DictionaryKeyOrder> sorter;
					sorter.sort(keys.ptrw(), keys.size());
				}
				if (keys.is_empty()) {
					out("{}");
				} else {
					out("{\n");
					for (int64_t i = 0; i < keys.size(); i++) {
						write(keys[i], p_store_string_func, p_store_string_ud, p_encode_res_func, p_encode_res_ud, p_recursion_count + 1, p_compat);
						out(": ");
						// Just the keys were sorted, so each value is looked up by its key and not
						// by position.
						write(dict[keys[i]], p_store_string_func, p_store_string_ud, p_encode_res_func, p_encode_res_ud, p_recursion_count + 1, p_compat);
						// Each entry gets its own line, and the last one has no comma. A change to
						// one plain value then touches one line of the saved file.
						out(i + 1 < keys.size() ? ",\n" : "\n");
					}
					out("}");
				}
			}
			if (typed) {
				out(")");
			}
		} break;
		case Variant::ARRAY: {
			const Array array = p_variant;
			const bool typed = array.get_typed_builtin() != Variant::NIL;
			if (typed) {
				out("Array[" + vp_write_type_text(array.get_typed_builtin(), array.get_typed_class_name(), array.get_typed_script(), false, p_encode_res_func, p_encode_res_ud, "an array type") + "](");
			}
			// As with dictionaries, the cut happens within the type prefix, so the closing bracket
			// below still matches and the element type is kept.
			if (p_recursion_count > 100) {
				ERR_PRINT("Max recursion reached");
				out("[]");
			} else {
				out("[");
				for (int64_t i = 0; i < array.size(); i++) {
					if (i) {
						out(", ");
					}
					write(array[i], p_store_string_func, p_store_string_ud, p_encode_res_func, p_encode_res_ud, p_recursion_count + 1, p_compat);
				}
				out("]");
			}
			if (typed) {
				out(")");
			}
		} break;
		case Variant::PACKED_BYTE_ARRAY: {
			const PackedByteArray bytes = p_variant;
			String s = "PackedByteArray(";
			// Compat output lists the bytes as decimal numbers, otherwise they are packed as
			// base64: bytes 1 and 2 give PackedByteArray(1, 2) or PackedByteArray("AQI="). An
			// empty array is PackedByteArray() in both forms, without an empty pair of quotes.
			if (p_compat) {
				for (int64_t i = 0; i < bytes.size(); i++) {
					s += (i ? ", " : "") + vp_write_int(bytes[i]);
				}
			} else if (!bytes.is_empty()) {
				s += "\"" + vp_write_base64(bytes) + "\"";
			}
			out(s + ")");
		} break;
		case Variant::PACKED_INT32_ARRAY: {
			const PackedInt32Array values = p_variant;
			String s = "PackedInt32Array(";
			for (int64_t i = 0; i < values.size(); i++) {
				s += (i ? ", " : "") + vp_write_int(values[i]);
			}
			out(s + ")");
		} break;
		case Variant::PACKED_INT64_ARRAY: {
			const PackedInt64Array values = p_variant;
			String s = "PackedInt64Array(";
			for (int64_t i = 0; i < values.size(); i++) {
				s += (i ? ", " : "") + vp_write_int(values[i]);
			}
			out(s + ")");
		} break;
		case Variant::PACKED_FLOAT32_ARRAY: {
			const PackedFloat32Array values = p_variant;
			String s = "PackedFloat32Array(";
			for (int64_t i = 0; i < values.size(); i++) {
				// The elements are 32-bit in every build, so the single test is fixed here and
				// does not follow the size of real_t as vp_write_real does. The 64-bit array below
				// uses the double test instead.
				s += (i ? ", " : "") + vp_write_shortest(double(values[i]), true);
			}
			out(s + ")");
		} break;
		case Variant::PACKED_FLOAT64_ARRAY: {
			const PackedFloat64Array values = p_variant;
			String s = "PackedFloat64Array(";
			for (int64_t i = 0; i < values.size(); i++) {
				s += (i ? ", " : "") + vp_write_num(values[i]);
			}
			out(s + ")");
		} break;
		case Variant::PACKED_STRING_ARRAY: {
			const PackedStringArray values = p_variant;
			String s = "PackedStringArray(";
			for (int64_t i = 0; i < values.size(); i++) {
				// The opening quote travels with the separator and the closing one follows the
				// text. Escaping each element keeps a quote inside it from ending the string
				// early.
				s += (i ? ", \"" : "\"") + values[i].c_escape() + "\"";
			}
			out(s + ")");
		} break;
		case Variant::PACKED_VECTOR2_ARRAY: {
			const PackedVector2Array values = p_variant;
			String s = "PackedVector2Array(";
			for (int64_t i = 0; i < values.size(); i++) {
				s += (i ? ", " : "") + vp_write_join_reals({ values[i].x, values[i].y });
			}
			out(s + ")");
		} break;
		case Variant::PACKED_VECTOR3_ARRAY: {
			const PackedVector3Array values = p_variant;
			String s = "PackedVector3Array(";
			for (int64_t i = 0; i < values.size(); i++) {
				s += (i ? ", " : "") + vp_write_join_reals({ values[i].x, values[i].y, values[i].z });
			}
			out(s + ")");
		} break;
		case Variant::PACKED_COLOR_ARRAY: {
			const PackedColorArray values = p_variant;
			String s = "PackedColorArray(";
			for (int64_t i = 0; i < values.size(); i++) {
				s += (i ? ", " : "") + vp_write_join_reals({ values[i].r, values[i].g, values[i].b, values[i].a });
			}
			out(s + ")");
		} break;
		case Variant::PACKED_VECTOR4_ARRAY: {
			const PackedVector4Array values = p_variant;
			String s = "PackedVector4Array(";
			for (int64_t i = 0; i < values.size(); i++) {
				s += (i ? ", " : "") + vp_write_join_reals({ values[i].x, values[i].y, values[i].z, values[i].w });
			}
			out(s + ")");
		} break;
		default:
			// Reached for a type without a case above. Nothing is stored for the value; the error
			// code is the only result.
			ERR_PRINT("Unknown variant type");
			return ERR_BUG;
	}
	return OK;
}

namespace {

// The store callback behind write_to_text: p_ud must point to a String that lives until write
// returns, and every piece is added to its end.
Error vp_write_append(void *p_ud, const String &p_text) {
	*static_cast<String *>(p_ud) += p_text;
	return OK;
}

} // namespace

Error VariantWriter::write_to_text(const Variant &p_variant, String &r_string, ResourceTextCallback p_encode_res_func, void *p_encode_res_ud, bool p_compat) {
	// Cleared first because the callback only appends; otherwise text from an earlier call would
	// stay in front of the new value.
	r_string = String();
	return write(p_variant, vp_write_append, &r_string, p_encode_res_func, p_encode_res_ud, 0, p_compat);
}

// Without a resource callback, resources are written by their file path or, lacking one, in full.
// Compat is on, so byte arrays appear as plain numbers instead of base64.
Error VariantWriter::write_script_text(const Variant &p_variant, String &r_string) {
	return write_to_text(p_variant, r_string, nullptr, nullptr, true);
}
