// Await and function states: suspending on a signal, resuming with the signal's arguments,
// chains of awaits that complete once, owners that die while a call is pending, and the
// values a never-resumed state saved.

#include "tests/modules/vxscript/vxscript_vm_assembler.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/object/object_db.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

using namespace vxscript_test;

namespace {

class VMEmitter : public Object {
	VXCLASS(VMEmitter, Object);

protected:
	static void _bind_methods() { ClassDB::add_signal("VMEmitter", MethodInfo("fired")); }
};

class VMRecorder : public Object {
	VXCLASS(VMRecorder, Object);

public:
	Array values;
	void record(const Variant &p_value) { values.push_back(p_value); }

protected:
	static void _bind_methods() { ClassDB::bind_method("record", &VMRecorder::record); }
};

class VMHeld : public RefCounted {
	VXCLASS(VMHeld, RefCounted);
};

// "var v = await <param 0>; var w = await <param 1>; return [v, w, param 2]", the second
// await only when p_twice; the third parameter is a value the suspended frame holds.
struct AwaitFunction {
	TestScriptClass script;
	Assembler a{ 6 };
	VXScriptFunction *f = nullptr;

	explicit AwaitFunction(bool p_twice) {
		a.add_parameter();
		a.add_parameter();
		a.add_parameter();
		a.op(OPCODE_AWAIT, { local(0) });
		a.op(OPCODE_AWAIT_RESUME, { local(3) });
		if (p_twice) {
			a.op(OPCODE_AWAIT, { local(1) });
			a.op(OPCODE_AWAIT_RESUME, { local(4) });
		}
		a.op_list(OPCODE_CONSTRUCT_ARRAY, { local(3), local(4), local(2), local(5) }, { 3 });
		a.op(OPCODE_RETURN, { local(5) });
		f = a.finish();
		f->script = &script;
	}
	Variant start(const Variant &p_first, const Variant &p_second = Variant(), const Variant &p_held = Variant(), VXScriptRuntimeInstance *p_instance = nullptr) {
		return run(f, { p_first, p_second, p_held }, nullptr, p_instance);
	}
};

Ref<VXScriptFunctionState> state_of(const Variant &p_value) {
	return Ref<VXScriptFunctionState>(Object::cast_to<VXScriptFunctionState>(p_value.get_live_object()));
}

// Connects "completed" of the state to the recorder.
void watch(const Ref<VXScriptFunctionState> &p_state, VMRecorder *p_recorder) {
	p_state->connect(StringName("completed"), Callable(p_recorder, StringName("record")));
}

} // namespace

TEST(VXScriptFunctionState, AwaitingAPlainValueGoesStraightOn) {
	AwaitFunction f(false);
	EXPECT_EQ(f.start(5), Variant(array_of({ 5, Variant(), Variant() })));
	Object *plain = memnew(Object);
	EXPECT_EQ(Array(f.start(plain))[0].get_live_object(), plain);
	memdelete(plain);
}

TEST(VXScriptFunctionState, SignalArgumentsBecomeTheAwaitedValue) {
	struct Case {
		int count;
		Variant expected;
	};
	const Case cases[] = {
		{ 0, Variant() },
		{ 1, 7 },
		{ 3, array_of({ 1, 2, 3 }) },
	};
	for (const Case &c : cases) {
		AwaitFunction f(false);
		VMEmitter *emitter = memnew(VMEmitter);
		VMRecorder *recorder = memnew(VMRecorder);
		const Ref<VXScriptFunctionState> state = state_of(f.start(Signal(emitter, StringName("fired"))));
		ASSERT_TRUE(state.is_valid()) << c.count;
		EXPECT_TRUE(state->is_valid(true));
		watch(state, recorder);
		if (c.count == 0) {
			emitter->emit_signal(StringName("fired"));
		} else if (c.count == 1) {
			emitter->emit_signal(StringName("fired"), 7);
		} else {
			emitter->emit_signal(StringName("fired"), 1, 2, 3);
		}
		ASSERT_EQ(recorder->values.size(), 1) << c.count;
		EXPECT_EQ(Array(recorder->values[0])[0], c.expected) << c.count;
		EXPECT_FALSE(state->is_valid());
		memdelete(emitter);
		memdelete(recorder);
	}
}

TEST(VXScriptFunctionState, ChainOfAwaitsCompletesOnceOnTheFirstState) {
	AwaitFunction f(true);
	VMEmitter *first = memnew(VMEmitter);
	VMEmitter *second = memnew(VMEmitter);
	VMRecorder *recorder = memnew(VMRecorder);
	const Ref<VXScriptFunctionState> state = state_of(f.start(Signal(first, StringName("fired")), Signal(second, StringName("fired")), 9));
	watch(state, recorder);

	first->emit_signal(StringName("fired"), String("a"));
	EXPECT_EQ(recorder->values.size(), 0);
	second->emit_signal(StringName("fired"), String("b"));
	ASSERT_EQ(recorder->values.size(), 1);
	EXPECT_EQ(recorder->values[0], Variant(array_of({ String("a"), String("b"), 9 })));
	memdelete(first);
	memdelete(second);
	memdelete(recorder);
}

TEST(VXScriptFunctionState, DirectResumeReturnsTheNextStateThenRefusesAgain) {
	AwaitFunction f(true);
	VMEmitter *emitter = memnew(VMEmitter);
	const Signal fired(emitter, StringName("fired"));
	const Ref<VXScriptFunctionState> state = state_of(f.start(fired, fired));
	const Ref<VXScriptFunctionState> next = state_of(state->resume(1));
	ASSERT_TRUE(next.is_valid());
	EXPECT_NE(next, state);
	EXPECT_EQ(next->origin_state, state);

	ErrorCapture capture;
	EXPECT_EQ(state->resume(2).get_type(), Variant::NIL);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Parameter \"function\" is null.");
	// Both connections are still in place: firing resumes the pending state and reports the
	// finished one again.
	capture.clear();
	emitter->emit_signal(StringName("fired"), 3);
	EXPECT_FALSE(next->is_valid());
	EXPECT_EQ(capture.count(), 1u);
	memdelete(emitter);
}

TEST(VXScriptFunctionState, AwaitingAFreedObjectStops) {
	AwaitFunction f(false);
	Object *gone = memnew(Object);
	const Variant stale = gone;
	memdelete(gone);
	VXScriptFunction::clear_last_runtime_error();
	EXPECT_EQ(f.start(stale).get_type(), Variant::NIL);
	EXPECT_EQ(VXScriptFunction::get_last_runtime_error().text, String("Trying to await on a freed object."));
}

TEST(VXScriptFunctionState, AwaitingAStateWaitsForItsCompletion) {
	AwaitFunction inner(false);
	AwaitFunction outer(false);
	VMEmitter *emitter = memnew(VMEmitter);
	VMRecorder *recorder = memnew(VMRecorder);
	const Variant inner_state = inner.start(Signal(emitter, StringName("fired")));
	const Ref<VXScriptFunctionState> outer_state = state_of(outer.start(inner_state));
	ASSERT_TRUE(outer_state.is_valid());
	watch(outer_state, recorder);
	emitter->emit_signal(StringName("fired"), 4);
	ASSERT_EQ(recorder->values.size(), 1);
	EXPECT_EQ(Array(recorder->values[0])[0], Variant(array_of({ 4, Variant(), Variant() })));
	memdelete(emitter);
	memdelete(recorder);
}

TEST(VXScriptFunctionState, InstanceDeathLeavesTheStateUnrunnable) {
	AwaitFunction f(false);
	VMEmitter *emitter = memnew(VMEmitter);
	Ref<VXScriptFunctionState> state;
	{
		TestScriptInstance instance;
		instance.script = &f.script;
		state = state_of(f.start(Signal(emitter, StringName("fired")), Variant(), Variant(), &instance));
		ASSERT_TRUE(state.is_valid());
		EXPECT_TRUE(state->is_valid(true));
	}
	EXPECT_FALSE(state->is_valid(true));
	EXPECT_TRUE(state->is_valid());
	EXPECT_EQ(state->resume(1).get_type(), Variant::NIL);
	// The connection went with the instance.
	emitter->emit_signal(StringName("fired"), 1);
	memdelete(emitter);
}

TEST(VXScriptFunctionState, SignalCallbackArgumentErrors) {
	Ref<VXScriptFunctionState> state;
	state.instantiate();
	Callable::CallError error;
	state->_signal_callback(nullptr, 0, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(error.expected, 1);

	const Variant value = 1;
	const Variant not_a_state = 2;
	const Variant *args[2] = { &value, &not_a_state };
	state->_signal_callback(args, 2, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(error.argument, 1);
	EXPECT_EQ(error.expected, int32_t(Variant::OBJECT));
}

// The mend: a state that is never resumed releases what the suspended call held, whether it
// dies with its connection or outlives its owners' teardown.
TEST(VXScriptFunctionState, NeverResumedStateReleasesItsSavedValues) {
	AwaitFunction f(false);
	ObjectID held_id;
	{
		Ref<VMHeld> held;
		held.instantiate();
		held_id = held->get_instance_id();
		VMEmitter *emitter = memnew(VMEmitter);
		f.start(Signal(emitter, StringName("fired")), Variant(), Variant(held.ptr()));
		held.unref();
		EXPECT_NE(ObjectDB::get_instance(held_id), nullptr);
		// Freeing the emitter drops the connection, the state's last reference.
		memdelete(emitter);
	}
	EXPECT_EQ(ObjectDB::get_instance(held_id), nullptr);

	Ref<VXScriptFunctionState> kept;
	{
		TestScriptInstance instance;
		instance.script = &f.script;
		Ref<VMHeld> held;
		held.instantiate();
		held_id = held->get_instance_id();
		VMEmitter *emitter = memnew(VMEmitter);
		kept = state_of(f.start(Signal(emitter, StringName("fired")), Variant(), Variant(held.ptr()), &instance));
		held.unref();
		memdelete(emitter);
	}
	// The instance's teardown cleared the stack of the state someone still holds.
	EXPECT_EQ(ObjectDB::get_instance(held_id), nullptr);
	kept.unref();
}

TEST(VXScriptFunctionState, ClearedFrameCannotContinue) {
	AwaitFunction f(false);
	VXScriptFunction::SavedFrame cleared;
	ErrorCapture capture;
	Callable::CallError error;
	EXPECT_EQ(f.f->call(nullptr, nullptr, 0, error, &cleared).get_type(), Variant::NIL);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "The saved frame does not belong to this function or was already cleared.");
}

// A resumed call that awaits again hands its frame to the next state: the values it holds
// live on there, exactly once, until that state runs or dies; when the second await cannot
// connect, the run stops and the state keeps copies of its own.
TEST(VXScriptFunctionState, ValuesHeldAcrossASecondAwaitAreReleasedOnce) {
	for (const bool second_connects : { true, false }) {
		SCOPED_TRACE(second_connects ? "pending on the second await" : "second await refused");
		AwaitFunction f(true);
		ObjectID held_id;
		VMEmitter *first = memnew(VMEmitter);
		VMEmitter *second = memnew(VMEmitter);
		Ref<VXScriptFunctionState> next;
		{
			Ref<VMHeld> held;
			held.instantiate();
			held_id = held->get_instance_id();
			const Signal awaited_second(second, StringName(second_connects ? "fired" : "no_such_signal"));
			const Ref<VXScriptFunctionState> state = state_of(f.start(Signal(first, StringName("fired")), awaited_second, Variant(held.ptr())));
			held.unref();
			ErrorCapture capture;
			VXScriptFunction::clear_last_runtime_error();
			next = state_of(state->resume(1));
			ASSERT_TRUE(next.is_valid());
			EXPECT_EQ(capture.count() > 0, !second_connects);
			EXPECT_EQ(VXScriptFunction::get_last_runtime_error().text,
					second_connects ? String() : String("Error connecting to signal: no_such_signal during await."));
		}
		EXPECT_NE(ObjectDB::get_instance(held_id), nullptr);
		if (second_connects) {
			// Freeing the emitter drops the connection; the state lives on in `next`.
			memdelete(second);
			second = nullptr;
			EXPECT_NE(ObjectDB::get_instance(held_id), nullptr);
		}
		next.unref();
		EXPECT_EQ(ObjectDB::get_instance(held_id), nullptr);
		memdelete(first);
		if (second != nullptr) {
			memdelete(second);
		}
	}
}
