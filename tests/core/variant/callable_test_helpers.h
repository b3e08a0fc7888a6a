#pragma once
// Call targets shared by the Callable tests: an object that records what it is called with
// by name, and a custom callable that records its calls and says how many arguments it takes.

#include "core/object/method_bind_templates.h"
#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include <vector>

namespace callable_test {

struct RecordedCall {
	StringName method;
	std::vector<Variant> arguments;
	int peer_id = -1;			  // Set by remote calls only.
	int64_t live_allocations = 0; // The engine's live allocations during the call.
};

inline std::vector<Variant> copy_arguments(const Variant **p_arguments, int p_argcount) {
	std::vector<Variant> copied;
	for (int i = 0; i < p_argcount; i++) {
		copied.push_back(*p_arguments[i]);
	}
	return copied;
}

// Binds "record" and "rpc_id" (any arguments: recorded, answered with `answer` and
// `answer_error`) and "take_three" (three integers, answered with their sum).
class RecordingObject : public Object {
	VXCLASS(RecordingObject, Object);

protected:
	static void _bind_methods() {
		ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "record", &RecordingObject::record, MethodInfo("record"));
		ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "rpc_id", &RecordingObject::rpc_id, MethodInfo("rpc_id"));
		ClassDB::bind_method("take_three", &RecordingObject::take_three);
	}

public:
	std::vector<RecordedCall> calls;
	Variant answer = 7;
	Callable::CallError::Error answer_error = Callable::CallError::CALL_OK;

	Variant record(const Variant **p_args, int32_t p_count, Callable::CallError &r_error) {
		calls.push_back({ StringName("record"), copy_arguments(p_args, p_count) });
		r_error.error = answer_error;
		return answer;
	}
	Variant rpc_id(const Variant **p_args, int32_t p_count, Callable::CallError &r_error) {
		calls.push_back({ StringName("rpc_id"), copy_arguments(p_args, p_count) });
		r_error.error = answer_error;
		return answer;
	}
	int64_t take_three(int64_t p_a, int64_t p_b, int64_t p_c) {
		calls.push_back({ StringName("take_three"), { p_a, p_b, p_c } });
		return p_a + p_b + p_c;
	}
};

// A valid custom callable taking `argument_count` arguments (not valid when negative),
// answering each call with the number of arguments it got.
class RecordingCallable : public CallableCustom {
	static bool equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

public:
	std::vector<RecordedCall> *calls;
	int argument_count;

	uint32_t hash() const override { return 99; }
	String get_as_text() const override { return "Recording"; }
	CompareEqualFunc get_equal_function() const override { return &equal; }
	CompareLessFunc get_less_function() const override { return &less; }
	bool is_valid() const override { return true; }
	StringName get_method() const override { return StringName("record"); }
	ObjectID get_object() const override { return ObjectID(); }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		calls->push_back({ StringName("record"), copy_arguments(p_arguments, p_argcount), -1, Memory::get_alloc_count() });
		r_return_value = p_argcount;
		r_call_error.error = Callable::CallError::CALL_OK;
	}
	Error rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const override {
		calls->push_back({ StringName("record"), copy_arguments(p_arguments, p_argcount), p_peer_id });
		r_call_error.error = Callable::CallError::CALL_OK;
		return OK;
	}
	int get_argument_count(bool &r_is_valid) const override {
		r_is_valid = argument_count >= 0;
		return r_is_valid ? argument_count : 0;
	}

	RecordingCallable(std::vector<RecordedCall> *p_calls, int p_argument_count) :
		calls(p_calls), argument_count(p_argument_count) {}
};

inline Callable recording_callable(std::vector<RecordedCall> *p_calls, int p_argument_count = 3) {
	return Callable(memnew(RecordingCallable(p_calls, p_argument_count)));
}

} // namespace callable_test
