#include "core/templates/cowdata.h"

#include "tests/core/templates/container_test_types.h"
#include "tests/test_host/allocation_failure.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/test_environment.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#if defined(_WIN32) || defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#define HAVE_EXACT_BLOCK_SIZE 1
#endif

namespace {

const uint8_t *block_of(const void *p_data) {
	return static_cast<const uint8_t *>(p_data) - 16;
}

uint64_t header_count(const void *p_data) {
	uint64_t value;
	memcpy(&value, block_of(p_data), sizeof(value));
	return value;
}

int64_t header_size(const void *p_data) {
	int64_t value;
	memcpy(&value, block_of(p_data) + 8, sizeof(value));
	return value;
}

// Bytes of the heap block behind an array: both the Windows heap and the sanitizer's
// allocator answer exactly what was asked for, so this reads the block size the container
// chose. Zero where the heap rounds up (a plain host build), where tests skip.
size_t block_bytes(const void *p_data) {
#if defined(_WIN32)
	return _msize(const_cast<uint8_t *>(block_of(p_data)));
#elif defined(HAVE_EXACT_BLOCK_SIZE)
	return malloc_usable_size(const_cast<uint8_t *>(block_of(p_data)));
#else
	(void)p_data;
	return 0;
#endif
}

template <typename T>
CowData<T> make_sequence(int64_t p_count) {
	CowData<T> data;
	data.resize(p_count);
	T *w = data.ptrw();
	for (int64_t i = 0; i < p_count; i++) {
		w[i] = T(int32_t(i));
	}
	return data;
}

} // namespace

TEST(CowData, BlockHeaderHoldsCountAndSizeBeforeTheElements) {
	const int64_t live = Memory::get_alloc_count();
	CowData<int32_t> data = make_sequence<int32_t>(3);
	ASSERT_NE(data.ptr(), nullptr);
	EXPECT_EQ(header_count(data.ptr()), 1u);
	EXPECT_EQ(header_size(data.ptr()), 3);
	EXPECT_EQ(Memory::get_alloc_count(), live + 1);
	{
		CowData<int32_t> copy = data;
		EXPECT_EQ(header_count(data.ptr()), 2u);
	}
	EXPECT_EQ(header_count(data.ptr()), 1u);
	data.clear();
	EXPECT_EQ(data.ptr(), nullptr);
	EXPECT_EQ(data.size(), 0);
	EXPECT_EQ(Memory::get_alloc_count(), live);
}

TEST(CowData, DataAreaIsTheNextPowerOfTwoOfTheByteSize) {
#if !defined(HAVE_EXACT_BLOCK_SIZE)
	GTEST_SKIP() << "this heap does not report exact block sizes";
#endif
	struct Record {
		uint8_t bytes[24];
	};
	CowData<Record> records;
	records.resize(3);
	EXPECT_EQ(block_bytes(records.ptr()), 128u + 16u); // 72 bytes of data.

	CowData<uint8_t> bytes;
	// Growing one byte at a time: the block changes exactly when the size crosses a power of two.
	std::vector<int64_t> grew_at;
	size_t previous = 0;
	for (int64_t n = 1; n <= 17; n++) {
		ASSERT_EQ(bytes.resize(n), OK);
		const size_t now = block_bytes(bytes.ptr());
		EXPECT_EQ(now, next_power_of_2(uint64_t(n)) + 16u) << n;
		if (now != previous) {
			grew_at.push_back(n);
		}
		previous = now;
	}
	EXPECT_EQ(grew_at, (std::vector<int64_t>{ 1, 2, 3, 5, 9, 17 }));

	// Shrinking gives memory back only when the power of two changes.
	ASSERT_EQ(bytes.resize(100), OK);
	EXPECT_EQ(block_bytes(bytes.ptr()), 128u + 16u);
	ASSERT_EQ(bytes.resize(70), OK);
	EXPECT_EQ(block_bytes(bytes.ptr()), 128u + 16u);
	ASSERT_EQ(bytes.resize(60), OK);
	EXPECT_EQ(block_bytes(bytes.ptr()), 64u + 16u);
}

TEST(CowData, CopiesShareOneBlockUntilTheFirstWrite) {
	const int64_t live = Memory::get_alloc_count();
	CowData<int32_t> a = make_sequence<int32_t>(4);
	CowData<int32_t> b = a;
	CowData<int32_t> c;
	c = b;
	EXPECT_EQ(a.ptr(), b.ptr());
	EXPECT_EQ(a.ptr(), c.ptr());
	EXPECT_EQ(a.get_reference_count(), 3u);
	EXPECT_EQ(Memory::get_alloc_count(), live + 1);

	// Reads and a resize to the same size keep sharing.
	EXPECT_EQ(b.get(2), 2);
	EXPECT_EQ(b.resize(4), OK);
	EXPECT_EQ(a.ptr(), b.ptr());
	EXPECT_EQ(Memory::get_alloc_count(), live + 1);

	// The first write moves the writer to a private block; the others see nothing of it.
	b.ptrw()[0] = 100;
	EXPECT_NE(a.ptr(), b.ptr());
	EXPECT_EQ(a.get(0), 0);
	EXPECT_EQ(b.get(0), 100);
	EXPECT_EQ(a.get_reference_count(), 2u);
	EXPECT_EQ(b.get_reference_count(), 1u);
	EXPECT_EQ(Memory::get_alloc_count(), live + 2);

	// A private block is written in place.
	const int32_t *before = b.ptr();
	b.set(1, 101);
	EXPECT_EQ(b.ptr(), before);
	EXPECT_EQ(Memory::get_alloc_count(), live + 2);

	// Resizing a shared block to 0 drops only this owner's reference.
	c.resize(0);
	EXPECT_EQ(c.ptr(), nullptr);
	EXPECT_EQ(a.get_reference_count(), 1u);
	EXPECT_EQ(a.size(), 4);
}

TEST(CowData, GrowingASharedBlockCopiesIntoTheNewSizeWithOneAllocation) {
	const int64_t live = Memory::get_alloc_count();
	CowData<Tracked> a = make_sequence<Tracked>(3);
	CowData<Tracked> b = a;
	ASSERT_EQ(Memory::get_alloc_count(), live + 1);

	ASSERT_EQ(b.resize(5), OK);
	EXPECT_EQ(Memory::get_alloc_count(), live + 2);
	EXPECT_EQ(a.size(), 3);
	EXPECT_EQ(a.get_reference_count(), 1u);
	ASSERT_EQ(b.size(), 5);
	EXPECT_EQ(b.get(2).value, 2);
	EXPECT_EQ(b.get(3).value, -1); // Default-constructed.

	CowData<Tracked> c = a;
	ASSERT_EQ(c.resize(1), OK);
	EXPECT_EQ(c.get(0).value, 0);
	EXPECT_EQ(a.size(), 3);
	EXPECT_EQ(a.get(2).value, 2);
}

TEST(CowData, ElementsAreConstructedCopiedAndDestroyedExactlyOnce) {
	const int64_t live_before = Tracked::live;
	{
		CowData<Tracked> a = make_sequence<Tracked>(5);
		EXPECT_EQ(Tracked::live, live_before + 5);
		CowData<Tracked> b = a;
		EXPECT_EQ(Tracked::live, live_before + 5); // Shared, not copied.
		b.set(0, Tracked(50));
		EXPECT_EQ(Tracked::live, live_before + 10);
		b.resize(2);
		EXPECT_EQ(Tracked::live, live_before + 7);
		a.remove_at(1);
		EXPECT_EQ(Tracked::live, live_before + 6);
		EXPECT_EQ(a.get(1).value, 2);
		a.insert(0, Tracked(7));
		EXPECT_EQ(Tracked::live, live_before + 7);
		EXPECT_EQ(a.get(0).value, 7);
		EXPECT_EQ(a.get(4).value, 4);
	}
	EXPECT_EQ(Tracked::live, live_before);
}

TEST(CowData, ResizeZeroedClearsNewPlainElementsOnly) {
	CowData<int32_t> ints = make_sequence<int32_t>(2);
	ints.resize_zeroed(5);
	for (int64_t i = 2; i < 5; i++) {
		EXPECT_EQ(ints.get(i), 0);
	}
	EXPECT_EQ(ints.get(1), 1);

	CowData<CowData<int32_t>> nested;
	nested.resize(3); // Elements with a constructor are constructed either way.
	for (int64_t i = 0; i < 3; i++) {
		EXPECT_EQ(nested.get(i).ptr(), nullptr);
	}
}

TEST(CowData, BadSizesAreRefusedWithTheirReportAndChangeNothing) {
	ErrorCapture capture;
	ExpectedAllocationFailures refused;
	const int64_t live = Memory::get_alloc_count();
	CowData<int32_t> data = make_sequence<int32_t>(3);
	const int32_t *before = data.ptr();

	struct Case {
		int64_t size;
		Error error;
		const char *text;
	};
	const Case cases[] = {
		{ -1, ERR_INVALID_PARAMETER, "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER" },
		// The byte size wraps 64 bits, or its power of two would be above 2^63.
		{ INT64_MAX, ERR_OUT_OF_MEMORY, "Condition \"!_get_alloc_size_checked(p_size, &alloc_size)\" is true. Returning: ERR_OUT_OF_MEMORY" },
		{ (int64_t(1) << 61) + 1, ERR_OUT_OF_MEMORY, "Condition \"!_get_alloc_size_checked(p_size, &alloc_size)\" is true. Returning: ERR_OUT_OF_MEMORY" },
		// 2^63 bytes is representable, but no heap has it.
		{ int64_t(1) << 61, ERR_OUT_OF_MEMORY, "Parameter \"mem_new\" is null." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.size);
		capture.clear();
		EXPECT_EQ(data.resize(c.size), c.error);
		EXPECT_EQ(capture.last().error, c.text);
		EXPECT_EQ(data.ptr(), before);
		EXPECT_EQ(data.size(), 3);
		EXPECT_EQ(data.get(2), 2);
	}
	EXPECT_EQ(Memory::get_alloc_count(), live + 1);
}

TEST(CowData, FailedCopyOnWriteLeavesTheSharedBlockUntouched) {
	ErrorCapture capture;
	ExpectedAllocationFailures refused;
	const int64_t live = Memory::get_alloc_count();
	CowData<uint8_t> a = make_sequence<uint8_t>(8);
	CowData<uint8_t> b = a;

	// The private copy for this size cannot be allocated.
	EXPECT_EQ(b.resize(int64_t(1) << 62), ERR_OUT_OF_MEMORY);
	EXPECT_EQ(capture.last().error, "Parameter \"mem_new\" is null.");
	EXPECT_EQ(a.ptr(), b.ptr());
	EXPECT_EQ(a.get_reference_count(), 2u);
	EXPECT_EQ(b.size(), 8);
	for (int64_t i = 0; i < 8; i++) {
		EXPECT_EQ(a.get(i), uint8_t(i));
	}
	EXPECT_EQ(Memory::get_alloc_count(), live + 1);
}

TEST(CowData, BadIndexesReportOrStop) {
	ErrorCapture capture;
	CowData<int32_t> data = make_sequence<int32_t>(3);
	data.set(3, 9);
	EXPECT_EQ(capture.last().error, "Index p_index = 3 is out of bounds (size() = 3).");
	data.remove_at(-1);
	EXPECT_EQ(capture.last().error, "Index p_index = -1 is out of bounds (size() = 3).");
	EXPECT_EQ(data.insert(5, 9), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().error, "Index p_pos = 5 is out of bounds (new_size = 4).");
	EXPECT_EQ(capture.count(), 3u);
	EXPECT_EQ(data.size(), 3);
	EXPECT_EQ(data.get(2), 2);
}

TEST(CowDataDeathTest, GetOutOfBoundsStopsTheProcess) {
	if (running_under_wine()) {
		GTEST_SKIP() << "death tests do not run under Wine";
	}
	CowData<int32_t> data = make_sequence<int32_t>(3);
	EXPECT_DEATH(data.get(3), "FATAL: Index p_index = 3 is out of bounds \\(size\\(\\) = 3\\)\\.");
}

TEST(CowData, InsertingOrAssigningFromItsOwnElementsIsSafe) {
	CowData<Tracked> data = make_sequence<Tracked>(4); // Capacity is full: insert reallocates.
	ASSERT_EQ(data.insert(0, data.get(3)), OK);
	EXPECT_EQ(data.get(0).value, 3);
	EXPECT_EQ(data.get(4).value, 3);

	// Assigning an array that lives inside this array's own block: the block is freed by the
	// assignment, so the new reference must be taken first.
	struct Node {
		int32_t value = 0;
		CowData<Node> children;
	};
	CowData<Node> root;
	root.resize(1);
	root.ptrw()[0].children.resize(2);
	root.ptrw()[0].children.ptrw()[1].value = 42;
	root = root.get(0).children;
	ASSERT_EQ(root.size(), 2);
	EXPECT_EQ(root.get(1).value, 42);
	EXPECT_EQ(root.get_reference_count(), 1u);
	root = std::move(root.ptrw()[1].children); // Empty, moved out of its own element.
	EXPECT_EQ(root.size(), 0);
}

TEST(CowData, SearchesFromBothEnds) {
	CowData<int32_t> data({ 5, 7, 5, 9 });
	EXPECT_EQ(data.find(5), 0);
	EXPECT_EQ(data.find(5, 1), 2);
	EXPECT_EQ(data.find(5, -1), -1);
	EXPECT_EQ(data.find(9, -1), 3);
	EXPECT_EQ(data.rfind(5), 2);
	EXPECT_EQ(data.rfind(5, 1), 0);
	EXPECT_EQ(data.rfind(5, 100), 2);
	EXPECT_EQ(data.rfind(8), -1);
	EXPECT_EQ(data.count(5), 2);
}

TEST(CowData, MoveLeavesTheSourceEmptyWithoutTouchingTheCount) {
	CowData<int32_t> a = make_sequence<int32_t>(2);
	const int32_t *block = a.ptr();
	CowData<int32_t> b = std::move(a);
	EXPECT_EQ(a.ptr(), nullptr);
	EXPECT_EQ(b.ptr(), block);
	CowData<int32_t> c = make_sequence<int32_t>(1);
	c = std::move(b);
	EXPECT_EQ(b.ptr(), nullptr);
	EXPECT_EQ(c.ptr(), block);
	EXPECT_EQ(c.get_reference_count(), 1u);
}

TEST(CowData, CopiesMayBeTakenAndDroppedOnManyThreads) {
	const int64_t live = Memory::get_alloc_count();
	CowData<int32_t> source = make_sequence<int32_t>(16);
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&source, t] {
			for (int i = 0; i < 2000; i++) {
				CowData<int32_t> copy = source;
				if (i % 100 == 0) {
					copy.ptrw()[0] = t; // A private copy; the source is never written.
				}
				ASSERT_EQ(copy.get(15), 15);
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(source.get_reference_count(), 1u);
	EXPECT_EQ(source.get(0), 0);
	EXPECT_EQ(Memory::get_alloc_count(), live + 1);
}
