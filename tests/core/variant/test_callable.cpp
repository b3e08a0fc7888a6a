/*
 * Checks how Callable values are built, compared, ordered, hashed, printed, shared and called,
 * with a last test for Signal. Small CallableCustom subclasses stand in for custom targets, and a
 * recording object keeps the method names and arguments that reach it, so a test can compare what
 * was asked for with what arrived. call_with is the common route into callp: it presets the out
 * fields, makes the call and returns them for inspection. Refusals are checked through
 * ErrorCapture, whose last message is read straight after the operation that caused it. Objects
 * are deleted by hand, while a custom callable belongs to the Callable values that hold it.
 */
#include "core/variant/callable.h"

#include "core/object/message_queue.h"
#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/templates/murmur3.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"
#include "tests/core/variant/callable_test_helpers.h"
#include "tests/core/variant/variant_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using callable_test::RecordedCall;
using callable_test::recording_callable;
using callable_test::RecordingObject;
using variant_test::text;

namespace {

// Number of KeyedCallable instances alive: the constructor adds one, the destructor takes one
// away. A plain int is enough because the threaded test creates its instance before the workers
// start and holds it until they have joined, so no worker should ever run the destructor.
int live_customs = 0;

// Custom callables of one kind are equal when their keys are; ordered by key.
class KeyedCallable : public CallableCustom {
	// The cast is unchecked, so both sides must be KeyedCallable. A custom callable of another
	// class passed in here would have some other memory read as its key.
	static bool equal(const CallableCustom *p_a, const CallableCustom *p_b) {
		return static_cast<const KeyedCallable *>(p_a)->key == static_cast<const KeyedCallable *>(p_b)->key;
	}
	static bool less(const CallableCustom *p_a, const CallableCustom *p_b) {
		return static_cast<const KeyedCallable *>(p_a)->key < static_cast<const KeyedCallable *>(p_b)->key;
	}

public:
	int key = 0;

	// The key unmixed, so equal callables hash alike and a test can name the result outright: key
	// 1 hashes to 1.
	uint32_t hash() const override { return uint32_t(key); }
	String get_as_text() const override { return "Keyed"; }
	CompareEqualFunc get_equal_function() const override { return &equal; }
	CompareLessFunc get_less_function() const override { return &less; }
	// The null id means that no object stands behind this kind. As is_valid is not overridden,
	// such a callable counts as invalid, which the test for calls without a live target depends
	// on.
	ObjectID get_object() const override { return ObjectID(); }
	// Reports success, so a call that slipped past the validity check would show up as CALL_OK
	// where a test expects CALL_ERROR_INSTANCE_IS_NULL.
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
	// Built from the id instead of the pointer. It must equal the first one and hash the same, or
	// a container keyed by callables would treat the two as different entries.
	const Callable b(object->get_instance_id(), StringName("run"));
	const Callable other_method(object, "walk");
	EXPECT_TRUE(a.is_standard());
	EXPECT_EQ(a, b);
	EXPECT_EQ(a.hash(), b.hash());
	EXPECT_NE(a, other_method);
	EXPECT_EQ(a.get_object(), object);
	EXPECT_EQ(a.get_method(), StringName("run"));
	// Compares addresses: a plain callable is its own comparison base, so the pointer to this very
	// value comes back.
	EXPECT_EQ(a.get_comparison_base(), &a);
	EXPECT_EQ(text(a), "Object::run");

	// Zero is a valid id: a standard callable that names no object.
	const Callable no_object(ObjectID(), "run");
	EXPECT_FALSE(no_object.is_null());
	EXPECT_EQ(no_object.get_object(), nullptr);
	// Both sides name "run", so only the object id can decide, and the null id sorts before that
	// of a live object.
	EXPECT_TRUE(no_object < a);
	EXPECT_FALSE(a < no_object);

	memdelete(object);
	// The callable does not keep its object alive. Once the object is deleted the lookup gives
	// null, and the text puts "null" where the class name stood but keeps the method.
	EXPECT_EQ(a.get_object(), nullptr);
	EXPECT_EQ(text(a), "null::run");
}

// A refused constructor reports an error and leaves a null callable, not one with only half its
// parts set. Each message is checked before the next refusal, because last() shows just the most
// recent one.
TEST(Callable, RefusedConstructions) {
	Object *object = memnew(Object);
	ErrorCapture capture;
	EXPECT_TRUE(Callable(object, StringName()).is_null());
	EXPECT_EQ(capture.last().message, "Method argument to Callable constructor must be a non-empty string.");
	// The empty method is what gets reported here, not the null id. A null id with a real method
	// name is accepted, as StandardCallables shows with no_object.
	EXPECT_TRUE(Callable(ObjectID(), StringName()).is_null());
	EXPECT_EQ(capture.last().message, "Method argument to Callable constructor must be a non-empty string.");
	EXPECT_TRUE(Callable(static_cast<Object *>(nullptr), "run").is_null());
	EXPECT_EQ(capture.last().message, "Object argument to Callable constructor must be non-null.");
	EXPECT_EQ(capture.last().error, "Method/function failed.");

	// Asking a standard callable for its custom part is an error as well as a null result, so
	// callers should test is_custom first.
	EXPECT_EQ(Callable(object, "run").get_custom(), nullptr);
	EXPECT_EQ(capture.last().error, "Condition \"!is_custom()\" is true. Returning: nullptr");
	EXPECT_EQ(capture.last().message, "Can't get custom on non-CallableCustom \"Object::run\".");

	EXPECT_TRUE(Callable::create(Variant(), StringName()).is_null());
	EXPECT_EQ(capture.last().error, "Condition \"p_method == StringName()\" is true. Returning: Callable()");
	EXPECT_EQ(capture.last().message, "Method argument to Callable::create method must be a non-empty string.");
	memdelete(object);
}

TEST(Callable, CustomCallablesAreSharedAndFreedByTheLastHolder) {
	// Taken before the inner scope opens, so that the comparison at the end also catches memory
	// left behind by the holders and not only a custom callable that was never destroyed.
	const int64_t allocations = Memory::get_alloc_count();
	{
		KeyedCallable *custom = memnew(KeyedCallable(1));
		// Ownership passes to the Callable here. There is no memdelete in this test: the last
		// holder to let go frees the instance.
		Callable first(custom);
		EXPECT_TRUE(first.is_custom());
		EXPECT_EQ(first.get_custom(), custom);
		{
			ErrorCapture capture;
			// A custom callable can be adopted from its raw pointer only once; further holders
			// must come from copying a Callable. The refused value stays null, so its end at the
			// close of this block must not release the instance that first still holds.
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
		// Three holders exist at this point: first, copy and assigned. Clearing two of them leaves
		// one, so the instance has to survive until assigned goes out of scope. A self-assignment
		// that released once too often would free it early.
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
	// Less-than has to be strict: a callable never sorts before itself.
	EXPECT_FALSE(one < one);
	// Standard before custom.
	EXPECT_TRUE(standard < one);
	EXPECT_FALSE(one < standard);
	EXPECT_EQ(one.hash(), 1u);
	EXPECT_EQ(text(one), "Keyed");
	// The null id from KeyedCallable::get_object finds no object, so the result is null although
	// the callable itself is not.
	EXPECT_EQ(one.get_object(), nullptr);
	memdelete(object);

	// The default method query of a kind without a name reports.
	ErrorCapture capture;
	EXPECT_TRUE(one.get_method().is_empty());
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: StringName()");
	EXPECT_EQ(capture.last().message, "Can't get method on CallableCustom \"Keyed\".");
}

namespace {

// A call through callp with every out field preset to garbage, so that the test sees what
// the call wrote.
struct CallResult {
	Variant value;
	Callable::CallError error;
};

// callp takes an array of pointers, so this gathers the addresses of the caller's own elements.
// They remain good during the call because p_arguments is const and outlives it. An empty list
// passes a count of 0, and the pointer then means nothing.
CallResult call_with(const Callable &p_callable, const std::vector<Variant> &p_arguments) {
	std::vector<const Variant *> pointers;
	for (const Variant &argument : p_arguments) {
		pointers.push_back(&argument);
	}
	CallResult result;
	result.value = "untouched";
	result.error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_CONST;
	result.error.argument = 11;
	result.error.expected = 12;
	p_callable.callp(pointers.data(), int(pointers.size()), result.value, result.error);
	return result;
}

// Expects callp to have written all four fields. From the presets in call_with, argument must go
// from 11 to 0, expected from 12 to 0, and the value from a text to nil.
void expect_instance_is_null(const CallResult &p_result) {
	EXPECT_EQ(p_result.error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_EQ(p_result.error.argument, 0);
	EXPECT_EQ(p_result.error.expected, 0);
	EXPECT_EQ(p_result.value.get_type(), Variant::NIL);
}

} // namespace

TEST(Callable, CallsWithoutALiveTargetReportInstanceIsNull) {
	Object *object = memnew(Object);
	// Made while the object is alive and kept past its deletion, which is how a callable comes to
	// name a target that is gone.
	const Callable standard(object, "run");
	memdelete(object);
	const Callable invalid_custom(memnew(KeyedCallable(3))); // Names no object: never valid.
	// A nil value gives a standard callable with the null id, the same shape as
	// Callable(ObjectID(), "run"), and not a null callable.
	const Callable no_object = Callable::create(Variant(), "run");
	EXPECT_TRUE(no_object.is_standard());
	EXPECT_TRUE(no_object.get_object_id().is_null());

	for (const Callable &callable : { Callable(), standard, invalid_custom, no_object }) {
		SCOPED_TRACE(text(callable));
		EXPECT_FALSE(callable.is_valid());
		// Starts as true so that the false below must have been written by the call. The flag
		// matters because a count of 0 is also a true answer, as for "free" on a live object.
		bool valid = true;
		EXPECT_EQ(callable.get_argument_count(&valid), 0);
		EXPECT_FALSE(valid);
		expect_instance_is_null(call_with(callable, { 1, 2 }));
		EXPECT_EQ(callable.callv(Array()).get_type(), Variant::NIL);
		// The checked call refuses without calling: the return value is left alone.
		Variant untouched = 5;
		Callable::CallError error;
		EXPECT_FALSE(callable.call_if_valid(nullptr, 0, untouched, error));
		EXPECT_EQ(untouched, Variant(5));
	}
}

TEST(Callable, StandardCallsGoToTheObjectByName) {
	RecordingObject *object = memnew(RecordingObject);
	const Callable callable(object, "record");
	EXPECT_TRUE(callable.is_valid());

	const CallResult result = call_with(callable, { "a", 2 });
	EXPECT_EQ(result.error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(result.value, Variant(7));
	ASSERT_EQ(object->calls.size(), 1u);
	EXPECT_EQ(object->calls[0].method, StringName("record"));
	EXPECT_EQ(object->calls[0].arguments, std::vector<Variant>({ "a", 2 }));

	// A fixed-argument method: its count, and the arguments converted to its parameters.
	const Callable take_three(object, "take_three");
	bool valid = false;
	EXPECT_EQ(take_three.get_argument_count(&valid), 3);
	EXPECT_TRUE(valid);
	// Each argument is converted to the parameter's integer type: 2.9 loses its fraction instead
	// of rounding up to 3, and the text "3" is read as a number. The method therefore receives 1,
	// 2 and 3 and answers 6.
	EXPECT_EQ(call_with(take_three, { 1, 2.9, "3" }).value, Variant(int64_t(6)));
	EXPECT_EQ(object->calls.back().arguments, std::vector<Variant>({ 1, 2, 3 }));
	EXPECT_EQ(Callable(object, "free").get_argument_count(&valid), 0);
	EXPECT_TRUE(valid);

	// A method the object lacks: not valid, and a call says so.
	const Callable missing(object, "missing");
	EXPECT_FALSE(missing.is_valid());
	EXPECT_EQ(missing.get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);
	EXPECT_EQ(call_with(missing, {}).error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	// The take_three call is still on record. Clearing it lets the checks below count from zero.
	object->calls.clear();

	// The checked call: refused without a call for the missing method, made for the present one.
	{
		const Variant arg = 4;
		const Variant *args[] = { &arg };
		Variant result;
		Callable::CallError error;
		// The refusal is known from the return value and the empty record. With callp the same
		// missing method is reported through the error field instead.
		EXPECT_FALSE(missing.call_if_valid(args, 1, result, error));
		EXPECT_TRUE(object->calls.empty());
		EXPECT_TRUE(callable.call_if_valid(args, 1, result, error));
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(result, Variant(7));
		ASSERT_EQ(object->calls.size(), 1u);
		EXPECT_EQ(object->calls[0].arguments, std::vector<Variant>({ 4 }));
		object->calls.clear();
	}

	// The object's failure comes back untouched, unprinted.
	ErrorCapture capture;
	object->answer_error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
	EXPECT_EQ(call_with(callable, {}).error.error, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(capture.count(), 0u);

	// callv passes the Array's elements in order, however many there are.
	for (int count : { 0, 3, 40 }) {
		Array arguments;
		for (int i = 0; i < count; i++) {
			// Index times ten makes each position recognisable, so a dropped or swapped element
			// shows. With a count of 3 the object must see 0, 10, 20.
			arguments.push_back(i * 10);
		}
		object->calls.clear();
		EXPECT_EQ(callable.callv(arguments), Variant(7));
		ASSERT_EQ(object->calls.size(), 1u);
		ASSERT_EQ(object->calls[0].arguments.size(), size_t(count));
		for (int i = 0; i < count; i++) {
			EXPECT_EQ(object->calls[0].arguments[i], Variant(i * 10));
		}
	}
	EXPECT_TRUE(callable.get_bound_arguments().is_empty());
	memdelete(object);
}

TEST(Callable, DeferredCallsRunAtTheFlushOfTheCallersQueue) {
	RecordingObject *object = memnew(RecordingObject);
	CallQueue *main_queue = MessageQueue::get_main_singleton();
	ASSERT_NE(main_queue, nullptr);
	{
		Variant argument = "before";
		const Variant *args[] = { &argument };
		Callable(object, "record").call_deferredp(args, 1);
		argument = "after"; // The queue holds its own copy.
		EXPECT_TRUE(object->calls.empty());
		// Opened before the flush because deferring a missing method raises no complaint at that
		// moment; the single error arrives while the queue runs.
		ErrorCapture capture;
		Callable(object, "missing").call_deferredp(nullptr, 0);
		// The flush answers OK although one of its two calls fails. That failure is printed, not
		// returned.
		EXPECT_EQ(main_queue->flush(), OK);
		ASSERT_EQ(object->calls.size(), 1u);
		EXPECT_EQ(object->calls[0].arguments, std::vector<Variant>({ "before" }));
		// A deferred call that fails says so when it runs.
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Error calling deferred method: 'RecordingObject::missing': Method not found.");
	}

	// A thread with a queue of its own defers onto that queue.
	CallQueue own_queue;
	// The queue is chosen by the calling thread, so the override is set inside the worker and
	// taken back before the thread ends. own_queue belongs to the test and is flushed here only
	// after the join, so the two threads never use it at the same time.
	std::thread worker([&]() {
		MessageQueue::set_thread_call_queue(&own_queue);
		Callable(object, "record").call_deferredp(nullptr, 0);
		MessageQueue::set_thread_call_queue(nullptr);
	});
	worker.join();
	EXPECT_FALSE(main_queue->has_messages());
	EXPECT_EQ(own_queue.flush(), OK);
	// One call from the first block, whose record was not cleared, and one from own_queue make
	// two.
	EXPECT_EQ(object->calls.size(), 2u);
	memdelete(object);
}

TEST(Callable, CallingFreeDeletesTheObject) {
	Object *object = memnew(Object);
	// Read while the object exists. After the call the pointer is dangling, and only the id can
	// still be looked up.
	const ObjectID id = object->get_instance_id();
	const Callable free_callable(object, "free");
	EXPECT_EQ(call_with(free_callable, {}).error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	// The same callable again, now without its object: the call must find out through the id and
	// report it, not reach into freed memory. No memdelete follows, as "free" has already done
	// that work.
	expect_instance_is_null(call_with(free_callable, {}));
}

TEST(Callable, CreateMakesStandardOrValueCallables) {
	Object *object = memnew(Object);
	// The value's type decides the kind: an object gives a standard callable, equal to one built
	// directly, while another value such as a Vector2 gives a custom one.
	const Callable on_object = Callable::create(Variant(object), "run");
	EXPECT_EQ(on_object, Callable(object, "run"));
	memdelete(object);

	// A value without that built-in method: a custom callable that is not valid.
	const Callable on_value = Callable::create(Variant(Vector2(1, 2)), "no_such_method");
	EXPECT_TRUE(on_value.is_custom());
	EXPECT_EQ(text(on_value), "Vector2::no_such_method (Callable)");
	EXPECT_EQ(on_value.get_method(), StringName("no_such_method"));
	EXPECT_TRUE(on_value.get_object_id().is_null());
	EXPECT_FALSE(on_value.is_valid());
	bool valid = true;
	EXPECT_EQ(on_value.get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);
	// Reported as a missing instance even though a value was supplied. A missing method on a live
	// object gives CALL_ERROR_INVALID_METHOD instead.
	expect_instance_is_null(call_with(on_value, {}));

	// Value callables are equal when they hash alike: same value and method.
	const Callable same = Callable::create(Variant(Vector2(1, 2)), "no_such_method");
	const Callable other_value = Callable::create(Variant(Vector2(2, 1)), "no_such_method");
	EXPECT_EQ(on_value, same);
	EXPECT_EQ(on_value.hash(), same.hash());
	EXPECT_NE(on_value, other_value);
	// Exactly one direction must hold. Which of the two values comes first is deliberately left
	// open.
	EXPECT_NE(on_value < other_value, other_value < on_value);
	EXPECT_EQ(text(Callable::create(Variant("text"), "length")), "String::length (Callable)");
}

TEST(Callable, RemoteCalls) {
	RecordingObject *object = memnew(RecordingObject);
	const Callable callable(object, "sync");
	const Variant argument = "payload";
	const Variant *arguments[] = { &argument };
	Callable::CallError error;
	// Preset to a failure so that CALL_OK below must have been written by rpcp.
	error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;

	// The object's "rpc_id" gets the peer and the method in front; its result is the Error.
	object->answer = int(ERR_BUSY);
	EXPECT_EQ(callable.rpcp(5, arguments, 1, error), ERR_BUSY);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	ASSERT_EQ(object->calls.size(), 1u);
	EXPECT_EQ(object->calls[0].method, StringName("rpc_id"));
	EXPECT_EQ(object->calls[0].arguments, std::vector<Variant>({ 5, StringName("sync"), "payload" }));

	// CALL_OK for the caller even when the inner call failed.
	object->answer = Variant();
	object->answer_error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
	// The inner failure reaches the caller in neither place: with a nil answer the return is OK,
	// and error goes from the preset CALL_ERROR_INVALID_ARGUMENT to CALL_OK.
	EXPECT_EQ(callable.rpcp(1, nullptr, 0, error), OK);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	// A result outside the error codes is a failure, not a code of its own.
	for (const Variant &answer : { Variant(1000), Variant(-1), Variant(int(ERR_MAX)) }) {
		object->answer = answer;
		// ERR_MAX itself is refused along with 1000 and -1, so the accepted range runs from 0 up
		// to but not including ERR_MAX.
		EXPECT_EQ(callable.rpcp(1, nullptr, 0, error), FAILED);
	}
	memdelete(object);

	// The object has just been deleted, so the callable is left with an id that finds nothing, and
	// rpcp must say so through both the return value and error.
	EXPECT_EQ(callable.rpcp(1, nullptr, 0, error), ERR_UNCONFIGURED);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	// Reset, or the check after the null callable would pass on the value left by the call before
	// it.
	error.error = Callable::CallError::CALL_OK;
	EXPECT_EQ(Callable().rpcp(1, nullptr, 0, error), ERR_UNCONFIGURED);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	// A custom kind without remote calls (no validity check first).
	EXPECT_EQ(Callable(memnew(KeyedCallable(1))).rpcp(1, nullptr, 0, error), ERR_UNCONFIGURED);
	// Tells this case from the two above: the return value is the same ERR_UNCONFIGURED, but the
	// error names the method and not the instance.
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);

	std::vector<RecordedCall> calls;
	EXPECT_EQ(recording_callable(&calls).rpcp(9, arguments, 1, error), OK);
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].peer_id, 9);
}

namespace {

// "Less than" on two integers, as a custom callable.
class LessCallable : public CallableCustom {
	// Equal only to itself, unlike KeyedCallable, where two instances with one key are equal.
	static bool equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }

public:
	uint32_t hash() const override { return 1; }
	String get_as_text() const override { return "Less"; }
	CompareEqualFunc get_equal_function() const override { return &equal; }
	CompareLessFunc get_less_function() const override { return &equal; }
	// Needed because this kind names no object. Without the override it would count as invalid, as
	// KeyedCallable does, and its calls would be refused before reaching the comparison.
	bool is_valid() const override { return true; }
	ObjectID get_object() const override { return ObjectID(); }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		r_call_error.error = Callable::CallError::CALL_OK;
		// The count is tested first, so p_arguments is read only when both entries exist; with
		// another count the answer is false. get_int goes straight to the integer storage without
		// converting, so both arguments must already be integers, as the comparator's 1 and 2 are.
		r_return_value = p_argcount == 2 && *VariantInternal::get_int(p_arguments[0]) < *VariantInternal::get_int(p_arguments[1]);
	}
};

} // namespace

TEST(Callable, ComparatorCallsTheCallable) {
	const Callable less(memnew(LessCallable));
	const CallableComparator comparator{ less };
	EXPECT_TRUE(comparator(1, 2));
	EXPECT_FALSE(comparator(2, 1));
	EXPECT_FALSE(comparator(2, 2));

	// A failing call answers false and is reported at every comparison.
	Object *object = memnew(Object);
	const Callable gone(object, "compare");
	memdelete(object);
	const CallableComparator failing{ gone };
	ErrorCapture capture;
	// Both orders answer false, so to a sort the two elements would look equal. Two errors for two
	// comparisons show that repeats are not suppressed.
	EXPECT_FALSE(failing(1, 2));
	EXPECT_FALSE(failing(2, 1));
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().error, "Condition \"err.error != Callable::CallError::CALL_OK\" is true. Returning: false");
	// With its target gone, the callable is named by the method alone; the live recorder below
	// gets its class name in front.
	EXPECT_EQ(capture.last().message, "Error calling compare method: 'compare': Instance is null");

	// A method that takes more than two arguments fails the same way.
	RecordingObject *recorder = memnew(RecordingObject);
	const Callable three(recorder, "take_three");
	EXPECT_FALSE((CallableComparator{ three }(1, 2)));
	EXPECT_EQ(capture.last().message, "Error calling compare method: 'RecordingObject::take_three': Method expected 3 arguments, but called with 2");
	// The argument count is refused before the method runs, so nothing is recorded.
	EXPECT_TRUE(recorder->calls.empty());
	memdelete(recorder);
}

TEST(Callable, CopiesOnManyThreads) {
	// Holds one reference from start to finish. The workers take and drop two more per pass, 16000
	// in all over 4 threads of 2000 passes, so the count must come back to one. A lost increment
	// could let a worker free the instance while it is still in use here.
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
	// Built from the id instead of the pointer; both ways must give the same signal.
	const Signal b(object->get_instance_id(), StringName("changed"));
	EXPECT_EQ(a, b);
	EXPECT_FALSE(a.is_null());
	EXPECT_EQ(a.get_object(), object);
	EXPECT_EQ(text(a), "Object::[signal]changed");
	// Same object: ordered by the names' entries.
	const StringName first("first"), second("second");
	// The order follows the addresses of the names' shared data, not the alphabet, and can change
	// from run to run. The expected result is therefore worked out here from the same pointers.
	const bool entry_order = first.data_unique_pointer() < second.data_unique_pointer();
	EXPECT_EQ(Signal(object, first) < Signal(object, second), entry_order);
	memdelete(object);
	// Like a callable, the signal does not keep its object alive, and its text falls back to
	// "null" while the signal name stays.
	EXPECT_EQ(text(a), "null::[signal]changed");

	ErrorCapture capture;
	const Signal refused(static_cast<Object *>(nullptr), "changed");
	// The name "changed" is dropped along with the null object, as the empty name in the text
	// shows.
	EXPECT_TRUE(refused.is_null());
	EXPECT_EQ(text(refused), "null::[signal]");
	EXPECT_EQ(capture.last().error, "Parameter \"p_object\" is null.");
	EXPECT_EQ(capture.last().message, "Object argument to Signal constructor must be non-null.");
	EXPECT_TRUE(Signal(ObjectID(), StringName()).is_null());
}
