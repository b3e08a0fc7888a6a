#pragma once
// Engine text as a standard string, so that GoogleTest prints it in a failure message.
// Shared by every area's tests instead of a copy in each file (a unity batch would also
// see the copies collide).

#include "core/string/ustring.h"

#include <string>

inline std::string text(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}
