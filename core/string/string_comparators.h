#pragma once
// Comparators that order String values for the engine's sorts and ordered containers,
// which need a strict weak ordering.
//
// The natural and file-name three-way comparisons (naturalnocasecmp_to, filenocasecmp_to
// and their case-sensitive forms) keep their documented results for the engine's callers,
// and those results are not antisymmetric: a name made only of dots, compared with itself,
// gives 1 ('.' against '.'). A comparator built on "greater" (cmp > 0, or !(cmp <= 0)) then
// calls such a name greater than itself, and a sort handed that comparator may read out of
// its bounds. These comparators only ever ask whether a comparison is below 0, which is a
// strict weak ordering, and break the remaining ties ("a01" against "a1", or "A1" against
// "a1" without case) by code point order, so that the order is total and every sort of the
// same names gives the same sequence. For a descending order, swap the arguments; never
// negate the result.

#include "core/string/ustring.h"

template <int8_t (String::*Compare)(const String &) const>
struct StringOrderComparator {
	bool operator()(const String &p_a, const String &p_b) const {
		if ((p_a.*Compare)(p_b) < 0) {
			return true;
		}
		if ((p_b.*Compare)(p_a) < 0) {
			return false;
		}
		return p_a < p_b;
	}
};

// Numbers in names by value ("file2" before "file10"), case ignored.
typedef StringOrderComparator<&String::naturalnocasecmp_to> NaturalNoCaseComparator;
typedef StringOrderComparator<&String::naturalcasecmp_to> NaturalCaseComparator;
// The order of file listings: leading dots, then leading underscores, then natural order.
typedef StringOrderComparator<&String::filenocasecmp_to> FileNoCaseComparator;
typedef StringOrderComparator<&String::filecasecmp_to> FileCaseComparator;
// Case-insensitive order through the simple upper-case mapping.
typedef StringOrderComparator<&String::nocasecmp_to> NoCaseComparator;
