// Callable and Signal: construction, sharing of custom callables, queries, calls, binding,
// hashing, order and text form.

#include "core/variant/callable.h"

#include "core/object/message_queue.h"
#include "core/object/method_bind.h"
#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/templates/murmur3.h"
#include "core/variant/array.h"
#include "core/variant/call_arguments.h"
#include "core/variant/callable_bind.h"
#include "core/variant/variant.h"
#include "core/variant/variant_callable.h"

namespace {

// The conditional take of a custom callable: fails once its count has reached zero (it is
// being destroyed on another thread).
CallableCustom *take_custom(CallableCustom *p_custom, SafeRefCount &p_count) {
	// The null result leaves the copying Callable with no custom, so its destructor has no
	// reference to give back.
	return p_count.ref() ? p_custom : nullptr;
}

} // namespace

// Keeps the instance ID and not the pointer, so a Callable neither keeps its target alive nor
// dangles: the methods that need the object look the ID up again. A refused argument leaves the
// new Callable as default-initialized.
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

// The ID is taken unchecked, so it may be empty or belong to an object already freed. create()
// relies on this for NIL; a later callp then reports a null instance.
Callable::Callable(ObjectID p_object, const StringName &p_method) {
	if (unlikely(p_method.is_empty())) {
		ERR_FAIL_MSG("Method argument to Callable constructor must be a non-empty string.");
	}
	method = p_method;
	object = uint64_t(p_object);
}

Callable Callable::create(const Variant &p_variant, const StringName &p_method) {
	ERR_FAIL_COND_V_MSG(p_method == StringName(), Callable(), "Method argument to Callable::create method must be a non-empty string.");
	switch (p_variant.get_type()) {
		case Variant::NIL:
			return Callable(ObjectID(), p_method);
		case Variant::OBJECT:
			return Callable(ObjectID(p_variant), p_method);
		default:
			// A value that is no object has no instance ID to keep, so a custom callable holds the
			// value and the method name instead.
			return Callable(memnew(VariantCallable(p_variant, p_method)));
	}
}

// Takes ownership of p_custom, which must be non-null and come from memnew, since the last handle
// releases it with memdelete. Wrapping the same raw pointer twice is refused: both handles would
// rest on one count, and the first to go would destroy the custom under the other. Further handles
// come from copying a Callable.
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

// The old custom is released only after the new value is in place. p_callable may live inside that
// custom, as the callable wrapped by a bind does, and releasing first would destroy it before it
// was read.
Callable &Callable::operator=(const Callable &p_callable) {
	CallableCustom *release = nullptr;
	if (is_custom()) {
		// Covers self-assignment as well as two handles of one custom. The count stays as it is,
		// since one reference would be taken and one given back.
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
	// unref() answers true only for the last reference: going from 2 to 1 leaves the custom to its
	// other handle, going from 1 to 0 deletes it here.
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

// Does no look-up, so unlike get_object() it still answers with the ID after the object has been
// freed.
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
	ERR_FAIL_COND_V_MSG(!is_custom(), nullptr, "Can't get custom on non-CallableCustom \"" + String(*this) + "\".");
	return custom;
}

// For a standard callable both the object and the method must exist now. The answer holds only for
// the moment, as the target may be freed before a later call.
bool Callable::is_valid() const {
	if (is_custom()) {
		return custom->is_valid();
	}
	const Object *target = is_null() ? nullptr : ObjectDB::get_instance(ObjectID(object));
	return target != nullptr && target->has_method(method);
}

// A count of 0 is ambiguous on its own: it stands for a method without arguments and also for a
// null callable or a freed target. Only r_is_valid, which may be null if the caller does not care,
// tells them apart.
int32_t Callable::get_argument_count(bool *r_is_valid) const {
	bool valid = false;
	int32_t count = 0;
	if (is_custom()) {
		count = custom->get_argument_count(valid);
	} else if (is_standard()) {
		const Object *target = ObjectDB::get_instance(ObjectID(object));
		if (target != nullptr) {
			count = target->get_method_argument_count(method, &valid);
		}
	}
	if (r_is_valid != nullptr) {
		*r_is_valid = valid;
	}
	return count;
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

// Builds a new Array, so resizing it or overwriting its slots does not change what the callable
// has bound.
Array Callable::get_bound_arguments() const {
	Vector<Variant> arguments;
	fill_bound_arguments(arguments);
	Array result;
	result.resize(int32_t(arguments.size()));
	for (int32_t i = 0; i < result.size(); i++) {
		result[i] = arguments[i];
	}
	return result;
}

namespace {

// Writes all three fields, so a report reused from an earlier call keeps no stale argument number.
void set_instance_is_null(Callable::CallError &r_call_error) {
	r_call_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
	r_call_error.argument = 0;
	r_call_error.expected = 0;
}

} // namespace

// A missing target gives CALL_ERROR_INSTANCE_IS_NULL and a NIL result. Whether the method exists
// is not checked here for a standard callable; that is left to the object's own callp, which fills
// r_call_error.
void Callable::callp(const Variant **p_arguments, int p_argcount, Variant &r_return_value, CallError &r_call_error) const {
	if (is_custom()) {
		if (!custom->is_valid()) {
			set_instance_is_null(r_call_error);
			r_return_value = Variant();
			return;
		}
		custom->call(p_arguments, p_argcount, r_return_value, r_call_error);
		return;
	}
	Object *target = is_null() ? nullptr : ObjectDB::get_instance(ObjectID(object));
	if (target == nullptr) {
		set_instance_is_null(r_call_error);
		r_return_value = Variant();
		return;
	}
	r_return_value = target->callp(method, p_arguments, p_argcount, r_call_error);
}

// False means that no call was made, and r_return_value then keeps what it held. True means only
// that a call took place: r_call_error must still be read to learn whether it succeeded.
bool Callable::call_if_valid(const Variant **p_arguments, int p_argcount, Variant &r_return_value, CallError &r_call_error) const {
	if (is_custom()) {
		if (!custom->is_valid()) {
			return false;
		}
		custom->call(p_arguments, p_argcount, r_return_value, r_call_error);
		return true;
	}
	// One identifier look-up serves both the check and the call: each look-up goes through the
	// object table's lock.
	Object *target = is_null() ? nullptr : ObjectDB::get_instance(ObjectID(object));
	if (target == nullptr) {
		return false;
	}
	bool called = false;
	// The result goes to a local first, so that the caller's value is replaced only if the method
	// was really called.
	Variant result = target->call_if_has_method(method, p_arguments, p_argcount, r_call_error, called);
	if (called) {
		r_return_value = std::move(result);
	}
	return called;
}

// Like call_if_valid but drops the result, and stays sound if the called code overwrites or
// destroys this very Callable, for instance by removing the connection that stores it. Either
// nothing of this object is read once the call starts, or the call runs on a copy.
bool Callable::call_if_valid_detached(const Variant **p_arguments, int p_argcount, CallError &r_call_error) const {
	// A name entry never holds the empty text, so a non-null entry is a standard callable: one
	// load instead of is_empty()'s walk to the text.
	if (method.data_unique_pointer() != nullptr) {
		// A plain bound method needs neither the name nor the target word once it is found,
		// so the common case takes no reference.
		Object *target = ObjectDB::get_instance(ObjectID(object));
		if (target == nullptr) {
			return false;
		}
		// No direct bind is not a failure: control falls through to the copy below, whose
		// call_if_valid looks the target up again and decides whether there is anything to call.
		MethodBind *bind = target->get_direct_method_bind(method);
		if (bind != nullptr) {
			r_call_error.error = CallError::CALL_OK;
			const Variant ignored = bind->call(target, p_arguments, p_argcount, r_call_error);
			return true;
		}
	}
	// Scripts, overrides and custom callables may read their callable during the call: they
	// get a copy of their own.
	const Callable own(*this);
	Variant ignored;
	return own.call_if_valid(p_arguments, p_argcount, ignored, r_call_error);
}

Variant Callable::callv(const Array &p_arguments) const {
	const int count = p_arguments.size();
	// Holds pointers to the elements, not copies. Up to 16 fit inside the object, so a list of 3
	// needs no heap block while one of 17 does.
	CallArguments arguments(count);
	for (int i = 0; i < count; i++) {
		arguments[i] = &p_arguments[i];
	}
	Variant result;
	CallError call_error;
	callp(arguments.ptr(), count, result, call_error);
	return result;
}

// The caller gets neither a result nor a CallError, as the call is only handed to the queue here.
void Callable::call_deferredp(const Variant **p_arguments, int p_argcount) const {
	CallQueue *queue = MessageQueue::get_singleton();
	ERR_FAIL_NULL_MSG(queue, "No call queue exists to defer the call to.");
	queue->push_callablep(*this, p_arguments, p_argcount, true);
}

// Forwards to the target's rpc_id method, whose first two arguments are the peer and the method
// name. With p_argcount 3 the list has 5 pointers: peer, name, then the three arguments at indices
// 2 to 4.
Error Callable::rpcp(int p_peer_id, const Variant **p_arguments, int p_argcount, CallError &r_call_error) const {
	if (is_custom()) {
		return custom->rpc(p_peer_id, p_arguments, p_argcount, r_call_error);
	}
	Object *target = is_null() ? nullptr : ObjectDB::get_instance(ObjectID(object));
	if (target == nullptr) {
		set_instance_is_null(r_call_error);
		return ERR_UNCONFIGURED;
	}
	// These two are named locals because the list stores their addresses, which must stay valid
	// until the call returns.
	const Variant peer_id = p_peer_id;
	const Variant method_name = method;
	CallArguments arguments(p_argcount + 2);
	arguments[0] = &peer_id;
	arguments[1] = &method_name;
	for (int i = 0; i < p_argcount; i++) {
		arguments[i + 2] = p_arguments[i];
	}
	CallError inner_error;
	const Variant result = target->callp("rpc_id", arguments.ptr(), arguments.size(), inner_error);
	r_call_error.error = CallError::CALL_OK;
	// A result that is no error code at all still must not read as success.
	const int64_t code = int64_t(result);
	// For example, 0 is returned as OK, while -1 or ERR_MAX itself becomes FAILED.
	return (code >= 0 && code < ERR_MAX) ? Error(code) : FAILED;
}

// Copies the values, so the pointers need to be valid only during this call. A count of 0 or less
// still adds a bind layer, with an empty list.
Callable Callable::bindp(const Variant **p_arguments, int p_argcount) const {
	Vector<Variant> arguments;
	arguments.resize(MAX(p_argcount, 0));
	for (int i = 0; i < p_argcount; i++) {
		arguments.write[i] = *p_arguments[i];
	}
	return Callable(memnew(CallableCustomBind(*this, arguments)));
}

Callable Callable::bindv(const Array &p_arguments) const {
	// With nothing to bind no layer is added, so the result compares and hashes equal to this
	// callable.
	if (p_arguments.is_empty()) {
		return *this;
	}
	Vector<Variant> arguments;
	arguments.resize(p_arguments.size());
	for (int32_t i = 0; i < p_arguments.size(); i++) {
		arguments.write[i] = p_arguments[i];
	}
	return Callable(memnew(CallableCustomBind(*this, arguments)));
}

// A refused count returns an unchanged copy, so the caller still has a usable callable.
Callable Callable::unbind(int p_argcount) const {
	ERR_FAIL_COND_V_MSG(p_argcount <= 0, Callable(*this), "Amount of unbind() arguments must be 1 or greater.");
	return Callable(memnew(CallableCustomUnbind(*this, p_argcount)));
}

// Never returns null. The pointer is borrowed, from this object or from its custom, so use it only
// while this Callable lives and keeps its value.
const Callable *Callable::get_comparison_base() const {
	if (is_custom()) {
		const Callable *base = custom->get_comparison_base();
		if (base != nullptr) {
			return base;
		}
	}
	return this;
}

// Mixes exactly the two fields that operator== compares, so equal standard callables hash alike. A
// custom's hash() must agree with its equal function in the same way.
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
		// The function's address doubles as the tag of the custom's kind. An equal function is
		// called only when both sides name the same one, so it may cast both arguments to its own
		// class.
		const CallableCustom::CompareEqualFunc equal_a = custom->get_equal_function();
		if (equal_a != p_callable.custom->get_equal_function()) {
			return false;
		}
		return equal_a(custom, p_callable.custom);
	}
	return object == p_callable.object && method == p_callable.method;
}

// Sorts standard callables before custom ones. Standard ones go by object ID, then by name; custom
// ones by kind, then by the less function of that kind.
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
	// Compares addresses of interned names, not their text: equal names share one entry, which
	// agrees with operator==, but the order is not alphabetical and may differ between runs.
	return method.data_unique_pointer() < p_callable.method.data_unique_pointer();
}

// A freed target still shows its method, as in "null::foo"; "null::null" is left for a callable
// with neither.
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
	return base->get_class() + base->get_script_text_suffix(true) + "::" + String(method);
}

// Passes the operands by address without copying, which is why Array's sort_custom and
// bsearch_custom run on storage of their own. A failed call is reported and counts as "not less",
// so the sort or search goes on. The result is read as a truth value: a function returning -1, 0
// or 1 would have both -1 and 1 taken as "less".
bool CallableComparator::operator()(const Variant &p_l, const Variant &p_r) const {
	const Variant *arguments[2] = { &p_l, &p_r };
	Callable::CallError err;
	Variant result;
	func.callp(arguments, 2, result, err);
	ERR_FAIL_COND_V_MSG(err.error != Callable::CallError::CALL_OK, false,
			"Error calling compare method: " + Variant::get_callable_error_text(func, arguments, 2, err));
	return result.booleanize();
}

CallableCustom::CallableCustom() {
	ref_count.init();
}

// The default asks only whether the target object is alive. A custom without an object must
// override this, or callp and call_if_valid will refuse to call it.
bool CallableCustom::is_valid() const {
	return ObjectDB::get_instance(get_object()) != nullptr;
}

// Default for customs that have no single method name: reports an error and returns an empty name.
StringName CallableCustom::get_method() const {
	ERR_FAIL_V_MSG(StringName(), "Can't get method on CallableCustom \"" + get_as_text() + "\".");
}

// Default for customs that cannot be called remotely. The return value matches that of rpcp() for
// a missing target; r_call_error tells the two apart.
Error CallableCustom::rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const {
	(void)p_peer_id;
	(void)p_arguments;
	(void)p_argcount;
	r_call_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	r_call_error.argument = 0;
	r_call_error.expected = 0;
	return ERR_UNCONFIGURED;
}

// The false flag marks the 0 as "unknown" and not as "takes no arguments".
int CallableCustom::get_argument_count(bool &r_is_valid) const {
	r_is_valid = false;
	return 0;
}

void CallableCustom::get_bound_arguments(Vector<Variant> &r_arguments) const {
	r_arguments.clear();
}

// Only the object is checked; an empty name or one the object does not have is accepted here. With
// a null object the name stays unset as well.
Signal::Signal(const Object *p_object, const StringName &p_name) {
	ERR_FAIL_NULL_MSG(p_object, "Object argument to Signal constructor must be non-null.");
	object = p_object->get_instance_id();
	name = p_name;
}

Object *Signal::get_object() const {
	return ObjectDB::get_instance(object);
}

// Orders by ID, then by the address of the interned name, so the order suits sorted containers but
// is not alphabetical.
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
	return base->get_class() + base->get_script_text_suffix(false) + "::[signal]" + String(name);
}

Error Signal::connect(const Callable &p_callable, uint32_t p_flags) {
	Object *obj = get_object();
	ERR_FAIL_NULL_V(obj, ERR_UNCONFIGURED);
	return obj->connect(name, p_callable, p_flags);
}

void Signal::disconnect(const Callable &p_callable) {
	Object *obj = get_object();
	ERR_FAIL_NULL(obj);
	obj->disconnect(name, p_callable);
}

bool Signal::is_connected(const Callable &p_callable) const {
	Object *obj = get_object();
	ERR_FAIL_NULL_V(obj, false);
	return obj->is_connected(name, p_callable);
}

// A freed object gives ERR_INVALID_DATA without printing an error, unlike connect(), which reports
// it and returns ERR_UNCONFIGURED.
Error Signal::emit(const Variant **p_arguments, int p_argcount) const {
	Object *obj = get_object();
	if (obj == nullptr) {
		return ERR_INVALID_DATA;
	}
	return obj->emit_signalp(name, p_arguments, p_argcount);
}

// False also covers a freed object, though that case prints an error too.
bool Signal::has_connections() const {
	Object *obj = get_object();
	ERR_FAIL_NULL_V(obj, false);
	return obj->has_connections(name);
}

// Returns a snapshot: connecting or disconnecting afterwards does not alter the Array. A freed
// object gives an empty one without an error.
Array Signal::get_connections() const {
	Array connections;
	Object *obj = get_object();
	if (obj == nullptr) {
		return connections;
	}
	List<Object::Connection> list;
	obj->get_signal_connection_list(name, &list);
	for (const Object::Connection &connection : list) {
		connections.push_back(connection);
	}
	return connections;
}
