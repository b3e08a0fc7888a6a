#pragma once
// The field codes of packed mesh surfaces, shared by the packer, the unpacker and their
// tests: 16- and 8-bit fractions, octahedral normals and tangents, and the compressed
// tangent frame (one octahedral axis plus an angle whose side of one half carries the
// binormal sign). Writers and readers must agree bit for bit, so both use only these.

#include "core/math/basis.h"
#include "core/math/math_defs.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"

#include <cstdint>
#include <cstring>

namespace rendering_server_surface_internal {

// A fraction as 16 bits: [0, 1] scaled and truncated. NaN and negatives store 0, so a
// bad value never reaches an out-of-range float-to-integer conversion.
inline uint16_t q16(float p_value) {
	const float scaled = p_value * 65535.0f;
	if (!(scaled > 0.0f)) {
		return 0;
	}
	return scaled >= 65535.0f ? uint16_t(65535) : uint16_t(scaled);
}
inline uint16_t q16d(double p_value) {
	const double scaled = p_value * 65535.0;
	if (!(scaled > 0.0)) {
		return 0;
	}
	return scaled >= 65535.0 ? uint16_t(65535) : uint16_t(scaled);
}
inline uint8_t q8d(double p_value) {
	const double scaled = p_value * 255.0;
	if (!(scaled > 0.0)) {
		return 0;
	}
	return scaled >= 255.0 ? uint8_t(255) : uint8_t(scaled);
}
inline float d16(uint16_t p_code) {
	return float(double(p_code) / 65535.0);
}
inline float d8(uint8_t p_code) {
	return float(double(p_code) / 255.0);
}

// Little-endian stores and loads at a byte pointer (the streams carry no alignment).
inline void put_u16(uint8_t *p_dst, uint16_t p_value) {
	p_dst[0] = uint8_t(p_value);
	p_dst[1] = uint8_t(p_value >> 8);
}
inline void put_u32(uint8_t *p_dst, uint32_t p_value) {
	for (int i = 0; i < 4; i++) {
		p_dst[i] = uint8_t(p_value >> (8 * i));
	}
}
inline void put_f32(uint8_t *p_dst, float p_value) {
	uint32_t bits;
	memcpy(&bits, &p_value, 4);
	put_u32(p_dst, bits);
}
inline uint16_t get_u16(const uint8_t *p_src) {
	return uint16_t(p_src[0] | (p_src[1] << 8));
}
inline uint32_t get_u32(const uint8_t *p_src) {
	return uint32_t(p_src[0]) | (uint32_t(p_src[1]) << 8) | (uint32_t(p_src[2]) << 16) | (uint32_t(p_src[3]) << 24);
}
inline float get_f32(const uint8_t *p_src) {
	const uint32_t bits = get_u32(p_src);
	float value;
	memcpy(&value, &bits, 4);
	return value;
}

// A unit direction as two 16-bit octahedral codes, u in the low half.
inline uint32_t encode_normal(const Vector3 &p_normal) {
	const Vector2 oct = p_normal.octahedron_encode();
	return uint32_t(q16(oct.x)) | (uint32_t(q16(oct.y)) << 16);
}
inline Vector3 decode_normal(uint32_t p_code) {
	return Vector3::octahedron_decode(Vector2(d16(uint16_t(p_code)), d16(uint16_t(p_code >> 16))));
}

// A tangent with its binormal sign folded into v.
inline uint32_t encode_tangent(const Vector3 &p_tangent, float p_sign) {
	const Vector2 oct = p_tangent.octahedron_encode_with_sign(p_sign);
	uint16_t u = q16(oct.x);
	const uint16_t v = q16(oct.y);
	// Both codes stand for the same folded direction; writers emit only the second, so
	// that readers comparing codes see one form.
	if (u == 0 && v == 65535) {
		u = 65535;
	}
	return uint32_t(u) | (uint32_t(v) << 16);
}
inline Vector3 decode_tangent(uint32_t p_code, float *r_sign) {
	return Vector3::octahedron_decode_with_sign(Vector2(d16(uint16_t(p_code)), d16(uint16_t(p_code >> 16))), r_sign);
}

// The tangent that a surface without one gets from its normal: any vector perpendicular
// to it, chosen without branches so that neighbouring normals give neighbouring tangents.
inline Vector3 tangent_from_normal(const Vector3 &p_normal) {
	return Vector3(p_normal.z, -p_normal.x, p_normal.y).cross(p_normal.normalized()).normalized();
}

// The frame (normal, tangent, sign) as the rotation taking the unit axes onto it: the axis
// as an octahedral code and the angle in [0, pi] mapped into one half of [0, 1] by sign.
inline void tangent_frame_to_axis_angle(const Vector3 &p_normal, const Vector3 &p_tangent, float p_sign,
		Vector2 &r_axis_oct, float &r_angle_code) {
	const Vector3 n = p_normal.normalized();
	const Vector3 t = p_tangent.normalized();
	const Vector3 b = n.cross(t).normalized();
	const Basis frame(t.x, t.y, t.z, b.x, b.y, b.z, n.x, n.y, n.z);
	Vector3 axis;
	real_t angle;
	frame.get_axis_angle(axis, angle);
	r_axis_oct = axis.octahedron_encode();
	const double pi = 3.141592653589793;
	double code;
	if (p_sign < 0.0f) {
		code = (1.0 - double(angle) / pi) * 0.5;
		code = code < 0.0 ? 0.0 : (code > 0.49999 ? 0.49999 : code);
	} else {
		code = double(angle) / pi * 0.5 + 0.5;
		code = code < 0.500008 ? 0.500008 : (code > 1.0 ? 1.0 : code);
	}
	r_angle_code = float(code);
}
inline void axis_angle_to_tangent_frame(const Vector3 &p_axis, float p_angle_code, Vector3 &r_normal,
		Vector3 &r_tangent, float &r_sign) {
	r_sign = p_angle_code > 0.5f ? 1.0f : -1.0f;
	const float angle = Math::abs(p_angle_code * 2.0f - 1.0f) * float(Math_PI);
	const Basis frame(p_axis, angle);
	r_tangent = frame.rows[0];
	r_normal = frame.rows[2];
}

} // namespace rendering_server_surface_internal
