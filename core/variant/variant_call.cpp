// The built-in method registry and its readers: making and releasing it, the queries by
// type and name, the signature hash, the descriptions, and the calls by name.
//
// A lookup is one robin-hood probe on the name's stored hash and one comparison of the text
// once the hashes agree. The registry is filled once at start and never changes afterwards,
// so every reader runs without a lock.

#include "core/variant/variant_call.h"

#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/templates/murmur3.h"

// Holds the process-wide table of built-in methods and answers questions about it by type and
// name. Registration creates the table and has the separate registration functions run; after
// that, queries go through one null-tolerant lookup and read the record they get. Calls by name
// take one of two routes: an object value passes the call on to its live object, while other types
// look up a record and run its generic entry after an argument check. Call failures are reported
// through r_error, whereas most queries print an error and return a neutral value.
BuiltinMethodRegistry *builtin_method_registry = nullptr;

namespace {

// The record of a method, or null (also before registration).
const BuiltinMethodInfo *find_builtin_method(Variant::Type p_type, const StringName &p_method) {
	// The type is passed on unchecked, so callers must pass a type within range: the queries test
	// it first, and the calls on a value use its own type.
	return builtin_method_registry != nullptr ? builtin_method_registry->lookup(p_type, p_method) : nullptr;
}

// Builds the public description from a record. The name comes in separately and is not read from
// the record.
MethodInfo describe_builtin_method(const StringName &p_name, const BuiltinMethodInfo &p_method) {
	MethodInfo info;
	info.name = String(p_name);
	if (p_method.has_return_type) {
		info.return_val.type = p_method.return_type;
		// NIL stands for two things, so the flag separates them: a method declared to return NIL
		// yields some Variant, while one without a return type keeps the default return value and
		// gets no flag.
		if (p_method.return_type == Variant::NIL) {
			info.return_val.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
		}
	}
	if (p_method.is_const) {
		info.flags |= METHOD_FLAG_CONST;
	}
	if (p_method.is_vararg) {
		info.flags |= METHOD_FLAG_VARARG;
	}
	if (p_method.is_static) {
		info.flags |= METHOD_FLAG_STATIC;
	}
	for (int32_t i = 0; i < p_method.argument_count; i++) {
		PropertyInfo argument;
		// Argument names are made up from the position, counting from one: a method with two
		// arguments is described with "arg1" and "arg2".
		argument.name = "arg" + String::num_int64(i + 1);
		argument.type = p_method.get_argument_type(i);
		// As with the return value, a NIL argument type means that a Variant of whatever type is
		// accepted, not that the argument must be null.
		if (argument.type == Variant::NIL) {
			argument.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
		}
		info.arguments.push_back(argument);
	}
	info.default_arguments = p_method.default_arguments;
	return info;
}

// Runs a found record's generic entry once the arguments are enough (vararg methods check
// their own arguments).
void call_builtin_method(const BuiltinMethodInfo &p_method, Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	// If the check fails, the method is not run and r_ret keeps its former value, so callers must
	// look at r_error before using the result.
	if (!p_method.is_vararg &&
			!variant_call_internal::builtin_arguments_suffice(p_argcount, p_method.argument_count, p_method.default_arguments.size(), r_error)) {
		return;
	}
	// The real argument count goes along with the defaults, as the entry receives only what the
	// caller passed in p_args.
	p_method.call(p_base, p_args, p_argcount, r_ret, p_method.default_arguments, r_error);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------------------

void Variant::register_builtin_methods() {
	// Registering again first drops the old registry and the constants, so a repeated call starts
	// from an empty table instead of leaking the previous one.
	if (builtin_method_registry != nullptr) {
		unregister_builtin_methods();
	}
	// The registry must exist before the functions below run: they take no parameters, so nothing
	// hands it to them.
	builtin_method_registry = memnew(BuiltinMethodRegistry);
	variant_call_internal::register_string_methods();
	variant_call_internal::register_vector_methods();
	variant_call_internal::register_math_methods();
	variant_call_internal::register_handle_and_call_methods();
	variant_call_internal::register_transform_methods();
	variant_call_internal::register_dictionary_methods();
	variant_call_internal::register_array_methods();
	variant_call_internal::register_packed_array_methods();
	variant_call_internal::register_builtin_constants();
}

// Can be called repeatedly or before registration. Resetting the pointer makes later lookups find
// nothing instead of reading freed memory. The constants are released even when there is no
// registry.
void Variant::unregister_builtin_methods() {
	if (builtin_method_registry != nullptr) {
		memdelete(builtin_method_registry);
		builtin_method_registry = nullptr;
	}
	variant_call_internal::unregister_builtin_constants();
}

// ---------------------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------------------

bool Variant::has_builtin_method(Type p_type, const StringName &p_method) {
	// An unknown method is an ordinary false here, without an error message. The getters below do
	// report one, so use this to probe for a name that may not exist.
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	return find_builtin_method(p_type, p_method) != nullptr;
}

Variant::ValidatedBuiltInMethod Variant::get_validated_builtin_method(Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const BuiltinMethodInfo *method = find_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, nullptr);
	return method->validated_call;
}

Variant::PTRBuiltInMethod Variant::get_ptr_builtin_method(Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const BuiltinMethodInfo *method = find_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, nullptr);
	return method->ptrcall;
}

MethodInfo Variant::get_builtin_method_info(Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, MethodInfo());
	const BuiltinMethodInfo *method = find_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, MethodInfo());
	return describe_builtin_method(p_method, *method);
}

// Zero is returned for a method without arguments and also after a failure; only the printed error
// tells them apart.
int Variant::get_builtin_method_argument_count(Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, 0);
	const BuiltinMethodInfo *method = find_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, 0);
	return method->argument_count;
}

Variant::Type Variant::get_builtin_method_argument_type(Type p_type, const StringName &p_method, int p_argument) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::NIL);
	const BuiltinMethodInfo *method = find_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, Variant::NIL);
	// p_argument counts from zero: with two arguments, 0 and 1 are accepted and 2 is reported as
	// an error.
	ERR_FAIL_INDEX_V(p_argument, method->argument_count, Variant::NIL);
	return method->get_argument_type(p_argument);
}

// NIL can mean a Variant result, no result or a failed lookup. has_builtin_method_return_value
// separates the first two.
Variant::Type Variant::get_builtin_method_return_type(Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::NIL);
	const BuiltinMethodInfo *method = find_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, Variant::NIL);
	return method->return_type;
}

bool Variant::has_builtin_method_return_value(Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	const BuiltinMethodInfo *method = find_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, false);
	return method->has_return_type;
}

bool Variant::is_builtin_method_const(Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	const BuiltinMethodInfo *method = find_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, false);
	return method->is_const;
}

bool Variant::is_builtin_method_static(Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	const BuiltinMethodInfo *method = find_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, false);
	return method->is_static;
}

bool Variant::is_builtin_method_vararg(Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	const BuiltinMethodInfo *method = find_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, false);
	return method->is_vararg;
}

Vector<Variant> Variant::get_builtin_method_default_arguments(Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Vector<Variant>());
	const BuiltinMethodInfo *method = find_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, Vector<Variant>());
	return method->default_arguments;
}

// Folds the call signature into one number, with 0 returned on failure. The name and default
// values are left out, so changing a default keeps the hash, while changing a flag, a type or the
// argument order feeds in different input. Each step seeds the next, so reordering the steps would
// change the hashes of existing methods.
uint32_t Variant::get_builtin_method_hash(Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, 0);
	const BuiltinMethodInfo *method = find_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, 0);
	uint32_t hash = hash_murmur3_one_32(method->is_const);
	hash = hash_murmur3_one_32(method->is_static, hash);
	hash = hash_murmur3_one_32(method->is_vararg, hash);
	hash = hash_murmur3_one_32(method->has_return_type, hash);
	// The type is mixed in only when there is a return value. A const, non-static, non-vararg
	// method with no result and two arguments feeds in 1, 0, 0, 0, 2 and then its two argument
	// types.
	if (method->has_return_type) {
		hash = hash_murmur3_one_32(uint32_t(method->return_type), hash);
	}
	hash = hash_murmur3_one_32(uint32_t(method->argument_count), hash);
	for (int32_t i = 0; i < method->argument_count; i++) {
		hash = hash_murmur3_one_32(uint32_t(method->get_argument_type(i)), hash);
	}
	return hash_fmix32(hash);
}

// Appends to p_list without clearing it. Before registration it adds nothing and prints no error.
void Variant::get_builtin_method_list(Type p_type, List<StringName> *p_list) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	if (builtin_method_registry == nullptr) {
		return;
	}
	for (const char *name : builtin_method_registry->builtin_method_names[p_type]) {
		p_list->push_back(StringName(name));
	}
}

int Variant::get_builtin_method_count(Type p_type) {
	// An invalid type gives -1, which differs from the 0 of a type without methods or of a missing
	// registry.
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
	return builtin_method_registry != nullptr ? int(builtin_method_registry->builtin_method_names[p_type].size()) : 0;
}

// ---------------------------------------------------------------------------------------
// Methods of a value
// ---------------------------------------------------------------------------------------

bool Variant::has_method(const StringName &p_method) const {
	// For an object the answer comes from the object itself, and a freed or null one simply has no
	// methods.
	if (type == OBJECT) {
		const Object *object = get_live_object();
		return object != nullptr && object->has_method(p_method);
	}
	return find_builtin_method(type, p_method) != nullptr;
}

void Variant::get_method_list(List<MethodInfo> *p_list) const {
	if (type == OBJECT) {
		const Object *object = get_live_object();
		if (object != nullptr) {
			object->get_method_list(p_list);
		}
		return;
	}
	if (builtin_method_registry == nullptr) {
		return;
	}
	for (const char *name : builtin_method_registry->builtin_method_names[type]) {
		// The registry lists names as plain C strings, so each needs a StringName before it can be
		// looked up.
		const StringName method_name(name);
		const BuiltinMethodInfo *method = builtin_method_registry->lookup(type, method_name);
		// A listed name without a record is reported and skipped, and the rest of the list is
		// still delivered.
		ERR_CONTINUE(!method);
		p_list->push_back(describe_builtin_method(method_name, *method));
	}
}

void Variant::call_by_name(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	if (type == OBJECT) {
		// By id: a plain object freed elsewhere leaves its pointer behind in the slot.
		Object *object = get_live_object();
		if (object == nullptr) {
			r_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
			return;
		}
		r_ret = object->call_by_name(p_method, p_args, p_argcount, r_error);
		return;
	}
	// Set before the lookup so that a stale error from an earlier call cannot survive; the steps
	// below overwrite it on failure.
	r_error.error = Callable::CallError::CALL_OK;
	const BuiltinMethodInfo *method = find_builtin_method(type, p_method);
	if (method == nullptr) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return;
	}
	// There is no static check, so a static method can also be called through a value and then
	// receives that value as its base.
	call_builtin_method(*method, this, p_args, p_argcount, r_ret, r_error);
}

void Variant::call_const_by_name(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) const {
	if (type == OBJECT) {
		const Object *object = get_live_object();
		if (object == nullptr) {
			r_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
			return;
		}
		r_ret = object->call_const_by_name(p_method, p_args, p_argcount, r_error);
		return;
	}
	r_error.error = Callable::CallError::CALL_OK;
	const BuiltinMethodInfo *method = find_builtin_method(type, p_method);
	if (method == nullptr) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return;
	}
	// Tested before the arguments, so a non-const method is refused with this error even if the
	// arguments are wrong too. Static methods get no exemption: they also need the const flag
	// here.
	if (!method->is_const) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_CONST;
		return;
	}
	// A const method leaves its base as it is.
	call_builtin_method(*method, const_cast<Variant *>(this), p_args, p_argcount, r_ret, r_error);
}

void Variant::call_static_by_name(Type p_type, const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	// The range is tested by hand because ERR_FAIL_INDEX only prints and returns. Without setting
	// the error first, the caller would still see CALL_OK.
	if (unlikely(p_type < 0 || p_type >= Variant::VARIANT_MAX)) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	}
	const BuiltinMethodInfo *method = find_builtin_method(p_type, p_method);
	if (method == nullptr) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return;
	}
	// A non-static method needs a base value and there is none here, hence the null instance error
	// instead of an invalid method.
	if (!method->is_static) {
		r_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
		return;
	}
	// The base is null, which only the static check above makes acceptable.
	call_builtin_method(*method, nullptr, p_args, p_argcount, r_ret, r_error);
}
