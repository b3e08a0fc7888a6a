/*
 * Checks how reference counts move as raw calls, Ref handles, threads and weak references take and
 * drop an object. A new object starts at count 1 with no holder, and the first holder takes over
 * that count instead of adding to it. Raw calls leave deletion to the caller, while Ref and
 * Variant delete the object when the last of them lets go.
 */
#include "core/object/ref_counted.h"

#include "core/os/memory.h"

#include <gtest/gtest.h>

#include <future>
#include <vector>

namespace {

class Counted : public RefCounted {
	VXCLASS(Counted, RefCounted);
};

} // namespace

// The count runs 1, 1, 2, 1, 0: init_ref claims the initial count, reference adds one, and
// unreference returns true only when it reaches zero. The object then still exists until
// memdelete.
TEST(RefCounted, CountsFollowTheHolders) {
	RefCounted *object = memnew(RefCounted);
	EXPECT_EQ(object->get_reference_count(), 1);
	EXPECT_FALSE(object->is_held());
	EXPECT_TRUE(object->init_ref());
	EXPECT_EQ(object->get_reference_count(), 1);
	EXPECT_TRUE(object->is_held());
	EXPECT_TRUE(object->reference());
	EXPECT_EQ(object->get_reference_count(), 2);
	EXPECT_FALSE(object->unreference());
	EXPECT_EQ(object->get_reference_count(), 1);
	EXPECT_TRUE(object->unreference());
	EXPECT_EQ(object->get_reference_count(), 0);
	// Dying: no holder can take it again.
	EXPECT_FALSE(object->reference());
	EXPECT_FALSE(object->init_ref());
	EXPECT_EQ(object->get_reference_count(), 0);
	memdelete(object);
}

TEST(RefCounted, InitRefCompensatesOnce) {
	RefCounted *object = memnew(RefCounted);
	EXPECT_TRUE(object->init_ref());
	// The initial count is already claimed, so this second call adds a real reference that needs
	// its own unreference.
	EXPECT_TRUE(object->init_ref());
	EXPECT_EQ(object->get_reference_count(), 2);
	object->unreference();
	object->unreference();
	memdelete(object);
}

TEST(RefCounted, RefHoldsAndDeletes) {
	// The classes' records are made before counting: they stay in the class database.
	Counted::initialize_class();
	const int64_t allocations = Memory::get_alloc_count();
	ObjectID id;
	{
		Ref<Counted> first(memnew(Counted));
		id = first->get_instance_id();
		EXPECT_EQ(first->get_reference_count(), 1);
		Ref<Counted> second = first;
		Ref<RefCounted> base = first;
		EXPECT_EQ(first->get_reference_count(), 3);
		// Assigning a handle to itself or to the same object must leave the count at 3.
		second = second;
		second = first;
		EXPECT_EQ(first->get_reference_count(), 3);
		second.unref();
		EXPECT_TRUE(second.is_null());
		EXPECT_EQ(base->get_reference_count(), 2);

		// A handle of the wrong class holds nothing.
		Ref<RefCounted> other;
		other.instantiate();
		Ref<Counted> wrong = other;
		EXPECT_TRUE(wrong.is_null());
		// The cast follows the object's real class, so a Counted held through a base handle can be
		// taken back.
		Ref<Counted> back = base;
		EXPECT_EQ(back, first);
		EXPECT_EQ(ObjectDB::get_instance(id), first.ptr());
	}
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	EXPECT_EQ(Memory::get_alloc_count(), allocations);
}

TEST(RefCounted, ConcurrentHoldersCountEvenly) {
	Ref<Counted> shared(memnew(Counted));
	std::vector<std::future<void>> workers;
	for (int t = 0; t < 4; t++) {
		// The async policy forces real threads; a deferred task would run inside get() and test no
		// concurrency. The 4 workers take and drop 40000 references in total, so one lost update
		// would leave the count off 1.
		workers.push_back(std::async(std::launch::async, [&shared]() {
			for (int i = 0; i < 5000; i++) {
				Ref<Counted> copy = shared;
				Ref<RefCounted> base = copy;
			}
		}));
	}
	for (std::future<void> &worker : workers) {
		worker.get();
	}
	EXPECT_EQ(shared->get_reference_count(), 1);
}

TEST(WeakRef, CountedObjectsWhileTheyLive) {
	Ref<WeakRef> weak;
	weak.instantiate();
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL); // Empty.

	Ref<Counted> strong(memnew(Counted));
	weak->set_reference(strong);
	{
		const Variant got = weak->get_ref();
		ASSERT_EQ(got.get_type(), Variant::OBJECT);
		EXPECT_EQ(got.get_live_object(), strong.ptr());
		EXPECT_EQ(strong->get_reference_count(), 2); // The answer holds its own reference.
	}
	EXPECT_EQ(strong->get_reference_count(), 1);
	strong.unref();
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);

	// A counted object that no holder took yet is handed out held.
	Counted *fresh = memnew(Counted);
	// The id is kept because the pointer must not be used once the answer below has deleted the
	// object.
	const ObjectID fresh_id = fresh->get_instance_id();
	weak->set_object(fresh);
	{
		const Variant got = weak->get_ref();
		EXPECT_EQ(got.get_live_object(), fresh);
		EXPECT_EQ(fresh->get_reference_count(), 1);
	}
	EXPECT_EQ(ObjectDB::get_instance(fresh_id), nullptr); // Its only holder was the answer.
}

TEST(WeakRef, PlainObjectsUntilFreed) {
	Ref<WeakRef> weak;
	weak.instantiate();
	Object *object = memnew(Object);
	weak->set_object(object);
	EXPECT_EQ(weak->get_ref().get_live_object(), object);
	memdelete(object);
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);
	weak->set_object(nullptr);
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);

	// A counted object that is being deleted gives an OBJECT holding nothing.
	Counted *dying = memnew(Counted);
	EXPECT_TRUE(dying->init_ref());
	// The count is now 0 but the object is still allocated, so get_ref finds it and cannot take a
	// reference.
	EXPECT_TRUE(dying->unreference());
	weak->set_object(dying);
	const Variant got = weak->get_ref();
	EXPECT_EQ(got.get_type(), Variant::OBJECT);
	EXPECT_TRUE(got.is_null());
	memdelete(dying);
}
