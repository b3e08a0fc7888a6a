// Lambda callables: the captured values go ahead of the arguments, and call errors are told
// in terms of the arguments the caller sees.

#include "modules/vxscript/vxscript_lambda_callable.h"

#include "modules/vxscript/vxscript_function.h"
#include "modules/vxscript/vxscript_instance.h"
#include "modules/vxscript/vxscript_lambda_seam.h"

#include "core/object/object_db.h"
#include "core/templates/local_vector.h"

namespace {

// The callable's own address, so that equal code and captures still make distinct values.
uint32_t identity_hash_of(const void *p_address) {
	// Widened to 64 bits first, because shifting a 32-bit pointer value right by 32 would be
	// undefined; on such platforms the high word is simply zero.
	const uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(p_address));
	uint32_t h = 0x7F07C65;
	// Mixes the low word and then the high word with the MurmurHash3 block steps. All arithmetic
	// is on uint32_t, so overflow wraps as the hash needs, and each shift pair is a rotation: left
	// by 15 for the word, left by 13 for the state.
	for (uint32_t k : { uint32_t(address), uint32_t(address >> 32) }) {
		k *= 0xCC9E2D51;
		k = (k << 15) | (k >> 17);
		k *= 0x1B873593;
		h ^= k;
		h = (h << 13) | (h >> 19);
		h = h * 5 + 0xE6546B64;
	}
	return h;
}

// Agrees with the hash: one address gives one hash, so two callables that compare equal also hash
// equal.
bool same_callable(const CallableCustom *p_a, const CallableCustom *p_b) {
	return p_a == p_b;
}

// Compared as integers, since `<` on pointers to unrelated objects has no specified result in C++.
// Neither of two callables is lower exactly when same_callable holds, so ordering and equality
// agree.
bool lower_address(const CallableCustom *p_a, const CallableCustom *p_b) {
	return reinterpret_cast<uintptr_t>(p_a) < reinterpret_cast<uintptr_t>(p_b);
}

// Stands in for freed captures in run_lambda. The argument array holds pointers, so the
// replacement must be a Variant that outlives the call.
const Variant capture_nil;

// Runs p_function with the captures ahead of the arguments, then corrects the error record
// for the hidden leading arguments.
Variant run_lambda(VXScriptFunction *p_function, VXScriptInstance *p_instance, const Vector<Variant> &p_captures, const Variant **p_arguments, int p_argcount, Callable::CallError &r_error, const char *p_caller) {
	const int captures = p_captures.size();
	// Without captures nothing is hidden from the caller, so the arguments go through as they are
	// and the error record needs no shift.
	if (captures == 0) {
		return p_function->call(p_instance, p_arguments, p_argcount, r_error);
	}
	// Pointers only, so the common case stays on the stack.
	const Variant *stack_args[16];
	// Declared outside the branch below so that its storage is still there when the function is
	// called.
	LocalVector<const Variant *> heap_args;
	const Variant **args = stack_args;
	// Captures and arguments count together: 3 captures with 13 arguments make 16 and fit the
	// stack array, while a 14th argument moves all the pointers to the heap.
	if (captures + p_argcount > 16) {
		heap_args.resize(captures + p_argcount);
		args = heap_args.ptr();
	}
	for (int i = 0; i < captures; i++) {
		args[i] = &p_captures[i];
		// An object captured earlier may have been freed since. Only the flag is used here, and
		// the stored capture is left unchanged, so a later call checks it and reports it again.
		if (p_captures[i].get_type() == Variant::OBJECT) {
			bool was_freed = false;
			p_captures[i].get_live_object_checked(was_freed);
			if (was_freed) {
				err_print_error(p_caller, __FILE__, __LINE__, "Lambda capture at index " + String::num_int64(i) + " was freed. Passed \"null\" instead.");
				// Only this call's pointer is swapped; the call still goes ahead, with nil in that
				// position.
				args[i] = &capture_nil;
			}
		}
	}
	for (int i = 0; i < p_argcount; i++) {
		// With 2 captures, the caller's argument 0 lands at index 2, behind the captures at 0 and
		// 1.
		args[captures + i] = p_arguments[i];
	}
	const Variant result = p_function->call(p_instance, args, captures + p_argcount, r_error);
	// The function counts parameters with the captures included. With 2 captures, a bad argument
	// at its index 3 is the caller's argument 1, and an expected total of 5 is reported as 3.
	switch (r_error.error) {
		case Callable::CallError::CALL_ERROR_INVALID_ARGUMENT:
			r_error.argument -= captures;
			break;
		case Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
		case Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS:
			r_error.expected -= captures;
			break;
		default:
			break;
	}
	return result;
}

// The function's own count includes the captured parameters: 5 declared with 2 captures leaves 3
// for the caller. A null function gives 0 with r_is_valid false, so the flag must be read before
// the number.
int visible_argument_count(VXScriptFunction *p_function, int p_captures, bool &r_is_valid) {
	r_is_valid = p_function != nullptr;
	return p_function != nullptr ? p_function->argument_count - p_captures : 0;
}

} // namespace

// Both initialisers test the other argument too, so the script reference and the function handle
// are either both set or both empty. A refused construction still leaves a usable object that
// reports itself invalid and fails its calls.
VXScriptLambdaCallable::VXScriptLambdaCallable(const Ref<VXScript> &p_script, VXScriptFunction *p_function, const Vector<Variant> &p_captures) :
	owner_script(p_function != nullptr ? p_script : Ref<VXScript>()),
	lambda_function(p_script.is_valid() ? p_function : nullptr) {
	// Set before the checks, because even a refused callable can be hashed.
	identity_hash = identity_hash_of(this);
	ERR_FAIL_COND(p_script.is_null());
	ERR_FAIL_NULL(p_function);
	captured_values = p_captures;
}

String VXScriptLambdaCallable::get_as_text() const {
	if (lambda_function.get() == nullptr) {
		return "<invalid lambda>";
	}
	if (lambda_function->name.is_empty()) {
		return "(anonymous lambda)";
	}
	return String(lambda_function->name) + "(lambda)";
}

CallableCustom::CompareEqualFunc VXScriptLambdaCallable::get_equal_function() const {
	return &same_callable;
}

CallableCustom::CompareLessFunc VXScriptLambdaCallable::get_less_function() const {
	return &lower_address;
}

// The handle is read anew each time, so the answer can change during the callable's life when its
// script drops the function.
bool VXScriptLambdaCallable::is_valid() const {
	return CallableCustom::is_valid() && lambda_function.get() != nullptr;
}

StringName VXScriptLambdaCallable::get_method() const {
	return lambda_function.get() != nullptr ? lambda_function->name : StringName();
}

// With no instance to name, the defining script stands as the object; a callable whose
// construction was refused gives an empty id.
ObjectID VXScriptLambdaCallable::get_object() const {
	return owner_script.is_valid() ? owner_script->get_instance_id() : ObjectID();
}

void VXScriptLambdaCallable::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	VXScriptFunction *function = lambda_function.get();
	if (function == nullptr) {
		r_return_value = Variant();
		// A lost function is reported with the same error as a lost instance, and the return value
		// is reset so that the caller never reads an old one.
		r_call_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
		return;
	}
	r_return_value = run_lambda(function, nullptr, captured_values, p_arguments, p_argcount, r_call_error, "VXScriptLambdaCallable::call");
}

int VXScriptLambdaCallable::get_argument_count(bool &r_is_valid) const {
	return visible_argument_count(lambda_function.get(), captured_values.size(), r_is_valid);
}

// Holds self twice: the reference keeps the object alive as long as this callable, and the id is
// what call() looks up, so both constructors share one call path.
VXScriptLambdaSelfCallable::VXScriptLambdaSelfCallable(const Ref<RefCounted> &p_self, VXScriptFunction *p_function, const Vector<Variant> &p_captures) :
	lambda_function(p_self.is_valid() ? p_function : nullptr) {
	identity_hash = identity_hash_of(this);
	ERR_FAIL_COND(p_self.is_null());
	ERR_FAIL_NULL(p_function);
	self_ref = p_self;
	self_id = p_self->get_instance_id();
	captured_values = p_captures;
}

// Leaves self_ref empty and keeps only the id, so this callable does not prolong the owner's life.
VXScriptLambdaSelfCallable::VXScriptLambdaSelfCallable(Object *p_self, VXScriptFunction *p_function, const Vector<Variant> &p_captures) :
	lambda_function(p_self != nullptr ? p_function : nullptr) {
	identity_hash = identity_hash_of(this);
	ERR_FAIL_NULL(p_self);
	ERR_FAIL_NULL(p_function);
	self_id = p_self->get_instance_id();
	captured_values = p_captures;
}

String VXScriptLambdaSelfCallable::get_as_text() const {
	if (lambda_function.get() == nullptr) {
		return "<invalid self lambda>";
	}
	if (lambda_function->name.is_empty()) {
		return "(anonymous self lambda)";
	}
	return String(lambda_function->name) + "(self lambda)";
}

CallableCustom::CompareEqualFunc VXScriptLambdaSelfCallable::get_equal_function() const {
	return &same_callable;
}

CallableCustom::CompareLessFunc VXScriptLambdaSelfCallable::get_less_function() const {
	return &lower_address;
}

bool VXScriptLambdaSelfCallable::is_valid() const {
	return CallableCustom::is_valid() && lambda_function.get() != nullptr;
}

StringName VXScriptLambdaSelfCallable::get_method() const {
	return lambda_function.get() != nullptr ? lambda_function->name : StringName();
}

void VXScriptLambdaSelfCallable::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	VXScriptFunction *function = lambda_function.get();
	// The instance is looked up from the id on each call and never stored, so a freed owner is not
	// reached through an old pointer. A null function skips the lookup and leaves the instance
	// null, which lets the single test below cover both losses.
	VXScriptInstance *instance = function != nullptr ? VXScriptInstance::of(ObjectDB::get_instance(self_id)) : nullptr;
	if (instance == nullptr) {
		r_return_value = Variant();
		r_call_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
		return;
	}
	r_return_value = run_lambda(function, instance, captured_values, p_arguments, p_argcount, r_call_error, "VXScriptLambdaSelfCallable::call");
}

int VXScriptLambdaSelfCallable::get_argument_count(bool &r_is_valid) const {
	return visible_argument_count(lambda_function.get(), captured_values.size(), r_is_valid);
}

namespace {

Callable create_lambda_callable(VXScriptRuntimeClass *p_script, VXScriptFunction *p_function, const Vector<Variant> &p_captures) {
	// Through the class's object, so a class of another kind is refused, not misread.
	VXScript *script = p_script != nullptr ? Object::cast_to<VXScript>(p_script->get_runtime_object()) : nullptr;
	// A null class and an object that is not a VXScript both end here, with an error and an empty
	// Callable. A null function is caught later, in the constructor, and gives a Callable that
	// holds an invalid lambda.
	ERR_FAIL_NULL_V(script, Callable());
	return Callable(memnew(VXScriptLambdaCallable(Ref<VXScript>(script), p_function, p_captures)));
}

// The owner's real type picks the constructor: a RefCounted owner is wrapped in a Ref and so kept
// alive, and any other goes in as a plain pointer, of which only the id is kept.
Callable create_self_lambda_callable(Object *p_owner, VXScriptFunction *p_function, const Vector<Variant> &p_captures) {
	RefCounted *counted = Object::cast_to<RefCounted>(p_owner);
	if (counted != nullptr) {
		return Callable(memnew(VXScriptLambdaSelfCallable(Ref<RefCounted>(counted), p_function, p_captures)));
	}
	return Callable(memnew(VXScriptLambdaSelfCallable(p_owner, p_function, p_captures)));
}

} // namespace

// Each slot is compared on its own, so a repeated call writes nothing while other threads may be
// reading the factories without a lock.
void vxscript_install_lambda_factories() {
	// Written only when missing, for the same reason as the runtime hooks.
	if (VXScriptLambdaSeam::create_lambda != &create_lambda_callable) {
		VXScriptLambdaSeam::create_lambda = &create_lambda_callable;
	}
	if (VXScriptLambdaSeam::create_self_lambda != &create_self_lambda_callable) {
		VXScriptLambdaSeam::create_self_lambda = &create_self_lambda_callable;
	}
}
