// Array::sort compares arrays of one numeric type in place and the rest through the cached
// operator cell; each path must give exactly the permutation that sorting through
// Variant::evaluate gives, down to which of two equal elements (0.0 and -0.0) comes first.

#include "core/templates/sort_array.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

// The order as the operator table defines it, one evaluation per comparison.
struct SortPathsEvaluatedLess {
	bool operator()(const Variant &p_left, const Variant &p_right) const {
		Variant result;
		bool valid = false;
		Variant::evaluate(Variant::OP_LESS, p_left, p_right, result, valid);
		return valid && result.booleanize();
	}
};

// The same elements, the same types and the same bits (so -0.0 differs from 0.0).
void expect_identical(const Array &p_actual, const Vector<Variant> &p_expected, const std::string &p_case) {
	ASSERT_EQ(int64_t(p_actual.size()), p_expected.size()) << p_case;
	for (int32_t i = 0; i < p_actual.size(); i++) {
		const Variant &actual = p_actual[i];
		const Variant &expected = p_expected[i];
		ASSERT_EQ(actual.get_type(), expected.get_type()) << p_case << " at " << i;
		if (actual.get_type() == Variant::FLOAT) {
			const double a = actual;
			const double b = expected;
			EXPECT_EQ(std::memcmp(&a, &b, sizeof(double)), 0) << p_case << " at " << i << ": " << a << " against " << b;
		} else {
			EXPECT_TRUE(actual.hash_compare(expected)) << p_case << " at " << i;
		}
	}
}

TEST(ArraySortPaths, EveryPathSortsAsTheOperatorTableOrders) {
	std::mt19937_64 rng(5);
	struct Case {
		const char *name;
		Variant (*make)(std::mt19937_64 &);
	};
	const Case cases[] = {
		{ "ints with repeats and extremes", [](std::mt19937_64 &r) {
			 const uint64_t pick = r() % 10;
			 return pick == 0 ? Variant(std::numeric_limits<int64_t>::min()) : pick == 1 ? Variant(std::numeric_limits<int64_t>::max())
																						 : Variant(int64_t(r() % 50) - 25);
		 } },
		{ "floats with signed zeros and infinities", [](std::mt19937_64 &r) {
			 const uint64_t pick = r() % 8;
			 return pick == 0 ? Variant(-0.0) : pick == 1 ? Variant(0.0)
					 : pick == 2						  ? Variant(-std::numeric_limits<double>::infinity())
														  : Variant(double(int64_t(r() % 40) - 20) / 4.0);
		 } },
		{ "ints and floats mixed", [](std::mt19937_64 &r) {
			 return (r() & 1) ? Variant(int64_t(r() % 30)) : Variant(double(r() % 60) / 2.0);
		 } },
		{ "texts", [](std::mt19937_64 &r) {
			 return Variant(String(std::to_string(r() % 90).c_str()));
		 } },
		{ "texts and numbers, which have no order between them", [](std::mt19937_64 &r) {
			 return (r() % 3 == 0) ? Variant(String("t") + String(std::to_string(r() % 20).c_str())) : Variant(int64_t(r() % 20));
		 } },
	};
	for (const Case &c : cases) {
		for (int count : { 2, 15, 17, 64, 1000 }) {
			Array array;
			Vector<Variant> expected;
			for (int i = 0; i < count; i++) {
				const Variant value = c.make(rng);
				array.push_back(value);
				expected.push_back(value);
			}
			array.sort();
			SortArray<Variant, SortPathsEvaluatedLess> reference;
			reference.sort(expected.ptrw(), expected.size());
			expect_identical(array, expected, std::string(c.name) + ", " + std::to_string(count) + " elements");
		}
	}
}

} // namespace
