// Font name and style mappings: first-match tables, walked in order.

#include "platform/windows/neutral/windows_font_rules.h"

namespace os_windows_internal {

String substitute_font_family(const String &p_name) {
	static const char *const substitutes[][2] = {
		{ "sans-serif", "Arial" },
		{ "serif", "Times New Roman" },
		{ "monospace", "Courier New" },
		{ "cursive", "Comic Sans MS" },
		{ "fantasy", "Gabriola" },
	};
	// The lower-cased copy serves only the comparison, so a name without a row goes back in the
	// caller's own spelling.
	const String lower = p_name.to_lower();
	for (const auto &substitute : substitutes) {
		if (lower == substitute[0]) {
			return substitute[1];
		}
	}
	return p_name;
}

int32_t font_weight_to_dwrite(int32_t p_weight) {
	static const int32_t bounds[][2] = {
		{ 150, 100 },
		{ 250, 200 },
		{ 325, 300 },
		{ 375, 350 },
		{ 450, 400 },
		{ 550, 500 },
		{ 650, 600 },
		{ 750, 700 },
		{ 850, 800 },
		{ 925, 900 },
	};
	// Bounds ascend and are exclusive, so the first match is the right band: 449 gives 400, while
	// 450 gives 500.
	for (const auto &bound : bounds) {
		if (p_weight < bound[0]) {
			return bound[1];
		}
	}
	return 950;
}

int32_t font_stretch_to_dwrite(int32_t p_stretch) {
	// Class n ends below entry n - 1: a stretch of 100 passes 93, stops at 106 (index 4) and gives
	// class 5.
	static const int32_t bounds[] = { 56, 69, 81, 93, 106, 137, 144, 162 };
	for (int32_t i = 0; i < 8; i++) {
		if (p_stretch < bounds[i]) {
			return i + 1;
		}
	}
	return 9;
}

} // namespace os_windows_internal
