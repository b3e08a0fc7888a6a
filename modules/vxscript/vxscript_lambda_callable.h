#pragma once
// The callables behind lambda values. A lambda that does not use its object runs without an
// instance, like a static function of its script; one that does runs on the object's script
// instance. Both pass the values captured when the lambda was made ahead of the call's
// arguments, and hold the lambda's function through a handle its script keeps current, so a
// lambda whose script was cleared or recompiled without it is invalid, never dangling.
//
// Two lambda Callables are equal only when they hold the very same callable object.
//
// Threads: no lock of their own; the handle takes its script's lock when it registers.

#include "modules/vxscript/vxscript.h"

#include "core/variant/callable.h"

class VXScriptLambdaCallable : public CallableCustom {
	// Declared first so that it is released last, after the handle has left its list.
	Ref<VXScript> owner_script;
	VXScript::UpdatableFuncPtr lambda_function;
	uint32_t identity_hash = 0;
	Vector<Variant> captured_values;

public:
	uint32_t hash() const override { return identity_hash; }
	String get_as_text() const override;
	CompareEqualFunc get_equal_function() const override;
	CompareLessFunc get_less_function() const override;
	bool is_valid() const override;
	StringName get_method() const override;
	ObjectID get_object() const override;
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	int get_argument_count(bool &r_is_valid) const override;

	VXScriptLambdaCallable(const Ref<VXScript> &p_script, VXScriptFunction *p_function, const Vector<Variant> &p_captures);
};

class VXScriptLambdaSelfCallable : public CallableCustom {
	VXScript::UpdatableFuncPtr lambda_function;
	Ref<RefCounted> self_ref;
	ObjectID self_id;
	uint32_t identity_hash = 0;
	Vector<Variant> captured_values;

public:
	uint32_t hash() const override { return identity_hash; }
	String get_as_text() const override;
	CompareEqualFunc get_equal_function() const override;
	CompareLessFunc get_less_function() const override;
	bool is_valid() const override;
	StringName get_method() const override;
	ObjectID get_object() const override { return self_id; }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	int get_argument_count(bool &r_is_valid) const override;

	VXScriptLambdaSelfCallable(const Ref<RefCounted> &p_self, VXScriptFunction *p_function, const Vector<Variant> &p_captures);
	VXScriptLambdaSelfCallable(Object *p_self, VXScriptFunction *p_function, const Vector<Variant> &p_captures);
};

// Fills the interpreter's lambda factories with these callables.
void vxscript_install_lambda_factories();
