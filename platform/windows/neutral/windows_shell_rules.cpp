// Environment checks count UTF-16 units, not characters: that is what the limit of a
// Windows environment definition is measured in, so a character outside the Basic
// Multilingual Plane counts twice. The "+ 2" is the "=" and the terminator.

#include "platform/windows/neutral/windows_shell_rules.h"

#include "core/os/error_macros.h"
#include "core/variant/vformat.h"

namespace os_windows_internal {

Error shell_execute_error(intptr_t p_result) {
	if (p_result > 32) {
		return OK;
	}
	switch (p_result) {
		case 0: // The system is out of memory or resources.
		case 8: // Not enough memory.
			return ERR_OUT_OF_MEMORY;
		case 2:	 // File not found.
		case 32: // A library the program needs was not found.
			return ERR_FILE_NOT_FOUND;
		case 3: // Path not found.
			return ERR_FILE_BAD_PATH;
		case 5: // Access denied.
			return ERR_UNAUTHORIZED;
		case 11: // Not a valid program.
			return ERR_FILE_CORRUPT;
		default:
			return FAILED;
	}
}

void set_environment_checked(const String &p_var, const String &p_value, EnvironmentWriter p_write) {
	ERR_FAIL_COND_MSG(p_var.is_empty() || p_var.contains_char('='), vformat("Invalid environment variable name '%s', cannot be empty or include '='.", p_var));
	const Char16String var = p_var.utf16();
	const Char16String value = p_value.utf16();
	ERR_FAIL_COND_MSG(var.length() + value.length() + 2 > 32767, vformat("Invalid definition for environment variable '%s', cannot exceed 32767 characters.", p_var));
	p_write(var.get_data(), value.get_data());
}

void unset_environment_checked(const String &p_var, EnvironmentWriter p_write) {
	ERR_FAIL_COND_MSG(p_var.is_empty() || p_var.contains_char('='), vformat("Invalid environment variable name '%s', cannot be empty or include '='.", p_var));
	p_write(p_var.utf16().get_data(), nullptr);
}

} // namespace os_windows_internal
