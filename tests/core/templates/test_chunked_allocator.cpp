#include "core/templates/chunked_allocator.h"

#include "core/os/memory.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Counts its live instances, so that every construction is seen to meet its destruction.
struct ChunkedCounted {
	static int live;
	std::string text; // Owns heap memory: a skipped destructor would leak.
	int64_t value = 0;

	ChunkedCounted(const std::string &p_text, int64_t p_value) :
		text(p_text), value(p_value) { live++; }
	~ChunkedCounted() { live--; }
};
int ChunkedCounted::live = 0;

TEST(ChunkedAllocator, ReusesFreedSlotsAndReturnsEverythingWhenEmptied) {
	const int64_t heap_before = Memory::get_alloc_count();
	{
		ChunkedAllocator<ChunkedCounted> allocator;
		EXPECT_EQ(Memory::get_alloc_count(), heap_before) << "an unused allocator holds nothing";

		std::vector<ChunkedCounted *> objects;
		std::set<ChunkedCounted *> addresses;
		for (int i = 0; i < 2000; i++) {
			objects.push_back(allocator.new_allocation("object number " + std::to_string(i), i));
			addresses.insert(objects.back());
		}
		EXPECT_EQ(addresses.size(), objects.size()) << "two live objects share a slot";
		EXPECT_EQ(ChunkedCounted::live, 2000);
		EXPECT_EQ(allocator.get_live_count(), 2000u);
		// Far fewer heap blocks than objects: the chunks grow to 512 objects.
		EXPECT_LT(Memory::get_alloc_count() - heap_before, 20);
		for (int i = 0; i < 2000; i++) {
			EXPECT_EQ(objects[i]->value, i);
		}

		// Freed slots come back last in, first out.
		ChunkedCounted *freed = objects[700];
		allocator.delete_allocation(freed);
		EXPECT_EQ(ChunkedCounted::live, 1999);
		ChunkedCounted *again = allocator.new_allocation("again", -1);
		EXPECT_EQ(again, freed);
		objects[700] = again;

		for (ChunkedCounted *object : objects) {
			allocator.delete_allocation(object);
		}
		EXPECT_EQ(ChunkedCounted::live, 0);
		EXPECT_EQ(Memory::get_alloc_count(), heap_before) << "an emptied allocator gives its chunks back";

		// And starts again from a small chunk.
		ChunkedCounted *fresh = allocator.new_allocation("fresh", 1);
		EXPECT_EQ(fresh->text, "fresh");
		allocator.delete_allocation(fresh);
	}
	EXPECT_EQ(Memory::get_alloc_count(), heap_before);
}

TEST(ChunkedAllocator, MoveHandsTheObjectsOver) {
	ChunkedAllocator<ChunkedCounted> source;
	ChunkedCounted *a = source.new_allocation("a", 1);
	ChunkedCounted *b = source.new_allocation("b", 2);

	ChunkedAllocator<ChunkedCounted> taken(std::move(source));
	EXPECT_EQ(source.get_live_count(), 0u);
	EXPECT_EQ(taken.get_live_count(), 2u);

	ChunkedAllocator<ChunkedCounted> assigned;
	assigned = std::move(taken);
	EXPECT_EQ(assigned.get_live_count(), 2u);
	EXPECT_EQ(a->text, "a");
	EXPECT_EQ(b->value, 2);
	assigned.delete_allocation(a);
	// The moved-from allocators start over on their own.
	ChunkedCounted *c = source.new_allocation("c", 3);
	source.delete_allocation(c);
	assigned.delete_allocation(b);
	EXPECT_EQ(ChunkedCounted::live, 0);
}

} // namespace
