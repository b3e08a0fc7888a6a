#pragma once
// Color: the engine's RGBA colour, four 32-bit floats in the order r, g, b, a.
//
// Channels are nominally in [0, 1] but nothing limits them: overbright and negative values
// pass through arithmetic unchanged, and only the operations that say so clamp. Arithmetic
// is per channel over all four channels, alpha included (so unary minus is the complement
// 1 - c of every channel, not a negation). The 8-bit and 16-bit packed forms wrap instead
// of clamping, as the renderers' packers do; the HTML code clamps.
//
// Two colour models sit beside RGB: HSV (hue, saturation, value, hue in [0, 1)) and Okhsl,
// the perceptual hue-saturation-lightness model built on the Oklab colour space; the Okhsl
// conversions use the published matrices and fitted polynomials of that model (color.cpp).
//
// The text side lives in color.cpp too: HTML codes ("#F80", "ff8000cc") in both directions,
// and the fixed table of 146 named colours (color_names.inc) with a lookup that ignores case
// and the separators " ", "-", "_", "'" and ".". The lookup map is built once, on first use,
// under the one-time guard of a function-local static, and only read afterwards, so lookups
// are safe from any thread. Everything else is a plain value.

#include "core/math/math_defs.h"

class String;

struct Color {
	union {
		struct {
			float r;
			float g;
			float b;
			float a;
		};
		float components[4];
	};

	// Opaque black.
	constexpr Color() :
		r(0), g(0), b(0), a(1) {}
	constexpr Color(float p_r, float p_g, float p_b, float p_a = 1.0f) :
		r(p_r), g(p_g), b(p_b), a(p_a) {}
	// The colour with another alpha.
	constexpr Color(const Color &p_c, float p_a) :
		r(p_c.r), g(p_c.g), b(p_c.b), a(p_a) {}

	float &operator[](int p_index) { return components[p_index]; }
	const float &operator[](int p_index) const { return components[p_index]; }

	bool operator==(const Color &p_c) const { return r == p_c.r && g == p_c.g && b == p_c.b && a == p_c.a; }
	bool operator!=(const Color &p_c) const { return !(*this == p_c); }
	// Per channel, with this colour's channel as the left operand (whose size scales the tolerance).
	bool is_equal_approx(const Color &p_c) const;

	Color operator+(const Color &p_c) const { return Color(r + p_c.r, g + p_c.g, b + p_c.b, a + p_c.a); }
	Color operator-(const Color &p_c) const { return Color(r - p_c.r, g - p_c.g, b - p_c.b, a - p_c.a); }
	Color operator*(const Color &p_c) const { return Color(r * p_c.r, g * p_c.g, b * p_c.b, a * p_c.a); }
	Color operator/(const Color &p_c) const { return Color(r / p_c.r, g / p_c.g, b / p_c.b, a / p_c.a); }
	Color operator*(float p_s) const { return Color(r * p_s, g * p_s, b * p_s, a * p_s); }
	Color operator/(float p_s) const { return Color(r / p_s, g / p_s, b / p_s, a / p_s); }
	// The complement of every channel, alpha included.
	Color operator-() const { return Color(1.0f - r, 1.0f - g, 1.0f - b, 1.0f - a); }
	Color &operator+=(const Color &p_c) { return *this = *this + p_c; }
	Color &operator-=(const Color &p_c) { return *this = *this - p_c; }
	Color &operator*=(const Color &p_c) { return *this = *this * p_c; }
	Color &operator/=(const Color &p_c) { return *this = *this / p_c; }
	Color &operator*=(float p_s) { return *this = *this * p_s; }
	Color &operator/=(float p_s) { return *this = *this / p_s; }

	// The complement of r, g and b; alpha kept.
	Color inverted() const { return Color(1.0f - r, 1.0f - g, 1.0f - b, a); }
	void invert() { *this = inverted(); }
	Color clamp(const Color &p_min = Color(0, 0, 0, 0), const Color &p_max = Color(1, 1, 1, 1)) const;
	Color lerp(const Color &p_to, float p_weight) const {
		return Color(r + (p_to.r - r) * p_weight, g + (p_to.g - g) * p_weight, b + (p_to.b - b) * p_weight, a + (p_to.a - a) * p_weight);
	}
	// r, g and b scaled toward 0 (darkened) or moved toward 1 (lightened); alpha kept.
	Color darkened(float p_amount) const { return Color(r * (1.0f - p_amount), g * (1.0f - p_amount), b * (1.0f - p_amount), a); }
	Color lightened(float p_amount) const { return Color(r + (1.0f - r) * p_amount, g + (1.0f - g) * p_amount, b + (1.0f - b) * p_amount, a); }
	// This colour as the background with p_over drawn on top ("over" compositing).
	Color blend(const Color &p_over) const;
	// Relative luminance of linear-light r, g, b (Rec. 709 weights).
	float get_luminance() const { return 0.2126f * r + 0.7152f * g + 0.0722f * b; }
	// The sRGB transfer functions on r, g and b; alpha kept.
	Color srgb_to_linear() const;
	Color linear_to_srgb() const;

	// --- Packed integer forms ---------------------------------------------------------------
	// A channel packs as round(c * 255) (or * 65535), halves away from zero, keeping only the
	// low 8 (or 16) bits: values outside [0, 1] wrap, NaN packs as 0.

	uint32_t to_rgba32() const;
	uint32_t to_argb32() const;
	uint32_t to_abgr32() const;
	uint64_t to_rgba64() const;
	uint64_t to_argb64() const;
	uint64_t to_abgr64() const;
	// 0xRRGGBBAA.
	static Color hex(uint32_t p_hex);
	// 0xRRRRGGGGBBBBAAAA.
	static Color hex64(uint64_t p_hex);
	// Each channel divided by 255, unclamped.
	static Color from_rgba8(int64_t p_r8, int64_t p_g8, int64_t p_b8, int64_t p_a8 = 255);
	// Shared-exponent HDR form: 9-bit mantissas r, g, b from the low bits up, a 5-bit exponent
	// with bias 15 on top; alpha 1.
	static Color from_rgbe9995(uint32_t p_rgbe);

	// The 8-bit channel properties: round(c * 255) clamped to [0, 255], and back by / 255.
	int32_t get_r8() const;
	int32_t get_g8() const;
	int32_t get_b8() const;
	int32_t get_a8() const;
	void set_r8(int32_t p_r8);
	void set_g8(int32_t p_g8);
	void set_b8(int32_t p_b8);
	void set_a8(int32_t p_a8);

	// --- HSV ------------------------------------------------------------------------------
	// Hue in [0, 1) (0 for greys), saturation delta / max (0 for black), value max.

	float get_h() const;
	float get_s() const;
	float get_v() const;
	// Alpha is stored as given. A hue of 1 or more wraps; a negative hue is not wrapped and
	// falls into the last sector (magenta to red).
	void set_hsv(float p_h, float p_s, float p_v, float p_alpha = 1.0f);
	static Color from_hsv(float p_h, float p_s, float p_v, float p_alpha = 1.0f);
	// One component replaced, the other two read back from the colour; alpha kept.
	void set_h(float p_h) { set_hsv(p_h, get_s(), get_v(), a); }
	void set_s(float p_s) { set_hsv(get_h(), p_s, get_v(), a); }
	void set_v(float p_v) { set_hsv(get_h(), get_s(), p_v, a); }

	// --- Okhsl ------------------------------------------------------------------------------
	// Read from the sRGB channels, NaN read as 0, clamped to [0, 1].

	float get_ok_hsl_h() const;
	float get_ok_hsl_s() const;
	float get_ok_hsl_l() const;
	// Okhsl to sRGB, then all four channels (alpha included) clamped to [0, 1].
	void set_ok_hsl(float p_h, float p_s, float p_l, float p_alpha = 1.0f);
	static Color from_ok_hsl(float p_h, float p_s, float p_l, float p_alpha = 1.0f);
	void set_ok_hsl_h(float p_h) { set_ok_hsl(p_h, get_ok_hsl_s(), get_ok_hsl_l(), a); }
	void set_ok_hsl_s(float p_s) { set_ok_hsl(get_ok_hsl_h(), p_s, get_ok_hsl_l(), a); }
	void set_ok_hsl_l(float p_l) { set_ok_hsl(get_ok_hsl_h(), get_ok_hsl_s(), p_l, a); }

	// --- Text -----------------------------------------------------------------------------

	// "RRGGBB" or "RRGGBBAA" in lower-case hexadecimal, no "#"; channels clamped to [0, 255].
	String to_html(bool p_alpha = true) const;
	// Parses "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA" (the "#" optional, digits in either
	// case). Empty text gives opaque black silently; a bad length or digit is reported and
	// gives opaque black.
	static Color html(const String &p_rgba);
	// Whether `html` accepts the code without a report (the empty code is not valid).
	static bool html_is_valid(const String &p_color);
	// An HTML code if the text is one, else a named colour, else the default; never reports.
	static Color from_string(const String &p_string, const Color &p_default);

	static int32_t get_named_color_count();
	// Upper case with "_" between words ("ALICE_BLUE"); a bad index is reported, giving "".
	static String get_named_color_name(int32_t p_idx);
	// A bad index is reported, giving opaque black.
	static Color get_named_color(int32_t p_idx);
	// Table index of a name, ignoring case, " ", "-", "_", "'" and "."; -1 when unknown.
	static int32_t lookup_named_color(const String &p_name);
	// The colour of a name; an unknown name is reported and gives opaque black.
	static Color named(const String &p_name);

	// "(r, g, b, a)", each channel with four decimals.
	operator String() const;
};

inline Color operator*(float p_s, const Color &p_c) {
	return p_c * p_s;
}

static_assert(sizeof(Color) == 16, "four packed floats");
