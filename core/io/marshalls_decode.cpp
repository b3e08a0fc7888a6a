// The reader of the binary Variant encoding (the format is described in marshalls.h).
//
// The input is outside data, so every read is preceded by a check of the bytes left, and
// every count is compared with what the rest of the input could possibly hold before
// anything is allocated; containers and string arrays grow element by element, so a forged
// count fails at the first missing element instead of asking for memory. The result is
// assigned only once the whole value has been read, so a failure leaves it untouched.
//
// Objects of classes that are not reference-counted belong to whoever receives them. When a
// decode fails, nobody receives them, so the outermost call remembers every such object the
// decode created and frees those still alive; bad input leaks nothing.

#include "core/io/marshalls.h"

#include "core/io/resource_loader.h"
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
#include "core/object/script.h"
#include "core/string/node_path.h"
#include "core/templates/local_vector.h"
#include "core/variant/callable.h"

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/object_db.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include "core/variant/vformat.h"
#include <cstring>

namespace {

// Bit 16 of the header. For numbers, real math types and packed vectors it selects 64-bit fields,
// and for an object the instance-id form; arrays and dictionaries read the same bit as part of
// their container type kind, so it means a width only in the branches that test it that way.
constexpr uint32_t DECODE_FLAG_64 = 1 << 16;

// The plain objects created by the decode that runs on this thread; null outside one.
thread_local LocalVector<ObjectID> *decode_created_plain_objects = nullptr;

// Where the reader stands: the next byte, the bytes left, and the bytes taken so far.
struct DecodeCursor {
	// buf, len and taken move together: buf plus len marks the end of the input, while taken
	// counts from the header on. Move them through skip, or a later bounds check works on a stale
	// length.
	const uint8_t *buf;
	int32_t len;
	int32_t taken;

	// No check is made here or in the take functions below; the caller must first have compared
	// len with the bytes it is about to consume.
	void skip(int32_t p_count) {
		buf += p_count;
		len -= p_count;
		taken += p_count;
	}
	uint32_t take_u32() {
		const uint32_t value = decode_uint32(buf);
		skip(4);
		return value;
	}
	uint64_t take_u64() {
		const uint64_t value = decode_uint64(buf);
		skip(8);
		return value;
	}
	float take_float() {
		const float value = decode_float(buf);
		skip(4);
		return value;
	}
	double take_double() {
		const double value = decode_double(buf);
		skip(8);
		return value;
	}
	// One real component, written as a float or (bit 16) a double, narrowed to the engine's width.
	real_t take_real(bool p_double) {
		return p_double ? real_t(take_double()) : real_t(take_float());
	}
};

// Reads a length word, that many UTF-8 bytes and a pad to the next multiple of 4. A length of 5
// gets a pad of 3, so the string takes 4 + 5 + 3 = 12 bytes; a length of 8 gets none.
Error _decode_string(DecodeCursor &p_cursor, String &r_string) {
	int32_t len = p_cursor.len;
	ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
	const int32_t strlen = int32_t(decode_uint32(p_cursor.buf));
	// The pad is computed on the unsigned length, which is what the writer padded.
	const int32_t pad = (uint32_t(strlen) % 4) ? int32_t(4 - uint32_t(strlen) % 4) : 0;
	p_cursor.skip(4);
	len = p_cursor.len;
	// Rules out an overflowing sum before the next line adds the two. A length of 2147483646 has a
	// pad of 2 and exceeds 2147483647 - 2, so it is refused here; a length word with the top bit
	// set reads as negative and is refused as well.
	ERR_FAIL_COND_V(((int32_t)(pad)) < 0 || ((int32_t)(strlen)) < 0 || ((int32_t)(strlen)) > 2147483647 - ((int32_t)(pad)), ERR_FILE_EOF);
	ERR_FAIL_COND_V(strlen < 0 || strlen + pad > len, ERR_FILE_EOF);
	const uint8_t *buf = p_cursor.buf;
	String str;
	ERR_FAIL_COND_V(str.parse_utf8((const char *)buf, strlen) != OK, ERR_INVALID_DATA);
	r_string = str;
	p_cursor.skip(strlen + pad);
	return OK;
}

// Loads the script that an encoded object or container names by its "res://" path; null,
// reported, when the path names none. Only decodes that allow objects come here: a reader of
// untrusted bytes never loads or attaches scripts.
Ref<Script> marshalls_load_script(const String &p_path, const char *p_result_name = "r_type.script") {
	if (p_path.is_empty() || !p_path.begins_with("res://") || !ResourceLoader::exists(p_path, "Script")) {
		err_print_error(FUNCTION_STR, __FILE__, __LINE__,
				"Condition \"path.is_empty() || !path.begins_with(\"res://\") || !ResourceLoader::exists(path, \"Script\")\" is true. Returning: ERR_INVALID_DATA",
				vformat("Invalid script path \"%s\".", p_path), false, REPORT_ERROR);
		return Ref<Script>();
	}
	const Ref<Resource> loaded = ResourceLoader::load(p_path, "Script");
	const Ref<Script> script(Object::cast_to<Script>(loaded.ptr()));
	if (script.is_null()) {
		const String condition = vformat("Condition \"%s.is_null()\" is true. Returning: ERR_INVALID_DATA", p_result_name);
		err_print_error(FUNCTION_STR, __FILE__, __LINE__, condition.utf8().get_data(),
				vformat("Can't load script at path \"%s\".", p_path), false, REPORT_ERROR);
	}
	return script;
}

// The element type of a typed container, filled by _decode_container_type and handed to set_typed.
// builtin left at NIL means untyped; class_name and script are filled only for object types.
struct DecodedContainerType {
	uint32_t builtin = Variant::NIL;
	StringName class_name;
	Variant script;
};

// p_kind is the two-bit field from the container's header and decides what follows: 0 nothing, 1 a
// type code word, 2 a class name, 3 a script path. On success the cursor stands after that
// description, where the next description or the element count begins.
Error _decode_container_type(DecodeCursor &p_cursor, bool p_allow_objects, uint32_t p_kind, DecodedContainerType &r_type) {
	const int32_t len = p_cursor.len;
	switch (p_kind) {
		case 0:
			return OK;
		case 1: {
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			const int32_t bt = int32_t(p_cursor.take_u32());
			ERR_FAIL_INDEX_V(bt, Variant::VARIANT_MAX, ERR_INVALID_DATA);
			r_type.builtin = uint32_t(bt);
			// Without full objects, non-null elements can only arrive as ids and become
			// placeholders, so the container is typed for the placeholder class; otherwise its
			// elements would not match its declared type.
			if (bt == Variant::OBJECT && !p_allow_objects) {
				r_type.class_name = "EncodedObjectAsID";
			}
			return OK;
		}
		case 2: {
			String name;
			const Error err = _decode_string(p_cursor, name);
			if (err != OK) {
				return err;
			}
			r_type.builtin = Variant::OBJECT;
			r_type.class_name = p_allow_objects ? StringName(name) : StringName("EncodedObjectAsID");
			return OK;
		}
		case 3: {
			String path;
			const Error err = _decode_string(p_cursor, path);
			if (err != OK) {
				return err;
			}
			r_type.builtin = Variant::OBJECT;
			// Returns before the path is used, so no script is loaded unless full objects are
			// allowed.
			if (!p_allow_objects) {
				r_type.class_name = "EncodedObjectAsID";
				return OK;
			}
			const Ref<Script> script = marshalls_load_script(path);
			if (script.is_null()) {
				return ERR_INVALID_DATA;
			}
			r_type.script = Variant(static_cast<Object *>(script.ptr()));
			r_type.class_name = script->get_instance_base_type();
			return OK;
		}
		default:
			ERR_FAIL_V_MSG(ERR_INVALID_DATA, "Invalid container type kind.");
	}
}

// The helpers below overload decode_variant because their reports name the function they
// come from, and users know these faults as decode_variant's.

// Decodes one nested value at the cursor and moves the cursor past it.
Error decode_variant(Variant &r_value, DecodeCursor &p_cursor, bool p_allow_objects, int32_t p_depth) {
	int32_t used = 0;
	// The public function gets only the bytes left, so a nested value is bounded by its parent's
	// remainder, and a depth one greater, which is how the nesting limit is reached. It reports in
	// used how far to move, header and pad included.
	const Error err = ::decode_variant(r_value, p_cursor.buf, p_cursor.len, &used, p_allow_objects, p_depth + 1);
	ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to decode Variant.");
	p_cursor.skip(used);
	return OK;
}

// An object written in full (the cursor stands after the header).
Error decode_variant(DecodeCursor &p_cursor, Variant &r_variant, bool p_allow_objects, int32_t p_depth) {
	// Refused before anything is read, so a class name from the input does not reach ClassDB here
	// unless the caller opted in.
	ERR_FAIL_COND_V(!p_allow_objects, ERR_UNAUTHORIZED);
	String str;
	Error err = _decode_string(p_cursor, str);
	if (err != OK) {
		return err;
	}
	if (str.is_empty()) {
		r_variant = Variant((Object *)nullptr);
		return OK;
	}
	ERR_FAIL_COND_V(!ClassDB::can_instantiate(str), ERR_INVALID_DATA);
	Object *obj = ClassDB::instantiate(str);
	ERR_FAIL_NULL_V(obj, ERR_UNAVAILABLE);
	// A counted object is freed by its last reference on any failure below; any other is
	// freed here, so that bad input leaks nothing.
	Ref<RefCounted> ref;
	if (RefCounted *counted = Object::cast_to<RefCounted>(obj)) {
		ref = Ref<RefCounted>(counted);
	} else if (decode_created_plain_objects) {
		// Recorded although fail can free it too: the object may be completed here and its
		// enclosing value fail later, for example in the next array element, when only the guard
		// still knows of it.
		decode_created_plain_objects->push_back(obj->get_instance_id());
	}
	auto fail = [&](Error p_err) {
		if (ref.is_null()) {
			memdelete(obj);
		}
		return p_err;
	};
	const int32_t len = p_cursor.len;
	if (len < 4) {
		err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA", "", false, REPORT_ERROR);
		return fail(ERR_INVALID_DATA);
	}
	// Each property is a string name followed by a full nested value. Nothing is allocated from
	// count, so an inflated one ends at the first name that is missing.
	const int32_t count = int32_t(p_cursor.take_u32());
	for (int32_t i = 0; i < count; i++) {
		String name;
		err = _decode_string(p_cursor, name);
		if (err != OK) {
			return fail(err);
		}
		Variant value;
		err = decode_variant(value, p_cursor, p_allow_objects, p_depth);
		if (err != OK) {
			return fail(err);
		}
		// A script travels as its path and is attached through set_script instead of being set as
		// an ordinary property. A nil script value takes the ordinary route below.
		if (name == "script" && value.get_type() != Variant::NIL) {
			if (value.get_type() != Variant::STRING) {
				err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"value.get_type() != Variant::STRING\" is true. Returning: ERR_INVALID_DATA",
						"Invalid value for \"script\" property, expected script path as String.", false, REPORT_ERROR);
				return fail(ERR_INVALID_DATA);
			}
			const Ref<Script> script = marshalls_load_script(value, "script");
			if (script.is_null()) {
				return fail(ERR_INVALID_DATA);
			}
			// Properties are applied in input order, so those listed after the script are set on
			// an object that already carries it.
			obj->set_script(Variant(static_cast<Object *>(script.ptr())));
			continue;
		}
		obj->set(name, value);
	}
	r_variant = Variant(obj);
	return OK;
}

// Frees, when the outermost decode fails, the plain objects it created (see the top).
class PlainObjectGuard {
	// Ids instead of pointers, because an object may be gone by the time the guard runs, freed by
	// fail or along with another object; an id that no longer resolves is skipped, where a stored
	// pointer would be freed twice.
	LocalVector<ObjectID> created;
	bool owner = false;
	bool kept = false;

public:
	// Only the first guard on a thread installs its list. Guards of nested decode calls find the
	// pointer set and stay passive, so their keep has no effect and the outermost result decides
	// for all recorded objects.
	PlainObjectGuard() {
		if (!decode_created_plain_objects) {
			decode_created_plain_objects = &created;
			owner = true;
		}
	}
	~PlainObjectGuard() {
		if (!owner) {
			return;
		}
		// The list dies with this guard, so the pointer must not outlive it. It is cleared before
		// anything is deleted, so a decode started from an object's destructor installs a list of
		// its own instead of growing the one being walked.
		decode_created_plain_objects = nullptr;
		if (kept) {
			return;
		}
		for (const ObjectID &id : created) {
			if (Object *obj = ObjectDB::get_instance(id)) {
				memdelete(obj);
			}
		}
	}
	void keep() { kept = true; }
};

// The count word of a packed array and the check that the rest of the input holds that many
// elements of p_size bytes, done before anything is allocated.
#define VEXON_DECODE_PACKED_COUNT(m_size_expr, m_check_expr)                                                                                                  \
	ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);                                                                                                               \
	const int32_t count = int32_t(cursor.take_u32());                                                                                                         \
	len = cursor.len;                                                                                                                                         \
	ERR_FAIL_COND_V(((int32_t)(count)) < 0 || ((int32_t)(m_size_expr)) <= 0 || ((int32_t)(count)) > 2147483647 / ((int32_t)(m_size_expr)), ERR_INVALID_DATA); \
	ERR_FAIL_COND_V(m_check_expr, ERR_INVALID_DATA);

} // namespace

Error decode_variant(Variant &r_variant, const uint8_t *p_buffer, int32_t p_len, int32_t *r_len, bool p_allow_objects, int32_t p_depth) {
	// Declared first so that each early return below, the depth failure included, runs its
	// destructor without keep and drops the plain objects when this is the outermost call.
	PlainObjectGuard plain_objects;
	// Depth 1024 is still decoded and 1025 is refused. The limit bounds the recursion through
	// arrays, dictionaries and object properties.
	if (p_depth > ENCODED_VARIANT_MAX_DEPTH) {
		err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_depth > Variant::MAX_RECURSION_DEPTH\" is true. Returning: ERR_OUT_OF_MEMORY",
				"Variant is too deep. Bailing.", false, REPORT_ERROR);
		return ERR_OUT_OF_MEMORY;
	}
	int32_t len = p_len;
	ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
	const uint32_t header = decode_uint32(p_buffer);
	ERR_FAIL_COND_V((header & 0xFF) >= Variant::VARIANT_MAX, ERR_INVALID_DATA);
	DecodeCursor cursor{ p_buffer + 4, len - 4, 4 };
	// len is a snapshot for the checks and does not follow the cursor. A case that reads a string
	// or a type description first must reload it before checking the next field.
	len = cursor.len;
	const bool wide = header & DECODE_FLAG_64;
	Variant result;

	switch (Variant::Type(header & 0xFF)) {
		case Variant::NIL:
		// A callable is not restored: nothing beyond the header is read and the result is an empty
		// Callable, which keeps the type.
		case Variant::CALLABLE:
			result = Variant::Type(header & 0xFF) == Variant::CALLABLE ? Variant(Callable()) : Variant();
			break;
		case Variant::BOOL:
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			result = cursor.take_u32() != 0;
			break;
		case Variant::INT:
			if (wide) {
				ERR_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
				result = int64_t(cursor.take_u64());
			} else {
				ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
				// The step through int32_t extends the sign: 0xFFFFFFFF becomes -1. Converted
				// straight from uint32_t it would become 4294967295.
				result = int64_t(int32_t(cursor.take_u32()));
			}
			break;
		case Variant::FLOAT:
			if (wide) {
				ERR_FAIL_COND_V((size_t)len < sizeof(double), ERR_INVALID_DATA);
				result = cursor.take_double();
			} else {
				ERR_FAIL_COND_V((size_t)len < sizeof(float), ERR_INVALID_DATA);
				result = double(cursor.take_float());
			}
			break;
		case Variant::STRING:
		case Variant::STRING_NAME: {
			String str;
			const Error err = _decode_string(cursor, str);
			if (err != OK) {
				return err;
			}
			result = (header & 0xFF) == Variant::STRING ? Variant(str) : Variant(StringName(str));
		} break;

// The size check of a math type of K real components, in the width that bit 16 says.
#define VEXON_DECODE_REALS(m_count)                                                \
	if (wide) {                                                                    \
		ERR_FAIL_COND_V((size_t)len < sizeof(double) * m_count, ERR_INVALID_DATA); \
	} else {                                                                       \
		ERR_FAIL_COND_V((size_t)len < sizeof(float) * m_count, ERR_INVALID_DATA);  \
	}                                                                              \
	real_t c[m_count];                                                             \
	for (int32_t i = 0; i < m_count; i++) {                                        \
		c[i] = cursor.take_real(wide);                                             \
	}

		// The macro checks the size for all components at once and leaves them in the local array
		// c, so each case using it needs its own braces. Two components take 8 bytes narrow or 16
		// wide.
		case Variant::VECTOR2: {
			VEXON_DECODE_REALS(2)
			result = Vector2(c[0], c[1]);
		} break;
		case Variant::RECT2: {
			VEXON_DECODE_REALS(4)
			result = Rect2(c[0], c[1], c[2], c[3]);
		} break;
		case Variant::VECTOR3: {
			VEXON_DECODE_REALS(3)
			result = Vector3(c[0], c[1], c[2]);
		} break;
		case Variant::TRANSFORM2D: {
			VEXON_DECODE_REALS(6)
			result = Transform2D(Vector2(c[0], c[1]), Vector2(c[2], c[3]), Vector2(c[4], c[5]));
		} break;
		case Variant::VECTOR4: {
			VEXON_DECODE_REALS(4)
			result = Vector4(c[0], c[1], c[2], c[3]);
		} break;
		case Variant::PLANE: {
			VEXON_DECODE_REALS(4)
			result = Plane(Vector3(c[0], c[1], c[2]), c[3]);
		} break;
		case Variant::QUATERNION: {
			VEXON_DECODE_REALS(4)
			Quaternion q;
			q.x = c[0];
			q.y = c[1];
			q.z = c[2];
			q.w = c[3];
			result = q;
		} break;
		case Variant::AABB: {
			VEXON_DECODE_REALS(6)
			result = ::AABB(Vector3(c[0], c[1], c[2]), Vector3(c[3], c[4], c[5]));
		} break;
		case Variant::BASIS: {
			VEXON_DECODE_REALS(9)
			Basis b;
			for (int32_t i = 0; i < 3; i++) {
				b.rows[i] = Vector3(c[i * 3], c[i * 3 + 1], c[i * 3 + 2]);
			}
			result = b;
		} break;
		// The first nine components are the basis, row by row as for BASIS, and the last three the
		// origin: 12 components, 48 bytes narrow or 96 wide.
		case Variant::TRANSFORM3D: {
			VEXON_DECODE_REALS(12)
			Transform3D t;
			for (int32_t i = 0; i < 3; i++) {
				t.basis.rows[i] = Vector3(c[i * 3], c[i * 3 + 1], c[i * 3 + 2]);
			}
			t.origin = Vector3(c[9], c[10], c[11]);
			result = t;
		} break;
		// Unlike the basis, this is stored column by column: column 2 takes c[8] to c[11].
		case Variant::PROJECTION: {
			VEXON_DECODE_REALS(16)
			Projection p;
			for (int32_t i = 0; i < 4; i++) {
				p.columns[i] = Vector4(c[i * 4], c[i * 4 + 1], c[i * 4 + 2], c[i * 4 + 3]);
			}
			result = p;
		} break;
#undef VEXON_DECODE_REALS

		case Variant::VECTOR2I: {
			ERR_FAIL_COND_V(len < 4 * 2, ERR_INVALID_DATA);
			// x is taken in its own statement because C++ does not fix the order in which such
			// arguments are evaluated; two reads inside one call could swap the components.
			const int32_t x = int32_t(cursor.take_u32());
			result = Vector2i(x, int32_t(cursor.take_u32()));
		} break;
		case Variant::RECT2I: {
			ERR_FAIL_COND_V(len < 4 * 4, ERR_INVALID_DATA);
			int32_t c[4];
			for (int32_t &v : c) {
				v = int32_t(cursor.take_u32());
			}
			result = Rect2i(c[0], c[1], c[2], c[3]);
		} break;
		case Variant::VECTOR3I: {
			ERR_FAIL_COND_V(len < 4 * 3, ERR_INVALID_DATA);
			int32_t c[3];
			for (int32_t &v : c) {
				v = int32_t(cursor.take_u32());
			}
			result = Vector3i(c[0], c[1], c[2]);
		} break;
		case Variant::VECTOR4I: {
			ERR_FAIL_COND_V(len < 4 * 4, ERR_INVALID_DATA);
			int32_t c[4];
			for (int32_t &v : c) {
				v = int32_t(cursor.take_u32());
			}
			result = Vector4i(c[0], c[1], c[2], c[3]);
		} break;
		case Variant::COLOR: {
			ERR_FAIL_COND_V(len < 4 * 4, ERR_INVALID_DATA);
			float c[4];
			for (float &v : c) {
				v = cursor.take_float();
			}
			result = Color(c[0], c[1], c[2], c[3]);
		} break;
		case Variant::NODE_PATH: {
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			// Looked at without moving the cursor. The top bit must be set; it marks the layout
			// read here, and any other first word is refused.
			const uint32_t first = decode_uint32(cursor.buf);
			if (!(first & 0x80000000u)) {
				ERR_FAIL_V(ERR_INVALID_DATA);
			}
			ERR_FAIL_COND_V(len < 12, ERR_INVALID_DATA);
			const uint32_t name_count = cursor.take_u32() & 0x7FFFFFFFu;
			uint32_t subname_count = cursor.take_u32();
			const uint32_t flags = cursor.take_u32();
			if (flags & 2) {
				subname_count++;
			}
			// Counts come from the input: each name is read (and checked) before it is kept.
			Vector<StringName> names;
			Vector<StringName> subnames;
			// Added in 64 bits because two counts from the input can together exceed 32 bits.
			// Names come first: with 2 names and 1 subname, i of 0 and 1 go to names and 2 to
			// subnames.
			const uint64_t total = uint64_t(name_count) + uint64_t(subname_count);
			for (uint64_t i = 0; i < total; i++) {
				String str;
				const Error err = _decode_string(cursor, str);
				if (err != OK) {
					return err;
				}
				(i < name_count ? names : subnames).push_back(StringName(str));
			}
			result = NodePath(names, subnames, flags & 1);
		} break;
		case Variant::RID:
			ERR_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
			result = ::RID::from_uint64(cursor.take_u64());
			break;
		case Variant::OBJECT:
			// Here the flag chooses between two layouts: an 8-byte instance id when set, a full
			// object when clear. Only the second depends on p_allow_objects.
			if (wide) {
				ERR_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
				const ObjectID id(cursor.take_u64());
				if (id.is_null()) {
					result = Variant((Object *)nullptr);
				} else {
					Ref<EncodedObjectAsID> placeholder;
					placeholder.instantiate();
					placeholder->set_object_id(id);
					result = Variant(placeholder.ptr());
				}
			} else {
				const Error err = decode_variant(cursor, result, p_allow_objects, p_depth);
				if (err != OK) {
					return err;
				}
			}
			break;
		case Variant::SIGNAL: {
			String name;
			const Error err = _decode_string(cursor, name);
			if (err != OK) {
				return err;
			}
			len = cursor.len;
			ERR_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
			result = Signal(ObjectID(cursor.take_u64()), StringName(name));
		} break;
		case Variant::DICTIONARY: {
			DecodedContainerType key_type;
			DecodedContainerType value_type;
			// Bits 16 and 17 give the key kind, bits 18 and 19 the value kind. Flag bits 0x60000
			// mean kind 2 for the keys (a class name) and kind 1 for the values (a type code), and
			// the two descriptions follow in that order.
			Error err = _decode_container_type(cursor, p_allow_objects, (header >> 16) & 3, key_type);
			if (err != OK) {
				return err;
			}
			err = _decode_container_type(cursor, p_allow_objects, (header >> 18) & 3, value_type);
			if (err != OK) {
				return err;
			}
			len = cursor.len;
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			const uint32_t count = cursor.take_u32() & 0x7FFFFFFFu;
			Dictionary dict;
			if (key_type.builtin != Variant::NIL || value_type.builtin != Variant::NIL) {
				dict.set_typed(key_type.builtin, key_type.class_name, key_type.script, value_type.builtin, value_type.class_name, value_type.script);
			}
			for (uint32_t i = 0; i < count; i++) {
				Variant key;
				Variant value;
				err = decode_variant(key, cursor, p_allow_objects, p_depth);
				if (err != OK) {
					return err;
				}
				err = decode_variant(value, cursor, p_allow_objects, p_depth);
				if (err != OK) {
					return err;
				}
				// A key that occurs twice keeps the value read last.
				dict[key] = value;
			}
			result = dict;
		} break;
		case Variant::ARRAY: {
			DecodedContainerType element_type;
			Error err = _decode_container_type(cursor, p_allow_objects, (header >> 16) & 3, element_type);
			if (err != OK) {
				return err;
			}
			len = cursor.len;
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			const uint32_t count = cursor.take_u32() & 0x7FFFFFFFu;
			Array array;
			// Set before the first element goes in, so that elements are added to an array that is
			// already typed.
			if (element_type.builtin != Variant::NIL) {
				array.set_typed(element_type.builtin, element_type.class_name, element_type.script);
			}
			for (uint32_t i = 0; i < count; i++) {
				Variant element;
				err = decode_variant(element, cursor, p_allow_objects, p_depth);
				if (err != OK) {
					return err;
				}
				array.push_back(element);
			}
			result = array;
		} break;
		case Variant::PACKED_BYTE_ARRAY: {
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			const int32_t count = int32_t(cursor.take_u32());
			len = cursor.len;
			ERR_FAIL_COND_V(count < 0 || count > len, ERR_INVALID_DATA);
			PackedByteArray data;
			if (count > 0) {
				data.resize(count);
				memcpy(data.ptrw(), cursor.buf, size_t(count));
			}
			cursor.skip(count);
			// The pad counts as taken even when the input ends before it.
			const int32_t pad = (count % 4) ? 4 - count % 4 : 0;
			// Five bytes give 4 + 4 + 5 + 3 = 16 taken. Because only taken moves, the reported
			// length can exceed p_len by up to 3 when the input stops right after the data.
			cursor.taken += pad;
			result = data;
		} break;
		// The macro declares count, reloads len and tests count against 2147483647 / 4 before
		// count * 4 is computed. A count of 0x40000000 would multiply to 2^32, which does not fit
		// in 32 bits; it is refused because it exceeds 536870911.
		case Variant::PACKED_INT32_ARRAY: {
			VEXON_DECODE_PACKED_COUNT(4, count < 0 || count * 4 > len)
			PackedInt32Array data;
			data.resize(count);
			for (int32_t i = 0; i < count; i++) {
				data.set(i, int32_t(cursor.take_u32()));
			}
			result = data;
		} break;
		case Variant::PACKED_INT64_ARRAY: {
			VEXON_DECODE_PACKED_COUNT(8, count < 0 || count * 8 > len)
			PackedInt64Array data;
			data.resize(count);
			for (int32_t i = 0; i < count; i++) {
				data.set(i, int64_t(cursor.take_u64()));
			}
			result = data;
		} break;
		case Variant::PACKED_FLOAT32_ARRAY: {
			VEXON_DECODE_PACKED_COUNT(4, count < 0 || count * 4 > len)
			PackedFloat32Array data;
			data.resize(count);
			for (int32_t i = 0; i < count; i++) {
				data.set(i, cursor.take_float());
			}
			result = data;
		} break;
		case Variant::PACKED_FLOAT64_ARRAY: {
			VEXON_DECODE_PACKED_COUNT(8, count < 0 || count * 8 > len)
			PackedFloat64Array data;
			data.resize(count);
			for (int32_t i = 0; i < count; i++) {
				data.set(i, cursor.take_double());
			}
			result = data;
		} break;
		// Strings have no fixed size, so the count cannot be checked up front by a multiplication.
		// Instead each one must supply at least its own length word, and the array grows only as
		// they arrive.
		case Variant::PACKED_STRING_ARRAY: {
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			const int32_t count = int32_t(cursor.take_u32());
			PackedStringArray data;
			for (int32_t i = 0; i < count; i++) {
				String str;
				const Error err = _decode_string(cursor, str);
				if (err != OK) {
					return err;
				}
				data.push_back(str);
			}
			result = data;
		} break;
		// Bit 16 gives the width for the whole array: 16 bytes an element when set, 8 when clear.
		// The branches are separate because the element size enters the macro's checks.
		case Variant::PACKED_VECTOR2_ARRAY: {
			if (wide) {
				VEXON_DECODE_PACKED_COUNT(sizeof(double) * 2, count < 0 || count * sizeof(double) * 2 > (size_t)len)
				PackedVector2Array data;
				data.resize(count);
				for (int32_t i = 0; i < count; i++) {
					const real_t x = cursor.take_real(true);
					data.set(i, Vector2(x, cursor.take_real(true)));
				}
				result = data;
			} else {
				VEXON_DECODE_PACKED_COUNT(sizeof(float) * 2, count < 0 || count * sizeof(float) * 2 > (size_t)len)
				PackedVector2Array data;
				data.resize(count);
				for (int32_t i = 0; i < count; i++) {
					const real_t x = cursor.take_real(false);
					data.set(i, Vector2(x, cursor.take_real(false)));
				}
				result = data;
			}
		} break;
		// An element takes 24 bytes wide or 12 narrow. The loop over c fixes the read order before
		// the Vector3 is built.
		case Variant::PACKED_VECTOR3_ARRAY: {
			if (wide) {
				VEXON_DECODE_PACKED_COUNT(sizeof(double) * 3, count < 0 || count * sizeof(double) * 3 > (size_t)len)
				PackedVector3Array data;
				data.resize(count);
				for (int32_t i = 0; i < count; i++) {
					real_t c[3];
					for (real_t &v : c) {
						v = cursor.take_real(true);
					}
					data.set(i, Vector3(c[0], c[1], c[2]));
				}
				result = data;
			} else {
				VEXON_DECODE_PACKED_COUNT(sizeof(float) * 3, count < 0 || count * sizeof(float) * 3 > (size_t)len)
				PackedVector3Array data;
				data.resize(count);
				for (int32_t i = 0; i < count; i++) {
					real_t c[3];
					for (real_t &v : c) {
						v = cursor.take_real(false);
					}
					data.set(i, Vector3(c[0], c[1], c[2]));
				}
				result = data;
			}
		} break;
		case Variant::PACKED_VECTOR4_ARRAY: {
			if (wide) {
				VEXON_DECODE_PACKED_COUNT(sizeof(double) * 4, count < 0 || count * sizeof(double) * 4 > (size_t)len)
				PackedVector4Array data;
				data.resize(count);
				for (int32_t i = 0; i < count; i++) {
					real_t c[4];
					for (real_t &v : c) {
						v = cursor.take_real(true);
					}
					data.set(i, Vector4(c[0], c[1], c[2], c[3]));
				}
				result = data;
			} else {
				VEXON_DECODE_PACKED_COUNT(sizeof(float) * 4, count < 0 || count * sizeof(float) * 4 > (size_t)len)
				PackedVector4Array data;
				data.resize(count);
				for (int32_t i = 0; i < count; i++) {
					real_t c[4];
					for (real_t &v : c) {
						v = cursor.take_real(false);
					}
					data.set(i, Vector4(c[0], c[1], c[2], c[3]));
				}
				result = data;
			}
		} break;
		// Colours have one width: 16 bytes an element, with bit 16 ignored as for a single colour.
		case Variant::PACKED_COLOR_ARRAY: {
			VEXON_DECODE_PACKED_COUNT(4 * 4, count < 0 || count * 4 * 4 > len)
			PackedColorArray data;
			data.resize(count);
			for (int32_t i = 0; i < count; i++) {
				float c[4];
				for (float &v : c) {
					v = cursor.take_float();
				}
				data.set(i, Color(c[0], c[1], c[2], c[3]));
			}
			result = data;
		} break;
		// Reached by a type code below VARIANT_MAX that no case handles.
		default:
			ERR_FAIL_V(ERR_BUG);
	}

	// The only write to r_variant in this function, made after the last check has passed.
	r_variant = result;
	if (r_len) {
		*r_len = cursor.taken;
	}
	// Called last, so the plain objects pass to the receiver only with a complete value; in a
	// nested call it changes nothing.
	plain_objects.keep();
	return OK;
}

#undef VEXON_DECODE_PACKED_COUNT
