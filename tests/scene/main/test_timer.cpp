// Timer: the countdown as the tree's processing drives it, its states, its errors and its
// script interface.

#include "scene/main/timer.h"

#include "core/config/engine.h"
#include "core/object/class_db.h"
#include "tests/scene/main/node_test_helpers.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/stub_script.h"
#include "tests/test_host/stub_script_instance.h"

namespace {
// A script whose "_get_configuration_warnings" answers `answer`; any other call is unknown.
class WarningScriptInstance : public StubScriptInstance {
public:
	// Returned as it is, whatever its type, so a test can also answer with something that is not a
	// list.
	Variant answer;

	bool has_method(const StringName &p_method) const override { return p_method == StringName("_get_configuration_warnings"); }
	Variant callp(const StringName &p_method, const Variant **p_args, int32_t p_argcount, Callable::CallError &r_error) override {
		if (!has_method(p_method)) {
			// Unknown names go to the base class, which sets r_error for them.
			return StubScriptInstance::callp(p_method, p_args, p_argcount, r_error);
		}
		r_error.error = Callable::CallError::CALL_OK;
		return answer;
	}
};

// Counts a timer's timeouts and can act from inside the handler.
class TimeoutCounter : public Object {
	VXCLASS(TimeoutCounter, Object);

public:
	// Not owned. The handler reads its state, so it has to outlive the last timeout.
	Timer *timer = nullptr;
	// Grows over the whole test. The stepping helpers return differences, so earlier timeouts do
	// not disturb a later check.
	int32_t count = 0;
	// What the timer looked like inside the last handler.
	bool stopped_inside = false;
	// Starts at -1, a value the timer does not report because a negative time left reads as 0. A
	// -1 here means that no handler has run.
	double time_left_inside = -1.0;
	void (*on_timeout)(Timer *) = nullptr;

	// The state is recorded before on_timeout runs, so a restart made there does not change what
	// the handler is said to have seen.
	void on_signal() {
		count++;
		stopped_inside = timer->is_stopped();
		time_left_inside = timer->get_time_left();
		if (on_timeout != nullptr) {
			on_timeout(timer);
		}
	}

	explicit TimeoutCounter(Timer *p_timer) :
		timer(p_timer) {
		p_timer->connect("timeout", Callable(memnew(CallableCustomMethodPointer<TimeoutCounter, void>(this, &TimeoutCounter::on_signal))));
	}
};

class TimerTest : public NodeTreeTest {
protected:
	Timer *timer = nullptr;
	TimeoutCounter *counter = nullptr;

	void SetUp() override {
		NodeTreeTest::SetUp();
		// Placed in the tree from the start, because start() is refused outside it.
		timer = make<Timer>("T", root);
		counter = memnew(TimeoutCounter(timer));
	}
	void TearDown() override {
		// The counter goes first, while the timer it points to still exists.
		memdelete(counter);
		NodeTreeTest::TearDown();
	}

	// Steps the tree n frames of p_delta and returns the timeouts they brought.
	int32_t frames(int32_t p_count, double p_delta) {
		const int32_t before = counter->count;
		for (int32_t i = 0; i < p_count; i++) {
			tree->process(p_delta);
		}
		return counter->count - before;
	}
	// The same count for physics passes. Frames and physics steps are driven separately, so a test
	// can show that a timer ignores one of them.
	int32_t physics_steps(int32_t p_count, double p_delta) {
		const int32_t before = counter->count;
		for (int32_t i = 0; i < p_count; i++) {
			tree->physics_process(p_delta);
		}
		return counter->count - before;
	}
	// The invariant: the selected mode's flag is on exactly while running unpaused.
	void expect_flags(bool p_idle_on, bool p_physics_on) {
		EXPECT_EQ(timer->is_processing_internal(), p_idle_on);
		EXPECT_EQ(timer->is_physics_processing_internal(), p_physics_on);
		// The timer runs on the internal flags, and the node's ordinary processing switches stay
		// off.
		EXPECT_FALSE(timer->is_processing());
		EXPECT_FALSE(timer->is_physics_processing());
	}
};
} // namespace

TEST_F(TimerTest, ANewTimerIsStoppedWithItsDefaults) {
	Timer *fresh = memnew(Timer);
	EXPECT_EQ(fresh->get_time_left(), 0.0);
	EXPECT_TRUE(fresh->is_stopped());
	EXPECT_EQ(fresh->get_wait_time(), 1.0);
	EXPECT_EQ(fresh->get_timer_process_callback(), Timer::TIMER_PROCESS_IDLE);
	EXPECT_FALSE(fresh->is_one_shot() || fresh->has_autostart() || fresh->is_paused() || fresh->is_ignoring_time_scale());
	memdelete(fresh);
	// This checks the fixture's timer, which is in the tree but was not started, and not the one
	// just freed.
	expect_flags(false, false);
	EXPECT_EQ(frames(3, 1.0), 0);
}

TEST_F(TimerTest, ARepeatingTimerCarriesItsOvershootIntoTheNextPeriod) {
	timer->start();
	expect_flags(true, false);
	// The default wait time is 1.0, and three steps leave 0.1.
	EXPECT_EQ(frames(3, 0.3), 0);
	EXPECT_EQ(frames(1, 0.3), 1); // -0.2 reloads to 0.8.
	EXPECT_NEAR(timer->get_time_left(), 0.8, 1e-9);
	EXPECT_EQ(frames(2, 0.3), 0);
	EXPECT_EQ(frames(1, 0.3), 1); // 0.8 -> 0.5, 0.2, -0.1.
	EXPECT_NEAR(timer->get_time_left(), 0.9, 1e-9);
	// The next period is loaded before the signal goes out, so a handler sees a repeating timer as
	// running.
	EXPECT_FALSE(counter->stopped_inside);
	expect_flags(true, false);
}

TEST_F(TimerTest, ATimerFiresAtMostOncePerStepAndOnlyBelowZero) {
	// A period shorter than the step: one timeout per step while the time left drifts down.
	timer->start(0.1);
	// 0.1 - 0.25 is -0.15, and one reload brings it to -0.05. That is still negative, so the
	// handler reads 0.
	EXPECT_EQ(frames(1, 0.25), 1);
	EXPECT_NEAR(counter->time_left_inside, 0.0, 0.0);
	EXPECT_EQ(frames(1, 0.25), 1);
	// Inside, the time left is now -0.05 - 0.25 + 0.1 = -0.2. The getter hides it, and
	// is_stopped() goes by the time left, so it says true although the flag is still on.
	EXPECT_EQ(timer->get_time_left(), 0.0);
	EXPECT_TRUE(timer->is_stopped());
	expect_flags(true, false); // Still running.
	EXPECT_EQ(frames(3, 0.25), 3);

	// Reaching exactly 0 does not fire; the next step does.
	timer->start(0.5);
	EXPECT_EQ(frames(2, 0.25), 0);
	EXPECT_TRUE(timer->is_stopped());
	// 0 - 0.25 + 0.5 gives 0.25. These steps are exact in binary, hence the zero tolerance below.
	EXPECT_EQ(frames(1, 0.25), 1);
	EXPECT_NEAR(timer->get_time_left(), 0.25, 0.0);
}

TEST_F(TimerTest, AOneShotTimerIsStoppedInsideItsHandlerAndCanRestartThere) {
	timer->set_one_shot(true);
	// The argument also becomes the wait time, which the start() without an argument further down
	// relies on.
	timer->start(0.5);
	EXPECT_EQ(frames(1, 0.6), 1);
	// The timer stops before it emits. Stopping afterwards would undo a restart made by the
	// handler.
	EXPECT_TRUE(counter->stopped_inside);
	EXPECT_EQ(counter->time_left_inside, 0.0);
	expect_flags(false, false);
	EXPECT_EQ(frames(3, 0.6), 0);

	counter->on_timeout = [](Timer *p_timer) { p_timer->start(); };
	timer->start();
	// The step overshoots by 1.0, which a repeating timer would carry over. The restart discards
	// it and loads the wait time of 0.5.
	EXPECT_EQ(frames(1, 1.5), 1);
	EXPECT_FALSE(timer->is_stopped());
	EXPECT_EQ(timer->get_time_left(), 0.5); // The full period again, not the overshoot.
	expect_flags(true, false);
	counter->on_timeout = nullptr;
}

TEST_F(TimerTest, StartAndSetWaitTimeKeepTheWaitTimeUnlessGivenAPositiveOne) {
	struct Case {
		double argument;
		double wait_time;
	};
	for (const Case &c : { Case{ 2.5, 2.5 }, Case{ 0.0, 1.0 }, Case{ -3.0, 1.0 }, Case{ -1.0, 1.0 } }) {
		SCOPED_TRACE(c.argument);
		// Reset in each round, since the 2.5 of the first case would otherwise remain as the wait
		// time of the next ones.
		timer->set_wait_time(1.0);
		timer->start(c.argument);
		EXPECT_EQ(timer->get_wait_time(), c.wait_time);
		EXPECT_EQ(timer->get_time_left(), c.wait_time);
	}

	// A new wait time leaves the running countdown alone.
	timer->start(2.0);
	// The new value takes effect at the next reload or start. The running period keeps its 2.0.
	timer->set_wait_time(5.0);
	EXPECT_EQ(timer->get_time_left(), 2.0);

	for (const double bad : { 0.0, -1.0 }) {
		ErrorCapture capture;
		timer->set_wait_time(bad);
		// The expected text is the checked condition as written in the source, so renaming the
		// parameter or rewording the condition changes it.
		EXPECT_EQ(capture.last().error, "Condition \"p_time <= 0\" is true.");
		EXPECT_EQ(capture.last().message, "Time should be greater than zero.");
		EXPECT_EQ(timer->get_wait_time(), 5.0);
	}
}

TEST_F(TimerTest, StartOutsideTheTreeIsRefusedAndChangesNothing) {
	Timer *outside = memnew(Timer);
	{
		ErrorCapture capture;
		outside->start(3.0);
		EXPECT_EQ(capture.last().error, "Condition \"!is_inside_tree()\" is true.");
		EXPECT_EQ(capture.last().message, "Timer was not added to the SceneTree. Either add it or set autostart to true.");
	}
	EXPECT_TRUE(outside->is_stopped());
	// The tree is checked before the argument is stored, so the 3.0 leaves no trace.
	EXPECT_EQ(outside->get_wait_time(), 1.0);
	EXPECT_FALSE(outside->is_processing_internal());
	memdelete(outside);
}

TEST_F(TimerTest, PausingFreezesTheCountdownAndUnpausingResumesIt) {
	timer->start();
	EXPECT_EQ(frames(1, 0.25), 0);
	timer->set_paused(true);
	expect_flags(false, false);
	// Ten frames are 2.5 seconds, more than enough to fire if the pause did not hold.
	EXPECT_EQ(frames(10, 0.25), 0);
	EXPECT_EQ(timer->get_time_left(), 0.75);
	timer->set_paused(true); // Unchanged: nothing happens.
	expect_flags(false, false);
	timer->set_paused(false);
	expect_flags(true, false);
	// 0.75 comes down to exactly 0 in three frames, which does not fire yet. The fourth goes
	// below.
	EXPECT_EQ(frames(3, 0.25), 0);
	EXPECT_EQ(frames(1, 0.25), 1);

	// Paused while stopped: a start loads the time but keeps the flag off until unpaused.
	timer->stop();
	timer->set_paused(true);
	timer->start(0.5);
	expect_flags(false, false);
	// Being stopped depends on the time left and not on the flags: 0.5 is loaded, so a paused
	// timer still counts as started.
	EXPECT_FALSE(timer->is_stopped());
	EXPECT_EQ(frames(2, 0.5), 0);
	timer->set_paused(false);
	// The first frame reaches exactly 0, the second goes to -0.5 and fires.
	EXPECT_EQ(frames(2, 0.5), 1);
}

TEST_F(TimerTest, SwitchingTheModeMovesARunningCountdownAndNothingElse) {
	timer->start();
	EXPECT_EQ(frames(1, 0.4), 0);
	timer->set_timer_process_callback(Timer::TIMER_PROCESS_PHYSICS);
	expect_flags(false, true);
	EXPECT_EQ(timer->get_time_left(), 0.6);
	EXPECT_EQ(frames(5, 0.4), 0); // Frames no longer count.
	EXPECT_EQ(physics_steps(1, 0.4), 0);
	// 0.6 carried over from the idle mode: 0.2 after the first physics step, -0.2 after the
	// second.
	EXPECT_EQ(physics_steps(1, 0.4), 1);
	timer->set_timer_process_callback(Timer::TIMER_PROCESS_IDLE);
	expect_flags(true, false);

	// A stopped or paused timer turns no flag on when switched.
	timer->stop();
	timer->set_timer_process_callback(Timer::TIMER_PROCESS_PHYSICS);
	expect_flags(false, false);
	timer->start();
	timer->set_paused(true);
	timer->set_timer_process_callback(Timer::TIMER_PROCESS_IDLE);
	expect_flags(false, false);
	// Unpausing turns on the flag of the mode selected by now, idle, and not of the one the timer
	// was started in.
	timer->set_paused(false);
	expect_flags(true, false);
}

TEST_F(TimerTest, IgnoringTheTimeScaleCountsUnscaledTime) {
	Engine engine;
	engine.set_time_scale(0.5);
	engine.set_physics_ticks_per_second(10);
	engine.set_process_step(0.2); // The frame's unscaled step; the tree's delta is scaled.
	timer->set_ignore_time_scale(true);
	timer->start(0.5);
	// Each frame takes the engine's 0.2 and not the 0.1 passed to the tree: 0.5 - 0.2 - 0.2 leaves
	// 0.1.
	EXPECT_EQ(frames(2, 0.1), 0);
	EXPECT_NEAR(timer->get_time_left(), 0.1, 1e-9);
	EXPECT_EQ(frames(1, 0.1), 1);

	// In physics mode the unscaled step is the fixed physics step, whatever the scale.
	timer->set_timer_process_callback(Timer::TIMER_PROCESS_PHYSICS);
	engine.set_time_scale(0.0);
	timer->start(0.25);
	// Ten ticks per second make a step of 0.1, so 0.25 drops to 0.05 although the tree's delta is
	// 0.
	EXPECT_EQ(physics_steps(2, 0.0), 0);
	EXPECT_NEAR(timer->get_time_left(), 0.05, 1e-9);
	EXPECT_EQ(physics_steps(1, 0.0), 1);

	// Not ignoring it, the tree's scaled deltas count.
	timer->set_ignore_time_scale(false);
	timer->start(0.25);
	// The scale is still 0, so these steps are 0 long and the countdown stands still.
	EXPECT_EQ(physics_steps(5, 0.0), 0);
	EXPECT_EQ(timer->get_time_left(), 0.25);
}

TEST_F(TimerTest, AutostartStartsOnTheFirstReadyOnlyAndStopClearsIt) {
	Timer *late = make<Timer>("Late");
	late->set_autostart(true);
	root->add_child(late);
	EXPECT_FALSE(late->is_stopped());
	// The start uses autostart up, which is why a later ready finds nothing to start.
	EXPECT_FALSE(late->has_autostart());
	EXPECT_TRUE(late->is_processing_internal());

	// Ready again after re-entering: no second start.
	late->stop();
	root->remove_child(late);
	// Without this request a node that re-enters does not become ready again, and the check would
	// prove nothing.
	late->request_ready();
	root->add_child(late);
	EXPECT_TRUE(late->is_stopped());

	// Set after ready, so it stays pending until stop() cancels it.
	late->set_autostart(true);
	late->stop();
	EXPECT_FALSE(late->has_autostart());
}

TEST_F(TimerTest, LeavingTheTreeKeepsTheCountdown) {
	timer->start();
	EXPECT_EQ(frames(1, 0.5), 0);
	root->remove_child(timer);
	EXPECT_EQ(timer->get_time_left(), 0.5);
	// The flag stays on outside the tree, where no frame reaches the node. Re-entering therefore
	// resumes from 0.5 with no new start.
	EXPECT_TRUE(timer->is_processing_internal());
	root->add_child(timer);
	EXPECT_EQ(frames(1, 0.6), 1);
}

TEST_F(TimerTest, VeryShortWaitTimesAreWarnedAbout) {
	timer->set_wait_time(0.04);
	ASSERT_EQ(timer->get_configuration_warnings().size(), 1);
	EXPECT_TRUE(timer->get_configuration_warnings()[0].begins_with("Very low timer wait times (< 0.05 seconds)"));
	// The limit itself is accepted: the comparison is strict.
	timer->set_wait_time(0.05);
	EXPECT_TRUE(timer->get_configuration_warnings().is_empty());
}

TEST_F(TimerTest, AScriptsWarningsComeBeforeTheTimersOwn) {
	WarningScriptInstance *instance = memnew(WarningScriptInstance);
	StubScript *script = memnew(StubScript);
	script->instance_base_type = "Timer";
	instance->script = Ref<Script>(script);
	PackedStringArray from_script;
	from_script.push_back("Set a target first.");
	instance->answer = from_script;
	timer->set_script_instance(instance);
	// Adds the timer's own warning, so that there are two whose order can be compared.
	timer->set_wait_time(0.04);

	const PackedStringArray warnings = timer->get_configuration_warnings();
	ASSERT_EQ(warnings.size(), 2);
	EXPECT_EQ(warnings[0], "Set a target first.");
	EXPECT_TRUE(warnings[1].begins_with("Very low timer wait times"));

	// An answer that is not a list of texts is no warning at all.
	instance->answer = 42;
	// What is left is the timer's warning about 0.04.
	EXPECT_EQ(timer->get_configuration_warnings().size(), 1);
}

TEST_F(TimerTest, ScriptsReachTheTimerByName) {
	List<PropertyInfo> properties;
	// The last argument leaves out inherited properties, so the list below is the class's own, in
	// the order of registration.
	ClassDB::get_property_list("Timer", &properties, true);
	std::vector<std::string> names;
	for (const PropertyInfo &info : properties) {
		names.push_back(info.name.utf8().get_data());
		if (info.name == "paused" || info.name == "time_left") {
			// Both are runtime state: with no usage flags they are neither saved with a scene nor
			// shown in the editor.
			EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_NONE));
		}
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "process_callback", "wait_time", "one_shot", "autostart", "paused", "ignore_time_scale", "time_left" }));
	EXPECT_TRUE(ClassDB::has_signal("Timer", "timeout", true));
	EXPECT_EQ(ClassDB::get_integer_constant_enum("Timer", "TIMER_PROCESS_IDLE", true), StringName("TimerProcessCallback"));
	MethodInfo info;
	ASSERT_TRUE(ClassDB::get_method_info("Timer", "get_timer_process_callback", &info, true));
	// The enum's qualified name travels in class_name, so scripts see the enum type instead of a
	// bare integer.
	EXPECT_EQ(info.return_val.class_name, StringName("Timer.TimerProcessCallback"));

	timer->set("wait_time", 2.0);
	timer->callv("start", Array()); // The default argument keeps the wait time.
	EXPECT_EQ(timer->get("time_left"), Variant(2.0));
	// Assigning the property goes through the setter: the running countdown moves to the physics
	// flag at once.
	timer->set("process_callback", Timer::TIMER_PROCESS_PHYSICS);
	expect_flags(false, true);
	timer->callv("stop", Array());
	EXPECT_EQ(timer->callv("is_stopped", Array()), Variant(true));
}
