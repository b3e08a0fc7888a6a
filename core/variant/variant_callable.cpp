// VariantCallable: calls of built-in methods of stored values.

#include "core/variant/variant_callable.h"

#include "core/templates/murmur3.h"
#include "core/variant/vformat.h"

namespace {

// What this file needs of the built-in method tables of the Variant types. Those tables are
// not registered yet, so no type has a built-in method; the tables' own queries replace
// these three once they exist (the hash then identifies the method within its type).
bool has_builtin_method(Variant::Type p_type, const StringName &p_method) {
	(void)p_type;
	(void)p_method;
	return false;
}

int builtin_method_argument_count(Variant::Type p_type, const StringName &p_method) {
	(void)p_type;
	(void)p_method;
	return 0;
}

uint32_t builtin_method_hash(Variant::Type p_type, const StringName &p_method) {
	(void)p_type;
	(void)p_method;
	return 0;
}

} // namespace

bool VariantCallable::compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
	return p_a->hash() == p_b->hash();
}

bool VariantCallable::compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	return p_a->hash() < p_b->hash();
}

uint32_t VariantCallable::hash() const {
	return h;
}

String VariantCallable::get_as_text() const {
	return vformat("%s::%s (Callable)", Variant::get_type_name(variant.get_type()), method);
}

CallableCustom::CompareEqualFunc VariantCallable::get_equal_function() const {
	return &compare_equal;
}

CallableCustom::CompareLessFunc VariantCallable::get_less_function() const {
	return &compare_less;
}

bool VariantCallable::is_valid() const {
	return has_builtin_method(variant.get_type(), method);
}

StringName VariantCallable::get_method() const {
	return method;
}

ObjectID VariantCallable::get_object() const {
	return ObjectID();
}

void VariantCallable::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	(void)p_arguments;
	(void)p_argcount;
	// The built-in method runs on a copy of the value (Variant's call by method name) here
	// once the method tables exist; until then no method is found.
	r_return_value = Variant();
	r_call_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	r_call_error.argument = 0;
	r_call_error.expected = 0;
}

int VariantCallable::get_argument_count(bool &r_is_valid) const {
	if (!has_builtin_method(variant.get_type(), method)) {
		r_is_valid = false;
		return 0;
	}
	r_is_valid = true;
	return builtin_method_argument_count(variant.get_type(), method);
}

VariantCallable::VariantCallable(const Variant &p_variant, const StringName &p_method) :
	variant(p_variant), method(p_method) {
	h = hash_murmur3_one_64(uint64_t(builtin_method_hash(variant.get_type(), method)), variant.hash());
}

VariantCallable::~VariantCallable() {}
