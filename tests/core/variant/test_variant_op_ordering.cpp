#include "core/math/color.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_internal.h" // The math types.
#include "tests/core/variant/comparison_test_helpers.h"
#include "tests/core/variant/container_test_helpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using comparison_test::compare;
using comparison_test::expect_comparisons;
using comparison_test::has_cell;
using container_test::make_array;
using container_test::make_dictionary;
using container_test::text_of;

constexpr Variant::Operator LT = Variant::OP_LESS;
constexpr Variant::Operator LE = Variant::OP_LESS_EQUAL;
constexpr Variant::Operator GT = Variant::OP_GREATER;
constexpr Variant::Operator GE = Variant::OP_GREATER_EQUAL;

const double nan_value = std::nan("");
const float nan_float = std::nanf("");

// The four operators on one pair: each answer in the order <, <=, >, >=.
void expect_orders(const Variant &p_a, const Variant &p_b, bool p_less, bool p_less_equal, bool p_greater, bool p_greater_equal) {
	expect_comparisons({
			{ LT, p_a, p_b, p_less },
			{ LE, p_a, p_b, p_less_equal },
			{ GT, p_a, p_b, p_greater },
			{ GE, p_a, p_b, p_greater_equal },
	});
}

} // namespace

TEST(VariantOpOrdering, NumbersOrderByValueAcrossIntAndFloat) {
	const int64_t two_53 = int64_t(1) << 53;
	expect_comparisons({
			{ LT, Variant(int64_t(1)), Variant(1.5), true },
			{ LE, Variant(int64_t(2)), Variant(2.0), true },
			{ GT, Variant(2.5), Variant(int64_t(2)), true },
			{ LT, Variant(int64_t(-1)), Variant(int64_t(0)), true }, // Signed.
			{ GT, Variant(INT64_MIN), Variant(INT64_MAX), false },
			// The integer rounds to the nearest double first.
			{ GT, Variant(two_53 + 1), Variant(double(two_53)), false },
			{ LE, Variant(two_53 + 1), Variant(double(two_53)), true },
			{ GE, Variant(double(two_53)), Variant(two_53 + 1), true },
			{ LT, Variant(-0.0), Variant(0.0), false },
			{ GE, Variant(-0.0), Variant(0.0), true },
	});
	// NaN makes every ordering false, against itself too.
	const Variant nan(nan_value);
	expect_orders(nan, nan, false, false, false, false);
	expect_orders(nan, Variant(1.0), false, false, false, false);
	expect_orders(Variant(int64_t(1)), nan, false, false, false, false);
}

TEST(VariantOpOrdering, BooleansHaveOnlyTheStrictOperators) {
	expect_comparisons({
			{ LT, Variant(false), Variant(true), true },
			{ LT, Variant(true), Variant(true), false },
			{ GT, Variant(true), Variant(false), true },
			{ GT, Variant(false), Variant(false), false },
	});
	EXPECT_FALSE(has_cell(LE, Variant(true), Variant(true)));
	EXPECT_FALSE(has_cell(GE, Variant(true), Variant(false)));

	// The pointer form reads any non-zero byte as true.
	const Variant::PtrOperatorEvaluator less = Variant::get_ptr_operator_evaluator(LT, Variant::BOOL, Variant::BOOL);
	ASSERT_NE(less, nullptr);
	const uint8_t two = 2;
	const uint8_t one = 1;
	uint8_t answer = 7;
	less(&one, &two, &answer);
	EXPECT_EQ(answer, 0);
}

TEST(VariantOpOrdering, TextOrdersByCodePoint) {
	expect_comparisons({
			{ LT, Variant("abc"), Variant("abd"), true },
			{ LT, Variant("ab"), Variant("abc"), true },
			{ LT, Variant(String()), Variant("a"), true },
			{ LT, Variant("a"), Variant(String()), false },
			{ LT, Variant("B"), Variant("a"), true },					   // 66 before 97: no case folding.
			{ GT, Variant(String::utf8("\xC3\xA9")), Variant("z"), true }, // U+00E9 after 'z'.
			{ LE, Variant(String()), Variant(String()), true },
			{ GE, Variant("abc"), Variant("abc"), true },
			{ GT, Variant("abc"), Variant("abc"), false },
	});
}

TEST(VariantOpOrdering, NamesOrderByIdentity) {
	const StringName first("order_name_one");
	const StringName second("order_name_two");
	// Whichever way the entries lie, the order is theirs and not the text's.
	const bool first_before = reinterpret_cast<uintptr_t>(first.data_unique_pointer()) < reinterpret_cast<uintptr_t>(second.data_unique_pointer());
	expect_orders(Variant(first), Variant(second), first_before, first_before, !first_before, !first_before);
	// The same text is the same entry.
	expect_orders(Variant(first), Variant(StringName("order_name_one")), false, true, false, true);
	// The empty name has no entry and comes first.
	expect_orders(Variant(StringName()), Variant(first), true, true, false, false);
	expect_orders(Variant(StringName()), Variant(StringName()), false, true, false, true);
}

TEST(VariantOpOrdering, RidsOrderAsUnsignedIds) {
	expect_orders(Variant(RID::from_uint64(1)), Variant(RID::from_uint64(UINT64_MAX)), true, true, false, false);
	expect_orders(Variant(RID::from_uint64(5)), Variant(RID::from_uint64(5)), false, true, false, true);
}

TEST(VariantOpOrdering, VectorsOrderLexicographically) {
	expect_orders(Variant(Vector2(1, 5)), Variant(Vector2(2, 0)), true, true, false, false); // x decides.
	expect_orders(Variant(Vector2(1, 5)), Variant(Vector2(1, 6)), true, true, false, false);
	expect_orders(Variant(Vector2(1, 5)), Variant(Vector2(1, 5)), false, true, false, true);
	// A NaN in the deciding component makes every operator false.
	expect_orders(Variant(Vector2(nan_float, 0)), Variant(Vector2(1, 0)), false, false, false, false);
	expect_orders(Variant(Vector2(nan_float, 0)), Variant(Vector2(nan_float, 0)), false, false, false, false);
	expect_orders(Variant(Vector2(1, nan_float)), Variant(Vector2(1, 2)), false, false, false, false);
	// A NaN after the deciding component is never read.
	expect_orders(Variant(Vector3(0, 1, nan_float)), Variant(Vector3(0, 2, 0)), true, true, false, false);
	expect_orders(Variant(Vector3i(0, -1, 0)), Variant(Vector3i(0, 0, -5)), true, true, false, false); // Signed.
	expect_orders(Variant(Vector4(1, 2, 3, 4)), Variant(Vector4(1, 2, 3, 4)), false, true, false, true);
	expect_orders(Variant(Vector4i(1, 2, 3, 4)), Variant(Vector4i(1, 2, 3, 3)), false, false, true, true);
	expect_orders(Variant(Vector2i(-3, 9)), Variant(Vector2i(-2, -9)), true, true, false, false);
	expect_orders(Variant(Vector3(0, -0.0f, 1)), Variant(Vector3(0, 0, 1)), false, true, false, true);
}

TEST(VariantOpOrdering, ArraysOrderElementByElement) {
	const Array empty;
	expect_orders(Variant(make_array({ 1, 2 })), Variant(make_array({ 1, 3 })), true, true, false, false);
	expect_orders(Variant(make_array({ 1, 2 })), Variant(make_array({ 1, 2, 0 })), true, true, false, false); // Shorter first.
	expect_orders(Variant(empty), Variant(Array()), false, true, false, true);
	expect_orders(Variant(make_array({ 1, 2 })), Variant(make_array({ 1, 2 })), false, true, false, true);
	// Elements of different types order by type code: INT (2) before FLOAT (3) before STRING (4).
	expect_orders(Variant(make_array({ 2 })), Variant(make_array({ 1.5 })), true, true, false, false);
	expect_orders(Variant(make_array({ "a" })), Variant(make_array({ 1 })), false, false, true, true);
	// Elements without an order of their own never decide.
	const Variant red(make_array({ Color(1, 0, 0) }));
	const Variant blue(make_array({ Color(0, 0, 1) }));
	expect_orders(red, blue, false, true, false, true);
	expect_orders(blue, red, false, true, false, true);
	expect_orders(Variant(make_array({ make_dictionary({ { 1, 2 } }), 1 })), Variant(make_array({ Dictionary(), 2 })), true, true, false, false);
	// NaN elements are unordered with everything of their type, so they never decide either.
	expect_orders(Variant(make_array({ nan_value, 1 })), Variant(make_array({ 0.0, 2 })), true, true, false, false);
	// Nested arrays compare one level deeper.
	expect_orders(Variant(make_array({ make_array({ 1, 2 }) })), Variant(make_array({ make_array({ 1, 3 }) })), true, true, false, false);
}

TEST(VariantOpOrdering, UnorderedPairsHaveNoCell) {
	for (Variant::Operator op : { LT, LE, GT, GE }) {
		EXPECT_FALSE(has_cell(op, Variant("a"), Variant(StringName("b"))));
		EXPECT_FALSE(has_cell(op, Variant(Vector2(1, 2)), Variant(Vector2i(1, 2))));
		EXPECT_FALSE(has_cell(op, Variant(Color(1, 0, 0)), Variant(Color(0, 1, 0))));
		EXPECT_FALSE(has_cell(op, Variant(), Variant()));
		EXPECT_FALSE(has_cell(op, Variant(PackedInt32Array({ 1 })), Variant(PackedInt32Array({ 2 }))));
		EXPECT_FALSE(has_cell(op, Variant(Dictionary()), Variant(Dictionary())));
		EXPECT_FALSE(has_cell(op, Variant(int64_t(1)), Variant(true)));
	}
}

TEST(VariantOpOrdering, VariantLessOrdersTypesFirst) {
	EXPECT_TRUE(Variant(int64_t(2)) < Variant(1.0)); // INT before FLOAT, whatever the values.
	EXPECT_FALSE(Variant(1.0) < Variant(int64_t(2)));
	EXPECT_TRUE(Variant(1.0) < Variant(2.0));
	EXPECT_FALSE(Variant(2.0) < Variant(1.0));
	EXPECT_TRUE(Variant("a") < Variant("b"));
	EXPECT_FALSE(Variant(Color(1, 0, 0)) < Variant(Color(0, 1, 0))); // No order: never less.
	EXPECT_FALSE(Variant(Color(0, 1, 0)) < Variant(Color(1, 0, 0)));
	EXPECT_FALSE(Variant(nan_value) < Variant(1.0));
}

TEST(VariantOpOrdering, DictionarySortOrdersKeysByTheOperator) {
	Dictionary numbers = make_dictionary({ { 3, "c" }, { 1.5, "b" }, { 2, "x" }, { 0, "a" } });
	numbers.sort();
	EXPECT_EQ(text_of(numbers), "{ 0: \"a\", 1.5: \"b\", 2: \"x\", 3: \"c\" }");

	Dictionary texts = make_dictionary({ { "b", 1 }, { "a", 2 }, { "B", 3 } });
	texts.sort();
	EXPECT_EQ(text_of(texts.keys()), "[\"B\", \"a\", \"b\"]");

	// Equal keys keep their order (1 and 1.0 are two keys); a key that cannot be compared
	// with its predecessor stays behind it.
	Dictionary ties = make_dictionary({ { 1, "int" }, { 1.0, "float" }, { 0, "zero" } });
	ties.sort();
	EXPECT_EQ(text_of(ties.keys()), "[0, 1, 1.0]");
	Dictionary mixed = make_dictionary({ { 3, 0 }, { 1.5, 0 }, { "s", 0 }, { 2, 0 } });
	mixed.sort();
	EXPECT_EQ(text_of(mixed.keys()), "[1.5, 3, \"s\", 2]");
}
