// The utility-function callable: resolved once by name, then a direct call.

#include "modules/vxscript/vxscript_utility_callable.h"

#include "core/variant/vformat.h"

namespace {

bool utility_callables_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
	return p_a->hash() == p_b->hash();
}

bool utility_callable_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	// The order follows the hash and is not alphabetical. Equality uses the same value, so two
	// callables of which neither is less are those that compare equal.
	return p_a->hash() < p_b->hash();
}

} // namespace

VXScriptUtilityCallable::VXScriptUtilityCallable(const StringName &p_name) :
	function_name(p_name), name_hash(p_name.hash()) {
	// The language's own functions are looked up first and win over a global function of the same
	// name. An unknown name only prints an error here; call() reports the failure for KIND_NONE.
	if (VXScriptUtilityFunctions::function_exists(p_name)) {
		kind = KIND_LANGUAGE;
		language_function = VXScriptUtilityFunctions::get_function(p_name);
		const MethodInfo info = VXScriptUtilityFunctions::get_function_info(p_name);
		// With three parameters of which one has a default, max_arguments is 3 and min_arguments
		// is 2. A vararg function skips this and keeps the initial bounds.
		if ((info.flags & METHOD_FLAG_VARARG) == 0) {
			max_arguments = info.arguments.size();
			min_arguments = max_arguments - info.default_arguments.size();
		}
	} else if (Variant::has_utility_function(p_name)) {
		kind = KIND_GLOBAL;
	} else {
		ERR_PRINT(vformat(R"(Unknown utility function "%s".)", p_name));
	}
}

String VXScriptUtilityCallable::get_as_text() const {
	String scope;
	switch (kind) {
		case KIND_NONE:
			scope = "<invalid scope>";
			break;
		case KIND_GLOBAL:
			scope = "@GlobalScope";
			break;
		case KIND_LANGUAGE:
			scope = "@VXScript";
			break;
	}
	return vformat("%s::%s (Callable)", scope, function_name);
}

CallableCustom::CompareEqualFunc VXScriptUtilityCallable::get_equal_function() const {
	return &utility_callables_equal;
}

CallableCustom::CompareLessFunc VXScriptUtilityCallable::get_less_function() const {
	return &utility_callable_less;
}

void VXScriptUtilityCallable::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	switch (kind) {
		// The argument count is not checked here but left to Variant, which reports through
		// r_call_error.
		case KIND_GLOBAL:
			Variant::call_utility_function(function_name, &r_return_value, p_arguments, p_argcount, r_call_error);
			break;
		case KIND_LANGUAGE:
			// The bounds were taken in the constructor, so no lookup by name is needed. On a wrong
			// count the function is not run, r_return_value stays untouched and expected holds the
			// bound that was missed.
			if (p_argcount < min_arguments) {
				r_call_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
				r_call_error.expected = min_arguments;
				return;
			}
			// A negative max_arguments means no upper limit.
			if (max_arguments >= 0 && p_argcount > max_arguments) {
				r_call_error.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
				r_call_error.expected = max_arguments;
				return;
			}
			language_function(&r_return_value, p_arguments, p_argcount, r_call_error);
			break;
		case KIND_NONE:
			// The message is handed back as the return value, next to the error code.
			r_return_value = vformat(R"(Trying to call invalid utility function "%s".)", function_name);
			r_call_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
			r_call_error.argument = 0;
			r_call_error.expected = 0;
			break;
	}
}

int VXScriptUtilityCallable::get_argument_count(bool &r_is_valid) const {
	switch (kind) {
		case KIND_NONE:
			r_is_valid = false;
			return 0;
		case KIND_GLOBAL:
			r_is_valid = true;
			return Variant::get_utility_function_argument_count(function_name);
		case KIND_LANGUAGE:
			r_is_valid = true;
			return VXScriptUtilityFunctions::get_function_argument_count(function_name);
	}
	// Reached only if kind holds none of the three values; r_is_valid is then left as the caller
	// set it.
	ERR_FAIL_V_MSG(0, "Invalid type.");
}
