// Division, remainder and power on numbers and math values (the `/`, `%` and `**` of
// scripts, away from text formatting).
//
// Each operation is one compute struct whose overloads give the value of every cell pair;
// OperatorEvaluatorFromValues turns it into the three entries. Division and remainder by an
// integer must not divide by zero, so those cells use OperatorEvaluatorNonZeroDivisor: its
// checked entry tests the divisor first, exactly as the division will use it (the low 32
// bits of an INT that divides an integer vector, the double before it is rounded to 32
// bits), and refuses with the reason as a STRING result. The validated and pointer entries
// are the bare arithmetic with no channel for a refusal; their callers promise a non-zero
// integer divisor. When that promise is broken they still never trap: integer division goes
// through the math layer's safe_div/safe_rem, where a zero divisor gives 0, and the one
// quotient that does not fit (the most negative value by -1) wraps to itself with a
// remainder of 0 in every form.
//
// Float math follows the 32-bit rules of the math types: a scalar divisor is first made a
// float (an INT directly, not through a double). Vector4 and Quaternion multiply by the
// rounded reciprocal instead of dividing, which can differ from a true quotient in the last
// bit; that is the established result of those types and is kept on purpose.

#include "core/variant/variant_op.h"

#include <cmath>
#include <type_traits>

namespace {

// The INT divisor of an integer vector: its low 32 bits, two's complement.
int32_t narrow_divisor(int64_t p_value) {
	return int32_t(uint32_t(uint64_t(p_value)));
}

float float_divisor(int64_t p_value) {
	return float(p_value);
}

float float_divisor(double p_value) {
	return float(p_value);
}

int64_t truncating_quotient(int64_t p_a, int64_t p_b) {
	if (p_b == 0) {
		return 0;
	}
	if (p_b == -1) {
		return int64_t(0 - uint64_t(p_a));
	}
	return p_a / p_b;
}

template <typename V>
bool has_zero_component(const V &p_vector) {
	for (int i = 0; i < V::AXIS_COUNT; i++) {
		if (p_vector.coord[i] == 0) {
			return true;
		}
	}
	return false;
}

// The divisor tests of the checked entries, one per kind of divisor.
struct DivisorTest {
	static bool is_zero(const int64_t &, const int64_t &p_divisor) { return p_divisor == 0; }
	template <typename V>
	static bool is_zero(const V &, const int64_t &p_divisor) { return narrow_divisor(p_divisor) == 0; }
	// Compared as a double: -0.0 is zero as well, NaN is not.
	template <typename V>
	static bool is_zero(const V &, const double &p_divisor) { return p_divisor == 0.0; }
	template <typename V>
	static bool is_zero(const V &, const V &p_divisor) { return has_zero_component(p_divisor); }
};

struct Quotient {
	static constexpr const char *ZERO_DIVISOR_ERROR = "Division by zero error";

	static int64_t compute(const int64_t &p_a, const int64_t &p_b) { return truncating_quotient(p_a, p_b); }
	static double compute(const int64_t &p_a, const double &p_b) { return double(p_a) / p_b; }
	static double compute(const double &p_a, const int64_t &p_b) { return p_a / double(p_b); }
	static double compute(const double &p_a, const double &p_b) { return p_a / p_b; }

	// Component by component; integer components never trap.
	static Vector2 compute(const Vector2 &p_a, const Vector2 &p_b) { return p_a / p_b; }
	static Vector3 compute(const Vector3 &p_a, const Vector3 &p_b) { return p_a / p_b; }
	static Vector4 compute(const Vector4 &p_a, const Vector4 &p_b) { return p_a / p_b; }
	static Color compute(const Color &p_a, const Color &p_b) { return p_a / p_b; }
	static Vector2i compute(const Vector2i &p_a, const Vector2i &p_b) { return p_a / p_b; }
	static Vector3i compute(const Vector3i &p_a, const Vector3i &p_b) { return p_a / p_b; }
	static Vector4i compute(const Vector4i &p_a, const Vector4i &p_b) { return p_a / p_b; }

	// Every number of the value divided by the float divisor; Vector4 and Quaternion multiply
	// by its rounded reciprocal instead.
	template <typename T, typename B, typename = std::enable_if_t<std::is_same<B, int64_t>::value || std::is_same<B, double>::value>>
	static T compute(const T &p_a, const B &p_b) {
		const float divisor = float_divisor(p_b);
		if constexpr (std::is_same<T, Vector4>::value || std::is_same<T, Quaternion>::value) {
			return p_a * (1.0f / divisor);
		} else {
			return p_a / divisor;
		}
	}

	// An integer vector by a FLOAT gives the float vector of its size.
	static Vector2 compute(const Vector2i &p_a, const double &p_b) { return Vector2(p_a) / float_divisor(p_b); }
	static Vector3 compute(const Vector3i &p_a, const double &p_b) { return Vector3(p_a) / float_divisor(p_b); }
	static Vector4 compute(const Vector4i &p_a, const double &p_b) { return Vector4(p_a) * (1.0f / float_divisor(p_b)); }

	// An integer vector by the low 32 bits of an INT.
	static Vector2i compute(const Vector2i &p_a, const int64_t &p_b) { return p_a / narrow_divisor(p_b); }
	static Vector3i compute(const Vector3i &p_a, const int64_t &p_b) { return p_a / narrow_divisor(p_b); }
	static Vector4i compute(const Vector4i &p_a, const int64_t &p_b) { return p_a / narrow_divisor(p_b); }
};

// The remainder of truncating division: it takes the dividend's sign.
struct Remainder {
	static constexpr const char *ZERO_DIVISOR_ERROR = "Modulo by zero error";

	static int64_t compute(const int64_t &p_a, const int64_t &p_b) { return Math::safe_rem(p_a, p_b); }
	template <typename V>
	static V compute(const V &p_a, const V &p_b) { return p_a % p_b; }
	template <typename V>
	static V compute(const V &p_a, const int64_t &p_b) { return p_a % narrow_divisor(p_b); }
};

struct Power {
	static double compute(const int64_t &p_a, const double &p_b) { return std::pow(double(p_a), p_b); }
	static double compute(const double &p_a, const int64_t &p_b) { return std::pow(p_a, double(p_b)); }
	static double compute(const double &p_a, const double &p_b) { return std::pow(p_a, p_b); }
	// The double power truncated toward zero; what no 64-bit integer can hold (beyond the
	// range, infinite, NaN) gives the smallest one rather than an undefined conversion.
	static int64_t compute(const int64_t &p_a, const int64_t &p_b) {
		const double power = std::pow(double(p_a), double(p_b));
		if (power >= -9223372036854775808.0 && power < 9223372036854775808.0) {
			return int64_t(power);
		}
		return INT64_MIN;
	}
};

// The entries of Compute, with a checked entry that refuses a zero divisor.
template <typename Compute, typename R, typename A, typename B>
class OperatorEvaluatorNonZeroDivisor : public OperatorEvaluatorFromValues<Compute, R, A, B> {
public:
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		if (DivisorTest::is_zero(OperatorOperand<A>::from_variant(&p_left), OperatorOperand<B>::from_variant(&p_right))) {
			*r_ret = Variant(Compute::ZERO_DIVISOR_ERROR);
			r_valid = false;
			return;
		}
		OperatorEvaluatorFromValues<Compute, R, A, B>::evaluate(p_left, p_right, r_ret, r_valid);
	}
};

template <typename R, typename A, typename B>
using OperatorEvaluatorQuotient = OperatorEvaluatorFromValues<Quotient, R, A, B>;
template <typename R, typename A, typename B>
using OperatorEvaluatorQuotientByNonZero = OperatorEvaluatorNonZeroDivisor<Quotient, R, A, B>;
template <typename V>
using OperatorEvaluatorQuotientByNonZeroVector = OperatorEvaluatorNonZeroDivisor<Quotient, V, V, V>;
template <typename R, typename A, typename B>
using OperatorEvaluatorRemainderByNonZero = OperatorEvaluatorNonZeroDivisor<Remainder, R, A, B>;
template <typename V>
using OperatorEvaluatorRemainderByNonZeroVector = OperatorEvaluatorNonZeroDivisor<Remainder, V, V, V>;
template <typename R, typename A, typename B>
using OperatorEvaluatorPower = OperatorEvaluatorFromValues<Power, R, A, B>;

template <typename Evaluator, typename A, typename B>
void register_cell(Variant::Operator p_op) {
	register_operator_cell<Evaluator>(p_op, OperatorOperand<A>::TYPE, OperatorOperand<B>::TYPE);
}

// A value divided by INT and by FLOAT, with the value's own type as result.
template <typename T>
void register_quotient_by_numbers() {
	register_cell<OperatorEvaluatorQuotient<T, T, int64_t>, T, int64_t>(Variant::OP_DIVIDE);
	register_cell<OperatorEvaluatorQuotient<T, T, double>, T, double>(Variant::OP_DIVIDE);
}

// The quotient and remainder cells of one integer vector and its float counterpart.
template <typename I, typename F>
void register_integer_vector_cells() {
	register_cell<OperatorEvaluatorQuotientByNonZero<I, I, int64_t>, I, int64_t>(Variant::OP_DIVIDE);
	register_cell<OperatorEvaluatorQuotientByNonZero<F, I, double>, I, double>(Variant::OP_DIVIDE);
	register_cell<OperatorEvaluatorQuotientByNonZeroVector<I>, I, I>(Variant::OP_DIVIDE);
	register_cell<OperatorEvaluatorRemainderByNonZero<I, I, int64_t>, I, int64_t>(Variant::OP_MODULE);
	register_cell<OperatorEvaluatorRemainderByNonZeroVector<I>, I, I>(Variant::OP_MODULE);
}

} // namespace

void register_division_operators() {
	register_cell<OperatorEvaluatorQuotientByNonZero<int64_t, int64_t, int64_t>, int64_t, int64_t>(Variant::OP_DIVIDE);
	register_cell<OperatorEvaluatorQuotient<double, int64_t, double>, int64_t, double>(Variant::OP_DIVIDE);
	register_quotient_by_numbers<double>();

	register_cell<OperatorEvaluatorQuotient<Vector2, Vector2, Vector2>, Vector2, Vector2>(Variant::OP_DIVIDE);
	register_cell<OperatorEvaluatorQuotient<Vector3, Vector3, Vector3>, Vector3, Vector3>(Variant::OP_DIVIDE);
	register_cell<OperatorEvaluatorQuotient<Vector4, Vector4, Vector4>, Vector4, Vector4>(Variant::OP_DIVIDE);
	register_cell<OperatorEvaluatorQuotient<Color, Color, Color>, Color, Color>(Variant::OP_DIVIDE);
	register_quotient_by_numbers<Vector2>();
	register_quotient_by_numbers<Vector3>();
	register_quotient_by_numbers<Vector4>();
	register_quotient_by_numbers<Quaternion>();
	register_quotient_by_numbers<Basis>();
	register_quotient_by_numbers<Transform2D>();
	register_quotient_by_numbers<Transform3D>();
	register_quotient_by_numbers<Color>();

	register_cell<OperatorEvaluatorRemainderByNonZero<int64_t, int64_t, int64_t>, int64_t, int64_t>(Variant::OP_MODULE);
	register_integer_vector_cells<Vector2i, Vector2>();
	register_integer_vector_cells<Vector3i, Vector3>();
	register_integer_vector_cells<Vector4i, Vector4>();

	register_cell<OperatorEvaluatorPower<int64_t, int64_t, int64_t>, int64_t, int64_t>(Variant::OP_POWER);
	register_cell<OperatorEvaluatorPower<double, int64_t, double>, int64_t, double>(Variant::OP_POWER);
	register_cell<OperatorEvaluatorPower<double, double, int64_t>, double, int64_t>(Variant::OP_POWER);
	register_cell<OperatorEvaluatorPower<double, double, double>, double, double>(Variant::OP_POWER);
}
