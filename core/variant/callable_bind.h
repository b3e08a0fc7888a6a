#pragma once
// The two wrapper kinds of custom callable that Callable makes itself: CallableCustomBind
// (Callable::bindp, bindv) appends stored arguments to every call of the callable it wraps,
// and CallableCustomUnbind (Callable::unbind) drops a number of trailing arguments before
// calling it.
//
// Wrappers nest freely, and each one answers its counting queries for the whole chain below
// it: the outermost callable says how many arguments the chain takes, which bound arguments
// actually reach the target (a bind's last arguments may be dropped again by an unbind it
// wraps) and how many trailing arguments of a call are dropped. They also stand for the
// callable at the bottom of the chain in comparisons (get_comparison_base), so that a signal
// connection made through a bound callable is found by the plain one.
//
// Immutable after construction, so they may be shared between threads through Callables.

#include "core/variant/variant.h"

// What both wrapper kinds answer from the callable they wrap: hash, text, validity, method,
// object and comparison base.
class CallableCustomWrapper : public CallableCustom {
protected:
	Callable callable; // A counted copy.

	explicit CallableCustomWrapper(const Callable &p_callable) :
		callable(p_callable) {}

public:
	uint32_t hash() const override;
	String get_as_text() const override;
	bool is_valid() const override;
	StringName get_method() const override;
	ObjectID get_object() const override;
	const Callable *get_comparison_base() const override;

	Callable get_callable() const { return callable; }
};

class CallableCustomBind : public CallableCustomWrapper {
	Vector<Variant> binds; // Appended after the given arguments, in this order.

	// Equal when the wrapped callables are and the argument counts match: the values bound
	// take no part.
	static bool _equal_func(const CallableCustom *p_a, const CallableCustom *p_b);
	// By wrapped callable, then by fewer bound arguments.
	static bool _less_func(const CallableCustom *p_a, const CallableCustom *p_b);

public:
	CompareEqualFunc get_equal_function() const override;
	CompareLessFunc get_less_function() const override;
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	Error rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const override;
	// The wrapped count less the bound arguments; negative when more are bound than the
	// target takes.
	int get_argument_count(bool &r_is_valid) const override;
	int get_bound_arguments_count() const override;
	void get_bound_arguments(Vector<Variant> &r_arguments) const override;
	int get_unbound_arguments_count() const override;

	Vector<Variant> get_binds() const { return binds; }

	// Shares the arguments' storage. The arguments are released before the callable.
	CallableCustomBind(const Callable &p_callable, const Vector<Variant> &p_binds);
	~CallableCustomBind() override;
};

class CallableCustomUnbind : public CallableCustomWrapper {
	int argcount; // Trailing arguments dropped from each call; 1 or more.

	static bool _equal_func(const CallableCustom *p_a, const CallableCustom *p_b);
	// By wrapped callable, then by the lower count.
	static bool _less_func(const CallableCustom *p_a, const CallableCustom *p_b);

public:
	CompareEqualFunc get_equal_function() const override;
	CompareLessFunc get_less_function() const override;
	// Fewer arguments than it drops: CALL_ERROR_TOO_FEW_ARGUMENTS, expecting argcount.
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	Error rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const override;
	int get_argument_count(bool &r_is_valid) const override;
	int get_bound_arguments_count() const override;
	void get_bound_arguments(Vector<Variant> &r_arguments) const override;
	int get_unbound_arguments_count() const override;

	int get_unbinds() const { return argcount; }

	CallableCustomUnbind(const Callable &p_callable, int p_argcount);
	~CallableCustomUnbind() override;
};
