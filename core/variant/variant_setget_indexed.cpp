// Indexed access of the Variant types: the components of the vectors, quaternion and colour,
// the columns of the matrices, the characters of a String and the elements of Array,
// Dictionary (its int keys) and the packed arrays.
//
// One record per type, made by a template per family: fixed-size numeric values (no wrap: a
// negative index is out of bounds), matrices (columns, value type checked first), packed
// numeric and packed value arrays (a negative index counts from the end), and String, Array
// and Dictionary written out. The pointer forms check their index too and report a bad one
// instead of reaching outside the value: a native caller's mistake must not corrupt memory.

#include "core/variant/variant_setget.h"

#include "core/object/property_info.h"
#include "core/variant/container_element_type.h"
#include "core/variant/container_type_validate.h"

#include <cmath>

namespace {

// Has one slot per type id and needs no allocation. A slot that is never registered keeps valid
// false and null functions, which is how a type without indexed access is recognised.
VariantIndexedAccessInfo indexed_access_table[Variant::VARIANT_MAX];

// The index inside a sequence of p_size elements after counting a negative one from the end;
// -1 when it stays outside.
int64_t idx_wrap(int64_t p_index, int64_t p_size) {
	// With five elements, -2 becomes 3, the second from the end, while -6 becomes -1 and is
	// rejected below. Adding a size to a negative index cannot overflow.
	if (p_index < 0) {
		p_index += p_size;
	}
	// An empty sequence has no index that passes this test, so callers need no separate check for
	// it.
	return p_index >= 0 && p_index < p_size ? p_index : -1;
}

// Callers pass the index as they received it, before wrapping, so that the message shows the
// number the user wrote.
String idx_out_of_bounds_text(int64_t p_index, int64_t p_size) {
	return "Index " + String::num_int64(p_index) + " is out of bounds (size " + String::num_int64(p_size) + ").";
}

void idx_retype(Variant *r_ret, Variant::Type p_type) {
	if (r_ret->get_type() != p_type) {
		VariantInternal::retype(r_ret, p_type);
	}
}

// How a number element travels: its Variant type, its pointer encoding, and the conversions
// of a checked write from an int or a float Variant.
template <typename E>
struct IdxNumber;

// Each specialisation gives the Variant type, the Wide type used by the pointer calls, and the
// narrowing. The general template is only declared, so using an element type not listed here fails
// to compile.
template <>
struct IdxNumber<float> {
	static constexpr Variant::Type TYPE = Variant::FLOAT;
	typedef double Wide;
	static float from_int(int64_t p_value) { return float(p_value); }
	static float from_float(double p_value) { return float(p_value); }
};
// The element already has the width of a Variant's float, so only integers change here: beyond
// 9007199254740992 some of them round to a neighbouring value.
template <>
struct IdxNumber<double> {
	static constexpr Variant::Type TYPE = Variant::FLOAT;
	typedef double Wide;
	static double from_int(int64_t p_value) { return double(p_value); }
	static double from_float(double p_value) { return p_value; }
};
// Uses the same conversions as the named int members, so writing v.x and v[0] stores the same
// number for the same input.
template <>
struct IdxNumber<int32_t> {
	static constexpr Variant::Type TYPE = Variant::INT;
	typedef int64_t Wide;
	static int32_t from_int(int64_t p_value) { return variant_setget_internal::int32_from_int(p_value); }
	static int32_t from_float(double p_value) { return variant_setget_internal::int32_from_float(p_value); }
};
template <>
struct IdxNumber<uint8_t> {
	static constexpr Variant::Type TYPE = Variant::INT;
	typedef int64_t Wide;
	// Keeps the low eight bits and does not clamp: 300 is stored as 44 and -1 as 255.
	static uint8_t from_int(int64_t p_value) { return uint8_t(uint64_t(p_value)); }
	// Passes through int32 first, because converting an out-of-range double straight to a byte is
	// undefined. So 300.7 becomes 300 and then 44, while 1e10 becomes INT32_MIN, whose low byte is
	// 0.
	static uint8_t from_float(double p_value) { return uint8_t(uint32_t(variant_setget_internal::int32_from_float(p_value))); }
};
template <>
struct IdxNumber<int64_t> {
	static constexpr Variant::Type TYPE = Variant::INT;
	typedef int64_t Wide;
	static int64_t from_int(int64_t p_value) { return p_value; }
	static int64_t from_float(double p_value) {
		// Truncated toward zero; NaN and values beyond 64 bits give INT64_MIN, never a trap.
		if (!(p_value > -9223372036854775808.0 - 1.0 && p_value < 9223372036854775808.0)) {
			// In a double, -9223372036854775808.0 - 1.0 rounds back to -9223372036854775808.0, so
			// that exact value also lands here, and INT64_MIN is its correct result. The upper
			// limit is 2^63 itself, because INT64_MAX has no exact double.
			return INT64_MIN;
		}
		// Reached only for values that fit, since the language leaves the conversion of any other
		// double undefined.
		return int64_t(p_value);
	}
};

template <typename E>
void idx_store_number(Variant *r_ret, E p_value) {
	typedef IdxNumber<E> N;
	// The element arrives by value, so it has already been read out of its container when this
	// call replaces what the result held, even if the result was that container.
	idx_retype(r_ret, N::TYPE);
	if constexpr (N::TYPE == Variant::FLOAT) {
		*VariantInternal::get_float(r_ret) = double(p_value);
	} else {
		*VariantInternal::get_int(r_ret) = int64_t(p_value);
	}
}

// The value of a validated write: the Variant holds the element's type.
template <typename E>
E idx_number_of(const Variant *p_value) {
	// Only the payload matching the element type is read, so an INT given for a float element is
	// not converted here; that is the work of idx_number_checked.
	typedef IdxNumber<E> N;
	if constexpr (N::TYPE == Variant::FLOAT) {
		return N::from_float(*VariantInternal::get_float(p_value));
	} else {
		// The type is proven but the range is not, so the value is narrowed by the same rule as in
		// a checked write.
		return N::from_int(*VariantInternal::get_int(p_value));
	}
}

// The value of a checked write: int or float, else refused.
template <typename E>
bool idx_number_checked(const Variant *p_value, E &r_element) {
	// Both number types are accepted for every numeric element: writing 2.9 into an integer
	// element stores 2, and writing 3 into a float element stores 3.0.
	if (p_value->get_type() == Variant::INT) {
		r_element = IdxNumber<E>::from_int(*VariantInternal::get_int(p_value));
		return true;
	}
	if (p_value->get_type() == Variant::FLOAT) {
		r_element = IdxNumber<E>::from_float(*VariantInternal::get_float(p_value));
		return true;
	}
	// The output element is left unset, so the caller may use it only after a true result.
	return false;
}

// --- Fixed-size numeric values: vectors, Quaternion, Color ---------------------------------

template <typename B, typename E, int N>
struct IdxFixedNumber {
	// Reads the payload as a B without testing the type. The table is indexed by the type of the
	// base, which is what makes the two agree.
	static B &base(Variant *p_base) { return *VariantInternalAccessor<B>::get(p_base); }
	static const B &base(const Variant *p_base) { return *VariantInternalAccessor<B>::get(p_base); }

	static void get(const Variant *p_base, int64_t p_index, Variant *r_ret, bool *r_oob) {
		// The cast turns a negative index into a huge number, so one comparison covers both ends:
		// -1 becomes 18446744073709551615 and is out of bounds. The result is left untouched in
		// that case.
		if (uint64_t(p_index) >= uint64_t(N)) {
			*r_oob = true;
			return;
		}
		idx_store_number<E>(r_ret, base(p_base)[int(p_index)]);
		*r_oob = false;
	}
	// The index is checked before the value. With both wrong, as when writing a String to index 7
	// of a Vector2, the write is reported as out of bounds.
	static void set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		if (uint64_t(p_index) >= uint64_t(N)) {
			*r_oob = true;
			*r_valid = false;
			return;
		}
		*r_oob = false;
		// Left without a value on purpose of the check below: it is filled only when the Variant
		// held a number, and read only then.
		E element;
		*r_valid = idx_number_checked<E>(p_value, element);
		if (*r_valid) {
			base(p_base)[int(p_index)] = element;
		}
	}
	// Trusts the value's type but still tests the index, because an index is usually known only at
	// run time.
	static void validated_set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		*r_oob = uint64_t(p_index) >= uint64_t(N);
		if (!*r_oob) {
			base(p_base)[int(p_index)] = idx_number_of<E>(p_value);
		}
	}
	static void ptr_set(void *p_base, int64_t p_index, const void *p_value) {
		// Covers negative indices as well. It prints an error and returns before either pointer is
		// read.
		ERR_FAIL_INDEX(p_index, int64_t(N));
		typedef typename IdxNumber<E>::Wide W;
		// Floats arrive as double and integers as int64_t whatever the element's width, so the
		// value is read wide and then narrowed.
		const W wide = *static_cast<const W *>(p_value);
		if constexpr (IdxNumber<E>::TYPE == Variant::FLOAT) {
			(*static_cast<B *>(p_base))[int(p_index)] = IdxNumber<E>::from_float(wide);
		} else {
			(*static_cast<B *>(p_base))[int(p_index)] = IdxNumber<E>::from_int(wide);
		}
	}
	static void ptr_get(const void *p_base, int64_t p_index, void *r_value) {
		ERR_FAIL_INDEX(p_index, int64_t(N));
		typedef typename IdxNumber<E>::Wide W;
		*static_cast<W *>(r_value) = W((*static_cast<const B *>(p_base))[int(p_index)]);
	}
	// The count is part of the type, so the base is not needed; the parameter is there to fit the
	// function pointer in the record.
	static uint64_t size(const Variant *) { return N; }
	static constexpr Variant::Type ELEMENT = IdxNumber<E>::TYPE;
};

// --- Matrices: columns -----------------------------------------------------------------------

template <typename B, typename M, int N>
struct IdxColumns {
	// A Basis stores rows and has to assemble a column, while the other matrices keep an array of
	// columns. The choice is made at compile time, since a Basis goes through get_column and the
	// others through their columns member.
	static M column(const B &p_base, int p_index) {
		if constexpr (std::is_same<B, Basis>::value) {
			return p_base.get_column(p_index);
		} else {
			return p_base.columns[p_index];
		}
	}
	// The write side of the same choice. Index checks are left to the callers, so this must not be
	// reached with an index outside 0 to N - 1.
	static void set_column(B &p_base, int p_index, const M &p_value) {
		if constexpr (std::is_same<B, Basis>::value) {
			p_base.set_column(p_index, p_value);
		} else {
			p_base.columns[p_index] = p_value;
		}
	}
	static void get(const Variant *p_base, int64_t p_index, Variant *r_ret, bool *r_oob) {
		if (uint64_t(p_index) >= uint64_t(N)) {
			*r_oob = true;
			return;
		}
		// Copied before the retype, because the result may be the matrix itself and would lose its
		// contents there.
		const M value = column(*VariantInternalAccessor<B>::get(p_base), int(p_index));
		idx_retype(r_ret, VariantInternalAccessor<M>::TYPE);
		*VariantInternalAccessor<M>::get(r_ret) = value;
		*r_oob = false;
	}
	static void set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		// The type is checked before the index, the reverse of IdxFixedNumber. A float written to
		// column 9 of a Basis is thus reported as invalid but not as out of bounds.
		if (p_value->get_type() != VariantInternalAccessor<M>::TYPE) {
			*r_oob = false;
			*r_valid = false;
			return;
		}
		*r_oob = uint64_t(p_index) >= uint64_t(N);
		*r_valid = !*r_oob;
		if (*r_valid) {
			set_column(*VariantInternalAccessor<B>::get(p_base), int(p_index), *VariantInternalAccessor<M>::get(p_value));
		}
	}
	static void validated_set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		*r_oob = uint64_t(p_index) >= uint64_t(N);
		if (!*r_oob) {
			set_column(*VariantInternalAccessor<B>::get(p_base), int(p_index), *VariantInternalAccessor<M>::get(p_value));
		}
	}
	static void ptr_set(void *p_base, int64_t p_index, const void *p_value) {
		// A bad column index leaves the matrix as it was, and in ptr_get below it leaves the
		// output buffer unwritten.
		ERR_FAIL_INDEX(p_index, int64_t(N));
		set_column(*static_cast<B *>(p_base), int(p_index), *static_cast<const M *>(p_value));
	}
	static void ptr_get(const void *p_base, int64_t p_index, void *r_value) {
		ERR_FAIL_INDEX(p_index, int64_t(N));
		*static_cast<M *>(r_value) = column(*static_cast<const B *>(p_base), int(p_index));
	}
	static uint64_t size(const Variant *) { return N; }
	static constexpr Variant::Type ELEMENT = VariantInternalAccessor<M>::TYPE;
};

// --- Packed arrays ---------------------------------------------------------------------------

template <typename E, bool NUMERIC>
struct IdxElementType {
	// Chosen by specialisation and not by a conditional expression, because naming
	// IdxNumber<String>::TYPE at all would fail to compile. Each version mentions only the trait
	// that exists for its kind of element.
	static constexpr Variant::Type TYPE = IdxNumber<E>::TYPE;
};
template <typename E>
struct IdxElementType<E, false> {
	static constexpr Variant::Type TYPE = VariantInternalAccessor<E>::TYPE;
};

// Numeric elements convert from int and float; the others must be exactly the element type.
template <typename E>
struct IdxPacked {
	static constexpr bool NUMERIC = std::is_arithmetic<E>::value;
	// Both overloads return a reference to the Vector held by the Variant, so the setters change
	// the array in place.
	static Vector<E> &array(Variant *p_base) { return *VariantInternal::get_packed_array<E>(p_base); }
	static const Vector<E> &array(const Variant *p_base) { return *VariantInternal::get_packed_array<E>(p_base); }

	static void store(Variant *r_ret, const E &p_element) {
		if constexpr (NUMERIC) {
			idx_store_number<E>(r_ret, p_element);
		} else {
			idx_retype(r_ret, VariantInternalAccessor<E>::TYPE);
			*VariantInternalAccessor<E>::get(r_ret) = p_element;
		}
	}
	static void get(const Variant *p_base, int64_t p_index, Variant *r_ret, bool *r_oob) {
		const Vector<E> &elements = array(p_base);
		// The result is -1 for an index outside the array. With four elements, -1 reads the last
		// one, and -5 and 4 are both out of bounds.
		const int64_t index = idx_wrap(p_index, elements.size());
		if (index < 0) {
			*r_oob = true;
			return;
		}
		// Copied out first: the result may share the array's holder.
		const E element = elements[index];
		store(r_ret, element);
		*r_oob = false;
	}
	// The two branches check in a different order. For numbers the index decides first and a bad
	// value is looked at only inside the bounds; for other elements a wrong type is refused before
	// the index is examined.
	static void set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		Vector<E> &elements = array(p_base);
		E element{};
		if constexpr (NUMERIC) {
			const int64_t index = idx_wrap(p_index, elements.size());
			*r_oob = index < 0;
			*r_valid = !*r_oob && idx_number_checked<E>(p_value, element);
			if (*r_valid) {
				// Uses the wrapped index; the one the caller passed may still be negative.
				elements.set(index, element);
			}
		} else {
			if (p_value->get_type() != VariantInternalAccessor<E>::TYPE) {
				*r_oob = false;
				*r_valid = false;
				return;
			}
			const int64_t index = idx_wrap(p_index, elements.size());
			*r_oob = index < 0;
			*r_valid = !*r_oob;
			if (*r_valid) {
				elements.set(index, *VariantInternalAccessor<E>::get(p_value));
			}
		}
	}
	// Expects a value of the element's own Variant type. A negative index still wraps and a bad
	// one is still reported, leaving the array unchanged.
	static void validated_set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		Vector<E> &elements = array(p_base);
		const int64_t index = idx_wrap(p_index, elements.size());
		*r_oob = index < 0;
		if (*r_oob) {
			return;
		}
		if constexpr (NUMERIC) {
			elements.set(index, idx_number_of<E>(p_value));
		} else {
			elements.set(index, *VariantInternalAccessor<E>::get(p_value));
		}
	}
	static void ptr_set(void *p_base, int64_t p_index, const void *p_value) {
		Vector<E> &elements = *static_cast<Vector<E> *>(p_base);
		const int64_t index = idx_wrap(p_index, elements.size());
		// Returns after printing the error, so neither the array nor the value pointer is used
		// with a bad index.
		ERR_FAIL_COND_MSG(index < 0, idx_out_of_bounds_text(p_index, elements.size()));
		if constexpr (NUMERIC) {
			typedef typename IdxNumber<E>::Wide W;
			// The pointer is to the wide form: even for a byte array the caller passes a full
			// int64_t, of which the low eight bits are kept.
			const W wide = *static_cast<const W *>(p_value);
			if constexpr (IdxNumber<E>::TYPE == Variant::FLOAT) {
				elements.set(index, IdxNumber<E>::from_float(wide));
			} else {
				elements.set(index, IdxNumber<E>::from_int(wide));
			}
		} else {
			elements.set(index, *static_cast<const E *>(p_value));
		}
	}
	static void ptr_get(const void *p_base, int64_t p_index, void *r_value) {
		const Vector<E> &elements = *static_cast<const Vector<E> *>(p_base);
		const int64_t index = idx_wrap(p_index, elements.size());
		// On failure the output is not written, so a caller that needs a defined value must set
		// one beforehand.
		ERR_FAIL_COND_MSG(index < 0, idx_out_of_bounds_text(p_index, elements.size()));
		if constexpr (NUMERIC) {
			typedef typename IdxNumber<E>::Wide W;
			*static_cast<W *>(r_value) = W(elements[index]);
		} else {
			*static_cast<E *>(r_value) = elements[index];
		}
	}
	static uint64_t size(const Variant *p_base) { return uint64_t(array(p_base).size()); }
	static constexpr Variant::Type ELEMENT = IdxElementType<E, std::is_arithmetic<E>::value>::TYPE;
};

// --- String ---------------------------------------------------------------------------------

struct IdxString {
	// Expects an index already wrapped and checked. An empty value removes the character, so the
	// length of the string can shrink: clearing index 1 of "cat" leaves "ct".
	static void write(String &r_string, int64_t p_index, const String &p_value) {
		if (p_value.is_empty()) {
			r_string = r_string.erase(p_index, 1);
		} else {
			// Only the first character of the value is used: writing "xyz" to index 2 of "cat"
			// gives "cax".
			r_string.set(p_index, p_value[0]);
		}
	}
	static void get(const Variant *p_base, int64_t p_index, Variant *r_ret, bool *r_oob) {
		const String &string = *VariantInternal::get_string(p_base);
		const int64_t index = idx_wrap(p_index, string.length());
		if (index < 0) {
			*r_oob = true;
			return;
		}
		// The character is made into its own String first, so that it survives when the result is
		// the string being read.
		const String character = String::chr(string[index]);
		idx_retype(r_ret, Variant::STRING);
		*VariantInternal::get_string(r_ret) = character;
		*r_oob = false;
	}
	static void set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		// A number is refused even though it could stand for a character code. The flags then say
		// invalid but not out of bounds.
		if (p_value->get_type() != Variant::STRING) {
			*r_oob = false;
			*r_valid = false;
			return;
		}
		// With the type settled, only the index can still fail, so validity is simply the opposite
		// of out of bounds.
		validated_set(p_base, p_index, p_value, r_oob);
		*r_valid = !*r_oob;
	}
	static void validated_set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		String &string = *VariantInternal::get_string(p_base);
		const int64_t index = idx_wrap(p_index, string.length());
		*r_oob = index < 0;
		if (!*r_oob) {
			// A copy: the value may be the base itself.
			const String value = *VariantInternal::get_string(p_value);
			write(string, index, value);
		}
	}
	static void ptr_set(void *p_base, int64_t p_index, const void *p_value) {
		String &string = *static_cast<String *>(p_base);
		const int64_t index = idx_wrap(p_index, string.length());
		ERR_FAIL_COND_MSG(index < 0, idx_out_of_bounds_text(p_index, string.length()));
		// Copied for the same reason as in validated_set: both pointers may name one String, which
		// write is about to change.
		const String value = *static_cast<const String *>(p_value);
		write(string, index, value);
	}
	static void ptr_get(const void *p_base, int64_t p_index, void *r_value) {
		const String &string = *static_cast<const String *>(p_base);
		const int64_t index = idx_wrap(p_index, string.length());
		ERR_FAIL_COND_MSG(index < 0, idx_out_of_bounds_text(p_index, string.length()));
		*static_cast<String *>(r_value) = String::chr(string[index]);
	}
	static uint64_t size(const Variant *p_base) { return uint64_t(VariantInternal::get_string(p_base)->length()); }
	static constexpr Variant::Type ELEMENT = Variant::STRING;
};

// --- Array ----------------------------------------------------------------------------------

struct IdxArray {
	static void get(const Variant *p_base, int64_t p_index, Variant *r_ret, bool *r_oob) {
		const Array &array = *VariantInternal::get_array(p_base);
		const int64_t index = idx_wrap(p_index, array.size());
		if (index < 0) {
			*r_oob = true;
			return;
		}
		// Copied out first: the result may hold this very array.
		const Variant element = array[int32_t(index)];
		*r_ret = element;
		*r_oob = false;
	}
	// Writes the value, converted to a typed array's element type; false when the type
	// refuses it (reported by the check, the array left as it was).
	static bool write(Array &r_array, int64_t p_index, const Variant &p_value) {
		// A local copy, because validation may convert the value in place and the caller's Variant
		// has to stay unchanged.
		Variant value = p_value;
		// An untyped array takes any value as it is and skips the cost of building the validator.
		if (r_array.is_typed()) {
			ContainerTypeValidate validate;
			const ContainerElementType element = r_array.get_typed();
			validate.type = element.builtin_type;
			validate.class_name = element.class_name;
			validate.script = element.script;
			validate.context_name = "TypedArray";
			// Runs before the array is touched, so a refused value leaves the old element in
			// place.
			if (!validate.validate(value, "set")) {
				return false;
			}
		}
		r_array.set(int32_t(p_index), value);
		return true;
	}
	static void set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		Array &array = *VariantInternal::get_array(p_base);
		// Tested before the index, so a write to a read-only array reports out of bounds and
		// invalid whatever the index is.
		if (array.is_read_only()) {
			*r_valid = false;
			*r_oob = true;
			return;
		}
		// Validity needs both parts: the index must be inside, and write must accept the value. A
		// type refusal in a typed array gives invalid without out of bounds.
		const int64_t index = idx_wrap(p_index, array.size());
		*r_oob = index < 0;
		*r_valid = !*r_oob && write(array, index, *p_value);
	}
	static void validated_set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		Array &array = *VariantInternal::get_array(p_base);
		// Read-only arrays are folded into the single out-of-bounds flag, because this form has no
		// separate flag for validity.
		const int64_t index = idx_wrap(p_index, array.size());
		*r_oob = array.is_read_only() || index < 0;
		if (!*r_oob) {
			write(array, index, *p_value);
		}
	}
	static void ptr_set(void *p_base, int64_t p_index, const void *p_value) {
		Array &array = *static_cast<Array *>(p_base);
		const int64_t index = idx_wrap(p_index, array.size());
		// The index is checked even on this path, and the message shows the original index next to
		// the current size.
		ERR_FAIL_COND_MSG(index < 0, idx_out_of_bounds_text(p_index, array.size()));
		array.set(int32_t(index), *static_cast<const Variant *>(p_value));
	}
	static void ptr_get(const void *p_base, int64_t p_index, void *r_value) {
		const Array &array = *static_cast<const Array *>(p_base);
		const int64_t index = idx_wrap(p_index, array.size());
		ERR_FAIL_COND_MSG(index < 0, idx_out_of_bounds_text(p_index, array.size()));
		*static_cast<Variant *>(r_value) = array[int32_t(index)];
	}
	static uint64_t size(const Variant *p_base) { return uint64_t(VariantInternal::get_array(p_base)->size()); }
	// NIL stands for an element that may hold any type. The usage flag given at registration tells
	// it apart from an element that is nil.
	static constexpr Variant::Type ELEMENT = Variant::NIL;
};

// --- Dictionary: the int keys ----------------------------------------------------------------

struct IdxDictionary {
	static void get(const Variant *p_base, int64_t p_index, Variant *r_ret, bool *r_oob) {
		// The index is a key, not a position, so nothing wraps: -1 looks up the integer key -1 and
		// not the last entry.
		const Variant *value = VariantInternal::get_dictionary(p_base)->getptr(Variant(p_index));
		*r_oob = value == nullptr;
		if (value != nullptr) {
			// Copied out before the assignment, since the result may be the Variant holding this
			// dictionary, and replacing it could destroy the entry that value points to.
			const Variant element = *value;
			*r_ret = element;
		}
	}
	static void set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		// There are no bounds to check on a write. The out-of-bounds flag reports a read-only
		// dictionary instead, and validity comes from the dictionary's own answer.
		Dictionary &dictionary = *VariantInternal::get_dictionary(p_base);
		*r_valid = dictionary.set(Variant(p_index), *p_value);
		*r_oob = dictionary.is_read_only();
	}
	static void validated_set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		Dictionary &dictionary = *VariantInternal::get_dictionary(p_base);
		dictionary.set(Variant(p_index), *p_value);
		*r_oob = dictionary.is_read_only();
	}
	static void ptr_set(void *p_base, int64_t p_index, const void *p_value) {
		static_cast<Dictionary *>(p_base)->set(Variant(p_index), *static_cast<const Variant *>(p_value));
	}
	static void ptr_get(const void *p_base, int64_t p_index, void *r_value) {
		const Variant *value = static_cast<const Dictionary *>(p_base)->getptr(Variant(p_index));
		// A missing key is an error on this path, and the output Variant is left as it was.
		ERR_FAIL_NULL_MSG(value, "Key " + String::num_int64(p_index) + " is not in the dictionary.");
		*static_cast<Variant *>(r_value) = *value;
	}
	static uint64_t size(const Variant *p_base) { return uint64_t(VariantInternal::get_dictionary(p_base)->size()); }
	static constexpr Variant::Type ELEMENT = Variant::NIL;
};

// F is one of the families above and must offer get, set, validated_set, ptr_set, ptr_get, size
// and ELEMENT. Each call overwrites the type's slot completely, so repeating the registration does
// no harm.
template <typename F>
void idx_register(Variant::Type p_type, uint32_t p_usage = PROPERTY_USAGE_DEFAULT) {
	VariantIndexedAccessInfo &info = indexed_access_table[p_type];
	info.setter = &F::set;
	info.getter = &F::get;
	info.validated_setter = &F::validated_set;
	// The same function as the checked getter: with the base's type known, only the index can
	// fail. It also sets the type of the result, so callers need not prepare it.
	info.validated_getter = &F::get;
	info.ptr_setter = &F::ptr_set;
	info.ptr_getter = &F::ptr_get;
	info.size = &F::size;
	info.element_type = F::ELEMENT;
	info.element_usage = p_usage;
	// Marks the slot as usable. get_indexed, set_indexed and get_indexed_size call through the
	// pointers only when this is set.
	info.valid = true;
}

} // namespace

namespace variant_setget_internal {

// The number in each fixed-size entry must match the components or columns of its type, as it is
// the only bound used. Types not named here, such as Rect2 and Transform3D, have no indexed access
// and keep an invalid record.
void register_indexed_access() {
	idx_register<IdxFixedNumber<Vector2, float, 2>>(Variant::VECTOR2);
	idx_register<IdxFixedNumber<Vector2i, int32_t, 2>>(Variant::VECTOR2I);
	idx_register<IdxFixedNumber<Vector3, float, 3>>(Variant::VECTOR3);
	idx_register<IdxFixedNumber<Vector3i, int32_t, 3>>(Variant::VECTOR3I);
	idx_register<IdxFixedNumber<Vector4, float, 4>>(Variant::VECTOR4);
	idx_register<IdxFixedNumber<Vector4i, int32_t, 4>>(Variant::VECTOR4I);
	idx_register<IdxFixedNumber<Quaternion, float, 4>>(Variant::QUATERNION);
	idx_register<IdxFixedNumber<Color, float, 4>>(Variant::COLOR);
	idx_register<IdxColumns<Transform2D, Vector2, 3>>(Variant::TRANSFORM2D);
	idx_register<IdxColumns<Basis, Vector3, 3>>(Variant::BASIS);
	idx_register<IdxColumns<Projection, Vector4, 4>>(Variant::PROJECTION);
	idx_register<IdxString>(Variant::STRING);
	// The usage flag marks the NIL element type as meaning any Variant. Array is the one type
	// registered with a usage other than the default.
	idx_register<IdxArray>(Variant::ARRAY, PROPERTY_USAGE_NIL_IS_VARIANT);
	idx_register<IdxDictionary>(Variant::DICTIONARY);
	idx_register<IdxPacked<uint8_t>>(Variant::PACKED_BYTE_ARRAY);
	idx_register<IdxPacked<int32_t>>(Variant::PACKED_INT32_ARRAY);
	idx_register<IdxPacked<int64_t>>(Variant::PACKED_INT64_ARRAY);
	idx_register<IdxPacked<float>>(Variant::PACKED_FLOAT32_ARRAY);
	idx_register<IdxPacked<double>>(Variant::PACKED_FLOAT64_ARRAY);
	idx_register<IdxPacked<String>>(Variant::PACKED_STRING_ARRAY);
	idx_register<IdxPacked<Vector2>>(Variant::PACKED_VECTOR2_ARRAY);
	idx_register<IdxPacked<Vector3>>(Variant::PACKED_VECTOR3_ARRAY);
	idx_register<IdxPacked<Color>>(Variant::PACKED_COLOR_ARRAY);
	idx_register<IdxPacked<Vector4>>(Variant::PACKED_VECTOR4_ARRAY);
}

// Does not check the type id, so the caller must pass one below VARIANT_MAX. A type without
// indexed access gives a record whose valid is false.
const VariantIndexedAccessInfo &indexed_access(Variant::Type p_type) {
	return indexed_access_table[p_type];
}

} // namespace variant_setget_internal

// Has three outcomes: success, an index out of bounds (invalid and out of bounds), and a type
// without indexed access (invalid only). The last two return nil.
Variant Variant::get_indexed(int64_t p_index, bool &r_valid, bool &r_oob) const {
	const VariantIndexedAccessInfo &info = indexed_access_table[type];
	Variant ret;
	if (!info.valid) {
		r_valid = false;
		r_oob = false;
		return ret;
	}
	r_oob = false;
	info.getter(this, p_index, &ret, &r_oob);
	// A read can fail only through its index once the type supports indexing, so one flag gives
	// the other.
	r_valid = !r_oob;
	return ret;
}

void Variant::set_indexed(int64_t p_index, const Variant &p_value, bool &r_valid, bool &r_oob) {
	const VariantIndexedAccessInfo &info = indexed_access_table[type];
	// The setter pointer is null for such a type, so this test has to come before the call.
	if (!info.valid) {
		r_valid = false;
		r_oob = false;
		return;
	}
	// The setter writes both flags itself, since a write can also fail through the type of the
	// value.
	info.setter(this, p_index, &p_value, &r_valid, &r_oob);
}

uint64_t Variant::get_indexed_size() const {
	const VariantIndexedAccessInfo &info = indexed_access_table[type];
	// A type without indexed access counts as having no elements, so a loop up to this size does
	// nothing.
	return info.valid ? info.size(this) : 0;
}

Variant::Type Variant::get_indexed_element_type(Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::VARIANT_MAX);
	// NIL is ambiguous here: it is returned for Array and Dictionary, whose elements may have any
	// type, and for types that cannot be indexed.
	return indexed_access_table[p_type].element_type;
}

uint32_t Variant::get_indexed_element_usage(Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, PROPERTY_USAGE_DEFAULT);
	// Types without indexed access return the default usage of the record, the same as most
	// indexable types, so this cannot be used to test for support.
	return indexed_access_table[p_type].element_usage;
}

// Null for a type without indexed access. The returned function expects a base of p_type and a
// value of the element type, and still reports a bad index.
Variant::ValidatedIndexedSetter Variant::get_member_validated_indexed_setter(Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	return indexed_access_table[p_type].validated_setter;
}

// The returned function leaves the result unchanged when it reports out of bounds, so the flag has
// to be read before the result.
Variant::ValidatedIndexedGetter Variant::get_member_validated_indexed_getter(Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	return indexed_access_table[p_type].validated_getter;
}

// The returned function has no flag for failure: a bad index into a vector, matrix, string or
// array is only printed as an error.
Variant::PTRIndexedSetter Variant::get_member_ptr_indexed_setter(Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	return indexed_access_table[p_type].ptr_setter;
}

// The output must have the pointer encoding of the element: double or int64_t for numbers, a
// Variant for Array and Dictionary, and the element's own type for the rest.
Variant::PTRIndexedGetter Variant::get_member_ptr_indexed_getter(Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	return indexed_access_table[p_type].ptr_getter;
}
