// The built-in methods of RID (2), NodePath (11), Callable (21) and Signal (10).
//
// The fixed-argument methods bind the types' own members through the shared method kinds.
// The six variable-argument methods (Callable call, call_deferred, rpc, rpc_id, bind and
// Signal emit) have a kind of their own, below: their entries pass every argument on
// unconverted and use no defaults. Each entry is its own function of its own type: where
// the validated entry does what the generic one does, both are thin wrappers around one
// routine, never one function called through the other's pointer type. The pointer entries
// receive every argument as a Variant, copy them into a local list (so the callee never
// holds the caller's storage) and drop any call error, since that path reports none.

#include "core/variant/variant_call.h"

#include "core/object/object.h"

namespace {

// ---------------------------------------------------------------------------------------
// Bodies whose script signature differs from the member's
// ---------------------------------------------------------------------------------------

int32_t callable_argument_count(const Callable &p_self) {
	// The wrapper fixes the bound signature at no arguments and an int32_t result. A member
	// pointer carries no default arguments, so binding the member itself would expose its own
	// parameter list.
	return p_self.get_argument_count();
}

// Scripts see ids as signed 64-bit INTs, so an id with its top bit set comes out negative:
// 0x8000000000000001 gives -9223372036854775807. No bit is lost, and casting back to uint64_t
// restores the id.
int64_t callable_object_id(const Callable &p_self) {
	return int64_t(uint64_t(p_self.get_object_id()));
}

int64_t signal_object_id(const Signal &p_self) {
	return int64_t(uint64_t(p_self.get_object_id()));
}

// ---------------------------------------------------------------------------------------
// The variable-argument kind
// ---------------------------------------------------------------------------------------

// What a variable-argument method answers about its signature: const, the fixed leading
// argument types ARGS, and a result of type RESULT when HAS_RESULT.
template <Variant::Type BASE, bool HAS_RESULT, Variant::Type RESULT, Variant::Type... ARGS>
struct CallVarargSignature {
	static Variant::Type get_base_type() { return BASE; }
	// Constness speaks of the Callable or Signal value, which the entries only read. It says
	// nothing of what the called code may change.
	static constexpr bool is_const() { return true; }
	static constexpr bool is_static() { return false; }
	static constexpr bool is_vararg() { return true; }
	static constexpr bool has_return_type() { return HAS_RESULT; }
	// NIL alone is ambiguous: with HAS_RESULT true (call) the result may be of any type, with
	// false (rpc, emit) there is none. Read has_return_type() first.
	static Variant::Type get_return_type() { return RESULT; }
	// Counts the fixed leading arguments only, not what a call may pass: 1 for rpc_id, 0 for the
	// other five.
	static int32_t get_argument_count() { return int32_t(sizeof...(ARGS)); }
	static Variant::Type (*get_argument_type_function())(int32_t) { return builtin_method_argument_type_function<ARGS...>(); }
};

// The pointer entries' arguments: each pointer addresses a Variant, copied here.
class CallVarargCopies {
	LocalVector<Variant> values;
	// Points into values, so values must not be resized once these are set. Keep the object as a
	// local: its addresses belong to this instance.
	LocalVector<const Variant *> pointers;

public:
	// With no arguments the callee gets a null array beside a count of 0, so it must test the
	// count before reading an element.
	const Variant **ptr() { return pointers.is_empty() ? nullptr : pointers.ptr(); }

	// A zero or negative count leaves both lists empty and p_args unread, so p_args may then be
	// null.
	CallVarargCopies(const void **p_args, int p_argcount) {
		if (p_argcount <= 0) {
			return;
		}
		// Both lists get their full size before the loop. Growing values inside it could move the
		// elements and leave the pointers already stored dangling.
		values.resize(uint32_t(p_argcount));
		pointers.resize(uint32_t(p_argcount));
		for (int i = 0; i < p_argcount; i++) {
			// Each p_args[i] must address a constructed Variant, even where the signature names a
			// type: rpc_id's peer id arrives as a Variant, not as a bare integer.
			values[uint32_t(i)] = *static_cast<const Variant *>(p_args[i]);
			pointers[uint32_t(i)] = &values[uint32_t(i)];
		}
	}
};

// Reads the Callable in place, without a type test here, so p_base must already hold a CALLABLE.
// The reference is good only while p_base keeps that value.
const Callable &vararg_callable(const Variant *p_base) {
	return *VariantInternal::get_callable(p_base);
}

struct CallableCallMethod : CallVarargSignature<Variant::CALLABLE, true, Variant::NIL> {
	// The unnamed vector is the defaults, which this kind ignores. callp fills both r_ret and
	// r_error.
	static void call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &, Callable::CallError &r_error) {
		vararg_callable(p_base).callp(p_args, p_argcount, r_ret, r_error);
	}
	static void validated_call(Variant *p_base, const Variant **p_args, int p_argcount, Variant *r_ret) {
		// This entry's signature has no error parameter, so callp reports into a local. The caller
		// can tell a failed call only by what callp left in r_ret.
		Callable::CallError dropped;
		vararg_callable(p_base).callp(p_args, p_argcount, *r_ret, dropped);
	}
	static void ptrcall(void *p_base, const void **p_args, void *r_ret, int p_argcount) {
		CallVarargCopies args(p_args, p_argcount);
		// The called code may overwrite or free the storage behind p_base while it runs. The local
		// copy keeps the Callable alive until callp returns.
		const Callable callable = *static_cast<const Callable *>(p_base);
		// The result is gathered here and moved out after the call, so r_ret keeps its old value
		// while the callee runs. The move is an assignment, so r_ret must address a constructed
		// Variant.
		Variant result;
		Callable::CallError dropped;
		callable.callp(args.ptr(), p_argcount, result, dropped);
		*static_cast<Variant *>(r_ret) = std::move(result);
	}
};

// Neither the result nor the call error is touched.
void callable_call_deferred(const Callable &p_callable, const Variant **p_args, int p_argcount) {
	p_callable.call_deferredp(p_args, p_argcount);
}

struct CallableCallDeferredMethod : CallVarargSignature<Variant::CALLABLE, false, Variant::NIL> {
	// As r_error is not written, a caller that reads it afterwards finds what it put there itself,
	// and should set it to the no-error state first.
	static void call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &, const Vector<Variant> &, Callable::CallError &) {
		callable_call_deferred(vararg_callable(p_base), p_args, p_argcount);
	}
	static void validated_call(Variant *p_base, const Variant **p_args, int p_argcount, Variant *) {
		callable_call_deferred(vararg_callable(p_base), p_args, p_argcount);
	}
	static void ptrcall(void *p_base, const void **p_args, void *, int p_argcount) {
		// The copies are destroyed when this entry returns, before a deferred call runs. The
		// pointers are therefore good for the duration of call_deferredp and no longer.
		CallVarargCopies args(p_args, p_argcount);
		callable_call_deferred(*static_cast<const Callable *>(p_base), args.ptr(), p_argcount);
	}
};

// The same path as rpc_id with the peer id fixed at 0: both end in rpcp, but here every argument
// is passed on and none is checked first.
struct CallableRpcMethod : CallVarargSignature<Variant::CALLABLE, false, Variant::NIL> {
	static void call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &, const Vector<Variant> &, Callable::CallError &r_error) {
		vararg_callable(p_base).rpcp(0, p_args, p_argcount, r_error);
	}
	static void validated_call(Variant *p_base, const Variant **p_args, int p_argcount, Variant *) {
		Callable::CallError dropped;
		vararg_callable(p_base).rpcp(0, p_args, p_argcount, dropped);
	}
	static void ptrcall(void *p_base, const void **p_args, void *, int p_argcount) {
		CallVarargCopies args(p_args, p_argcount);
		Callable::CallError dropped;
		static_cast<const Callable *>(p_base)->rpcp(0, args.ptr(), p_argcount, dropped);
	}
};

// The peer id comes first and must be an INT; a refusal calls nothing.
void callable_rpc_id(const Callable &p_callable, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	// This test must precede the read of p_args[0]: with no arguments the pointer entry passes a
	// null array.
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		// The meaning of expected depends on the error: here it is a number of arguments, in the
		// type refusal below it is a Variant type.
		r_error.expected = 1;
		return;
	}
	// The test is strict and nothing is converted: a FLOAT 5.0 is refused although it is a whole
	// number. The arguments after the peer id are not checked here.
	if (p_args[0]->get_type() != Variant::INT) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::INT;
		return;
	}
	// The peer id is taken off and the rest moves up by one: rpc_id(5, "a", 2) arrives with a
	// count of 3 and becomes rpcp(5, ["a", 2], 2). With the peer id alone, p_args + 1 points one
	// past the end, which is harmless as the count is then 0.
	p_callable.rpcp(p_args[0]->operator int32_t(), p_args + 1, p_argcount - 1, r_error);
}

// The one kind here with a fixed argument. INT only describes the signature; since entries receive
// arguments unconverted, callable_rpc_id has to enforce it.
struct CallableRpcIdMethod : CallVarargSignature<Variant::CALLABLE, false, Variant::NIL, Variant::INT> {
	static void call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &, const Vector<Variant> &, Callable::CallError &r_error) {
		callable_rpc_id(vararg_callable(p_base), p_args, p_argcount, r_error);
	}
	// The peer id is checked on this path too. A refusal goes into the dropped error, so the
	// caller sees a call that did nothing.
	static void validated_call(Variant *p_base, const Variant **p_args, int p_argcount, Variant *) {
		Callable::CallError dropped;
		callable_rpc_id(vararg_callable(p_base), p_args, p_argcount, dropped);
	}
	static void ptrcall(void *p_base, const void **p_args, void *, int p_argcount) {
		CallVarargCopies args(p_args, p_argcount);
		Callable::CallError dropped;
		callable_rpc_id(*static_cast<const Callable *>(p_base), args.ptr(), p_argcount, dropped);
	}
};

struct CallableBindMethod : CallVarargSignature<Variant::CALLABLE, true, Variant::CALLABLE> {
	static void call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &, Callable::CallError &) {
		// bindp returns a new Callable and leaves the base as it was. r_error is not written.
		r_ret = vararg_callable(p_base).bindp(p_args, p_argcount);
	}
	// The result becomes a CALLABLE whatever it held.
	static void validated_call(Variant *p_base, const Variant **p_args, int p_argcount, Variant *r_ret) {
		*r_ret = vararg_callable(p_base).bindp(p_args, p_argcount);
	}
	// r_ret must address a constructed Callable, not a Variant as in CallableCallMethod: the
	// declared result type decides what the pointer means.
	static void ptrcall(void *p_base, const void **p_args, void *r_ret, int p_argcount) {
		CallVarargCopies args(p_args, p_argcount);
		*static_cast<Callable *>(r_ret) = static_cast<const Callable *>(p_base)->bindp(args.ptr(), p_argcount);
	}
};

// The emission's Error is dropped; neither the result nor the call error is touched.
void signal_emit(const Signal &p_signal, const Variant **p_args, int p_argcount) {
	p_signal.emit(p_args, p_argcount);
}

struct SignalEmitMethod : CallVarargSignature<Variant::SIGNAL, false, Variant::NIL> {
	static void call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &, const Vector<Variant> &, Callable::CallError &) {
		signal_emit(*VariantInternal::get_signal(p_base), p_args, p_argcount);
	}
	static void validated_call(Variant *p_base, const Variant **p_args, int p_argcount, Variant *) {
		signal_emit(*VariantInternal::get_signal(p_base), p_args, p_argcount);
	}
	// p_base is a bare Signal here, not a Variant holding one, hence the cast in place of
	// VariantInternal::get_signal.
	static void ptrcall(void *p_base, const void **p_args, void *, int p_argcount) {
		CallVarargCopies args(p_args, p_argcount);
		signal_emit(*static_cast<const Signal *>(p_base), args.ptr(), p_argcount);
	}
};

// ---------------------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------------------

using RIDBase = BuiltinBaseValue<::RID>;
using NodePathBase = BuiltinBaseValue<NodePath>;
using CallableBase = BuiltinBaseValue<Callable>;
using SignalBase = BuiltinBaseValue<Signal>;

// Defaults come before names, the reverse of register_builtin_method, because slice and connect
// give only defaults while rpc_id alone gives names.
template <typename Kind>
void call_bind(const char *p_name, const Vector<Variant> &p_defaults = Vector<Variant>(), const Vector<String> &p_argument_names = Vector<String>()) {
	register_builtin_method<Kind>(p_name, p_argument_names, p_defaults);
}

// Makes the list for a method with one default value, which stands for its last argument.
Vector<Variant> call_default(const Variant &p_value) {
	Vector<Variant> values;
	values.push_back(p_value);
	return values;
}

} // namespace

// The same script name may appear under several types, such as is_null for Callable and Signal,
// because each kind carries its own base type.
void variant_call_internal::register_handle_and_call_methods() {
	call_bind<BuiltinMethod<RIDBase, &::RID::is_valid>>("is_valid");
	call_bind<BuiltinMethod<RIDBase, &::RID::get_id>>("get_id");

	call_bind<BuiltinMethod<NodePathBase, &NodePath::is_absolute>>("is_absolute");
	call_bind<BuiltinMethod<NodePathBase, &NodePath::get_name_count>>("get_name_count");
	call_bind<BuiltinMethod<NodePathBase, &NodePath::get_name>>("get_name");
	call_bind<BuiltinMethod<NodePathBase, &NodePath::get_subname_count>>("get_subname_count");
	call_bind<BuiltinMethod<NodePathBase, &NodePath::hash>>("hash");
	call_bind<BuiltinMethod<NodePathBase, &NodePath::get_subname>>("get_subname");
	call_bind<BuiltinMethod<NodePathBase, &NodePath::get_concatenated_names>>("get_concatenated_names");
	call_bind<BuiltinMethod<NodePathBase, &NodePath::get_concatenated_subnames>>("get_concatenated_subnames");
	// slice(1) runs as slice(1, INT32_MAX), an end that no int32_t count can exceed.
	call_bind<BuiltinMethod<NodePathBase, &NodePath::slice>>("slice", call_default(INT32_MAX));
	call_bind<BuiltinMethod<NodePathBase, &NodePath::get_as_property_path>>("get_as_property_path");
	call_bind<BuiltinMethod<NodePathBase, &NodePath::is_empty>>("is_empty");

	// A static method has no base value to take the type from, so CALLABLE is named outright.
	call_bind<BuiltinStaticMethod<Variant::CALLABLE, &Callable::create>>("create");
	call_bind<BuiltinMethod<CallableBase, &Callable::callv>>("callv");
	call_bind<BuiltinMethod<CallableBase, &Callable::is_null>>("is_null");
	call_bind<BuiltinMethod<CallableBase, &Callable::is_custom>>("is_custom");
	call_bind<BuiltinMethod<CallableBase, &Callable::is_standard>>("is_standard");
	call_bind<BuiltinMethod<CallableBase, &Callable::is_valid>>("is_valid");
	call_bind<BuiltinMethod<CallableBase, &Callable::get_object>>("get_object");
	call_bind<BuiltinMethod<CallableBase, &callable_object_id>>("get_object_id");
	call_bind<BuiltinMethod<CallableBase, &Callable::get_method>>("get_method");
	call_bind<BuiltinMethod<CallableBase, &callable_argument_count>>("get_argument_count");
	call_bind<BuiltinMethod<CallableBase, &Callable::get_bound_arguments_count>>("get_bound_arguments_count");
	call_bind<BuiltinMethod<CallableBase, &Callable::get_bound_arguments>>("get_bound_arguments");
	call_bind<BuiltinMethod<CallableBase, &Callable::get_unbound_arguments_count>>("get_unbound_arguments_count");
	call_bind<BuiltinMethod<CallableBase, &Callable::hash>>("hash");
	// Registered as changing its base, though it only reads it.
	call_bind<BuiltinMethodBody<CallableBase, decltype(&Callable::bindv), &Callable::bindv, 0>>("bindv");
	call_bind<BuiltinMethod<CallableBase, &Callable::unbind>>("unbind");
	call_bind<CallableCallMethod>("call");
	call_bind<CallableCallDeferredMethod>("call_deferred");
	call_bind<CallableRpcMethod>("rpc");
	// One name for each fixed argument, so the list must grow along with the ARGS of
	// CallableRpcIdMethod.
	Vector<String> peer_id;
	peer_id.push_back("peer_id");
	// The empty defaults are spelled out only to reach the names parameter. They also keep peer_id
	// a required argument.
	call_bind<CallableRpcIdMethod>("rpc_id", Vector<Variant>(), peer_id);
	call_bind<CallableBindMethod>("bind");

	call_bind<BuiltinMethod<SignalBase, &Signal::is_null>>("is_null");
	call_bind<BuiltinMethod<SignalBase, &Signal::get_object>>("get_object");
	call_bind<BuiltinMethod<SignalBase, &signal_object_id>>("get_object_id");
	call_bind<BuiltinMethod<SignalBase, &Signal::get_name>>("get_name");
	// connect(callable) runs as connect(callable, 0), that is, with no connection flags set.
	call_bind<BuiltinMethod<SignalBase, &Signal::connect>>("connect", call_default(0));
	call_bind<BuiltinMethod<SignalBase, &Signal::disconnect>>("disconnect");
	call_bind<BuiltinMethod<SignalBase, &Signal::is_connected>>("is_connected");
	call_bind<BuiltinMethod<SignalBase, &Signal::get_connections>>("get_connections");
	call_bind<BuiltinMethod<SignalBase, &Signal::has_connections>>("has_connections");
	call_bind<SignalEmitMethod>("emit");
}
