// Reloading a script class from its code, and running its static initialisers.

#include "modules/vxscript/vxscript.h"

#include "modules/vxscript/vxscript_function.h"

VXScript::Compiler VXScript::compiler = nullptr;

Error VXScript::reload(bool p_keep_state) {
	if (reloading) {
		return OK;
	}
	reloading = true;
	struct ClearReloading {
		bool &flag;
		~ClearReloading() { flag = false; }
	} clear_reloading{ reloading };

	bool has_instances = false;
	{
		MutexLock lock(VXScriptRuntimeLanguage::get_language_mutex());
		has_instances = !instances.is_empty();
	}
	ERR_FAIL_COND_V(!p_keep_state && has_instances, ERR_ALREADY_IN_USE);
	if (compiler == nullptr) {
		return ERR_UNAVAILABLE;
	}

	valid = false;
	String error;
	int32_t line = 0;
	const Error err = compiler(this, p_keep_state, error, line);
	if (err != OK) {
		// A compile that failed part way may have deleted the functions the handles point
		// at; none of them may be called again.
		replace_updatable_func_ptrs({});
		const String where = path.is_empty() ? String("built-in") : path;
		const String kind = err == ERR_PARSE_ERROR ? "Parse Error: " : "Compile Error: ";
		err_print_error("VXScript::reload", where.utf8().get_data(), line, kind + error, false, REPORT_SCRIPT_ERROR);
		return err;
	}
	return run_static_initializers();
}

Error VXScript::run_static_initializers() {
	if (valid && static_initializer != nullptr) {
		Callable::CallError ce;
		static_initializer->call(nullptr, nullptr, 0, ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			return ERR_CANT_CREATE;
		}
	}
	for (const auto &E : subclasses) {
		const Error err = E.value->run_static_initializers();
		if (err != OK) {
			return err;
		}
	}
	return OK;
}
