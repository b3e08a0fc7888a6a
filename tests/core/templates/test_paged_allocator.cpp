/*
 * Checks how PagedAllocator hands out items, takes them back and releases its pages, with small
 * page sizes so that page limits are reached quickly. Memory use is measured as the change in
 * Memory::get_alloc_count() from a count read at the start of a test, and refusals are read back
 * through ErrorCapture. Items that are out block a plain reset(), so the tests give everything
 * back before they expect the count to return to its start. The last test runs the thread-safe
 * form from four threads.
 */
#include "core/templates/paged_allocator.h"

#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace {

// A page of a deferred-call queue: 4096 bytes that a new item gets all zero.
struct QueuePage {
	uint8_t data[4096];
};

// Stops at the first byte that is not zero, so one stale byte anywhere in the 4096 is enough to
// fail.
bool all_zero(const QueuePage *p_page) {
	for (uint8_t byte : p_page->data) {
		if (byte != 0) {
			return false;
		}
	}
	return true;
}

} // namespace

TEST(PagedAllocator, HandsOutANewPageFromItsLastItemDown) {
	const int64_t live = Memory::get_alloc_count();
	PagedAllocator<QueuePage, true> allocator(16);

	std::vector<QueuePage *> first_page;
	for (int i = 0; i < 16; i++) {
		first_page.push_back(allocator.alloc());
		EXPECT_TRUE(all_zero(first_page.back()));
	}
	// The first page: the pointer arrays, the item block and its row.
	EXPECT_EQ(Memory::get_alloc_count(), live + 4);
	EXPECT_EQ(allocator.get_pages_allocated(), 1u);
	// Items go out from the highest address down, so the last of the 16 is the start of the block.
	// The first one lies 15 items above it: 15 * 4096 = 61440 bytes.
	const uint8_t *block = reinterpret_cast<const uint8_t *>(first_page.back());
	EXPECT_EQ(reinterpret_cast<const uint8_t *>(first_page[0]) - block, 61440);
	for (int i = 1; i < 16; i++) {
		EXPECT_EQ(first_page[i], first_page[i - 1] - 1);
	}

	// The 17th item needs a second page: one item block and one row more.
	QueuePage *second = allocator.alloc();
	EXPECT_EQ(allocator.get_pages_allocated(), 2u);
	EXPECT_EQ(allocator.get_allocs_available(), 15u);
	EXPECT_EQ(Memory::get_alloc_count(), live + 6);

	// Takes what is left of the second page, 16 - 1 = 15 items. The pointers are kept because each
	// item has to be given back below.
	std::vector<QueuePage *> rest;
	for (int i = 0; i < 15; i++) {
		rest.push_back(allocator.alloc());
	}
	EXPECT_EQ(allocator.get_allocs_available(), 0u);
	EXPECT_EQ(allocator.get_pages_allocated(), 2u);

	// Every item goes back; the stack has room for all of them.
	allocator.free(second);
	for (QueuePage *page : first_page) {
		allocator.free(page);
	}
	for (QueuePage *page : rest) {
		allocator.free(page);
	}
	// Two pages of 16 items are all back, which is what reset() requires before it releases them.
	EXPECT_EQ(allocator.get_allocs_available(), 32u);
	allocator.reset();
	EXPECT_EQ(Memory::get_alloc_count(), live);
}

TEST(PagedAllocator, TheItemGivenBackLastComesBackFirstAndZeroed) {
	PagedAllocator<QueuePage> allocator(16);
	QueuePage *a = allocator.alloc();
	QueuePage *b = allocator.alloc();
	// Dirties the item first; otherwise zeros left from its first use would pass the check even if
	// alloc() cleared nothing.
	memset(a->data, 0xAB, sizeof(a->data));
	allocator.free(a);
	QueuePage *again = allocator.alloc();
	EXPECT_EQ(again, a);
	EXPECT_TRUE(all_zero(again));
	allocator.free(again);
	allocator.free(b);
}

TEST(PagedAllocator, ConstructsAndDestroysItems) {
	struct Counted {
		// Points to a counter outside the item, since the item itself must not be read once free()
		// has destroyed it.
		int *destroyed;
		int value;
		Counted(int *p_destroyed, int p_value) :
			destroyed(p_destroyed), value(p_value) {}
		~Counted() { (*destroyed)++; }
	};
	int destroyed = 0;
	PagedAllocator<Counted> allocator(4);
	Counted *item = allocator.alloc(&destroyed, 5);
	EXPECT_EQ(item->value, 5);
	allocator.free(item);
	EXPECT_EQ(destroyed, 1);
}

// One of two items is out, so 1 < 1 * 2 holds and reset() refuses. The four allocations of the
// first page stay, and the item can still be written and given back.
TEST(PagedAllocator, ResetWithItemsOutReportsAndFreesNothing) {
	ErrorCapture capture;
	const int64_t live = Memory::get_alloc_count();
	PagedAllocator<QueuePage> allocator(2);
	QueuePage *item = allocator.alloc();
	allocator.reset();
	EXPECT_EQ(capture.last().error, "Condition \"allocs_available < pages_allocated * page_size\" is true.");
	EXPECT_EQ(capture.last().message.rfind("Pages in use exist at exit in PagedAllocator: ", 0), 0u);
	EXPECT_NE(capture.last().message.find("QueuePage"), std::string::npos);
	EXPECT_EQ(Memory::get_alloc_count(), live + 4);

	item->data[0] = 1; // Still usable.
	allocator.free(item);
	allocator.reset();
	EXPECT_EQ(Memory::get_alloc_count(), live);

	// Plain-data items may be abandoned on purpose.
	allocator.alloc();
	// Passing true skips the refusal: the page is released with its item still out, and pointers
	// into it are dead from here on.
	allocator.reset(true);
	EXPECT_EQ(Memory::get_alloc_count(), live);
}

TEST(PagedAllocator, GivingBackMoreThanWasHandedOutIsRefused) {
	ErrorCapture capture;
	PagedAllocator<uint64_t> allocator(2);
	uint64_t *a = allocator.alloc();
	allocator.free(a);
	uint64_t *b = allocator.alloc();
	uint64_t *c = allocator.alloc();
	allocator.free(b);
	allocator.free(c);
	// Drops earlier reports, so the count of 1 below belongs to the surplus free() alone. Both
	// items are already back, and the refused call leaves the available count at 2.
	capture.clear();
	allocator.free(c);
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "More items were given back to PagedAllocator than it handed out.");
	EXPECT_EQ(allocator.get_allocs_available(), 2u);
}

// A requested size of 5 becomes 8. The first alloc() creates the page pool, after which
// configure(64) is refused and the size stays 8.
TEST(PagedAllocator, ConfigureRoundsUpAndIsFixedOncePagesExist) {
	ErrorCapture capture;
	PagedAllocator<uint32_t> allocator(5);
	EXPECT_EQ(allocator.get_page_size(), 8u);
	uint32_t *item = allocator.alloc();
	allocator.configure(64);
	EXPECT_EQ(capture.last().error, "Condition \"page_pool != nullptr\" is true.");
	EXPECT_EQ(allocator.get_page_size(), 8u);
	allocator.free(item);
}

TEST(PagedAllocator, ThreadSafeFormHandsEachItemToOneThreadAtATime) {
	PagedAllocator<uint64_t, true> allocator(8);
	std::vector<std::thread> threads;
	std::atomic<int> clashes(0);
	// Each thread stores its own number in its items and reads it back before freeing them. Had
	// two threads held one item at once, one of them could find the other's number. Numbering
	// starts at 1, so a zeroed item does not pass for a thread's own.
	for (uint64_t t = 1; t <= 4; t++) {
		threads.emplace_back([&allocator, &clashes, t] {
			std::vector<uint64_t *> held;
			for (int round = 0; round < 500; round++) {
				for (int i = 0; i < 5; i++) {
					uint64_t *item = allocator.alloc(t);
					held.push_back(item);
				}
				for (uint64_t *item : held) {
					if (*item != t) {
						clashes++;
					}
					allocator.free(item);
				}
				held.clear();
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(clashes.load(), 0);
	// Holds only after the joins, when each thread has returned all it took.
	EXPECT_EQ(allocator.get_allocs_available(), allocator.get_pages_allocated() * 8u);
}
