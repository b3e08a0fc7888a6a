#pragma once
// The user's locale from a Windows language id: a fixed table of locale names by primary
// language and sublanguage, walked in order. A sublanguage without a row of its own falls
// back to its language's neutral row, and a language without any row to "en".

#include "core/string/ustring.h"

#include <cstdint>

namespace os_windows_internal {

// The locale name ("de_CH", "no_NO_NY") for a LANGID: primary language in the low 10 bits,
// sublanguage above them.
String locale_from_language_id(uint32_t p_language_id);
// The number of named rows in the table.
int32_t locale_table_size();

} // namespace os_windows_internal
