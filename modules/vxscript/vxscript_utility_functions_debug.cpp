// The utility functions that read the script call stack: print_debug, print_stack and
// get_stack. The stack is the language's debugger record of the running calls, which only
// the main thread keeps, so on any other thread they say so (or return nothing) instead.
// Level 0 is the innermost call, the function that called the utility.
//
// The printed texts are for the developer's log and are not translated.

#include "modules/vxscript/vxscript_utility_functions.h"

#include "modules/vxscript/vxscript.h"

#include "core/object/script_language.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

namespace {

const char *const stack_off_main_thread = "Cannot retrieve debug info outside the main thread. Thread ID: ";

// The language whose stack is read on the main thread; null off it, or before the language
// exists, which both mean: no levels to read.
const ScriptLanguage *stack_language() {
	return Thread::is_main_thread() ? VXScript::language : nullptr;
}

int32_t stack_level_count(const ScriptLanguage *p_language) {
	return p_language != nullptr ? p_language->debug_get_stack_level_count() : 0;
}

String stack_caller_thread_id() {
	return String::num_uint64(uint64_t(Thread::get_caller_id()));
}

} // namespace

namespace vxscript_utility_internal {

void print_debug(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &) {
	String s;
	for (int i = 0; i < p_arg_count; i++) {
		s += p_args[i]->operator String();
	}
	if (Thread::is_main_thread()) {
		const ScriptLanguage *language = stack_language();
		if (stack_level_count(language) > 0) {
			s += "\n   At: " + language->debug_get_stack_level_source(0) + ":" + String::num_int64(language->debug_get_stack_level_line(0)) + ":" + language->debug_get_stack_level_function(0) + "()";
		}
	} else {
		s += String("\n   At: ") + stack_off_main_thread + stack_caller_thread_id();
	}
	print_line(s);
	*r_ret = Variant();
}

void print_stack(Variant *r_ret, const Variant **, int, Callable::CallError &) {
	if (!Thread::is_main_thread()) {
		print_line(stack_off_main_thread + stack_caller_thread_id());
		*r_ret = Variant();
		return;
	}
	const ScriptLanguage *language = stack_language();
	// The count is read again after each line: printing may run code that changes it.
	for (int32_t i = 0; i < stack_level_count(language); i++) {
		print_line("Frame " + String::num_int64(i) + " - " + language->debug_get_stack_level_source(i) + ":" + String::num_int64(language->debug_get_stack_level_line(i)) + " in function '" + language->debug_get_stack_level_function(i) + "'");
	}
	*r_ret = Variant();
}

void get_stack(Variant *r_ret, const Variant **, int, Callable::CallError &) {
	Array stack;
	stack.set_typed(Variant::DICTIONARY, StringName(), Variant());
	const ScriptLanguage *language = stack_language();
	const int32_t count = stack_level_count(language);
	for (int32_t i = 0; i < count; i++) {
		Dictionary frame;
		frame["source"] = language->debug_get_stack_level_source(i);
		frame["function"] = language->debug_get_stack_level_function(i);
		frame["line"] = language->debug_get_stack_level_line(i);
		stack.push_back(frame);
	}
	*r_ret = stack;
}

} // namespace vxscript_utility_internal
