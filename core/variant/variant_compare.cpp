// Structural comparison, identity, hashing and the zero test of Variants: the contract of
// every hash map keyed by Variants (Dictionary among them).
//
// Equality and hash agree: +0.0 and -0.0 are equal and hash alike, two NaN floats are equal
// (when the semantic flag is set, and always as components of the math types) and hash
// alike, and a StringName stores the String hash of its text so that the String-like key
// comparison may treat the two as one key. Hashes are chains of MurmurHash3 block steps
// from a fixed seed; nested containers recurse with a count that stops at 100.

#include "core/object/object.h"
#include "core/templates/murmur3.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

namespace {

// Equal, or both NaN.
bool same_component(float p_a, float p_b) {
	// A value differs from itself only when it is NaN, so the second half is true exactly when
	// both sides are NaN, whatever their bits. The zeros need no special case, since +0.0 == -0.0
	// already holds. Compiler options that assume NaN never occurs would let the self-comparison
	// be removed.
	return p_a == p_b || (p_a != p_a && p_b != p_b);
}

// Compares one component at a time, because a comparison of bytes would tell +0.0 from -0.0 and
// would separate NaNs of different bit patterns. A count of 0 gives true.
bool same_components(const float *p_a, const float *p_b, int p_count) {
	for (int i = 0; i < p_count; i++) {
		if (!same_component(p_a[i], p_b[i])) {
			return false;
		}
	}
	return true;
}

// Views a value as a flat array of its components, valid for as long as the value lives. The
// assertion checks only the size, so a struct of int32_t members would pass as well; callers must
// hand in types made of floats alone. The integer vectors use hash_int_value and their own == for
// this reason.
template <typename T>
const float *floats_of(const T &p_value) {
	static_assert(sizeof(T) % sizeof(float) == 0, "a value of float components");
	return reinterpret_cast<const float *>(&p_value);
}

// The component count comes from the size: a Vector3 of 12 bytes gives 12 / 4 = 3 comparisons.
// This lets one template serve every float math type, from Vector2 to Projection.
template <typename T>
bool same_value(const T &p_a, const T &p_b) {
	return same_components(floats_of(p_a), floats_of(p_b), int(sizeof(T) / sizeof(float)));
}

// Chosen over the template for doubles because a plain function wins an equally good match. It has
// to exist: the template would accept a double too and compare its two 4-byte halves as if they
// were floats.
bool same_value(double p_a, double p_b) {
	return p_a == p_b || (p_a != p_a && p_b != p_b);
}

// The size test comes first so that indexing p_b with p_a's range stays in bounds. Two empty
// arrays are equal. The elements follow the NaN and zero rules of same_value, which the vector's
// own == does not promise.
template <typename T>
bool same_packed(const Vector<T> &p_a, const Vector<T> &p_b) {
	if (p_a.size() != p_b.size()) {
		return false;
	}
	for (int64_t i = 0; i < p_a.size(); i++) {
		if (!same_value(p_a[i], p_b[i])) {
			return false;
		}
	}
	return true;
}

// One-word steps of every float component, then the finaliser.
uint32_t hash_floats(const float *p_floats, int p_count, uint32_t p_h = HASH_MURMUR3_SEED) {
	// The result depends on the order of the components. The running hash comes in as p_h and goes
	// out unfinished, so hash_packed_floats can carry it from one element to the next; hash_fmix32
	// is applied by the callers, once, after the last component.
	for (int i = 0; i < p_count; i++) {
		p_h = hash_murmur3_one_float(p_floats[i], p_h);
	}
	return p_h;
}

template <typename T>
uint32_t hash_value(const T &p_value) {
	return hash_fmix32(hash_floats(floats_of(p_value), int(sizeof(T) / sizeof(float))));
}

// The conversion to unsigned is defined for negative numbers: -1 enters the chain as 0xFFFFFFFF.
// Integers have a single representation of each value, so no normalising step is needed.
uint32_t hash_ints(const int32_t *p_ints, int p_count) {
	uint32_t h = HASH_MURMUR3_SEED;
	for (int i = 0; i < p_count; i++) {
		h = hash_murmur3_one_32(uint32_t(p_ints[i]), h);
	}
	return hash_fmix32(h);
}

// Relies on T being nothing but consecutive int32_t members: a Vector3i gives 3 words and a Rect2i
// gives 4.
template <typename T>
uint32_t hash_int_value(const T &p_value) {
	return hash_ints(reinterpret_cast<const int32_t *>(&p_value), int(sizeof(T) / sizeof(int32_t)));
}

// The empty packed arrays hash to what their chains give for no element.
constexpr uint32_t EMPTY_INTEGER_PACKED_HASH = 0x208CCBEE;
// Used for an empty PACKED_FLOAT32_ARRAY alone. Empty byte, int32, int64 and float64 arrays share
// the integer constant above, while empty string, vector and color arrays hash to the bare seed.
constexpr uint32_t EMPTY_FLOAT32_PACKED_HASH = 0x3413905A;

// Hashes the raw memory of the array, which is sound only for integer elements, where equal values
// have equal bytes. Float arrays must not come through here: +0.0 and -0.0 compare equal but
// differ in their bytes. The length is passed in bytes, so three int64_t elements give 3 * 8 = 24.
template <typename T>
uint32_t hash_packed_buffer(const Vector<T> &p_array) {
	const uint32_t count = uint32_t(p_array.size());
	if (count == 0) {
		return EMPTY_INTEGER_PACKED_HASH;
	}
	return hash_murmur3_buffer(p_array.ptr(), count * uint32_t(sizeof(T)));
}

// Runs one chain through all elements without marking where one ends. The array [Vector2(1, 2),
// Vector2(3, 4)] therefore hashes like Vector4(1, 2, 3, 4); such a collision is allowed, as the
// type test in hash_compare keeps the two apart.
template <typename T>
uint32_t hash_packed_floats(const Vector<T> &p_array) {
	uint32_t h = HASH_MURMUR3_SEED;
	for (const T &element : p_array) {
		h = hash_floats(floats_of(element), int(sizeof(T) / sizeof(float)), h);
	}
	// An empty array returns the seed itself, without the finaliser.
	return p_array.is_empty() ? HASH_MURMUR3_SEED : hash_fmix32(h);
}

} // namespace

// The equality half of the hash map contract: whatever is equal here must also get the same
// recursive_hash, so a change to one case usually needs a change to its partner there. Types are
// never converted, so INT 1 and FLOAT 1.0 are different keys.
bool Variant::hash_compare(const Variant &p_variant, int p_recursion_count, bool p_semantic_comparison) const {
	if (type != p_variant.type) {
		return false;
	}
	const Variant *a = this;
	const Variant *b = &p_variant;
	switch (type) {
		case NIL:
			return true;
		case BOOL:
			return *VariantInternal::get_bool(a) == *VariantInternal::get_bool(b);
		case INT:
			return *VariantInternal::get_int(a) == *VariantInternal::get_int(b);
		case FLOAT: {
			const double x = *VariantInternal::get_float(a);
			const double y = *VariantInternal::get_float(b);
			// Under the flag a NaN matches another NaN, which lets a NaN key be found again.
			// Without it NaN differs even from itself, as the language's own comparison has it;
			// operator!= asks for that form. The math types below do not look at the flag.
			return x == y || (p_semantic_comparison && x != x && y != y);
		}
		case STRING:
			return *VariantInternal::get_string(a) == *VariantInternal::get_string(b);
		case VECTOR2:
			// The float math types go through same_value and not through their own ==, so that a
			// NaN component still equals a NaN component and agrees with hash_value.
			return same_value(*VariantInternal::get_vector2(a), *VariantInternal::get_vector2(b));
		case VECTOR2I:
			// The integer types can use their own ==, having neither NaN nor a signed zero.
			return *VariantInternal::get_vector2i(a) == *VariantInternal::get_vector2i(b);
		case RECT2:
			return same_value(*VariantInternal::get_rect2(a), *VariantInternal::get_rect2(b));
		case RECT2I:
			return *VariantInternal::get_rect2i(a) == *VariantInternal::get_rect2i(b);
		case VECTOR3:
			return same_value(*VariantInternal::get_vector3(a), *VariantInternal::get_vector3(b));
		case VECTOR3I:
			return *VariantInternal::get_vector3i(a) == *VariantInternal::get_vector3i(b);
		case TRANSFORM2D:
			return same_value(*VariantInternal::get_transform2d(a), *VariantInternal::get_transform2d(b));
		case VECTOR4:
			return same_value(*VariantInternal::get_vector4(a), *VariantInternal::get_vector4(b));
		case VECTOR4I:
			return *VariantInternal::get_vector4i(a) == *VariantInternal::get_vector4i(b);
		case PLANE:
			return same_value(*VariantInternal::get_plane(a), *VariantInternal::get_plane(b));
		case QUATERNION:
			return same_value(*VariantInternal::get_quaternion(a), *VariantInternal::get_quaternion(b));
		case AABB:
			return same_value(*VariantInternal::get_aabb(a), *VariantInternal::get_aabb(b));
		case BASIS:
			return same_value(*VariantInternal::get_basis(a), *VariantInternal::get_basis(b));
		case TRANSFORM3D:
			return same_value(*VariantInternal::get_transform3d(a), *VariantInternal::get_transform3d(b));
		case PROJECTION:
			return same_value(*VariantInternal::get_projection(a), *VariantInternal::get_projection(b));
		case COLOR:
			return same_value(*VariantInternal::get_color(a), *VariantInternal::get_color(b));
		case STRING_NAME:
			return *VariantInternal::get_string_name(a) == *VariantInternal::get_string_name(b);
		case NODE_PATH:
			return *VariantInternal::get_node_path(a) == *VariantInternal::get_node_path(b);
		case RID:
			return *VariantInternal::get_rid(a) == *VariantInternal::get_rid(b);
		case OBJECT:
			// The objects they resolve to: two freed objects are equal.
			return get_live_object() == p_variant.get_live_object();
		case CALLABLE:
			return *VariantInternal::get_callable(a) == *VariantInternal::get_callable(b);
		case SIGNAL:
			return *VariantInternal::get_signal(a) == *VariantInternal::get_signal(b);
		case DICTIONARY:
			// The count is raised for each container entered, so that a dictionary that contains
			// itself reaches the limit and does not recurse without end. The semantic flag is not
			// passed on, so it governs only a FLOAT at the top level.
			return VariantInternal::get_dictionary(a)->recursive_equal(*VariantInternal::get_dictionary(b), p_recursion_count + 1);
		case ARRAY:
			return VariantInternal::get_array(a)->recursive_equal(*VariantInternal::get_array(b), p_recursion_count + 1);
		case PACKED_BYTE_ARRAY:
			// Integer and string arrays use the vector's ==; the float arrays further down need
			// same_packed for its NaN rule.
			return *VariantInternal::get_packed_array<uint8_t>(a) == *VariantInternal::get_packed_array<uint8_t>(b);
		case PACKED_INT32_ARRAY:
			return *VariantInternal::get_packed_array<int32_t>(a) == *VariantInternal::get_packed_array<int32_t>(b);
		case PACKED_INT64_ARRAY:
			return *VariantInternal::get_packed_array<int64_t>(a) == *VariantInternal::get_packed_array<int64_t>(b);
		case PACKED_FLOAT32_ARRAY:
			return same_packed(*VariantInternal::get_packed_array<float>(a), *VariantInternal::get_packed_array<float>(b));
		case PACKED_FLOAT64_ARRAY:
			return same_packed(*VariantInternal::get_packed_array<double>(a), *VariantInternal::get_packed_array<double>(b));
		case PACKED_STRING_ARRAY:
			return *VariantInternal::get_packed_array<String>(a) == *VariantInternal::get_packed_array<String>(b);
		case PACKED_VECTOR2_ARRAY:
			return same_packed(*VariantInternal::get_packed_array<Vector2>(a), *VariantInternal::get_packed_array<Vector2>(b));
		case PACKED_VECTOR3_ARRAY:
			return same_packed(*VariantInternal::get_packed_array<Vector3>(a), *VariantInternal::get_packed_array<Vector3>(b));
		case PACKED_COLOR_ARRAY:
			return same_packed(*VariantInternal::get_packed_array<Color>(a), *VariantInternal::get_packed_array<Color>(b));
		case PACKED_VECTOR4_ARRAY:
			return same_packed(*VariantInternal::get_packed_array<Vector4>(a), *VariantInternal::get_packed_array<Vector4>(b));
		default:
			// A type without a case equals nothing, not even itself.
			return false;
	}
}

// Asks whether both Variants refer to the same thing, which is stricter than hash_compare for the
// shared types: two separate arrays that both hold [1, 2] are equal there but not identical here.
bool Variant::identity_compare(const Variant &p_variant) const {
	if (type != p_variant.type) {
		return false;
	}
	switch (type) {
		case OBJECT:
			// Compares the stored ids and not the live objects. Two different freed objects are
			// thus still told apart, although hash_compare, which sees null for both, calls them
			// equal.
			return _get_obj().id == p_variant._get_obj().id;
		case DICTIONARY:
			return VariantInternal::get_dictionary(this)->is_same_instance(*VariantInternal::get_dictionary(&p_variant));
		case ARRAY:
			return VariantInternal::get_array(this)->is_same_instance(*VariantInternal::get_array(&p_variant));
		default:
			if (type >= PACKED_BYTE_ARRAY && type <= PACKED_VECTOR4_ARRAY) {
				// Packed arrays are identical when both Variants point to the same shared holder;
				// equal contents are not enough. The range test above depends on the packed types
				// being consecutive in the enumeration, from PACKED_BYTE_ARRAY to
				// PACKED_VECTOR4_ARRAY.
				return _data.packed_array == p_variant._data.packed_array;
			}
			// The remaining types are treated as plain values, so being equal is as much as being
			// identical.
			return hash_compare(p_variant);
	}
}

// Extends hash_compare with the one mixed pair that counts as the same key. A String "speed" and a
// StringName "speed" fail the first test because their types differ, then match by text. Both
// orders are written out, since either side may be the String. A map using this comparator needs
// the two types to hash alike, which the STRING and STRING_NAME cases of recursive_hash must
// preserve.
bool StringLikeVariantComparator::_compare_mixed(const Variant &p_lhs, const Variant &p_rhs) {
	if (p_lhs.hash_compare(p_rhs)) {
		return true;
	}
	if (p_lhs.get_type() == Variant::STRING && p_rhs.get_type() == Variant::STRING_NAME) {
		return *VariantInternal::get_string(&p_lhs) == *VariantInternal::get_string_name(&p_rhs);
	}
	if (p_lhs.get_type() == Variant::STRING_NAME && p_rhs.get_type() == Variant::STRING) {
		return *VariantInternal::get_string_name(&p_lhs) == *VariantInternal::get_string(&p_rhs);
	}
	return false;
}

// The hash half of the contract with hash_compare. Different types may collide, as nil, false and
// any type without a case all give 0; that costs only an extra comparison, because equality tests
// the type first.
uint32_t Variant::recursive_hash(int p_recursion_count) const {
	const Variant *v = this;
	switch (type) {
		case NIL:
			return 0;
		case BOOL:
			return *VariantInternal::get_bool(v) ? 1 : 0;
		case INT:
			// Going through uint64_t keeps all 64 bits and is defined for negative values.
			return mix_int64(uint64_t(*VariantInternal::get_int(v)));
		case FLOAT:
			return hash_murmur3_one_double(*VariantInternal::get_float(v));
		case STRING:
			// Must remain the same function of the text as the STRING_NAME case, or a lookup with
			// one of the two types would miss a key stored as the other.
			return VariantInternal::get_string(v)->hash();
		case VECTOR2:
			return hash_value(*VariantInternal::get_vector2(v));
		case VECTOR2I:
			return hash_int_value(*VariantInternal::get_vector2i(v));
		case RECT2:
			return hash_value(*VariantInternal::get_rect2(v));
		case RECT2I:
			return hash_int_value(*VariantInternal::get_rect2i(v));
		case VECTOR3:
			return hash_value(*VariantInternal::get_vector3(v));
		case VECTOR3I:
			return hash_int_value(*VariantInternal::get_vector3i(v));
		case TRANSFORM2D:
			return hash_value(*VariantInternal::get_transform2d(v));
		case VECTOR4:
			return hash_value(*VariantInternal::get_vector4(v));
		case VECTOR4I:
			return hash_int_value(*VariantInternal::get_vector4i(v));
		case PLANE:
			return hash_value(*VariantInternal::get_plane(v));
		case QUATERNION:
			return hash_value(*VariantInternal::get_quaternion(v));
		case AABB:
			return hash_value(*VariantInternal::get_aabb(v));
		case BASIS:
			return hash_value(*VariantInternal::get_basis(v));
		case TRANSFORM3D:
			return hash_value(*VariantInternal::get_transform3d(v));
		case PROJECTION:
			return hash_value(*VariantInternal::get_projection(v));
		case COLOR:
			return hash_value(*VariantInternal::get_color(v));
		case STRING_NAME:
			return VariantInternal::get_string_name(v)->hash();
		case NODE_PATH:
			return VariantInternal::get_node_path(v)->hash();
		case RID:
			return mix_int64(VariantInternal::get_rid(v)->get_id());
		case OBJECT:
			return mix_int64(uint64_t(reinterpret_cast<uintptr_t>(_get_obj().obj)));
		case CALLABLE:
			return VariantInternal::get_callable(v)->hash();
		case SIGNAL: {
			const Signal *signal = VariantInternal::get_signal(v);
			// The name's hash is the starting value and the object id is mixed into it, so signals
			// of one name on different objects, or of different names on one object, get different
			// chains.
			return hash_murmur3_one_64(uint64_t(signal->get_object_id()), signal->get_name().hash());
		}
		case DICTIONARY:
			// Passed on as it came, whereas hash_compare adds one before it descends; this level
			// is not counted here.
			return VariantInternal::get_dictionary(v)->recursive_hash(p_recursion_count);
		case ARRAY:
			return VariantInternal::get_array(v)->recursive_hash(p_recursion_count);
		case PACKED_BYTE_ARRAY:
			return hash_packed_buffer(*VariantInternal::get_packed_array<uint8_t>(v));
		case PACKED_INT32_ARRAY:
			return hash_packed_buffer(*VariantInternal::get_packed_array<int32_t>(v));
		case PACKED_INT64_ARRAY:
			return hash_packed_buffer(*VariantInternal::get_packed_array<int64_t>(v));
		case PACKED_FLOAT32_ARRAY: {
			const Vector<float> &array = *VariantInternal::get_packed_array<float>(v);
			if (array.is_empty()) {
				return EMPTY_FLOAT32_PACKED_HASH;
			}
			// For a non-empty array this is the chain hash_value uses, one step per float followed
			// by the finaliser.
			return hash_fmix32(hash_floats(array.ptr(), int(array.size())));
		}
		case PACKED_FLOAT64_ARRAY: {
			const Vector<double> &array = *VariantInternal::get_packed_array<double>(v);
			if (array.is_empty()) {
				return EMPTY_INTEGER_PACKED_HASH;
			}
			uint32_t h = HASH_MURMUR3_SEED;
			for (const double element : array) {
				// Each element enters as a whole double and not as two floats, to match same_value
				// for doubles, which treats the zeros and NaN at that width.
				h = hash_murmur3_one_double(element, h);
			}
			return hash_fmix32(h);
		}
		case PACKED_STRING_ARRAY: {
			const Vector<String> &array = *VariantInternal::get_packed_array<String>(v);
			if (array.is_empty()) {
				return HASH_MURMUR3_SEED;
			}
			uint32_t h = HASH_MURMUR3_SEED;
			for (const String &element : array) {
				// Only the 32-bit hash of each string enters the chain, so the order of the
				// strings counts while their text influences the result just through that hash.
				h = hash_murmur3_one_32(element.hash(), h);
			}
			return hash_fmix32(h);
		}
		case PACKED_VECTOR2_ARRAY:
			return hash_packed_floats(*VariantInternal::get_packed_array<Vector2>(v));
		case PACKED_VECTOR3_ARRAY:
			return hash_packed_floats(*VariantInternal::get_packed_array<Vector3>(v));
		case PACKED_COLOR_ARRAY:
			return hash_packed_floats(*VariantInternal::get_packed_array<Color>(v));
		case PACKED_VECTOR4_ARRAY:
			return hash_packed_floats(*VariantInternal::get_packed_array<Vector4>(v));
		default:
			return 0;
	}
}

// True when the value equals the default of its type, which is not always all zeros. The default
// Basis and the default transforms are the identity, so a Basis filled with zeros gives false.
// Strings and containers count as zero when they are empty.
bool Variant::is_zero() const {
	const Variant *v = this;
	switch (type) {
		case NIL:
			return true;
		case BOOL:
			return !*VariantInternal::get_bool(v);
		case INT:
			return *VariantInternal::get_int(v) == 0;
		case FLOAT:
			// Holds for -0.0 as well; NaN is not zero.
			return *VariantInternal::get_float(v) == 0.0;
		case STRING:
			return VariantInternal::get_string(v)->is_empty();
		case VECTOR2:
			return *VariantInternal::get_vector2(v) == Vector2();
		case VECTOR2I:
			return *VariantInternal::get_vector2i(v) == Vector2i();
		case RECT2:
			return *VariantInternal::get_rect2(v) == Rect2();
		case RECT2I:
			return *VariantInternal::get_rect2i(v) == Rect2i();
		case VECTOR3:
			return *VariantInternal::get_vector3(v) == Vector3();
		case VECTOR3I:
			return *VariantInternal::get_vector3i(v) == Vector3i();
		case TRANSFORM2D:
			return *VariantInternal::get_transform2d(v) == Transform2D();
		case VECTOR4:
			return *VariantInternal::get_vector4(v) == Vector4();
		case VECTOR4I:
			return *VariantInternal::get_vector4i(v) == Vector4i();
		case PLANE: {
			const Plane &plane = *VariantInternal::get_plane(v);
			return plane.normal == Vector3() && plane.d == 0.0f;
		}
		case QUATERNION:
			// The default quaternion is the identity (0, 0, 0, 1), so four zero components do not
			// pass this test.
			return *VariantInternal::get_quaternion(v) == Quaternion();
		case AABB: {
			const ::AABB &aabb = *VariantInternal::get_aabb(v);
			return aabb.position == Vector3() && aabb.size == Vector3();
		}
		case BASIS:
			return *VariantInternal::get_basis(v) == Basis();
		case TRANSFORM3D:
			return *VariantInternal::get_transform3d(v) == Transform3D();
		case PROJECTION:
			return *VariantInternal::get_projection(v) == Projection();
		case COLOR:
			// Compares with the default color, opaque black, so a fully transparent black is not
			// zero.
			return *VariantInternal::get_color(v) == Color();
		case STRING_NAME:
			return VariantInternal::get_string_name(v)->is_empty();
		case NODE_PATH:
			return VariantInternal::get_node_path(v)->is_empty();
		case RID:
			return VariantInternal::get_rid(v)->get_id() == 0;
		case OBJECT:
			// A null reference and one whose object has been freed both count as zero, because the
			// live object is looked up and not just the stored pointer.
			return get_live_object() == nullptr;
		case CALLABLE:
			return VariantInternal::get_callable(v)->is_null();
		case SIGNAL:
			return VariantInternal::get_signal(v)->is_null();
		case DICTIONARY:
			return VariantInternal::get_dictionary(v)->is_empty();
		case ARRAY:
			return VariantInternal::get_array(v)->is_empty();
		case PACKED_BYTE_ARRAY:
			return VariantInternal::get_packed_array<uint8_t>(v)->is_empty();
		case PACKED_INT32_ARRAY:
			return VariantInternal::get_packed_array<int32_t>(v)->is_empty();
		case PACKED_INT64_ARRAY:
			return VariantInternal::get_packed_array<int64_t>(v)->is_empty();
		case PACKED_FLOAT32_ARRAY:
			return VariantInternal::get_packed_array<float>(v)->is_empty();
		case PACKED_FLOAT64_ARRAY:
			return VariantInternal::get_packed_array<double>(v)->is_empty();
		case PACKED_STRING_ARRAY:
			return VariantInternal::get_packed_array<String>(v)->is_empty();
		case PACKED_VECTOR2_ARRAY:
			return VariantInternal::get_packed_array<Vector2>(v)->is_empty();
		case PACKED_VECTOR3_ARRAY:
			return VariantInternal::get_packed_array<Vector3>(v)->is_empty();
		case PACKED_COLOR_ARRAY:
			return VariantInternal::get_packed_array<Color>(v)->is_empty();
		case PACKED_VECTOR4_ARRAY:
			return VariantInternal::get_packed_array<Vector4>(v)->is_empty();
		default:
			return false;
	}
}

// Values of different types are unequal at once, without asking the operator table, so INT 1 and
// FLOAT 1.0 differ here even if the script operator would compare them as numbers. For equal types
// the answer is the script's own, including NaN being unequal to itself.
bool Variant::operator!=(const Variant &p_variant) const {
	if (type != p_variant.type) {
		return true;
	}
	bool valid = false;
	Variant result;
	evaluate(OP_NOT_EQUAL, *this, p_variant, result, valid);
	if (!valid) {
		// No evaluator for the pair: only before the operator tables are registered. The
		// structural comparison without the NaN rule gives what the operator would.
		return !hash_compare(p_variant, 0, false);
	}
	// The operator hands back a Variant, which is reduced to a bool here.
	return result.booleanize();
}

// Resets the value and keeps the type: INT 5 becomes INT 0, not nil. The small types are
// overwritten in place, while every type without a case of its own, the pooled matrices and AABB
// among them, goes through the default branch, where its storage is replaced. The result is the
// default of the type, so a quaternion becomes the identity and not four zeros.
void Variant::zero() {
	switch (type) {
		case NIL:
			break;
		case BOOL:
			// Bool, int and float lie directly in the Variant's data, so a plain write is enough
			// and nothing has to be released.
			_data._bool = false;
			break;
		case INT:
			_data._int = 0;
			break;
		case FLOAT:
			_data._float = 0.0;
			break;
		case VECTOR2:
			*VariantInternal::get_vector2(this) = Vector2();
			break;
		case VECTOR2I:
			*VariantInternal::get_vector2i(this) = Vector2i();
			break;
		case RECT2:
			*VariantInternal::get_rect2(this) = Rect2();
			break;
		case RECT2I:
			*VariantInternal::get_rect2i(this) = Rect2i();
			break;
		case VECTOR3:
			*VariantInternal::get_vector3(this) = Vector3();
			break;
		case VECTOR3I:
			*VariantInternal::get_vector3i(this) = Vector3i();
			break;
		case VECTOR4:
			*VariantInternal::get_vector4(this) = Vector4();
			break;
		case VECTOR4I:
			*VariantInternal::get_vector4i(this) = Vector4i();
			break;
		case PLANE:
			*VariantInternal::get_plane(this) = Plane();
			break;
		case QUATERNION:
			*VariantInternal::get_quaternion(this) = Quaternion();
			break;
		case COLOR:
			*VariantInternal::get_color(this) = Color();
			break;
		default: {
			// Released first, as clearing does: a container shared with other Variants keeps
			// its elements for them, and this one gets a new empty value.
			const Type former = type;
			// The type is saved in former beforehand because clearing gives up the value together
			// with its type, and the line after needs it to build the matching default.
			clear();
			*this = VariantInternal::new_owning_default(former);
			break;
		}
	}
}
