// The Unicode tables and their searches. The tables are generated (char_range.inc) and
// compiled here only, so that the headers that every string user includes stay small.

#include "core/string/char_utils.h"

namespace {

#include "core/string/char_range.inc"

template <typename T, size_t N>
constexpr int32_t table_count(const T (&)[N]) {
	return int32_t(N);
}

// The generated data must stay sorted and free of duplicates or overlaps: the searches
// below depend on it, and a bad regeneration should fail the build, not a lookup.
template <size_t N>
constexpr bool pairs_sorted(const CharPair (&p_pairs)[N]) {
	for (size_t i = 1; i < N; i++) {
		if (p_pairs[i - 1].from >= p_pairs[i].from) {
			return false;
		}
	}
	return true;
}

template <size_t N>
constexpr bool ranges_sorted(const CharRange (&p_ranges)[N]) {
	for (size_t i = 0; i < N; i++) {
		if (p_ranges[i].first > p_ranges[i].last || (i > 0 && p_ranges[i - 1].last >= p_ranges[i].first)) {
			return false;
		}
	}
	return true;
}

static_assert(pairs_sorted(upper_to_lower_pairs) && pairs_sorted(lower_to_upper_pairs));
static_assert(ranges_sorted(upper_case_ranges) && ranges_sorted(lower_case_ranges));
static_assert(ranges_sorted(identifier_start_ranges) && ranges_sorted(identifier_continue_ranges));
// Bisection over fewer than 2^11 rows never needs more than 11 probes.
static_assert(table_count(lower_to_upper_pairs) < 2048 && table_count(identifier_continue_ranges) < 2048);

// Bisection over the pairs by their first member; the character itself when it has no row.
char32_t map_char(const CharPairTable &p_table, char32_t p_char) {
	int32_t low = 0;
	int32_t high = p_table.count - 1;
	while (low <= high) {
		const int32_t middle = (low + high) / 2;
		const CharPair &pair = p_table.pairs[middle];
		if (p_char == pair.from) {
			return pair.to;
		}
		if (p_char < pair.from) {
			high = middle - 1;
		} else {
			low = middle + 1;
		}
	}
	return p_char;
}

bool in_ranges(const CharRangeTable &p_table, char32_t p_char) {
	int32_t low = 0;
	int32_t high = p_table.count - 1;
	while (low <= high) {
		const int32_t middle = (low + high) / 2;
		const CharRange &range = p_table.ranges[middle];
		if (p_char < range.first) {
			high = middle - 1;
		} else if (p_char <= range.last) {
			return true;
		} else {
			low = middle + 1;
		}
	}
	return false;
}

} // namespace

const CharPairTable upper_to_lower_table = { upper_to_lower_pairs, table_count(upper_to_lower_pairs) };
const CharPairTable lower_to_upper_table = { lower_to_upper_pairs, table_count(lower_to_upper_pairs) };
const CharRangeTable upper_case_table = { upper_case_ranges, table_count(upper_case_ranges) };
const CharRangeTable lower_case_table = { lower_case_ranges, table_count(lower_case_ranges) };
const CharRangeTable identifier_start_table = { identifier_start_ranges, table_count(identifier_start_ranges) };
const CharRangeTable identifier_continue_table = { identifier_continue_ranges, table_count(identifier_continue_ranges) };

char32_t char_to_lower(char32_t p_char) {
	return map_char(upper_to_lower_table, p_char);
}

char32_t char_to_upper(char32_t p_char) {
	return map_char(lower_to_upper_table, p_char);
}

bool is_unicode_upper_case(char32_t p_char) {
	return in_ranges(upper_case_table, p_char);
}

bool is_unicode_lower_case(char32_t p_char) {
	return in_ranges(lower_case_table, p_char);
}

bool is_unicode_identifier_start(char32_t p_char) {
	return in_ranges(identifier_start_table, p_char);
}

bool is_unicode_identifier_continue(char32_t p_char) {
	return in_ranges(identifier_continue_table, p_char);
}
