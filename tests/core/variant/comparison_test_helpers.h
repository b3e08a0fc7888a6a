#pragma once
// Helpers shared by the equality and ordering tests: a comparison through Variant::evaluate
// that must exist and answer a BOOL, and the check that a pair has no cell at all.

#include "core/variant/variant.h"
#include "tests/core/variant/variant_test_helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace comparison_test {

inline std::string describe(Variant::Operator p_op, const Variant &p_a, const Variant &p_b) {
	return variant_test::text(p_a) + " " + variant_test::text(Variant::get_operator_name(p_op)) + " " + variant_test::text(p_b);
}

// The answer of the cell; a missing cell or a non-BOOL result fails the test.
inline bool compare(Variant::Operator p_op, const Variant &p_a, const Variant &p_b) {
	Variant result;
	bool valid = false;
	Variant::evaluate(p_op, p_a, p_b, result, valid);
	EXPECT_TRUE(valid) << describe(p_op, p_a, p_b);
	EXPECT_EQ(result.get_type(), Variant::BOOL) << describe(p_op, p_a, p_b);
	return result.booleanize();
}

// Whether the pair has a cell; a refused pair must also leave a NIL result behind.
inline bool has_cell(Variant::Operator p_op, const Variant &p_a, const Variant &p_b) {
	Variant result(int64_t(7));
	bool valid = true;
	Variant::evaluate(p_op, p_a, p_b, result, valid);
	if (!valid) {
		EXPECT_EQ(result.get_type(), Variant::NIL) << describe(p_op, p_a, p_b);
	}
	return valid;
}

// One row of a table of comparisons.
struct Comparison {
	Variant::Operator op;
	Variant a;
	Variant b;
	bool expected;
};

inline void expect_comparisons(std::initializer_list<Comparison> p_rows) {
	for (const Comparison &row : p_rows) {
		EXPECT_EQ(compare(row.op, row.a, row.b), row.expected) << describe(row.op, row.a, row.b);
	}
}

} // namespace comparison_test
