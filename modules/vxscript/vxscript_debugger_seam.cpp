// The debugger hooks, empty until the language installs them.

#include "modules/vxscript/vxscript_debugger_seam.h"

VXScriptDebuggerSeam::Hooks VXScriptDebuggerSeam::hooks;
std::atomic<ScriptDebugState *> VXScriptDebuggerSeam::active_state{ nullptr };

void VXScriptDebuggerSeam::set_hooks(const Hooks &p_hooks) {
	// Unpublish first, so that no thread reads hooks half-replaced.
	active_state.store(nullptr, std::memory_order_release);
	hooks = p_hooks;
	active_state.store(p_hooks.state, std::memory_order_release);
}

VXScriptDebuggerSeam::PopStackLevel VXScriptDebuggerSeam::push_stack_level(const StackLevel &p_level) {
	if (get_active_state() == nullptr || hooks.push_stack_level == nullptr || hooks.pop_stack_level == nullptr) {
		return nullptr;
	}
	const PopStackLevel pop = hooks.pop_stack_level;
	return hooks.push_stack_level(p_level) ? pop : nullptr;
}
