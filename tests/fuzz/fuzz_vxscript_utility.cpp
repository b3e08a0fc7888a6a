// Fuzz target for the script language's utility functions, whose arguments come from running
// scripts and, for dict_to_inst, from saved games: a Dictionary read back from a file names
// the script to instantiate and the member values to put in it.
//
// The first byte chooses the function; the rest is a value in the binary Variant encoding
// (no objects). An Array gives the arguments, anything else is the one argument. The call
// gets exactly the argument count the function's entry declares (the analyzer checks every
// call), padded with nil, and range's bounds are kept small enough to fit in memory. A saved
// class is at "res://fuzz_saved.vx" (with an inner class "Inner") for the dictionaries to
// name. Beyond never crashing or leaking, the functions are held to:
// - an invalid-argument failure leaves its message, a non-empty String, as the result
//   (except convert's, which are the constructors' own);
// - range gives ints that step by `step` from `from` and stay short of `to`;
// - an object that dict_to_inst makes carries the named class, with the dictionary's
//   values in the members it names; inst_to_dict of it names the same script again.

#include "tests/fuzz/fuzz_support.h"

#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_instance.h"
#include "modules/vxscript/vxscript_utility_functions.h"

#include "core/io/marshalls.h"
#include "core/object/class_db.h"
#include "core/register_core_types.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

namespace {

const char *const fuzzed_functions[] = { "convert", "type_exists", "char", "range", "inst_to_dict", "dict_to_inst", "Color8", "print_debug", "get_stack", "len", "is_instance_of" };

// The saved class: "var count: int", "var tags", and an inner class with "var depth". They
// have no initialiser function, which creation reports and goes on without.
Ref<VXScript> saved_class;

Ref<VXScript> make_saved_class(const Ref<VXScriptNativeClass> &p_native, std::initializer_list<const char *> p_members) {
	Ref<VXScript> script;
	script.instantiate();
	script->native = p_native;
	for (const char *name : p_members) {
		VXScript::MemberInfo info;
		info.index = script->member_indices.size();
		if (String(name) == "count") {
			info.data_type = VXScriptDataType::make_builtin(Variant::INT);
		}
		script->member_indices.insert(name, info);
		script->own_members.insert(name);
	}
	script->valid = true;
	return script;
}

void fuzz_stop() {
	if (saved_class.is_valid()) {
		saved_class->set_path("");
		saved_class->clear();
		saved_class.unref();
	}
	VXScriptUtilityFunctions::unregister_functions();
	unregister_core_classes();
}

void start() {
	static bool started = false;
	if (started) {
		return;
	}
	started = true;
	register_core_classes();
	ClassDB::register_class<VXScript>();
	VXScriptUtilityFunctions::register_functions();
	const Ref<VXScriptNativeClass> native = Ref<VXScriptNativeClass>(memnew(VXScriptNativeClass("RefCounted")));
	saved_class = make_saved_class(native, { "count", "tags" });
	Ref<VXScript> inner = make_saved_class(native, { "depth" });
	inner->local_name = "Inner";
	inner->outer_class = saved_class.ptr();
	saved_class->subclasses.insert("Inner", inner);
	saved_class->set_path("res://fuzz_saved.vx");
	atexit(fuzz_stop);
}

void check_range(const Array &p_result, const std::vector<Variant> &p_args) {
	const int64_t from = p_args.size() > 1 ? int32_t(p_args[0]) : 0;
	const int64_t to = p_args.size() > 1 ? int32_t(p_args[1]) : int32_t(p_args[0]);
	const int64_t step = p_args.size() > 2 ? int32_t(p_args[2]) : 1;
	for (int32_t i = 0; i < p_result.size(); i++) {
		FUZZ_CHECK(p_result[i].get_type() == Variant::INT);
		const int64_t value = p_result[i];
		FUZZ_CHECK(value == from + i * step);
		FUZZ_CHECK(step > 0 ? value < to : value > to);
	}
}

void check_made_instance(const Variant &p_made, const Dictionary &p_dictionary) {
	VXScriptInstance *instance = VXScriptInstance::of(p_made.get_live_object());
	FUZZ_CHECK(instance != nullptr);
	const Ref<VXScript> &script = instance->script;
	FUZZ_CHECK(script == saved_class || script->outer_class == saved_class.ptr());
	for (const auto &E : script->member_indices) {
		const Variant *value = p_dictionary.getptr(E.key);
		if (value != nullptr) {
			FUZZ_CHECK(instance->members[E.value.index].hash_compare(*value));
		}
	}
	const Variant argument = p_made;
	const Variant *args[1] = { &argument };
	Variant back;
	Callable::CallError error;
	vxscript_utility_internal::inst_to_dict(&back, args, 1, error);
	FUZZ_CHECK(error.error == Callable::CallError::CALL_OK);
	FUZZ_CHECK(Dictionary(back)["@path"] == Variant("res://fuzz_saved.vx"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	start();
	FuzzInput input(p_data, p_size);
	const StringName name = fuzzed_functions[input.take_byte() % (sizeof(fuzzed_functions) / sizeof(fuzzed_functions[0]))];

	Variant decoded;
	if (decode_variant(decoded, input.rest(), int32_t(MIN(input.rest_size(), size_t(INT32_MAX)))) != OK) {
		return 0;
	}
	std::vector<Variant> args;
	if (decoded.get_type() == Variant::ARRAY) {
		const Array array = decoded;
		for (int32_t i = 0; i < array.size() && i < 4; i++) {
			args.push_back(array[i]);
		}
	} else {
		args.push_back(decoded);
	}

	const MethodInfo info = VXScriptUtilityFunctions::get_function_info(name);
	if ((info.flags & METHOD_FLAG_VARARG) == 0) {
		const size_t declared = size_t(info.arguments.size());
		const size_t least = declared - size_t(info.default_arguments.size());
		args.resize(CLAMP(args.size(), least, declared));
	}
	if (name == StringName("range")) {
		for (Variant &arg : args) {
			arg = CLAMP(int32_t(arg), -4096, 4096);
		}
	}

	std::vector<const Variant *> pointers;
	for (const Variant &arg : args) {
		pointers.push_back(&arg);
	}
	Variant result;
	Callable::CallError error;
	VXScriptUtilityFunctions::get_function(name)(&result, pointers.data(), int(pointers.size()), error);

	// convert's failures are the constructors', which leave no message.
	if (error.error == Callable::CallError::CALL_ERROR_INVALID_ARGUMENT && name != StringName("convert")) {
		FUZZ_CHECK(result.get_type() == Variant::STRING && !result.operator String().is_empty());
	}
	if (name == StringName("range") && error.error == Callable::CallError::CALL_OK && !args.empty() && args.size() <= 3) {
		check_range(result, args);
	}
	if (name == StringName("dict_to_inst") && error.error == Callable::CallError::CALL_OK) {
		check_made_instance(result, args[0]);
	}
	return 0;
}
