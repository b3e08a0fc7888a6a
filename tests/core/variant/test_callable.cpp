#include "core/variant/callable.h"

#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/templates/murmur3.h"
#include "core/variant/variant.h"
#include "tests/core/variant/variant_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using variant_test::text;

namespace {

int live_customs = 0;

// Custom callables of one kind are equal when their keys are; ordered by key.
class KeyedCallable : public CallableCustom {
	static bool equal(const CallableCustom *p_a, const CallableCustom *p_b) {
		return static_cast<const KeyedCallable *>(p_a)->key == static_cast<const KeyedCallable *>(p_b)->key;
	}
	static bool less(const CallableCustom *p_a, const CallableCustom *p_b) {
		return static_cast<const KeyedCallable *>(p_a)->key < static_cast<const KeyedCallable *>(p_b)->key;
	}

public:
	int key = 0;

	uint32_t hash() const override { return uint32_t(key); }
	String get_as_text() const override { return "Keyed"; }
	CompareEqualFunc get_equal_function() const override { return &equal; }
	CompareLessFunc get_less_function() const override { return &less; }
	ObjectID get_object() const override { return ObjectID(); }
	void call(const Variant **, int, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		r_return_value = Variant();
		r_call_error.error = Callable::CallError::CALL_OK;
	}

	explicit KeyedCallable(int p_key) :
		key(p_key) { live_customs++; }
	~KeyedCallable() override { live_customs--; }
};

} // namespace

TEST(Callable, NullCallable) {
	const Callable null;
	EXPECT_TRUE(null.is_null());
	EXPECT_FALSE(null.is_custom());
	EXPECT_FALSE(null.is_standard());
	EXPECT_EQ(null.get_object(), nullptr);
	EXPECT_TRUE(null.get_object_id().is_null());
	EXPECT_EQ(text(null), "null::null");
	EXPECT_EQ(null.hash(), hash_fmix32(hash_murmur3_one_64(0, StringName::empty_hash())));
	EXPECT_EQ(null, Callable());
}

TEST(Callable, StandardCallables) {
	Object *object = memnew(Object);
	const Callable a(object, "run");
	const Callable b(object->get_instance_id(), StringName("run"));
	const Callable other_method(object, "walk");
	EXPECT_TRUE(a.is_standard());
	EXPECT_EQ(a, b);
	EXPECT_EQ(a.hash(), b.hash());
	EXPECT_NE(a, other_method);
	EXPECT_EQ(a.get_object(), object);
	EXPECT_EQ(a.get_method(), StringName("run"));
	EXPECT_EQ(a.get_comparison_base(), &a);
	EXPECT_EQ(text(a), "Object::run");

	// Zero is a valid id: a standard callable that names no object.
	const Callable no_object(ObjectID(), "run");
	EXPECT_FALSE(no_object.is_null());
	EXPECT_EQ(no_object.get_object(), nullptr);
	EXPECT_TRUE(no_object < a);
	EXPECT_FALSE(a < no_object);

	memdelete(object);
	EXPECT_EQ(a.get_object(), nullptr);
	EXPECT_EQ(text(a), "null::run");
}

TEST(Callable, RefusedConstructions) {
	Object *object = memnew(Object);
	ErrorCapture capture;
	EXPECT_TRUE(Callable(object, StringName()).is_null());
	EXPECT_EQ(capture.last().message, "Method argument to Callable constructor must be a non-empty string.");
	EXPECT_TRUE(Callable(ObjectID(), StringName()).is_null());
	EXPECT_EQ(capture.last().message, "Method argument to Callable constructor must be a non-empty string.");
	EXPECT_TRUE(Callable(static_cast<Object *>(nullptr), "run").is_null());
	EXPECT_EQ(capture.last().message, "Object argument to Callable constructor must be non-null.");
	EXPECT_EQ(capture.last().error, "Method/function failed.");

	EXPECT_EQ(Callable(object, "run").get_custom(), nullptr);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: nullptr");
	EXPECT_EQ(capture.last().message, "Can't get custom on non-CallableCustom \"Object::run\".");
	memdelete(object);
}

TEST(Callable, CustomCallablesAreSharedAndFreedByTheLastHolder) {
	const int64_t allocations = Memory::get_alloc_count();
	{
		KeyedCallable *custom = memnew(KeyedCallable(1));
		Callable first(custom);
		EXPECT_TRUE(first.is_custom());
		EXPECT_EQ(first.get_custom(), custom);
		{
			ErrorCapture capture;
			const Callable second_owner(custom);
			EXPECT_TRUE(second_owner.is_null());
			EXPECT_EQ(capture.last().message, "Callable custom is already referenced.");
		}
		Callable copy(first);
		Callable assigned;
		assigned = first;
		assigned = copy; // The same custom callable: nothing changes.
		first = first;
		EXPECT_EQ(live_customs, 1);
		first = Callable();
		copy = Callable();
		EXPECT_EQ(live_customs, 1);
		EXPECT_EQ(assigned.get_custom(), custom);
	}
	EXPECT_EQ(live_customs, 0);
	EXPECT_EQ(Memory::get_alloc_count(), allocations);
}

TEST(Callable, CustomEqualityAndOrderGoThroughTheirKind) {
	const Callable one(memnew(KeyedCallable(1)));
	const Callable also_one(memnew(KeyedCallable(1)));
	const Callable two(memnew(KeyedCallable(2)));
	Object *object = memnew(Object);
	const Callable standard(object, "run");

	EXPECT_EQ(one, also_one);
	EXPECT_NE(one, two);
	EXPECT_NE(one, standard);
	EXPECT_TRUE(one < two);
	EXPECT_FALSE(two < one);
	EXPECT_FALSE(one < one);
	// Standard before custom.
	EXPECT_TRUE(standard < one);
	EXPECT_FALSE(one < standard);
	EXPECT_EQ(one.hash(), 1u);
	EXPECT_EQ(text(one), "Keyed");
	EXPECT_EQ(one.get_object(), nullptr);
	memdelete(object);

	// The default method query of a kind without a name reports.
	ErrorCapture capture;
	EXPECT_TRUE(one.get_method().is_empty());
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: StringName()");
	EXPECT_EQ(capture.last().message, "Can't get method on CallableCustom \"Keyed\".");
}

TEST(Callable, CopiesOnManyThreads) {
	const Callable shared(memnew(KeyedCallable(5)));
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&shared]() {
			for (int i = 0; i < 2000; i++) {
				Callable copy = shared;
				Callable other;
				other = copy;
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(live_customs, 1);
}

TEST(Signal, ValuesNameAnObjectsSignal) {
	Object *object = memnew(Object);
	const Signal a(object, "changed");
	const Signal b(object->get_instance_id(), StringName("changed"));
	EXPECT_EQ(a, b);
	EXPECT_FALSE(a.is_null());
	EXPECT_EQ(a.get_object(), object);
	EXPECT_EQ(text(a), "Object::[signal]changed");
	// Same object: ordered by the names' entries.
	const StringName first("first"), second("second");
	const bool entry_order = first.data_unique_pointer() < second.data_unique_pointer();
	EXPECT_EQ(Signal(object, first) < Signal(object, second), entry_order);
	memdelete(object);
	EXPECT_EQ(text(a), "null::[signal]changed");

	ErrorCapture capture;
	const Signal refused(static_cast<Object *>(nullptr), "changed");
	EXPECT_TRUE(refused.is_null());
	EXPECT_EQ(capture.last().error, "Parameter \"p_object\" is null.");
	EXPECT_EQ(capture.last().message, "Object argument to Signal constructor must be non-null.");
	EXPECT_TRUE(Signal(ObjectID(), StringName()).is_null());
}
