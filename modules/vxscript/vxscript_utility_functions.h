#pragma once
// The script language's own utility functions (`len`, `range`, `inst_to_dict`, ...), which a
// script calls by bare name beside the engine-wide ones of Variant, and the registry that
// names them for the compiler.
//
// Names are resolved once, when a function is compiled: the compiler keeps the function
// pointer in its table and the interpreter calls it with the call's argument pointers and
// the destination slot, with no lookup, copy or check on the way. So the functions trust the
// analyzer for their argument count (it checks each call against the entry's MethodInfo)
// and report failures on two channels: a message left in the result, and the call error.
//
// The registry is an open-addressing map from name to record, sized once so that its few
// entries never make it grow, plus the names in registration order for the editor's
// function list. The code of the functions is split by family:
//   vxscript_utility_functions.cpp          the registry, and the value functions
//   vxscript_utility_functions_objects.cpp  instances to and from dictionaries, type tests
//   vxscript_utility_functions_debug.cpp    the functions that read the call stack
//
// Threads: the registry is written only by register_functions and unregister_functions, on
// the main thread at module start and end, and read without a lock in between. The
// functions keep no state.

#include "modules/vxscript/vxscript_function.h"

#include "core/object/property_info.h"
#include "core/templates/list.h"
#include "core/templates/oa_hash_map.h"

class VXScriptUtilityFunctions {
public:
	// The signature all the language's utility functions share; the interpreter's table of
	// them holds exactly these pointers.
	typedef VXScriptUtilityFunctionPtr UtilityFunctionPtr;

	struct UtilityFunctionRecord {
		UtilityFunctionPtr function = nullptr;
		MethodInfo info;
		// The analyzer may evaluate a call at compile time when every argument is constant.
		bool is_constant = false;
	};

	static void register_functions();
	// Empties the registry; its capacity stays for the next start.
	static void unregister_functions();

	// The lookups report an unregistered name, except function_exists.
	static UtilityFunctionPtr get_function(const StringName &p_function_name);
	static bool function_exists(const StringName &p_function_name);
	// Declared arguments only: 0 for the variadic entries.
	static int32_t get_function_argument_count(const StringName &p_function_name);
	static bool is_function_constant(const StringName &p_function_name);
	static MethodInfo get_function_info(const StringName &p_function_name);
	// Appends the names in registration order.
	static void get_function_list(List<StringName> *r_functions);

	// Adds one entry; a name already registered is reported and keeps its first entry.
	static void _register_function(const StringName &p_name, const MethodInfo &p_method_info, UtilityFunctionPtr p_function, bool p_is_const);
};

// The functions themselves, shared by the files of the registry.
namespace vxscript_utility_internal {

void convert(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error);
void type_exists(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error);
void _char(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error);
void range(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error);
void load(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error);
void inst_to_dict(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error);
void dict_to_inst(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error);
void Color8(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error);
void print_debug(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error);
void print_stack(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error);
void get_stack(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error);
void len(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error);
void is_instance_of(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error);

// Stores a failure: the translated message as the result, and an invalid-argument error.
void fail_argument(Variant *r_ret, Callable::CallError &r_error, const String &p_message, int32_t p_argument, Variant::Type p_expected);

} // namespace vxscript_utility_internal
