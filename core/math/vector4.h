/*
 * Stores four real_t components as one 16-byte value and provides arithmetic, ordering, rounding
 * and length operations on it. The operators and the rounding and interpolating methods return new
 * vectors, while normalize, the compound assignments and the non-const index operator change the
 * object in place. Components can be reached by name or by index through a union, and the
 * per-component loops rely on that. Scalar variants spread their argument over four components and
 * call the vector variant, so both follow one rule. The length and distance methods all reduce to
 * dot.
 */
#pragma once
// Vector4: four 32-bit floats, for packed values and homogeneous coordinates.
//
// Same rules as Vector3: single-precision formulas, a zero squared length normalizes to
// the zero vector.

#include "core/math/math_funcs.h"
#include "core/math/vector4i.h"

class String;

struct Vector4 {
	static constexpr int AXIS_COUNT = 4;
	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
		AXIS_W,
	};

	// The named members and coord share the same 16 bytes, so coord[2] is z. The constexpr
	// constructors initialize the named struct, which makes it the active member: a constant
	// expression can read x but not coord[0].
	union {
		struct {
			real_t x;
			real_t y;
			real_t z;
			real_t w;
		};
		real_t coord[4];
	};

	constexpr Vector4() :
		x(0), y(0), z(0), w(0) {}
	constexpr Vector4(real_t p_x, real_t p_y, real_t p_z, real_t p_w) :
		x(p_x), y(p_y), z(p_z), w(p_w) {}
	// Explicit because the conversion can lose precision: a float holds every integer only up to
	// 2^24, so 16777217 becomes 16777216.
	explicit Vector4(const Vector4i &p_v) :
		x((real_t)p_v.x), y((real_t)p_v.y), z((real_t)p_v.z), w((real_t)p_v.w) {}
	// Each component truncated toward zero; NaN and out-of-range values give INT32_MIN.
	explicit operator Vector4i() const {
		return Vector4i(Math::float_to_int32(x), Math::float_to_int32(y), Math::float_to_int32(z), Math::float_to_int32(w));
	}

	// The index is used as it is, so p_axis must be 0 to 3.
	real_t &operator[](int p_axis) { return coord[p_axis]; }
	const real_t &operator[](int p_axis) const { return coord[p_axis]; }

	Vector4 operator+(const Vector4 &p_v) const { return Vector4(x + p_v.x, y + p_v.y, z + p_v.z, w + p_v.w); }
	Vector4 operator-(const Vector4 &p_v) const { return Vector4(x - p_v.x, y - p_v.y, z - p_v.z, w - p_v.w); }
	Vector4 operator*(const Vector4 &p_v) const { return Vector4(x * p_v.x, y * p_v.y, z * p_v.z, w * p_v.w); }
	// Plain float division per component: a zero divisor gives an infinity, or NaN for 0 / 0,
	// unlike Vector4i, where it gives 0.
	Vector4 operator/(const Vector4 &p_v) const { return Vector4(x / p_v.x, y / p_v.y, z / p_v.z, w / p_v.w); }
	Vector4 operator*(real_t p_s) const { return Vector4(x * p_s, y * p_s, z * p_s, w * p_s); }
	Vector4 operator/(real_t p_s) const { return Vector4(x / p_s, y / p_s, z / p_s, w / p_s); }
	Vector4 operator-() const { return Vector4(-x, -y, -z, -w); }
	// The compound forms build the complete result before assigning it, so an operand may be the
	// vector itself, as in v -= v.
	Vector4 &operator+=(const Vector4 &p_v) { return *this = *this + p_v; }
	Vector4 &operator-=(const Vector4 &p_v) { return *this = *this - p_v; }
	Vector4 &operator*=(const Vector4 &p_v) { return *this = *this * p_v; }
	Vector4 &operator/=(const Vector4 &p_v) { return *this = *this / p_v; }
	Vector4 &operator*=(real_t p_s) { return *this = *this * p_s; }
	Vector4 &operator/=(real_t p_s) { return *this = *this / p_s; }

	// Exact comparison: 0.0 equals -0.0, and a vector holding a NaN is unequal even to itself. Use
	// is_equal_approx for computed values.
	bool operator==(const Vector4 &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z && w == p_v.w; }
	bool operator!=(const Vector4 &p_v) const { return !(*this == p_v); }
	// Lexicographic over x, y, z, w; a NaN in the deciding pair makes every ordering false.
	bool operator<(const Vector4 &p_v) const { return x == p_v.x ? (y == p_v.y ? (z == p_v.z ? w < p_v.w : z < p_v.z) : y < p_v.y) : x < p_v.x; }
	// Only the last component uses <=, since the earlier ones are compared only once they are
	// known to differ. (1, 2, 9, 9) <= (1, 3, 0, 0) is decided by y, 2 < 3. With a NaN this is not
	// the negation of >, as both are false.
	bool operator<=(const Vector4 &p_v) const { return x == p_v.x ? (y == p_v.y ? (z == p_v.z ? w <= p_v.w : z < p_v.z) : y < p_v.y) : x < p_v.x; }
	bool operator>(const Vector4 &p_v) const { return x == p_v.x ? (y == p_v.y ? (z == p_v.z ? w > p_v.w : z > p_v.z) : y > p_v.y) : x > p_v.x; }
	bool operator>=(const Vector4 &p_v) const { return x == p_v.x ? (y == p_v.y ? (z == p_v.z ? w >= p_v.w : z > p_v.z) : y > p_v.y) : x > p_v.x; }

	Vector4 abs() const { return Vector4(Math::abs(x), Math::abs(y), Math::abs(z), Math::abs(w)); }
	Vector4 sign() const { return Vector4(Math::sign(x), Math::sign(y), Math::sign(z), Math::sign(w)); }
	Vector4 floor() const { return Vector4(Math::floor(x), Math::floor(y), Math::floor(z), Math::floor(w)); }
	Vector4 ceil() const { return Vector4(Math::ceil(x), Math::ceil(y), Math::ceil(z), Math::ceil(w)); }
	Vector4 round() const { return Vector4(Math::round(x), Math::round(y), Math::round(z), Math::round(w)); }
	// A comparison with NaN is false and selects p_v, so a NaN in this vector is replaced by the
	// other operand while a NaN in p_v is kept. The operands are therefore not interchangeable;
	// min behaves the same way.
	Vector4 max(const Vector4 &p_v) const {
		Vector4 result;
		for (int i = 0; i < 4; i++) {
			result[i] = coord[i] > p_v[i] ? coord[i] : p_v[i];
		}
		return result;
	}
	Vector4 min(const Vector4 &p_v) const {
		Vector4 result;
		for (int i = 0; i < 4; i++) {
			result[i] = coord[i] < p_v[i] ? coord[i] : p_v[i];
		}
		return result;
	}
	Vector4 maxf(real_t p_s) const { return max(Vector4(p_s, p_s, p_s, p_s)); }
	Vector4 minf(real_t p_s) const { return min(Vector4(p_s, p_s, p_s, p_s)); }
	// The lower bound is tested first, so p_min should not exceed p_max: with bounds 10 and 0, the
	// value 5 gives 10 but 12 gives 0. A NaN component fails both tests and passes through
	// unchanged.
	Vector4 clamp(const Vector4 &p_min, const Vector4 &p_max) const {
		Vector4 result;
		for (int i = 0; i < 4; i++) {
			result[i] = coord[i] < p_min[i] ? p_min[i] : (coord[i] > p_max[i] ? p_max[i] : coord[i]);
		}
		return result;
	}
	Vector4 clampf(real_t p_min, real_t p_max) const { return clamp(Vector4(p_min, p_min, p_min, p_min), Vector4(p_max, p_max, p_max, p_max)); }
	// The weight is not limited to 0..1, so values outside extrapolate: from 2 to 10, weight 0.25
	// gives 2 + 8 * 0.25 = 4 and weight 1.5 gives 14. Rounding can keep weight 1 from hitting p_to
	// exactly.
	Vector4 lerp(const Vector4 &p_to, real_t p_weight) const {
		return Vector4(x + (p_to.x - x) * p_weight, y + (p_to.y - y) * p_weight, z + (p_to.z - z) * p_weight, w + (p_to.w - w) * p_weight);
	}
	// 1 / c per component, unchecked.
	Vector4 inverse() const { return Vector4(1.0f / x, 1.0f / y, 1.0f / z, 1.0f / w); }

	real_t dot(const Vector4 &p_v) const { return x * p_v.x + y * p_v.y + z * p_v.z + w * p_v.w; }
	// The squares are summed in single precision, so a component above about 1.8e19 overflows the
	// result to infinity, and length with it.
	real_t length_squared() const { return dot(*this); }
	real_t length() const { return Math::sqrt(length_squared()); }
	real_t distance_squared_to(const Vector4 &p_to) const { return (p_to - *this).length_squared(); }
	real_t distance_to(const Vector4 &p_to) const { return (p_to - *this).length(); }

	bool is_finite() const { return Math::is_finite(x) && Math::is_finite(y) && Math::is_finite(z) && Math::is_finite(w); }
	bool is_equal_approx(const Vector4 &p_v) const {
		return Math::is_equal_approx(x, p_v.x) && Math::is_equal_approx(y, p_v.y) && Math::is_equal_approx(z, p_v.z) && Math::is_equal_approx(w, p_v.w);
	}
	bool is_zero_approx() const { return Math::is_zero_approx(x) && Math::is_zero_approx(y) && Math::is_zero_approx(z) && Math::is_zero_approx(w); }
	// Tests the squared length, which saves the square root but roughly doubles a small deviation:
	// a length of 1.001 is compared as 1.002001.
	bool is_normalized() const { return Math::is_equal_approx(length_squared(), 1.0f, (real_t)UNIT_EPSILON); }

	Vector4 posmod(real_t p_mod) const { return posmodv(Vector4(p_mod, p_mod, p_mod, p_mod)); }
	Vector4 posmodv(const Vector4 &p_modv) const {
		Vector4 result;
		for (int i = 0; i < 4; i++) {
			result[i] = Math::fposmod(coord[i], p_modv[i]);
		}
		return result;
	}
	// The snapping runs in double and is rounded to float once, at the end, which keeps
	// intermediate rounding out of the result.
	Vector4 snapped(const Vector4 &p_step) const {
		Vector4 result;
		for (int i = 0; i < 4; i++) {
			result[i] = (real_t)Math::snapped((double)coord[i], (double)p_step[i]);
		}
		return result;
	}
	Vector4 snappedf(real_t p_step) const { return snapped(Vector4(p_step, p_step, p_step, p_step)); }

	// Ties go to the lowest index.
	Axis max_axis_index() const;
	// Ties go to the highest index.
	Axis min_axis_index() const;

	void normalize();
	Vector4 normalized() const;
	// Two equal points have a zero difference, so their direction is the zero vector and not NaN.
	Vector4 direction_to(const Vector4 &p_to) const { return (p_to - *this).normalized(); }
	Vector4 cubic_interpolate(const Vector4 &p_b, const Vector4 &p_pre_a, const Vector4 &p_post_b, real_t p_weight) const;
	Vector4 cubic_interpolate_in_time(const Vector4 &p_b, const Vector4 &p_pre_a, const Vector4 &p_post_b, real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const;

	// "(1.0, 2.5, 3.0, 4.0)": each component through String::num_real, integral ones with ".0".
	operator String() const;
};

inline Vector4 operator*(real_t p_s, const Vector4 &p_v) {
	return p_v * p_s;
}

// Fails the build if real_t becomes a double (32 bytes) or padding appears, either of which would
// break code that treats the vector as 16 packed bytes.
static_assert(sizeof(Vector4) == 16, "four packed floats");
