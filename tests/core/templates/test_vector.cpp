/*
 * Tests the copy-on-write vector: copies share one buffer until one of them is changed through an
 * editing method or the `write` proxy. Buffer pointers and the allocation count show when a copy
 * is really made, and the Tracked element type counts live objects to show that edits neither leak
 * nor lose one. Further tests cover bounds checks, calls that pass a vector its own contents, and
 * the clamping of slices.
 */
#include "core/templates/vector.h"

#include "tests/core/templates/container_test_types.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/test_environment.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

template <typename T>
std::vector<T> to_std(const Vector<T> &p_vector) {
	return std::vector<T>(p_vector.begin(), p_vector.end());
}

} // namespace

TEST(Vector, IsTheWriteProxyAndOneBufferPointer) {
	// The proxy has no state; everything stored is the buffer pointer.
	EXPECT_EQ(sizeof(Vector<int32_t>), 2 * sizeof(void *));
	Vector<int32_t> v = { 1, 2 };
	// The proxy has to lie at the vector's own address, because it reaches the buffer by casting
	// its `this` to the vector, as the condition text in the death test below shows.
	EXPECT_EQ(reinterpret_cast<void *>(&v.write), reinterpret_cast<void *>(&v));
}

TEST(Vector, PushBackOnASharedVectorCopiesFirst) {
	const int64_t live = Memory::get_alloc_count();
	Vector<int32_t> a = { 1, 2, 3 };
	Vector<int32_t> b = a;
	EXPECT_EQ(a.ptr(), b.ptr());
	// Two vectors but one allocation, because the copy only shares the buffer.
	EXPECT_EQ(Memory::get_alloc_count(), live + 1);

	EXPECT_FALSE(b.push_back(4));
	EXPECT_EQ(to_std(a), (std::vector<int32_t>{ 1, 2, 3 }));
	EXPECT_EQ(to_std(b), (std::vector<int32_t>{ 1, 2, 3, 4 }));
	// The push gave b a buffer of its own, which drops the shared one back to a single owner.
	EXPECT_EQ(a.get_reference_count(), 1u);
	EXPECT_EQ(Memory::get_alloc_count(), live + 2);
}

TEST(Vector, WriteProxyCopiesOnWriteAndChecksItsIndex) {
	Vector<int32_t> a = { 1, 2, 3 };
	const Vector<int32_t> b = a;
	a.write[1] = 20;
	EXPECT_EQ(a[1], 20);
	EXPECT_EQ(b[1], 2);
	EXPECT_NE(a.ptr(), b.ptr());
}

TEST(VectorDeathTest, WriteProxyOutOfBoundsStopsTheProcess) {
	if (running_under_wine()) {
		GTEST_SKIP() << "death tests do not run under Wine";
	}
	Vector<int32_t> v = { 1, 2, 3 };
	// The expected text is a regular expression, so its brackets, stars and dots are escaped.
	// Index 3 is the first one past the end.
	EXPECT_DEATH(v.write[3] = 0,
			"FATAL: Index p_index = 3 is out of bounds \\(\\(\\(Vector<T> \\*\\)\\(this\\)\\)->_cowdata.size\\(\\) = 3\\)\\.");
	EXPECT_DEATH(v[-1], "FATAL: Index p_index = -1 is out of bounds \\(size\\(\\) = 3\\)\\.");
}

TEST(Vector, EditingOperationsKeepOrderAndElements) {
	const int64_t live = Tracked::live;
	{
		Vector<Tracked> v;
		for (int32_t i = 0; i < 5; i++) {
			EXPECT_FALSE(v.push_back(Tracked(i)));
		}
		// Pushing one of its own elements across a reallocation (size 8 -> 9 elements) reads it
		// before it moves.
		for (int32_t i = 0; i < 4; i++) {
			v.push_back(v[0]);
		}
		EXPECT_EQ(v.size(), 9);
		EXPECT_EQ(v[8].value, 0);

		v.remove_at(0);
		EXPECT_EQ(v.insert(8, Tracked(99)), OK); // At the end is a valid position.
		EXPECT_TRUE(v.erase(Tracked(3)));
		EXPECT_FALSE(v.erase(Tracked(3)));
		std::vector<int32_t> values;
		for (const Tracked &t : v) {
			values.push_back(t.value);
		}
		// Nine values 0, 1, 2, 3, 4, 0, 0, 0, 0 lose the first 0, gain 99 at the end and lose the
		// 3, which leaves eight.
		EXPECT_EQ(values, (std::vector<int32_t>{ 1, 2, 4, 0, 0, 0, 0, 99 }));
		EXPECT_EQ(Tracked::live, live + 8);
		v.clear();
		EXPECT_EQ(Tracked::live, live);
	}
	EXPECT_EQ(Tracked::live, live);
}

TEST(Vector, AppendFillReverseAndCompare) {
	Vector<int32_t> v = { 1, 2, 3 };
	v.append_array(v); // Appending itself reads a stable copy.
	EXPECT_EQ(to_std(v), (std::vector<int32_t>{ 1, 2, 3, 1, 2, 3 }));
	v.reverse();
	EXPECT_EQ(to_std(v), (std::vector<int32_t>{ 3, 2, 1, 3, 2, 1 }));
	Vector<int32_t> w = v;
	EXPECT_TRUE(w == v);
	// The value passed is an element of w itself, whose buffer is still shared with v at this
	// point.
	w.fill(w[0]);
	EXPECT_EQ(to_std(w), (std::vector<int32_t>(6, 3)));
	EXPECT_TRUE(w != v);
	EXPECT_TRUE(Vector<int32_t>() == Vector<int32_t>());
	EXPECT_TRUE(v.has(2));
	EXPECT_FALSE(v.has(7));
}

TEST(Vector, SliceClampsAndCountsNegativeBoundsFromTheEnd) {
	const Vector<int32_t> v = { 0, 1, 2, 3, 4 };
	struct Case {
		int64_t begin;
		int64_t end;
		std::vector<int32_t> expected;
	};
	// With five elements, -2 and -1 become 3 and 4, which leaves only the 3. Bounds beyond either
	// end are clamped: -100 becomes 0 and 100 becomes 5.
	const Case cases[] = {
		{ 1, 3, { 1, 2 } },
		{ 0, CowData<int32_t>::MAX_INT, { 0, 1, 2, 3, 4 } },
		{ -2, -1, { 3 } },
		{ -100, 2, { 0, 1 } },
		{ 3, 100, { 3, 4 } },
		{ 2, 2, {} },
	};
	ErrorCapture capture;
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.begin << ".." << c.end);
		EXPECT_EQ(to_std(v.slice(c.begin, c.end)), c.expected);
	}
	EXPECT_EQ(capture.count(), 0u);

	// A range that runs backwards is reported, unlike the empty range 2..2 above, which passes
	// silently.
	EXPECT_TRUE(v.slice(3, 1).is_empty());
	EXPECT_EQ(capture.last().error, "Condition \"begin > end\" is true. Returning: result");
}
