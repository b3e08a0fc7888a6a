// VariantCallable: calls of built-in methods of stored values.

#include "core/variant/variant_callable.h"

#include "core/templates/murmur3.h"
#include "core/variant/vformat.h"

// Both are VariantCallables: the callable machinery compares two customs only when their
// comparison functions agree.
bool VariantCallable::compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
	const VariantCallable *a = static_cast<const VariantCallable *>(p_a);
	const VariantCallable *b = static_cast<const VariantCallable *>(p_b);
	return a->h == b->h && a->method == b->method && a->variant.hash_compare(b->variant);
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
	return Variant::has_builtin_method(variant.get_type(), method);
}

StringName VariantCallable::get_method() const {
	return method;
}

ObjectID VariantCallable::get_object() const {
	return ObjectID();
}

void VariantCallable::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	// On a copy: the stored value never changes (what the copy shares may).
	Variant base = variant;
	base.call_by_name(method, p_arguments, p_argcount, r_return_value, r_call_error);
}

int VariantCallable::get_argument_count(bool &r_is_valid) const {
	if (!Variant::has_builtin_method(variant.get_type(), method)) {
		r_is_valid = false;
		return 0;
	}
	r_is_valid = true;
	return Variant::get_builtin_method_argument_count(variant.get_type(), method);
}

VariantCallable::VariantCallable(const Variant &p_variant, const StringName &p_method) :
	variant(p_variant), method(p_method) {
	// The method's name and signature hash (0 for a name the type does not have, asked first
	// so that nothing is reported) over the value's hash. The signature alone would not tell
	// two methods of one signature apart (length and hash of a String).
	const Variant::Type type = variant.get_type();
	const uint32_t signature = Variant::has_builtin_method(type, method) ? Variant::get_builtin_method_hash(type, method) : 0;
	h = hash_murmur3_one_32(method.hash(), hash_murmur3_one_32(signature, variant.hash()));
}

VariantCallable::~VariantCallable() {}
