#pragma once
// The forwarders' shorthand (for the script_language_extension sources only): one call of a
// virtual of ScriptLanguageExtension or ScriptExtension through its object's cache, and the
// reports of malformed answers, made under the operation's qualified name.

#include "core/object/script_language_extension.h"
#include "core/object/vxvirtual_call.h"
#include "core/os/error_macros.h"

#define SCRIPT_LANGUAGE_EXTENSION_HEADER "core/object/script_language_extension.h"

namespace vxvirtual {
template <>
struct EnumName<ScriptLanguage::ScriptNameCasing> {
	static const char *get() { return "ScriptLanguage.ScriptNameCasing"; }
};
template <>
struct PointeeName<ScriptLanguage::ProfilingInfo> {
	static const char *get() { return "ScriptLanguageExtensionProfilingInfo"; }
};
} // namespace vxvirtual

template <typename R, typename... A>
bool sle_call(const ScriptLanguageExtension *p_self, ScriptLanguageExtension::Virtual p_virtual, R &r_ret, const A &...p_args) {
	return vx_call(p_self, ScriptLanguageExtension::virtual_decls[p_virtual], p_self->get_virtual_cache(p_virtual), r_ret, p_args...);
}

template <typename... A>
bool sle_call_void(const ScriptLanguageExtension *p_self, ScriptLanguageExtension::Virtual p_virtual, const A &...p_args) {
	return vx_call_void(p_self, ScriptLanguageExtension::virtual_decls[p_virtual], p_self->get_virtual_cache(p_virtual), p_args...);
}

template <typename R, typename... A>
bool se_call(const ScriptExtension *p_self, ScriptExtension::Virtual p_virtual, R &r_ret, const A &...p_args) {
	return vx_call(p_self, ScriptExtension::virtual_decls[p_virtual], p_self->get_virtual_cache(p_virtual), r_ret, p_args...);
}

template <typename... A>
bool se_call_void(const ScriptExtension *p_self, ScriptExtension::Virtual p_virtual, const A &...p_args) {
	return vx_call_void(p_self, ScriptExtension::virtual_decls[p_virtual], p_self->get_virtual_cache(p_virtual), p_args...);
}

// An error report of a failed condition, e.g. "Condition \"!d.has(\"name\")\" is true.
// Continuing.", from the operation p_function.
inline void sle_report(const char *p_function, int32_t p_line, const char *p_text) {
	err_print_error_no_message(p_function, SCRIPT_LANGUAGE_EXTENSION_HEADER, p_line, p_text);
}

// Whether every key is in the dictionary; at the first missing one, reports
// `Condition "!<p_name>.has("<key>")" is true. Continuing.` and answers false.
bool sle_has_keys(const Dictionary &p_dict, const char *p_name, const char *const *p_keys, int32_t p_count, const char *p_function);
