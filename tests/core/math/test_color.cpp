/*
 * Checks Color, four float channels with alpha last, and its conversions to and from packed
 * integers, sRGB, HSV, OK HSL, HTML codes and named colours. Channels may lie outside 0 to 1, so a
 * recurring question is what a conversion does with such values: the packed integer forms wrap,
 * while the 8-bit getters and HTML output clamp. Arithmetic is compared through EXPECT_COLOR_BITS,
 * and values that pick up rounding through a tolerance. The text parsers run under an
 * ErrorCapture, because they differ in whether bad input is reported or quietly replaced by a
 * fallback.
 */
#include "core/math/color.h"

#include "core/string/ustring.h"
#include "tests/core/math/math_test_helpers.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

testing::AssertionResult color_near(const Color &p_actual, const Color &p_expected, double p_tolerance) {
	for (int i = 0; i < 4; i++) {
		// Written as a negated <= so that a NaN on either side fails; a plain > would be false and
		// let it pass.
		if (!(std::fabs((double)p_actual[i] - (double)p_expected[i]) <= p_tolerance)) {
			return testing::AssertionFailure() << text(String(p_actual)) << " vs " << text(String(p_expected));
		}
	}
	return testing::AssertionSuccess();
}

// Evaluates each argument once into a const local. That matters for calls such as Color::html() on
// a bad code, where a second evaluation would add a report and break the counts checked
// afterwards. A failure prints the channel index, 0 to 3 for r, g, b, a.
#define EXPECT_COLOR_BITS(m_actual, m_expected)            \
	do {                                                   \
		const Color _actual = (m_actual);                  \
		const Color _expected = (m_expected);              \
		for (int _i = 0; _i < 4; _i++) {                   \
			EXPECT_BITS(_actual[_i], _expected[_i]) << _i; \
		}                                                  \
	} while (0)

Color rgb8(int p_r, int p_g, int p_b, int p_a = 255) {
	return Color(p_r / 255.0f, p_g / 255.0f, p_b / 255.0f, p_a / 255.0f);
}

TEST(Color, DefaultAndArithmetic) {
	EXPECT_COLOR_BITS(Color(), Color(0, 0, 0, 1));
	const Color c(0.2f, 0.4f, 0.6f, 1.0f);
	// Unary minus complements alpha too; inverted keeps it.
	EXPECT_COLOR_BITS(-c, Color(1.0f - 0.2f, 1.0f - 0.4f, 1.0f - 0.6f, 0.0f));
	EXPECT_COLOR_BITS(c.inverted(), Color(1.0f - 0.2f, 1.0f - 0.4f, 1.0f - 0.6f, 1.0f));

	const Color d(0.5f, 0.25f, 2.0f, 0.5f);
	// The expected values repeat the float operations, such as 0.2f + 0.5f, because a rounded
	// decimal literal could differ in the last bit.
	EXPECT_COLOR_BITS(c + d, Color(0.2f + 0.5f, 0.4f + 0.25f, 0.6f + 2.0f, 1.5f));
	EXPECT_COLOR_BITS(c - d, Color(0.2f - 0.5f, 0.4f - 0.25f, 0.6f - 2.0f, 0.5f));
	EXPECT_COLOR_BITS(c * d, Color(0.2f * 0.5f, 0.4f * 0.25f, 0.6f * 2.0f, 0.5f));
	EXPECT_COLOR_BITS(c / d, Color(0.2f / 0.5f, 0.4f / 0.25f, 0.6f / 2.0f, 2.0f));
	EXPECT_COLOR_BITS(c * 2.0f, Color(0.4f, 0.8f, 1.2f, 2.0f));
	EXPECT_COLOR_BITS(2.0f * c, c * 2.0f);
	EXPECT_COLOR_BITS(c / 2.0f, Color(0.1f, 0.2f, 0.3f, 0.5f));
	Color e = c;
	e += d;
	EXPECT_COLOR_BITS(e, c + d);
	e = c;
	e *= d;
	EXPECT_COLOR_BITS(e, c * d);
	e = c;
	e *= 3.0f;
	EXPECT_COLOR_BITS(e, c * 3.0f);
	// Nothing limits the channels; a zero divisor gives infinities.
	EXPECT_TRUE(std::isinf((c / 0.0f).r));

	// The form a + (b - a) * t matters for the bits; a * (1 - t) + b * t can round differently.
	// Alpha is interpolated too, from 1 to 0.75.
	EXPECT_COLOR_BITS(c.lerp(d, 0.5f), Color(0.2f + (0.5f - 0.2f) * 0.5f, 0.4f + (0.25f - 0.4f) * 0.5f, 0.6f + (2.0f - 0.6f) * 0.5f, 1.0f + (0.5f - 1.0f) * 0.5f));
	EXPECT_COLOR_BITS(c.darkened(0.5f), Color(0.2f * 0.5f, 0.4f * 0.5f, 0.6f * 0.5f, 1.0f));
	EXPECT_COLOR_BITS(c.lightened(0.5f), Color(0.2f + 0.8f * 0.5f, 0.4f + (1.0f - 0.4f) * 0.5f, 0.6f + (1.0f - 0.6f) * 0.5f, 1.0f));
	EXPECT_COLOR_BITS(Color(-1, 0.5f, 2, 3).clamp(), Color(0, 0.5f, 1, 1));
	EXPECT_COLOR_BITS(Color(0, 0.5f, 2, 0).clamp(Color(0.1f, 0.1f, 0.1f, 0.1f), Color(0.4f, 0.4f, 0.4f, 0.4f)), Color(0.1f, 0.4f, 0.4f, 0.1f));
	EXPECT_BITS(Color(1, 1, 1).get_luminance(), 0.2126f + 0.7152f + 0.0722f);

	// The tolerance scales with this colour's channel.
	EXPECT_TRUE(Color(1000, 0, 0).is_equal_approx(Color(1000.005f, 0, 0)));
	// Near zero a relative tolerance would vanish, so a fixed floor takes over: a difference of
	// 0.000005 passes and 0.0001 does not.
	EXPECT_FALSE(Color(0, 0, 0).is_equal_approx(Color(0.0001f, 0, 0)));
	EXPECT_TRUE(Color(0, 0, 0).is_equal_approx(Color(0.000005f, 0, 0)));
	EXPECT_FALSE(Color(0, 0, 0, 1).is_equal_approx(Color(0, 0, 0, 0)));
}

TEST(Color, Blend) {
	const Color under(0.2f, 0.4f, 0.6f, 0.5f);
	EXPECT_COLOR_BITS(under.blend(Color(0.9f, 0.1f, 0.3f, 1.0f)), Color(0.9f, 0.1f, 0.3f, 1.0f));
	// Here the combined alpha is 0, and dividing by it would give NaN; the result is all zeros
	// instead, not the white of the lower layer.
	EXPECT_COLOR_BITS(Color(1, 1, 1, 0).blend(Color(0.5f, 0.5f, 0.5f, 0)), Color(0, 0, 0, 0));
	// Half-transparent white over opaque black.
	EXPECT_TRUE(color_near(Color(0, 0, 0, 1).blend(Color(1, 1, 1, 0.5f)), Color(0.5f, 0.5f, 0.5f, 1), 1e-7));
	// Alpha combines as a + b (1 - a).
	const Color mixed = under.blend(Color(1, 0, 0, 0.5f));
	EXPECT_FLOAT_EQ(mixed.a, 0.75f);
	// The lower red is weighted by its alpha and by what the upper layer lets through, and the sum
	// is divided by the new alpha: (0.05 + 0.5) / 0.75 = 0.733.
	EXPECT_FLOAT_EQ(mixed.r, (0.2f * 0.5f * 0.5f + 0.5f) / 0.75f);
}

// Expected words for one colour. The letters name the channels from the highest bits down, so red
// is the top byte of rgba32 and the lowest of abgr32.
struct PackCase {
	Color color;
	uint32_t rgba32;
	uint32_t argb32;
	uint32_t abgr32;
	uint64_t rgba64;
};

TEST(Color, PackedFormsRoundAndWrap) {
	const float nan = std::nanf("");
	// In the 64-bit form each channel gets 16 bits by the same rule: 0.5 * 65535 = 32767.5 rounds
	// to 0x8000, and 1.5 * 65535 = 98302.5 rounds to 98303 = 0x17FFF, of which 0x7FFF stays.
	const PackCase cases[] = {
		// 127.5 rounds away from zero to 128.
		{ Color(1, 0.5f, 0, 1), 0xFF8000FFu, 0xFFFF8000u, 0xFF0080FFu, 0xFFFF80000000FFFFull },
		// 382.5 rounds to 383, of which 0x7F stays; -25.5 rounds to -26 = 0xE6.
		{ Color(1.5f, 0, 0, 1), 0x7F0000FFu, 0xFF7F0000u, 0xFF00007Fu, 0x7FFF00000000FFFFull },
		{ Color(-0.1f, 0, 0, 1), 0xE60000FFu, 0xFFE60000u, 0xFF0000E6u, 0xE666'0000'0000'FFFFull },
		// NaN packs as 0.
		{ Color(nan, 1, nan, nan), 0x00FF0000u, 0x0000FF00u, 0x0000FF00u, 0x0000FFFF00000000ull },
		{ Color(0.2f, 0.4f, 0.6f, 0.8f), 0x336699CCu, 0xCC336699u, 0xCC996633u, 0x333366669999CCCCull },
	};
	for (const PackCase &c : cases) {
		SCOPED_TRACE(text(String(c.color)));
		EXPECT_EQ(c.color.to_rgba32(), c.rgba32);
		EXPECT_EQ(c.color.to_argb32(), c.argb32);
		EXPECT_EQ(c.color.to_abgr32(), c.abgr32);
		EXPECT_EQ(c.color.to_rgba64(), c.rgba64);
	}
	const Color c(0.2f, 0.4f, 0.6f, 0.8f);
	EXPECT_EQ(c.to_argb64(), 0xCCCC333366669999ull);
	EXPECT_EQ(c.to_abgr64(), 0xCCCC999966663333ull);
	// Huge channels are out of the integer range and pack as 0, like NaN.
	EXPECT_EQ(Color(1e30f, 0, 0, 0).to_rgba32(), 0u);
}

TEST(Color, FromPackedForms) {
	EXPECT_COLOR_BITS(Color::hex(0xFF8000FFu), Color(1, 128 / 255.0f, 0, 1));
	EXPECT_COLOR_BITS(Color::hex64(0xFFFF800000000001ull), Color(1, 32768 / 65535.0f, 0, 1 / 65535.0f));
	EXPECT_COLOR_BITS(Color::from_rgba8(255, 128, 0), Color(1, 128 / 255.0f, 0, 1));
	// No clamping.
	EXPECT_COLOR_BITS(Color::from_rgba8(510, -255, 0, 0), Color(2, -1, 0, 0));
	// Packing and unpacking agree on every 8-bit value.
	for (uint32_t v = 0; v < 256; v++) {
		// v, 255 - v and v ^ 0x5A each run through all 256 bytes, so every channel sees every
		// value, and the channels differ enough to expose a swap. For v = 0 the word is
		// 0x00FF005A.
		const uint32_t packed = (v << 24) | ((255 - v) << 16) | (v << 8) | (v ^ 0x5A);
		ASSERT_EQ(Color::hex(packed).to_rgba32(), packed);
	}

	// Exponent field 24: scale 2^0.
	EXPECT_COLOR_BITS(Color::from_rgbe9995((24u << 27) | (3u << 18) | (2u << 9) | 1u), Color(1, 2, 3, 1));
	// Exponent field 15: scale 2^-9.
	EXPECT_COLOR_BITS(Color::from_rgbe9995((15u << 27) | 511u), Color(511.0f / 512.0f, 0, 0, 1));
	// The extremes of the exponent.
	EXPECT_COLOR_BITS(Color::from_rgbe9995(0u | 1u), Color(std::ldexp(1.0f, -24), 0, 0, 1));
	// With all bits set the exponent field is 31, giving 2^(31 - 24) = 128, and each 9-bit
	// mantissa is 511, so a channel tops out at 65408. The format has no alpha, which is set to 1.
	EXPECT_COLOR_BITS(Color::from_rgbe9995(0xFFFFFFFFu), Color(511.0f * 128.0f, 511.0f * 128.0f, 511.0f * 128.0f, 1));
}

TEST(Color, EightBitChannels) {
	// Unlike the packed forms, the 8-bit getters clamp: -0.2 reads as 0 and 7 as 255 rather than
	// wrapping. The setters further down clamp as well, so 300 stores 1.
	Color c(1, 0.5f, -0.2f, 7.0f);
	EXPECT_EQ(c.get_r8(), 255);
	EXPECT_EQ(c.get_g8(), 128);
	EXPECT_EQ(c.get_b8(), 0);
	EXPECT_EQ(c.get_a8(), 255);
	EXPECT_EQ(Color(std::nanf(""), 0, 0).get_r8(), 0);
	c.set_r8(51);
	c.set_g8(300);
	c.set_b8(-4);
	c.set_a8(0);
	EXPECT_COLOR_BITS(c, Color(51 / 255.0f, 1, 0, 0));
}

TEST(Color, SrgbTransfer) {
	// Below the threshold the curves are linear; the thresholds belong to the curved side.
	const Color low = Color(0.002f, 0.04f, 0.0f, 0.3f);
	// 0.04 lies above the threshold of the linear-to-sRGB curve (about 0.0031) but below that of
	// the reverse curve (about 0.0404), so it takes the power branch here and the straight line in
	// the next check. The expected value takes the power in float and the rest in double, since
	// the bits must match.
	EXPECT_COLOR_BITS(low.linear_to_srgb(), Color(12.92f * 0.002f, (float)(1.055 * (double)std::pow(0.04f, 1.0f / 2.4f) - 0.055), 0, 0.3f));
	EXPECT_COLOR_BITS(low.srgb_to_linear(), Color(0.002f * (1.0f / 12.92f), 0.04f * (1.0f / 12.92f), 0, 0.3f));
	// Mid grey, against the exact curves.
	const Color grey(0.5f, 0.5f, 0.5f, 1);
	EXPECT_NEAR(grey.srgb_to_linear().r, 0.21404114, 1e-6);
	EXPECT_NEAR(grey.linear_to_srgb().r, 0.73535698, 1e-6);
	EXPECT_COLOR_BITS(Color(1, 1, 1, 1).srgb_to_linear(), Color(1, 1, 1, 1));
	EXPECT_NEAR(Color(1, 1, 1, 1).linear_to_srgb().g, 1.0, 1e-6);
	// The round trip lands close to the start.
	for (float v = 0.0f; v <= 1.0f; v += 0.0625f) {
		// A step of 1/16 is exact in binary, so the loop really reaches 1.0 and takes 17 samples.
		EXPECT_NEAR(Color(v, v, v).srgb_to_linear().linear_to_srgb().r, v, 1e-5) << v;
	}
}

struct HsvCase {
	Color color;
	float h;
	float s;
	float v;
};

TEST(Color, HsvComponents) {
	// Hue is a fraction of a turn and comes from the largest channel: for (0.2, 0.4, 0.6) blue
	// leads, so it is (4 + -0.2 / 0.4) / 6 = 0.583. Greys have no spread between channels, where
	// that division would be 0 / 0, and read as hue 0.
	const HsvCase cases[] = {
		{ Color(1, 0, 0), 0, 1, 1 },
		{ Color(0, 1, 0), 1.0f / 3.0f, 1, 1 },
		{ Color(0, 0, 1), 2.0f / 3.0f, 1, 1 },
		// (0 - 0.5) / 1 / 6 + 1.
		{ Color(1, 0, 0.5f), -0.5f / 6.0f + 1.0f, 1, 1 },
		{ Color(0.5f, 0.5f, 0.5f), 0, 0, 0.5f },
		{ Color(0, 0, 0), 0, 0, 0 },
		{ Color(0.2f, 0.4f, 0.6f), (4 + (0.2f - 0.4f) / (0.6f - 0.2f)) / 6.0f, (0.6f - 0.2f) / 0.6f, 0.6f },
	};
	for (const HsvCase &c : cases) {
		SCOPED_TRACE(text(String(c.color)));
		EXPECT_BITS(c.color.get_h(), c.h);
		EXPECT_BITS(c.color.get_s(), c.s);
		EXPECT_BITS(c.color.get_v(), c.v);
	}
}

TEST(Color, FromHsv) {
	struct Case {
		float h;
		Color expected;
	};
	// The hue is scaled to six sectors and wrapped with fmod: 1.5 * 6 = 9 wraps to 3, cyan. fmod
	// keeps the sign, so -0.5 stays at -3 and does not wrap to 3.
	const Case cases[] = {
		{ 0.0f, Color(1, 0, 0) },
		{ 1.0f, Color(1, 0, 0) }, // fmod(6, 6) = 0.
		{ 1.0f / 6.0f, Color(1, 1, 0) },
		{ 0.5f, Color(0, 1, 1) },
		{ 2.0f / 3.0f, Color(0, 0, 1) },
		{ -0.5f, Color(1, 0, 1) }, // Negative sectors take the last case, not the cyan of 0.5.
		{ 1.5f, Color(0, 1, 1) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.h);
		EXPECT_TRUE(color_near(Color::from_hsv(c.h, 1, 1, 1), c.expected, 1e-6));
	}
	// Zero saturation is a grey of the value, whatever the hue; alpha is stored as given.
	EXPECT_COLOR_BITS(Color::from_hsv(0.3f, 0, 0.25f, 2.0f), Color(0.25f, 0.25f, 0.25f, 2.0f));
	EXPECT_COLOR_BITS(Color::from_hsv(0.3f, 1, 1), Color::from_hsv(0.3f, 1, 1, 1.0f));
	// A NaN hue is not a crash: it lands in the last sector.
	const Color from_nan = Color::from_hsv(std::nanf(""), 1, 1);
	// Only red is checked, since in the last sector it is the value itself and does not depend on
	// the hue.
	EXPECT_EQ(from_nan.r, 1.0f);

	// Round trip, and the component setters keep the other two components and alpha.
	const Color c(0.2f, 0.4f, 0.6f, 0.3f);
	EXPECT_TRUE(color_near(Color::from_hsv(c.get_h(), c.get_s(), c.get_v(), c.a), c, 1e-6));
	// A setter rewrites the colour channels, so d is reset from c before each one. With hue 0,
	// value 0.6 and saturation 2/3, red is 0.6 and the others 0.6 * (1 - 2/3) = 0.2.
	Color d = c;
	d.set_h(0.0f);
	EXPECT_TRUE(color_near(d, Color(0.6f, 0.2f, 0.2f, 0.3f), 1e-6));
	d = c;
	d.set_s(0.0f);
	EXPECT_TRUE(color_near(d, Color(0.6f, 0.6f, 0.6f, 0.3f), 1e-6));
	d = c;
	d.set_v(0.3f);
	EXPECT_TRUE(color_near(d, Color(0.1f, 0.2f, 0.3f, 0.3f), 1e-6));
}

// Reference values from an independent double-precision evaluation of the model.
TEST(Color, OkhslFromRgb) {
	struct Case {
		Color color;
		float h;
		float s;
		float l;
	};
	const Case cases[] = {
		{ Color(1, 0, 0), 0.0812052f, 1.0f, 0.5680847f },
		{ Color(0, 1, 0), 0.3958204f, 1.0f, 0.8445290f },
		{ Color(0, 0, 1), 0.7334778f, 1.0f, 0.3665653f },
		{ Color(1, 0.5f, 0), 0.1465993f, 1.0f, 0.6874356f },
		{ Color(0.2f, 0.4f, 0.6f), 0.6956474f, 0.6170652f, 0.4203582f },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(text(String(c.color)));
		EXPECT_NEAR(c.color.get_ok_hsl_h(), c.h, 2e-5);
		EXPECT_NEAR(c.color.get_ok_hsl_s(), c.s, 2e-4);
		EXPECT_NEAR(c.color.get_ok_hsl_l(), c.l, 2e-5);
		EXPECT_LE(c.color.get_ok_hsl_s(), 1.0f); // Clamped, even where the model overshoots.
	}
	// Black has a chroma of exactly 0: hue and saturation are NaN in the model and read as 0.
	EXPECT_BITS(Color(0, 0, 0).get_ok_hsl_s(), 0.0f);
	EXPECT_BITS(Color(0, 0, 0).get_ok_hsl_h(), 0.0f);
	EXPECT_BITS(Color(0, 0, 0).get_ok_hsl_l(), 0.0f);
	EXPECT_NEAR(Color(1, 1, 1).get_ok_hsl_l(), 1.0, 1e-5);
}

TEST(Color, OkhslToRgb) {
	struct Case {
		float h, s, l;
		Color expected;
	};
	const Case cases[] = {
		{ 0.0f, 1.0f, 0.5f, Color(0.8419489f, 0.0f, 0.4449380f) },
		{ 0.25f, 0.5f, 0.7f, Color(0.7524514f, 0.6647112f, 0.4265996f) },
		{ 0.6f, 0.9f, 0.3f, Color(0.0329586f, 0.3072900f, 0.3626834f) },
		{ 0.8f, 0.3f, 0.6f, Color(0.5588883f, 0.5474133f, 0.7043067f) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.h);
		EXPECT_TRUE(color_near(Color::from_ok_hsl(c.h, c.s, c.l), c.expected, 3e-5));
	}
	// Lightness 1 and 0 are white and black for every hue and saturation; alpha is clamped.
	for (float h = -0.5f; h <= 1.5f; h += 0.25f) {
		// from_hsv() stores an alpha of 2 as given, whereas this function limits it to 0 to 1. The
		// hues tried include values outside one turn.
		EXPECT_COLOR_BITS(Color::from_ok_hsl(h, 0.7f, 1.0f, 3.0f), Color(1, 1, 1, 1));
		EXPECT_COLOR_BITS(Color::from_ok_hsl(h, 0.2f, 0.0f, -1.0f), Color(0, 0, 0, 0));
	}
	// Round trip through the setters: one component replaced, the others kept.
	const Color start = Color::from_ok_hsl(0.3f, 0.6f, 0.5f, 0.25f);
	EXPECT_NEAR(start.get_ok_hsl_h(), 0.3, 1e-4);
	EXPECT_NEAR(start.get_ok_hsl_s(), 0.6, 1e-4);
	EXPECT_NEAR(start.get_ok_hsl_l(), 0.5, 1e-4);
	Color c = start;
	// Colours are held as RGB, so the kept hue matches only within a tolerance after the change;
	// alpha is compared exactly.
	c.set_ok_hsl_l(0.7f);
	EXPECT_NEAR(c.get_ok_hsl_h(), 0.3, 1e-4);
	EXPECT_NEAR(c.get_ok_hsl_l(), 0.7, 1e-4);
	EXPECT_EQ(c.a, 0.25f);
}

TEST(Color, TextForm) {
	EXPECT_EQ(text(String(Color(1, 0.5f, 0.25f, 1))), "(1.0, 0.5, 0.25, 1.0)");
	EXPECT_EQ(text(String(Color(0.123456f, -2, 1.0f / 3.0f, 0))), "(0.1235, -2.0, 0.3333, 0.0)");
}

struct HtmlCase {
	const char *code;
	Color color;
};

TEST(Color, HtmlCodes) {
	const HtmlCase cases[] = {
		{ "#F80", Color(1, 8 / 15.0f, 0, 1) },
		{ "F80C", Color(1, 8 / 15.0f, 0, 12 / 15.0f) },
		{ "ff8000", Color(1, 128 / 255.0f, 0, 1) },
		{ "#Ff8000cC", Color(1, 128 / 255.0f, 0, 204 / 255.0f) },
		{ "#000", Color(0, 0, 0, 1) },
		{ "", Color(0, 0, 0, 1) }, // Empty: black, without a report.
	};
	ErrorCapture capture;
	for (const HtmlCase &c : cases) {
		SCOPED_TRACE(c.code);
		EXPECT_COLOR_BITS(Color::html(c.code), c.color);
		// The empty code is the odd one out: html() turns it into black, but html_is_valid()
		// rejects it.
		EXPECT_EQ(Color::html_is_valid(c.code), c.code[0] != 0);
	}
	EXPECT_EQ(capture.count(), 0u);
}

TEST(Color, BadHtmlCodesAreReported) {
	// The condition shows how far parsing got: a wrong number of digits fails before any channel
	// is named, and a bad digit names the first channel it spoils. A lone # is an error although
	// an empty code is not.
	struct Case {
		const char *code;
		const char *condition;
	};
	const Case cases[] = {
		{ "#", "Method/function failed. Returning: Color()" },
		{ "#12345", "Method/function failed. Returning: Color()" },
		{ "123456789", "Method/function failed. Returning: Color()" },
		{ "#1g0000", "Condition \"r < 0.0f\" is true. Returning: Color()" },
		{ "g10000", "Condition \"r < 0.0f\" is true. Returning: Color()" },
		{ "00g000", "Condition \"g < 0.0f\" is true. Returning: Color()" },
		{ "#0000 0", "Condition \"b < 0.0f\" is true. Returning: Color()" },
		{ "#000z", "Condition \"a < 0.0f\" is true. Returning: Color()" },
		{ "#000000-1", "Condition \"a < 0.0f\" is true. Returning: Color()" },
	};
	ErrorCapture capture;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.code);
		capture.clear();
		EXPECT_COLOR_BITS(Color::html(c.code), Color());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, c.condition);
		EXPECT_EQ(capture.last().message, std::string("Invalid color code: ") + c.code + ".");
		EXPECT_FALSE(Color::html_is_valid(c.code));
	}
	// A character outside ASCII is never a digit, even where its low byte looks like one.
	capture.clear();
	// U+0130 has the low byte 0x30, the character 0, so cutting it to a byte would read the valid
	// code 123450. It is the second digit of blue, hence the condition below.
	String wide = "#12345";
	wide += char32_t(0x130);
	EXPECT_FALSE(Color::html_is_valid(wide));
	EXPECT_COLOR_BITS(Color::html(wide), Color());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"b < 0.0f\" is true. Returning: Color()");
	EXPECT_EQ(capture.last().message, "Invalid color code: #12345\xC4\xB0.");

	EXPECT_TRUE(Color::html_is_valid("#ABCDEF"));
	EXPECT_FALSE(Color::html_is_valid("ABCDEFG"));
	EXPECT_FALSE(Color::html_is_valid("##ABC"));
}

TEST(Color, ToHtmlClamps) {
	EXPECT_EQ(text(Color(1, 0.5f, 0, 1).to_html()), "ff8000ff");
	EXPECT_EQ(text(Color(1, 0.5f, 0, 1).to_html(false)), "ff8000");
	EXPECT_EQ(text(Color(2, -1, 0.5f, 1).to_html(false)), "ff0080");
	// 1e30 clamps to ff here, though to_rgba32() packs it as 0; 0.0039 * 255 = 0.99 rounds to 01.
	EXPECT_EQ(text(Color(1e30f, std::nanf(""), 0.0039f, 0.2f).to_html()), "ff000133");
	// Every byte survives the trip through the code.
	for (int v = 0; v < 256; v++) {
		const Color c = rgb8(v, 255 - v, v / 2, v);
		ASSERT_EQ(Color::html(c.to_html()).to_rgba32(), c.to_rgba32()) << v;
	}
}

TEST(Color, NamedColorTable) {
	ASSERT_EQ(Color::get_named_color_count(), 146);
	EXPECT_EQ(text(Color::get_named_color_name(0)), "ALICE_BLUE");
	EXPECT_EQ(text(Color::get_named_color_name(145)), "YELLOW_GREEN");
	EXPECT_COLOR_BITS(Color::get_named_color(0), rgb8(240, 248, 255));
	// Where X11 and CSS disagree about these names, the plain name has the X11 colour and the WEB_
	// name the CSS one.
	EXPECT_COLOR_BITS(Color::named("GRAY"), rgb8(190, 190, 190));
	EXPECT_COLOR_BITS(Color::named("WEB_GRAY"), rgb8(128, 128, 128));
	EXPECT_COLOR_BITS(Color::named("TRANSPARENT"), Color(1, 1, 1, 0));
	EXPECT_COLOR_BITS(Color::named("REBECCA_PURPLE"), rgb8(102, 51, 153));
	EXPECT_COLOR_BITS(Color::named("MAROON"), rgb8(176, 48, 96));
	EXPECT_COLOR_BITS(Color::named("WEB_MAROON"), rgb8(128, 0, 0));

	// Every entry is found under its own name and its index (so no two names collide).
	for (int32_t i = 0; i < Color::get_named_color_count(); i++) {
		// Lookup ignores case and separators, so a new entry that differs from another one only in
		// those would fail here.
		const String name = Color::get_named_color_name(i);
		ASSERT_EQ(Color::lookup_named_color(name), i) << text(name);
		const Color c = Color::get_named_color(i);
		EXPECT_EQ(c.a, text(name) == "TRANSPARENT" ? 0.0f : 1.0f);
	}
}

TEST(Color, NamedColorLookupIgnoresCaseAndSeparators) {
	// The last name has U+0131, a dotless i, whose upper-case form is I. Its literal is split
	// because a hex escape takes in all hex digits that follow, and the C and E of the name would
	// join \xB1.
	const char *alice[] = { "alice blue", "Alice-Blue", "ALICE_BLUE", "aliceblue", "a.l'i c-e_B L U E", "AL\xC4\xB1"
																										"CE BLUE" };
	for (const char *name : alice) {
		EXPECT_EQ(Color::lookup_named_color(String::utf8(name)), 0) << name;
	}
	EXPECT_EQ(Color::lookup_named_color("light-goldenrod"), Color::lookup_named_color("LIGHT_GOLDENROD"));
	EXPECT_EQ(Color::lookup_named_color("LightGoldenRod"), Color::lookup_named_color("LIGHT_GOLDENROD"));
	EXPECT_EQ(Color::lookup_named_color(""), -1);
	EXPECT_EQ(Color::lookup_named_color("alice  blue!"), -1);
	EXPECT_EQ(Color::lookup_named_color("ALICE\tBLUE"), -1);
}

TEST(Color, NamedColorErrors) {
	ErrorCapture capture;
	EXPECT_COLOR_BITS(Color::named("light-goldenrod"), rgb8(250, 250, 210));
	EXPECT_EQ(capture.count(), 0u);

	EXPECT_COLOR_BITS(Color::named("not a colour"), Color());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: Color()");
	EXPECT_EQ(capture.last().message, "Invalid color name: not a colour.");

	// 146 is one past the last entry and -1 one before the first. Getting the colour and getting
	// the name each report, so the capture is cleared between them.
	for (int32_t index : { 146, -1 }) {
		capture.clear();
		EXPECT_COLOR_BITS(Color::get_named_color(index), Color());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Index p_idx = " + std::to_string(index) + " is out of bounds (get_named_color_count() = 146).");
		capture.clear();
		EXPECT_TRUE(Color::get_named_color_name(index).is_empty());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Index p_idx = " + std::to_string(index) + " is out of bounds (get_named_color_count() = 146).");
	}
}

TEST(Color, FromString) {
	ErrorCapture capture;
	// Differs from Color() in every channel, so a returned fallback cannot be taken for the error
	// default.
	const Color fallback(0.1f, 0.2f, 0.3f, 0.4f);
	EXPECT_COLOR_BITS(Color::from_string("Rebecca Purple", fallback), rgb8(102, 51, 153));
	EXPECT_COLOR_BITS(Color::from_string("#F80", fallback), Color(1, 8 / 15.0f, 0, 1));
	// A code wins over a name, and text that is neither gives the default silently.
	EXPECT_COLOR_BITS(Color::from_string("bad", fallback), Color(11 / 15.0f, 10 / 15.0f, 13 / 15.0f));
	// Nothing is reported, although html() reports a code with a wrong number of digits; and the
	// empty text gives the fallback, not the black that html() returns for it.
	EXPECT_COLOR_BITS(Color::from_string("#12", fallback), fallback);
	EXPECT_COLOR_BITS(Color::from_string("", fallback), fallback);
	EXPECT_COLOR_BITS(Color::from_string("no such colour", fallback), fallback);
	// Characters that are no valid text (a lone surrogate, a value past U+10FFFF, U+0000)
	// simply match no name.
	for (const std::u32string &raw : { std::u32string(U"RED") + char32_t(0xd800), std::u32string(1, char32_t(0x110000)), std::u32string(U"R\0ED", 4) }) {
		// The buffer is filled directly, character by character. Its size counts the terminating
		// zero, so it is one more than the text. The third text needs its explicit length of 4, as
		// it would otherwise end at the embedded zero.
		String odd;
		odd.resize(int64_t(raw.size()) + 1);
		for (size_t i = 0; i < raw.size(); i++) {
			odd.ptrw()[i] = raw[i];
		}
		odd.ptrw()[raw.size()] = 0;
		EXPECT_COLOR_BITS(Color::from_string(odd, fallback), fallback);
		EXPECT_EQ(Color::lookup_named_color(odd), -1);
	}
	EXPECT_EQ(capture.count(), 0u);
}

} // namespace
