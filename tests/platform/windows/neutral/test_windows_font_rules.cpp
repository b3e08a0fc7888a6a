/*
 * Checks the rules that turn generic font families, weights and stretches into the values used for
 * the DirectWrite lookup.
 */
#include "platform/windows/neutral/windows_font_rules.h"

#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

using namespace os_windows_internal;

TEST(WindowsFontRules, SubstitutesGenericFamiliesInAnyCase) {
	// Only case is ignored: "serif " with its trailing space is no match and comes back unchanged,
	// as does an empty name.
	const char *const cases[][2] = {
		{ "sans-serif", "Arial" },
		{ "Serif", "Times New Roman" },
		{ "MONOSPACE", "Courier New" },
		{ "cursive", "Comic Sans MS" },
		{ "fantasy", "Gabriola" },
		{ "Arial", "Arial" },
		{ "serif ", "serif " },
		{ "", "" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(text(substitute_font_family(c[0])), c[1]) << c[0];
	}
}

TEST(WindowsFontRules, MapsWeightsAndStretchesAtTheirBandEdges) {
	// Pairs of input and result sit on both sides of a band edge: 149 still gives 100 and 150
	// gives 200. The last step is narrower, so 925 already gives 950, and values outside the scale
	// stop at its ends.
	const int32_t weights[][2] = { { 0, 100 }, { 149, 100 }, { 150, 200 }, { 400, 400 }, { 849, 800 }, { 850, 900 },
		{ 924, 900 }, { 925, 950 }, { 2000, 950 } };
	for (const auto &c : weights) {
		EXPECT_EQ(font_weight_to_dwrite(c[0]), c[1]) << c[0];
	}
	const int32_t stretches[][2] = { { 0, 1 }, { 55, 1 }, { 56, 2 }, { 100, 5 }, { 143, 7 }, { 144, 8 },
		{ 161, 8 }, { 162, 9 } };
	for (const auto &c : stretches) {
		EXPECT_EQ(font_stretch_to_dwrite(c[0]), c[1]) << c[0];
	}
}
