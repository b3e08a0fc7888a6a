// JSON's conversion of any Variant to and from a JSON-safe form. Scalars that JSON text
// would blur (INT and FLOAT are both numbers there, String, StringName and NodePath all
// strings) become strings with a type prefix; every other value type becomes a dictionary
// naming its type, with its components in "args". The reader checks every count before it
// indexes, and both directions bound their recursion, so a hostile document gives NIL and a
// report, never an out-of-bounds read.
//
// A FLOAT is written with the shortest digits that read back to the same double, so that
// the round trip is exact; a value that the engine's short float text already states
// exactly keeps that text.
//
// Objects and class-typed containers go through the class database; scripts travel as their
// "res://" paths and are loaded through ResourceLoader, only when the reader allows objects.

#include "core/io/json.h"

#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/script.h"
#include "core/os/error_macros.h"
#include "core/string/ustring.h"
#include "core/templates/list.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_internal.h"
#include "core/variant/vformat.h"

#include <charconv>
#include <cmath>
#include <initializer_list>

namespace {

// Exact round trip for a double: the short engine text when it already reads back to the
// value, else the shortest digits that do.
String json_native_float_text(double p_value) {
	const String short_text = String::num_real(p_value, true);
	// NaN compares unequal even to itself, so the finite test must come first or NaN would go on
	// to the digit writer. If the short text of 0.30000000000000004 were 0.3, it would read back
	// as a different double, and the digits written below are used instead.
	if (!std::isfinite(p_value) || short_text.to_float() == p_value) {
		return short_text;
	}
	char buffer[64];
	// to_chars writes no terminator, so the range given to it stops one short of the buffer to
	// leave room for the NUL. The shortest text of a double takes at most 24 characters, as in
	// -1.7976931348623157e+308, so it always fits.
	const std::to_chars_result res = std::to_chars(buffer, buffer + sizeof(buffer) - 1, p_value);
	*res.ptr = 0;
	return String(buffer);
}

// Typed containers report "no script" as an OBJECT holding nothing.
bool json_native_has_script(const Variant &p_script) {
	return p_script.get_type() != Variant::NIL && !(p_script.get_type() == Variant::OBJECT && p_script.get_live_object() == nullptr);
}

// The path by which a script is written: its resource file, which must lie under "res://".
String json_native_script_path(const Variant &p_script) {
	const Resource *script = Object::cast_to<Resource>(p_script.get_live_object());
	return script != nullptr ? script->get_path() : String();
}

// The script that a "res://" path names, for a reader that allows objects; null after a
// report when the path names none.
Ref<Script> json_native_load_script(const String &p_path) {
	ERR_FAIL_COND_V_MSG(p_path.is_empty() || !p_path.begins_with("res://") || !ResourceLoader::exists(p_path, "Script"), Ref<Script>(), vformat("Invalid script path \"%s\".", p_path));
	const Ref<Resource> loaded = ResourceLoader::load(p_path, "Script");
	// The type passed to load() is not relied on: a resource of another class becomes null in this
	// cast and is reported below. The reference in loaded keeps the resource alive until script
	// holds its own.
	const Ref<Script> script(Object::cast_to<Script>(loaded.ptr()));
	ERR_FAIL_COND_V_MSG(script.is_null(), Ref<Script>(), vformat("Can't load script at path \"%s\".", p_path));
	return script;
}

// The number reader knows no words; the writer uses them for the values that have no digits.
double json_native_read_float(const String &p_text) {
	// The words are matched exactly and must stay the ones that json_native_float_text returns for
	// values that are not finite.
	if (p_text == "inf") {
		return INFINITY;
	}
	if (p_text == "-inf") {
		return -INFINITY;
	}
	if (p_text == "nan") {
		return NAN;
	}
	return p_text.to_float();
}

// Components are stored as bare numbers, without the "i:" prefix. JSON text gives them back as
// doubles, which hold every 32-bit integer exactly, so json_native_to_plain recovers them by a
// plain conversion.
Array json_native_int_list(std::initializer_list<int32_t> p_values) {
	Array a;
	for (const int32_t value : p_values) {
		a.push_back(int64_t(value));
	}
	return a;
}

// Starts the dictionary form with its "type" name, which _to_native looks up to choose the reader.
// Callers add "args" where the type has any; RID, Callable and Signal stay as returned here.
Dictionary json_native_typed(const char *p_type) {
	Dictionary d;
	d["type"] = String(p_type);
	return d;
}

// A template because Color holds float while the vectors and matrices hold real_t. Either one
// widens to double without loss.
template <typename T>
Array json_native_float_list(const T *p_values, int32_t p_count) {
	Array a;
	a.resize(p_count);
	for (int32_t i = 0; i < p_count; i++) {
		a[i] = double(p_values[i]);
	}
	return a;
}

// Names one side of a typed container under p_key, choosing the narrowest description: script
// path, then class name, then built-in type. An array typed to Vector2 gets "elem_type":
// "Vector2". False means that the type can't be written, and the caller then gives up the whole
// container rather than write it untyped.
bool json_encode_container_type(Dictionary &r_dict, const char *p_key, uint32_t p_builtin, const StringName &p_class_name, const Variant &p_script, bool p_full_objects) {
	// An untyped side writes no key at all, which json_decode_container_type reads back as
	// untyped.
	if (p_builtin == Variant::NIL) {
		return true;
	}
	// Tested before the class name because the script says more: the reader gets the engine class
	// back from the script's base type, while a class name alone would lose the script.
	if (json_native_has_script(p_script)) {
		ERR_FAIL_COND_V(!p_full_objects, false);
		const String path = json_native_script_path(p_script);
		ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://"), false, "Failed to encode a path to a custom script for a container type.");
		r_dict[p_key] = path;
		return true;
	}
	if (p_builtin == Variant::OBJECT && p_class_name != StringName()) {
		ERR_FAIL_COND_V(!p_full_objects, false);
		r_dict[p_key] = String(p_class_name);
		return true;
	}
	r_dict[p_key] = Variant::get_type_name(Variant::Type(p_builtin));
	return true;
}

// Reverses json_encode_container_type. The outputs are left untouched when the key is absent, so
// callers must start them as NIL and empty. False means an unknown name or an object type that the
// reader does not allow, and the caller then returns NIL.
bool json_decode_container_type(const Dictionary &p_dict, const char *p_key, uint32_t &r_type, StringName &r_class_name, Variant &r_script, bool p_allow_objects) {
	if (!p_dict.has(p_key)) {
		return true;
	}
	const String text = p_dict[p_key];
	const Variant::Type type = Variant::type_from_name(text);
	// VARIANT_MAX stands for a name that is no built-in type. OBJECT is kept out of this branch so
	// that it is looked up as a class below, where p_allow_objects is tested.
	if (type != Variant::VARIANT_MAX && type != Variant::OBJECT) {
		r_type = type;
		return true;
	}
	if (ClassDB::class_exists(text)) {
		ERR_FAIL_COND_V(!p_allow_objects, false);
		r_type = Variant::OBJECT;
		r_class_name = text;
		return true;
	}
	if (text.begins_with("res://")) {
		// Tested before the load, so a reader that refuses objects does not even open the script.
		ERR_FAIL_COND_V(!p_allow_objects, false);
		const Ref<Script> script = json_native_load_script(text);
		if (script.is_null()) {
			return false;
		}
		r_type = Variant::OBJECT;
		// The text holds only the script's path, so the engine class that set_typed also wants is
		// taken from the script itself.
		r_class_name = script->get_instance_base_type();
		r_script = Variant(static_cast<Object *>(script.ptr()));
		return true;
	}
	ERR_PRINT(vformat("Invalid type \"%s\".", text));
	return false;
}

// The types that hold no other values; apart from the recursion so that its frame stays small
// (the nesting limit must fit the stack).
_NO_INLINE_ Variant json_native_from_plain(const Variant &p_variant) {
	switch (p_variant.get_type()) {
		// JSON has its own null, true and false, so these need neither prefix nor dictionary.
		case Variant::NIL:
		case Variant::BOOL:
			return p_variant;
		case Variant::INT:
			// Written as a string because a JSON number is read as a double: 9007199254740993
			// would come back as 9007199254740992, while "i:9007199254740993" keeps its last
			// digit.
			return "i:" + String::num_int64(int64_t(p_variant));
		case Variant::FLOAT:
			return "f:" + json_native_float_text(double(p_variant));
		case Variant::STRING:
			// The prefix is added whatever the text holds. The text i:5 becomes "s:i:5", and since
			// the reader removes one prefix only, it comes back as the text i:5 and not as a
			// number.
			return "s:" + String(p_variant);
		case Variant::STRING_NAME:
			return "sn:" + String(p_variant);
		case Variant::NODE_PATH:
			return "np:" + String(p_variant);
		// The order of the components, here and in the cases below, is an agreement with
		// json_native_to_plain. The reader checks only how many there are, so a change of order on
		// one side would give wrong values without a report.
		case Variant::VECTOR2: {
			const Vector2 v = p_variant;
			const real_t c[] = { v.x, v.y };
			Dictionary d = json_native_typed("Vector2");
			d["args"] = json_native_float_list(c, 2);
			return d;
		}
		case Variant::VECTOR2I: {
			const Vector2i v = p_variant;
			Dictionary d = json_native_typed("Vector2i");
			d["args"] = json_native_int_list({ v.x, v.y });
			return d;
		}
		case Variant::RECT2: {
			const Rect2 r = p_variant;
			const real_t c[] = { r.position.x, r.position.y, r.size.x, r.size.y };
			Dictionary d = json_native_typed("Rect2");
			d["args"] = json_native_float_list(c, 4);
			return d;
		}
		case Variant::RECT2I: {
			const Rect2i r = p_variant;
			Dictionary d = json_native_typed("Rect2i");
			d["args"] = json_native_int_list({ r.position.x, r.position.y, r.size.x, r.size.y });
			return d;
		}
		case Variant::VECTOR3: {
			const Vector3 v = p_variant;
			const real_t c[] = { v.x, v.y, v.z };
			Dictionary d = json_native_typed("Vector3");
			d["args"] = json_native_float_list(c, 3);
			return d;
		}
		case Variant::VECTOR3I: {
			const Vector3i v = p_variant;
			Dictionary d = json_native_typed("Vector3i");
			d["args"] = json_native_int_list({ v.x, v.y, v.z });
			return d;
		}
		case Variant::TRANSFORM2D: {
			const Transform2D t = p_variant;
			// Column by column, the origin last: the identity gives 1, 0, 0, 1, 0, 0.
			const real_t c[] = { t.columns[0].x, t.columns[0].y, t.columns[1].x, t.columns[1].y, t.columns[2].x, t.columns[2].y };
			Dictionary d = json_native_typed("Transform2D");
			d["args"] = json_native_float_list(c, 6);
			return d;
		}
		case Variant::VECTOR4: {
			const Vector4 v = p_variant;
			const real_t c[] = { v.x, v.y, v.z, v.w };
			Dictionary d = json_native_typed("Vector4");
			d["args"] = json_native_float_list(c, 4);
			return d;
		}
		case Variant::VECTOR4I: {
			const Vector4i v = p_variant;
			Dictionary d = json_native_typed("Vector4i");
			d["args"] = json_native_int_list({ v.x, v.y, v.z, v.w });
			return d;
		}
		case Variant::PLANE: {
			const Plane p = p_variant;
			const real_t c[] = { p.normal.x, p.normal.y, p.normal.z, p.d };
			Dictionary d = json_native_typed("Plane");
			d["args"] = json_native_float_list(c, 4);
			return d;
		}
		case Variant::QUATERNION: {
			const Quaternion q = p_variant;
			const real_t c[] = { q.x, q.y, q.z, q.w };
			Dictionary d = json_native_typed("Quaternion");
			d["args"] = json_native_float_list(c, 4);
			return d;
		}
		case Variant::AABB: {
			const AABB b = p_variant;
			const real_t c[] = { b.position.x, b.position.y, b.position.z, b.size.x, b.size.y, b.size.z };
			Dictionary d = json_native_typed("AABB");
			d["args"] = json_native_float_list(c, 6);
			return d;
		}
		case Variant::BASIS:
		case Variant::TRANSFORM3D: {
			const bool is_basis = p_variant.get_type() == Variant::BASIS;
			// A basis borrows the transform's path with a zero origin, so that both types share
			// one layout for their first nine numbers.
			const Transform3D t = is_basis ? Transform3D(Basis(p_variant), Vector3()) : Transform3D(p_variant);
			real_t c[12];
			for (int32_t col = 0; col < 3; col++) {
				for (int32_t row = 0; row < 3; row++) {
					// Stored by column although the matrix keeps rows, so each group of three is
					// one axis: rows[1][2] goes to slot 2 * 3 + 1 = 7.
					c[col * 3 + row] = t.basis.rows[row][col];
				}
			}
			c[9] = t.origin.x;
			c[10] = t.origin.y;
			c[11] = t.origin.z;
			Dictionary d = json_native_typed(is_basis ? "Basis" : "Transform3D");
			// For a basis the count of 9 leaves out the three origin slots, which hold only the
			// zeros put in above.
			d["args"] = json_native_float_list(c, is_basis ? 9 : 12);
			return d;
		}
		case Variant::PROJECTION: {
			const Projection p = p_variant;
			real_t c[16];
			for (int32_t col = 0; col < 4; col++) {
				for (int32_t k = 0; k < 4; k++) {
					// Four numbers to a column: element 1 of column 2 goes to slot 2 * 4 + 1 = 9.
					c[col * 4 + k] = p.columns[col][k];
				}
			}
			Dictionary d = json_native_typed("Projection");
			d["args"] = json_native_float_list(c, 16);
			return d;
		}
		case Variant::COLOR: {
			const Color col = p_variant;
			const float c[] = { col.r, col.g, col.b, col.a };
			Dictionary d = json_native_typed("Color");
			d["args"] = json_native_float_list(c, 4);
			return d;
		}
		// Only the type of these three is written, nothing of what they refer to, and the reader
		// makes an empty value of the same type.
		case Variant::RID:
			return json_native_typed("RID");
		case Variant::CALLABLE:
			return json_native_typed("Callable");
		case Variant::SIGNAL:
			return json_native_typed("Signal");
		case Variant::PACKED_BYTE_ARRAY:
		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
		case Variant::PACKED_FLOAT32_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY:
		case Variant::PACKED_STRING_ARRAY: {
			// The elements as INT, FLOAT or STRING values, which is what each element becomes
			// in an Array.
			Dictionary d;
			d["type"] = Variant::get_type_name(p_variant.get_type());
			// The elements do not pass through _from_native, so they carry no prefixes, not even
			// the strings. The reader converts them directly in the same way.
			d["args"] = Array(p_variant);
			return d;
		}
		case Variant::PACKED_VECTOR2_ARRAY: {
			const PackedVector2Array list = p_variant;
			Array args;
			// The vectors are laid flat, without a list for each: (1, 2) and (3, 4) become 1, 2,
			// 3, 4. The reader cuts the list into pairs again, and the other packed vector and
			// color types do the same with three or four numbers.
			for (int32_t i = 0; i < list.size(); i++) {
				args.push_back(double(list[i].x));
				args.push_back(double(list[i].y));
			}
			Dictionary d = json_native_typed("PackedVector2Array");
			d["args"] = args;
			return d;
		}
		case Variant::PACKED_VECTOR3_ARRAY: {
			const PackedVector3Array list = p_variant;
			Array args;
			for (int32_t i = 0; i < list.size(); i++) {
				args.push_back(double(list[i].x));
				args.push_back(double(list[i].y));
				args.push_back(double(list[i].z));
			}
			Dictionary d = json_native_typed("PackedVector3Array");
			d["args"] = args;
			return d;
		}
		case Variant::PACKED_COLOR_ARRAY: {
			const PackedColorArray list = p_variant;
			Array args;
			for (int32_t i = 0; i < list.size(); i++) {
				args.push_back(double(list[i].r));
				args.push_back(double(list[i].g));
				args.push_back(double(list[i].b));
				args.push_back(double(list[i].a));
			}
			Dictionary d = json_native_typed("PackedColorArray");
			d["args"] = args;
			return d;
		}
		case Variant::PACKED_VECTOR4_ARRAY: {
			const PackedVector4Array list = p_variant;
			Array args;
			for (int32_t i = 0; i < list.size(); i++) {
				args.push_back(double(list[i].x));
				args.push_back(double(list[i].y));
				args.push_back(double(list[i].z));
				args.push_back(double(list[i].w));
			}
			Dictionary d = json_native_typed("PackedVector4Array");
			d["args"] = args;
			return d;
		}
		default:
			// _from_native takes out objects, dictionaries and arrays before it calls this, so
			// what arrives here is a type without a case above.
			ERR_FAIL_V_MSG(Variant(), vformat("Unhandled Variant type \"%s\".", Variant::get_type_name(p_variant.get_type())));
	}
}

// The count checks keep their condition text in the report; the macro below states it once.
#define VEXON_JSON_NEED_ARGS(m_count) ERR_FAIL_COND_V(args.size() != (m_count), Variant())

// The values built from "args" alone; apart from the recursion so that its frame stays small.
_NO_INLINE_ Variant json_native_to_plain(Variant::Type type, const Array &args) {
	// The elements are converted directly and not through _to_native, so they must be plain
	// numbers or strings without a type prefix. Each fixed-size type checks its count first, since
	// the indexing after it relies on that.
	switch (type) {
		case Variant::VECTOR2:
			VEXON_JSON_NEED_ARGS(2);
			return Vector2(float(args[0]), float(args[1]));
		case Variant::VECTOR2I:
			VEXON_JSON_NEED_ARGS(2);
			return Vector2i(int32_t(args[0]), int32_t(args[1]));
		case Variant::RECT2:
			VEXON_JSON_NEED_ARGS(4);
			return Rect2(float(args[0]), float(args[1]), float(args[2]), float(args[3]));
		case Variant::RECT2I:
			VEXON_JSON_NEED_ARGS(4);
			return Rect2i(int32_t(args[0]), int32_t(args[1]), int32_t(args[2]), int32_t(args[3]));
		case Variant::VECTOR3:
			VEXON_JSON_NEED_ARGS(3);
			return Vector3(float(args[0]), float(args[1]), float(args[2]));
		case Variant::VECTOR3I:
			VEXON_JSON_NEED_ARGS(3);
			return Vector3i(int32_t(args[0]), int32_t(args[1]), int32_t(args[2]));
		case Variant::TRANSFORM2D:
			VEXON_JSON_NEED_ARGS(6);
			return Transform2D(Vector2(float(args[0]), float(args[1])), Vector2(float(args[2]), float(args[3])), Vector2(float(args[4]), float(args[5])));
		case Variant::VECTOR4:
			VEXON_JSON_NEED_ARGS(4);
			return Vector4(float(args[0]), float(args[1]), float(args[2]), float(args[3]));
		case Variant::VECTOR4I:
			VEXON_JSON_NEED_ARGS(4);
			return Vector4i(int32_t(args[0]), int32_t(args[1]), int32_t(args[2]), int32_t(args[3]));
		case Variant::PLANE:
			VEXON_JSON_NEED_ARGS(4);
			return Plane(float(args[0]), float(args[1]), float(args[2]), float(args[3]));
		case Variant::QUATERNION:
			VEXON_JSON_NEED_ARGS(4);
			return Quaternion(float(args[0]), float(args[1]), float(args[2]), float(args[3]));
		case Variant::AABB:
			VEXON_JSON_NEED_ARGS(6);
			return ::AABB(Vector3(float(args[0]), float(args[1]), float(args[2])), Vector3(float(args[3]), float(args[4]), float(args[5])));
		case Variant::BASIS:
		case Variant::TRANSFORM3D: {
			const bool is_basis = type == Variant::BASIS;
			if (is_basis) {
				VEXON_JSON_NEED_ARGS(9);
			} else {
				VEXON_JSON_NEED_ARGS(12);
			}
			Transform3D t;
			for (int32_t col = 0; col < 3; col++) {
				for (int32_t row = 0; row < 3; row++) {
					// The writer's layout reversed: argument 7 is column 2, row 1, and returns to
					// rows[1][2].
					t.basis.rows[row][col] = float(args[col * 3 + row]);
				}
			}
			if (is_basis) {
				return t.basis;
			}
			t.origin = Vector3(float(args[9]), float(args[10]), float(args[11]));
			return t;
		}
		case Variant::PROJECTION: {
			VEXON_JSON_NEED_ARGS(16);
			Projection p;
			for (int32_t col = 0; col < 4; col++) {
				for (int32_t k = 0; k < 4; k++) {
					p.columns[col][k] = float(args[col * 4 + k]);
				}
			}
			return p;
		}
		case Variant::COLOR:
			VEXON_JSON_NEED_ARGS(4);
			return Color(float(args[0]), float(args[1]), float(args[2]), float(args[3]));
		case Variant::PACKED_BYTE_ARRAY: {
			PackedByteArray list;
			list.resize(args.size());
			for (int32_t i = 0; i < args.size(); i++) {
				// Read as a 64-bit integer and cut to its low eight bits, so a number outside 0 to
				// 255 wraps: 300 becomes 44 and -1 becomes 255.
				list.set(i, uint8_t(int64_t(args[i])));
			}
			return list;
		}
		case Variant::PACKED_INT32_ARRAY: {
			PackedInt32Array list;
			list.resize(args.size());
			for (int32_t i = 0; i < args.size(); i++) {
				list.set(i, int32_t(args[i]));
			}
			return list;
		}
		case Variant::PACKED_INT64_ARRAY: {
			PackedInt64Array list;
			list.resize(args.size());
			for (int32_t i = 0; i < args.size(); i++) {
				list.set(i, int64_t(args[i]));
			}
			return list;
		}
		case Variant::PACKED_FLOAT32_ARRAY: {
			PackedFloat32Array list;
			list.resize(args.size());
			for (int32_t i = 0; i < args.size(); i++) {
				list.set(i, float(args[i]));
			}
			return list;
		}
		case Variant::PACKED_FLOAT64_ARRAY: {
			PackedFloat64Array list;
			list.resize(args.size());
			for (int32_t i = 0; i < args.size(); i++) {
				list.set(i, double(args[i]));
			}
			return list;
		}
		case Variant::PACKED_STRING_ARRAY: {
			PackedStringArray list;
			list.resize(args.size());
			for (int32_t i = 0; i < args.size(); i++) {
				list.set(i, String(args[i]));
			}
			return list;
		}
		case Variant::PACKED_VECTOR2_ARRAY: {
			// The loop reads args[i + 1], so an odd count is refused as a whole: with five numbers
			// the last step would read a sixth. An empty list passes and gives an empty array.
			ERR_FAIL_COND_V(args.size() % (2) != 0, Variant());
			PackedVector2Array list;
			for (int32_t i = 0; i < args.size(); i += 2) {
				list.push_back(Vector2(float(args[i]), float(args[i + 1])));
			}
			return list;
		}
		case Variant::PACKED_VECTOR3_ARRAY: {
			ERR_FAIL_COND_V(args.size() % (3) != 0, Variant());
			PackedVector3Array list;
			for (int32_t i = 0; i < args.size(); i += 3) {
				list.push_back(Vector3(float(args[i]), float(args[i + 1]), float(args[i + 2])));
			}
			return list;
		}
		case Variant::PACKED_COLOR_ARRAY: {
			ERR_FAIL_COND_V(args.size() % (4) != 0, Variant());
			PackedColorArray list;
			for (int32_t i = 0; i < args.size(); i += 4) {
				list.push_back(Color(float(args[i]), float(args[i + 1]), float(args[i + 2]), float(args[i + 3])));
			}
			return list;
		}
		case Variant::PACKED_VECTOR4_ARRAY: {
			ERR_FAIL_COND_V(args.size() % (4) != 0, Variant());
			PackedVector4Array list;
			for (int32_t i = 0; i < args.size(); i += 4) {
				list.push_back(Vector4(float(args[i]), float(args[i + 1]), float(args[i + 2]), float(args[i + 3])));
			}
			return list;
		}
		default:
			return Variant();
	}
}

#undef VEXON_JSON_NEED_ARGS

} // namespace

// Containers and objects recurse from here, each level passing p_depth + 1; all other types go to
// json_native_from_plain. A part that can't be converted becomes NIL in its place, and the
// conversion of its surroundings goes on.
Variant JSON::_from_native(const Variant &p_variant, bool p_full_objects, int32_t p_depth) {
	switch (p_variant.get_type()) {
		case Variant::OBJECT:
			return _from_native_object(p_variant, p_full_objects, p_depth);
		case Variant::DICTIONARY: {
			const Dictionary dict = p_variant;
			Dictionary d = json_native_typed("Dictionary");
			if (!json_encode_container_type(d, "key_type", dict.get_typed_key_builtin(), dict.get_typed_key_class_name(), dict.get_typed_key_script(), p_full_objects) ||
					!json_encode_container_type(d, "value_type", dict.get_typed_value_builtin(), dict.get_typed_value_class_name(), dict.get_typed_value_script(), p_full_objects)) {
				return Variant();
			}
			Array args;
			// Stored before it is filled: d and args refer to the same array, so the pairs pushed
			// below appear in d. The return for excess depth can thus hand back a well-formed
			// dictionary with empty "args".
			d["args"] = args;
			ERR_FAIL_COND_V_MSG(p_depth > MAX_RECURSION_DEPTH, d, "Variant is too deep. Bailing.");
			// Keys and values alternate in one list because a JSON object allows only string keys,
			// while these may be of any type. A dictionary from the String a to the integer 1
			// gives "s:a", "i:1".
			for (const Variant *key = dict.next(); key != nullptr; key = dict.next(key)) {
				args.push_back(_from_native(*key, p_full_objects, p_depth + 1));
				args.push_back(_from_native(dict[*key], p_full_objects, p_depth + 1));
			}
			return d;
		}
		case Variant::ARRAY: {
			const Array array = p_variant;
			Array args;
			// An untyped array is written as a bare JSON array. Only a typed one needs the
			// dictionary form, to carry "elem_type". In both cases ret shares the array that the
			// loop fills.
			Variant ret = args;
			if (array.get_typed_builtin() != Variant::NIL) {
				Dictionary d = json_native_typed("Array");
				if (!json_encode_container_type(d, "elem_type", array.get_typed_builtin(), array.get_typed_class_name(), array.get_typed_script(), p_full_objects)) {
					return Variant();
				}
				d["args"] = args;
				ret = d;
			}
			// Tested after the element type is written, so an array that lies too deep still comes
			// out with its type, only empty.
			ERR_FAIL_COND_V_MSG(p_depth > MAX_RECURSION_DEPTH, ret, "Variant is too deep. Bailing.");
			for (int32_t i = 0; i < array.size(); i++) {
				args.push_back(_from_native(array[i], p_full_objects, p_depth + 1));
			}
			return ret;
		}
		default:
			return json_native_from_plain(p_variant);
	}
}

// Writes an object as its class name and a flat "props" list of names and values in turn. Objects
// are not remembered between visits: one reached by two paths is written twice, and a cycle is
// ended by the depth limit alone.
Variant JSON::_from_native_object(const Variant &p_variant, bool p_full_objects, int32_t p_depth) {
	// Comes before the null test, so without p_full_objects even an empty object reference is
	// reported.
	ERR_FAIL_COND_V(!p_full_objects, Variant());
	ERR_FAIL_COND_V_MSG(p_depth > MAX_RECURSION_DEPTH, Variant(), "Variant is too deep. Bailing.");
	const Object *obj = p_variant.get_live_object();
	if (obj == nullptr) {
		return Variant();
	}
	// The reader has to create the object by its class name, so a class that can't be instantiated
	// is refused when writing already.
	ERR_FAIL_COND_V(!ClassDB::can_instantiate(obj->get_class()), Variant());
	List<PropertyInfo> plist;
	obj->get_property_list(&plist);
	Array props;
	for (const PropertyInfo &info : plist) {
		if (!(info.usage & PROPERTY_USAGE_STORAGE)) {
			continue;
		}
		Variant value;
		// The script is written as its path. Taken like other properties it would be an object
		// itself, and the recursion would write out its contents. With no script the value stays
		// NIL, which the reader skips.
		if (info.name == "script") {
			const Variant script = obj->get_script();
			if (json_native_has_script(script)) {
				const String path = json_native_script_path(script);
				ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://"), Variant(), "Failed to encode a path to a custom script.");
				value = path;
			}
		} else {
			value = obj->get(info.name);
		}
		props.push_back(String(info.name));
		// The path of a script passes through here as well and gets the "s:" prefix, which the
		// reader removes before it loads the script.
		props.push_back(_from_native(value, p_full_objects, p_depth + 1));
	}
	Dictionary d;
	d["type"] = obj->get_class();
	d["props"] = props;
	return d;
}

// Accepts just the forms that _from_native writes: null, booleans, prefixed strings, bare arrays
// and dictionaries with a "type". A bare number is refused, since it does not tell whether it was
// INT or FLOAT.
Variant JSON::_to_native(const Variant &p_json, bool p_allow_objects, int32_t p_depth) {
	switch (p_json.get_type()) {
		case Variant::NIL:
		case Variant::BOOL:
			return p_json;
		case Variant::STRING: {
			const String s = p_json;
			if (s.begins_with("i:")) {
				return s.substr(2).to_int();
			}
			if (s.begins_with("f:")) {
				return json_native_read_float(s.substr(2));
			}
			// Can't take a StringName by mistake: the second character of "sn:" is n, not a colon,
			// so the order of these tests does not matter.
			if (s.begins_with("s:")) {
				return s.substr(2);
			}
			if (s.begins_with("sn:")) {
				return StringName(s.substr(3));
			}
			if (s.begins_with("np:")) {
				return NodePath(s.substr(3));
			}
			ERR_PRINT("Invalid string, the type prefix is not recognized.");
			return Variant();
		}
		case Variant::ARRAY: {
			ERR_FAIL_COND_V_MSG(p_depth > MAX_RECURSION_DEPTH, Array(), "Variant is too deep. Bailing.");
			const Array source = p_json;
			Array ret;
			ret.resize(source.size());
			for (int32_t i = 0; i < source.size(); i++) {
				// An element that can't be read becomes NIL in its own slot, so the elements after
				// it keep their positions.
				ret[i] = _to_native(source[i], p_allow_objects, p_depth + 1);
			}
			return ret;
		}
		case Variant::DICTIONARY:
			break;
		default:
			ERR_FAIL_V_MSG(Variant(), vformat("Variant type \"%s\" is not JSON-compliant.", Variant::get_type_name(p_json.get_type())));
	}

	const Dictionary dict = p_json;
	ERR_FAIL_COND_V(!dict.has("type"), Variant());
	const String type_name = dict["type"];
	const Variant::Type type = Variant::type_from_name(type_name);
	Array args;
	// The first switch settles every type that needs no "args", so that the second can rely on
	// having read them.
	switch (type) {
		// These types and the next group have one written form each, and a dictionary naming them
		// is refused rather than taken as a second spelling.
		case Variant::NIL:
		case Variant::BOOL:
			ERR_FAIL_V_MSG(Variant(), vformat("Unexpected \"%s\": Variant type \"%s\" is JSON-compliant.", "type", type_name));
		case Variant::INT:
		case Variant::FLOAT:
		case Variant::STRING:
		case Variant::STRING_NAME:
		case Variant::NODE_PATH:
			ERR_FAIL_V_MSG(Variant(), vformat("Unexpected \"%s\": Variant type \"%s\" must be represented as a string.", "type", type_name));
		case Variant::RID:
			return ::RID();
		case Variant::CALLABLE:
			return Callable();
		case Variant::SIGNAL:
			return Signal();
		case Variant::OBJECT:
		// A name that is no built-in type may be a class, and _to_native_object reports it if it
		// is not.
		case Variant::VARIANT_MAX:
			return _to_native_object(dict, type_name, p_allow_objects, p_depth);
		default:
			ERR_FAIL_COND_V(!dict.has("args"), Variant());
			args = dict["args"];
			break;
	}

	switch (type) {
		case Variant::DICTIONARY: {
			// Keys and values alternate, so an odd count would leave the last key without a value
			// and send args[i + 1] past the end.
			ERR_FAIL_COND_V(args.size() % (2) != 0, Variant());
			uint32_t key_type = Variant::NIL;
			uint32_t value_type = Variant::NIL;
			StringName key_class;
			StringName value_class;
			Variant key_script;
			Variant value_script;
			if (!json_decode_container_type(dict, "key_type", key_type, key_class, key_script, p_allow_objects) ||
					!json_decode_container_type(dict, "value_type", value_type, value_class, value_script, p_allow_objects)) {
				return Variant();
			}
			Dictionary ret;
			// The types are set while the dictionary is still empty, so that they apply to each
			// pair put in below. One typed side is enough; the other is passed as NIL and stays
			// untyped.
			if (key_type != Variant::NIL || value_type != Variant::NIL) {
				ret.set_typed(key_type, key_class, key_script, value_type, value_class, value_script);
			}
			ERR_FAIL_COND_V_MSG(p_depth > MAX_RECURSION_DEPTH, ret, "Variant is too deep. Bailing.");
			for (int32_t i = 0; i < args.size(); i += 2) {
				// If two keys read back as equal, the later value replaces the earlier one.
				ret[_to_native(args[i], p_allow_objects, p_depth + 1)] = _to_native(args[i + 1], p_allow_objects, p_depth + 1);
			}
			return ret;
		}
		case Variant::ARRAY: {
			uint32_t elem_type = Variant::NIL;
			StringName elem_class;
			Variant elem_script;
			if (!json_decode_container_type(dict, "elem_type", elem_type, elem_class, elem_script, p_allow_objects)) {
				return Variant();
			}
			Array ret;
			if (elem_type != Variant::NIL) {
				ret.set_typed(elem_type, elem_class, elem_script);
			}
			ERR_FAIL_COND_V_MSG(p_depth > MAX_RECURSION_DEPTH, ret, "Variant is too deep. Bailing.");
			ret.resize(args.size());
			for (int32_t i = 0; i < args.size(); i++) {
				ret[i] = _to_native(args[i], p_allow_objects, p_depth + 1);
			}
			return ret;
		}
		default:
			return json_native_to_plain(type, args);
	}
}

// The checks on class, permission, depth and the shape of "props" all come before the object is
// created, so a refusal there has nothing to clean up. The class is looked up first, so an unknown
// type name is reported as such even when objects are not allowed.
Variant JSON::_to_native_object(const Dictionary &p_dict, const String &p_class, bool p_allow_objects, int32_t p_depth) {
	ERR_FAIL_COND_V_MSG(!ClassDB::class_exists(p_class), Variant(), vformat("Invalid type \"%s\".", p_class));
	ERR_FAIL_COND_V(!p_allow_objects, Variant());
	ERR_FAIL_COND_V_MSG(p_depth > MAX_RECURSION_DEPTH, Variant(), "Variant is too deep. Bailing.");
	ERR_FAIL_COND_V(!p_dict.has("props"), Variant());
	const Array props = p_dict["props"];
	ERR_FAIL_COND_V(props.size() % 2 != 0, Variant());
	ERR_FAIL_COND_V(!ClassDB::can_instantiate(p_class), Variant());
	Object *obj = ClassDB::instantiate(p_class);
	ERR_FAIL_NULL_V(obj, Variant());

	// Held by the result from here on (counted objects through a reference), so that an
	// early return frees a counted object.
	const Variant ret = obj;
	// Decides who frees the object on failure: ret releases a counted one, but does not own any
	// other.
	const bool counted = Object::cast_to<RefCounted>(obj) != nullptr;
	// Properties are set in the order of the list, so the script is attached at its own place and
	// names after it are set on an object that already has it.
	for (int32_t i = 0; i < props.size(); i += 2) {
		const StringName name = props[i];
		const Variant value = _to_native(props[i + 1], p_allow_objects, p_depth + 1);
		if (name == StringName("script")) {
			if (value.get_type() != Variant::NIL) {
				const Ref<Script> script = json_native_load_script(value);
				if (script.is_null()) {
					if (!counted) {
						// ret would leave this object behind, so it is deleted by hand. A script
						// that can't be loaded thus costs the whole object, not just the property.
						memdelete(obj);
					}
					return Variant();
				}
				obj->set_script(Variant(static_cast<Object *>(script.ptr())));
			}
			continue;
		}
		obj->set(name, value);
	}
	return ret;
}

// Depth counts from 0 at the outermost value. An untyped array of 1, 2.5 and the String a gives
// "i:1", "f:2.5", "s:a", which JSON text carries unchanged and to_native turns back into the same
// three values.
Variant JSON::from_native(const Variant &p_variant, bool p_full_objects) {
	return _from_native(p_variant, p_full_objects, 0);
}

// Takes the value tree, not JSON text, so text has to be parsed first. Without p_allow_objects no
// class is instantiated and no script is loaded at any depth, since the flag is passed down
// unchanged.
Variant JSON::to_native(const Variant &p_json, bool p_allow_objects) {
	return _to_native(p_json, p_allow_objects, 0);
}
