// The remote-call method callable: local calls by name, remote calls through the node.

#include "modules/vxscript/vxscript_rpc_callable.h"

#include "core/object/object_db.h"
#include "core/object/script.h"
#include "core/templates/murmur3.h"
#include "scene/main/node.h"

namespace {

// Equality compares the hashes fixed at construction, so it needs no live target and still works
// after the object is freed.
bool rpc_callables_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
	return p_a->hash() == p_b->hash();
}

// Ordering by the same hash keeps it consistent with equality: two callables are equal exactly
// when neither is less.
bool rpc_callable_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	return p_a->hash() < p_b->hash();
}

} // namespace

VXScriptRPCCallable::VXScriptRPCCallable(Object *p_object, const StringName &p_method) {
	ERR_FAIL_NULL(p_object);
	target_object = p_object;
	target_object_id = p_object->get_instance_id();
	method_name = p_method;
	// The block rounds of MurmurHash3 over the ID, seeded with the name's hash.
	call_hash = hash_murmur3_one_64(uint64_t(target_object_id), method_name.hash());
	Node *node = Object::cast_to<Node>(p_object);
	// Stored before the check below, which returns from the constructor on null. By then the ID,
	// name and hash are set, so local calls still work for an object that is not a Node.
	target_node = node;
	ERR_FAIL_NULL_MSG(node, "RPC can only be defined on class that extends Node.");
}

Object *VXScriptRPCCallable::live_target() const {
	// A null ID, left when the constructor was given no object, skips the lookup.
	return target_object_id.is_null() ? nullptr : ObjectDB::get_instance(target_object_id);
}

String VXScriptRPCCallable::get_as_text() const {
	const Object *object = live_target();
	if (object == nullptr) {
		return "<freed object>::" + String(method_name) + " (rpc)";
	}
	String class_name = object->get_class();
	if (const Script *script = Object::cast_to<Script>(object->get_script().get_live_object())) {
		const String global_name = script->get_global_name();
		if (!global_name.is_empty()) {
			class_name += "(" + global_name + ")";
		} else if (script->get_path().is_resource_file()) {
			class_name += "(" + script->get_path().get_file() + ")";
		}
	}
	return class_name + "::" + String(method_name) + " (rpc)";
}

CallableCustom::CompareEqualFunc VXScriptRPCCallable::get_equal_function() const {
	return &rpc_callables_equal;
}

CallableCustom::CompareLessFunc VXScriptRPCCallable::get_less_function() const {
	return &rpc_callable_less;
}

void VXScriptRPCCallable::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	Object *object = live_target();
	if (object == nullptr) {
		// The result is cleared so that the caller does not read an old value after a failed call.
		r_return_value = Variant();
		r_call_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
		return;
	}
	r_return_value = object->call_by_name(method_name, p_arguments, p_argcount, r_call_error);
}

Error VXScriptRPCCallable::rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const {
	// The node pointer is only followed once the ID shows the object still lives.
	if (target_node == nullptr || live_target() == nullptr) {
		r_call_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
		return ERR_UNCONFIGURED;
	}
	// CALL_OK only says that the target was usable; whether sending worked is in the returned
	// Error.
	r_call_error.error = Callable::CallError::CALL_OK;
	return target_node->rpcp(p_peer_id, method_name, p_arguments, p_argcount);
}

int VXScriptRPCCallable::get_argument_count(bool &r_is_valid) const {
	const Object *object = live_target();
	if (object == nullptr) {
		// The flag tells a freed target apart from a method that takes no arguments, as both give
		// 0.
		r_is_valid = false;
		return 0;
	}
	return object->get_method_argument_count(method_name, &r_is_valid);
}
