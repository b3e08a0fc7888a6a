#pragma once
// The rules around the Windows shell and environment calls that need no Windows call
// themselves: what a shell-launch result means as an engine Error, and which environment
// definitions may reach Windows at all.

#include "core/os/error_list.h"
#include "core/string/ustring.h"

#include <cstdint>

namespace os_windows_internal {

// The Error for a value that the shell's launch call returned: above 32 is success, the
// rest are its documented failure codes.
Error shell_execute_error(intptr_t p_result);

// Receives an environment definition once it passed the checks, as UTF-16; a null value
// removes the variable.
typedef void (*EnvironmentWriter)(const char16_t *p_name, const char16_t *p_value);

// Hands p_var = p_value to p_write, unless the name is empty or holds "=", or name and
// value together exceed the 32767 UTF-16 units that a Windows environment block holds for
// one definition (both reported).
void set_environment_checked(const String &p_var, const String &p_value, EnvironmentWriter p_write);
// Hands the removal of p_var to p_write, unless the name is empty or holds "=" (reported).
void unset_environment_checked(const String &p_var, EnvironmentWriter p_write);

} // namespace os_windows_internal
