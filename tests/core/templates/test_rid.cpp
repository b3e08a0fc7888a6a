/*
 * Tests the RID handle and the owners that map handles to records or pointers. A RID carries a
 * slot index in its low 32 bits and a validator in its high 32 bits, and a lookup succeeds only if
 * both fit the slot. The tests follow a slot from reservation through initialisation and freeing
 * to reuse, reading refusals through ErrorCapture and leak reports through PrintCapture. Record
 * counts its live instances, so destruction by an owner can be seen. Owners sit in inner blocks
 * where their destructor's effects are checked afterwards.
 */
#include "core/templates/rid_owner.h"

#include "core/templates/hash_map.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/print_capture.h"
#include "tests/test_host/test_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// A record that counts its live instances, so tests see what an owner destroys.
struct Record {
	static inline int live = 0;
	// Marks a default-constructed record, as none of the tests passes -1 as a value.
	int value = -1;
	std::string name;

	Record() { live++; }
	Record(int p_value, const std::string &p_name) :
		value(p_value), name(p_name) { live++; }
	// Copies must count too: the destructor lowers the count for each of them, and an uncounted
	// copy would make it drift.
	Record(const Record &p_other) :
		value(p_other.value), name(p_other.name) { live++; }
	~Record() { live--; }
};

// Small chunks: four records each.
constexpr uint32_t FOUR_RECORDS = 4 * sizeof(Record);

// Takes the upper half of the id: for 0x0000000500000007 the validator is 5 and the index 7.
uint32_t validator_of(const RID &p_rid) {
	return uint32_t(p_rid.get_id() >> 32);
}

// Derives from RID_AllocBase to reach its _set_id_counter(), which sets the counter that
// validators are drawn from.
struct IdCounter : RID_AllocBase {
	static void set(uint64_t p_value) { _set_id_counter(p_value); }
};

} // namespace

TEST(RID, NullComparisonAndParts) {
	const RID null;
	EXPECT_TRUE(null.is_null());
	EXPECT_FALSE(null.is_valid());
	EXPECT_EQ(null.get_id(), 0u);

	const RID rid = RID::from_uint64(0x0000000500000007ull);
	EXPECT_TRUE(rid.is_valid());
	EXPECT_EQ(rid.get_local_index(), 7u);
	EXPECT_EQ(RID::from_uint64(UINT64_MAX).get_id(), UINT64_MAX);
	EXPECT_LT(null, rid);
	EXPECT_GT(rid, null);
	EXPECT_NE(rid, null);
	EXPECT_EQ(rid, RID::from_uint64(rid.get_id()));

	// Separately built RIDs with equal ids must find the same entry, and the null RID is a usable
	// key of its own.
	HashMap<RID, int> by_rid;
	by_rid[rid] = 1;
	by_rid[null] = 2;
	EXPECT_EQ(by_rid.get(RID::from_uint64(0x0000000500000007ull)), 1);
	EXPECT_EQ(by_rid.get(RID()), 2);
}

TEST(RIDOwner, MakesRecordsAndRejectsStaleHandles) {
	const int live = Record::live;
	{
		RID_Owner<Record> owner(FOUR_RECORDS);
		const RID a = owner.make_rid(Record(1, "a"));
		const RID b = owner.make_rid(Record(2, "b"));
		EXPECT_EQ(a.get_local_index(), 0u);
		EXPECT_EQ(b.get_local_index(), 1u);
		EXPECT_NE(validator_of(a), 0u);
		EXPECT_EQ(owner.get_or_null(a)->name, "a");
		EXPECT_EQ(owner.get_or_null(b)->value, 2);
		EXPECT_TRUE(owner.owns(a));
		EXPECT_EQ(owner.get_rid_count(), 2u);
		// The temporaries passed to make_rid() are gone by now, so the rise of two is the owner's
		// records alone.
		EXPECT_EQ(Record::live, live + 2);

		ErrorCapture capture;
		owner.free(a);
		EXPECT_EQ(Record::live, live + 1);
		EXPECT_EQ(owner.get_or_null(a), nullptr);
		EXPECT_FALSE(owner.owns(a));

		// The freed slot is reused under a new validator; the old handle stays dead.
		const RID c = owner.make_rid(Record(3, "c"));
		EXPECT_EQ(c.get_local_index(), a.get_local_index());
		EXPECT_NE(c, a);
		EXPECT_EQ(owner.get_or_null(a), nullptr);
		EXPECT_FALSE(owner.owns(a));
		EXPECT_EQ(owner.get_or_null(c)->name, "c");
		EXPECT_EQ(capture.count(), 0u) << "stale handles are rejected silently";

		// Handles that were never issued here.
		EXPECT_EQ(owner.get_or_null(RID()), nullptr);
		// Carries a validator in use but index 100, far past the single chunk of four slots, so
		// the index has to be checked before the slot is read.
		EXPECT_EQ(owner.get_or_null(RID::from_uint64((uint64_t(validator_of(c)) << 32) | 100)), nullptr);
		EXPECT_FALSE(owner.owns(RID()));
		EXPECT_EQ(capture.count(), 0u);

		owner.free(b);
		owner.free(c);
		EXPECT_EQ(owner.get_rid_count(), 0u);
	}
	EXPECT_EQ(Record::live, live);
}

TEST(RIDOwner, ReservedRidsAreInitialisedOnce) {
	RID_Owner<Record> owner;
	ErrorCapture capture;
	// Reserves a slot without building a record in it. The RID is owned and counted from now on,
	// but it can be neither read nor freed until initialize_rid() has run.
	const RID rid = owner.allocate_rid();
	EXPECT_TRUE(owner.owns(rid)) << "a reserved RID is owned";
	EXPECT_EQ(owner.get_rid_count(), 1u);

	EXPECT_EQ(owner.get_or_null(rid), nullptr);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: nullptr");
	EXPECT_EQ(capture.last().message, "Attempting to use an uninitialized RID");

	owner.free(rid);
	EXPECT_EQ(capture.last().error, "Method/function failed.");
	EXPECT_EQ(capture.last().message, "Attempted to free an uninitialized or invalid RID");
	EXPECT_TRUE(owner.owns(rid)) << "the refused free left the reservation";

	// Same slot, validator one higher, so only the validator comparison can tell it from the
	// reserved RID.
	const RID wrong = RID::from_uint64(((uint64_t(validator_of(rid)) + 1) << 32) | rid.get_local_index());
	capture.clear();
	owner.initialize_rid(wrong, Record(0, "wrong"));
	// One refused call gives two reports: the slot lookup names the reason and returns null, then
	// initialize_rid() reports the null memory.
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Method/function failed. Returning: nullptr");
	EXPECT_EQ(capture.reports()[0].message, "Attempting to initialize the wrong RID");
	EXPECT_EQ(capture.reports()[1].error, "Parameter \"mem\" is null.");

	capture.clear();
	owner.initialize_rid(rid, Record(5, "five"));
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(owner.get_or_null(rid)->value, 5);

	// A second initialisation is refused before anything is built, so the record holding 5 is left
	// as it was.
	owner.initialize_rid(rid, Record(6, "six"));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports()[0].message, "Initializing already initialized RID");
	EXPECT_EQ(capture.reports()[1].error, "Parameter \"mem\" is null.");
	EXPECT_EQ(owner.get_or_null(rid)->value, 5);

	capture.clear();
	owner.initialize_rid(RID());
	// The null RID yields only the second of the two reports; the lookup turns it away silently.
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Parameter \"mem\" is null.");

	owner.free(rid);
	owner.free(rid);
	EXPECT_EQ(capture.last().message, "Attempted to free an uninitialized or invalid RID");
	owner.free(RID::from_uint64(0xFFFFFFF0)); // Beyond every slot.
	EXPECT_EQ(capture.last().error, "Method/function failed.");
	EXPECT_EQ(capture.last().message, "");

	// A live slot freed through a stale handle of the same index.
	const RID reused = owner.make_rid();
	ASSERT_EQ(reused.get_local_index(), rid.get_local_index());
	// The old handle has the right index but an outdated validator, so the record now in the slot
	// must survive.
	owner.free(rid);
	EXPECT_EQ(capture.last().error, "Method/function failed.");
	EXPECT_EQ(owner.get_or_null(reused)->value, -1) << "default-constructed, and still there";
	owner.free(reused);
}

// Draws alternately from two owners of different types. Consecutive validators show that they
// share one counter, which is why a handle from one owner is unlikely to fit a slot of another.
TEST(RIDOwner, ValidatorsComeFromOneCounterForAllOwners) {
	RID_Owner<int> ints;
	RID_Owner<Record> records;
	const RID a = ints.make_rid(1);
	const RID b = records.make_rid();
	const RID c = ints.make_rid(2);
	EXPECT_EQ(validator_of(b), validator_of(a) + 1);
	EXPECT_EQ(validator_of(c), validator_of(b) + 1);
	ints.free(a);
	ints.free(c);
	records.free(b);
}

TEST(RIDOwner, GrowsByChunksAndListsItsRids) {
	RID_Owner<Record> owner(FOUR_RECORDS);
	std::vector<RID> rids;
	// Ten records at four to a chunk take three chunks, and the indices run on across the chunk
	// borders.
	for (int i = 0; i < 10; i++) {
		rids.push_back(owner.make_rid(Record(i, std::to_string(i))));
	}
	for (int i = 0; i < 10; i++) {
		EXPECT_EQ(rids[i].get_local_index(), uint32_t(i));
		EXPECT_EQ(owner.get_or_null(rids[i])->value, i);
	}
	// Slot 3 is freed before slot 8, so the next reservation takes 8 and leaves 3 empty. The
	// listing therefore skips rids[3] and has the reserved RID between rids[7] and rids[9].
	owner.free(rids[3]);
	owner.free(rids[8]);
	const RID reserved = owner.allocate_rid();
	EXPECT_EQ(reserved.get_local_index(), 8u) << "the last freed slot is reused first";

	std::vector<RID> listed;
	owner.list_owned_rids(&listed);
	std::vector<RID> expected = { rids[0], rids[1], rids[2], rids[4], rids[5], rids[6], rids[7], reserved, rids[9] };
	EXPECT_EQ(listed, expected) << "slot order, reserved RIDs as issued";

	// Sized by get_rid_count() beforehand, since fill_owned_buffer() receives only a pointer and
	// cannot check the room.
	std::vector<RID> buffer(owner.get_rid_count());
	owner.fill_owned_buffer(buffer.data());
	EXPECT_EQ(buffer, expected);

	// Needed before the loop below, because freeing a RID that is only reserved is refused.
	owner.initialize_rid(reserved);
	for (const RID &rid : listed) {
		owner.free(rid);
	}
	EXPECT_EQ(owner.get_rid_count(), 0u);
}

TEST(RIDOwner, ThreadSafeOwnerStopsAtItsElementLimit) {
	// Four records per chunk and at most 8 elements: 8 / 4 + 1 = 3 chunks, 12 RIDs.
	RID_Owner<Record, true> owner(FOUR_RECORDS, 8);
	std::vector<RID> rids;
	for (int i = 0; i < 12; i++) {
		rids.push_back(owner.make_rid(Record(i, "")));
		ASSERT_TRUE(rids.back().is_valid());
	}
	ErrorCapture capture;
	EXPECT_EQ(owner.allocate_rid(), RID());
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: RID()");
	EXPECT_EQ(capture.last().message, "Element limit reached.");

	owner.set_description("Thing");
	capture.clear();
	// make_rid() reserves and then initialises. With no slot left, the reservation reports the
	// limit, the initialisation reports null memory, and the caller gets a null RID.
	EXPECT_EQ(owner.make_rid(Record(0, "")), RID());
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports()[0].message, "Element limit for RID of type 'Thing' reached.");
	EXPECT_EQ(capture.reports()[1].error, "Parameter \"mem\" is null.");

	owner.free(rids[5]);
	EXPECT_TRUE(owner.make_rid(Record(5, "")).is_valid()) << "a freed slot can be taken again";

	// The plain owner has no limit.
	RID_Owner<Record> unlimited(FOUR_RECORDS, 8);
	std::vector<RID> many;
	for (int i = 0; i < 50; i++) {
		many.push_back(unlimited.make_rid());
		ASSERT_TRUE(many.back().is_valid());
	}
	for (const RID &rid : many) {
		unlimited.free(rid);
	}
	// Asks the owner for its RIDs instead of using rids: rids[5] is stale, and the RID that took
	// its slot was not kept.
	std::vector<RID> left;
	owner.list_owned_rids(&left);
	for (const RID &rid : left) {
		owner.free(rid);
	}
}

TEST(RIDOwner, LeakReportNamesTheDescriptionOrTheType) {
	const int live = Record::live;
	// Outlives the owners below, whose destructors print the report at the end of each block.
	PrintCapture printed;
	{
		RID_Owner<Record> owner;
		owner.set_description("Thing");
		owner.make_rid(Record(1, "leaked"));
		owner.make_rid(Record(2, "leaked"));
		owner.allocate_rid(); // Reserved only: counted, but there is no record to destroy.
		EXPECT_EQ(Record::live, live + 2);
	}
	ASSERT_EQ(printed.count(), 1u);
	EXPECT_EQ(printed.last().text, U"ERROR: 3 RID allocations of type 'Thing' were leaked at exit.");
	EXPECT_TRUE(printed.last().error);
	EXPECT_EQ(Record::live, live) << "leaked records are destroyed";

	printed.clear();
	{
		RID_Owner<Record> owner;
		owner.make_rid();
	}
	ASSERT_EQ(printed.count(), 1u);
	const std::u32string text = printed.last().text;
	// Without a description the report uses the type's name. Only its start and end are matched,
	// leaving open what stands in front of Record.
	EXPECT_EQ(text.rfind(U"ERROR: 1 RID allocations of type '", 0), 0u);
	EXPECT_NE(text.find(U"Record' were leaked at exit."), std::u32string::npos);

	printed.clear();
	{
		RID_Owner<Record> owner;
		owner.free(owner.make_rid());
	}
	EXPECT_EQ(printed.count(), 0u) << "nothing to report";
}

TEST(RIDPtrOwner, HoldsPointersAndNeverDeletesThem) {
	Record first(1, "first");
	Record second(2, "second");
	// Read after both records exist, so any change later would mean that the owner copied or
	// deleted one.
	const int live = Record::live;
	ErrorCapture capture;
	PrintCapture printed;
	{
		RID_PtrOwner<Record, true> owner;
		const RID rid = owner.make_rid(&first);
		EXPECT_EQ(owner.get_or_null(rid), &first);
		// Swaps the pointer while the RID stays the same, so holders of the handle see the new
		// object.
		owner.replace(rid, &second);
		EXPECT_EQ(owner.get_or_null(rid), &second);
		EXPECT_TRUE(owner.owns(rid));

		const RID reserved = owner.allocate_rid();
		EXPECT_EQ(owner.get_or_null(reserved), nullptr);
		EXPECT_EQ(capture.last().message, "Attempting to use an uninitialized RID");
		owner.initialize_rid(reserved, &first);
		EXPECT_EQ(owner.get_or_null(reserved), &first);

		// Leaves one RID out, the one pointing to second, which the report at the end of the block
		// counts.
		owner.free(reserved);
		capture.clear();
		owner.replace(reserved, &second);
		EXPECT_EQ(capture.last().error, "Parameter \"ptr\" is null.");
		EXPECT_EQ(owner.get_or_null(RID()), nullptr);
	}
	ASSERT_EQ(printed.count(), 1u);
	const std::u32string text = printed.last().text;
	EXPECT_EQ(text.rfind(U"ERROR: 1 RID allocations of type '", 0), 0u);
	EXPECT_NE(text.find(U"Record*' were leaked at exit."), std::u32string::npos);
	EXPECT_EQ(Record::live, live) << "the objects behind leaked pointers are not deleted";
}

// Several threads make, look up and free RIDs of one thread-safe owner at once; every RID
// stays distinct and the owner ends empty.
TEST(RIDOwner, ThreadSafeOwnerServesSeveralThreads) {
	RID_Owner<int, true> owner(64);
	constexpr int THREADS = 4;
	constexpr int ROUNDS = 2000;
	// Sized before the threads start, so each writes only its own element and the outer vector
	// does not move under them.
	std::vector<std::vector<RID>> kept(THREADS);
	std::atomic<bool> failed(false);
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		// The thread number is captured by value, because the loop changes t while the threads
		// run.
		threads.emplace_back([&, t]() {
			std::vector<RID> mine;
			for (int i = 0; i < ROUNDS; i++) {
				// The value is unique across threads: thread 2 in round 5 stores 2 * 2000 + 5 =
				// 4005. A slot shared by mistake would therefore show a foreign number.
				const RID rid = owner.make_rid(t * ROUNDS + i);
				const int *value = owner.get_or_null(rid);
				if (value == nullptr || *value != t * ROUNDS + i || !owner.owns(rid)) {
					failed = true;
				}
				mine.push_back(rid);
				// Frees the oldest RID in every third round, so slots are reused while other
				// threads allocate. That makes 667 frees in 2000 rounds, leaving 1333 RIDs per
				// thread.
				if (i % 3 == 0) {
					owner.free(mine.front());
					mine.erase(mine.begin());
				}
			}
			kept[t] = mine;
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_FALSE(failed);
	std::set<uint64_t> ids;
	size_t total = 0;
	for (const std::vector<RID> &mine : kept) {
		for (const RID &rid : mine) {
			ids.insert(rid.get_id());
			total++;
		}
	}
	// The set drops duplicates, so equal sizes mean that no two kept RIDs are the same.
	EXPECT_EQ(ids.size(), total);
	EXPECT_EQ(owner.get_rid_count(), uint32_t(total));
	for (const std::vector<RID> &mine : kept) {
		for (const RID &rid : mine) {
			owner.free(rid);
		}
	}
	EXPECT_EQ(owner.get_rid_count(), 0u);
}

TEST(RIDOwner, ValidatorOverflowIsFatal) {
	if (running_under_wine()) {
		GTEST_SKIP() << "death tests do not run under Wine";
	}
	// The counter is changed in the death test's child process, so later tests still draw ordinary
	// validators. Setting it close to the top of the 31-bit range lets a single make_rid() reach
	// the overflow.
	EXPECT_DEATH(
			{
				RID_Owner<int> owner;
				IdCounter::set(0x7FFFFFFE);
				owner.make_rid(1);
			},
			"Overflow in RID validator");
}
