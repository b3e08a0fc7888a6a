/*
 * Wraps callables with bindp, bindv and unbind and checks which arguments reach the target, what
 * the wrappers report about themselves, how they compare and when they are freed. The helpers turn
 * vectors of Variants into the pointer arrays that bindp and callp take, and read the bound values
 * back as a vector. Targets are either a method of a live object or a recording callable that
 * appends received calls to a vector, whose entries are then compared with the expected order.
 * Objects made with memnew are deleted by hand, and a recording vector has to outlive the calls
 * made into it.
 */
#include "core/variant/callable_bind.h"

#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/variant/array.h"
#include "tests/core/variant/callable_test_helpers.h"
#include "tests/core/variant/variant_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using callable_test::RecordedCall;
using callable_test::recording_callable;
using callable_test::RecordingObject;
using variant_test::text;

namespace {

// The pointers borrow from p_arguments, which the callers mostly pass as a temporary list that is
// gone after the statement. The returned callable therefore depends on bindp copying the values,
// not the pointers.
Callable bind_values(const Callable &p_callable, const std::vector<Variant> &p_arguments) {
	std::vector<const Variant *> pointers;
	for (const Variant &argument : p_arguments) {
		pointers.push_back(&argument);
	}
	return p_callable.bindp(pointers.data(), int(pointers.size()));
}

// Returns the error and hands the call's value out through r_result, so that a test can check the
// error in the same expression. An empty vector makes a call with a count of 0.
Callable::CallError call(const Callable &p_callable, const std::vector<Variant> &p_arguments, Variant &r_result) {
	std::vector<const Variant *> pointers;
	for (const Variant &argument : p_arguments) {
		pointers.push_back(&argument);
	}
	Callable::CallError error;
	p_callable.callp(pointers.data(), int(pointers.size()), r_result, error);
	return error;
}

// Copies the engine's Vector into a std::vector so that the result can be compared with a
// brace-built list and printed on failure.
std::vector<Variant> bound_arguments(const Callable &p_callable) {
	Vector<Variant> arguments;
	p_callable.fill_bound_arguments(arguments);
	return std::vector<Variant>(arguments.begin(), arguments.end());
}

} // namespace

TEST(CallableBind, BoundArgumentsFollowTheGivenOnes) {
	RecordingObject *object = memnew(RecordingObject);
	const Callable target(object, "record");
	const Callable bound = bind_values(target, { "b1", "b2" });
	EXPECT_TRUE(bound.is_custom());
	EXPECT_TRUE(bound.is_valid());
	EXPECT_EQ(text(bound), "RecordingObject::record");
	EXPECT_EQ(bound.get_method(), StringName("record"));
	EXPECT_EQ(bound.get_object(), object);
	EXPECT_EQ(bound.get_bound_arguments_count(), 2);
	EXPECT_EQ(bound.get_unbound_arguments_count(), 0);
	EXPECT_EQ(bound_arguments(bound), std::vector<Variant>({ "b1", "b2" }));
	EXPECT_EQ(bound.get_bound_arguments().size(), 2);

	Variant result;
	// One given argument plus two bound ones makes three for the target, in the order given, b1,
	// b2. The 7 checked next is the method's own return value passed back through the wrapper.
	EXPECT_EQ(call(bound, { "given" }, result).error, Callable::CallError::CALL_OK);
	EXPECT_EQ(result, Variant(7));
	ASSERT_EQ(object->calls.size(), 1u);
	EXPECT_EQ(object->calls[0].arguments, std::vector<Variant>({ "given", "b1", "b2" }));

	// Binding two arguments to a method that takes three leaves one to give.
	const Callable take_three = bind_values(Callable(object, "take_three"), { 20, 300 });
	bool valid = false;
	EXPECT_EQ(take_three.get_argument_count(&valid), 1);
	EXPECT_TRUE(valid);
	EXPECT_EQ(call(take_three, { 1 }, result).error, Callable::CallError::CALL_OK);
	// 321 is 1 + 20 + 300, so the given argument and both bound ones took part.
	EXPECT_EQ(result, Variant(int64_t(321)));

	// Many bound arguments on top of many given ones.
	std::vector<Variant> many;
	for (int i = 0; i < 20; i++) {
		many.push_back(i);
	}
	// Drops the call recorded earlier so that index 0 below is the call with forty arguments.
	object->calls.clear();
	Array given;
	// Given values run from 0 down to -19 and bound ones from 0 up to 19, so the sign tells the
	// halves apart. Index 19 is the last given value, -19, and index 39 the last bound one, 19.
	for (int i = 0; i < 20; i++) {
		given.push_back(-i);
	}
	bind_values(target, many).callv(given);
	ASSERT_EQ(object->calls.size(), 1u);
	ASSERT_EQ(object->calls[0].arguments.size(), 40u);
	EXPECT_EQ(object->calls[0].arguments[19], Variant(-19));
	EXPECT_EQ(object->calls[0].arguments[39], Variant(19));

	// The usual few arguments are forwarded without touching the engine's heap.
	std::vector<RecordedCall> calls;
	// Room is set aside first so that recording the call does not have to grow the vector during
	// the measured stretch.
	calls.reserve(4);
	const StringName recorded_name("record"); // Interned before counting.
	const Callable bound_ints = bind_values(recording_callable(&calls), { 1, 2 });
	// Taken after binding, so the wrapper's own memory is already in the number. It is compared
	// with the count noted during the call, because a temporary buffer freed before callp returns
	// would not show afterwards.
	const int64_t allocations = Memory::get_alloc_count();
	EXPECT_EQ(call(bound_ints, { 0 }, result).error, Callable::CallError::CALL_OK);
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].live_allocations, allocations);
	EXPECT_EQ(calls[0].arguments, std::vector<Variant>({ 0, 1, 2 }));

	// Remote calls append them too.
	std::vector<RecordedCall> remote;
	Callable::CallError error;
	// A null array with a count of 0 is a valid way to give nothing: the target gets just the
	// bound "b", and the peer number 3 passes through unchanged.
	EXPECT_EQ(bind_values(recording_callable(&remote), { "b" }).rpcp(3, nullptr, 0, error), OK);
	ASSERT_EQ(remote.size(), 1u);
	EXPECT_EQ(remote[0].arguments, std::vector<Variant>({ "b" }));
	EXPECT_EQ(remote[0].peer_id, 3);

	// A bound callable is only as valid as what it wraps.
	memdelete(object);
	// The same wrapper was valid above, so its answer follows the state of the object now and not
	// the state when it was bound.
	EXPECT_FALSE(bound.is_valid());
	EXPECT_EQ(call(bound, {}, result).error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
}

TEST(CallableBind, BindvAndEmptyBinds) {
	Object *object = memnew(Object);
	// The method is named but not called in this test, so a plain Object without a method "run" is
	// enough.
	const Callable target(object, "run");
	// bindv with an empty Array hands back the callable as it was, still a standard one and equal
	// to the target, whereas bindp makes a wrapper that no longer equals it.
	const Callable unchanged = target.bindv(Array());
	EXPECT_TRUE(unchanged.is_standard());
	EXPECT_EQ(unchanged, target);
	// bindp always wraps, even with nothing to bind.
	const Callable empty_bind = target.bindp(nullptr, 0);
	EXPECT_TRUE(empty_bind.is_custom());
	EXPECT_NE(empty_bind, target);
	EXPECT_EQ(empty_bind.get_bound_arguments_count(), 0);

	Array arguments;
	arguments.push_back(1);
	arguments.push_back("two");
	const Callable from_array = target.bindv(arguments);
	EXPECT_EQ(bound_arguments(from_array), std::vector<Variant>({ 1, "two" }));
	// The bound values are copies: changing the Array afterwards changes nothing.
	arguments.set(0, 100);
	EXPECT_EQ(bound_arguments(from_array), std::vector<Variant>({ 1, "two" }));
	memdelete(object);
}

TEST(CallableBind, UnbindDropsTrailingArguments) {
	std::vector<RecordedCall> calls;
	const Callable target = recording_callable(&calls);
	const Callable unbound = target.unbind(2);
	EXPECT_EQ(unbound.get_unbound_arguments_count(), 2);
	EXPECT_EQ(unbound.get_bound_arguments_count(), 0);

	Variant result;
	// Unbinding 2 removes the last two of the three given arguments, so 2 and 3 are dropped and
	// the target sees 1.
	EXPECT_EQ(call(unbound, { 1, 2, 3 }, result).error, Callable::CallError::CALL_OK);
	EXPECT_EQ(result, Variant(1));
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].arguments, std::vector<Variant>({ 1 }));

	// Too few: the error names the count, and the return value and argument index are left.
	Callable::CallError error;
	// The 5 here and "kept" below are marks set before the call: they can survive only if the
	// failing call leaves both places alone.
	error.argument = 5;
	result = "kept";
	const Variant one = 1;
	const Variant *arguments[] = { &one };
	unbound.callp(arguments, 1, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	// The expected number is the count to be dropped, not what the target itself takes.
	EXPECT_EQ(error.expected, 2);
	EXPECT_EQ(error.argument, 5);
	EXPECT_EQ(result, Variant("kept"));
	EXPECT_EQ(calls.size(), 1u);
	EXPECT_EQ(text(Variant::get_callable_error_text(unbound, arguments, 1, error)), "Callable unbinds 2 arguments, but called with 1");

	// A remote call fails in two ways at once, with a return code and with the same filled-in
	// error as callp. The target is not reached, so the recorded calls go from one to two only
	// with the next, successful call.
	EXPECT_EQ(unbound.rpcp(1, arguments, 1, error), ERR_UNCONFIGURED);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	const Variant two = 2, three = 3;
	const Variant *three_arguments[] = { &one, &two, &three };
	EXPECT_EQ(unbound.rpcp(4, three_arguments, 3, error), OK);
	ASSERT_EQ(calls.size(), 2u);
	EXPECT_EQ(calls[1].arguments, std::vector<Variant>({ 1 }));

	ErrorCapture capture;
	// A count below 1 is reported and yields the callable itself, unwrapped. Both counts add one
	// report to the shared capture, which gives the 2 checked at the end.
	for (int count : { 0, -1 }) {
		const Callable same = target.unbind(count);
		EXPECT_EQ(same, target);
		EXPECT_EQ(capture.last().error, "Condition \"p_argcount <= 0\" is true. Returning: Callable(*this)");
		EXPECT_EQ(capture.last().message, "Amount of unbind() arguments must be 1 or greater.");
	}
	EXPECT_EQ(capture.count(), 2u);
}

TEST(CallableBind, CountsThroughNestedWrappers) {
	std::vector<RecordedCall> calls;
	// The recorder is told to say that it takes 3 arguments. A bind subtracts its size from that
	// and an unbind adds its own, so "bind 3 over unbind 2" gives 3 + 2 - 3 = 2.
	const Callable target = recording_callable(&calls, 3);
	struct CountCase {
		const char *name;
		Callable callable;
		// What a caller still has to give. It may be negative and yet valid: five values bound to
		// a target of three give -2.
		int argument_count;
		int bound_count;
		// How many trailing arguments of the caller are still dropped. A bind outside an unbind
		// uses these up first: one value over unbind 2 leaves 1 and no bound value that reaches
		// the target.
		int unbound_count;
		std::vector<Variant> bound;
	};
	const CountCase cases[] = {
		{ "bind 2", bind_values(target, { "a", "b" }), 1, 2, 0, { "a", "b" } },
		{ "bind 5", bind_values(target, { 1, 2, 3, 4, 5 }), -2, 5, 0, { 1, 2, 3, 4, 5 } },
		{ "unbind 2", target.unbind(2), 5, 0, 2, {} },
		// The inner unbind drops the last two bound arguments: only the first reaches the target.
		{ "bind 3 over unbind 2", bind_values(target.unbind(2), { "x", "y", "z" }), 2, 1, 0, { "x" } },
		{ "bind 1 over unbind 2", bind_values(target.unbind(2), { "x" }), 4, 0, 1, {} },
		{ "unbind 2 over bind 2", bind_values(target, { "a", "b" }).unbind(2), 3, 2, 2, { "a", "b" } },
		// Outer bound arguments come first, then the inner ones.
		{ "bind over bind", bind_values(bind_values(target, { "inner" }), { "outer" }), 1, 2, 0, { "outer", "inner" } },
		{ "bind 2 over unbind 1 over bind 1", bind_values(bind_values(target, { "i" }).unbind(1), { "o1", "o2" }), 1, 2, 0, { "o1", "i" } },
	};
	for (const CountCase &c : cases) {
		SCOPED_TRACE(c.name);
		bool valid = false;
		EXPECT_EQ(c.callable.get_argument_count(&valid), c.argument_count);
		EXPECT_TRUE(valid);
		EXPECT_EQ(c.callable.get_bound_arguments_count(), c.bound_count);
		EXPECT_EQ(c.callable.get_unbound_arguments_count(), c.unbound_count);
		EXPECT_EQ(bound_arguments(c.callable), c.bound);
		// Every chain compares as the callable at its bottom.
		EXPECT_EQ(*c.callable.get_comparison_base(), target);
	}

	// What the counts promise is what the target receives.
	Variant result;
	// With nothing given, x, y and z are all the inner unbind sees. It drops y and z, which
	// matches the bound count of 1 in the table.
	bind_values(target.unbind(2), { "x", "y", "z" }).callv(Array());
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].arguments, std::vector<Variant>({ "x" }));

	// A target that cannot say gives 0 and not valid through any chain.
	const Callable unknown = recording_callable(&calls, -1);
	// Starts as true so that the call has to clear it. The count of 0 could also be a real answer,
	// so callers must look at the flag first.
	bool valid = true;
	EXPECT_EQ(bind_values(unknown, { 1 }).get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);
	valid = true;
	EXPECT_EQ(unknown.unbind(1).get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);

	// Counts saturate rather than overflow.
	const Callable huge = target.unbind(INT_MAX).unbind(INT_MAX);
	EXPECT_EQ(huge.get_unbound_arguments_count(), INT_MAX);
	EXPECT_EQ(huge.get_argument_count(&valid), INT_MAX);
	// Binding one value takes 1 off the saturated count, not off the larger true sum.
	EXPECT_EQ(bind_values(huge, { 1 }).get_unbound_arguments_count(), INT_MAX - 1);
}

TEST(CallableBind, EqualityAndOrder) {
	Object *object = memnew(Object);
	const Callable target(object, "run");
	const Callable other_target(object, "walk");

	// The bound values take no part, only their number.
	const Callable bound_a = bind_values(target, { 1 });
	const Callable bound_b = bind_values(target, { "something else" });
	EXPECT_EQ(bound_a, bound_b);
	// Equal callables must hash alike. The hash is the target's own, so a wrapper and its target
	// share a hash although they are not equal, and a lookup has to tell them apart by comparison.
	EXPECT_EQ(bound_a.hash(), bound_b.hash());
	EXPECT_EQ(bound_a.hash(), target.hash());
	EXPECT_FALSE(bound_a < bound_b);

	const Callable bound_two = bind_values(target, { 1, 2 });
	EXPECT_NE(bound_a, bound_two);
	EXPECT_TRUE(bound_a < bound_two);
	EXPECT_FALSE(bound_two < bound_a);
	EXPECT_NE(bound_a, bind_values(other_target, { 1 }));
	EXPECT_EQ(bound_a < bind_values(other_target, { 1 }), target < other_target);

	EXPECT_EQ(target.unbind(1), target.unbind(1));
	EXPECT_NE(target.unbind(1), target.unbind(2));
	EXPECT_TRUE(target.unbind(1) < target.unbind(2));
	// The target is compared before the count: 2 against 1 would give false, but the order of the
	// two targets decides.
	EXPECT_EQ(target.unbind(2) < other_target.unbind(1), target < other_target);

	// Different kinds never compare equal, and exactly one orders first.
	const Callable unbound = target.unbind(1);
	EXPECT_NE(bound_a, unbound);
	// Which kind comes first is left open; the test asks only that exactly one direction holds, as
	// a strict order needs.
	EXPECT_NE(bound_a < unbound, unbound < bound_a);
	// Custom after standard.
	EXPECT_TRUE(target < bound_a);
	memdelete(object);
}

TEST(CallableBind, ChainsAreFreedWithTheirLastHolder) {
	memdelete(memnew(Object)); // The class registers with the first object; that stays.
	const int64_t allocations = Memory::get_alloc_count();
	{
		Object *object = memnew(Object);
		Callable chain = bind_values(Callable(object, "run"), { "a", "b" }).unbind(1);
		// The new wrapper is built around the old value of chain before chain is overwritten, so
		// the inner wrappers must live on inside the new one. The bound Array adds a counted value
		// to be released with them.
		chain = bind_values(chain, { Array() });
		const Callable copy = chain;
		EXPECT_EQ(copy, chain);
		// The object goes first, so the wrappers are released at the end of the block while their
		// target is already dead.
		memdelete(object);
	}
	EXPECT_EQ(Memory::get_alloc_count(), allocations);
}
