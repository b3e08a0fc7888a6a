// Callable and Signal: construction, sharing of custom callables, queries, hashing, order and
// text form.

#include "core/variant/callable.h"

#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/templates/murmur3.h"
#include "core/variant/variant.h"

namespace {

// The conditional take of a custom callable: fails once its count has reached zero (it is
// being destroyed on another thread).
CallableCustom *take_custom(CallableCustom *p_custom, SafeRefCount &p_count) {
	return p_count.ref() ? p_custom : nullptr;
}

} // namespace

Callable::Callable(const Object *p_object, const StringName &p_method) {
	if (unlikely(p_method.is_empty())) {
		ERR_FAIL_MSG("Method argument to Callable constructor must be a non-empty string.");
	}
	if (unlikely(p_object == nullptr)) {
		ERR_FAIL_MSG("Object argument to Callable constructor must be non-null.");
	}
	method = p_method;
	object = uint64_t(p_object->get_instance_id());
}

Callable::Callable(ObjectID p_object, const StringName &p_method) {
	if (unlikely(p_method.is_empty())) {
		ERR_FAIL_MSG("Method argument to Callable constructor must be a non-empty string.");
	}
	method = p_method;
	object = uint64_t(p_object);
}

Callable::Callable(CallableCustom *p_custom) {
	if (unlikely(p_custom->referenced)) {
		ERR_FAIL_MSG("Callable custom is already referenced.");
	}
	// The count of 1 the custom callable was born with belongs to this Callable.
	p_custom->referenced = true;
	custom = p_custom;
}

Callable::Callable(const Callable &p_callable) {
	if (p_callable.is_custom()) {
		custom = take_custom(p_callable.custom, p_callable.custom->ref_count);
	} else {
		method = p_callable.method;
		object = p_callable.object;
	}
}

Callable &Callable::operator=(const Callable &p_callable) {
	CallableCustom *release = nullptr;
	if (is_custom()) {
		if (p_callable.is_custom() && p_callable.custom == custom) {
			return *this;
		}
		release = custom;
		object = 0;
	}
	if (p_callable.is_custom()) {
		method = StringName();
		object = 0;
		custom = take_custom(p_callable.custom, p_callable.custom->ref_count);
	} else {
		method = p_callable.method;
		object = p_callable.object;
	}
	if (release != nullptr && release->ref_count.unref()) {
		memdelete(release);
	}
	return *this;
}

Callable::~Callable() {
	if (is_custom() && custom->ref_count.unref()) {
		memdelete(custom);
	}
}

Object *Callable::get_object() const {
	if (is_null()) {
		return nullptr;
	}
	if (is_custom()) {
		return ObjectDB::get_instance(custom->get_object());
	}
	return ObjectDB::get_instance(ObjectID(object));
}

ObjectID Callable::get_object_id() const {
	if (is_null()) {
		return ObjectID();
	}
	if (is_custom()) {
		return custom->get_object();
	}
	return ObjectID(object);
}

StringName Callable::get_method() const {
	if (is_custom()) {
		return custom->get_method();
	}
	return method;
}

CallableCustom *Callable::get_custom() const {
	if (unlikely(!is_custom())) {
		ERR_FAIL_V_MSG(nullptr, "Can't get custom on non-CallableCustom \"" + String(*this) + "\".");
	}
	return custom;
}

int32_t Callable::get_bound_arguments_count() const {
	return is_custom() ? custom->get_bound_arguments_count() : 0;
}

int32_t Callable::get_unbound_arguments_count() const {
	return is_custom() ? custom->get_unbound_arguments_count() : 0;
}

void Callable::fill_bound_arguments(Vector<Variant> &r_arguments) const {
	if (is_custom()) {
		custom->get_bound_arguments(r_arguments);
	} else {
		r_arguments.clear();
	}
}

const Callable *Callable::get_comparison_base() const {
	if (is_custom()) {
		const Callable *base = custom->get_comparison_base();
		if (base != nullptr) {
			return base;
		}
	}
	return this;
}

uint32_t Callable::hash() const {
	if (is_custom()) {
		return custom->hash();
	}
	const uint32_t h = hash_murmur3_one_64(object, method.hash());
	return hash_fmix32(h);
}

bool Callable::operator==(const Callable &p_callable) const {
	const bool custom_a = is_custom();
	const bool custom_b = p_callable.is_custom();
	if (custom_a != custom_b) {
		return false;
	}
	if (custom_a) {
		if (custom == p_callable.custom) {
			return true;
		}
		const CallableCustom::CompareEqualFunc equal_a = custom->get_equal_function();
		if (equal_a != p_callable.custom->get_equal_function()) {
			return false;
		}
		return equal_a(custom, p_callable.custom);
	}
	return object == p_callable.object && method == p_callable.method;
}

bool Callable::operator<(const Callable &p_callable) const {
	const bool custom_a = is_custom();
	const bool custom_b = p_callable.is_custom();
	if (custom_a != custom_b) {
		return custom_b;
	}
	if (custom_a) {
		if (custom == p_callable.custom) {
			return false;
		}
		const CallableCustom::CompareLessFunc less_a = custom->get_less_function();
		const CallableCustom::CompareLessFunc less_b = p_callable.custom->get_less_function();
		if (less_a != less_b) {
			// Any fixed order between the kinds serves.
			return reinterpret_cast<uintptr_t>(less_a) < reinterpret_cast<uintptr_t>(less_b);
		}
		return less_a(custom, p_callable.custom);
	}
	if (object != p_callable.object) {
		return object < p_callable.object;
	}
	return method.data_unique_pointer() < p_callable.method.data_unique_pointer();
}

Callable::operator String() const {
	if (is_custom()) {
		return custom->get_as_text();
	}
	if (is_null()) {
		return "null::null";
	}
	Object *base = get_object();
	if (base == nullptr) {
		return "null::" + String(method);
	}
	// The script's global name or file name joins the class name here once scripts exist.
	return base->get_class() + "::" + String(method);
}

CallableCustom::CallableCustom() {
	ref_count.init();
}

bool CallableCustom::is_valid() const {
	return ObjectDB::get_instance(get_object()) != nullptr;
}

StringName CallableCustom::get_method() const {
	ERR_FAIL_V_MSG(StringName(), "Can't get method on CallableCustom \"" + get_as_text() + "\".");
}

Error CallableCustom::rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const {
	(void)p_peer_id;
	(void)p_arguments;
	(void)p_argcount;
	r_call_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	r_call_error.argument = 0;
	r_call_error.expected = 0;
	return ERR_UNCONFIGURED;
}

int CallableCustom::get_argument_count(bool &r_is_valid) const {
	r_is_valid = false;
	return 0;
}

void CallableCustom::get_bound_arguments(Vector<Variant> &r_arguments) const {
	r_arguments.clear();
}

Signal::Signal(const Object *p_object, const StringName &p_name) {
	ERR_FAIL_NULL_MSG(p_object, "Object argument to Signal constructor must be non-null.");
	object = p_object->get_instance_id();
	name = p_name;
}

Object *Signal::get_object() const {
	return ObjectDB::get_instance(object);
}

bool Signal::operator<(const Signal &p_signal) const {
	if (object != p_signal.object) {
		return uint64_t(object) < uint64_t(p_signal.object);
	}
	return name.data_unique_pointer() < p_signal.name.data_unique_pointer();
}

Signal::operator String() const {
	Object *base = get_object();
	if (base == nullptr) {
		return "null::[signal]" + String(name);
	}
	// The script's file name joins the class name here once scripts exist.
	return base->get_class() + "::[signal]" + String(name);
}
