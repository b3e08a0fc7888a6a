/*
 * Pins down how LocalVector grows, constructs, moves and refuses. Capacities are compared step by
 * step for the default policy, which works in powers of two, and for the exact one chosen by the
 * fourth template argument. Memory's allocation count and Tracked::live show which storage and
 * which elements exist after a change. Bad indexes in editing calls and impossible sizes are
 * reported and leave the vector as it was, while a bad operator[] index or a failed allocation
 * ends the process.
 */
#include "core/templates/local_vector.h"

#include "tests/core/templates/container_test_types.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/test_environment.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A cell of a path-finding grid: 64 bytes, and a new one has its weight scale at 1.
struct GridPoint {
	int64_t id[2] = {};
	int64_t pos[2] = {};
	int64_t prev = 0;
	int64_t g_score = 0;
	int64_t f_score = 0;
	// A non-zero default tells a constructed point from memory that was merely zeroed.
	float weight_scale = 1.0f;
	bool solid = false;
};
static_assert(sizeof(GridPoint) == 64, "the grid cell of the growth tests is 64 bytes");

template <typename V>
std::vector<uint64_t> push_back_capacities(int p_pushes) {
	V v;
	std::vector<uint64_t> capacities;
	for (int i = 0; i < p_pushes; i++) {
		v.push_back(i);
		capacities.push_back(v.get_capacity());
	}
	return capacities;
}

} // namespace

TEST(LocalVector, GrowthDoublesOnPushAndJumpsToThePowerOfTwoOnResize) {
	// Growth happens when the size has reached the capacity: pushes 2, 3 and 5 double 1, 2 and 4.
	EXPECT_EQ(push_back_capacities<LocalVector<int32_t>>(6), (std::vector<uint64_t>{ 1, 2, 4, 4, 8, 8 }));
	EXPECT_EQ((push_back_capacities<LocalVector<int32_t, uint32_t, false, true>>(4)), (std::vector<uint64_t>{ 1, 2, 3, 4 }));

	LocalVector<int32_t> v;
	v.resize(5);
	EXPECT_EQ(v.get_capacity(), 8u);
	v.resize(3);
	EXPECT_EQ(v.get_capacity(), 8u); // Shrinking keeps the storage.
	EXPECT_EQ(v.size(), 3u);
	v.reserve(9);
	EXPECT_EQ(v.get_capacity(), 16u);
	EXPECT_EQ(v.size(), 3u);

	LocalVector<int32_t, uint32_t, false, true> exact;
	exact.resize(5);
	EXPECT_EQ(exact.get_capacity(), 5u);

	// Unlike shrinking, reset gives the storage back.
	v.reset();
	EXPECT_EQ(v.get_capacity(), 0u);
	EXPECT_EQ(v.ptr(), nullptr);
}

TEST(LocalVector, ResizeOfARowOfGridPointsConstructsNewPointsOnly) {
	LocalVector<GridPoint> row;
	row.resize(5);
	EXPECT_EQ(row.get_capacity(), 8u);
	for (const GridPoint &p : row) {
		EXPECT_EQ(p.weight_scale, 1.0f);
		EXPECT_EQ(p.g_score, 0);
	}
	row[1].weight_scale = 3.0f;
	const GridPoint *storage = row.ptr();
	row.resize(3);
	// Repeated to cover a resize to the current size, which must change nothing.
	row.resize(3);
	EXPECT_EQ(row.size(), 3u);
	EXPECT_EQ(row.get_capacity(), 8u);
	EXPECT_EQ(row.ptr(), storage);
	EXPECT_EQ(row[1].weight_scale, 3.0f);
}

TEST(LocalVector, ShrinkingTheRowsFreesEachRowAndKeepsTheOuterStorage) {
	const int64_t live = Memory::get_alloc_count();
	LocalVector<LocalVector<GridPoint>> rows;
	rows.resize(3);
	EXPECT_EQ(rows.get_capacity(), 4u);
	for (LocalVector<GridPoint> &row : rows) {
		EXPECT_EQ(row.ptr(), nullptr); // A new row is empty.
		row.resize(2);
	}
	// One array for the outer vector and one for each of the three rows.
	EXPECT_EQ(Memory::get_alloc_count(), live + 4);
	rows.resize(0);
	EXPECT_EQ(Memory::get_alloc_count(), live + 1);
	EXPECT_EQ(rows.get_capacity(), 4u);
}

TEST(LocalVector, ElementsAreConstructedAndDestroyedUnlessTreatedAsTrivial) {
	const int64_t live = Tracked::live;
	{
		LocalVector<Tracked> v;
		v.resize(4);
		EXPECT_EQ(Tracked::live, live + 4);
		for (uint32_t i = 0; i < 4; i++) {
			v[i].value = int32_t(i);
		}
		v.push_back(Tracked(4));
		// From 0, 1, 2, 3, 4 this leaves 1, 2, 3, 4; then 4 fills index 0, giving 4, 2, 3; the
		// insertion gives 4, 9, 2, 3, and pop_back drops the 3.
		v.remove_at(0);
		v.remove_at_unordered(0); // The last element takes the hole.
		v.insert(1, Tracked(9));
		v.pop_back();
		std::vector<int32_t> values;
		for (const Tracked &t : v) {
			values.push_back(t.value);
		}
		EXPECT_EQ(values, (std::vector<int32_t>{ 4, 9, 2 }));
		EXPECT_EQ(Tracked::live, live + 3);

		LocalVector<Tracked> copy = v;
		EXPECT_TRUE(copy == v);
		EXPECT_EQ(Tracked::live, live + 6);
		LocalVector<Tracked> moved = std::move(copy);
		EXPECT_EQ(copy.size(), 0u);
		EXPECT_EQ(Tracked::live, live + 6);
	}
	EXPECT_EQ(Tracked::live, live);

	// The third argument treats the elements as trivial: no constructor or destructor runs, so
	// live stays put and the values must not be read.
	LocalVector<Tracked, uint32_t, true> raw;
	raw.resize(8);
	raw.resize(2);
	raw.reset();
	EXPECT_EQ(Tracked::live, live);
}

TEST(LocalVector, PushingItsOwnElementAcrossAReallocationReadsItFirst) {
	LocalVector<Tracked> v;
	v.push_back(Tracked(7));
	for (int i = 0; i < 5; i++) {
		// v[0] is a reference into the storage being replaced; the insert below also shifts the
		// very element its argument refers to.
		v.push_back(v[0]); // Full at sizes 1, 2 and 4.
		v.insert(0, v[v.size() - 1]);
	}
	EXPECT_EQ(v.size(), 11u);
	for (const Tracked &t : v) {
		EXPECT_EQ(t.value, 7);
	}
}

TEST(LocalVector, BadIndexesAndSizesAreRefusedWithAReport) {
	ErrorCapture capture;
	LocalVector<int32_t> v = { 1, 2, 3 };
	v.remove_at(3);
	EXPECT_EQ(capture.last().error, "Index p_index = 3 is out of bounds (count = 3).");
	v.remove_at_unordered(5);
	EXPECT_EQ(capture.last().error, "Index p_index = 5 is out of bounds (count = 3).");
	// Position 3 would be accepted as an append, so the bound is count + 1.
	v.insert(4, 0);
	EXPECT_EQ(capture.last().error, "Index p_pos = 4 is out of bounds (count + 1 = 4).");
	EXPECT_EQ(v.size(), 3u);

	// A count the size type cannot hold.
	LocalVector<uint8_t, uint8_t> small;
	small.resize(200);
	EXPECT_EQ(small.get_capacity(), 200u); // 256 does not fit in 8 bits.
	small.resize(255);
	capture.clear();
	small.push_back(1);
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "LocalVector is full: its size type holds no larger count.");
	EXPECT_EQ(small.size(), 255u);

	// A byte size that wraps.
	LocalVector<uint64_t, uint64_t> wide = { 5 };
	// 2^62 elements of 8 bytes are 2^65 bytes, which wraps to 0 in 64 bits and would look like a
	// tiny request.
	wide.resize(uint64_t(1) << 62);
	EXPECT_EQ(capture.last().message, "LocalVector size overflow: the elements do not fit in memory.");
	EXPECT_EQ(wide.size(), 1u);
	EXPECT_EQ(wide[0], 5u);
	wide.reserve(UINT64_MAX);
	EXPECT_EQ(wide.get_capacity(), 1u);
}

TEST(LocalVectorDeathTest, BadIndexAndOutOfMemoryStopTheProcess) {
	if (running_under_wine()) {
		GTEST_SKIP() << "death tests do not run under Wine";
	}
	LocalVector<int32_t> v = { 1, 2, 3 };
	EXPECT_DEATH(v[3], "FATAL: Index p_index = 3 is out of bounds \\(count = 3\\)\\.");
	LocalVector<uint8_t, uint64_t> huge;
	// One-byte elements keep the size at 2^62, which does not wrap; the request gets as far as the
	// allocation and fails there.
	EXPECT_DEATH(huge.resize(uint64_t(1) << 62), "Out of memory");
}

TEST(LocalVector, ConvertsToAVectorAndSearches) {
	LocalVector<int32_t> v = { 4, 5, 4 };
	const Vector<int32_t> copy = v;
	EXPECT_EQ(copy.size(), 3);
	EXPECT_EQ(copy[2], 4);
	EXPECT_EQ(v.find(4), 0);
	// The second argument is the index to start from, so the match at 0 is passed over.
	EXPECT_EQ(v.find(4, 1), 2);
	EXPECT_EQ(v.find(6), -1);
	EXPECT_TRUE(v.erase(5));
	EXPECT_FALSE(v.has(5));
	v.reverse();
	EXPECT_EQ(v[0], 4);
}
