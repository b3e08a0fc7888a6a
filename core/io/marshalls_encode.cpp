// The writer of the binary Variant encoding (the format is described in marshalls.h).
//
// One function serves both passes: every write goes through EncodeCursor, which advances a
// running length always and writes only when there is a buffer, so the measuring pass and
// the writing pass cannot disagree on a size. Nesting is counted on the way down and refused
// past ENCODED_VARIANT_MAX_DEPTH, which is also what stops a container that holds itself.

#include "core/io/marshalls.h"

#include "core/io/resource.h"
#include "core/math/aabb.h"
#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2i.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/string/node_path.h"
#include "core/templates/local_vector.h"
#include "core/variant/callable.h"

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <cstring>

namespace {

// Bit 16 of the header word means something different for each type: an 8-byte payload for INT and
// FLOAT, an instance ID instead of full contents for OBJECT. DICTIONARY and ARRAY use the same bit
// as part of their container kind, so it must be tested only together with the type.
constexpr uint32_t ENCODE_FLAG_64 = 1 << 16;

// Holds its own copy of the buffer pointer but a reference to the caller's length, so the length
// is visible outside at once while the caller's pointer stays where it was.
struct EncodeCursor {
	uint8_t *buf; // Null while measuring.
	int32_t &len;

	// The buffer moves by what the helper returns and the length by a fixed 4. The two must stay
	// equal, or later writes would land away from the counted position.
	void put_u32(uint32_t p_value) {
		if (buf) {
			buf += encode_uint32(p_value, buf);
		}
		len += 4;
	}
	void put_u64(uint64_t p_value) {
		if (buf) {
			buf += encode_uint64(p_value, buf);
		}
		len += 8;
	}
	void put_float(float p_value) {
		if (buf) {
			buf += encode_float(p_value, buf);
		}
		len += 4;
	}
	void put_double(double p_value) {
		if (buf) {
			buf += encode_double(p_value, buf);
		}
		len += 8;
	}
	// Narrows each component to a 4-byte float whatever real_t is, so a Vector3 takes 12 payload
	// bytes even where real_t is a double.
	void put_reals(const real_t *p_values, int32_t p_count) {
		for (int32_t i = 0; i < p_count; i++) {
			put_float(float(p_values[i]));
		}
	}
	// A length word, the bytes, and zero padding up to a multiple of 4.
	void put_bytes_padded(const uint8_t *p_bytes, int32_t p_count) {
		// The length word holds the unpadded count. Five bytes give 4 + 5 = 9, then three zeros
		// bring the total to 12. The padding looks at the running length, so it relies on the
		// cursor standing at a multiple of 4 on entry.
		put_u32(uint32_t(p_count));
		// An empty input skips memcpy, since its data pointer may be null.
		if (buf && p_count > 0) {
			memcpy(buf, p_bytes, size_t(p_count));
			buf += p_count;
		}
		len += p_count;
		while (len % 4) {
			if (buf) {
				*buf++ = 0;
			}
			len++;
		}
	}
};

// Writes the UTF-8 byte count, not the character count, and no terminating zero. An empty string
// is a single zero length word.
void _encode_string(const String &p_string, EncodeCursor &p_cursor) {
	const CharString utf8 = p_string.utf8();
	p_cursor.put_bytes_padded(reinterpret_cast<const uint8_t *>(utf8.get_data()), utf8.length());
}

// The kind of a container's element, key or value type on the wire (0 untyped, 1 built-in,
// 2 class name, 3 script path).
uint32_t encode_container_kind(uint32_t p_builtin, const StringName &p_class_name, const Variant &p_script, bool p_full_objects) {
	// This order of tests must match _encode_container_type, because the kind in the header tells
	// the reader which payload follows. A script outranks a class name, and without full objects
	// both become kind 2.
	if (p_builtin == Variant::NIL) {
		return 0;
	}
	if (p_script.get_live_object() != nullptr) {
		return p_full_objects ? 3 : 2;
	}
	return p_class_name == StringName() ? 1 : 2;
}

// The resource path of a script, by which the reader loads it again; empty when the value
// holds no resource.
String encode_script_path(const Variant &p_script) {
	const Resource *script = Object::cast_to<Resource>(p_script.get_live_object());
	return script != nullptr ? script->get_path() : String();
}

// Writes the payload that belongs to the kind from encode_container_kind: nothing for untyped, a
// string for a class or script, one type word for a built-in. Must be called after the header and
// before the element count.
Error _encode_container_type(uint32_t p_builtin, const StringName &p_class_name, const Variant &p_script, EncodeCursor &p_cursor, bool p_full_objects) {
	if (p_builtin == Variant::NIL) {
		return OK;
	}
	if (p_script.get_live_object() != nullptr) {
		if (p_full_objects) {
			const String path = encode_script_path(p_script);
			ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://"), ERR_UNAVAILABLE, "Failed to encode a path to a custom script for a container type.");
			_encode_string(path, p_cursor);
		} else {
			// Without full objects the elements are written as instance IDs, so the declared type
			// becomes the class that wraps an ID and not the real script or class.
			_encode_string("EncodedObjectAsID", p_cursor);
		}
		return OK;
	}
	if (p_class_name != StringName()) {
		_encode_string(p_full_objects ? String(p_class_name) : String("EncodedObjectAsID"), p_cursor);
		return OK;
	}
	p_cursor.put_u32(p_builtin);
	return OK;
}

// Encodes one nested value behind the cursor and moves the cursor past it. An overload of
// encode_variant, so that its reports name the function users know.
Error encode_variant(const Variant &p_value, EncodeCursor &p_cursor, bool p_full_objects, int32_t p_depth) {
	// The public function resets its length to 0 on entry, so it gets a local one here. Passing
	// the cursor's length would wipe out what the outer value has already counted.
	int32_t len = 0;
	// The depth grows here and nowhere else; callers pass their own depth unchanged. A null buffer
	// is handed down too, which keeps nested values in the measuring pass.
	const Error err = ::encode_variant(p_value, p_cursor.buf, len, p_full_objects, p_depth + 1);
	ERR_FAIL_COND_V(err, err);
	// Whole words are what keep the next string's padding right, since that is computed from the
	// running length.
	ERR_FAIL_COND_V(len % 4, ERR_BUG);
	if (p_cursor.buf) {
		p_cursor.buf += len;
	}
	p_cursor.len += len;
	return OK;
}

} // namespace

// Picks the header flags in a first switch, writes the header, then writes the payload in a second
// switch that relies on those flags. On an error r_len keeps the count reached so far and the
// buffer may be partly filled, so neither may be used unless the result is OK.
Error encode_variant(const Variant &p_variant, uint8_t *r_buffer, int32_t &r_len, bool p_full_objects, int32_t p_depth) {
	r_len = 0;
	if (p_depth > ENCODED_VARIANT_MAX_DEPTH) {
		err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_depth > Variant::MAX_RECURSION_DEPTH\" is true. Returning: ERR_OUT_OF_MEMORY",
				"Potential infinite recursion detected. Bailing.", false, REPORT_ERROR);
		return ERR_OUT_OF_MEMORY;
	}
	EncodeCursor cursor{ r_buffer, r_len };
	const Variant::Type type = p_variant.get_type();
	uint32_t header = uint32_t(type);
	Object *obj = nullptr;

	// The header goes out before the payload, so everything that affects its upper bits has to be
	// settled here.
	switch (type) {
		case Variant::INT: {
			const int64_t value = p_variant;
			// 2147483647 still fits in 4 bytes, while 2147483648 sets the flag and takes 8.
			if (value < INT32_MIN || value > INT32_MAX) {
				header |= ENCODE_FLAG_64;
			}
		} break;
		case Variant::FLOAT: {
			const double value = p_variant;
			// A value is narrowed only if it survives the round trip exactly: 0.5 does and takes 4
			// bytes, 0.1 does not and takes 8.
			const double narrowed = double(float(value));
			// NaN compares unequal to itself, so it always travels as a double.
			if (!(narrowed == value)) {
				header |= ENCODE_FLAG_64;
			}
		} break;
		case Variant::OBJECT: {
			obj = p_variant.get_live_object();
			// The header has not been written yet, so this zero word takes its place and is the
			// entire encoding of an object that is null or no longer alive.
			if (!obj) {
				cursor.put_u32(0);
				return OK;
			}
			if (!p_full_objects) {
				header |= ENCODE_FLAG_64;
			}
		} break;
		case Variant::DICTIONARY: {
			const Dictionary dict = p_variant;
			// The key kind takes bits 16 and 17, the value kind bits 18 and 19. A built-in key
			// type (1) with a class value type (2) adds 0x10000 + 0x80000 = 0x90000 to the type
			// number.
			header |= encode_container_kind(dict.get_typed_key_builtin(), dict.get_typed_key_class_name(), dict.get_typed_key_script(), p_full_objects) << 16;
			header |= encode_container_kind(dict.get_typed_value_builtin(), dict.get_typed_value_class_name(), dict.get_typed_value_script(), p_full_objects) << 18;
		} break;
		case Variant::ARRAY: {
			const Array array = p_variant;
			header |= encode_container_kind(array.get_typed_builtin(), array.get_typed_class_name(), array.get_typed_script(), p_full_objects) << 16;
		} break;
		default:
			break;
	}
	cursor.put_u32(header);

	switch (type) {
		// These two consist of the header alone, so a callable loses its target and method.
		case Variant::NIL:
		case Variant::CALLABLE:
			break;
		case Variant::BOOL:
			cursor.put_u32(bool(p_variant) ? 1 : 0);
			break;
		case Variant::INT: {
			const int64_t value = p_variant;
			// Tests the flag chosen above instead of the range again, so header and payload size
			// cannot differ.
			if (header & ENCODE_FLAG_64) {
				cursor.put_u64(uint64_t(value));
			} else {
				cursor.put_u32(uint32_t(int32_t(value)));
			}
		} break;
		case Variant::FLOAT: {
			const double value = p_variant;
			if (header & ENCODE_FLAG_64) {
				cursor.put_double(value);
			} else {
				cursor.put_float(float(value));
			}
		} break;
		case Variant::STRING:
		case Variant::STRING_NAME:
			_encode_string(p_variant, cursor);
			break;
		case Variant::VECTOR2: {
			const Vector2 v = p_variant;
			const real_t c[] = { v.x, v.y };
			cursor.put_reals(c, 2);
		} break;
		case Variant::VECTOR2I: {
			const Vector2i v = p_variant;
			cursor.put_u32(uint32_t(v.x));
			cursor.put_u32(uint32_t(v.y));
		} break;
		case Variant::RECT2: {
			const Rect2 r = p_variant;
			const real_t c[] = { r.position.x, r.position.y, r.size.x, r.size.y };
			cursor.put_reals(c, 4);
		} break;
		case Variant::RECT2I: {
			const Rect2i r = p_variant;
			const int32_t c[] = { r.position.x, r.position.y, r.size.x, r.size.y };
			for (int32_t v : c) {
				cursor.put_u32(uint32_t(v));
			}
		} break;
		case Variant::VECTOR3: {
			const Vector3 v = p_variant;
			const real_t c[] = { v.x, v.y, v.z };
			cursor.put_reals(c, 3);
		} break;
		case Variant::VECTOR3I: {
			const Vector3i v = p_variant;
			const int32_t c[] = { v.x, v.y, v.z };
			for (int32_t x : c) {
				cursor.put_u32(uint32_t(x));
			}
		} break;
		case Variant::TRANSFORM2D: {
			const Transform2D t = p_variant;
			const real_t c[] = { t.columns[0].x, t.columns[0].y, t.columns[1].x, t.columns[1].y, t.columns[2].x, t.columns[2].y };
			cursor.put_reals(c, 6);
		} break;
		case Variant::VECTOR4: {
			const Vector4 v = p_variant;
			const real_t c[] = { v.x, v.y, v.z, v.w };
			cursor.put_reals(c, 4);
		} break;
		case Variant::VECTOR4I: {
			const Vector4i v = p_variant;
			const int32_t c[] = { v.x, v.y, v.z, v.w };
			for (int32_t x : c) {
				cursor.put_u32(uint32_t(x));
			}
		} break;
		case Variant::PLANE: {
			const Plane p = p_variant;
			const real_t c[] = { p.normal.x, p.normal.y, p.normal.z, p.d };
			cursor.put_reals(c, 4);
		} break;
		case Variant::QUATERNION: {
			const Quaternion q = p_variant;
			const real_t c[] = { q.x, q.y, q.z, q.w };
			cursor.put_reals(c, 4);
		} break;
		case Variant::AABB: {
			const ::AABB b = p_variant;
			const real_t c[] = { b.position.x, b.position.y, b.position.z, b.size.x, b.size.y, b.size.z };
			cursor.put_reals(c, 6);
		} break;
		case Variant::BASIS:
		case Variant::TRANSFORM3D: {
			// A basis is wrapped in a transform with a zero origin so that both types share the
			// loop. It goes out by rows as 9 floats; only a real transform adds the 3 of its
			// origin.
			const Transform3D t = type == Variant::BASIS ? Transform3D(Basis(p_variant), Vector3()) : Transform3D(p_variant);
			for (int32_t i = 0; i < 3; i++) {
				const real_t c[] = { t.basis.rows[i].x, t.basis.rows[i].y, t.basis.rows[i].z };
				cursor.put_reals(c, 3);
			}
			if (type == Variant::TRANSFORM3D) {
				const real_t c[] = { t.origin.x, t.origin.y, t.origin.z };
				cursor.put_reals(c, 3);
			}
		} break;
		case Variant::PROJECTION: {
			const Projection p = p_variant;
			for (int32_t i = 0; i < 4; i++) {
				const real_t c[] = { p.columns[i].x, p.columns[i].y, p.columns[i].z, p.columns[i].w };
				cursor.put_reals(c, 4);
			}
		} break;
		case Variant::COLOR: {
			const Color c = p_variant;
			cursor.put_float(c.r);
			cursor.put_float(c.g);
			cursor.put_float(c.b);
			cursor.put_float(c.a);
		} break;
		case Variant::NODE_PATH: {
			const NodePath path = p_variant;
			const Vector<StringName> names = path.get_names();
			const Vector<StringName> subnames = path.get_subnames();
			// Both counts and the absolute mark precede all the strings. The name count carries
			// the top bit, so two names are written as 0x80000002, while the subname count is
			// plain.
			cursor.put_u32(uint32_t(names.size()) | 0x80000000u);
			cursor.put_u32(uint32_t(subnames.size()));
			cursor.put_u32(path.is_absolute() ? 1 : 0);
			for (int32_t i = 0; i < names.size(); i++) {
				_encode_string(String(names[i]), cursor);
			}
			for (int32_t i = 0; i < subnames.size(); i++) {
				_encode_string(String(subnames[i]), cursor);
			}
		} break;
		case Variant::RID: {
			const ::RID rid = p_variant;
			cursor.put_u64(rid.get_id());
		} break;
		// Holds just the signal's name and its object's ID; the object itself is not written even
		// with full objects on.
		case Variant::SIGNAL: {
			const Signal signal = p_variant;
			_encode_string(String(signal.get_name()), cursor);
			cursor.put_u64(uint64_t(signal.get_object_id()));
		} break;
		case Variant::OBJECT: {
			if (!p_full_objects) {
				cursor.put_u64(uint64_t(obj->get_instance_id()));
				break;
			}
			// The reader gets only a class name to create the object from, so a class that cannot
			// be instantiated is refused here.
			ERR_FAIL_COND_V(!ClassDB::can_instantiate(obj->get_class()), ERR_INVALID_PARAMETER);
			_encode_string(String(obj->get_class()), cursor);
			List<PropertyInfo> properties;
			obj->get_property_list(&properties);
			// The count comes before the properties, so the list is walked twice. Both loops must
			// apply the same storage test, or the count would not match the pairs that follow.
			uint32_t stored = 0;
			for (const PropertyInfo &info : properties) {
				if (info.usage & PROPERTY_USAGE_STORAGE) {
					stored++;
				}
			}
			cursor.put_u32(stored);
			for (const PropertyInfo &info : properties) {
				if (!(info.usage & PROPERTY_USAGE_STORAGE)) {
					continue;
				}
				_encode_string(info.name, cursor);
				Variant value;
				// The script travels as its path string in place of the object, and as a nil value
				// when there is none.
				if (info.name == "script") {
					const Variant script = obj->get_script();
					if (script.get_live_object() != nullptr) {
						const String path = encode_script_path(script);
						ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://"), ERR_UNAVAILABLE, "Failed to encode a path to a custom script.");
						value = path;
					}
				} else {
					value = obj->get(info.name);
				}
				// Full encoding carries on into nested objects, so objects that refer to each
				// other in a ring end at the depth limit with an error.
				const Error err = encode_variant(value, cursor, p_full_objects, p_depth);
				if (err != OK) {
					return err;
				}
			}
		} break;
		case Variant::DICTIONARY: {
			const Dictionary dict = p_variant;
			// The key type precedes the value type, in the same order as their bits in the header.
			Error err = _encode_container_type(dict.get_typed_key_builtin(), dict.get_typed_key_class_name(), dict.get_typed_key_script(), cursor, p_full_objects);
			if (err != OK) {
				return err;
			}
			err = _encode_container_type(dict.get_typed_value_builtin(), dict.get_typed_value_class_name(), dict.get_typed_value_script(), cursor, p_full_objects);
			if (err != OK) {
				return err;
			}
			cursor.put_u32(uint32_t(dict.size()));
			const Array keys = dict.keys();
			for (int32_t i = 0; i < keys.size(); i++) {
				const Variant key = keys[i];
				// The key was just taken from this dictionary, so a failed lookup is reported as
				// an internal error and not skipped, which would leave fewer pairs than the count
				// says.
				const Variant *value = dict.getptr(key);
				ERR_FAIL_NULL_V(value, ERR_BUG);
				err = encode_variant(key, cursor, p_full_objects, p_depth);
				if (err != OK) {
					return err;
				}
				err = encode_variant(*value, cursor, p_full_objects, p_depth);
				if (err != OK) {
					return err;
				}
			}
		} break;
		case Variant::ARRAY: {
			const Array array = p_variant;
			Error err = _encode_container_type(array.get_typed_builtin(), array.get_typed_class_name(), array.get_typed_script(), cursor, p_full_objects);
			if (err != OK) {
				return err;
			}
			cursor.put_u32(uint32_t(array.size()));
			// Elements carry their own headers even in a typed array. An untyped [1, 2] takes 4
			// for the header, 4 for the count and 2 × 8 for the elements: 24 bytes.
			for (int32_t i = 0; i < array.size(); i++) {
				err = encode_variant(array[i], cursor, p_full_objects, p_depth);
				if (err != OK) {
					return err;
				}
			}
		} break;
		case Variant::PACKED_BYTE_ARRAY: {
			const PackedByteArray data = p_variant;
			cursor.put_bytes_padded(data.ptr(), data.size());
		} break;
		// Packed elements have no headers of their own: three 32-bit integers take 4 + 4 + 12 = 20
		// bytes.
		case Variant::PACKED_INT32_ARRAY: {
			const PackedInt32Array data = p_variant;
			cursor.put_u32(uint32_t(data.size()));
			for (int32_t i = 0; i < data.size(); i++) {
				cursor.put_u32(uint32_t(data[i]));
			}
		} break;
		case Variant::PACKED_INT64_ARRAY: {
			const PackedInt64Array data = p_variant;
			cursor.put_u32(uint32_t(data.size()));
			for (int32_t i = 0; i < data.size(); i++) {
				cursor.put_u64(uint64_t(data[i]));
			}
		} break;
		case Variant::PACKED_FLOAT32_ARRAY: {
			const PackedFloat32Array data = p_variant;
			cursor.put_u32(uint32_t(data.size()));
			for (int32_t i = 0; i < data.size(); i++) {
				cursor.put_float(data[i]);
			}
		} break;
		// Elements keep 8 bytes even when a float would hold them exactly, unlike a single FLOAT,
		// because there is no flag per element.
		case Variant::PACKED_FLOAT64_ARRAY: {
			const PackedFloat64Array data = p_variant;
			cursor.put_u32(uint32_t(data.size()));
			for (int32_t i = 0; i < data.size(); i++) {
				cursor.put_double(data[i]);
			}
		} break;
		case Variant::PACKED_STRING_ARRAY: {
			const PackedStringArray data = p_variant;
			cursor.put_u32(uint32_t(data.size()));
			for (int32_t i = 0; i < data.size(); i++) {
				// The stored length counts a terminating 0 byte, which the reader stops at.
				const CharString utf8 = data[i].utf8();
				// The text and its zero must be one run, as the padding follows directly. "ab" is
				// written as length 3, three bytes and one padding byte, 8 bytes in all; an empty
				// string also takes 8.
				LocalVector<uint8_t> bytes;
				bytes.resize(uint32_t(utf8.length() + 1));
				if (utf8.length() > 0) {
					memcpy(bytes.ptr(), utf8.get_data(), size_t(utf8.length()));
				}
				bytes[uint32_t(utf8.length())] = 0;
				cursor.put_bytes_padded(bytes.ptr(), int32_t(bytes.size()));
			}
		} break;
		case Variant::PACKED_VECTOR2_ARRAY: {
			const PackedVector2Array data = p_variant;
			cursor.put_u32(uint32_t(data.size()));
			for (int32_t i = 0; i < data.size(); i++) {
				const real_t c[] = { data[i].x, data[i].y };
				cursor.put_reals(c, 2);
			}
		} break;
		case Variant::PACKED_VECTOR3_ARRAY: {
			const PackedVector3Array data = p_variant;
			cursor.put_u32(uint32_t(data.size()));
			for (int32_t i = 0; i < data.size(); i++) {
				const real_t c[] = { data[i].x, data[i].y, data[i].z };
				cursor.put_reals(c, 3);
			}
		} break;
		case Variant::PACKED_COLOR_ARRAY: {
			const PackedColorArray data = p_variant;
			cursor.put_u32(uint32_t(data.size()));
			for (int32_t i = 0; i < data.size(); i++) {
				cursor.put_float(data[i].r);
				cursor.put_float(data[i].g);
				cursor.put_float(data[i].b);
				cursor.put_float(data[i].a);
			}
		} break;
		case Variant::PACKED_VECTOR4_ARRAY: {
			const PackedVector4Array data = p_variant;
			cursor.put_u32(uint32_t(data.size()));
			for (int32_t i = 0; i < data.size(); i++) {
				const real_t c[] = { data[i].x, data[i].y, data[i].z, data[i].w };
				cursor.put_reals(c, 4);
			}
		} break;
		// A Variant type without a case above ends here with an error, after its header has
		// already been written.
		default:
			ERR_FAIL_V(ERR_BUG);
	}
	return OK;
}
