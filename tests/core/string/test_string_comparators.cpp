#include "core/string/string_comparators.h"

#include "tests/core/string/string_test_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace string_test;

namespace {

// Every text up to three characters over an alphabet that holds the special cases of the
// orders: dots, underscores, digits with leading zeros, and letters of both cases.
std::vector<String> short_names() {
	const char alphabet[] = { '.', '_', '0', '1', 'a', 'A' };
	std::vector<String> names = { String() };
	for (size_t i = 0; i < names.size() && names.size() < 1 + 6 + 36 + 216; i++) {
		for (char c : alphabet) {
			const char piece[2] = { c, 0 };
			names.push_back(names[i] + String(piece));
		}
	}
	return names;
}

// Counts the violations of a strict total order among all pairs and triples.
template <typename Less>
int64_t order_violations(const std::vector<String> &p_names) {
	const size_t n = p_names.size();
	std::vector<uint8_t> less(n * n);
	for (size_t i = 0; i < n; i++) {
		for (size_t j = 0; j < n; j++) {
			less[i * n + j] = Less()(p_names[i], p_names[j]);
		}
	}
	int64_t violations = 0;
	for (size_t i = 0; i < n; i++) {
		const uint8_t *from_i = &less[i * n];
		violations += from_i[i]; // Irreflexive.
		for (size_t j = 0; j < n; j++) {
			violations += i != j && from_i[j] == less[j * n + i]; // Exactly one of two distinct names first.
			if (!from_i[j]) {
				continue;
			}
			const uint8_t *from_j = &less[j * n];
			for (size_t k = 0; k < n; k++) {
				violations += from_j[k] & !from_i[k]; // Transitive.
			}
		}
	}
	return violations;
}

} // namespace

TEST(StringComparators, TheThreeWayResultsStayAsDocumented) {
	// What the comparators guard against: a "greater" test calls "." greater than itself.
	EXPECT_EQ(String(".").naturalcasecmp_to("."), 1);
	EXPECT_EQ(String("..").filenocasecmp_to(".."), 1);
	EXPECT_EQ(String("_.").filecasecmp_to("_."), 1);
	EXPECT_EQ(String("a01").naturalnocasecmp_to("a1"), 0);
}

TEST(StringComparators, EveryComparatorIsAStrictTotalOrder) {
	const std::vector<String> names = short_names();
	EXPECT_EQ(order_violations<NaturalNoCaseComparator>(names), 0);
	EXPECT_EQ(order_violations<NaturalCaseComparator>(names), 0);
	EXPECT_EQ(order_violations<FileNoCaseComparator>(names), 0);
	EXPECT_EQ(order_violations<FileCaseComparator>(names), 0);
	EXPECT_EQ(order_violations<NoCaseComparator>(names), 0);
}

TEST(StringComparators, SortingAListingIsDeterministic) {
	const std::vector<std::u32string> expected = texts({ ".", ".", "..", ".hidden", "__c", "_b", "a01", "a1", "A2", "a10", "b" });
	std::vector<String> names;
	for (const std::u32string &name : expected) {
		names.push_back(raw_string(name));
	}
	std::mt19937 shuffle(12345);
	for (int round = 0; round < 20; round++) {
		std::shuffle(names.begin(), names.end(), shuffle);
		std::sort(names.begin(), names.end(), FileNoCaseComparator());
		std::vector<std::u32string> sorted;
		for (const String &name : names) {
			sorted.push_back(text_of(name));
		}
		ASSERT_EQ(sorted, expected);
	}
}
