#pragma once
// The callable behind a script method that the script's remote-call configuration names. It
// calls the method locally like a plain method callable, and its `rpc` sends the call to
// other peers through the node's multiplayer interface, which is why reading such a method
// as a value gives this callable instead of a plain one.
//
// The target is not kept alive: every use resolves its ObjectID first, so a callable whose
// object was freed is invalid and its calls fail with "instance is null". The hash mixes the
// object's ID into the method name's hash, so two callables for the same method of the same
// object are equal.
//
// Threads: immutable after construction; no lock of its own.

#include "core/object/object_id.h"
#include "core/variant/callable.h"

class Node;
class Object;

class VXScriptRPCCallable : public CallableCustom {
	Object *target_object = nullptr; // Never used before target_object_id resolves to it.
	ObjectID target_object_id;
	Node *target_node = nullptr; // The same object as a Node; null when it is not one.
	StringName method_name;
	uint32_t call_hash = 0;

	// The object while it lives, else null.
	Object *live_target() const;

public:
	uint32_t hash() const override { return call_hash; }
	String get_as_text() const override;
	CompareEqualFunc get_equal_function() const override;
	CompareLessFunc get_less_function() const override;
	StringName get_method() const override { return method_name; }
	ObjectID get_object() const override { return target_object_id; }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	Error rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const override;
	int get_argument_count(bool &r_is_valid) const override;

	// An object that is not a Node is reported, and the callable can then call but not send.
	VXScriptRPCCallable(Object *p_object, const StringName &p_method);
};
