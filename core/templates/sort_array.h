#pragma once
// SortArray: the engine's in-place sort, an introsort.
//
// Quicksort with a median-of-three pivot while the range is longer than 16 elements, with a
// depth limit of 2 x floor(log2 n) partitions after which the range is heap-sorted (so the
// worst case stays O(n log n)); ranges of at most 16 are left for one final insertion sort
// over the whole array, which inserts everything past the first 16 elements without a lower
// bound test (the first 16 hold the minimum by then).
//
// Comparator: a type with `bool operator()(const T &a, const T &b)` that is a strict weak
// order ("a before b"); the default uses `<`. With a comparator that is not one (a script's
// callable, say), the "unguarded" scans could run off the range: every scan is bounded here,
// and the Validate instance also reports "bad comparison function; sorting will be broken".
// Either way the sort ends with every element still present exactly once; only the order is
// then unspecified.
//
// Exchanges move elements; the pivot and the held value of an insertion are copies.

#include "core/typedefs.h"

#include <utility>

template <typename T>
struct _DefaultComparator {
	bool operator()(const T &p_a, const T &p_b) const { return p_a < p_b; }
};

template <typename T, typename Comparator = _DefaultComparator<T>, bool Validate = false>
class SortArray {
	static constexpr int64_t INTROSORT_THRESHOLD = 16;

	// Reports a comparator that broke the order; the scan then stops at its bound.
	static void _report_bad_compare() { ERR_PRINT("bad comparison function; sorting will be broken"); }

public:
	Comparator compare;

	const T &median_of_3(const T &p_a, const T &p_b, const T &p_c) const {
		if (compare(p_a, p_b)) {
			if (compare(p_b, p_c)) {
				return p_b;
			}
			return compare(p_a, p_c) ? p_c : p_a;
		}
		if (compare(p_a, p_c)) {
			return p_a;
		}
		return compare(p_b, p_c) ? p_c : p_b;
	}

	// floor(log2 n): the number of halvings of n down to 1.
	static int64_t bitlog(int64_t p_n) {
		int64_t k = 0;
		while (p_n > 1) {
			p_n >>= 1;
			k++;
		}
		return k;
	}

	// --- Heap sort, the fallback once the depth limit is spent ---

	void push_heap(int64_t p_first, int64_t p_hole, int64_t p_top, T p_value, T *p_array) {
		int64_t parent = (p_hole - 1) / 2;
		while (p_hole > p_top && compare(p_array[p_first + parent], p_value)) {
			p_array[p_first + p_hole] = std::move(p_array[p_first + parent]);
			p_hole = parent;
			parent = (p_hole - 1) / 2;
		}
		p_array[p_first + p_hole] = std::move(p_value);
	}

	// Sifts the hole at p_hole down to a leaf by its larger children, then lets p_value rise.
	void adjust_heap(int64_t p_first, int64_t p_hole, int64_t p_len, T p_value, T *p_array) {
		const int64_t top = p_hole;
		int64_t child = 2 * p_hole + 2;
		while (child < p_len) {
			if (compare(p_array[p_first + child], p_array[p_first + child - 1])) {
				child--;
			}
			p_array[p_first + p_hole] = std::move(p_array[p_first + child]);
			p_hole = child;
			child = 2 * child + 2;
		}
		if (child == p_len) { // A last parent with a single (first) child.
			p_array[p_first + p_hole] = std::move(p_array[p_first + child - 1]);
			p_hole = child - 1;
		}
		push_heap(p_first, p_hole, top, std::move(p_value), p_array);
	}

	void pop_heap(int64_t p_first, int64_t p_last, int64_t p_result, T p_value, T *p_array) {
		p_array[p_result] = std::move(p_array[p_first]);
		adjust_heap(p_first, 0, p_last - p_first, std::move(p_value), p_array);
	}

	void make_heap(int64_t p_first, int64_t p_last, T *p_array) {
		const int64_t len = p_last - p_first;
		if (len < 2) {
			return;
		}
		for (int64_t parent = (len - 2) / 2;; parent--) {
			adjust_heap(p_first, parent, len, p_array[p_first + parent], p_array);
			if (parent == 0) {
				return;
			}
		}
	}

	void sort_heap(int64_t p_first, int64_t p_last, T *p_array) {
		while (p_last - p_first > 1) {
			p_last--;
			pop_heap(p_first, p_last, p_last, p_array[p_last], p_array);
		}
	}

	// Sorts so that [first, middle) holds the smallest elements in order; the rest is left
	// in no particular order.
	void partial_sort(int64_t p_first, int64_t p_last, int64_t p_middle, T *p_array) {
		make_heap(p_first, p_middle, p_array);
		for (int64_t i = p_middle; i < p_last; i++) {
			if (compare(p_array[i], p_array[p_first])) {
				pop_heap(p_first, p_middle, i, p_array[i], p_array);
			}
		}
		sort_heap(p_first, p_middle, p_array);
	}

	// --- Quicksort partition and insertion ---

	// Partitions [first, last) around the pivot and returns the cut. Both scans stop at the
	// range's ends whatever the comparator answers.
	int64_t partitioner(int64_t p_first, int64_t p_last, T p_pivot, T *p_array) {
		const int64_t unmodified_first = p_first;
		const int64_t unmodified_last = p_last;
		while (true) {
			while (compare(p_array[p_first], p_pivot)) {
				if (p_first == unmodified_last - 1) {
					if constexpr (Validate) {
						_report_bad_compare();
					}
					break;
				}
				p_first++;
			}
			p_last--;
			while (compare(p_pivot, p_array[p_last])) {
				if (p_last == unmodified_first) {
					if constexpr (Validate) {
						_report_bad_compare();
					}
					break;
				}
				p_last--;
			}
			if (!(p_first < p_last)) {
				return p_first;
			}
			SWAP(p_array[p_first], p_array[p_last]);
			p_first++;
		}
	}

	void introsort(int64_t p_first, int64_t p_last, T *p_array, int64_t p_max_depth) {
		while (p_last - p_first > INTROSORT_THRESHOLD) {
			if (p_max_depth == 0) {
				partial_sort(p_first, p_last, p_last, p_array);
				return;
			}
			p_max_depth--;
			const int64_t cut = partitioner(p_first, p_last,
					median_of_3(p_array[p_first], p_array[p_first + (p_last - p_first) / 2], p_array[p_last - 1]),
					p_array);
			introsort(cut, p_last, p_array, p_max_depth);
			p_last = cut;
		}
	}

	// Inserts p_value, taken from position p_last, into the sorted run before it. p_bound is
	// where the range starts: a consistent comparator never reaches it.
	void unguarded_linear_insert(int64_t p_last, T p_value, T *p_array, int64_t p_bound = 0) {
		int64_t next = p_last - 1;
		while (compare(p_value, p_array[next])) {
			if (next == p_bound) {
				if constexpr (Validate) {
					_report_bad_compare();
				}
				break;
			}
			p_array[p_last] = std::move(p_array[next]);
			p_last = next;
			next--;
		}
		p_array[p_last] = std::move(p_value);
	}

	void linear_insert(int64_t p_first, int64_t p_last, T *p_array) {
		T value = p_array[p_last];
		if (compare(value, p_array[p_first])) {
			for (int64_t i = p_last; i > p_first; i--) {
				p_array[i] = std::move(p_array[i - 1]);
			}
			p_array[p_first] = std::move(value);
		} else {
			unguarded_linear_insert(p_last, std::move(value), p_array, p_first);
		}
	}

	void insertion_sort(int64_t p_first, int64_t p_last, T *p_array) {
		if (p_first == p_last) {
			return;
		}
		for (int64_t i = p_first + 1; i != p_last; i++) {
			linear_insert(p_first, i, p_array);
		}
	}

	void final_insertion_sort(int64_t p_first, int64_t p_last, T *p_array) {
		if (p_last - p_first > INTROSORT_THRESHOLD) {
			insertion_sort(p_first, p_first + INTROSORT_THRESHOLD, p_array);
			for (int64_t i = p_first + INTROSORT_THRESHOLD; i < p_last; i++) {
				unguarded_linear_insert(i, p_array[i], p_array, p_first);
			}
		} else {
			insertion_sort(p_first, p_last, p_array);
		}
	}

	// --- Entry points ---

	void sort_range(int64_t p_first, int64_t p_last, T *p_array) {
		if (p_last - p_first < 2) {
			return;
		}
		introsort(p_first, p_last, p_array, bitlog(p_last - p_first) * 2);
		final_insertion_sort(p_first, p_last, p_array);
	}

	void sort(T *p_array, int64_t p_len) { sort_range(0, p_len, p_array); }
};
