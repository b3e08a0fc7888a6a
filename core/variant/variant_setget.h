#pragma once
// The access tables of the Variant types: named members (Vector2's `x`, Rect2's `end`,
// Color's `h` ...), indexed access (a String's characters, an Array's elements, a vector's
// components, a matrix's columns) and keyed access (Dictionary entries, Object properties).
//
// Each access kind is a table of records by type id, filled once at start by
// register_variant_access and only read afterwards, from any thread and without a lock. A
// record holds up to three forms of one operation: checked (on Variants, reporting through
// flags), validated (on Variants whose types the caller has proven: nothing is checked but
// the bounds) and pointer (on the bare values in the encoding of the pointer-call paths:
// floats as doubles, ints as 64-bit integers, everything else as itself). Members are found
// by a linear scan of at most 14 names, compared by hash first; a caller on a hot path
// fetches the validated or pointer entry once and keeps it.
//
// For .cpp files only: it includes the math headers through variant_internal.h.

#include "core/templates/local_vector.h"
#include "core/variant/variant_internal.h"

// One named member's six operations and its type.
struct VariantSetterGetterInfo {
	// Stores the member when the value's type is accepted (valid true); else leaves the base.
	void (*setter)(Variant *p_base, const Variant *p_value, bool &r_valid) = nullptr;
	// Makes the result hold the member type and writes the member into it.
	void (*getter)(const Variant *p_base, Variant *r_ret) = nullptr;
	Variant::ValidatedSetter validated_setter = nullptr;
	Variant::ValidatedGetter validated_getter = nullptr;
	Variant::PTRSetter ptr_setter = nullptr;
	Variant::PTRGetter ptr_getter = nullptr;
	Variant::Type member_type = Variant::NIL;
};

// Indexed access of one type; an unregistered type keeps the defaults (valid false).
struct VariantIndexedAccessInfo {
	void (*setter)(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) = nullptr;
	Variant::ValidatedIndexedGetter getter = nullptr;
	Variant::ValidatedIndexedSetter validated_setter = nullptr;
	Variant::ValidatedIndexedGetter validated_getter = nullptr;
	Variant::PTRIndexedSetter ptr_setter = nullptr;
	Variant::PTRIndexedGetter ptr_getter = nullptr;
	// The number of elements indexed access reaches.
	uint64_t (*size)(const Variant *p_base) = nullptr;
	Variant::Type element_type = Variant::NIL;
	uint32_t element_usage = 6; // PROPERTY_USAGE_DEFAULT
	bool valid = false;
};

// Keyed access of one type: only Dictionary and Object have it.
struct VariantKeyedAccessInfo {
	Variant::ValidatedKeyedSetter validated_setter = nullptr;
	Variant::ValidatedKeyedGetter validated_getter = nullptr;
	Variant::ValidatedKeyedChecker validated_checker = nullptr;
	Variant::PTRKeyedSetter ptr_setter = nullptr;
	Variant::PTRKeyedGetter ptr_getter = nullptr;
	Variant::PTRKeyedChecker ptr_checker = nullptr;
	bool valid = false;
};

namespace variant_setget_internal {

// Fills the member, indexed and keyed tables, in that order (start-up, main thread).
void register_variant_access();
// Empties the member tables (shutdown); the indexed and keyed tables are static and stay.
void unregister_named_setters_getters();
void register_named_setters_getters();
void register_indexed_access();
void register_keyed_access();

// The record of a named member, or null.
const VariantSetterGetterInfo *find_member(Variant::Type p_type, const StringName &p_name);
// Whether the type has any named member.
bool type_has_members(Variant::Type p_type);
const VariantIndexedAccessInfo &indexed_access(Variant::Type p_type);
const VariantKeyedAccessInfo &keyed_access(Variant::Type p_type);

// The conversions every checked write shares: an INT keeps its low 32 bits read as signed, a
// FLOAT truncates toward zero, NaN and values outside the 32-bit range give INT32_MIN.
inline int32_t int32_from_int(int64_t p_value) {
	return int32_t(uint32_t(uint64_t(p_value)));
}
inline int32_t int32_from_float(double p_value) {
	if (!(p_value > -2147483649.0 && p_value < 2147483648.0)) {
		return INT32_MIN;
	}
	return int32_t(p_value);
}

} // namespace variant_setget_internal
