// ScriptLanguageExtension: the editor-facing forwarders (keyword test, templates, function
// stubs, validation, code lookup, external editors, capability queries), the reloads, the
// named constants, the thread hooks and profiling.

#include "core/object/script_language_extension_call.h"

#include "core/variant/vformat.h"

// --- Editor support ------------------------------------------------------------------------

bool ScriptLanguageExtension::is_control_flow_keyword(const String &p_keyword) const {
	bool ret = false;
	sle_call(this, VX_is_control_flow_keyword, ret, p_keyword);
	return ret;
}

Ref<Script> ScriptLanguageExtension::make_template(const String &p_template, const String &p_class_name, const String &p_base_class_name) const {
	// Stays a null reference if the call writes none, so callers must test it before use.
	Ref<Script> ret;
	sle_call(this, VX_make_template, ret, p_template, p_class_name, p_base_class_name);
	return ret;
}

bool ScriptLanguageExtension::is_using_templates() {
	bool ret = false;
	sle_call(this, VX_is_using_templates, ret);
	return ret;
}

String ScriptLanguageExtension::make_function(const String &p_class, const String &p_name, const PackedStringArray &p_args) const {
	String ret;
	sle_call(this, VX_make_function, ret, p_class, p_name, p_args);
	return ret;
}

bool ScriptLanguageExtension::supports_builtin_mode() const {
	bool ret = false;
	sle_call(this, VX_supports_builtin_mode, ret);
	return ret;
}

bool ScriptLanguageExtension::supports_documentation() const {
	bool ret = false;
	sle_call(this, VX_supports_documentation, ret);
	return ret;
}

Error ScriptLanguageExtension::open_in_external_editor(const Ref<Script> &p_script, int32_t p_line, int32_t p_column) {
	// Starting from OK, a call that writes no result cannot be told from an editor that opened.
	Error ret = OK;
	sle_call(this, VX_open_in_external_editor, ret, p_script, p_line, p_column);
	return ret;
}

bool ScriptLanguageExtension::overrides_external_editor() {
	bool ret = false;
	sle_call(this, VX_overrides_external_editor, ret);
	return ret;
}

ScriptLanguage::ScriptNameCasing ScriptLanguageExtension::preferred_file_name_casing() const {
	// Snake case is the answer when the language expresses no preference.
	ScriptNameCasing ret = SCRIPT_NAME_CASING_SNAKE_CASE;
	sle_call(this, VX_preferred_file_name_casing, ret);
	return ret;
}

// --- Validation ----------------------------------------------------------------------------

bool ScriptLanguageExtension::validate(const String &p_script, const String &p_path, List<String> *r_functions, List<ValidationError> *r_errors, List<ValidationWarning> *r_warnings, HashSet<int32_t> *r_safe_lines) const {
	// The lists themselves are not sent, only four flags saying which are wanted, so the language
	// can leave out work for the rest. Its one dictionary is then unpacked into the lists that
	// were given.
	Dictionary ret;
	sle_call(this, VX_validate, ret, p_script, p_path, r_functions != nullptr, r_errors != nullptr, r_warnings != nullptr, r_safe_lines != nullptr);
	// Reading through a const reference selects the const lookup, so testing and reading keys does
	// not alter the answer.
	const Dictionary &reply = ret;
	// "valid" is required: without it the script counts as invalid and no list is filled, even if
	// the answer holds "errors".
	if (!reply.has("valid")) {
		return false;
	}
	if (r_functions != nullptr && reply.has("functions")) {
		const PackedStringArray functions = reply["functions"];
		for (int64_t i = 0; i < functions.size(); i++) {
			r_functions->push_back(functions[i]);
		}
	}
	if (r_errors != nullptr && reply.has("errors")) {
		// These three keys are required, while "path" is optional and leaves error.path at its
		// default. An error with a line and message but no column is reported and left out, and
		// the ones after it are still read.
		static const char *const keys[] = { "line", "column", "message" };
		const Array errors = reply["errors"];
		for (int64_t i = 0; i < errors.size(); i++) {
			const Dictionary err = errors[i];
			if (!sle_has_keys(err, "err", keys, int32_t(std::size(keys)), "ScriptLanguageExtension::validate")) {
				continue;
			}
			ValidationError error;
			if (err.has("path")) {
				error.path = err["path"];
			}
			error.line = err["line"];
			error.column = err["column"];
			error.message = err["message"];
			r_errors->push_back(error);
		}
	}
	if (r_warnings != nullptr && reply.has("warnings")) {
		// One missing key, such as "string_code", drops the whole warning rather than giving it
		// default fields.
		static const char *const keys[] = { "start_line", "end_line", "leftmost_column", "rightmost_column", "code", "string_code", "message" };
		const Array warnings = reply["warnings"];
		for (int64_t i = 0; i < warnings.size(); i++) {
			const Dictionary warn = warnings[i];
			if (!sle_has_keys(warn, "warn", keys, int32_t(std::size(keys)), "ScriptLanguageExtension::validate")) {
				continue;
			}
			ValidationWarning warning;
			warning.start_line = warn["start_line"];
			warning.end_line = warn["end_line"];
			warning.leftmost_column = warn["leftmost_column"];
			warning.rightmost_column = warn["rightmost_column"];
			warning.code = warn["code"];
			warning.string_code = warn["string_code"];
			warning.message = warn["message"];
			r_warnings->push_back(warning);
		}
	}
	if (r_safe_lines != nullptr && reply.has("safe_lines")) {
		const PackedInt32Array lines = reply["safe_lines"];
		for (int64_t i = 0; i < lines.size(); i++) {
			// The set keeps one entry per line number: 4, 4, 5 yields two.
			r_safe_lines->insert(lines[i]);
		}
	}
	// The lists are filled before this and independently of it, so a valid script can still bring
	// warnings, and an invalid one its function names.
	return reply["valid"].booleanize();
}

String ScriptLanguageExtension::validate_path(const String &p_path) const {
	String ret;
	sle_call(this, VX_validate_path, ret, p_path);
	return ret;
}

// --- Code lookup ---------------------------------------------------------------------------

Error ScriptLanguageExtension::lookup_code(const String &p_code, const String &p_symbol, const String &p_path, Object *p_owner, LookupResult &r_result) {
	// r_result is written only once both "result" and "type" are known to be there; on either
	// early return it keeps the caller's values.
	Dictionary ret;
	sle_call(this, VX_lookup_code, ret, p_code, p_symbol, p_path, p_owner);
	const Dictionary &reply = ret;
	if (!reply.has("result")) {
		sle_report("ScriptLanguageExtension::lookup_code", __LINE__, "Condition \"!ret.has(\"result\")\" is true. Returning: ERR_UNAVAILABLE");
		return ERR_UNAVAILABLE;
	}
	const int32_t result = reply["result"];
	if (!reply.has("type")) {
		sle_report("ScriptLanguageExtension::lookup_code", __LINE__, "Condition \"!ret.has(\"type\")\" is true. Returning: ERR_UNAVAILABLE");
		return ERR_UNAVAILABLE;
	}
	r_result.type = reply["type"];
	// From here on the keys are optional, and a missing one overwrites its field with a default,
	// so these fields keep nothing from an earlier lookup when r_result is reused.
	r_result.class_name = reply.get("class_name", "");
	r_result.class_member = reply.get("class_member", "");
	r_result.description = reply.get("description", "");
	r_result.is_deprecated = reply.get("is_deprecated", false).booleanize();
	r_result.deprecated_message = reply.get("deprecated_message", "");
	r_result.experimental_message = reply.get("experimental_message", "");
	r_result.doc_type = reply.get("doc_type", "");
	r_result.enumeration = reply.get("enumeration", "");
	r_result.is_bitfield = reply.get("is_bitfield", false).booleanize();
	r_result.value = String(reply.get("value", ""));
	// cast_to gives null for an object that is not a Script, so a wrong type ends as a null
	// reference and not as a bad pointer.
	r_result.script = Ref<Script>(Object::cast_to<Script>(reply.get("script", Variant()).get_live_object()));
	r_result.script_path = reply.get("script_path", "");
	r_result.location = reply.get("location", -1);
	// r_result is already filled here whatever the code says, so callers must look at the returned
	// Error before relying on it.
	return vxvirtual::enum_from_bits<Error>(result);
}

// --- Globals, reloads and threads ------------------------------------------------------------

void ScriptLanguageExtension::remove_named_global_constant(const StringName &p_name) {
	sle_call_void(this, VX_remove_named_global_constant, p_name);
}

void ScriptLanguageExtension::reload_all_scripts() {
	sle_call_void(this, VX_reload_all_scripts);
}

// The array and the soft flag pass through as they are; the reload is left to the language, and
// the caller is not told whether it succeeded.
void ScriptLanguageExtension::reload_scripts(const Array &p_scripts, bool p_soft_reload) {
	sle_call_void(this, VX_reload_scripts, p_scripts, p_soft_reload);
}

void ScriptLanguageExtension::reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) {
	sle_call_void(this, VX_reload_tool_script, p_script, p_soft_reload);
}

void ScriptLanguageExtension::thread_enter() {
	sle_call_void(this, VX_thread_enter);
}

void ScriptLanguageExtension::thread_exit() {
	sle_call_void(this, VX_thread_exit);
}

// --- Profiling -----------------------------------------------------------------------------

namespace {

// The profilers read as many records as the count says: a count outside the buffer would
// have them read past it (or a negative number of records), so it is kept within.
int32_t sle_clamp_profiling_count(int32_t p_count, int32_t p_capacity, const char *p_function) {
	// A negative capacity is treated as 0, which keeps the upper limit from falling below the
	// lower one.
	const int32_t capacity = p_capacity > 0 ? p_capacity : 0;
	if (p_count >= 0 && p_count <= capacity) {
		return p_count;
	}
	err_print_error(p_function, SCRIPT_LANGUAGE_EXTENSION_HEADER, __LINE__,
			vformat("The language reported %d profiling records for a buffer of %d; keeping the count within the buffer.", p_count, capacity));
	// With a capacity of 100, a count of 150 becomes 100 and -3 becomes 0; 100 itself passes above
	// without a report.
	return p_count < 0 ? 0 : capacity;
}

} // namespace

void ScriptLanguageExtension::profiling_start() {
	sle_call_void(this, VX_profiling_start);
}

void ScriptLanguageExtension::profiling_stop() {
	sle_call_void(this, VX_profiling_stop);
}

void ScriptLanguageExtension::profiling_set_save_native_calls(bool p_enable) {
	sle_call_void(this, VX_profiling_set_save_native_calls, p_enable);
}

// The language is given p_info_arr itself and answers only a count. The clamp acts after the call
// and on that number alone, so the language must keep its own writes within p_info_max.
int32_t ScriptLanguageExtension::profiling_get_accumulated_data(ProfilingInfo *p_info_arr, int32_t p_info_max) {
	int32_t ret = 0;
	sle_call(this, VX_profiling_get_accumulated_data, ret, p_info_arr, p_info_max);
	return sle_clamp_profiling_count(ret, p_info_max, "ScriptLanguageExtension::profiling_get_accumulated_data");
}

// Same contract as the accumulated data: for a positive p_info_max the returned count lies between
// 0 and that limit, and is how many records the caller may read.
int32_t ScriptLanguageExtension::profiling_get_frame_data(ProfilingInfo *p_info_arr, int32_t p_info_max) {
	int32_t ret = 0;
	sle_call(this, VX_profiling_get_frame_data, ret, p_info_arr, p_info_max);
	return sle_clamp_profiling_count(ret, p_info_max, "ScriptLanguageExtension::profiling_get_frame_data");
}
