// The Callable, Signal, NodePath and RID methods called by name and through their fast
// entries: the variable-argument methods pass their arguments on unconverted, rpc_id checks
// its peer id in every form, and the results and call errors are what each form promises.

#include "core/object/message_queue.h"
#include "core/variant/variant_call.h"

#include "tests/core/variant/callable_test_helpers.h"
#include "tests/core/variant/container_test_helpers.h"
#include "tests/core/variant/variant_call_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace variant_call_callable_test {
namespace {

using callable_test::RecordingObject;
using container_test::expect_one_report;
using container_test::make_array;
using variant_call_test_helpers::call;
using variant_call_test_helpers::call_on;

// Gives each test its own RecordingObject. A Callable to its "record" method leaves an entry in
// object->calls, so the tests can check which arguments arrived and not only what the call
// returned.
class VariantCallCallableMethods : public testing::Test {
protected:
	// Owned by the fixture: made in SetUp and freed in TearDown, so a Callable or Signal built on
	// it is stale once the test is over.
	RecordingObject *object = nullptr;

	void SetUp() override { object = memnew(RecordingObject); }
	void TearDown() override { memdelete(object); }

	// Gives a copy of the newest recorded arguments. With nothing recorded it gives an empty list,
	// because back() on an empty container is undefined; a recorded call without arguments looks
	// the same, so tests that care also check calls.size().
	std::vector<Variant> arguments_of_last_call() const { return object->calls.empty() ? std::vector<Variant>() : object->calls.back().arguments; }
};

// The steps share one running count of recorded calls: 0 after the refusals by name, 2 after one
// rpc_id and one rpc, and still 2 after the four refused fast calls. A step added in between
// shifts the later counts.
TEST_F(VariantCallCallableMethods, RpcIdChecksItsPeerIdInEveryForm) {
	Variant callable = Callable(object, "record");
	Callable::CallError error;
	// The peer id is the one required argument, so expected holds the count 1 here, while for a
	// wrong type below it holds a Variant type.
	call(callable, "rpc_id", {}, &error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(error.expected, 1);
	// Neither numeric text nor a float is converted to a peer id; only an INT passes.
	for (const Variant &peer : { Variant("7"), Variant(7.0) }) {
		// Cleared on each round so that the error of an earlier call cannot satisfy the checks.
		error = Callable::CallError();
		call(callable, "rpc_id", { peer, "a" }, &error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
		EXPECT_EQ(error.argument, 0);
		EXPECT_EQ(error.expected, Variant::INT);
	}
	EXPECT_TRUE(object->calls.empty());

	// The remote call is recorded as peer, method name, then the remaining arguments. The 7 is
	// taken off the front and the other two follow as they were given.
	call(callable, "rpc_id", { 7, "a", Vector2(1, 2) });
	EXPECT_EQ(arguments_of_last_call(), std::vector<Variant>({ 7, StringName("record"), "a", Vector2(1, 2) }));
	// rpc has no peer argument, so its first argument is already payload and the recorded peer is
	// 0.
	call(callable, "rpc", { "a", Vector2(1, 2) });
	EXPECT_EQ(arguments_of_last_call(), std::vector<Variant>({ 0, StringName("record"), "a", Vector2(1, 2) }));
	EXPECT_EQ(object->calls.size(), 2u);

	// The fast entries make the same checks and call nothing when they fail.
	const Variant text = "7";
	const Variant *bad[] = { &text };
	Variant result;
	// This form has no error parameter, so a refusal shows only in the recorded count staying at
	// 2.
	Variant::get_validated_builtin_method(Variant::CALLABLE, "rpc_id")(&callable, nullptr, 0, &result);
	Variant::get_validated_builtin_method(Variant::CALLABLE, "rpc_id")(&callable, bad, 1, &result);
	// The pointer form takes the Callable itself, not the Variant around it, and gets the argument
	// count last; the variable arguments are still pointers to Variants.
	const void *raw_bad[] = { &text };
	Variant::get_ptr_builtin_method(Variant::CALLABLE, "rpc_id")(VariantInternal::get_callable(&callable), raw_bad, &result, 1);
	Variant::get_ptr_builtin_method(Variant::CALLABLE, "rpc_id")(VariantInternal::get_callable(&callable), nullptr, &result, 0);
	EXPECT_EQ(object->calls.size(), 2u);
	const Variant peer = int64_t(4294967298); // Taken at 32 bits: peer 2.
	// The text that was refused as a peer id is accepted in second place, where it is ordinary
	// payload and arrives as "7".
	const void *raw_good[] = { &peer, &text };
	Variant::get_ptr_builtin_method(Variant::CALLABLE, "rpc_id")(VariantInternal::get_callable(&callable), raw_good, &result, 2);
	EXPECT_EQ(arguments_of_last_call(), std::vector<Variant>({ 2, StringName("record"), "7" }));

	// A remote call on a freed object says so instead of reaching it.
	RecordingObject *gone = memnew(RecordingObject);
	// A separate object is used because TearDown frees the fixture's own, which would then be
	// deleted twice. The Callable has to be made before the deletion to become stale.
	Variant stale = Callable(gone, "record");
	memdelete(gone);
	error = Callable::CallError();
	call(stale, "rpc", { 1 }, &error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
}

TEST_F(VariantCallCallableMethods, CallPassesArgumentsUnconvertedAndGivesTheTargetsResult) {
	Variant callable = Callable(object, "record");
	// Set in advance so that the results below can be told apart from a default value.
	object->answer = "answered";
	EXPECT_EQ(call(callable, "call", { 1, "two", make_array({ 3 }) }), Variant("answered"));
	EXPECT_EQ(arguments_of_last_call(), std::vector<Variant>({ 1, "two", make_array({ 3 }) }));
	// callv spreads its single array into separate arguments, so [4, 5] arrives as two, whereas
	// the array inside the call above stayed one argument.
	EXPECT_EQ(call(callable, "callv", { make_array({ 4, 5 }) }), Variant("answered"));
	EXPECT_EQ(arguments_of_last_call(), std::vector<Variant>({ 4, 5 }));

	// The call error of the target is the caller's by name and dropped by the fast entries.
	object->answer_error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	Callable::CallError error;
	call(callable, "call", {}, &error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	// Starts as a number so that "answered" afterwards must have been written by the entry, even
	// though the target reported an error.
	Variant result = 1;
	Variant::get_validated_builtin_method(Variant::CALLABLE, "call")(&callable, nullptr, 0, &result);
	EXPECT_EQ(result, Variant("answered"));
}

TEST_F(VariantCallCallableMethods, DeferredCallsAndEmissionsLeaveTheResultAlone) {
	Variant callable = Callable(object, "record");
	const Variant a = "a";
	const Variant *args[] = { &a };
	// The text is a marker: a call that wrote an empty result would replace it. That is why callp
	// is used directly here, with a result the test supplies.
	Variant result = "as passed";
	Callable::CallError error;
	callable.callp("call_deferred", args, 1, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(result, Variant("as passed"));
	// Nothing has run yet; the call waits in the message queue until the flush.
	EXPECT_TRUE(object->calls.empty());
	// Queues a second call through the fast entry. Its effect on result is covered by the
	// comparison after the emission below.
	Variant::get_validated_builtin_method(Variant::CALLABLE, "call_deferred")(&callable, args, 1, &result);
	MessageQueue::get_main_singleton()->flush();
	// Both queued calls ran in the one flush. This must be an ASSERT, since the next line reads
	// index 1.
	ASSERT_EQ(object->calls.size(), 2u);
	EXPECT_EQ(object->calls[1].arguments, std::vector<Variant>({ "a" }));

	// The object is both emitter and receiver, so the emission is recorded in the same list as the
	// deferred calls.
	Variant signal = Signal(object, "property_list_changed");
	EXPECT_EQ(call(signal, "connect", { Callable(object, "record") }), Variant(int64_t(OK)));
	EXPECT_EQ(call(signal, "has_connections"), Variant(true));
	EXPECT_EQ(call(signal, "is_connected", { Callable(object, "record") }), Variant(true));
	EXPECT_EQ(call_on(call(signal, "get_connections"), "size"), Variant(1));
	signal.callp("emit", args, 1, result, error);
	EXPECT_EQ(result, Variant("as passed"));
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	// The emission reaches its target at once: the count goes from 2 to 3 without another flush.
	ASSERT_EQ(object->calls.size(), 3u);
	EXPECT_EQ(object->calls[2].arguments, std::vector<Variant>({ "a" }));
	// A newly built Callable with the same object and method removes the connection, so
	// connections are matched by value.
	call(signal, "disconnect", { Callable(object, "record") });
	EXPECT_EQ(call(signal, "has_connections"), Variant(false));
	EXPECT_EQ(call(signal, "get_object"), Variant(object));
}

TEST_F(VariantCallCallableMethods, BindAppendsItsArgumentsInEveryForm) {
	Variant callable = Callable(object, "record");
	// Bound arguments go after those of the call: calling with 0 gives 0, 1, 2.
	const Variant bound = call(callable, "bind", { 1, 2 });
	call_on(bound, "call", { 0 });
	EXPECT_EQ(arguments_of_last_call(), std::vector<Variant>({ 0, 1, 2 }));
	EXPECT_EQ(call_on(bound, "get_bound_arguments"), Variant(make_array({ 1, 2 })));

	// The validated entry makes its result a Callable whatever it held before.
	const Variant three = 3;
	const Variant *args[] = { &three };
	Variant result = "held";
	Variant::get_validated_builtin_method(Variant::CALLABLE, "bind")(&callable, args, 1, &result);
	ASSERT_EQ(result.get_type(), Variant::CALLABLE);
	call_on(result, "call");
	EXPECT_EQ(arguments_of_last_call(), std::vector<Variant>({ 3 }));
	EXPECT_EQ(call_on(Callable(object, "take_three"), "get_argument_count"), Variant(3));
}

TEST_F(VariantCallCallableMethods, SignalsOfGoneObjectsReport) {
	// A default Signal names no object. has_connections reports that and falls back to false,
	// while is_null and get_object give true and a null object.
	Variant signal = Signal();
	ErrorCapture capture;
	EXPECT_EQ(call(signal, "has_connections"), Variant(false));
	expect_one_report(capture, "Parameter \"obj\" is null.", "");
	EXPECT_EQ(call(signal, "is_null"), Variant(true));
	EXPECT_EQ(call(signal, "get_object"), Variant(static_cast<Object *>(nullptr)));
}

TEST(VariantCallPathAndHandle, Methods) {
	const Variant path = NodePath("/root/a/b:c:d");
	// The end defaults to the largest 32-bit value, which clamps to the end of the path.
	EXPECT_EQ(call_on(path, "slice", { 1 }), call_on(path, "slice", { 1, 5 }));
	// The end is exclusive, so 0 to 2 takes "root" and "a", and the path stays absolute.
	EXPECT_EQ(call_on(path, "slice", { 0, 2 }), Variant(NodePath("/root/a")));
	EXPECT_EQ(call_on(path, "get_name", { int64_t(4294967297) }), Variant(StringName("a"))); // 32-bit index.
	EXPECT_EQ(call_on(path, "get_subname_count"), Variant(2));
	EXPECT_EQ(call_on(NodePath(), "hash"), Variant(0));
	EXPECT_EQ(call_on(NodePath(), "is_empty"), Variant(true));
	EXPECT_EQ(call_on(::RID(), "is_valid"), Variant(false));
	EXPECT_EQ(call_on(::RID(), "get_id"), Variant(0));
	// Unlike the name index above, an id keeps its bits beyond 32.
	EXPECT_EQ(call_on(::RID::from_uint64(uint64_t(1) << 40), "get_id"), Variant(int64_t(1) << 40));
	// No owner handed out this id; being non-zero is enough to count as valid.
	EXPECT_EQ(call_on(::RID::from_uint64(5), "is_valid"), Variant(true));
}

} // namespace
} // namespace variant_call_callable_test
