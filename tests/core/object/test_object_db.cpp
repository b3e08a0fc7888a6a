#include "core/object/object_db.h"

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/os/memory.h"
#include "tests/test_host/test_environment.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

// Reaches the table to break it on purpose (ObjectDB names it its friend for this).
struct ObjectDBTestAccess {
	static void miscount() { ObjectDB::slot_count++; }
	static void change_validator(const Object *p_object) {
		ObjectDB::object_slots[p_object->get_instance_id().get_slot()].word ^= 1;
	}
	// Makes the next two slots the free list hands out the same one.
	static void list_a_free_slot_twice() {
		ObjectDB::ObjectSlot *slots = ObjectDB::object_slots;
		const uint64_t link_mask = ObjectID::SLOT_MASK << ObjectID::VALIDATOR_BITS;
		const uint32_t next = ObjectDB::slot_count;
		slots[next + 1].word = (slots[next + 1].word & ~link_mask) | (slots[next].word & link_mask);
	}
};

namespace {

// Registrations, releases and departures in a random order, each step followed by a check
// of the whole table and of every identifier handed out so far.
class ObjectDBChurn {
	struct Entry {
		Object *object = nullptr; // Null once freed.
		ObjectID id;
		bool registered = true;
	};
	std::vector<Entry> entries;
	int live_registered = 0;
	const int baseline = ObjectDB::get_instance_count();

public:
	void make(bool p_counted) {
		Object *object = p_counted ? memnew(RefCounted) : memnew(Object);
		entries.push_back({ object, object->get_instance_id(), true });
		live_registered++;
		check();
	}
	// Frees, or only takes out of the table, the p_pick-th entry still alive.
	void release(uint32_t p_pick, bool p_only_leave) {
		std::vector<Entry *> alive;
		for (Entry &entry : entries) {
			if (entry.object != nullptr && (entry.registered || !p_only_leave)) {
				alive.push_back(&entry);
			}
		}
		if (alive.empty()) {
			return;
		}
		Entry &entry = *alive[p_pick % alive.size()];
		if (entry.registered) {
			live_registered--;
		}
		if (p_only_leave) {
			entry.object->leave_object_db();
		} else {
			memdelete(entry.object);
			entry.object = nullptr;
		}
		entry.registered = false;
		check();
	}
	void check() const {
		ObjectDB::_validate();
		ASSERT_EQ(ObjectDB::get_instance_count(), baseline + live_registered);
		for (const Entry &entry : entries) {
			ASSERT_EQ(ObjectDB::get_instance(entry.id), entry.registered ? entry.object : nullptr);
		}
	}
	~ObjectDBChurn() {
		for (Entry &entry : entries) {
			if (entry.object != nullptr) {
				memdelete(entry.object);
			}
		}
		ObjectDB::_validate();
	}
};

} // namespace

// Enough objects to grow the table several times over, with freed slots reused all along.
TEST(ObjectDB, TableStaysConsistentThroughRandomChurn) {
	std::mt19937 rng(71);
	ObjectDBChurn churn;
	for (int step = 0; step < 3000; step++) {
		const uint32_t op = rng() % 10;
		if (op < 5) {
			churn.make(op == 0);
		} else if (op < 9) {
			churn.release(rng(), false);
		} else {
			churn.release(rng(), true);
		}
		if (testing::Test::HasFatalFailure()) {
			return;
		}
	}
}

TEST(ObjectDB, ValidateNamesTheBrokenInvariant) {
	if (running_under_wine()) {
		GTEST_SKIP() << "death tests do not run under Wine";
	}
	// At least two free slots once the object below takes one, so that the free list has
	// two entries to break.
	Object *freed[3] = { memnew(Object), memnew(Object), memnew(Object) };
	for (Object *each : freed) {
		memdelete(each);
	}
	Object *object = memnew(Object);
	ObjectDB::_validate();

	EXPECT_DEATH((ObjectDBTestAccess::miscount(), ObjectDB::_validate()), "the registered count does not match the occupied slots");
	EXPECT_DEATH((ObjectDBTestAccess::change_validator(object), ObjectDB::_validate()), "an object's identifier does not match its slot");
	EXPECT_DEATH((ObjectDBTestAccess::list_a_free_slot_twice(), ObjectDB::_validate()), "the free list names a slot twice");
	memdelete(object);
}
