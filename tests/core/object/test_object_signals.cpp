/*
 * Connects, emits, disconnects and destroys objects, then checks which callables ran, in what
 * order, and which errors were returned or reported. The fixture makes one emitter, one target and
 * a call queue for the thread, and the targets append a line per call to its log. An emission
 * works on the connections as they stood at its start: direct ones run at once, deferred ones wait
 * for the queue, and those whose target has died are skipped. Hooks inside the targets change
 * connections or free objects in the middle of an emission. Probe does this through a custom
 * callable and HookTarget through a bound method, since emission handles the two differently.
 */
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/method_bind_templates.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Signals: connecting, emitting, flags and the clean-up when either side dies.

namespace {

// One entry per call. Comparing the whole vector checks order, number and arguments of the calls
// at once, and also that nothing else ran.
typedef std::vector<std::string> Log;

// Two signals, so a test can connect one and check that the other stays without connections.
class SignalEmitter : public Object {
	VXCLASS(SignalEmitter, Object);

protected:
	static void _bind_methods() {
		ClassDB::add_signal(get_class_static(), MethodInfo("fired"));
		ClassDB::add_signal(get_class_static(), MethodInfo("other"));
	}
};

// An emitter whose life depends on references, for the case where the last outside reference goes
// while it emits.
class CountedEmitter : public RefCounted {
	VXCLASS(CountedEmitter, RefCounted);

protected:
	static void _bind_methods() { ClassDB::add_signal(get_class_static(), MethodInfo("fired")); }
};

// Never made through memnew, so its class never registers with the class database.
class UnregisteredTarget : public Object {
	VXCLASS(UnregisteredTarget, Object);
};

class SignalTarget : public Object {
	VXCLASS(SignalTarget, Object);

protected:
	// Bound with one integer argument, so an emission without arguments makes the call fail.
	static void _bind_methods() { ClassDB::bind_method("take", &SignalTarget::take); }

public:
	// Not owned. It has to be set before the first call, because take writes through it unchecked.
	Log *log = nullptr;
	void take(int64_t p_value) { log->push_back("take:" + std::to_string(p_value)); }
};

// A target whose bound method logs its name and argument, then runs a hook: a plain bound
// method is what emission calls in place, without copying the connection.
class HookTarget : public Object {
	VXCLASS(HookTarget, Object);

protected:
	static void _bind_methods() { ClassDB::bind_method("poke", &HookTarget::poke); }

public:
	// Not owned, and needed before the first call, as poke writes through it unchecked.
	Log *log = nullptr;
	std::string name;
	// May disconnect this target, emit again or free other objects. Left empty, poke only logs.
	std::function<void()> hook;
	void poke(int64_t p_value) {
		// Logged before the hook runs, so entries from an emission nested in the hook come after
		// this one.
		log->push_back(name + ":" + std::to_string(p_value));
		if (hook) {
			hook();
		}
	}
};

// Answers "poke" itself before its class does: emission must not pass the override by.
class OverridingTarget : public HookTarget {
	VXCLASS(OverridingTarget, HookTarget);

public:
	Variant call_by_name(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		// The extra entry proves that the call came this way. A signal that reaches "poke" with 5
		// logs "override:poke" and then, from the method itself, "o:5".
		log->push_back("override:" + text(String(p_method)));
		return HookTarget::call_by_name(p_method, p_args, p_argcount, r_error);
	}
};

// Inherits the override without declaring its own.
class BelowOverridingTarget : public OverridingTarget {
	VXCLASS(BelowOverridingTarget, OverridingTarget);
};

// A custom callable on a target object that logs its tag and arguments, then runs a hook.
class Probe : public CallableCustom {
	// Both sides are taken to be Probes, and the tag alone decides. Two probes with one tag are
	// equal even on different targets, so callables that share a signal need tags of their own.
	static bool equal(const CallableCustom *p_a, const CallableCustom *p_b) {
		return static_cast<const Probe *>(p_a)->tag == static_cast<const Probe *>(p_b)->tag;
	}
	// Orders by the same tag that equality uses, so two probes where neither is less are equal.
	static bool less(const CallableCustom *p_a, const CallableCustom *p_b) {
		return static_cast<const Probe *>(p_a)->tag < static_cast<const Probe *>(p_b)->tag;
	}

public:
	// Not owned; the log must outlive every callable that uses this probe, deferred ones included.
	Log *log;
	// The probe's identity: equality, order, hash, text and method name all derive from it.
	std::string tag;
	// An id rather than a pointer, so a probe can outlast its target and the target's death can
	// still be noticed.
	ObjectID object;
	std::function<void()> hook;
	// What call() answers after it has logged. Setting an error here fakes a failing target that
	// nevertheless shows up in the log.
	Callable::CallError::Error result = Callable::CallError::CALL_OK;

	// Equal tags give equal hashes, as a hashed look-up needs. Cutting the value to 32 bits keeps
	// that true.
	uint32_t hash() const override { return uint32_t(std::hash<std::string>()(tag)); }
	String get_as_text() const override { return String(tag.c_str()); }
	CompareEqualFunc get_equal_function() const override { return &equal; }
	CompareLessFunc get_less_function() const override { return &less; }
	ObjectID get_object() const override { return object; }
	// Appears in reports after the target's class name, as in "SignalTarget::loud".
	StringName get_method() const override { return StringName(tag.c_str()); }
	void call(const Variant **p_args, int p_argcount, Variant &r_return, Callable::CallError &r_error) const override {
		// Arguments follow the tag, parted by colons: tag "a" called with 7 and "x" logs "a:7:x".
		std::string entry = tag;
		for (int i = 0; i < p_argcount; i++) {
			entry += ":" + text(String(*p_args[i]));
		}
		log->push_back(entry);
		if (hook) {
			hook();
		}
		r_return = Variant();
		// Reads a member after the hook has run, so the probe must stay alive even when its hook
		// drops its own connection.
		r_error.error = result;
	}

	Probe(Log *p_log, const std::string &p_tag, ObjectID p_object, std::function<void()> p_hook) :
		log(p_log), tag(p_tag), object(p_object), hook(std::move(p_hook)) {}
};

class ObjectSignalsTest : public testing::Test {
protected:
	// Private to each test, so deferred calls gather here and run only when the test flushes it.
	CallQueue queue;
	Log log;
	// Owned by the fixture. A test that frees it must set it to null, or TearDown would free it
	// again.
	SignalEmitter *emitter = nullptr;
	SignalTarget *target = nullptr;

	// Sits on the fixture's target unless p_on names another object. The id is read at once, so
	// that object must be alive here, though it may die later.
	Callable probe(const std::string &p_tag, std::function<void()> p_hook = nullptr, Object *p_on = nullptr) {
		return Callable(memnew(Probe(&log, p_tag, (p_on ? p_on : target)->get_instance_id(), std::move(p_hook))));
	}

	// Shows the receiver's record of its connections, to check that clean-up on the emitter's side
	// reached this side too. Needs a live target.
	int32_t incoming_count() const {
		List<Object::Connection> incoming;
		target->get_incoming_connections(&incoming);
		return incoming.size();
	}

	void SetUp() override {
		// Installed before any object exists, so a deferred call made at any point of a test finds
		// this queue.
		MessageQueue::set_thread_call_queue(&queue);
		emitter = memnew(SignalEmitter);
		target = memnew(SignalTarget);
		target->log = &log;
	}
	void TearDown() override {
		if (emitter != nullptr) {
			memdelete(emitter);
		}
		if (target != nullptr) {
			memdelete(target);
		}
		// Calls still pending are run after both objects are gone. The queue is then detached from
		// the thread, because it is a member and dies with the fixture.
		queue.flush();
		MessageQueue::set_thread_call_queue(nullptr);
	}
};

} // namespace

TEST_F(ObjectSignalsTest, ConnectEmitAndRecordsOnBothSides) {
	const Callable a = probe("a");
	const Callable b = probe("b");
	ASSERT_EQ(emitter->connect("fired", a), OK);
	// The flag only has to show up in the record below; b is called like any other connection.
	ASSERT_EQ(emitter->connect("fired", b, Object::CONNECT_PERSIST), OK);
	EXPECT_TRUE(emitter->is_connected("fired", a));
	EXPECT_TRUE(emitter->has_connections("fired"));
	EXPECT_FALSE(emitter->has_connections("other"));

	EXPECT_EQ(emitter->emit_signal("fired", 7, "x"), OK);
	EXPECT_EQ(log, (Log{ "a:7:x", "b:7:x" }));

	List<Object::Connection> outgoing;
	emitter->get_signal_connection_list("fired", &outgoing);
	ASSERT_EQ(outgoing.size(), 2);
	EXPECT_EQ(outgoing.front()->get().callable, a);
	EXPECT_EQ(outgoing.back()->get().flags, uint32_t(Object::CONNECT_PERSIST));
	EXPECT_EQ(outgoing.front()->get().signal, Signal(emitter, "fired"));
	// The target keeps its own list of the same connections, also in the order they were made.
	List<Object::Connection> incoming;
	target->get_incoming_connections(&incoming);
	ASSERT_EQ(incoming.size(), 2);
	EXPECT_EQ(incoming.back()->get().callable, b);

	// The Signal value forwards to its object.
	const Signal fired(emitter, "fired");
	const Array connections = fired.get_connections();
	ASSERT_EQ(connections.size(), 2);
	const Dictionary first = connections[0];
	// Pins both the names and the order of the keys that scripts see.
	EXPECT_EQ(text(String(Variant(first.keys()))), "[\"signal\", \"callable\", \"flags\"]");
	EXPECT_EQ(Callable(first["callable"]), a);
	log.clear();
	const Variant arg(1);
	const Variant *argp = &arg;
	// The address of a single pointer serves as an argument array of length one.
	EXPECT_EQ(fired.emit(&argp, 1), OK);
	EXPECT_EQ(log, (Log{ "a:1", "b:1" }));
	// A Signal value only refers to its object, so disconnecting through the copy changes the
	// emitter's real connections.
	Signal copy = fired;
	copy.disconnect(a);
	EXPECT_FALSE(copy.is_connected(a));
	EXPECT_EQ(copy.connect(a), OK);

	// The last disconnect of a class signal drops its entry.
	emitter->disconnect("fired", a);
	emitter->disconnect("fired", b);
	// With no entry left there is nothing to run, which the return value tells without an error
	// report.
	EXPECT_EQ(emitter->emit_signal("fired"), ERR_UNAVAILABLE);
	EXPECT_EQ(incoming_count(), 0);
}

TEST_F(ObjectSignalsTest, DuplicatesAndReferenceCounting) {
	const Callable a = probe("a");
	ASSERT_EQ(emitter->connect("fired", a), OK);
	ErrorCapture capture;
	// Without the reference-counted flag, a second connection to the same callable is refused and
	// the first one stays.
	EXPECT_EQ(emitter->connect("fired", a), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.last().message, "Signal 'fired' is already connected to given callable 'a' in that object.");
	// A bound callable is the same connection as the callable it wraps.
	const Variant one(1);
	const Variant *onep = &one;
	EXPECT_EQ(emitter->connect("fired", a.bindp(&onep, 1)), ERR_INVALID_PARAMETER);
	// True means that the connection is really gone.
	EXPECT_TRUE(emitter->_disconnect("fired", a));

	const Callable r = probe("r");
	// The second connect is accepted here and raises the count to 2 instead of adding a second
	// connection.
	ASSERT_EQ(emitter->connect("fired", r, Object::CONNECT_REFERENCE_COUNTED), OK);
	ASSERT_EQ(emitter->connect("fired", r, Object::CONNECT_REFERENCE_COUNTED), OK);
	// False means that only a count was dropped, from 2 to 1, so the callable is still connected.
	// The next call takes it to 0 and answers true.
	EXPECT_FALSE(emitter->_disconnect("fired", r));
	EXPECT_TRUE(emitter->is_connected("fired", r));
	EXPECT_TRUE(emitter->_disconnect("fired", r));
	EXPECT_FALSE(emitter->is_connected("fired", r));

	// A forced disconnect ignores the count.
	ASSERT_EQ(emitter->connect("fired", r, Object::CONNECT_REFERENCE_COUNTED), OK);
	ASSERT_EQ(emitter->connect("fired", r, Object::CONNECT_REFERENCE_COUNTED), OK);
	EXPECT_TRUE(emitter->_disconnect("fired", r, true));
	EXPECT_FALSE(emitter->is_connected("fired", r));
}

TEST_F(ObjectSignalsTest, OneShotGoesBeforeAnyTargetRuns) {
	// Starts as true, so the check below can only pass if the hook ran and found the connection
	// gone.
	bool seen_connected = true;
	// Declared before it gets its probe, because the hook captures it by reference and has to name
	// its own callable.
	Callable once;
	int reconnects = 0;
	once = probe("once", [&]() {
		seen_connected = emitter->is_connected("fired", once);
		// Reconnects in the first run only. The second run leaves the connection alone, so it is
		// gone for good afterwards.
		if (reconnects++ == 0) {
			EXPECT_EQ(emitter->connect("fired", once, Object::CONNECT_ONE_SHOT), OK);
		}
	});
	// Runs before "once" in both emissions and already finds it disconnected: one-shots are
	// removed before the first target is called, not each just before its own call.
	const Callable first = probe("first", [&]() { EXPECT_FALSE(emitter->is_connected("fired", once)); });
	ASSERT_EQ(emitter->connect("fired", first), OK);
	ASSERT_EQ(emitter->connect("fired", once, Object::CONNECT_ONE_SHOT), OK);
	EXPECT_EQ(emitter->emit_signal("fired"), OK);
	EXPECT_FALSE(seen_connected);
	EXPECT_EQ(log, (Log{ "first", "once" }));
	// Reconnected during the call: the next emission calls it once more.
	EXPECT_EQ(emitter->emit_signal("fired"), OK);
	EXPECT_EQ(log, (Log{ "first", "once", "first", "once" }));
	EXPECT_FALSE(emitter->is_connected("fired", once));

	// A counted one-shot loses one count per emission.
	log.clear();
	const Callable r = probe("r");
	// Two connects give a count of 2. The first emission lowers it to 1 and the second to 0, and
	// each calls the callable once, whatever the count.
	ASSERT_EQ(emitter->connect("fired", r, Object::CONNECT_ONE_SHOT | Object::CONNECT_REFERENCE_COUNTED), OK);
	ASSERT_EQ(emitter->connect("fired", r, Object::CONNECT_ONE_SHOT | Object::CONNECT_REFERENCE_COUNTED), OK);
	emitter->emit_signal("fired");
	EXPECT_TRUE(emitter->is_connected("fired", r));
	emitter->emit_signal("fired");
	EXPECT_FALSE(emitter->is_connected("fired", r));
	EXPECT_EQ(log, (Log{ "first", "r", "first", "r" }));
}

TEST_F(ObjectSignalsTest, EmissionWorksOnASnapshot) {
	const Callable late = probe("late");
	const Callable second = probe("second");
	// Edits the signal it is being called from: one connection is added and one that has not run
	// yet is removed.
	const Callable first = probe("first", [&]() {
		emitter->connect("fired", late);
		emitter->disconnect("fired", second);
	});
	ASSERT_EQ(emitter->connect("fired", first), OK);
	ASSERT_EQ(emitter->connect("fired", second), OK);
	EXPECT_EQ(emitter->emit_signal("fired"), OK);
	// Added during the emission: not called; removed during it: still called.
	EXPECT_EQ(log, (Log{ "first", "second" }));
	log.clear();
	// The first callable's edits run again and are refused, since they were made.
	ErrorCapture capture;
	EXPECT_EQ(emitter->emit_signal("fired"), OK);
	EXPECT_EQ(log, (Log{ "first", "late" }));
	const std::vector<CapturedReport> reports = capture.reports();
	// The connect of "late" is a duplicate by now and "second" is no longer there, so the hook's
	// two steps give one report each, in that order.
	ASSERT_EQ(reports.size(), 2u);
	EXPECT_NE(reports[0].message.find("is already connected to given callable 'late'"), std::string::npos);
	EXPECT_NE(reports[1].message.find("Attempt to disconnect a nonexistent connection"), std::string::npos);
}

TEST_F(ObjectSignalsTest, ATargetFreedDuringEmissionIsSkipped) {
	SignalTarget *other = memnew(SignalTarget);
	// Runs first and frees the target of the connection after it. The pointer is captured by
	// reference so that it can be cleared.
	const Callable killer = probe("killer", [&]() {
		memdelete(other);
		other = nullptr;
	});
	ASSERT_EQ(emitter->connect("fired", killer), OK);
	// Placed between two living connections, to show that skipping it does not stop the emission.
	ASSERT_EQ(emitter->connect("fired", probe("victim", nullptr, other)), OK);
	ASSERT_EQ(emitter->connect("fired", probe("after")), OK);
	ErrorCapture capture;
	EXPECT_EQ(emitter->emit_signal("fired"), OK);
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(log, (Log{ "killer", "after" }));
	List<Object::Connection> connections;
	emitter->get_signal_connection_list("fired", &connections);
	// The freed target took its own connection with it; "killer" and "after" remain.
	EXPECT_EQ(connections.size(), 2);
}

TEST_F(ObjectSignalsTest, AnEmitterFreedByItsOwnEmissionFinishesIt) {
	SignalEmitter *doomed = memnew(SignalEmitter);
	// Frees the emitter while its emission is still running. The remaining calls cannot read
	// anything from the object any more, so they depend on what the emission took at its start.
	ASSERT_EQ(doomed->connect("fired", probe("killer", [&]() { memdelete(doomed); })), OK);
	ASSERT_EQ(doomed->connect("fired", probe("after")), OK);
	ErrorCapture capture;
	EXPECT_EQ(doomed->emit_signal("fired"), OK);
	// Freeing an emitter this way is reported once, but the emission still answers OK and
	// completes.
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_NE(capture.last().error.find("was freed or unreferenced while a signal is being emitted from it"), std::string::npos);
	EXPECT_EQ(log, (Log{ "killer", "after" }));
	// The emitter's destruction also cleared the records it had left on the living target.
	EXPECT_EQ(incoming_count(), 0);
}

TEST_F(ObjectSignalsTest, ACountedEmitterLivesThroughItsEmission) {
	Ref<CountedEmitter> counted;
	counted.instantiate();
	// A second way to the object, because the hook empties the Ref during the emission. It dangles
	// once emit_signal returns and must not be used after that.
	CountedEmitter *raw = counted.ptr();
	// Drops the only reference held outside the emission. The emission needs one of its own, or
	// the object would die before "after" runs.
	ASSERT_EQ(raw->connect("fired", probe("drop", [&]() { counted.unref(); })), OK);
	ASSERT_EQ(raw->connect("fired", probe("after")), OK);
	ErrorCapture capture;
	EXPECT_EQ(raw->emit_signal("fired"), OK);
	// Unlike a plain Object freed in its emission, this one is still alive at the end, so there is
	// nothing to report.
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(log, (Log{ "drop", "after" }));
	// Released at the end of the emission, with its connections.
	EXPECT_EQ(incoming_count(), 0);
}

TEST_F(ObjectSignalsTest, DeferredConnectionsWaitForTheQueue) {
	ASSERT_EQ(emitter->connect("fired", probe("later"), Object::CONNECT_DEFERRED), OK);
	ASSERT_EQ(emitter->connect("fired", probe("now")), OK);
	// Not const, so that it can be changed between the emission and the flush.
	Variant arg = String("v1");
	const Variant *argp = &arg;
	EXPECT_EQ(emitter->emit_signalp("fired", &argp, 1), OK);
	// The queued call must hold a value of its own: the flush below still delivers "v1".
	arg = String("changed");
	// "later" was connected first, yet only the direct connection has run so far.
	EXPECT_EQ(log, (Log{ "now:v1" }));
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(log, (Log{ "now:v1", "later:v1" }));
}

TEST_F(ObjectSignalsTest, BlockedAndMissingSignals) {
	ASSERT_EQ(emitter->connect("fired", probe("direct")), OK);
	ASSERT_EQ(emitter->connect("fired", probe("deferred"), Object::CONNECT_DEFERRED), OK);
	emitter->set_block_signals(true);
	EXPECT_TRUE(emitter->is_blocking_signals());
	ErrorCapture capture;
	// Blocking is checked before the name is looked up, so even an unknown signal gets this answer
	// and not ERR_UNAVAILABLE.
	EXPECT_EQ(emitter->emit_signal("fired"), ERR_CANT_ACQUIRE_RESOURCE);
	EXPECT_EQ(emitter->emit_signal("nowhere"), ERR_CANT_ACQUIRE_RESOURCE);
	emitter->set_block_signals(false);
	// An unknown signal and a declared one without connections give the same answer, both without
	// a report.
	EXPECT_EQ(emitter->emit_signal("nowhere"), ERR_UNAVAILABLE);
	EXPECT_EQ(emitter->emit_signal("other"), ERR_UNAVAILABLE);
	EXPECT_EQ(capture.count(), 0u);
	// The blocked emission did not queue its deferred connection either, so nothing turns up after
	// unblocking.
	EXPECT_FALSE(queue.has_messages());
	EXPECT_TRUE(log.empty());
}

TEST_F(ObjectSignalsTest, AFailedDirectCallIsReportedAndTheRestRun) {
	// take needs one argument and the first emission passes none, so this call fails.
	ASSERT_EQ(emitter->connect("fired", Callable(target, "take")), OK);
	ASSERT_EQ(emitter->connect("fired", probe("after")), OK);
	ErrorCapture capture;
	// The failure becomes the emission's result, although the connection after it has run.
	EXPECT_EQ(emitter->emit_signal("fired"), ERR_METHOD_NOT_FOUND);
	ASSERT_EQ(capture.count(), 1u);
	// Finding the text at position 0 makes this a prefix check; the details after the colon are
	// left open.
	EXPECT_EQ(capture.last().error.rfind("Error calling from signal 'fired' to callable: ", 0), 0u);
	EXPECT_EQ(log, (Log{ "after" }));
	capture.clear();
	log.clear();
	EXPECT_EQ(emitter->emit_signal("fired", 5), OK);
	EXPECT_EQ(log, (Log{ "take:5", "after:5" }));
	EXPECT_EQ(capture.count(), 0u);
}

TEST_F(ObjectSignalsTest, ScriptFacingEmit) {
	ASSERT_EQ(emitter->connect("fired", probe("p")), OK);
	// A String, not a StringName: both are accepted as the signal's name.
	const Variant name = String("fired");
	const Variant number(3);
	// The first argument names the signal and only the rest is passed on, so the probe logs "p:3".
	const Variant *args[] = { &name, &number };
	Callable::CallError ce;
	EXPECT_EQ(emitter->_emit_signal(args, 2, ce), OK);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(log, (Log{ "p:3" }));

	ErrorCapture capture;
	// With a count of 0 the null array must not be read. The error gives the least count, 1.
	EXPECT_EQ(emitter->_emit_signal(nullptr, 0, ce), ERR_INVALID_PARAMETER);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 1);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: Error::ERR_INVALID_PARAMETER");
	const Variant *bad[] = { &number };
	// An integer in the name's place fails the type check, which reports argument 0 and the wanted
	// type.
	EXPECT_EQ(emitter->_emit_signal(bad, 1, ce), ERR_INVALID_PARAMETER);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(ce.argument, 0);
	EXPECT_EQ(ce.expected, int32_t(Variant::STRING_NAME));
	// One report from each of the two refused calls.
	EXPECT_EQ(capture.count(), 2u);
}

TEST_F(ObjectSignalsTest, UserSignals) {
	emitter->add_user_signal(MethodInfo("custom"));
	EXPECT_TRUE(emitter->has_user_signal("custom"));
	EXPECT_TRUE(emitter->has_signal("custom"));
	EXPECT_TRUE(emitter->has_signal("fired"));
	// A signal that the class declares is not a user signal, though has_signal knows both kinds.
	EXPECT_FALSE(emitter->has_user_signal("fired"));
	List<MethodInfo> signals;
	ClassDB::get_signal_list("SignalEmitter", &signals);
	// The class's count is read from the database, so the check holds whatever signals the base
	// classes declare.
	const int32_t declared = signals.size();
	signals.clear();
	emitter->get_signal_list(&signals);
	ASSERT_EQ(signals.size(), declared + 1);
	EXPECT_EQ(text(signals.back()->get().name), "custom");

	// The entry of a user signal stays after its last connection.
	const Callable p = probe("p");
	ASSERT_EQ(emitter->connect("custom", p), OK);
	emitter->disconnect("custom", p);
	// Differs from a class signal, whose emission answers ERR_UNAVAILABLE after its last
	// disconnect.
	EXPECT_EQ(emitter->emit_signal("custom"), OK);

	ErrorCapture capture;
	// A signal added from C++ with add_user_signal cannot be removed. One added with
	// _add_user_signal, as below, can.
	emitter->_remove_user_signal("custom");
	EXPECT_EQ(capture.last().error, "Condition \"!s->removable\" is true.");
	EXPECT_EQ(capture.last().message, "Signal is not removable (not added with add_user_signal).");

	Array arguments;
	Dictionary argument;
	argument["name"] = "amount";
	argument["type"] = int64_t(Variant::INT);
	arguments.push_back(argument);
	Dictionary untyped;
	untyped["name"] = "bad";
	// Lies outside the range of Variant types. It is reported, yet the signal is still added: the
	// argument keeps its name and falls back to NIL, so two arguments are listed below.
	untyped["type"] = int64_t(9999);
	arguments.push_back(untyped);
	emitter->_add_user_signal("removable", arguments);
	EXPECT_EQ(capture.last().error, "Invalid type 9999 for argument 'bad' of signal 'removable'.");
	MethodInfo added;
	signals.clear();
	emitter->get_signal_list(&signals);
	// User signals are listed after the declared ones, so the newest is last.
	added = signals.back()->get();
	ASSERT_EQ(added.arguments.size(), 2);
	EXPECT_EQ(added.arguments.front()->get().type, Variant::INT);
	EXPECT_EQ(text(added.arguments.front()->get().name), "amount");
	EXPECT_EQ(added.arguments.back()->get().type, Variant::NIL);
	ASSERT_EQ(emitter->connect("removable", p), OK);
	capture.clear();
	// Called while a connection is still there. The removal takes that connection down on both
	// sides, so the target's count is 0 below.
	emitter->_remove_user_signal("removable");
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_FALSE(emitter->has_signal("removable"));
	EXPECT_EQ(incoming_count(), 0);

	emitter->_remove_user_signal("removable");
	EXPECT_EQ(capture.last().error, "Parameter \"s\" is null.");
	EXPECT_EQ(capture.last().message, "Provided signal does not exist.");

	// Refused for a connected class signal, yet its entry becomes removable.
	ASSERT_EQ(emitter->connect("fired", p), OK);
	emitter->_add_user_signal("fired", Array());
	EXPECT_EQ(capture.last().message, "User signal's name conflicts with a built-in signal of 'SignalEmitter'.");
	capture.clear();
	emitter->_remove_user_signal("fired");
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_FALSE(emitter->has_connections("fired"));
}

TEST_F(ObjectSignalsTest, ReportTexts) {
	struct Case {
		std::function<void()> act;
		// The condition and the message are compared exactly, so any change of wording in the
		// checks shows up here.
		const char *error;
		// Null for the disconnect failures whose message contains the emitter's own text, which is
		// known only at run time; those come from disconnect_messages.
		const char *message;
	};
	SignalTarget *gone = memnew(SignalTarget);
	// Both callables are made while their target lives and outlast it. They fail at different
	// checks: the standard one has no object any more, the custom one is no longer valid.
	const Callable dead_standard(gone, "take");
	const Callable dead_custom = probe("dead", nullptr, gone);
	memdelete(gone);
	const Callable p = probe("p");
	// Gives "mine" an entry without connections. Disconnecting can then fail in three ways:
	// "fired" is declared but has no entry, "nope" is neither declared nor present, and "mine" has
	// an entry that lacks the callable.
	emitter->add_user_signal(MethodInfo("mine"));
	const String emitter_text = emitter->to_string();
	const std::string et = text(emitter_text);
	// The cases share one emitter and run in order, so none may leave a connection behind.
	const std::vector<Case> cases = {
		{ [&]() { EXPECT_EQ(emitter->connect("fired", Callable()), ERR_INVALID_PARAMETER); },
				"Condition \"p_callable.is_null()\" is true. Returning: ERR_INVALID_PARAMETER", "Cannot connect to 'fired': the provided callable is null." },
		{ [&]() { EXPECT_EQ(emitter->connect("fired", dead_standard), ERR_INVALID_PARAMETER); },
				"Parameter \"p_callable.get_object()\" is null.", "Cannot connect to 'fired' to callable 'null::take': the callable object is null." },
		{ [&]() { EXPECT_EQ(emitter->connect("fired", dead_custom), ERR_INVALID_PARAMETER); },
				"Condition \"!p_callable.is_valid()\" is true. Returning: ERR_INVALID_PARAMETER", "Cannot connect to 'fired': the provided callable is not valid: 'dead'." },
		{ [&]() { EXPECT_EQ(emitter->connect("nope", p), ERR_INVALID_PARAMETER); },
				"Condition \"!signal_is_valid\" is true. Returning: ERR_INVALID_PARAMETER", "In Object of type 'SignalEmitter': Attempt to connect nonexistent signal 'nope' to callable 'p'." },
		{ [&]() { EXPECT_FALSE(emitter->_disconnect("fired", Callable())); },
				"Condition \"p_callable.is_null()\" is true. Returning: false", "Cannot disconnect from 'fired': the provided callable is null." },
		{ [&]() { EXPECT_FALSE(emitter->_disconnect("fired", p)); },
				"Condition \"signal_is_valid\" is true. Returning: false", nullptr },
		{ [&]() { EXPECT_FALSE(emitter->_disconnect("nope", p)); },
				"Parameter \"s\" is null.", nullptr },
		{ [&]() { EXPECT_FALSE(emitter->_disconnect("mine", p)); },
				"Condition \"!s->slot_map.has(*p_callable.get_base_comparator())\" is true. Returning: false", nullptr },
		{ [&]() { EXPECT_FALSE(emitter->is_connected("fired", Callable())); },
				"Condition \"p_callable.is_null()\" is true. Returning: false", "Cannot determine if connected to 'fired': the provided callable is null." },
		{ [&]() { EXPECT_FALSE(emitter->is_connected("nope", p)); },
				"Method/function failed. Returning: false", "Nonexistent signal: 'nope'." },
		{ [&]() { EXPECT_FALSE(emitter->has_connections("nope")); },
				"Method/function failed. Returning: false", "Nonexistent signal: 'nope'." },
		{ [&]() { emitter->add_user_signal(MethodInfo()); },
				"Condition \"p_signal.name.is_empty()\" is true.", "Signal name cannot be empty." },
		{ [&]() { emitter->add_user_signal(MethodInfo("fired")); },
				"Condition \"ClassDB::has_signal(get_class_name(), p_signal.name)\" is true.", "User signal's name conflicts with a built-in signal of 'SignalEmitter'." },
		{ [&]() { emitter->add_user_signal(MethodInfo("mine")); },
				"Condition \"signal_map.has(p_signal.name)\" is true.", "Trying to add already existing signal 'mine'." },
	};
	// In the order of the cases without a message: "fired", "nope", "mine". A new case of that
	// kind needs its text at the matching place.
	const std::vector<std::string> disconnect_messages = {
		"Attempt to disconnect a nonexistent connection from '" + et + "'. Signal: 'fired', callable: 'p'.",
		"Disconnecting nonexistent signal 'nope' in '" + et + "'.",
		"Attempt to disconnect a nonexistent connection from '" + et + "'. Signal: 'mine', callable: 'p'.",
	};
	size_t disconnect_index = 0;
	for (size_t i = 0; i < cases.size(); i++) {
		SCOPED_TRACE(i);
		// A fresh capture per case, so each is held to exactly one report.
		ErrorCapture capture;
		cases[i].act();
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, cases[i].error);
		// The index moves on only when a case has no message of its own, so the two lists stay in
		// step.
		const std::string expected = cases[i].message ? cases[i].message : disconnect_messages[disconnect_index++];
		EXPECT_EQ(capture.last().message, expected);
	}

	// Nothing was connected by the failures.
	List<Object::Connection> outgoing;
	emitter->get_outgoing_connections(&outgoing);
	EXPECT_TRUE(outgoing.is_empty());

	// A Signal whose object is gone.
	SignalEmitter *freed = memnew(SignalEmitter);
	// Made while the emitter still exists; the value then outlives it.
	const Signal dead_signal(freed, "fired");
	memdelete(freed);
	ErrorCapture capture;
	Signal mutable_dead = dead_signal;
	EXPECT_EQ(mutable_dead.connect(p), ERR_UNCONFIGURED);
	EXPECT_EQ(capture.last().error, "Parameter \"obj\" is null.");
	EXPECT_FALSE(dead_signal.is_connected(p));
	mutable_dead.disconnect(p);
	// One report each from connect, is_connected and disconnect. The two calls that follow, emit
	// and get_connections, answer without a report, so the count stays at 3.
	EXPECT_EQ(capture.count(), 3u);
	EXPECT_EQ(dead_signal.emit(nullptr, 0), ERR_INVALID_DATA);
	EXPECT_TRUE(dead_signal.get_connections().is_empty());
	EXPECT_EQ(capture.count(), 3u);
}

TEST_F(ObjectSignalsTest, DestroyingEitherSideDropsTheConnections) {
	SignalTarget *other = memnew(SignalTarget);
	// One connection goes to the fixture's target and two go to "other", over two signals, so
	// clean-up has to reach every signal the dying target was connected to.
	ASSERT_EQ(emitter->connect("fired", probe("t")), OK);
	ASSERT_EQ(emitter->connect("other", probe("o", nullptr, other)), OK);
	ASSERT_EQ(emitter->connect("fired", probe("o", nullptr, other)), OK);
	memdelete(other);
	List<Object::Connection> outgoing;
	emitter->get_outgoing_connections(&outgoing);
	// Only the connection to the living target is left.
	ASSERT_EQ(outgoing.size(), 1);
	EXPECT_EQ(text(outgoing.front()->get().callable), "t");
	// The class signal lost its last connection and its entry.
	EXPECT_EQ(emitter->emit_signal("other"), ERR_UNAVAILABLE);

	// The opposite direction: the emitter dies and the target must forget it. The pointer is
	// cleared so that TearDown does not free it again.
	memdelete(emitter);
	emitter = nullptr;
	EXPECT_EQ(incoming_count(), 0);
}

TEST_F(ObjectSignalsTest, PropertyListChangeIsASignalOfEveryObject) {
	// The emitter does not declare this signal itself; it comes with Object. It is sent without
	// arguments, so the log shows the bare tag.
	ASSERT_EQ(emitter->connect("property_list_changed", probe("changed")), OK);
	emitter->notify_property_list_changed();
	EXPECT_EQ(log, (Log{ "changed" }));
}

TEST_F(ObjectSignalsTest, AMissingMethodOnAnUnregisteredClassIsNotAnError) {
	UnregisteredTarget unregistered;
	// The whole test rests on this: if the class were registered, the first emission would have to
	// fail as well.
	ASSERT_FALSE(ClassDB::class_exists("UnregisteredTarget"));
	Probe *quiet = memnew(Probe(&log, "quiet", unregistered.get_instance_id(), nullptr));
	// Set on the raw probe before a Callable wraps it, which is why the probe() helper is not used
	// here.
	quiet->result = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	Probe *loud = memnew(Probe(&log, "loud", target->get_instance_id(), nullptr));
	loud->result = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	const Callable quiet_callable(quiet);
	const Callable loud_callable(loud);

	ASSERT_EQ(emitter->connect("fired", quiet_callable), OK);
	ErrorCapture capture;
	// Both probes answer the same error. It is passed over for an unregistered target class and
	// reported for a registered one.
	EXPECT_EQ(emitter->emit_signal("fired"), OK);
	EXPECT_EQ(capture.count(), 0u);
	ASSERT_EQ(emitter->connect("fired", loud_callable), OK);
	EXPECT_EQ(emitter->emit_signal("fired"), ERR_METHOD_NOT_FOUND);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Error calling from signal 'fired' to callable: 'SignalTarget::loud': Method not found.");
	// "quiet" ran in both emissions, "loud" only in the second.
	EXPECT_EQ(log, (Log{ "quiet", "quiet", "loud" }));
	// Its target is a local that dies before TearDown frees the emitter, so the connection is
	// taken down first.
	emitter->disconnect("fired", quiet_callable);
}

TEST_F(ObjectSignalsTest, TheSnapshotNeedsNoHeapUnlessTheSignalIsLarge) {
	int64_t before = 0;
	// Starts at a value that no allocation count has, so the comparison cannot pass unless the
	// hook ran.
	int64_t during = -1;
	ASSERT_EQ(emitter->connect("fired", probe("p0", [&]() { during = int64_t(Memory::get_alloc_count()); })), OK);
	// Read after the connect, so that the connection's own allocations do not count.
	before = int64_t(Memory::get_alloc_count());
	ASSERT_EQ(emitter->emit_signal("fired", 1), OK);
	EXPECT_EQ(during, before);

	// Past the stack room the snapshot takes one block, and every connection still runs in
	// connection order.
	for (int i = 1; i < 40; i++) {
		ASSERT_EQ(emitter->connect("fired", probe("p" + std::to_string(i))), OK);
	}
	log.clear();
	// Read again, since the new connections allocated. p0 runs first and takes its count while the
	// snapshot exists, so exactly one more block is expected.
	before = int64_t(Memory::get_alloc_count());
	ASSERT_EQ(emitter->emit_signal("fired"), OK);
	EXPECT_EQ(during, before + 1);
	ASSERT_EQ(log.size(), 40u);
	for (int i = 0; i < 40; i++) {
		// Follows the order of connecting, not of the texts: "p10" comes after "p9", though it
		// would sort before "p2".
		EXPECT_EQ(log[i], "p" + std::to_string(i));
	}
}

// Bound-method connections are called in place, without a copy: every change a handler makes
// to the emitter's connections (its own included, while it runs) must leave the rest of the
// emission working on the connections as they were. Run on an open and a sealed database,
// whose method look-ups differ.
TEST_F(ObjectSignalsTest, BoundMethodConnectionsChangedDuringTheEmission) {
	for (const bool sealed : { false, true }) {
		SCOPED_TRACE(sealed ? "sealed" : "open");
		log.clear();
		HookTarget *a = memnew(HookTarget);
		HookTarget *b = memnew(HookTarget);
		HookTarget *c = memnew(HookTarget);
		a->name = "a";
		b->name = "b";
		c->name = "c";
		for (HookTarget *t : { a, b, c }) {
			t->log = &log;
		}
		const Callable call_a(a, "poke");
		const Callable call_b(b, "poke");
		const Callable call_c(c, "poke");
		// Limits the hook's edits to the first call in each pass, whatever emissions follow.
		int depth = 0;
		a->hook = [&]() {
			// a drops itself and b (which still runs), adds c (which does not), and emits
			// once more from inside, which sees the connections as they are now.
			if (depth++ > 0) {
				return;
			}
			// Removes the very connection through which this method is being called, so the
			// emission must not need it again.
			emitter->disconnect("fired", call_a);
			emitter->disconnect("fired", call_b);
			ASSERT_EQ(emitter->connect("fired", call_c), OK);
			emitter->emit_signal("fired", 2);
		};
		ASSERT_EQ(emitter->connect("fired", call_a), OK);
		ASSERT_EQ(emitter->connect("fired", call_b), OK);
		if (sealed) {
			ClassDB::seal();
		}
		EXPECT_EQ(emitter->emit_signal("fired", 1), OK);
		// a gets 1 and emits 2 from inside, which reaches only c. The outer emission then goes on
		// with b, already disconnected, and passes over c, which it did not start with.
		EXPECT_EQ(log, (Log{ "a:1", "c:2", "b:1" }));
		log.clear();
		EXPECT_EQ(emitter->emit_signal("fired", 3), OK);
		EXPECT_EQ(log, (Log{ "c:3" }));

		// A handler that frees the target of a later connection: that one is skipped.
		log.clear();
		// b is connected again after c, so c's hook frees it just before its turn.
		c->hook = [&]() {
			memdelete(b);
			b = nullptr;
		};
		ASSERT_EQ(emitter->connect("fired", call_b), OK);
		EXPECT_EQ(emitter->emit_signal("fired", 4), OK);
		EXPECT_EQ(log, (Log{ "c:4" }));
		if (sealed) {
			// The database is shared, so it goes back to the open state that other tests expect.
			ClassDB::unseal();
		}
		// Leaves the emitter without connections for the next pass; a dropped its own earlier and
		// b's went when it was freed.
		emitter->disconnect("fired", call_c);
		memdelete(a);
		memdelete(c);
	}
}

TEST_F(ObjectSignalsTest, AnEmitterFreedByABoundMethodFinishesIt) {
	SignalEmitter *doomed = memnew(SignalEmitter);
	HookTarget *killer = memnew(HookTarget);
	HookTarget *after = memnew(HookTarget);
	killer->name = "killer";
	after->name = "after";
	killer->log = &log;
	after->log = &log;
	// The custom-callable version above goes through Probe. Here the emitter is freed from inside
	// a bound method that emission calls in place.
	killer->hook = [&]() { memdelete(doomed); };
	ASSERT_EQ(doomed->connect("fired", Callable(killer, "poke")), OK);
	ASSERT_EQ(doomed->connect("fired", Callable(after, "poke")), OK);
	ErrorCapture capture;
	EXPECT_EQ(doomed->emit_signal("fired", 7), OK);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_NE(capture.last().error.find("was freed or unreferenced while a signal is being emitted from it"), std::string::npos);
	EXPECT_EQ(log, (Log{ "killer:7", "after:7" }));
	// These targets do not belong to the fixture, so they are freed by hand. Their connections
	// ended with the emitter.
	memdelete(killer);
	memdelete(after);
}

TEST_F(ObjectSignalsTest, ACallByNameOverrideStillAnswersSignalsAndCallables) {
	OverridingTarget *overriding = memnew(OverridingTarget);
	BelowOverridingTarget *below = memnew(BelowOverridingTarget);
	overriding->name = "o";
	below->name = "b";
	overriding->log = &log;
	below->log = &log;
	// One target declares the override and the other only inherits it, so looking at the target's
	// own class alone would miss the second.
	ASSERT_EQ(emitter->connect("fired", Callable(overriding, "poke")), OK);
	ASSERT_EQ(emitter->connect("fired", Callable(below, "poke")), OK);
	EXPECT_EQ(emitter->emit_signal("fired", 5), OK);
	// Each target logs the override and then the method it forwards to.
	EXPECT_EQ(log, (Log{ "override:poke", "o:5", "override:poke", "b:5" }));

	log.clear();
	const Variant arg = 6;
	const Variant *args[] = { &arg };
	Variant result;
	Callable::CallError error;
	// The same must hold when the callable is called directly, without a signal.
	EXPECT_TRUE(Callable(below, "poke").call_if_valid(args, 1, result, error));
	EXPECT_EQ(log, (Log{ "override:poke", "b:6" }));
	// Both are still connected here; their destruction removes the connections from the living
	// emitter.
	memdelete(overriding);
	memdelete(below);
}
