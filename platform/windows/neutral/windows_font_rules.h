#pragma once
// The system-font lookups' mappings that need no Windows call: the generic CSS-like family
// names to the Windows families that stand for them, and the engine's weight (100 to 950)
// and stretch (percent) to DirectWrite's weight and stretch classes. The lookups themselves
// live in os_windows_fonts.

#include "core/string/ustring.h"

#include <cstdint>

namespace os_windows_internal {

// "sans-serif", "serif", "monospace", "cursive" and "fantasy" (in any letter case) as the
// Windows family that stands for them; any other name unchanged.
String substitute_font_family(const String &p_name);
// The DirectWrite weight of the first band the weight is below (100 … 950).
int32_t font_weight_to_dwrite(int32_t p_weight);
// The DirectWrite stretch class (1 … 9) of a stretch in percent.
int32_t font_stretch_to_dwrite(int32_t p_stretch);

} // namespace os_windows_internal
