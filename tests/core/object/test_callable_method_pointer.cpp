/*
 * Tests callables built from C++ method and function pointers. One group covers identity: the hash
 * and the comparators work on a block of 32-bit words, so two separately created callables match
 * when their words match. The other covers calls: argument conversion, wrong counts, freed objects
 * and use as signal targets. Target records what reached it, and the helper call() runs a callable
 * with a fresh error and a preset result, so leftovers from an earlier call cannot pass for
 * success.
 */
#include "core/object/callable_method_pointer.h"
#include "core/object/object.h"
#include "core/os/memory.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// A callable whose comparison words are given outright, to pin down the hash and the byte
// order of the comparators.
class WordBlock : public CallableCustomMethodPointerBase {
	// Room for eight words; a longer initializer list would write past the end.
	uint32_t words[8] = {};

public:
	String get_as_text() const override { return String("words"); }
	ObjectID get_object() const override { return ObjectID(); }
	void call(const Variant **, int, Variant &, Callable::CallError &) const override {}

	WordBlock(std::initializer_list<uint32_t> p_words) {
		uint32_t count = 0;
		for (const uint32_t word : p_words) {
			words[count++] = word;
		}
		// The size is given in bytes, four per word, and the array must be filled before this
		// runs.
		setup(words, count * 4);
	}
};

// Its methods differ in signature and constness, to reach the different pointer wrappers. The log
// shows whether a call really arrived, apart from what the error code says.
class Target : public Object {
	VXCLASS(Target, Object);

public:
	std::vector<std::string> calls;

	void poke() { calls.push_back("poke"); }
	void prod() { calls.push_back("prod"); }
	int64_t add(int64_t p_a, const String &p_text) {
		calls.push_back("add " + std::string(p_text.utf8().get_data()));
		return p_a + 1;
	}
	String describe(bool p_flag) const { return p_flag ? String("yes") : String("no"); }
};

// Free functions have no object to log to, so they count here. Tests set it to 0 before relying on
// it.
int64_t static_calls = 0;
int64_t twice(int64_t p_value) {
	static_calls++;
	return p_value * 2;
}
void nothing() {
	static_calls++;
}

Callable poke_of(Target *p_target) {
	// Makes a new custom object on each call, so equality between two results cannot come from
	// sharing one pointer. The extra parentheses keep the comma in the template arguments from
	// splitting the macro argument.
	return Callable(memnew((CallableCustomMethodPointer<Target, void>)(p_target, &Target::poke)));
}

// The pointers refer to the caller's temporaries, which last until the end of the full expression,
// long enough for the call.
Variant call(const Callable &p_callable, std::initializer_list<Variant> p_arguments, Callable::CallError &r_error) {
	std::vector<const Variant *> pointers;
	for (const Variant &argument : p_arguments) {
		pointers.push_back(&argument);
	}
	// Preset to -1, so a nil result from a void method shows that the call itself wrote it.
	Variant result(int64_t(-1));
	r_error = Callable::CallError();
	p_callable.callp(pointers.data(), int(pointers.size()), result, r_error);
	return result;
}

} // namespace

TEST(CallableMethodPointer, HashIsTheMurmurBlockLoopOfTheWords) {
	// The exact values are fixed, so any change to the mixing steps or to the words covered is
	// noticed. The second case shows that a block of zeros does not hash to 0.
	EXPECT_EQ(Callable(memnew(WordBlock({ 1, 2, 3, 4, 5, 6 }))).hash(), 0xB55A688Au);
	EXPECT_EQ(Callable(memnew(WordBlock({ 0, 0 }))).hash(), 0x208CCBEEu);
}

TEST(CallableMethodPointer, ComparatorsFollowWordCountThenRawBytes) {
	// Compared as numbers, 0x100 would be the larger; compared byte by byte on a little-endian
	// machine it is the smaller.
	const WordBlock high({ 0x00000100, 0 });
	const WordBlock low({ 0x000000FF, 0 });
	// Memory order: the first byte of 0x100 is 0x00, below 0xFF.
	EXPECT_TRUE(CallableCustomMethodPointerBase::compare_less(&high, &low));
	EXPECT_FALSE(CallableCustomMethodPointerBase::compare_less(&low, &high));
	EXPECT_FALSE(CallableCustomMethodPointerBase::compare_equal(&high, &low));

	const WordBlock same({ 0x00000100, 0 });
	EXPECT_TRUE(CallableCustomMethodPointerBase::compare_equal(&high, &same));
	// Equal blocks must not be less than each other, as ordered containers require.
	EXPECT_FALSE(CallableCustomMethodPointerBase::compare_less(&high, &same));

	// Fewer words first, whatever the bytes; equal bytes over different counts differ.
	const WordBlock short_block({ 0xFFFFFFFF, 0xFFFFFFFF });
	const WordBlock long_block({ 0, 0, 0, 0, 0, 0 });
	// Two words of all ones still come before six zeros, because the count is compared first.
	EXPECT_TRUE(CallableCustomMethodPointerBase::compare_less(&short_block, &long_block));
	EXPECT_FALSE(CallableCustomMethodPointerBase::compare_less(&long_block, &short_block));
	// The shared leading bytes are identical here, so only the count can tell the blocks apart.
	const WordBlock short_zeros({ 0, 0 });
	EXPECT_FALSE(CallableCustomMethodPointerBase::compare_equal(&short_zeros, &long_block));
}

TEST(CallableMethodPointer, SameObjectAndMethodIsTheSameCallable) {
	Target *target = memnew(Target);
	Target *other = memnew(Target);
	const Callable a = poke_of(target);
	const Callable b = poke_of(target);
	EXPECT_TRUE(a == b);
	EXPECT_FALSE(a != b);
	EXPECT_FALSE(a < b);
	EXPECT_FALSE(b < a);
	// Equal callables must have equal hashes, or hashed lookups would miss them.
	EXPECT_EQ(a.hash(), b.hash());

	const Callable elsewhere = poke_of(other);
	const Callable prod(memnew((CallableCustomMethodPointer<Target, void>)(target, &Target::prod)));
	// One differs in the object and the other in the method, so both parts have to take part in
	// the comparison.
	for (const Callable *different : { &elsewhere, &prod }) {
		EXPECT_FALSE(a == *different);
		// Which side is smaller depends on addresses and ids, so the test only asks that the two
		// answers differ.
		EXPECT_NE(a < *different, *different < a); // Exactly one order holds.
	}

	// A static function is a shorter block: unequal to every method and ordered first.
	const Callable static_function(memnew((CallableCustomStaticMethodPointer<void>)(&nothing)));
	EXPECT_FALSE(static_function == a);
	EXPECT_TRUE(static_function < a);
	EXPECT_FALSE(a < static_function);
	EXPECT_TRUE(static_function == Callable(memnew((CallableCustomStaticMethodPointer<void>)(&nothing))));

	// A standard callable with a name is never equal to one.
	EXPECT_FALSE(a == Callable(target, StringName("poke")));
	memdelete(target);
	memdelete(other);
}

TEST(CallableMethodPointer, AReusedAddressIsAnotherObject) {
	// Storage on the stack makes the second object land at the same address for certain, which the
	// heap would not promise.
	alignas(Target) unsigned char storage[sizeof(Target)];
	Target *first = memnew_placement(storage, Target);
	const Callable before = poke_of(first);
	// The cleanup and the explicit destructor call replace memdelete(), which would also try to
	// free the stack storage.
	predelete_handler(first);
	first->~Target();
	Target *second = memnew_placement(storage, Target);
	// Without equal addresses the comparisons below would prove nothing.
	ASSERT_EQ(static_cast<void *>(second), static_cast<void *>(first));
	const Callable after = poke_of(second);
	EXPECT_FALSE(before == after);
	// The address and the method are the same, so the difference has to come from the instance id.
	EXPECT_NE(before.hash(), after.hash());
	EXPECT_TRUE(after.is_valid());
	EXPECT_FALSE(before.is_valid());
	predelete_handler(second);
	second->~Target();
}

TEST(CallableMethodPointer, CallsConvertArgumentsAndResults) {
	Target *target = memnew(Target);
	Callable::CallError error;

	const Callable add(memnew((CallableCustomMethodPointer<Target, int64_t, int64_t, const String &>)(target, &Target::add)));
	// The StringName is converted to the String that the method expects, and the result is 2 + 1.
	EXPECT_EQ(int64_t(call(add, { Variant(2.9), Variant(StringName("name")) }, error)), 3); // 2.9 truncates to 2.
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	ASSERT_EQ(target->calls.size(), 1u);
	EXPECT_EQ(target->calls[0], "add name");

	// Const methods need their own wrapper type. The integer 5 converts to true, hence "yes".
	const Callable describe(memnew((CallableCustomMethodPointerC<Target, String, bool>)(target, &Target::describe)));
	EXPECT_EQ(String(call(describe, { Variant(int64_t(5)) }, error)), "yes");

	const Callable poke = poke_of(target);
	const Variant nil_result = call(poke, {}, error);
	EXPECT_EQ(nil_result.get_type(), Variant::NIL);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);

	bool valid = false;
	EXPECT_EQ(add.get_argument_count(&valid), 2);
	EXPECT_TRUE(valid);
	EXPECT_EQ(add.get_object(), target);
	EXPECT_EQ(add.get_object_id(), target->get_instance_id());
	// The text names the class but not the method, since a method pointer carries no name.
	EXPECT_EQ(std::string(String(add).utf8().get_data()), "Target::<method pointer>");

	static_calls = 0;
	const Callable doubled(memnew((CallableCustomStaticMethodPointer<int64_t, int64_t>)(&twice)));
	EXPECT_TRUE(doubled.is_valid());
	EXPECT_EQ(int64_t(call(doubled, { Variant(int64_t(21)) }, error)), 42);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(static_calls, 1);
	// A static function belongs to no object, yet the callable is valid.
	EXPECT_EQ(doubled.get_object_id(), ObjectID());
	memdelete(target);
}

TEST(CallableMethodPointer, WrongArgumentCountsCallNothing) {
	Target *target = memnew(Target);
	const Callable add(memnew((CallableCustomMethodPointer<Target, int64_t, int64_t, const String &>)(target, &Target::add)));
	Callable::CallError error;
	call(add, { Variant(int64_t(1)) }, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	// `expected` holds the number of parameters in both directions, not the number missing or left
	// over.
	EXPECT_EQ(error.expected, 2);
	call(add, { Variant(int64_t(1)), Variant("a"), Variant("b") }, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(error.expected, 2);
	// The count is checked before the method runs, so surplus arguments are not silently dropped.
	EXPECT_TRUE(target->calls.empty());

	static_calls = 0;
	const Callable doubled(memnew((CallableCustomStaticMethodPointer<int64_t, int64_t>)(&twice)));
	call(doubled, {}, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(static_calls, 0);
	memdelete(target);
}

TEST(CallableMethodPointer, AFreedObjectIsNotCalled) {
	Target *target = memnew(Target);
	// Read before the object is freed, because the error message checked below contains it.
	const uint64_t id = uint64_t(target->get_instance_id());
	const Callable poke = poke_of(target);
	memdelete(target);
	// The callable outlives its target and notices the loss through the id, without touching the
	// freed memory.
	EXPECT_FALSE(poke.is_valid());
	EXPECT_EQ(std::string(String(poke).utf8().get_data()), "null::<method pointer>");

	// Through Callable the freed object is caught before the call.
	Callable::CallError error;
	call(poke, {}, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);

	// The callable's own check, for callers that reach it directly.
	ErrorCapture capture;
	Variant result;
	error = Callable::CallError();
	// get_custom() bypasses the check in Callable, so the lookup inside the wrapper has to report
	// the missing object.
	poke.get_custom()->call(nullptr, 0, result, error);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Parameter \"ObjectDB::get_instance(ObjectID(data.object_id))\" is null.");
	EXPECT_EQ(capture.last().message, "Invalid Object id '" + std::to_string(id) + "', can't call method.");
}

TEST(CallableMethodPointer, ASignalIsDisconnectedWithAnEqualCallable) {
	Object *emitter = memnew(Object);
	Target *target = memnew(Target);
	emitter->add_user_signal(MethodInfo("fired"));
	// The callables for connecting, querying and disconnecting are separate objects, so the signal
	// has to match them by content. Callers therefore need not keep the one they connected with.
	ASSERT_EQ(emitter->connect(StringName("fired"), poke_of(target)), OK);
	EXPECT_TRUE(emitter->is_connected(StringName("fired"), poke_of(target)));
	emitter->emit_signal(StringName("fired"));
	EXPECT_EQ(target->calls, std::vector<std::string>{ "poke" });
	emitter->disconnect(StringName("fired"), poke_of(target));
	EXPECT_FALSE(emitter->is_connected(StringName("fired"), poke_of(target)));
	emitter->emit_signal(StringName("fired"));
	// Still 1 after the second emission, so the connection is really gone and not just reported as
	// gone.
	EXPECT_EQ(target->calls.size(), 1u);
	memdelete(target);
	memdelete(emitter);
}
