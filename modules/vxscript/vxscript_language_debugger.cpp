// The language's answers to the debugger, from the calling thread's call stack and break
// state, and the two ways script code enters a break. The interpreter fills the call stack,
// through the debugger seam, only while a debugger is active.
//
// Levels are counted from the innermost call; the stack stores them outermost first, so
// level n is entry stack_pos - 1 - n. The level array is made on a thread's first push with
// room for the interpreter's whole depth limit, so a push never reallocates under a reader
// holding a level, and a thread that never runs scripts never pays for it.
//
// While a parse-error break is on show (parse_error_line >= 0) every per-level query answers
// for that error instead of the call stack: the failed script never ran, so there is no
// level to show, only the line and file.

#include "modules/vxscript/vxscript_language.h"

#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_debugger_seam.h"
#include "modules/vxscript/vxscript_function.h"
#include "modules/vxscript/vxscript_instance.h"
#include "modules/vxscript/vxscript_native_class.h"

#include "core/config/engine.h"
#include "core/core_constants.h"
#include "core/debugger/script_debugger.h"
#include "core/math/expression.h"
#include "core/object/class_db.h"
#include "core/os/thread.h"
#include "core/variant/array.h"

namespace {

struct VXScriptCallStack {
	VXScriptLanguage::StackLevel *levels = nullptr;
	int32_t stack_pos = 0;
};

thread_local VXScriptCallStack _call_stack;
thread_local int32_t parse_error_line = -1;
thread_local String parse_error_file;
thread_local String error_text;

// The stack entry of a level the caller has checked.
const VXScriptLanguage::StackLevel &level_at(int32_t p_level) {
	return _call_stack.levels[_call_stack.stack_pos - 1 - p_level];
}

// The interpreter knows instances only as it runs them; the debugger shows them as the
// object model does. A run's instance is the one its owner carries, unless it is not one of
// this language's (the interpreter's tests run stand-ins), which shows as none.
VXScriptInstance *vxscript_language_instance_of(VXScriptRuntimeInstance *p_runtime) {
	if (p_runtime == nullptr) {
		return nullptr;
	}
	VXScriptInstance *instance = VXScriptInstance::of(p_runtime->get_runtime_owner());
	return instance != nullptr && static_cast<VXScriptRuntimeInstance *>(instance) == p_runtime ? instance : nullptr;
}

bool vxscript_language_push_level(const VXScriptDebuggerSeam::StackLevel &p_level) {
	VXScriptLanguage::StackLevel level;
	level.stack = p_level.stack;
	level.function = p_level.function;
	level.instance = vxscript_language_instance_of(p_level.instance);
	level.ip = p_level.ip;
	level.line = p_level.line;
	return VXScriptLanguage::debug_push_stack_level(level);
}

void vxscript_language_break(const String &p_error, bool p_can_continue) {
	VXScriptLanguage *language = VXScriptLanguage::get_singleton();
	if (language != nullptr) {
		language->break_into_debugger(p_error, p_can_continue);
	}
}

} // namespace

void VXScriptLanguage::_reset_parse_error() {
	parse_error_line = -1;
	parse_error_file = String();
}

// ---- Call stack and breaks ---------------------------------------------------------------------

void VXScriptLanguage::set_script_debugger(ScriptDebugState *p_state, void (*p_line_poll)()) {
	VXScriptDebuggerSeam::Hooks hooks;
	if (p_state != nullptr) {
		hooks.state = p_state;
		hooks.break_into_debugger = &vxscript_language_break;
		hooks.line_poll = p_line_poll;
		hooks.push_stack_level = &vxscript_language_push_level;
		hooks.pop_stack_level = &VXScriptLanguage::debug_pop_stack_level;
	}
	VXScriptDebuggerSeam::set_hooks(hooks);
}

bool VXScriptLanguage::is_debugger_active() {
	return VXScriptDebuggerSeam::get_active_state() != nullptr;
}

bool VXScriptLanguage::debug_push_stack_level(const StackLevel &p_level) {
	if (_call_stack.levels == nullptr) {
		_call_stack.levels = memnew_arr(StackLevel, VXScriptFunction::MAX_CALL_DEPTH);
		_call_stack.stack_pos = 0;
	}
	if (_call_stack.stack_pos >= VXScriptFunction::MAX_CALL_DEPTH) {
		return false;
	}
	_call_stack.levels[_call_stack.stack_pos++] = p_level;
	return true;
}

void VXScriptLanguage::debug_pop_stack_level() {
	ERR_FAIL_COND(_call_stack.stack_pos <= 0);
	_call_stack.stack_pos--;
}

void VXScriptLanguage::thread_exit() {
	debug_free_call_stack();
}

void VXScriptLanguage::debug_free_call_stack() {
	if (_call_stack.levels != nullptr) {
		memdelete_arr(_call_stack.levels);
	}
	_call_stack.levels = nullptr;
	_call_stack.stack_pos = 0;
}

bool VXScriptLanguage::break_into_debugger(const String &p_error, bool p_can_continue) {
	ScriptDebugState *debugger = VXScriptDebuggerSeam::get_active_state();
	if (debugger == nullptr) {
		return false;
	}
	parse_error_line = -1;
	parse_error_file = String();
	error_text = p_error;
	debugger->debug(this, p_can_continue, p_error != "Breakpoint");
	parse_error_file = String();
	error_text = String();
	return true;
}

bool VXScriptLanguage::break_on_parse_error(const String &p_file, int32_t p_line, const String &p_error) {
	ScriptDebugState *debugger = VXScriptDebuggerSeam::get_active_state();
	if (debugger == nullptr || !Thread::is_main_thread()) {
		return false;
	}
	parse_error_line = p_line;
	parse_error_file = p_file;
	error_text = p_error;
	debugger->debug(this, false, true);
	// The line stays: the debugger may still ask about the error after the break.
	parse_error_file = String();
	error_text = String();
	return true;
}

// ---- Queries ------------------------------------------------------------------------------------------

String VXScriptLanguage::debug_get_error() const {
	return error_text;
}

int32_t VXScriptLanguage::debug_get_stack_level_count() const {
	if (parse_error_line >= 0) {
		return 1;
	}
	return _call_stack.stack_pos;
}

int32_t VXScriptLanguage::debug_get_stack_level_line(int32_t p_level) const {
	if (parse_error_line >= 0) {
		return parse_error_line;
	}
	ERR_FAIL_INDEX_V(p_level, _call_stack.stack_pos, -1);
	const StackLevel &level = level_at(p_level);
	return level.line != nullptr ? *level.line : 0;
}

String VXScriptLanguage::debug_get_stack_level_function(int32_t p_level) const {
	if (parse_error_line >= 0) {
		return String();
	}
	ERR_FAIL_INDEX_V(p_level, _call_stack.stack_pos, String());
	const StackLevel &level = level_at(p_level);
	return level.function != nullptr ? String(level.function->name) : String();
}

String VXScriptLanguage::debug_get_stack_level_source(int32_t p_level) const {
	if (parse_error_line >= 0) {
		return parse_error_file;
	}
	ERR_FAIL_INDEX_V(p_level, _call_stack.stack_pos, String());
	const StackLevel &level = level_at(p_level);
	return level.function != nullptr ? String(level.function->source) : String();
}

ScriptInstance *VXScriptLanguage::debug_get_stack_level_instance(int32_t p_level) {
	if (parse_error_line >= 0) {
		return nullptr;
	}
	ERR_FAIL_INDEX_V(p_level, _call_stack.stack_pos, nullptr);
	return level_at(p_level).instance;
}

void VXScriptLanguage::debug_get_stack_level_locals(int32_t p_level, List<String> *p_locals, List<Variant> *p_values, int32_t, int32_t) {
	if (parse_error_line >= 0) {
		return;
	}
	ERR_FAIL_INDEX(p_level, _call_stack.stack_pos);
	const StackLevel &level = level_at(p_level);
	if (level.function == nullptr || level.stack == nullptr) {
		return;
	}
	List<Pair<StringName, int32_t>> locals;
	level.function->debug_get_stack_member_state(level.line != nullptr ? *level.line : 0, &locals);
	for (const Pair<StringName, int32_t> &local : locals) {
		// A slot beyond the frame would read past it: the records and the frame disagree.
		ERR_CONTINUE(local.second < 0 || local.second >= level.function->stack_size);
		p_locals->push_back(local.first);
		p_values->push_back(level.stack[local.second]);
	}
}

void VXScriptLanguage::debug_get_stack_level_members(int32_t p_level, List<String> *p_members, List<Variant> *p_values, int32_t, int32_t) {
	if (parse_error_line >= 0) {
		return;
	}
	ERR_FAIL_INDEX(p_level, _call_stack.stack_pos);
	VXScriptInstance *instance = level_at(p_level).instance;
	if (instance == nullptr) {
		return;
	}
	Ref<VXScript> scr = instance->get_script();
	ERR_FAIL_COND(scr.is_null());
	for (const auto &E : scr->member_indices) {
		// A member added to the script after the instance was made has no value in it yet.
		if (E.value.index < 0 || E.value.index >= instance->members.size()) {
			continue;
		}
		p_members->push_back(E.key);
		p_values->push_back(instance->members[E.value.index]);
	}
}

void VXScriptLanguage::debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int32_t, int32_t) {
	List<Pair<String, Variant>> public_constants;
	get_public_constants(&public_constants);
	HashSet<String> public_names;
	for (const Pair<String, Variant> &constant : public_constants) {
		public_names.insert(constant.first);
	}
	const Engine *engine = Engine::get_singleton();

	for (const auto &E : global_indices) {
		if (ClassDB::class_exists(E.key) || (engine != nullptr && engine->has_singleton(E.key)) || public_names.has(E.key)) {
			continue;
		}
		const Variant &value = global_values[E.value];
		if (value.get_type() == Variant::OBJECT && Object::cast_to<VXScriptNativeClass>(value.get_live_object()) != nullptr) {
			continue;
		}
		if (CoreConstants::has_global_constant(E.key)) {
			continue;
		}
		p_globals->push_back(E.key);
		p_values->push_back(value);
	}
}

String VXScriptLanguage::debug_parse_stack_level_expression(int32_t p_level, const String &p_expression, int32_t p_max_subitems, int32_t p_max_depth) {
	List<String> names;
	List<Variant> values;
	debug_get_stack_level_locals(p_level, &names, &values, p_max_subitems, p_max_depth);
	Vector<String> input_names;
	for (const String &name : names) {
		input_names.push_back(name);
	}
	Array inputs;
	for (const Variant &value : values) {
		inputs.push_back(value);
	}

	Ref<Expression> expression;
	expression.instantiate();
	if (expression->parse(p_expression, input_names) != OK) {
		return String();
	}
	ScriptInstance *instance = debug_get_stack_level_instance(p_level);
	if (instance == nullptr) {
		return String();
	}
	const Variant result = expression->execute(inputs, instance->get_owner(), true, false);
	return result.stringify();
}

Vector<ScriptLanguage::StackInfo> VXScriptLanguage::debug_get_current_stack_info() {
	Vector<StackInfo> infos;
	infos.resize(_call_stack.stack_pos);
	for (int32_t i = 0; i < _call_stack.stack_pos; i++) {
		const StackLevel &level = _call_stack.levels[i];
		StackInfo &info = infos.write[_call_stack.stack_pos - 1 - i];
		info.line = level.line != nullptr ? *level.line : 0;
		if (level.function != nullptr) {
			info.func = level.function->name;
			const VXScript *script = level.function->script != nullptr ? Object::cast_to<VXScript>(level.function->script->get_runtime_object()) : nullptr;
			if (script != nullptr) {
				info.file = script->get_script_path();
			}
		}
	}
	return infos;
}
