// Reloading a script class from its code, running its static initialisers, and reading the
// code from a script file.
//
// A reload first makes sure the script cache knows this object for its path (so scripts that
// name it while it compiles get this object, not a second one), and drops the cache's parse
// of the path when the code changed since that parse, so no stale tree is reused. A failed
// parse or compile stops an active debugger at the error as well as being reported.

#include "modules/vxscript/vxscript.h"

#include "modules/vxscript/vxscript_cache.h"
#include "modules/vxscript/vxscript_function.h"
#include "modules/vxscript/vxscript_language.h"

#include "core/io/file_access.h"
#include "core/io/resource_loader.h"

VXScript::Compiler VXScript::compiler = nullptr;

namespace {

// Shows a script that failed to parse or compile to an active debugger, at the error's line.
void reload_break_on_error(const VXScript *p_script, int32_t p_line, const String &p_error) {
	VXScriptLanguage *language = VXScriptLanguage::get_singleton();
	if (language != nullptr && VXScriptLanguage::is_debugger_active()) {
		language->break_on_parse_error(p_script->get_debug_path(), p_line, "Parser Error: " + p_error);
	}
}

} // namespace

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

	const String source_path = path.is_empty() ? get_path() : path;
	if (!source_path.is_empty() && VXScriptCache::get_singleton() != nullptr) {
		VXScriptCache::declare_script_if_unknown(source_path, this);
		if (VXScriptCache::has_parser_ref(source_path)) {
			Error ref_error = OK;
			const Ref<VXScriptParserRef> ref = VXScriptCache::get_parser_ref(source_path, VXScriptParserRef::EMPTY, ref_error);
			if (ref.is_valid()) {
				const uint32_t digest = token_stream.is_empty() ? source.hash() : VXScriptCache::token_stream_digest(token_stream);
				if (digest != ref->get_source_digest()) {
					VXScriptCache::drop_parser_ref(source_path);
				}
			}
		}
	}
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
		const bool parse_failed = err == ERR_PARSE_ERROR;
		// The debugger sees a parse error before it is reported and a compile error after.
		if (parse_failed) {
			reload_break_on_error(this, line, error);
		}
		err_print_error("VXScript::reload", where.utf8().get_data(), line, (parse_failed ? "Parse Error: " : "Compile Error: ") + error, false, REPORT_SCRIPT_ERROR);
		if (!parse_failed) {
			reload_break_on_error(this, line, error);
		}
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

Error VXScript::load_source_code(const String &p_path) {
	if (p_path.is_empty() || p_path.begins_with("vxscript://") || ResourceLoader::get_resource_type(p_path.get_slice("::", 0)) == "PackedScene") {
		return OK;
	}

	Error err = OK;
	const Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ, &err);
	ERR_FAIL_COND_V_MSG(err, err, "Attempt to open script '" + p_path + "' resulted in error '" + VXScriptCache::describe_error(err) + "'.");
	ERR_FAIL_COND_V(file.is_null(), ERR_CANT_OPEN);

	const uint64_t len = file->get_length();
	Vector<uint8_t> buffer;
	buffer.resize(int64_t(len) + 1);
	uint8_t *bytes = buffer.ptrw();
	const uint64_t r = file->get_buffer(bytes, len);
	ERR_FAIL_COND_V(r != len, ERR_CANT_OPEN);
	bytes[len] = 0;

	String text;
	if (text.parse_utf8(reinterpret_cast<const char *>(bytes), int64_t(len)) != OK) {
		ERR_FAIL_V_MSG(ERR_INVALID_DATA, "Script '" + p_path + "' contains invalid unicode (UTF-8), so it was not loaded. Please ensure that scripts are saved in valid UTF-8 unicode.");
	}
	source = text;
	path = p_path;
	path_valid = true;
	return OK;
}
