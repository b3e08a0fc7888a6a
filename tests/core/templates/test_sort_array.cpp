/*
 * Tests the introspective sort against std::sort, on its own and through the containers that use
 * it. The same generated shapes run at many sizes, and further tests reach the heap sort fallback,
 * the partial sort and the sort of a sub-range directly. Comparators that contradict themselves
 * show that a sort with a broken rule still keeps its elements, and a counting comparator bounds
 * the cost.
 */
#include "core/templates/sort_array.h"

#include "core/templates/local_vector.h"
#include "core/templates/vector.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Claims both a < b and b < a, so no order can satisfy it. A scan that relies on the comparison to
// stop would run on past the end of the range.
struct AlwaysTrue {
	bool operator()(int32_t, int32_t) const { return true; }
};

struct AlwaysFalse {
	bool operator()(int32_t, int32_t) const { return false; }
};

struct Descending {
	bool operator()(int32_t p_a, int32_t p_b) const { return p_a > p_b; }
};

// Counts its comparisons, to show the O(n log n) bound holds on inputs that defeat the
// median-of-three pivot.
struct CountingLess {
	int64_t *calls;
	bool operator()(int32_t p_a, int32_t p_b) const {
		(*calls)++;
		return p_a < p_b;
	}
};

// Returns five inputs of the same size. The organ shape rises and then falls: size 5 gives 0, 1,
// 3, 2, 1. The generator is passed by reference, so each size draws fresh numbers.
std::vector<std::vector<int32_t>> input_shapes(size_t p_size, std::mt19937 &p_random) {
	std::vector<int32_t> random(p_size), few_values(p_size), ascending(p_size), descending(p_size), organ(p_size);
	for (size_t i = 0; i < p_size; i++) {
		random[i] = int32_t(p_random() % 100000);
		few_values[i] = int32_t(p_random() % 3);
		ascending[i] = int32_t(i);
		descending[i] = int32_t(p_size - i);
		organ[i] = int32_t(i < p_size / 2 ? i : p_size - i);
	}
	return { random, few_values, ascending, descending, organ };
}

} // namespace

TEST(SortArray, SortsEveryShapeAndSizeLikeTheStandardSort) {
	std::mt19937 random(1234);
	// The sizes from 15 to 18 lie on both sides of 16, up to which insertion sort does the whole
	// work.
	for (size_t size : { 0, 1, 2, 3, 15, 16, 17, 18, 33, 100, 257, 1000, 5000 }) {
		for (std::vector<int32_t> values : input_shapes(size, random)) {
			SCOPED_TRACE(size);
			std::vector<int32_t> expected = values;
			std::sort(expected.begin(), expected.end());
			SortArray<int32_t> sorter;
			sorter.sort(values.data(), int64_t(values.size()));
			ASSERT_EQ(values, expected);
		}
	}
}

TEST(SortArray, HeapSortFallbackAndPartialSortOrderTheirRange) {
	std::mt19937 random(99);
	std::vector<int32_t> values(300);
	for (int32_t &v : values) {
		v = int32_t(random() % 50);
	}
	std::vector<int32_t> expected = values;
	std::sort(expected.begin(), expected.end());

	// A spent depth limit heap-sorts the whole range at once.
	SortArray<int32_t> sorter;
	std::vector<int32_t> heap_sorted = values;
	sorter.introsort(0, int64_t(heap_sorted.size()), heap_sorted.data(), 0);
	EXPECT_EQ(heap_sorted, expected);

	std::vector<int32_t> partial = values;
	sorter.partial_sort(0, 300, 20, partial.data());
	// Only the first 20 places are promised to be in order, so the other 280 are not compared.
	EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + 20, partial.begin()));

	// A sub-range leaves the rest alone.
	std::vector<int32_t> ranged = values;
	sorter.sort_range(100, 200, ranged.data());
	EXPECT_TRUE(std::equal(values.begin(), values.begin() + 100, ranged.begin()));
	EXPECT_TRUE(std::is_sorted(ranged.begin() + 100, ranged.begin() + 200));
	EXPECT_TRUE(std::equal(values.begin() + 200, values.end(), ranged.begin() + 200));
}

TEST(SortArray, ComparisonsStayNLogNOnAdversarialInput) {
	// An organ pipe of many equal halves forces poor pivots; the depth limit caps the cost.
	const int32_t n = 1 << 14;
	std::vector<int32_t> values(n);
	for (int32_t i = 0; i < n; i++) {
		// Even places hold their index and odd ones n minus theirs: 0, 16383, 2, 16381 and so on.
		values[i] = i % 2 == 0 ? i : n - i;
	}
	int64_t calls = 0;
	SortArray<int32_t, CountingLess> sorter{ CountingLess{ &calls } };
	sorter.sort(values.data(), n);
	EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
	// 14 is the base-two logarithm of n and 6 a constant allowance, which makes 1,376,256
	// comparisons. A quadratic sort would need a number in the order of 268 million.
	EXPECT_LT(calls, int64_t(n) * 14 * 6);
}

TEST(SortArray, InconsistentComparatorsNeverLeaveTheRangeOrLoseElements) {
	ErrorCapture capture;
	for (int32_t size : { 5, 16, 17, 64, 500 }) {
		SCOPED_TRACE(size);
		std::vector<int32_t> values(size);
		for (int32_t i = 0; i < size; i++) {
			// 7919 is a prime that divides none of the sizes, so the values are each number below
			// size exactly once; size 5 gives 0, 4, 3, 2, 1. A lost or doubled element therefore
			// always shows.
			values[i] = (i * 7919) % size;
		}
		std::vector<int32_t> expected = values;
		std::sort(expected.begin(), expected.end());

		capture.clear();
		std::vector<int32_t> validated = values;
		SortArray<int32_t, AlwaysTrue, true> validating;
		validating.sort(validated.data(), size);
		// The order left by a broken comparator means nothing, so both sides are put in order and
		// only their elements are compared.
		std::sort(validated.begin(), validated.end());
		EXPECT_EQ(validated, expected); // Every element still there exactly once.
		if (size <= 16) {
			// The guarded insertion sort never scans past its range.
			EXPECT_EQ(capture.count(), 0u);
		} else {
			ASSERT_GT(capture.count(), 0u);
			EXPECT_EQ(capture.last().error, "bad comparison function; sorting will be broken");
		}

		// The plain instance is bounded the same way, silently.
		capture.clear();
		std::vector<int32_t> plain = values;
		SortArray<int32_t, AlwaysTrue> quiet;
		quiet.sort(plain.data(), size);
		std::sort(plain.begin(), plain.end());
		EXPECT_EQ(plain, expected);
		std::vector<int32_t> never = values;
		SortArray<int32_t, AlwaysFalse> never_less;
		never_less.sort(never.data(), size);
		std::sort(never.begin(), never.end());
		EXPECT_EQ(never, expected);
		EXPECT_EQ(capture.count(), 0u);
	}
}

TEST(SortArray, ContainersSortAndSearchWithTheirComparator) {
	Vector<int32_t> v = { 5, 1, 4, 2, 3 };
	v.sort();
	EXPECT_EQ(v, (Vector<int32_t>{ 1, 2, 3, 4, 5 }));
	v.sort_custom<Descending>();
	EXPECT_EQ(v, (Vector<int32_t>{ 5, 4, 3, 2, 1 }));

	LocalVector<int32_t> local = { 3, 1, 2 };
	local.sort();
	EXPECT_EQ(local, (LocalVector<int32_t>{ 1, 2, 3 }));

	// `before` is the first place where the value could be inserted in order and `after` the last.
	// For 2 in 1, 2, 2, 3 they are 1 and 3, and their difference is the number of equal elements.
	struct Case {
		Vector<int32_t> values;
		int32_t value;
		int64_t before;
		int64_t after;
	};
	const Case cases[] = {
		{ { 1, 2, 2, 3 }, 2, 1, 3 },
		{ { 1, 2, 2, 3 }, 0, 0, 0 },
		{ { 1, 2, 2, 3 }, 9, 4, 4 },
		{ {}, 2, 0, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.value);
		EXPECT_EQ(c.values.bsearch(c.value, true), c.before);
		EXPECT_EQ(c.values.bsearch(c.value, false), c.after);
	}
}
