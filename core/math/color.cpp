// Color's conversions: packed integers, the sRGB transfer functions, HSV, Okhsl, HTML codes,
// the named colours and the text form.
//
// Okhsl follows the published construction of the model step by step: sRGB is linearised,
// taken to Oklab (two 3x3 matrices around a cube root), and the chroma is rescaled against
// three reference chromas of the hue and lightness (C_0, C_mid, C_max). C_max comes from the
// gamut cusp (the hue's maximal saturation, a fitted polynomial refined by one Halley step)
// and the intersection of a line with the gamut boundary (one more Halley step); C_mid
// from a fitted estimate of the cusp. Every constant below is the published one, and every
// step is single precision like the published formulas, so the results agree with other
// implementations of the model to the last few bits (the cube roots and powers come from
// the C library).

#include "core/math/color.h"

#include "core/math/math_funcs.h"
#include "core/string/char_utils.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"

#include <cfloat>

#include "core/math/color_names.inc"

namespace {

constexpr int32_t NAMED_COLOR_COUNT = int32_t(sizeof(named_colors) / sizeof(named_colors[0]));
static_assert(NAMED_COLOR_COUNT == 146, "the named-colour table has 146 entries");

// round(c * scale) as a 32-bit integer (NaN and out-of-range values give INT32_MIN, whose
// low bits are 0), of which the caller keeps the low bits: out-of-range channels wrap.
uint32_t packed_channel(float p_c, float p_scale) {
	return (uint32_t)Math::float_to_int32(Math::round(p_c * p_scale));
}

uint32_t channel8(float p_c) {
	return packed_channel(p_c, 255.0f) & 0xFFu;
}

uint64_t channel16(float p_c) {
	return packed_channel(p_c, 65535.0f) & 0xFFFFu;
}

// round(c * 255) clamped to [0, 255], NaN as 0: the clamping byte of the 8-bit properties
// and of the HTML code.
int32_t clamped_byte(float p_c) {
	const float v = Math::round(p_c * 255.0f);
	if (!(v > 0.0f)) {
		return 0;
	}
	return v > 255.0f ? 255 : (int32_t)v;
}

// --- Okhsl ---------------------------------------------------------------------------------

namespace okhsl {

struct Lab {
	float L;
	float a;
	float b;
};

struct RGB {
	float r;
	float g;
	float b;
};

// A lightness and a chroma.
struct LC {
	float L;
	float C;
};

// Saturation-like slopes of the gamut triangle: S = C / L toward black, T = C / (1 - L)
// toward white.
struct ST {
	float S;
	float T;
};

struct Chromas {
	float C_0;
	float C_mid;
	float C_max;
};

constexpr float PI = 3.14159265358979323846f;

// The sRGB transfer pair of the model (note <= on the encoding side).
float transfer(float p_a) {
	return 0.0031308f >= p_a ? 12.92f * p_a : 1.055f * Math::pow(p_a, 0.4166666666666667f) - 0.055f;
}

float transfer_inv(float p_a) {
	return 0.04045f < p_a ? Math::pow((p_a + 0.055f) / 1.055f, 2.4f) : p_a / 12.92f;
}

Lab linear_srgb_to_oklab(const RGB &p_c) {
	const float l = 0.4122214708f * p_c.r + 0.5363325363f * p_c.g + 0.0514459929f * p_c.b;
	const float m = 0.2119034982f * p_c.r + 0.6806995451f * p_c.g + 0.1073969566f * p_c.b;
	const float s = 0.0883024619f * p_c.r + 0.2817188376f * p_c.g + 0.6299787005f * p_c.b;

	const float l_ = ::cbrtf(l);
	const float m_ = ::cbrtf(m);
	const float s_ = ::cbrtf(s);

	return {
		0.2104542553f * l_ + 0.7936177850f * m_ - 0.0040720468f * s_,
		1.9779984951f * l_ - 2.4285922050f * m_ + 0.4505937099f * s_,
		0.0259040371f * l_ + 0.7827717662f * m_ - 0.8086757660f * s_,
	};
}

// The rows of the LMS-to-linear-sRGB matrix, shared by the conversion and the two Halley steps.
constexpr float LMS_TO_R[3] = { 4.0767416621f, -3.3077115913f, 0.2309699292f };
constexpr float LMS_TO_G[3] = { -1.2684380046f, 2.6097574011f, -0.3413193965f };
constexpr float LMS_TO_B[3] = { -0.0041960863f, -0.7034186147f, 1.7076147010f };

// The a and b columns of the Oklab-to-LMS' matrix (L's column is all ones).
constexpr float LAB_A_TO_LMS[3] = { 0.3963377774f, -0.1055613458f, -0.0894841775f };
constexpr float LAB_B_TO_LMS[3] = { 0.2158037573f, -0.0638541728f, -1.2914855480f };

RGB oklab_to_linear_srgb(const Lab &p_c) {
	const float l_ = p_c.L + LAB_A_TO_LMS[0] * p_c.a + LAB_B_TO_LMS[0] * p_c.b;
	const float m_ = p_c.L + LAB_A_TO_LMS[1] * p_c.a + LAB_B_TO_LMS[1] * p_c.b;
	const float s_ = p_c.L + LAB_A_TO_LMS[2] * p_c.a + LAB_B_TO_LMS[2] * p_c.b;

	const float l = l_ * l_ * l_;
	const float m = m_ * m_ * m_;
	const float s = s_ * s_ * s_;

	return {
		LMS_TO_R[0] * l + LMS_TO_R[1] * m + LMS_TO_R[2] * s,
		LMS_TO_G[0] * l + LMS_TO_G[1] * m + LMS_TO_G[2] * s,
		LMS_TO_B[0] * l + LMS_TO_B[1] * m + LMS_TO_B[2] * s,
	};
}

// How l', m', s' change per unit of chroma in the hue direction (a, b): the a and b columns
// of the Oklab-to-LMS' matrix combined.
void lms_direction(float p_a, float p_b, float (&r_k)[3]) {
	for (int i = 0; i < 3; i++) {
		r_k[i] = LAB_A_TO_LMS[i] * p_a + LAB_B_TO_LMS[i] * p_b;
	}
}

// The cubes l, m, s of a point l', m', s' on a line, with their first and second
// derivatives along the line's direction: what a Halley step on a linear-sRGB channel needs.
struct LmsCubes {
	float value[3];
	float d1[3];
	float d2[3];
};

LmsCubes lms_cubes(const float (&p_point)[3], const float (&p_direction)[3]) {
	LmsCubes cubes;
	for (int i = 0; i < 3; i++) {
		const float x = p_point[i];
		const float dx = p_direction[i];
		cubes.value[i] = x * x * x;
		cubes.d1[i] = 3.0f * dx * x * x;
		cubes.d2[i] = 6.0f * dx * dx * x;
	}
	return cubes;
}

// One linear-sRGB channel (row w of the LMS-to-sRGB matrix) minus a target along the line,
// with its first two derivatives.
struct ChannelCurve {
	float value;
	float d1;
	float d2;
};

ChannelCurve channel_curve(const float *p_w, const LmsCubes &p_cubes, float p_target) {
	return {
		p_w[0] * p_cubes.value[0] + p_w[1] * p_cubes.value[1] + p_w[2] * p_cubes.value[2] - p_target,
		p_w[0] * p_cubes.d1[0] + p_w[1] * p_cubes.d1[1] + p_w[2] * p_cubes.d1[2],
		p_w[0] * p_cubes.d2[0] + p_w[1] * p_cubes.d2[1] + p_w[2] * p_cubes.d2[2],
	};
}

// The largest saturation S = C / L of the hue (a, b), a unit vector, inside sRGB: where the
// first of r, g, b reaches 0. A fitted polynomial per limiting channel, then one Halley step
// on that channel.
float compute_max_saturation(float p_a, float p_b) {
	float k0, k1, k2, k3, k4;
	const float *w;
	if (-1.88170328f * p_a - 0.80936493f * p_b > 1) {
		// Red reaches 0 first.
		k0 = 1.19086277f;
		k1 = 1.76576728f;
		k2 = 0.59662641f;
		k3 = 0.75515197f;
		k4 = 0.56771245f;
		w = LMS_TO_R;
	} else if (1.81444104f * p_a - 1.19445276f * p_b > 1) {
		// Green.
		k0 = 0.73956515f;
		k1 = -0.45954404f;
		k2 = 0.08285427f;
		k3 = 0.12541070f;
		k4 = 0.14503204f;
		w = LMS_TO_G;
	} else {
		// Blue.
		k0 = 1.35733652f;
		k1 = -0.00915799f;
		k2 = -1.15130210f;
		k3 = -0.50559606f;
		k4 = 0.00692167f;
		w = LMS_TO_B;
	}

	float S = k0 + k1 * p_a + k2 * p_b + k3 * p_a * p_a + k4 * p_a * p_b;

	// The line from white (1, 0, 0) in the hue's direction, at saturation S.
	float direction[3];
	lms_direction(p_a, p_b, direction);
	const float point[3] = { 1.0f + S * direction[0], 1.0f + S * direction[1], 1.0f + S * direction[2] };
	const ChannelCurve f = channel_curve(w, lms_cubes(point, direction), 0.0f);
	return S - f.value * f.d1 / (f.d1 * f.d1 - 0.5f * f.value * f.d2);
}

// The cusp of the hue's gamut triangle: the lightness and chroma of its most saturated colour.
LC find_cusp(float p_a, float p_b) {
	const float S_cusp = compute_max_saturation(p_a, p_b);
	const RGB rgb_at_max = oklab_to_linear_srgb({ 1, S_cusp * p_a, S_cusp * p_b });
	const float L_cusp = ::cbrtf(1.0f / MAX(MAX(rgb_at_max.r, rgb_at_max.g), rgb_at_max.b));
	return { L_cusp, L_cusp * S_cusp };
}

// The Halley correction of t toward channel = 1, or FLT_MAX when the step points away.
float halley_toward_one(const float *p_w, const LmsCubes &p_cubes) {
	const ChannelCurve v = channel_curve(p_w, p_cubes, 1.0f);
	const float u = v.d1 / (v.d1 * v.d1 - 0.5f * v.value * v.d2);
	return u >= 0.0f ? -v.value * u : FLT_MAX;
}

// Where the line L = L0 (1 - t) + t L1, C = t C1 leaves the gamut of the hue (a, b): the
// lower half of the triangle is exact, the upper (curved) half takes one Halley step.
float find_gamut_intersection(float p_a, float p_b, float p_L1, float p_C1, float p_L0, const LC &p_cusp) {
	if (((p_L1 - p_L0) * p_cusp.C - (p_cusp.L - p_L0) * p_C1) <= 0.0f) {
		return p_cusp.C * p_L0 / (p_C1 * p_cusp.L + p_cusp.C * (p_L0 - p_L1));
	}

	float t = p_cusp.C * (p_L0 - 1.0f) / (p_C1 * (p_cusp.L - 1.0f) + p_cusp.C * (p_L0 - p_L1));

	const float dL = p_L1 - p_L0;
	const float dC = p_C1;
	float k[3];
	lms_direction(p_a, p_b, k);
	const float direction[3] = { dL + dC * k[0], dL + dC * k[1], dL + dC * k[2] };

	const float L = p_L0 * (1.0f - t) + t * p_L1;
	const float C = t * p_C1;
	const float point[3] = { L + C * k[0], L + C * k[1], L + C * k[2] };
	const LmsCubes cubes = lms_cubes(point, direction);

	const float t_r = halley_toward_one(LMS_TO_R, cubes);
	const float t_g = halley_toward_one(LMS_TO_G, cubes);
	const float t_b = halley_toward_one(LMS_TO_B, cubes);

	t += MIN(t_r, MIN(t_g, t_b));
	return t;
}

// The lightness estimate Lr of the model and its inverse.
constexpr float TOE_K1 = 0.206f;
constexpr float TOE_K2 = 0.03f;
constexpr float TOE_K3 = (1.0f + TOE_K1) / (1.0f + TOE_K2);

float toe(float p_x) {
	return 0.5f * (TOE_K3 * p_x - TOE_K1 + Math::sqrt((TOE_K3 * p_x - TOE_K1) * (TOE_K3 * p_x - TOE_K1) + 4 * TOE_K2 * TOE_K3 * p_x));
}

float toe_inv(float p_x) {
	return (p_x * p_x + TOE_K1 * p_x) / (TOE_K3 * (p_x + TOE_K2));
}

ST to_st(const LC &p_cusp) {
	return { p_cusp.C / p_cusp.L, p_cusp.C / (1 - p_cusp.L) };
}

// A smooth fitted estimate of the cusp's slopes, kept below the true ones.
ST get_st_mid(float p_a, float p_b) {
	const float S = 0.11516993f + 1.0f / (7.44778970f + 4.15901240f * p_b + p_a * (-2.19557347f + 1.75198401f * p_b + p_a * (-2.13704948f - 10.02301043f * p_b + p_a * (-4.24894561f + 5.38770819f * p_b + 4.69891013f * p_a))));
	const float T = 0.11239642f + 1.0f / (1.61320320f - 0.68124379f * p_b + p_a * (0.40370612f + 0.90148123f * p_b + p_a * (-0.27087943f + 0.61223990f * p_b + p_a * (0.00299215f - 0.45399568f * p_b - 0.14661872f * p_a))));
	return { S, T };
}

Chromas get_chromas(float p_L, float p_a, float p_b) {
	const LC cusp = find_cusp(p_a, p_b);
	const float C_max = find_gamut_intersection(p_a, p_b, p_L, 1, p_L, cusp);
	const ST st_max = to_st(cusp);

	// Compensates for the curved upper part of the gamut.
	const float k = C_max / MIN(p_L * st_max.S, (1 - p_L) * st_max.T);

	// Soft minima of the triangle's two edges, instead of the sharp corner.
	const ST st_mid = get_st_mid(p_a, p_b);
	const float C_a = p_L * st_mid.S;
	const float C_b = (1.0f - p_L) * st_mid.T;
	const float C_mid = 0.9f * k * Math::sqrt(Math::sqrt(1.0f / (1.0f / (C_a * C_a * C_a * C_a) + 1.0f / (C_b * C_b * C_b * C_b))));

	// The same for C_0 with slopes independent of the hue.
	const float C_a0 = p_L * 0.4f;
	const float C_b0 = (1.0f - p_L) * 0.8f;
	const float C_0 = Math::sqrt(1.0f / (1.0f / (C_a0 * C_a0) + 1.0f / (C_b0 * C_b0)));

	return { C_0, C_mid, C_max };
}

constexpr float MID = 0.8f;
constexpr float MID_INV = 1.25f;

RGB okhsl_to_srgb(float p_h, float p_s, float p_l) {
	if (p_l == 1.0f) {
		return { 1.0f, 1.0f, 1.0f };
	} else if (p_l == 0.0f) {
		return { 0.0f, 0.0f, 0.0f };
	}

	const float a_ = Math::cos(2.0f * PI * p_h);
	const float b_ = Math::sin(2.0f * PI * p_h);
	const float L = toe_inv(p_l);

	const Chromas cs = get_chromas(L, a_, b_);

	float C;
	if (p_s < MID) {
		const float t = MID_INV * p_s;
		const float k_1 = MID * cs.C_0;
		const float k_2 = 1.0f - k_1 / cs.C_mid;
		C = t * k_1 / (1.0f - k_2 * t);
	} else {
		const float t = (p_s - MID) / (1 - MID);
		const float k_0 = cs.C_mid;
		const float k_1 = (1.0f - MID) * cs.C_mid * cs.C_mid * MID_INV * MID_INV / cs.C_0;
		const float k_2 = 1.0f - k_1 / (cs.C_max - cs.C_mid);
		C = k_0 + t * k_1 / (1.0f - k_2 * t);
	}

	const RGB rgb = oklab_to_linear_srgb({ L, C * a_, C * b_ });
	return { transfer(rgb.r), transfer(rgb.g), transfer(rgb.b) };
}

// Hue, saturation, lightness. A chroma of exactly 0 (greys) makes the hue direction and so
// the saturation NaN; the callers read NaN as 0.
void srgb_to_okhsl(const RGB &p_rgb, float &r_h, float &r_s, float &r_l) {
	const Lab lab = linear_srgb_to_oklab({ transfer_inv(p_rgb.r), transfer_inv(p_rgb.g), transfer_inv(p_rgb.b) });

	const float C = Math::sqrt(lab.a * lab.a + lab.b * lab.b);
	const float a_ = lab.a / C;
	const float b_ = lab.b / C;

	const float L = lab.L;
	r_h = 0.5f + 0.5f * Math::atan2(-lab.b, -lab.a) / PI;

	const Chromas cs = get_chromas(L, a_, b_);

	if (C < cs.C_mid) {
		const float k_1 = MID * cs.C_0;
		const float k_2 = 1.0f - k_1 / cs.C_mid;
		const float t = C / (k_1 + k_2 * C);
		r_s = t * MID;
	} else {
		const float k_0 = cs.C_mid;
		const float k_1 = (1.0f - MID) * cs.C_mid * cs.C_mid * MID_INV * MID_INV / cs.C_0;
		const float k_2 = 1.0f - k_1 / (cs.C_max - cs.C_mid);
		const float t = (C - k_0) / (k_1 + k_2 * (C - k_0));
		r_s = MID + (1.0f - MID) * t;
	}

	r_l = toe(L);
}

// One Okhsl component of a colour as the getters report it.
float read_component(float p_value) {
	if (Math::is_nan(p_value)) {
		return 0.0f;
	}
	return CLAMP(p_value, 0.0f, 1.0f);
}

} // namespace okhsl

// --- HTML codes ------------------------------------------------------------------------------

// A one-digit channel: digit / 15, negative for a bad digit.
float parse_channel4(const char32_t *p_digits) {
	return float(hex_digit_value(p_digits[0])) / 15.0f;
}

// A two-digit channel: (16 first + second) / 255, negative when either digit is bad.
float parse_channel8(const char32_t *p_digits) {
	const int32_t high = hex_digit_value(p_digits[0]);
	const int32_t low = hex_digit_value(p_digits[1]);
	if (high < 0 || low < 0) {
		return -1.0f;
	}
	return float(high * 16 + low) / 255.0f;
}

void append_hex_byte(String &r_text, int32_t p_byte) {
	static const char digits[] = "0123456789abcdef";
	r_text += char32_t(digits[p_byte >> 4]);
	r_text += char32_t(digits[p_byte & 15]);
}

// --- Named colours ------------------------------------------------------------------------------

// The key of a name: without " ", "-", "_", "'" and ".", upper-cased character by character
// (the simple Unicode case mapping of String's upper-casing).
// Written in place rather than appended: appending checks each character and reports
// surrogates and values past U+10FFFF, which a name merely fails to match.
String normalized_color_name(const String &p_name) {
	const char32_t *chars = p_name.get_data();
	const String::Size length = p_name.length();
	String key;
	if (length == 0 || key.resize(length + 1) != OK) {
		return String();
	}
	char32_t *out = key.ptrw();
	String::Size written = 0;
	for (String::Size i = 0; i < length; i++) {
		const char32_t c = chars[i];
		if (c == ' ' || c == '-' || c == '_' || c == '\'' || c == '.') {
			continue;
		}
		out[written++] = char_to_upper(c);
	}
	out[written] = 0;
	key.resize(written + 1);
	return written == 0 ? String() : key;
}

typedef HashMap<String, int32_t> NamedColorMap;

// Built by the first caller under the one-time guard of the static; read-only afterwards.
const NamedColorMap &named_color_map() {
	static const NamedColorMap map = []() {
		NamedColorMap built;
		for (int32_t i = 0; i < NAMED_COLOR_COUNT; i++) {
			built.insert(normalized_color_name(String(named_colors[i].name)), i);
		}
		return built;
	}();
	return map;
}

} // namespace

bool Color::is_equal_approx(const Color &p_c) const {
	return Math::is_equal_approx(r, p_c.r) && Math::is_equal_approx(g, p_c.g) && Math::is_equal_approx(b, p_c.b) && Math::is_equal_approx(a, p_c.a);
}

Color Color::clamp(const Color &p_min, const Color &p_max) const {
	Color result;
	for (int i = 0; i < 4; i++) {
		result[i] = components[i] < p_min[i] ? p_min[i] : (components[i] > p_max[i] ? p_max[i] : components[i]);
	}
	return result;
}

Color Color::blend(const Color &p_over) const {
	const float k = 1.0f - p_over.a;
	const float alpha = a * k + p_over.a;
	if (alpha == 0.0f) {
		return Color(0, 0, 0, 0);
	}
	return Color((r * a * k + p_over.r * p_over.a) / alpha,
			(g * a * k + p_over.g * p_over.a) / alpha,
			(b * a * k + p_over.b * p_over.a) / alpha,
			alpha);
}

Color Color::srgb_to_linear() const {
	Color result = *this;
	for (int i = 0; i < 3; i++) {
		const float c = components[i];
		result[i] = c < 0.04045f ? c * (1.0f / 12.92f) : Math::pow((float)((c + 0.055) * (1.0 / (1.0 + 0.055))), 2.4f);
	}
	return result;
}

Color Color::linear_to_srgb() const {
	Color result = *this;
	for (int i = 0; i < 3; i++) {
		const float c = components[i];
		result[i] = c < 0.0031308f ? 12.92f * c : (float)((1.0 + 0.055) * (double)Math::pow(c, 1.0f / 2.4f) - 0.055);
	}
	return result;
}

uint32_t Color::to_rgba32() const {
	return (channel8(r) << 24) | (channel8(g) << 16) | (channel8(b) << 8) | channel8(a);
}

uint32_t Color::to_argb32() const {
	return (channel8(a) << 24) | (channel8(r) << 16) | (channel8(g) << 8) | channel8(b);
}

uint32_t Color::to_abgr32() const {
	return (channel8(a) << 24) | (channel8(b) << 16) | (channel8(g) << 8) | channel8(r);
}

uint64_t Color::to_rgba64() const {
	return (channel16(r) << 48) | (channel16(g) << 32) | (channel16(b) << 16) | channel16(a);
}

uint64_t Color::to_argb64() const {
	return (channel16(a) << 48) | (channel16(r) << 32) | (channel16(g) << 16) | channel16(b);
}

uint64_t Color::to_abgr64() const {
	return (channel16(a) << 48) | (channel16(b) << 32) | (channel16(g) << 16) | channel16(r);
}

Color Color::hex(uint32_t p_hex) {
	return Color(float(p_hex >> 24) / 255.0f, float((p_hex >> 16) & 0xFF) / 255.0f, float((p_hex >> 8) & 0xFF) / 255.0f, float(p_hex & 0xFF) / 255.0f);
}

Color Color::hex64(uint64_t p_hex) {
	return Color(float(p_hex >> 48) / 65535.0f, float((p_hex >> 32) & 0xFFFF) / 65535.0f, float((p_hex >> 16) & 0xFFFF) / 65535.0f, float(p_hex & 0xFFFF) / 65535.0f);
}

Color Color::from_rgba8(int64_t p_r8, int64_t p_g8, int64_t p_b8, int64_t p_a8) {
	return Color(float(p_r8) / 255.0f, float(p_g8) / 255.0f, float(p_b8) / 255.0f, float(p_a8) / 255.0f);
}

Color Color::from_rgbe9995(uint32_t p_rgbe) {
	// 2^(e - 15 - 9), exactly: the exponent is at most 31, so this never leaves the normal range.
	const float scale = ::ldexpf(1.0f, int32_t(p_rgbe >> 27) - 15 - 9);
	return Color(float(p_rgbe & 0x1FF) * scale, float((p_rgbe >> 9) & 0x1FF) * scale, float((p_rgbe >> 18) & 0x1FF) * scale, 1.0f);
}

int32_t Color::get_r8() const {
	return clamped_byte(r);
}

int32_t Color::get_g8() const {
	return clamped_byte(g);
}

int32_t Color::get_b8() const {
	return clamped_byte(b);
}

int32_t Color::get_a8() const {
	return clamped_byte(a);
}

void Color::set_r8(int32_t p_r8) {
	r = float(CLAMP(p_r8, 0, 255)) / 255.0f;
}

void Color::set_g8(int32_t p_g8) {
	g = float(CLAMP(p_g8, 0, 255)) / 255.0f;
}

void Color::set_b8(int32_t p_b8) {
	b = float(CLAMP(p_b8, 0, 255)) / 255.0f;
}

void Color::set_a8(int32_t p_a8) {
	a = float(CLAMP(p_a8, 0, 255)) / 255.0f;
}

float Color::get_h() const {
	const float min = MIN(MIN(r, g), b);
	const float max = MAX(MAX(r, g), b);
	const float delta = max - min;
	if (delta == 0.0f) {
		return 0.0f;
	}
	float h;
	if (r == max) {
		h = (g - b) / delta;
	} else if (g == max) {
		h = 2 + (b - r) / delta;
	} else {
		h = 4 + (r - g) / delta;
	}
	h /= 6.0f;
	if (h < 0.0f) {
		h += 1.0f;
	}
	return h;
}

float Color::get_s() const {
	const float min = MIN(MIN(r, g), b);
	const float max = MAX(MAX(r, g), b);
	const float delta = max - min;
	return (max != 0.0f) ? (delta / max) : 0.0f;
}

float Color::get_v() const {
	return MAX(MAX(r, g), b);
}

void Color::set_hsv(float p_h, float p_s, float p_v, float p_alpha) {
	a = p_alpha;
	if (p_s == 0.0f) {
		r = g = b = p_v;
		return;
	}
	const float sector_h = Math::fmod(p_h * 6.0f, 6.0f);
	const float sector_floor = Math::floor(sector_h);
	// NaN and huge hues fall into the last case with every negative sector.
	const int32_t sector = Math::float_to_int32(sector_floor);
	const float f = sector_h - sector_floor;
	const float p = p_v * (1.0f - p_s);
	const float q = p_v * (1.0f - p_s * f);
	const float t = p_v * (1.0f - p_s * (1.0f - f));
	switch (sector) {
		case 0:
			r = p_v;
			g = t;
			b = p;
			break;
		case 1:
			r = q;
			g = p_v;
			b = p;
			break;
		case 2:
			r = p;
			g = p_v;
			b = t;
			break;
		case 3:
			r = p;
			g = q;
			b = p_v;
			break;
		case 4:
			r = t;
			g = p;
			b = p_v;
			break;
		default:
			r = p_v;
			g = p;
			b = q;
			break;
	}
}

Color Color::from_hsv(float p_h, float p_s, float p_v, float p_alpha) {
	Color c;
	c.set_hsv(p_h, p_s, p_v, p_alpha);
	return c;
}

float Color::get_ok_hsl_h() const {
	float h, s, l;
	okhsl::srgb_to_okhsl({ r, g, b }, h, s, l);
	return okhsl::read_component(h);
}

float Color::get_ok_hsl_s() const {
	float h, s, l;
	okhsl::srgb_to_okhsl({ r, g, b }, h, s, l);
	return okhsl::read_component(s);
}

float Color::get_ok_hsl_l() const {
	float h, s, l;
	okhsl::srgb_to_okhsl({ r, g, b }, h, s, l);
	return okhsl::read_component(l);
}

void Color::set_ok_hsl(float p_h, float p_s, float p_l, float p_alpha) {
	const okhsl::RGB rgb = okhsl::okhsl_to_srgb(p_h, p_s, p_l);
	*this = Color(rgb.r, rgb.g, rgb.b, p_alpha).clamp();
}

Color Color::from_ok_hsl(float p_h, float p_s, float p_l, float p_alpha) {
	Color c;
	c.set_ok_hsl(p_h, p_s, p_l, p_alpha);
	return c;
}

String Color::to_html(bool p_alpha) const {
	String text;
	append_hex_byte(text, clamped_byte(r));
	append_hex_byte(text, clamped_byte(g));
	append_hex_byte(text, clamped_byte(b));
	if (p_alpha) {
		append_hex_byte(text, clamped_byte(a));
	}
	return text;
}

Color Color::html(const String &p_rgba) {
	const String::Size full_length = p_rgba.length();
	if (full_length == 0) {
		return Color();
	}
	const char32_t *digits = p_rgba.get_data();
	String::Size length = full_length;
	if (digits[0] == '#') {
		digits++;
		length--;
	}

	float r, g, b, a = 1.0f;
	switch (length) {
		case 3:
		case 4:
			r = parse_channel4(digits + 0);
			g = parse_channel4(digits + 1);
			b = parse_channel4(digits + 2);
			if (length == 4) {
				a = parse_channel4(digits + 3);
			}
			break;
		case 6:
		case 8:
			r = parse_channel8(digits + 0);
			g = parse_channel8(digits + 2);
			b = parse_channel8(digits + 4);
			if (length == 8) {
				a = parse_channel8(digits + 6);
			}
			break;
		default:
			ERR_FAIL_V_MSG(Color(), "Invalid color code: " + p_rgba + ".");
	}

	ERR_FAIL_COND_V_MSG(r < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");
	ERR_FAIL_COND_V_MSG(g < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");
	ERR_FAIL_COND_V_MSG(b < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");
	ERR_FAIL_COND_V_MSG(a < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");
	return Color(r, g, b, a);
}

bool Color::html_is_valid(const String &p_color) {
	String::Size length = p_color.length();
	if (length == 0) {
		return false;
	}
	const char32_t *digits = p_color.get_data();
	if (digits[0] == '#') {
		digits++;
		length--;
	}
	if (length != 3 && length != 4 && length != 6 && length != 8) {
		return false;
	}
	for (String::Size i = 0; i < length; i++) {
		if (hex_digit_value(digits[i]) < 0) {
			return false;
		}
	}
	return true;
}

Color Color::from_string(const String &p_string, const Color &p_default) {
	if (html_is_valid(p_string)) {
		return html(p_string);
	}
	const int32_t index = lookup_named_color(p_string);
	return index >= 0 ? named_colors[index].color : p_default;
}

int32_t Color::get_named_color_count() {
	return NAMED_COLOR_COUNT;
}

String Color::get_named_color_name(int32_t p_idx) {
	ERR_FAIL_INDEX_V(p_idx, get_named_color_count(), String());
	return String(named_colors[p_idx].name);
}

Color Color::get_named_color(int32_t p_idx) {
	ERR_FAIL_INDEX_V(p_idx, get_named_color_count(), Color());
	return named_colors[p_idx].color;
}

int32_t Color::lookup_named_color(const String &p_name) {
	const NamedColorMap &map = named_color_map();
	const int32_t *index = map.getptr(normalized_color_name(p_name));
	return index ? *index : -1;
}

Color Color::named(const String &p_name) {
	const int32_t index = lookup_named_color(p_name);
	if (index == -1) {
		ERR_FAIL_V_MSG(Color(), "Invalid color name: " + p_name + ".");
	}
	return named_colors[index].color;
}

Color::operator String() const {
	return "(" + String::num(r, 4) + ", " + String::num(g, 4) + ", " + String::num(b, 4) + ", " + String::num(a, 4) + ")";
}
