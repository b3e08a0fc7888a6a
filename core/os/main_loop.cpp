// MainLoop: running the four overridable callbacks and the class's script-facing constants
// and signal.

#include "core/os/main_loop.h"

#include "core/object/class_db.h"
#include "core/object/script_instance.h"

void MainLoop::_bind_methods() {
	// No method is bound, and the callbacks are not described to the class database.
	const StringName no_enum;
#define MAIN_LOOP_BIND_CONSTANT(m_name) ClassDB::bind_integer_constant(get_class_static(), no_enum, #m_name, m_name)
	MAIN_LOOP_BIND_CONSTANT(NOTIFICATION_OS_MEMORY_WARNING);
	MAIN_LOOP_BIND_CONSTANT(NOTIFICATION_TRANSLATION_CHANGED);
	MAIN_LOOP_BIND_CONSTANT(NOTIFICATION_WM_ABOUT);
	MAIN_LOOP_BIND_CONSTANT(NOTIFICATION_CRASH);
	MAIN_LOOP_BIND_CONSTANT(NOTIFICATION_OS_IME_UPDATE);
	MAIN_LOOP_BIND_CONSTANT(NOTIFICATION_APPLICATION_RESUMED);
	MAIN_LOOP_BIND_CONSTANT(NOTIFICATION_APPLICATION_PAUSED);
	MAIN_LOOP_BIND_CONSTANT(NOTIFICATION_APPLICATION_FOCUS_IN);
	MAIN_LOOP_BIND_CONSTANT(NOTIFICATION_APPLICATION_FOCUS_OUT);
	MAIN_LOOP_BIND_CONSTANT(NOTIFICATION_TEXT_SERVER_CHANGED);
#undef MAIN_LOOP_BIND_CONSTANT

	ClassDB::add_signal(get_class_static(), MethodInfo("on_request_permissions_result", PropertyInfo(Variant::STRING, "permission"), PropertyInfo(Variant::BOOL, "granted")));
}

bool MainLoop::_run_callback(Callback &p_callback, const double *p_step, bool *r_result) {
	// First the script instance: a call that comes back CALL_OK is the script's answer (the
	// truth value of its result for the process callbacks), any other call error means the
	// script does not implement the callback.
	ScriptInstance *instance = get_script_instance();
	if (instance != nullptr) {
		Variant step;
		const Variant *args[1] = { &step };
		int32_t argcount = 0;
		if (p_step != nullptr) {
			step = *p_step;
			argcount = 1;
		}
		Callable::CallError error;
		const Variant result = instance->callp(p_callback.name, argcount > 0 ? args : nullptr, argcount, error);
		if (error.error == Callable::CallError::CALL_OK) {
			if (r_result != nullptr) {
				*r_result = result.booleanize();
			}
			return true;
		}
	}

	// Then the extension class's implementation, looked up once per object: described as a
	// virtual MethodInfo (a process callback returns bool and takes one 64-bit float), asked
	// by name and compatibility hash from the extension record, and called with the
	// extension instance. Extension classes attach here once they exist; until then there
	// is nothing to look up, and that answer is remembered like any other.
	if (!p_callback.looked_up) {
		p_callback.extension_function = nullptr;
		p_callback.looked_up = true;
	}
	if (p_callback.extension_function == nullptr) {
		return false;
	}
	(void)p_step;
	(void)r_result;
	return false;
}

void MainLoop::initialize() {
	_run_callback(initialize_callback, nullptr, nullptr);
}

bool MainLoop::physics_process(double p_time) {
	bool quit = false;
	_run_callback(physics_process_callback, &p_time, &quit);
	return quit;
}

bool MainLoop::process(double p_time) {
	bool quit = false;
	_run_callback(process_callback, &p_time, &quit);
	return quit;
}

void MainLoop::finalize() {
	_run_callback(finalize_callback, nullptr, nullptr);
	// The script goes while the main loop is still whole, before the frame loop deletes it.
	if (get_script_instance() != nullptr) {
		set_script(Variant());
	}
}
