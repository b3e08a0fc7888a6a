// Variant conversions to typed values, and the two convertibility tables.
//
// Every conversion answers for every source type: the rules below turn the source into the
// target where a meaning exists (a copy, a widening, a truncation toward zero, text parsed
// as a number, colour, name or path, a geometric change between the math types, a shared or
// converted container), and every other source gives the target's zero, empty or identity
// value without a report. Nothing here changes the source.
//
// Floats reach integers only through Math::float_to_int32/float_to_int64, which give the
// smallest integer for NaN and out-of-range values instead of undefined behaviour; narrower
// targets keep the low bits of that result.

#include "core/variant/variant.h"

#include "core/object/object.h"
#include "core/variant/variant_convert_packed.h"
#include "core/variant/variant_internal.h"

#include <initializer_list>

namespace {

// The integer conversions keep the low bits of one 64-bit value. FLOAT is truncated to 32
// bits for the narrow and signed 32-bit targets and to 64 bits for the others.
enum class FloatWidth {
	// A value outside the int32_t range becomes -2^31 here, whose low 8 and 16 bits are zero:
	// FLOAT 3e9 gives int8_t 0 and int32_t -2147483648.
	TRUNCATE_32,
	// Keeps what fits in 64 signed bits, so FLOAT 3e9 reaches uint32_t as 3000000000.
	TRUNCATE_64,
};

// Returns the two's complement pattern as uint64_t, so one function serves signed and unsigned
// targets of every width and the caller's cast does the cutting. INT 300 gives uint8_t 44 (300 -
// 256), and INT -1 gives uint16_t 65535.
uint64_t integer_bits(const Variant &p_variant, FloatWidth p_width) {
	switch (p_variant.get_type()) {
		case Variant::BOOL:
			return *VariantInternal::get_bool(&p_variant) ? 1 : 0;
		case Variant::INT:
			return uint64_t(*VariantInternal::get_int(&p_variant));
		case Variant::FLOAT: {
			const double value = *VariantInternal::get_float(&p_variant);
			if (p_width == FloatWidth::TRUNCATE_32) {
				// The sign is extended to all 64 bits: -1.9 truncates to -1, which becomes 64 one
				// bits and is cut to 255 for uint8_t.
				return uint64_t(int64_t(Math::float_to_int32(value)));
			}
			return uint64_t(Math::float_to_int64(value));
		}
		case Variant::STRING:
			// Only STRING is parsed. A STRING_NAME made of digits falls to the default and gives
			// 0.
			return uint64_t(VariantInternal::get_string(&p_variant)->to_int());
		default:
			return 0;
	}
}

// A float has 24 significant bits, so a component beyond 2^24 may be rounded: 16777217 becomes
// 16777216. The two overloads below behave alike.
Vector2 as_float(const Vector2i &p_v) {
	return Vector2(float(p_v.x), float(p_v.y));
}

Vector3 as_float(const Vector3i &p_v) {
	return Vector3(float(p_v.x), float(p_v.y), float(p_v.z));
}

Vector4 as_float(const Vector4i &p_v) {
	return Vector4(float(p_v.x), float(p_v.y), float(p_v.z), float(p_v.w));
}

// Drops the fraction toward zero, so 1.7 gives 1 and -1.7 gives -1; there is no rounding down for
// negative values.
int32_t truncated(float p_x) {
	return Math::float_to_int32(p_x);
}

// Places the 2D transform in the xy plane: its two axes get z = 0, the third axis is the unit z
// and the origin lies at z = 0. The Transform2D operator reads back exactly these components, so
// going to 3D and back returns the same transform.
Transform3D transform3d_from_2d(const Transform2D &p_t) {
	Transform3D t;
	t.basis = Basis(
			Vector3(p_t.columns[0].x, p_t.columns[0].y, 0),
			Vector3(p_t.columns[1].x, p_t.columns[1].y, 0),
			Vector3(0, 0, 1));
	t.origin = Vector3(p_t.columns[2].x, p_t.columns[2].y, 0);
	return t;
}

// The text of a STRING as a colour: an HTML code when it is one, else a colour name (an
// unknown name is reported and gives opaque black).
Color color_from_text(const String &p_text) {
	// The code test comes first, so text that is valid as an HTML code is never looked up as a
	// name.
	if (Color::html_is_valid(p_text)) {
		return Color::html(p_text);
	}
	return Color::named(p_text);
}

// Calls p_function with the vector that a packed-array Variant holds; false, without a call,
// for every other type.
template <typename F>
bool visit_packed_array(const Variant &p_variant, F &&p_function) {
	// The ten cases pass ten different vector types, so p_function must be generic, and its body
	// must compile for each of them. In each case the type id and the template argument belong
	// together: the id is what tells how the held data may be read.
	switch (p_variant.get_type()) {
		case Variant::PACKED_BYTE_ARRAY:
			p_function(*VariantInternal::get_packed_array<uint8_t>(&p_variant));
			return true;
		case Variant::PACKED_INT32_ARRAY:
			p_function(*VariantInternal::get_packed_array<int32_t>(&p_variant));
			return true;
		case Variant::PACKED_INT64_ARRAY:
			p_function(*VariantInternal::get_packed_array<int64_t>(&p_variant));
			return true;
		case Variant::PACKED_FLOAT32_ARRAY:
			p_function(*VariantInternal::get_packed_array<float>(&p_variant));
			return true;
		case Variant::PACKED_FLOAT64_ARRAY:
			p_function(*VariantInternal::get_packed_array<double>(&p_variant));
			return true;
		case Variant::PACKED_STRING_ARRAY:
			p_function(*VariantInternal::get_packed_array<String>(&p_variant));
			return true;
		case Variant::PACKED_VECTOR2_ARRAY:
			p_function(*VariantInternal::get_packed_array<Vector2>(&p_variant));
			return true;
		case Variant::PACKED_VECTOR3_ARRAY:
			p_function(*VariantInternal::get_packed_array<Vector3>(&p_variant));
			return true;
		case Variant::PACKED_COLOR_ARRAY:
			p_function(*VariantInternal::get_packed_array<Color>(&p_variant));
			return true;
		case Variant::PACKED_VECTOR4_ARRAY:
			p_function(*VariantInternal::get_packed_array<Vector4>(&p_variant));
			return true;
		default:
			// Both callers ignore this result: their own result variable starts empty, and staying
			// empty is already the right answer for other sources.
			return false;
	}
}

// A packed array of type T from a Variant of another packed type or an ARRAY; empty for any
// other source. A Variant of type T itself never gets here: the operators share it first.
template <typename T>
T convert_variant_to_packed_array(const Variant &p_variant) {
	// An ARRAY is not a packed type, so visit_packed_array would pass it by and the result would
	// be empty. Its elements are Variants of possibly mixed types, which the overload for Array
	// has to convert one by one.
	if (p_variant.get_type() == Variant::ARRAY) {
		return convert_to_packed_array<T>(*VariantInternal::get_array(&p_variant));
	}
	T result;
	visit_packed_array(p_variant, [&result](const auto &p_source) { result = convert_to_packed_array<T>(p_source); });
	return result;
}

// The held packed array shared when the Variant is of its type, else converted.
template <typename E>
Vector<E> packed_array_of(const Variant &p_variant, Variant::Type p_type) {
	// The copy returned here shares the buffer of the held vector and costs no element copies; a
	// later write on either side separates the two. The converting path below always builds a new
	// vector.
	if (p_variant.get_type() == p_type) {
		return *VariantInternal::get_packed_array<E>(&p_variant);
	}
	return convert_variant_to_packed_array<Vector<E>>(p_variant);
}

// A new Array of a packed array's elements as Variants of their natural types; empty for
// any other source.
Array convert_variant_to_array(const Variant &p_variant) {
	Array result;
	visit_packed_array(p_variant, [&result](const auto &p_source) {
		const int64_t count = p_source.size();
		// The Array takes 32-bit sizes and indices, hence the casts. When the resize fails, the
		// elements are not written at all.
		if (count == 0 || result.resize(int32_t(count)) != OK) {
			return;
		}
		for (int64_t i = 0; i < count; i++) {
			// The element type selects the Variant type: bytes and both integer widths become INT,
			// both float widths become FLOAT, and the others keep their own type.
			result[int32_t(i)] = Variant(p_source[i]);
		}
	});
	return result;
}

// A vector of an Array's elements, each converted by p_convert. Each element is copied out
// first and the length read again every time: a conversion may run an object's code
// ("get_rid"), which may change the array.
template <typename T, typename F>
Vector<T> map_array(const Array &p_array, F &&p_convert) {
	Vector<T> result;
	// The result is sized once, from the length before any conversion has run, and is never
	// resized again in the loop.
	if (p_array.is_empty() || result.resize(p_array.size()) != OK) {
		return result;
	}
	// Both bounds are needed because p_array can change during the loop. If it grows, the extra
	// elements are ignored; if it shrinks from 3 to 1 during the first conversion, the loop ends
	// at i = 1 and the last two results stay as resize made them.
	for (int32_t i = 0; i < p_array.size() && i < result.size(); i++) {
		const Variant element = p_array[i];
		result.set(i, p_convert(element));
	}
	return result;
}

// The RID a value stands for: its own, or the one a live object's "get_rid" method returns.
::RID rid_of(const Variant &p_variant) {
	if (p_variant.get_type() == Variant::RID) {
		return *VariantInternal::get_rid(&p_variant);
	}
	if (p_variant.get_type() != Variant::OBJECT) {
		return ::RID();
	}
	// The object is looked up anew instead of using the pointer stored in the Variant, so one that
	// has been freed yields nullptr and an empty RID, and no method is called on it.
	Object *object = p_variant.get_live_object();
	if (object == nullptr) {
		return ::RID();
	}
	// Interned per call: a name kept in a static would outlive a restart of the name table.
	Callable::CallError error;
	const Variant result = object->call_by_name(StringName("get_rid"), nullptr, 0, error);
	// Both tests are needed: the call can fail, for example when the object has no such method,
	// and a call that succeeds can return another type. Either way the answer is an empty RID,
	// with no report from here.
	if (error.error != Callable::CallError::CALL_OK || result.get_type() != Variant::RID) {
		return ::RID();
	}
	return *VariantInternal::get_rid(&result);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Numbers
// ---------------------------------------------------------------------------------------

Variant::operator int8_t() const {
	return int8_t(integer_bits(*this, FloatWidth::TRUNCATE_32));
}

Variant::operator uint8_t() const {
	return uint8_t(integer_bits(*this, FloatWidth::TRUNCATE_32));
}

Variant::operator int16_t() const {
	return int16_t(integer_bits(*this, FloatWidth::TRUNCATE_32));
}

Variant::operator uint16_t() const {
	return uint16_t(integer_bits(*this, FloatWidth::TRUNCATE_32));
}

// INT and FLOAT differ beyond 32 bits: INT 4294967301 (2^32 + 5) keeps its low bits and gives 5,
// while FLOAT 4294967301.0 is out of range and gives -2147483648.
Variant::operator int32_t() const {
	return int32_t(integer_bits(*this, FloatWidth::TRUNCATE_32));
}

// The 64-bit truncation is what lets the upper half of the range through: FLOAT 3000000000.0 stays
// 3000000000, where the 32-bit one would give 2147483648. Negative values wrap, so -1.0 gives
// 4294967295.
Variant::operator uint32_t() const {
	return uint32_t(integer_bits(*this, FloatWidth::TRUNCATE_64));
}

int64_t Variant::_to_int64() const {
	return int64_t(integer_bits(*this, FloatWidth::TRUNCATE_64));
}

Variant::operator uint64_t() const {
	if (type == FLOAT) {
		// Values from 2^63 up do not fit the signed truncation: truncate what lies above 2^63.
		constexpr double two_63 = 9223372036854775808.0;
		const double value = _data._float;
		// NaN fails this comparison and takes the common path below, which gives 2^63.
		if (value >= two_63) {
			// Doubles in this range are multiples of 2048, so the subtraction is exact: 2^63 +
			// 2048 leaves 2048, and adding 2^63 back restores the value. From 2^64 up the
			// difference is itself out of range and becomes the pattern 2^63, so the sum wraps to
			// 0; infinity ends the same way.
			return uint64_t(Math::float_to_int64(value - two_63)) + (uint64_t(1) << 63);
		}
	}
	return integer_bits(*this, FloatWidth::TRUNCATE_64);
}

Variant::operator float() const {
	switch (type) {
		case BOOL:
			return _data._bool ? 1.0f : 0.0f;
		case INT:
			// Converts straight from the integer to round only once. Going through a double would
			// round twice: 2^60 + 2^36 + 1 gives 2^60 + 2^37 here, but the double would drop the
			// 1, leaving a tie that rounds to 2^60.
			return float(_data._int);
		case FLOAT:
			return float(_data._float);
		case STRING:
			return float(VariantInternal::get_string(this)->to_float());
		default:
			return 0.0f;
	}
}

double Variant::_to_double() const {
	switch (type) {
		case BOOL:
			return _data._bool ? 1.0 : 0.0;
		case INT:
			// Exact up to 2^53 in magnitude; beyond it the nearest double is taken, so
			// 9007199254740993 becomes 9007199254740992.
			return double(_data._int);
		case FLOAT:
			return _data._float;
		case STRING:
			return VariantInternal::get_string(this)->to_float();
		default:
			return 0.0;
	}
}

// ---------------------------------------------------------------------------------------
// Names and paths
// ---------------------------------------------------------------------------------------

Variant::operator StringName() const {
	switch (type) {
		case STRING_NAME:
			return *VariantInternal::get_string_name(this);
		case STRING:
			return StringName(*VariantInternal::get_string(this));
		default:
			return StringName();
	}
}

// A STRING_NAME is not read as a path and gives an empty one, in line with the NODE_PATH row of
// the tables below, which holds only STRING.
Variant::operator NodePath() const {
	switch (type) {
		case NODE_PATH:
			return *VariantInternal::get_node_path(this);
		case STRING:
			return NodePath(*VariantInternal::get_string(this));
		default:
			return NodePath();
	}
}

// ---------------------------------------------------------------------------------------
// Vectors and the other math types
// ---------------------------------------------------------------------------------------

Variant::operator Vector2() const {
	// Larger vectors lose their trailing components. This goes further than the tables at the end:
	// can_convert answers false for VECTOR3 to VECTOR2, yet the operator returns x and y. The
	// other vector operators also accept every vector size.
	switch (type) {
		case VECTOR2:
			return *VariantInternal::get_vector2(this);
		case VECTOR2I:
			return as_float(*VariantInternal::get_vector2i(this));
		case VECTOR3: {
			const Vector3 &v = *VariantInternal::get_vector3(this);
			return Vector2(v.x, v.y);
		}
		case VECTOR3I: {
			const Vector3i &v = *VariantInternal::get_vector3i(this);
			return Vector2(float(v.x), float(v.y));
		}
		case VECTOR4: {
			const Vector4 &v = *VariantInternal::get_vector4(this);
			return Vector2(v.x, v.y);
		}
		case VECTOR4I: {
			const Vector4i &v = *VariantInternal::get_vector4i(this);
			return Vector2(float(v.x), float(v.y));
		}
		default:
			return Vector2();
	}
}

Variant::operator Vector2i() const {
	switch (type) {
		case VECTOR2I:
			return *VariantInternal::get_vector2i(this);
		case VECTOR2:
		case VECTOR3:
		case VECTOR4:
		case VECTOR3I:
		case VECTOR4I: {
			// The integer vectors pass through floats here, like the float ones.
			const Vector2 v = operator Vector2();
			// Vector3i(16777217, 5, 9) therefore gives Vector2i(16777216, 5), while a VECTOR2I
			// source is copied exactly by the case above.
			return Vector2i(truncated(v.x), truncated(v.y));
		}
		default:
			return Vector2i();
	}
}

Variant::operator Vector3() const {
	switch (type) {
		case VECTOR3:
			return *VariantInternal::get_vector3(this);
		case VECTOR3I:
			return as_float(*VariantInternal::get_vector3i(this));
		case VECTOR2: {
			const Vector2 &v = *VariantInternal::get_vector2(this);
			return Vector3(v.x, v.y, 0);
		}
		case VECTOR2I: {
			const Vector2i &v = *VariantInternal::get_vector2i(this);
			return Vector3(float(v.x), float(v.y), 0);
		}
		case VECTOR4: {
			const Vector4 &v = *VariantInternal::get_vector4(this);
			return Vector3(v.x, v.y, v.z);
		}
		case VECTOR4I: {
			const Vector4i &v = *VariantInternal::get_vector4i(this);
			return Vector3(float(v.x), float(v.y), float(v.z));
		}
		default:
			return Vector3();
	}
}

Variant::operator Vector3i() const {
	switch (type) {
		case VECTOR3I:
			return *VariantInternal::get_vector3i(this);
		case VECTOR3: {
			const Vector3 &v = *VariantInternal::get_vector3(this);
			return Vector3i(truncated(v.x), truncated(v.y), truncated(v.z));
		}
		case VECTOR2: {
			const Vector2 &v = *VariantInternal::get_vector2(this);
			return Vector3i(truncated(v.x), truncated(v.y), 0);
		}
		// Integer sources are copied component by component without a float in between, so
		// 16777217 stays as it is, unlike in the Vector2i operator.
		case VECTOR2I: {
			const Vector2i &v = *VariantInternal::get_vector2i(this);
			return Vector3i(v.x, v.y, 0);
		}
		case VECTOR4: {
			const Vector4 &v = *VariantInternal::get_vector4(this);
			return Vector3i(truncated(v.x), truncated(v.y), truncated(v.z));
		}
		case VECTOR4I: {
			const Vector4i &v = *VariantInternal::get_vector4i(this);
			return Vector3i(v.x, v.y, v.z);
		}
		default:
			return Vector3i();
	}
}

// Components that the source lacks become 0, and that includes w: a Vector3 gives w = 0, not the 1
// of a homogeneous point.
Variant::operator Vector4() const {
	switch (type) {
		case VECTOR4:
			return *VariantInternal::get_vector4(this);
		case VECTOR4I:
			return as_float(*VariantInternal::get_vector4i(this));
		case VECTOR2: {
			const Vector2 &v = *VariantInternal::get_vector2(this);
			return Vector4(v.x, v.y, 0, 0);
		}
		case VECTOR2I: {
			const Vector2i &v = *VariantInternal::get_vector2i(this);
			return Vector4(float(v.x), float(v.y), 0, 0);
		}
		case VECTOR3: {
			const Vector3 &v = *VariantInternal::get_vector3(this);
			return Vector4(v.x, v.y, v.z, 0);
		}
		case VECTOR3I: {
			const Vector3i &v = *VariantInternal::get_vector3i(this);
			return Vector4(float(v.x), float(v.y), float(v.z), 0);
		}
		default:
			return Vector4();
	}
}

Variant::operator Vector4i() const {
	switch (type) {
		case VECTOR4I:
			return *VariantInternal::get_vector4i(this);
		case VECTOR4: {
			const Vector4 &v = *VariantInternal::get_vector4(this);
			return Vector4i(truncated(v.x), truncated(v.y), truncated(v.z), truncated(v.w));
		}
		case VECTOR2: {
			const Vector2 &v = *VariantInternal::get_vector2(this);
			return Vector4i(truncated(v.x), truncated(v.y), 0, 0);
		}
		case VECTOR2I: {
			const Vector2i &v = *VariantInternal::get_vector2i(this);
			return Vector4i(v.x, v.y, 0, 0);
		}
		case VECTOR3: {
			const Vector3 &v = *VariantInternal::get_vector3(this);
			return Vector4i(truncated(v.x), truncated(v.y), truncated(v.z), 0);
		}
		case VECTOR3I: {
			const Vector3i &v = *VariantInternal::get_vector3i(this);
			return Vector4i(v.x, v.y, v.z, 0);
		}
		default:
			return Vector4i();
	}
}

Variant::operator Rect2() const {
	switch (type) {
		case RECT2:
			return *VariantInternal::get_rect2(this);
		case RECT2I: {
			const Rect2i &r = *VariantInternal::get_rect2i(this);
			return Rect2(as_float(r.position), as_float(r.size));
		}
		default:
			return Rect2();
	}
}

Variant::operator Rect2i() const {
	switch (type) {
		case RECT2I:
			return *VariantInternal::get_rect2i(this);
		// Position and size are truncated separately, so the far edge can move by more than its
		// own fraction: x 0.6 with width 1.6 ends at 2.2, but becomes x 0 with width 1, which ends
		// at 1.
		case RECT2: {
			const Rect2 &r = *VariantInternal::get_rect2(this);
			return Rect2i(Vector2i(truncated(r.position.x), truncated(r.position.y)), Vector2i(truncated(r.size.x), truncated(r.size.y)));
		}
		default:
			return Rect2i();
	}
}

Variant::operator Plane() const {
	return type == PLANE ? *VariantInternal::get_plane(this) : Plane();
}

// Inside Variant the plain names AABB and RID mean the type ids, so the classes need the leading
// colons. The comparison below uses the id, and the two results are of the class.
Variant::operator ::AABB() const {
	return type == AABB ? *VariantInternal::get_aabb(this) : ::AABB();
}

Variant::operator Quaternion() const {
	switch (type) {
		case QUATERNION:
			return *VariantInternal::get_quaternion(this);
		case BASIS:
			return VariantInternal::get_basis(this)->get_quaternion();
		case TRANSFORM3D:
			// Only the basis takes part and the origin is dropped. The QUATERNION row of the
			// tables lists BASIS alone, so this case goes beyond what can_convert announces; the
			// same holds for TRANSFORM3D in the Basis operator.
			return VariantInternal::get_transform3d(this)->basis.get_quaternion();
		default:
			return Quaternion();
	}
}

Variant::operator Basis() const {
	switch (type) {
		case BASIS:
			return *VariantInternal::get_basis(this);
		case TRANSFORM3D:
			return VariantInternal::get_transform3d(this)->basis;
		case QUATERNION:
			return Basis(*VariantInternal::get_quaternion(this));
		default:
			return Basis();
	}
}

Variant::operator Transform2D() const {
	switch (type) {
		case TRANSFORM2D:
			return *VariantInternal::get_transform2d(this);
		case TRANSFORM3D: {
			const Transform3D &t = *VariantInternal::get_transform3d(this);
			// The basis is stored by rows, so an axis is read down a column: the x axis is
			// rows[0][0] and rows[1][0]. Everything that involves z, including origin.z, is lost.
			return Transform2D(
					Vector2(t.basis.rows[0][0], t.basis.rows[1][0]),
					Vector2(t.basis.rows[0][1], t.basis.rows[1][1]),
					Vector2(t.origin.x, t.origin.y));
		}
		default:
			return Transform2D();
	}
}

Variant::operator Transform3D() const {
	switch (type) {
		case TRANSFORM3D:
			return *VariantInternal::get_transform3d(this);
		case BASIS:
			// A rotation alone has no position, so the origin is zero here and in the quaternion
			// case.
			return Transform3D(*VariantInternal::get_basis(this), Vector3());
		case QUATERNION:
			return Transform3D(Basis(*VariantInternal::get_quaternion(this)), Vector3());
		case TRANSFORM2D:
			return transform3d_from_2d(*VariantInternal::get_transform2d(this));
		case PROJECTION:
			return Transform3D(*VariantInternal::get_projection(this));
		default:
			return Transform3D();
	}
}

Variant::operator Projection() const {
	switch (type) {
		case PROJECTION:
			return *VariantInternal::get_projection(this);
		case TRANSFORM3D:
		case TRANSFORM2D:
		case BASIS:
		case QUATERNION:
			// The Transform3D operator does the first step, and it has a case for each of the four
			// types listed here. A type added to this list needs one there too, or it would turn
			// into the identity.
			return Projection(operator Transform3D());
		default:
			return Projection();
	}
}

Variant::operator Color() const {
	switch (type) {
		case COLOR:
			return *VariantInternal::get_color(this);
		case STRING:
			return color_from_text(*VariantInternal::get_string(this));
		case INT:
			// The integer is read as a packed colour with red in the highest byte and alpha in the
			// lowest: 0xff0000ff is opaque red. Only the low 32 bits count.
			return Color::hex(operator uint32_t());
		default:
			return Color();
	}
}

// ---------------------------------------------------------------------------------------
// Objects, identifiers, callables and signals
// ---------------------------------------------------------------------------------------

Variant::operator Object *() const {
	// Gives the pointer as stored, without asking whether the object still exists; rid_of uses
	// get_live_object for that question.
	return type == OBJECT ? _get_obj().obj : nullptr;
}

Variant::operator ObjectID() const {
	switch (type) {
		case INT:
			return ObjectID(_data._int);
		case OBJECT:
			// The id is read from the Variant itself, so the object is not touched.
			return _get_obj().id;
		default:
			return ObjectID();
	}
}

Variant::operator ::RID() const {
	// Shares rid_of with the Vector<::RID> operator, so a single value and an array element follow
	// the same rule. For an OBJECT this can run the object's code.
	return rid_of(*this);
}

Variant::operator Callable() const {
	return type == CALLABLE ? *VariantInternal::get_callable(this) : Callable();
}

Variant::operator Signal() const {
	return type == SIGNAL ? *VariantInternal::get_signal(this) : Signal();
}

// ---------------------------------------------------------------------------------------
// Containers and packed arrays
// ---------------------------------------------------------------------------------------

Variant::operator Dictionary() const {
	return type == DICTIONARY ? *VariantInternal::get_dictionary(this) : Dictionary();
}

Variant::operator Array() const {
	if (type == ARRAY) {
		// The returned Array shares its body with the Variant, so a change made through it is
		// visible in both. An Array made from a packed source below is new and independent.
		return *VariantInternal::get_array(this);
	}
	return convert_variant_to_array(*this);
}

// In this operator and the nine after it, the element type and the type id must name the same
// packed array, because packed_array_of reads the held data as that element type once the ids
// agree.
Variant::operator PackedByteArray() const {
	return packed_array_of<uint8_t>(*this, PACKED_BYTE_ARRAY);
}

Variant::operator PackedInt32Array() const {
	return packed_array_of<int32_t>(*this, PACKED_INT32_ARRAY);
}

Variant::operator PackedInt64Array() const {
	return packed_array_of<int64_t>(*this, PACKED_INT64_ARRAY);
}

Variant::operator PackedFloat32Array() const {
	return packed_array_of<float>(*this, PACKED_FLOAT32_ARRAY);
}

Variant::operator PackedFloat64Array() const {
	return packed_array_of<double>(*this, PACKED_FLOAT64_ARRAY);
}

Variant::operator PackedStringArray() const {
	return packed_array_of<String>(*this, PACKED_STRING_ARRAY);
}

Variant::operator PackedVector2Array() const {
	return packed_array_of<Vector2>(*this, PACKED_VECTOR2_ARRAY);
}

Variant::operator PackedVector3Array() const {
	return packed_array_of<Vector3>(*this, PACKED_VECTOR3_ARRAY);
}

Variant::operator PackedColorArray() const {
	return packed_array_of<Color>(*this, PACKED_COLOR_ARRAY);
}

Variant::operator PackedVector4Array() const {
	return packed_array_of<Vector4>(*this, PACKED_VECTOR4_ARRAY);
}

Variant::operator Vector<Plane>() const {
	// An element that is not a PLANE gives a default Plane in its place instead of being skipped,
	// so positions match those in the source. A source that is neither an ARRAY nor a packed array
	// arrives as an empty Array and gives an empty vector.
	return map_array<Plane>(operator Array(), [](const Variant &p_element) { return p_element.operator Plane(); });
}

Variant::operator Vector<::RID>() const {
	return map_array<::RID>(operator Array(), rid_of);
}

Variant::operator Vector<StringName>() const {
	// Goes through strings, so each element is first brought to text and then made a name. When
	// the source is already a PackedStringArray, its buffer is shared.
	const PackedStringArray texts = operator PackedStringArray();
	Vector<StringName> names;
	if (texts.is_empty() || names.resize(texts.size()) != OK) {
		return names;
	}
	// One write pointer can be kept for the whole loop because making a name from text runs no
	// object code and texts is a local value; map_array cannot assume either.
	StringName *w = names.ptrw();
	for (int64_t i = 0; i < texts.size(); i++) {
		w[i] = StringName(texts[i]);
	}
	return names;
}

Variant::operator Vector<Variant>() const {
	// Each element is copied as a Variant, so nested arrays and dictionaries are still shared with
	// the source.
	return map_array<Variant>(operator Array(), [](const Variant &p_element) { return p_element; });
}

// ---------------------------------------------------------------------------------------
// Convertibility
// ---------------------------------------------------------------------------------------

namespace {

// For each target type, the source types that convert to it (beyond the same type, and NIL
// to OBJECT). A row is a bit set of source type ids.
typedef uint64_t TypeSet;

constexpr TypeSet types(std::initializer_list<Variant::Type> p_types) {
	TypeSet set = 0;
	for (const Variant::Type type : p_types) {
		// The one must be 64 bits wide before the shift: ids go up to 38, past the end of a 32-bit
		// integer.
		set |= TypeSet(1) << type;
	}
	return set;
}

constexpr TypeSet PACKED_ARRAYS = types({ Variant::PACKED_BYTE_ARRAY, Variant::PACKED_INT32_ARRAY, Variant::PACKED_INT64_ARRAY,
		Variant::PACKED_FLOAT32_ARRAY, Variant::PACKED_FLOAT64_ARRAY, Variant::PACKED_STRING_ARRAY, Variant::PACKED_VECTOR2_ARRAY,
		Variant::PACKED_VECTOR3_ARRAY, Variant::PACKED_COLOR_ARRAY, Variant::PACKED_VECTOR4_ARRAY });
// With 39 types this is 2^39 - 1, the bits 0 to 38.
constexpr TypeSet ALL_TYPES = (TypeSet(1) << Variant::VARIANT_MAX) - 1;
static_assert(Variant::VARIANT_MAX <= 64, "a row of the convertibility tables is one 64-bit set");

// Rows that the constructor leaves alone stay empty, so PLANE, AABB, CALLABLE, SIGNAL and
// DICTIONARY accept only their own type. Each strict row is a subset of the loose one. The
// operators do not consult these sets, so a new conversion has to be entered in both places.
struct ConvertRows {
	TypeSet loose[Variant::VARIANT_MAX] = {};
	TypeSet strict[Variant::VARIANT_MAX] = {};

	constexpr void both(Variant::Type p_to, TypeSet p_from) {
		loose[p_to] = p_from;
		strict[p_to] = p_from;
	}

	constexpr ConvertRows() {
		loose[Variant::BOOL] = types({ Variant::INT, Variant::FLOAT, Variant::STRING });
		// The strict rows for BOOL, INT and FLOAT leave out STRING, since text need not contain a
		// number and would then quietly become a default value.
		strict[Variant::BOOL] = types({ Variant::INT, Variant::FLOAT });
		loose[Variant::INT] = types({ Variant::BOOL, Variant::FLOAT, Variant::STRING });
		strict[Variant::INT] = types({ Variant::BOOL, Variant::FLOAT });
		loose[Variant::FLOAT] = types({ Variant::BOOL, Variant::INT, Variant::STRING });
		strict[Variant::FLOAT] = types({ Variant::BOOL, Variant::INT });
		// Every value has a text form, but an object's may run its code.
		loose[Variant::STRING] = ALL_TYPES & ~types({ Variant::OBJECT });
		strict[Variant::STRING] = types({ Variant::NODE_PATH, Variant::STRING_NAME });
		both(Variant::VECTOR2, types({ Variant::VECTOR2I }));
		both(Variant::VECTOR2I, types({ Variant::VECTOR2 }));
		both(Variant::RECT2, types({ Variant::RECT2I }));
		both(Variant::RECT2I, types({ Variant::RECT2 }));
		both(Variant::VECTOR3, types({ Variant::VECTOR3I }));
		both(Variant::VECTOR3I, types({ Variant::VECTOR3 }));
		both(Variant::TRANSFORM2D, types({ Variant::TRANSFORM3D }));
		both(Variant::VECTOR4, types({ Variant::VECTOR4I }));
		both(Variant::VECTOR4I, types({ Variant::VECTOR4 }));
		both(Variant::QUATERNION, types({ Variant::BASIS }));
		both(Variant::BASIS, types({ Variant::QUATERNION }));
		both(Variant::TRANSFORM3D, types({ Variant::TRANSFORM2D, Variant::QUATERNION, Variant::BASIS, Variant::PROJECTION }));
		both(Variant::PROJECTION, types({ Variant::TRANSFORM3D }));
		both(Variant::COLOR, types({ Variant::STRING, Variant::INT }));
		both(Variant::STRING_NAME, types({ Variant::STRING }));
		both(Variant::NODE_PATH, types({ Variant::STRING }));
		both(Variant::RID, types({ Variant::OBJECT }));
		both(Variant::ARRAY, PACKED_ARRAYS);
		// Relies on the packed types having consecutive ids from the byte array to the Vector4
		// array. Only ARRAY is listed as a source, although the operators also convert one packed
		// type to another.
		for (int to = Variant::PACKED_BYTE_ARRAY; to <= Variant::PACKED_VECTOR4_ARRAY; to++) {
			both(Variant::Type(to), types({ Variant::ARRAY }));
		}
	}
};

// Built at compile time, so the tables are ready even for code that runs during static
// initialization.
constexpr ConvertRows convert_rows;

bool convertible(Variant::Type p_from, Variant::Type p_to, const TypeSet *p_rows) {
	// Comes before the range test, so two equal ids, or a target of NIL, give true even when an id
	// is out of range.
	if (p_from == p_to || p_to == Variant::NIL) {
		return true;
	}
	// Decided before the rows are read. The NIL bit that ALL_TYPES puts in the loose STRING row
	// therefore has no effect, and NIL to STRING is false.
	if (p_from == Variant::NIL) {
		return p_to == Variant::OBJECT;
	}
	// Ids outside the 39 types convert to nothing (beyond the rules above).
	if (p_from < 0 || p_from >= Variant::VARIANT_MAX || p_to < 0 || p_to >= Variant::VARIANT_MAX) {
		return false;
	}
	// Moves the source's bit to position 0. For FLOAT to INT the bit is set in both tables; for
	// STRING to INT it is set only in the loose one. The range test above keeps both the index and
	// the shift within bounds.
	return (p_rows[p_to] >> p_from) & 1;
}

} // namespace

bool Variant::can_convert(Type p_type_from, Type p_type_to) {
	return convertible(p_type_from, p_type_to, convert_rows.loose);
}

// Differs from can_convert only for the targets BOOL, INT, FLOAT and STRING: numbers no longer
// accept text, and STRING accepts just NODE_PATH and STRING_NAME besides itself.
bool Variant::can_convert_strict(Type p_type_from, Type p_type_to) {
	return convertible(p_type_from, p_type_to, convert_rows.strict);
}
