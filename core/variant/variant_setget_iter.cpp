// Duplication and iteration of Variant values.
//
// Iteration keeps no state in the value: the caller holds an iterator Variant between calls
// (a range value, an index, a Dictionary key, or whatever an object's _iter_* methods store).
// Reads through the iterator are checked against the value as it is now, because the caller
// may have changed either between calls: an index outside the value gives NIL and not valid.

#include "core/variant/variant_setget.h"

#include "core/object/object.h"

namespace {

// Reads one element of a packed array. E has to be the element type that matches p_base's type
// tag; the switch in iter_get makes that pairing. r_valid is only ever cleared here, so the caller
// must set it to true beforehand.
template <typename E>
Variant iter_packed_element(const Variant *p_base, const Variant &p_iter, bool &r_valid) {
	const Vector<E> &elements = *VariantInternal::get_packed_array<E>(p_base);
	// An INT iterator is read directly from its storage; any other type goes through Variant's
	// conversion to int64_t first.
	const int64_t index = p_iter.get_type() == Variant::INT ? *VariantInternal::get_int(&p_iter) : int64_t(p_iter);
	// The array may have shrunk since the last step: index 4 is refused once the size is 4 or
	// less.
	if (index < 0 || index >= elements.size()) {
		r_valid = false;
		return Variant();
	}
	return Variant(elements[index]);
}

template <typename E>
int64_t iter_packed_size(const Variant *p_base) {
	return VariantInternal::get_packed_array<E>(p_base)->size();
}

// Gives the element count for packed types and -1 for all other types, so callers can tell "cannot
// be iterated" (-1) from "empty" (0). A packed type missing from this switch would be reported as
// not iterable by iter_init and iter_next, even if iter_get could read it.
int64_t iter_packed_count(const Variant *p_base) {
	switch (p_base->get_type()) {
		case Variant::PACKED_BYTE_ARRAY:
			return iter_packed_size<uint8_t>(p_base);
		case Variant::PACKED_INT32_ARRAY:
			return iter_packed_size<int32_t>(p_base);
		case Variant::PACKED_INT64_ARRAY:
			return iter_packed_size<int64_t>(p_base);
		case Variant::PACKED_FLOAT32_ARRAY:
			return iter_packed_size<float>(p_base);
		case Variant::PACKED_FLOAT64_ARRAY:
			return iter_packed_size<double>(p_base);
		case Variant::PACKED_STRING_ARRAY:
			return iter_packed_size<String>(p_base);
		case Variant::PACKED_VECTOR2_ARRAY:
			return iter_packed_size<Vector2>(p_base);
		case Variant::PACKED_VECTOR3_ARRAY:
			return iter_packed_size<Vector3>(p_base);
		case Variant::PACKED_COLOR_ARRAY:
			return iter_packed_size<Color>(p_base);
		case Variant::PACKED_VECTOR4_ARRAY:
			return iter_packed_size<Vector4>(p_base);
		default:
			return -1;
	}
}

// Calls _iter_init or _iter_next with the iterator in a one-element array the method may
// change; the array is shared, so the new iterator is read back from it.
bool iter_object_step(const Variant *p_base, const char *p_method, Variant &r_iter, bool &r_valid) {
	Object *object = p_base->get_live_object();
	// Without an object there is nothing to call, so the iteration ends as not valid and r_iter
	// keeps its old value.
	if (object == nullptr) {
		r_valid = false;
		return false;
	}
	Array ref;
	ref.push_back(r_iter);
	const Variant argument = ref;
	const Variant *arguments[1] = { &argument };
	Callable::CallError error;
	const Variant ret = object->call_by_name(StringName(p_method), arguments, 1, error);
	// The script method can resize the array it was given, so the size is tested before ref[0] is
	// read. On failure r_iter is left untouched.
	if (error.error != Callable::CallError::CALL_OK || ref.size() != 1) {
		r_valid = false;
		return false;
	}
	// The new iterator is stored even when the method's result is false; that result, reduced to a
	// bool, only decides whether the loop goes on.
	r_iter = ref[0];
	return ret.booleanize();
}

} // namespace

Variant Variant::duplicate(bool p_deep) const {
	return recursive_duplicate(p_deep, 0);
}

// Only dictionaries and arrays use p_deep and the recursion count, which is passed on unchanged.
// Packed arrays are returned through their element vector, which builds a new Variant from it
// instead of copying this one; other types return a plain copy of the Variant.
Variant Variant::recursive_duplicate(bool p_deep, int p_recursion_count) const {
	switch (type) {
		case DICTIONARY:
			return VariantInternal::get_dictionary(this)->recursive_duplicate(p_deep, p_recursion_count);
		case ARRAY:
			return VariantInternal::get_array(this)->recursive_duplicate(p_deep, p_recursion_count);
		case PACKED_BYTE_ARRAY:
			return *VariantInternal::get_packed_array<uint8_t>(this);
		case PACKED_INT32_ARRAY:
			return *VariantInternal::get_packed_array<int32_t>(this);
		case PACKED_INT64_ARRAY:
			return *VariantInternal::get_packed_array<int64_t>(this);
		case PACKED_FLOAT32_ARRAY:
			return *VariantInternal::get_packed_array<float>(this);
		case PACKED_FLOAT64_ARRAY:
			return *VariantInternal::get_packed_array<double>(this);
		case PACKED_STRING_ARRAY:
			return *VariantInternal::get_packed_array<String>(this);
		case PACKED_VECTOR2_ARRAY:
			return *VariantInternal::get_packed_array<Vector2>(this);
		case PACKED_VECTOR3_ARRAY:
			return *VariantInternal::get_packed_array<Vector3>(this);
		case PACKED_COLOR_ARRAY:
			return *VariantInternal::get_packed_array<Color>(this);
		case PACKED_VECTOR4_ARRAY:
			return *VariantInternal::get_packed_array<Vector4>(this);
		default:
			return *this;
	}
}

// Places r_iter on the first element and returns whether there is one. False with r_valid still
// true means an empty value; false with r_valid cleared means the value cannot be iterated or the
// object call failed. Numeric ranges write r_iter even when empty, while empty strings, arrays and
// dictionaries leave it alone.
bool Variant::iter_init(Variant &r_iter, bool &r_valid) const {
	r_valid = true;
	switch (type) {
		case INT:
			r_iter = int64_t(0);
			return *VariantInternal::get_int(this) > 0;
		case FLOAT:
			r_iter = 0.0;
			return *VariantInternal::get_float(this) > 0.0;
		case STRING: {
			if (VariantInternal::get_string(this)->is_empty()) {
				return false;
			}
			r_iter = int64_t(0);
			return true;
		}
		// x is the start and y the exclusive end, with a step of 1: (1, 3.5) yields 1, 2, 3.
		case VECTOR2: {
			const Vector2 &range = *VariantInternal::get_vector2(this);
			r_iter = double(range.x);
			return range.x < range.y;
		}
		case VECTOR2I: {
			const Vector2i &range = *VariantInternal::get_vector2i(this);
			r_iter = int64_t(range.x);
			return range.x < range.y;
		}
		case VECTOR3: {
			const Vector3 &range = *VariantInternal::get_vector3(this);
			r_iter = double(range.x);
			if (range.x == range.y) {
				return false;
			}
			// The step z must point from x towards y. A zero step fails both tests, so it yields
			// nothing instead of looping forever.
			return range.x < range.y ? range.z > 0 : range.z < 0;
		}
		case VECTOR3I: {
			const Vector3i &range = *VariantInternal::get_vector3i(this);
			r_iter = int64_t(range.x);
			if (range.x == range.y) {
				return false;
			}
			return range.x < range.y ? range.z > 0 : range.z < 0;
		}
		case OBJECT:
			return iter_object_step(this, "_iter_init", r_iter, r_valid);
		case DICTIONARY: {
			// Called without a key, next() gives the first key, or null when the dictionary is
			// empty.
			const Variant *first = VariantInternal::get_dictionary(this)->next();
			if (first == nullptr) {
				return false;
			}
			r_iter = *first;
			return true;
		}
		case ARRAY:
			if (VariantInternal::get_array(this)->is_empty()) {
				return false;
			}
			r_iter = int64_t(0);
			return true;
		default: {
			const int64_t count = iter_packed_count(this);
			if (count < 0) {
				r_valid = false;
				return false;
			}
			if (count == 0) {
				return false;
			}
			r_iter = int64_t(0);
			return true;
		}
	}
}

// Advances r_iter by one step, reading the limit from the value again on each call. When the end
// is reached r_iter is not written, so it stays on the last element.
bool Variant::iter_next(Variant &r_iter, bool &r_valid) const {
	r_valid = true;
	switch (type) {
		case INT: {
			const int64_t next = int64_t(r_iter) + 1;
			if (next >= *VariantInternal::get_int(this)) {
				return false;
			}
			r_iter = next;
			return true;
		}
		case FLOAT: {
			// The limit is exclusive and need not be whole: 2.5 yields 0.0, 1.0, 2.0 and stops
			// because 3.0 >= 2.5.
			const double next = double(r_iter) + 1.0;
			if (next >= *VariantInternal::get_float(this)) {
				return false;
			}
			r_iter = next;
			return true;
		}
		case STRING: {
			const int64_t next = int64_t(int32_t(r_iter)) + 1;
			if (next >= VariantInternal::get_string(this)->length()) {
				return false;
			}
			r_iter = next;
			return true;
		}
		case VECTOR2: {
			const double next = double(r_iter) + 1.0;
			if (next >= double(VariantInternal::get_vector2(this)->y)) {
				return false;
			}
			r_iter = next;
			return true;
		}
		case VECTOR2I: {
			const int64_t next = int64_t(r_iter) + 1;
			if (next >= VariantInternal::get_vector2i(this)->y) {
				return false;
			}
			r_iter = next;
			return true;
		}
		case VECTOR3: {
			const Vector3 &range = *VariantInternal::get_vector3(this);
			const double next = double(r_iter) + double(range.z);
			// The sign of the step picks the comparison. For (10, 4, -3) the values are 10 and 7;
			// the next one, 4, has reached the exclusive end.
			if ((range.z < 0 && next <= range.y) || (range.z > 0 && next >= range.y)) {
				return false;
			}
			r_iter = next;
			return true;
		}
		case VECTOR3I: {
			const Vector3i &range = *VariantInternal::get_vector3i(this);
			// The sum is made in 64 bits, so a step past the 32-bit range cannot wrap: with
			// (2000000000, 2147483647, 1000000000), next is 3000000000 and the loop ends after one
			// value.
			const int64_t next = int64_t(r_iter) + range.z;
			if ((range.z > 0 && next >= range.y) || (range.z < 0 && next <= range.y)) {
				return false;
			}
			r_iter = next;
			return true;
		}
		case OBJECT:
			return iter_object_step(this, "_iter_next", r_iter, r_valid);
		case DICTIONARY: {
			const Variant *next = VariantInternal::get_dictionary(this)->next(&r_iter);
			if (next == nullptr) {
				return false;
			}
			r_iter = *next;
			return true;
		}
		case ARRAY: {
			const int64_t next = int64_t(int32_t(r_iter)) + 1;
			if (next >= VariantInternal::get_array(this)->size()) {
				return false;
			}
			r_iter = next;
			return true;
		}
		default: {
			const int64_t count = iter_packed_count(this);
			if (count < 0) {
				r_valid = false;
				return false;
			}
			const int64_t current = type == PACKED_INT64_ARRAY ? int64_t(r_iter) : int64_t(int32_t(r_iter));
			if (current + 1 >= count) {
				return false;
			}
			r_iter = current + 1;
			return true;
		}
	}
}

// Turns the iterator into the element it stands for, without moving it. r_iter should come from
// iter_init or iter_next on this same value.
Variant Variant::iter_get(const Variant &r_iter, bool &r_valid) const {
	r_valid = true;
	switch (type) {
		case INT:
		case FLOAT:
		case VECTOR2:
		case VECTOR2I:
		case VECTOR3:
		case VECTOR3I:
		case DICTIONARY:
			// For numeric ranges the iterator is the element itself. A dictionary yields its key,
			// and the caller looks up the value.
			return r_iter;
		case STRING: {
			const String &string = *VariantInternal::get_string(this);
			const int64_t index = int64_t(r_iter);
			if (index < 0 || index >= string.length()) {
				r_valid = false;
				return Variant();
			}
			// Each element of a string is a String of one character.
			return string.substr(index, 1);
		}
		case ARRAY: {
			const Array &array = *VariantInternal::get_array(this);
			const int64_t index = int64_t(r_iter);
			if (index < 0 || index >= array.size()) {
				r_valid = false;
				return Variant();
			}
			// Narrowing comes after the range check; done earlier, an index of 4294967296 would
			// wrap to 0 and pass.
			return array[int32_t(index)];
		}
		case OBJECT: {
			Object *object = get_live_object();
			if (object == nullptr) {
				r_valid = false;
				return Variant();
			}
			// Unlike the two step methods, _iter_get receives the iterator directly, not wrapped
			// in an array, since it has no new iterator to hand back.
			const Variant *arguments[1] = { &r_iter };
			Callable::CallError error;
			Variant ret = object->call_by_name(StringName("_iter_get"), arguments, 1, error);
			if (error.error != Callable::CallError::CALL_OK) {
				r_valid = false;
				return Variant();
			}
			return ret;
		}
		case PACKED_BYTE_ARRAY:
			return iter_packed_element<uint8_t>(this, r_iter, r_valid);
		case PACKED_INT32_ARRAY:
			return iter_packed_element<int32_t>(this, r_iter, r_valid);
		case PACKED_INT64_ARRAY:
			return iter_packed_element<int64_t>(this, r_iter, r_valid);
		case PACKED_FLOAT32_ARRAY:
			return iter_packed_element<float>(this, r_iter, r_valid);
		case PACKED_FLOAT64_ARRAY:
			return iter_packed_element<double>(this, r_iter, r_valid);
		case PACKED_STRING_ARRAY:
			return iter_packed_element<String>(this, r_iter, r_valid);
		case PACKED_VECTOR2_ARRAY:
			return iter_packed_element<Vector2>(this, r_iter, r_valid);
		case PACKED_VECTOR3_ARRAY:
			return iter_packed_element<Vector3>(this, r_iter, r_valid);
		case PACKED_COLOR_ARRAY:
			return iter_packed_element<Color>(this, r_iter, r_valid);
		case PACKED_VECTOR4_ARRAY:
			return iter_packed_element<Vector4>(this, r_iter, r_valid);
		// Types that iter_init rejects end here too.
		default:
			r_valid = false;
			return Variant();
	}
}
