/*
 * Checks that pairs sort by first and then by second, and that KeyValue entries are ordered by
 * key.
 */
#include "core/templates/pair.h"

#include "core/templates/sort_array.h"

#include <gtest/gtest.h>

TEST(Pair, SortsByFirstThenSecond) {
	Pair<int32_t, int32_t> pairs[] = { { 2, 1 }, { 1, 5 }, { 2, 0 }, { 1, 2 } };
	SortArray<Pair<int32_t, int32_t>, PairSort<int32_t, int32_t>> sorter;
	sorter.sort(pairs, 4);
	// The extra parentheses keep the macro from splitting its argument at the template's comma.
	EXPECT_TRUE((pairs[0] == Pair<int32_t, int32_t>(1, 2)));
	EXPECT_TRUE((pairs[1] == Pair<int32_t, int32_t>(1, 5)));
	EXPECT_TRUE((pairs[2] == Pair<int32_t, int32_t>(2, 0)));
	EXPECT_TRUE((pairs[3] == Pair<int32_t, int32_t>(2, 1)));
	EXPECT_TRUE((Pair<int32_t, int32_t>() == Pair<int32_t, int32_t>(0, 0)));

	// The values run against the keys, 9 before 0, so ordering by value would fail here.
	const KeyValue<int32_t, int32_t> low(1, 9), high(2, 0);
	EXPECT_TRUE((KeyValueSort<int32_t, int32_t>()(low, high)));
	EXPECT_FALSE((KeyValueSort<int32_t, int32_t>()(high, low)));
	EXPECT_TRUE(low != high);
	static_assert(!std::is_copy_assignable<KeyValue<int32_t, int32_t>>::value, "a key never changes");
}
