/*
 * Drives List through insertion, moving, swapping, sorting, copying and erasure, and reads the
 * result back with values_of, which also checks the links. A list owns a separately allocated
 * header that its elements point to; that pointer is how erase and move_to_front recognise an
 * element of another list. Several tests hold Element pointers across edits, relying on elements
 * being relinked rather than moved. Allocation and Tracked counts show that nothing is left
 * behind.
 */
#include "core/templates/list.h"

#include "tests/core/templates/container_test_types.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/test_environment.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The values front to back, after checking that the links agree in both directions and
// with the count.
template <typename T>
std::vector<T> values_of(const List<T> &p_list) {
	std::vector<T> forward;
	const typename List<T>::Element *previous = nullptr;
	for (const typename List<T>::Element *it = p_list.front(); it; it = it->next()) {
		EXPECT_EQ(it->prev(), previous);
		forward.push_back(it->get());
		previous = it;
	}
	// previous is the last element reached, or null for an empty list, where back() must be null
	// too.
	EXPECT_EQ(p_list.back(), previous);
	EXPECT_EQ(int32_t(forward.size()), p_list.size());
	return forward;
}

// Inside the test macros Ints{ ... } needs parentheses around it, because the preprocessor splits
// arguments at commas within braces.
typedef std::vector<int32_t> Ints;

} // namespace

TEST(List, HeaderExistsExactlyWhileTheListHasElements) {
	const int64_t live = Memory::get_alloc_count();
	List<int32_t> list;
	EXPECT_EQ(Memory::get_alloc_count(), live);
	List<int32_t>::Element *only = list.push_back(1);
	EXPECT_EQ(Memory::get_alloc_count(), live + 2); // Header and element.
	EXPECT_TRUE(list.erase(only));
	// Erasing the last element frees the header along with it.
	EXPECT_EQ(Memory::get_alloc_count(), live);
	EXPECT_TRUE(list.is_empty());
	EXPECT_EQ(list.front(), nullptr);

	list.push_back(2);
	list.push_back(3);
	EXPECT_EQ(values_of(list), (Ints{ 2, 3 }));
	list.clear();
	EXPECT_EQ(Memory::get_alloc_count(), live);
}

TEST(List, ElementsOfAnotherListAreRefused) {
	ErrorCapture capture;
	List<int32_t> a = { 1, 2 };
	List<int32_t> b = { 3 };
	// Both refusals leave the links alone. The messages differ because erase compares the owner
	// inside the header, and move_to_front compares it from the list.
	EXPECT_FALSE(a.erase(b.front()));
	EXPECT_EQ(capture.last().error, "Condition \"p_I->data != this\" is true. Returning: false");
	a.move_to_front(b.front());
	EXPECT_EQ(capture.last().error, "Condition \"p_I->data != _data\" is true.");
	EXPECT_EQ(values_of(a), (Ints{ 1, 2 }));
	EXPECT_EQ(values_of(b), (Ints{ 3 }));

	// An empty list has no header to own anything; null is refused quietly.
	capture.clear();
	List<int32_t> empty;
	EXPECT_FALSE(empty.erase(a.front()));
	EXPECT_FALSE(a.erase(static_cast<List<int32_t>::Element *>(nullptr)));
	EXPECT_EQ(capture.count(), 0u);
}

TEST(List, EditingKeepsElementsInPlace) {
	List<int32_t> list;
	List<int32_t>::Element *two = list.push_back(2);
	List<int32_t>::Element *one = list.push_front(1);
	List<int32_t>::Element *four = list.push_back(4);
	list.insert_after(two, 3);
	list.insert_before(one, 0);
	EXPECT_EQ(values_of(list), (Ints{ 0, 1, 2, 3, 4 }));

	list.move_to_front(four);
	list.move_to_back(one);
	EXPECT_EQ(values_of(list), (Ints{ 4, 0, 2, 3, 1 }));
	list.move_before(one, two);
	EXPECT_EQ(values_of(list), (Ints{ 4, 0, 1, 2, 3 }));

	struct Swap {
		int32_t a;
		int32_t b;
		Ints expected;
	};
	// Neighbours in either order, far apart, and with the ends.
	const Swap swaps[] = {
		{ 0, 1, { 4, 1, 0, 2, 3 } },
		{ 0, 1, { 4, 0, 1, 2, 3 } },
		{ 1, 0, { 4, 1, 0, 2, 3 } },
		{ 4, 3, { 3, 1, 0, 2, 4 } },
		{ 1, 2, { 3, 2, 0, 1, 4 } },
	};
	// Each row starts from the order the previous one left; the first starts from 4, 0, 1, 2, 3.
	for (const Swap &s : swaps) {
		SCOPED_TRACE(testing::Message() << s.a << "<->" << s.b);
		list.swap(list.find(s.a), list.find(s.b));
		EXPECT_EQ(values_of(list), s.expected);
	}

	list.reverse();
	EXPECT_EQ(values_of(list), (Ints{ 4, 1, 0, 2, 3 }));
	EXPECT_EQ(list.get(3), 2);
	// int32_t(0) selects the overload taking a value, which removes the element holding 0.
	EXPECT_TRUE(list.erase(int32_t(0)));
	list.pop_front();
	list.pop_back();
	EXPECT_EQ(values_of(list), (Ints{ 1, 2 }));
	EXPECT_EQ(list.find(9), nullptr);
}

TEST(List, SortReordersTheLinksNotTheElements) {
	List<int32_t> list = { 5, 3, 9, 1, 3 };
	const List<int32_t>::Element *nine = list.find(9);
	list.sort();
	EXPECT_EQ(values_of(list), (Ints{ 1, 3, 3, 5, 9 }));
	// Same address as before the sort: the element holding 9 was relinked to the end.
	EXPECT_EQ(list.back(), nine);

	struct Descending {
		bool operator()(int32_t p_a, int32_t p_b) const { return p_a > p_b; }
	};
	list.sort_custom<Descending>();
	EXPECT_EQ(values_of(list), (Ints{ 9, 5, 3, 3, 1 }));
}

TEST(List, CopiesPushEveryValueAndDestructionFreesEverything) {
	const int64_t live = Memory::get_alloc_count();
	const int64_t tracked = Tracked::live;
	{
		List<Tracked> a;
		a.push_back(Tracked(1));
		a.push_back(Tracked(2));
		List<Tracked> b = a;
		EXPECT_TRUE(a == b);
		b.front()->get().value = 7;
		EXPECT_EQ(a.front()->get().value, 1); // Copies are independent.
		EXPECT_TRUE(a != b);
		List<Tracked> c = std::move(b);
		EXPECT_TRUE(b.is_empty());
		EXPECT_EQ(c.size(), 2);
		// Two elements in a and two in c: the move took b's elements without making new ones.
		EXPECT_EQ(Tracked::live, tracked + 4);
		int32_t sum = 0;
		for (const Tracked &t : c) {
			sum += t.value;
		}
		EXPECT_EQ(sum, 9);
	}
	EXPECT_EQ(Tracked::live, tracked);
	EXPECT_EQ(Memory::get_alloc_count(), live);
}

TEST(ListDeathTest, GetOutOfBoundsStopsTheProcess) {
	if (running_under_wine()) {
		GTEST_SKIP() << "death tests do not run under Wine";
	}
	List<int32_t> list = { 1, 2, 3 };
	// EXPECT_DEATH matches a regular expression, so the parentheses and the final dot are escaped.
	EXPECT_DEATH(list.get(3), "FATAL: Index p_index = 3 is out of bounds \\(size\\(\\) = 3\\)\\.");
}
