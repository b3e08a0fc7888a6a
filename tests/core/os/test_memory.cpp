#include "core/os/memory.h"

#include "tests/test_host/allocation_failure.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

uint64_t padded_size_of(const void *p_data) {
	uint64_t size;
	memcpy(&size, static_cast<const uint8_t *>(p_data) - Memory::DATA_SIZE_OFFSET, sizeof(size));
	return size;
}

// Sizes no heap can satisfy, without wrapping around when the header is added.
constexpr size_t IMPOSSIBLE_SIZE = SIZE_MAX / 2;

} // namespace

TEST(Memory, PaddedBlockRecordsItsSizeAndReallocKeepsData) {
	const int64_t live = Memory::get_alloc_count();
	uint8_t *p = static_cast<uint8_t *>(Memory::alloc_static(24, true));
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
	EXPECT_EQ(padded_size_of(p), 24u);
	EXPECT_EQ(Memory::get_alloc_count(), live + 1);
	for (int i = 0; i < 24; i++) {
		p[i] = uint8_t(i + 1);
	}

	p = static_cast<uint8_t *>(Memory::realloc_static(p, 40, true));
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(padded_size_of(p), 40u);
	for (int i = 0; i < 24; i++) {
		EXPECT_EQ(p[i], uint8_t(i + 1));
	}
	EXPECT_EQ(Memory::get_alloc_count(), live + 1); // Reallocation does not count.

	Memory::free_static(p, true);
	EXPECT_EQ(Memory::get_alloc_count(), live);
}

TEST(Memory, ReallocOfNullAllocatesAndToZeroFreesQuietly) {
	const int64_t live = Memory::get_alloc_count();
	ErrorCapture capture;
	for (bool padded : { false, true }) {
		SCOPED_TRACE(padded ? "padded" : "plain");
		void *p = Memory::realloc_static(nullptr, 8, padded);
		ASSERT_NE(p, nullptr);
		if (padded) {
			EXPECT_EQ(padded_size_of(p), 8u);
		}
		EXPECT_EQ(Memory::get_alloc_count(), live + 1);
		EXPECT_EQ(Memory::realloc_static(p, 0, padded), nullptr);
		// The block is gone, so it no longer counts as live.
		EXPECT_EQ(Memory::get_alloc_count(), live);
	}
	EXPECT_EQ(capture.count(), 0u);
}

TEST(Memory, FailuresReportAndLeaveEverythingAsItWas) {
	const int64_t live = Memory::get_alloc_count();
	ErrorCapture capture;
	ExpectedAllocationFailures refused;

	EXPECT_EQ(Memory::alloc_static(IMPOSSIBLE_SIZE, false), nullptr);
	EXPECT_EQ(capture.last().error, "Parameter \"mem\" is null.");
	EXPECT_EQ(Memory::get_alloc_count(), live);

	void *padded = Memory::alloc_static(24, true);
	memset(padded, 0xAB, 24);
	EXPECT_EQ(Memory::realloc_static(padded, IMPOSSIBLE_SIZE, true), nullptr);
	EXPECT_EQ(capture.last().error, "Parameter \"mem\" is null.");
	// The old block is still valid, header included.
	EXPECT_EQ(padded_size_of(padded), 24u);
	EXPECT_EQ(static_cast<uint8_t *>(padded)[23], 0xAB);
	Memory::free_static(padded, true);

	void *plain = Memory::alloc_static(16, false);
	EXPECT_EQ(Memory::realloc_static(plain, IMPOSSIBLE_SIZE, false), nullptr);
	EXPECT_EQ(capture.last().error, "Condition \"mem == nullptr && p_bytes > 0\" is true. Returning: nullptr");
	Memory::free_static(plain, false);

	capture.clear();
	Memory::free_static(nullptr, false);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Parameter \"p_ptr\" is null.");
	EXPECT_EQ(Memory::get_alloc_count(), live);
}

TEST(Memory, AlignedBlocksHonourTheAlignmentAndAreNotCounted) {
	const int64_t live = Memory::get_alloc_count();
	for (size_t alignment : { size_t(1), size_t(16), size_t(64), size_t(4096) }) {
		SCOPED_TRACE(alignment);
		uint8_t *p = static_cast<uint8_t *>(Memory::alloc_aligned(100, alignment));
		ASSERT_NE(p, nullptr);
		EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
		uint32_t offset;
		memcpy(&offset, p - 4, sizeof(offset));
		// At least the offset word, at most the word plus alignment - 1 of slack.
		EXPECT_GE(offset, 4u);
		EXPECT_LE(offset, 4u + alignment - 1);
		memset(p, 0, 100); // The whole requested size is usable.
		EXPECT_EQ(Memory::get_alloc_count(), live);
		Memory::free_aligned(p); // The sanitizer checks that the whole heap block is released.
	}
}

namespace {
namespace lifecycle {
int constructed = 0;
int destroyed = 0;

struct Tracked {
	int value = 11;
	Tracked() { constructed++; }
	~Tracked() { destroyed++; }
};

// Stands for the object model's refusal to delete: memdelete must then do nothing.
struct Refusing {
	bool allow = false;
	~Refusing() { destroyed++; }
};
bool predelete_handler(Refusing *p_object) {
	return p_object->allow;
}

struct Base {
	virtual ~Base() { destroyed++; }
	int64_t base_field = 1;
};
struct Other {
	virtual ~Other() {}
	int64_t other_field = 2;
};
// Other's part starts after Base's: deleting through Other * must free the real block start.
struct Derived : Base, Other {};
} // namespace lifecycle
} // namespace

TEST(Memory, ObjectHelpersConstructDestroyAndCount) {
	using namespace lifecycle;
	const int64_t live = Memory::get_alloc_count();
	constructed = destroyed = 0;

	Tracked *one = memnew(Tracked);
	EXPECT_EQ(one->value, 11);
	EXPECT_EQ(Memory::get_alloc_count(), live + 1);
	memdelete(one);
	EXPECT_EQ(constructed, 1);
	EXPECT_EQ(destroyed, 1);

	Refusing *refusing = memnew(Refusing);
	memdelete(refusing);
	EXPECT_EQ(destroyed, 1);
	EXPECT_EQ(Memory::get_alloc_count(), live + 1);
	refusing->allow = true;
	memdelete(refusing);
	EXPECT_EQ(destroyed, 2);

	Other *other = memnew(Derived);
	memdelete(other);
	EXPECT_EQ(destroyed, 3);
	EXPECT_EQ(Memory::get_alloc_count(), live);
}

TEST(Memory, ArraysRecordTheirLengthAndZeroElementsIsNull) {
	using namespace lifecycle;
	const int64_t live = Memory::get_alloc_count();
	constructed = destroyed = 0;

	EXPECT_EQ(memnew_arr(Tracked, 0), nullptr);
	EXPECT_EQ(Memory::get_alloc_count(), live);
	EXPECT_EQ(constructed, 0);

	Tracked *array = memnew_arr(Tracked, 5);
	ASSERT_NE(array, nullptr);
	EXPECT_EQ(memarr_len(array), 5u);
	EXPECT_EQ(constructed, 5);
	EXPECT_EQ(array[4].value, 11);
	memdelete_arr(array);
	EXPECT_EQ(destroyed, 5);
	EXPECT_EQ(Memory::get_alloc_count(), live);

	ErrorCapture capture;
	ExpectedAllocationFailures refused;
	EXPECT_EQ(memnew_arr(uint64_t, IMPOSSIBLE_SIZE / 16), nullptr);
	// The allocator reports its failure, then the array helper its own.
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Parameter \"mem\" is null.");
	EXPECT_EQ(capture.reports()[1].error, "Parameter \"mem\" is null.");
	// A count whose byte size would wrap around is refused before anything is allocated.
	capture.clear();
	EXPECT_EQ(memnew_arr(uint64_t, SIZE_MAX / 4), nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(Memory::get_alloc_count(), live);
}
