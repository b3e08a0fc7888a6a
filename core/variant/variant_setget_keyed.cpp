// Keyed access (Dictionary entries, Object properties by a String or StringName key) and the
// generic get and set that choose between keyed, named and indexed access.
//
// Objects are always resolved through ObjectDB, never through the stored pointer, so a freed
// object reads as absent. The pointer forms, which cannot report through a flag, report a
// null object or a missing key and leave the result untouched rather than reach into memory
// that is not there.

#include "core/variant/variant_setget.h"

#include "core/object/object.h"

namespace {

// Indexed by Variant::Type. Registration fills only the DICTIONARY and OBJECT entries. The
// dispatchers get_keyed, set_keyed and has_key test an entry's valid flag before calling through
// it, so other types are refused instead of called through an empty pointer.
VariantKeyedAccessInfo keyed_access_table[Variant::VARIANT_MAX];

// The Variant forms trust that p_base holds a Dictionary and do not check its type again. The ptr_
// forms take the bare Dictionary, but key and value are whole Variants in both.
struct VariantKeyedSetGetDictionary {
	static void get(const Variant *p_base, const Variant *p_key, Variant *r_ret, bool *r_valid) {
		// getptr gives null for an absent key, so one lookup settles both validity and value. On a
		// miss r_ret is not written, and get_keyed then returns the nil Variant it started with.
		const Variant *value = VariantInternal::get_dictionary(p_base)->getptr(*p_key);
		*r_valid = value != nullptr;
		if (value != nullptr) {
			// Copied out first: the result may hold this very dictionary.
			const Variant element = *value;
			*r_ret = element;
		}
	}
	static void set(Variant *p_base, const Variant *p_key, const Variant *p_value, bool *r_valid) {
		*r_valid = VariantInternal::get_dictionary(p_base)->set(*p_key, *p_value);
	}
	// r_valid tells whether the question could be asked, not whether the key exists: an absent key
	// gives false with r_valid true.
	static bool has(const Variant *p_base, const Variant *p_key, bool *r_valid) {
		*r_valid = true;
		return VariantInternal::get_dictionary(p_base)->has(*p_key);
	}
	static void ptr_get(const void *p_base, const void *p_key, void *r_value) {
		const Variant *value = static_cast<const Dictionary *>(p_base)->getptr(*static_cast<const Variant *>(p_key));
		ERR_FAIL_NULL_MSG(value, "The key is not in the dictionary.");
		*static_cast<Variant *>(r_value) = *value;
	}
	static void ptr_set(void *p_base, const void *p_key, const void *p_value) {
		// The outcome that set returns is dropped, as this form has no flag to carry it.
		static_cast<Dictionary *>(p_base)->set(*static_cast<const Variant *>(p_key), *static_cast<const Variant *>(p_value));
	}
	static uint32_t ptr_has(const void *p_base, const void *p_key) {
		return static_cast<const Dictionary *>(p_base)->has(*static_cast<const Variant *>(p_key)) ? 1 : 0;
	}
};

// The ptr_ forms receive the address of an Object pointer. They check that address and the pointer
// for null and nothing more, so their caller must pass an object that is still alive.
struct VariantKeyedSetGetObject {
	static void get(const Variant *p_base, const Variant *p_key, Variant *r_ret, bool *r_valid) {
		const Object *object = p_base->get_live_object();
		// Unlike a miss in a dictionary, a missing object also resets r_ret to nil, so a reused
		// result cannot keep its old value.
		if (object == nullptr) {
			*r_valid = false;
			*r_ret = Variant();
			return;
		}
		*r_ret = object->get_keyed(*p_key, r_valid);
	}
	static void set(Variant *p_base, const Variant *p_key, const Variant *p_value, bool *r_valid) {
		Object *object = p_base->get_live_object();
		if (object == nullptr) {
			*r_valid = false;
			return;
		}
		object->set_keyed(*p_key, *p_value, r_valid);
	}
	// Here r_valid false means there is no live object. With a live one it is true, and the return
	// value alone says whether the key exists.
	static bool has(const Variant *p_base, const Variant *p_key, bool *r_valid) {
		const Object *object = p_base->get_live_object();
		if (object == nullptr) {
			*r_valid = false;
			return false;
		}
		*r_valid = true;
		// Existence is learned by reading the key, keeping the flag and dropping the value, so
		// asking costs as much as a get.
		bool exists = false;
		object->get_keyed(*p_key, &exists);
		return exists;
	}
	static void ptr_get(const void *p_base, const void *p_key, void *r_value) {
		const Object *object = p_base != nullptr ? *static_cast<Object *const *>(p_base) : nullptr;
		ERR_FAIL_NULL(object);
		*static_cast<Variant *>(r_value) = object->get_keyed(*static_cast<const Variant *>(p_key));
	}
	static void ptr_set(void *p_base, const void *p_key, const void *p_value) {
		Object *object = p_base != nullptr ? *static_cast<Object **>(p_base) : nullptr;
		ERR_FAIL_NULL(object);
		object->set_keyed(*static_cast<const Variant *>(p_key), *static_cast<const Variant *>(p_value));
	}
	static uint32_t ptr_has(const void *p_base, const void *p_key) {
		const Object *obj = p_base != nullptr ? *static_cast<Object *const *>(p_base) : nullptr;
		ERR_FAIL_NULL_V(obj, 0);
		bool valid = false;
		obj->get_keyed(*static_cast<const Variant *>(p_key), &valid);
		return valid ? 1 : 0;
	}
};

// F must supply all six static functions. The dispatchers look only at valid, so an entry with its
// pointers set but valid left false would still be refused.
template <typename F>
void keyed_register(Variant::Type p_type) {
	VariantKeyedAccessInfo &info = keyed_access_table[p_type];
	info.validated_setter = &F::set;
	info.validated_getter = &F::get;
	info.validated_checker = &F::has;
	info.ptr_setter = &F::ptr_set;
	info.ptr_getter = &F::ptr_get;
	info.ptr_checker = &F::ptr_has;
	info.valid = true;
}

// The int index of an int or float key; false for other key types.
bool keyed_index_of(const Variant &p_key, int64_t &r_index) {
	if (p_key.get_type() == Variant::INT) {
		r_index = *VariantInternal::get_int(&p_key);
		return true;
	}
	if (p_key.get_type() == Variant::FLOAT) {
		// For example 2.9 gives 2 and -1.7 gives -1. The lower limit below has no exact double and
		// rounds to -2^63, so -2^63 itself fails the strict comparison and takes the fallback,
		// which is the same number.
		const double value = *VariantInternal::get_float(&p_key);
		// Truncated toward zero; NaN and values beyond 64 bits become INT64_MIN (out of
		// bounds everywhere) instead of an undefined conversion.
		r_index = value > -9223372036854775809.0 && value < 9223372036854775808.0 ? int64_t(value) : INT64_MIN;
		return true;
	}
	// r_index is left as it was, so callers may use it only after a true result.
	return false;
}

} // namespace

namespace variant_setget_internal {

// This must run before the first keyed access; until then dictionaries and objects are refused
// like other types.
void register_keyed_access() {
	keyed_register<VariantKeyedSetGetDictionary>(Variant::DICTIONARY);
	keyed_register<VariantKeyedSetGetObject>(Variant::OBJECT);
}

// The type is not range checked here, unlike in the get_member_ functions below, so it must be
// under VARIANT_MAX.
const VariantKeyedAccessInfo &keyed_access(Variant::Type p_type) {
	return keyed_access_table[p_type];
}

} // namespace variant_setget_internal

Variant Variant::get_keyed(const Variant &p_key, bool &r_valid) const {
	Variant ret;
	const VariantKeyedAccessInfo &info = keyed_access_table[type];
	// The getter behind the table entry casts without checking, so this test is what keeps it from
	// being run on a Variant of another type.
	if (!info.valid) {
		r_valid = false;
		return ret;
	}
	info.validated_getter(this, &p_key, &ret, &r_valid);
	return ret;
}

void Variant::set_keyed(const Variant &p_key, const Variant &p_value, bool &r_valid) {
	const VariantKeyedAccessInfo &info = keyed_access_table[type];
	if (!info.valid) {
		r_valid = false;
		return;
	}
	info.validated_setter(this, &p_key, &p_value, &r_valid);
}

bool Variant::has_key(const Variant &p_key, bool &r_valid) const {
	const VariantKeyedAccessInfo &info = keyed_access_table[type];
	if (!info.valid) {
		r_valid = false;
		return false;
	}
	return info.validated_checker(this, &p_key, &r_valid);
}

// This and the five lookups after it hand out the raw table pointer, so that a caller can resolve
// it once per type and then call directly. A type outside the range is reported and gives null.
Variant::ValidatedKeyedSetter Variant::get_member_validated_keyed_setter(Type p_type) {
	ERR_FAIL_INDEX_V(p_type, VARIANT_MAX, nullptr);
	return keyed_access_table[p_type].validated_setter;
}

Variant::ValidatedKeyedGetter Variant::get_member_validated_keyed_getter(Type p_type) {
	ERR_FAIL_INDEX_V(p_type, VARIANT_MAX, nullptr);
	return keyed_access_table[p_type].validated_getter;
}

Variant::ValidatedKeyedChecker Variant::get_member_validated_keyed_checker(Type p_type) {
	ERR_FAIL_INDEX_V(p_type, VARIANT_MAX, nullptr);
	return keyed_access_table[p_type].validated_checker;
}

Variant::PTRKeyedSetter Variant::get_member_ptr_keyed_setter(Type p_type) {
	ERR_FAIL_INDEX_V(p_type, VARIANT_MAX, nullptr);
	return keyed_access_table[p_type].ptr_setter;
}

Variant::PTRKeyedGetter Variant::get_member_ptr_keyed_getter(Type p_type) {
	ERR_FAIL_INDEX_V(p_type, VARIANT_MAX, nullptr);
	return keyed_access_table[p_type].ptr_getter;
}

Variant::PTRKeyedChecker Variant::get_member_ptr_keyed_checker(Type p_type) {
	ERR_FAIL_INDEX_V(p_type, VARIANT_MAX, nullptr);
	return keyed_access_table[p_type].ptr_checker;
}

Variant Variant::get(const Variant &p_key, bool *r_valid, AccessError *r_error) const {
	if (r_error != nullptr) {
		*r_error = ACCESS_OK;
	}
	Variant ret;
	bool valid = false;
	// These two take the key as it is, whatever its type: in a dictionary the String "size" or the
	// int 2 is an entry, not a member name or a position.
	if (type == DICTIONARY || type == OBJECT) {
		ret = get_keyed(p_key, valid);
		if (r_valid != nullptr) {
			*r_valid = valid;
			if (!valid && r_error != nullptr) {
				*r_error = ACCESS_KEYED_ERROR;
			}
		}
		return ret;
	}
	int64_t index = 0;
	// Text keys name a member and numeric keys a position. A key of another type enters neither
	// branch and leaves valid false.
	if (p_key.get_type() == STRING_NAME || p_key.get_type() == STRING) {
		const StringName name = p_key.get_type() == STRING_NAME ? *VariantInternal::get_string_name(&p_key) : StringName(*VariantInternal::get_string(&p_key));
		ret = get_named(name, valid);
		if (!valid && r_error != nullptr) {
			*r_error = ACCESS_NAMED_ERROR;
		}
	} else if (keyed_index_of(p_key, index)) {
		bool oob = false;
		// A float key arrives here already truncated, so 1.5 reads element 1.
		ret = get_indexed(index, valid, oob);
		if (oob && r_error != nullptr) {
			*r_error = ACCESS_INDEXED_ERROR;
		}
	}
	if (r_valid != nullptr) {
		*r_valid = valid;
	}
	return ret;
}

void Variant::set(const Variant &p_key, const Variant &p_value, bool *r_valid, AccessError *r_error) {
	if (r_error != nullptr) {
		*r_error = ACCESS_OK;
	}
	bool valid = false;
	// The same choice as in get, and the two must stay in step, or a value could be written by one
	// route and read back by another.
	if (type == DICTIONARY || type == OBJECT) {
		set_keyed(p_key, p_value, valid);
		if (r_valid != nullptr) {
			*r_valid = valid;
			if (!valid && r_error != nullptr) {
				*r_error = ACCESS_KEYED_ERROR;
			}
		}
		return;
	}
	int64_t index = 0;
	if (p_key.get_type() == STRING_NAME || p_key.get_type() == STRING) {
		const StringName name = p_key.get_type() == STRING_NAME ? *VariantInternal::get_string_name(&p_key) : StringName(*VariantInternal::get_string(&p_key));
		set_named(name, p_value, valid);
		if (!valid && r_error != nullptr) {
			*r_error = ACCESS_NAMED_ERROR;
		}
	} else if (keyed_index_of(p_key, index)) {
		bool oob = false;
		set_indexed(index, p_value, valid, oob);
		if (oob) {
			// Out of bounds counts as a failure whatever set_indexed left in valid, so that the
			// flag and the error agree.
			valid = false;
			if (r_error != nullptr) {
				*r_error = ACCESS_INDEXED_ERROR;
			}
		}
	}
	if (r_valid != nullptr) {
		*r_valid = valid;
	}
}
