#pragma once
// Callable and Signal: the two-word value handles that name something to call and a signal
// to emit.
//
// A Callable is a method name and a target word. With a name it is a standard callable and
// the target word is the ObjectID of the object (looked up at every use, so a freed object
// is never called); without a name, a non-zero target word is a pointer to a CallableCustom,
// which implements the call itself and is shared between Callables through its own atomic
// count; both words empty is the null callable. The kind is always read from the two words.
// A standard callable owns one counted reference to its method name and does not keep its
// object alive; custom callables are freed by the last Callable that lets go of them.
//
// A Signal is a signal name and the ObjectID of the object that owns it, and likewise does
// not keep the object alive.
//
// Calls go to the object by name (standard) or to the custom callable's call (custom), and
// report failures in the CallError record for the caller to print. Binding and unbinding
// wrap the callable in a custom callable of callable_bind.h; a callable on a built-in
// method of a non-object value is a VariantCallable (variant_callable.h). Deferred calls
// arrive with the call queues.
//
// Threads: a Callable or Signal value is not locked; values that share one custom callable
// may be copied and released on different threads (its count is atomic and never revived
// from zero).

#include "core/object/object_id.h"
#include "core/os/error_list.h"
#include "core/string/string_name.h"
#include "core/templates/safe_refcount.h"
#include "core/templates/vector.h"

class Array;
class CallableCustom;
class Object;
class Variant;

class Callable {
	StringName method;
	union {
		uint64_t object = 0;	// Standard callable: the target's ObjectID.
		CallableCustom *custom; // Custom callable (when method is empty).
	};

public:
	// The result record of every call.
	struct CallError {
		enum Error : int32_t {
			CALL_OK = 0,
			CALL_ERROR_INVALID_METHOD = 1,
			CALL_ERROR_INVALID_ARGUMENT = 2,   // `argument` is the offending index, `expected` the type.
			CALL_ERROR_TOO_MANY_ARGUMENTS = 3, // `expected` is the argument count.
			CALL_ERROR_TOO_FEW_ARGUMENTS = 4,  // `expected` is the argument count.
			CALL_ERROR_INSTANCE_IS_NULL = 5,
			CALL_ERROR_METHOD_NOT_CONST = 6,
		};
		Error error = CALL_OK;
		int32_t argument = 0;
		int32_t expected = 0;
	};

	// A callable on p_variant: a standard one for an object (or for nil, with id 0), else a
	// VariantCallable on the value's built-in method. An empty method name is refused.
	static Callable create(const Variant &p_variant, const StringName &p_method);

	bool is_null() const { return method.is_empty() && object == 0; }
	bool is_custom() const { return method.is_empty() && custom != nullptr; }
	bool is_standard() const { return !method.is_empty(); }
	// Callable now: a live object with the method, or a custom callable's own verdict.
	bool is_valid() const;

	// The whole call: failures come back in r_call_error (nothing is printed) with a nil
	// return value. A null, freed or invalid target is CALL_ERROR_INSTANCE_IS_NULL.
	void callp(const Variant **p_arguments, int p_argcount, Variant &r_return_value, CallError &r_call_error) const;
	// is_valid() and then callp(), with the target looked up once: false, without a call, when
	// the callable is not valid now. For callers that skip dead targets (signal emission).
	bool call_if_valid(const Variant **p_arguments, int p_argcount, Variant &r_return_value, CallError &r_call_error) const;
	// The same for a Callable that the call itself may destroy (a signal connection that its
	// handler disconnects): nothing of this Callable is read once the target runs. The
	// return value is dropped.
	bool call_if_valid_detached(const Variant **p_arguments, int p_argcount, CallError &r_call_error) const;
	// The Array's elements as the arguments; the call error is dropped.
	Variant callv(const Array &p_arguments) const;
	// Queues the call (copies of the arguments) on the calling thread's own call queue when
	// it has one, else on the main queue; it runs, reporting a failure, at the next flush.
	void call_deferredp(const Variant **p_arguments, int p_argcount) const;
	// The remote call: a standard callable calls the object's "rpc_id" with the peer id and
	// the method in front of the arguments and answers that call's result as the Error
	// (FAILED for a result that is no error code); r_call_error is then CALL_OK whatever the
	// inner call reported.
	Error rpcp(int p_peer_id, const Variant **p_arguments, int p_argcount, CallError &r_call_error) const;

	// A callable that appends copies of these arguments to every call (a bound callable even
	// for none).
	Callable bindp(const Variant **p_arguments, int p_argcount) const;
	// The same with the Array's elements; an empty Array gives a copy of this callable.
	Callable bindv(const Array &p_arguments) const;
	// A callable that drops the last p_argcount arguments of every call; 0 or less is
	// reported and gives a copy of this callable.
	Callable unbind(int p_argcount) const;

	// The live target object, or null (no object, or freed).
	Object *get_object() const;
	ObjectID get_object_id() const;
	StringName get_method() const;
	// The custom callable; reported and null when this is not custom.
	CallableCustom *get_custom() const;
	// The number of arguments the target takes; 0 and not valid when it cannot say (a null
	// callable, a freed object, an unknown method).
	int32_t get_argument_count(bool *r_is_valid = nullptr) const;
	// Through chains of binds and unbinds: the bound arguments that reach the target, and the
	// trailing arguments of a call that are dropped.
	int32_t get_bound_arguments_count() const;
	int32_t get_unbound_arguments_count() const;
	// The bound arguments of a custom callable; emptied for the other kinds.
	void fill_bound_arguments(Vector<Variant> &r_arguments) const;
	// The same as a new Array.
	Array get_bound_arguments() const;
	// What connection bookkeeping compares: the callable a bound or unbound one wraps, else
	// this callable itself.
	const Callable *get_comparison_base() const;

	uint32_t hash() const;
	bool operator==(const Callable &p_callable) const;
	bool operator!=(const Callable &p_callable) const { return !(*this == p_callable); }
	// A strict order for sorted containers: standard before custom, then by object id and
	// method name entry.
	bool operator<(const Callable &p_callable) const;
	// "Class::method", "null::method" when the object is gone, "null::null" when null.
	operator String() const;

	Callable &operator=(const Callable &p_callable);

	// A standard callable; an empty method name or a null object is refused (null result).
	Callable(const Object *p_object, const StringName &p_method);
	// A standard callable with the given id (which may be 0); an empty method is refused.
	Callable(ObjectID p_object, const StringName &p_method);
	// Takes ownership of a custom callable that has just been made (memnew). One that
	// another Callable already took is refused and the result is null.
	Callable(CallableCustom *p_custom);
	Callable(const Callable &p_callable);
	Callable() {}
	~Callable();
};

static_assert(sizeof(Callable) == 16, "Callable is two words: the method name and the target");

// The two-argument "less than" of sorting and binary search, given as a callable. A failed
// call is reported and answers false.
struct CallableComparator {
	const Callable &func; // Held for the duration of one sort or search.

	bool operator()(const Variant &p_l, const Variant &p_r) const;
};

// The base of custom callables. Made with memnew and handed at once to one Callable
// constructor; from then on the Callables that share it own it, and the last one destroys
// and frees it.
class CallableCustom {
	friend class Callable;

	SafeRefCount ref_count;	 // Callables holding this one; 1 after construction.
	bool referenced = false; // Set when a Callable takes ownership.

public:
	typedef bool (*CompareEqualFunc)(const CallableCustom *p_a, const CallableCustom *p_b);
	typedef bool (*CompareLessFunc)(const CallableCustom *p_a, const CallableCustom *p_b);

	virtual uint32_t hash() const = 0;
	virtual String get_as_text() const = 0;
	// Two custom callables are of one kind exactly when they return the same function.
	virtual CompareEqualFunc get_equal_function() const = 0;
	virtual CompareLessFunc get_less_function() const = 0;
	// True when get_object() names a live object.
	virtual bool is_valid() const;
	// Reported: a kind without a method name has none to give.
	virtual StringName get_method() const;
	virtual ObjectID get_object() const = 0;
	virtual void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const = 0;
	// The remote call: not supported by default.
	virtual Error rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const;
	// The callable this one stands for in comparisons; null for itself.
	virtual const Callable *get_comparison_base() const { return nullptr; }
	virtual int get_argument_count(bool &r_is_valid) const;
	virtual int get_bound_arguments_count() const { return 0; }
	virtual void get_bound_arguments(Vector<Variant> &r_arguments) const;
	virtual int get_unbound_arguments_count() const { return 0; }

	CallableCustom();
	virtual ~CallableCustom() {}
};

class Signal {
	StringName name;
	ObjectID object;

public:
	bool is_null() const { return object.is_null() && name.is_empty(); }
	// The live object that owns the signal, or null.
	Object *get_object() const;
	ObjectID get_object_id() const { return object; }
	StringName get_name() const { return name; }

	bool operator==(const Signal &p_signal) const { return object == p_signal.object && name == p_signal.name; }
	bool operator!=(const Signal &p_signal) const { return !(*this == p_signal); }
	// By object id, then by the name's interned entry.
	bool operator<(const Signal &p_signal) const;

	// The object's connection calls on this signal; a gone object is reported
	// (ERR_UNCONFIGURED, nothing, false) except by emit (ERR_INVALID_DATA) and
	// get_connections (empty), which stay silent.
	Error connect(const Callable &p_callable, uint32_t p_flags = 0);
	void disconnect(const Callable &p_callable);
	bool is_connected(const Callable &p_callable) const;
	Error emit(const Variant **p_arguments, int p_argcount) const;
	// Each connection's Dictionary form, in the object's connection order.
	Array get_connections() const;
	// Whether anything is connected to the signal (false, with a report, when its object is gone).
	bool has_connections() const;
	// "Class::[signal]name", or "null::[signal]name" when the object is gone.
	operator String() const;

	// A null object is refused and leaves the signal empty.
	Signal(const Object *p_object, const StringName &p_name);
	Signal(ObjectID p_object, const StringName &p_name) :
		name(p_name), object(p_object) {}
	Signal() {}
};

static_assert(sizeof(Signal) == 16, "Signal is two words: the name and the object id");
