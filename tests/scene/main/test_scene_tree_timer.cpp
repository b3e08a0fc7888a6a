// SceneTreeTimer and the tree's list of them: which passes count a timer down, when it
// fires and leaves, and what its holder sees afterwards.

#include "scene/main/scene_tree_timer.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "scene/main/scene_tree_timer_list.h"
#include "scene/register_scene_types.h"

#include <gtest/gtest.h>

namespace {
// Counts timeouts; can act on the list from inside a handler.
class TreeTimerListener : public Object {
	VXCLASS(TreeTimerListener, Object);

public:
	int32_t count = 0;
	SceneTreeTimerList *list = nullptr;
	void (*on_timeout)(TreeTimerListener *) = nullptr;

	void on_signal() {
		count++;
		if (on_timeout != nullptr) {
			on_timeout(this);
		}
	}
	void listen(const Ref<SceneTreeTimer> &p_timer) {
		p_timer->connect("timeout", Callable(memnew(CallableCustomMethodPointer<TreeTimerListener, void>(this, &TreeTimerListener::on_signal))));
	}
};

class SceneTreeTimerTest : public testing::Test {
protected:
	SceneTreeTimerList list;
	TreeTimerListener *listener = nullptr;

	void SetUp() override {
		register_scene_types();
		listener = memnew(TreeTimerListener);
		listener->list = &list;
	}
	void TearDown() override {
		list.clear();
		memdelete(listener);
	}

	Ref<SceneTreeTimer> make(double p_time, bool p_while_paused = true, bool p_physics = false, bool p_unscaled = false) {
		Ref<SceneTreeTimer> timer = list.create_timer(p_time, p_while_paused, p_physics, p_unscaled);
		listener->listen(timer);
		return timer;
	}
	void frame(double p_delta, bool p_paused = false, double p_unscaled = 1.0) { list.update(false, p_delta, p_unscaled, p_paused); }
	void physics(double p_delta, bool p_paused = false, double p_unscaled = 1.0) { list.update(true, p_delta, p_unscaled, p_paused); }
};
} // namespace

TEST_F(SceneTreeTimerTest, ATimerFiresOnceWhenItsTimeIsUpAndLeavesTheList) {
	const Ref<SceneTreeTimer> timer = make(1.0);
	frame(0.5);
	EXPECT_EQ(timer->get_time_left(), 0.5);
	EXPECT_EQ(listener->count, 0);
	frame(0.75);
	EXPECT_EQ(listener->count, 1);
	EXPECT_FALSE(list.has(timer));
	// The overshoot is hidden from the holder, and nothing counts the timer any more.
	EXPECT_EQ(timer->get_time_left(), 0.0);
	EXPECT_EQ(timer->get_raw_time_left(), -0.25);
	timer->set_time_left(1.0);
	frame(5.0);
	EXPECT_EQ(listener->count, 1);
	EXPECT_EQ(timer->get_time_left(), 1.0);

	// Time 0 or below fires at the first update; exactly 0 left fires too.
	for (const double time : { 0.0, -2.0, 0.25 }) {
		SCOPED_TRACE(time);
		listener->count = 0;
		make(time);
		frame(0.25);
		EXPECT_EQ(listener->count, 1);
		EXPECT_EQ(list.size(), 0);
	}
}

TEST_F(SceneTreeTimerTest, SettingTheTimeLeftRestartsOrEndsAWaitingTimer) {
	const Ref<SceneTreeTimer> restarted = make(1.0);
	const Ref<SceneTreeTimer> ended = make(1.0);
	frame(0.75);
	restarted->set_time_left(5.0);
	ended->set_time_left(-1.0);
	EXPECT_EQ(ended->get_time_left(), 0.0);
	frame(0.5);
	EXPECT_EQ(listener->count, 1);
	EXPECT_FALSE(list.has(ended));
	EXPECT_EQ(restarted->get_time_left(), 4.5);
}

TEST_F(SceneTreeTimerTest, PassKindPauseAndTimeScaleDecideWhatCounts) {
	const Ref<SceneTreeTimer> frames = make(1.0);
	const Ref<SceneTreeTimer> physics_only = make(1.0, true, true);
	const Ref<SceneTreeTimer> pausable = make(1.0, false);
	const Ref<SceneTreeTimer> unscaled = make(1.0, true, false, true);
	const Ref<SceneTreeTimer> unscaled_physics = make(1.0, true, true, true);

	frame(0.25, false, 0.5);
	EXPECT_EQ(frames->get_time_left(), 0.75);
	EXPECT_EQ(physics_only->get_time_left(), 1.0);
	EXPECT_EQ(pausable->get_time_left(), 0.75);
	EXPECT_EQ(unscaled->get_time_left(), 0.5);
	EXPECT_EQ(unscaled_physics->get_time_left(), 1.0);

	physics(0.125, true, 0.5);
	EXPECT_EQ(frames->get_time_left(), 0.75);
	EXPECT_EQ(physics_only->get_time_left(), 0.875);
	EXPECT_EQ(unscaled_physics->get_time_left(), 0.5); // The frame's unscaled step, per physics pass.

	frame(0.25, true, 0.25);
	EXPECT_EQ(pausable->get_time_left(), 0.75); // Kept while paused.
	EXPECT_EQ(frames->get_time_left(), 0.5);
	EXPECT_EQ(unscaled->get_time_left(), 0.25);
	EXPECT_EQ(listener->count, 0);
}

TEST_F(SceneTreeTimerTest, HandlersMayCreateTimersAndClearTheListSafely) {
	make(0.5);
	make(0.5);
	// A timer made in a handler is first counted in the next pass.
	listener->on_timeout = [](TreeTimerListener *p_listener) {
		p_listener->on_timeout = nullptr;
		p_listener->listen(p_listener->list->create_timer(0.0));
	};
	frame(1.0);
	EXPECT_EQ(listener->count, 2);
	EXPECT_EQ(list.size(), 1);
	frame(1.0);
	EXPECT_EQ(listener->count, 3);

	// The tree finishing inside a handler: the rest of the walk is dropped, silently.
	make(0.5);
	make(0.5);
	listener->count = 0;
	listener->on_timeout = [](TreeTimerListener *p_listener) { p_listener->list->clear(); };
	frame(1.0);
	EXPECT_EQ(listener->count, 1);
	EXPECT_EQ(list.size(), 0);
	listener->on_timeout = nullptr;

	// A pass run from inside a handler leaves the timers to the outer pass.
	const Ref<SceneTreeTimer> other = make(2.0);
	make(0.5);
	listener->count = 0;
	listener->on_timeout = [](TreeTimerListener *p_listener) { p_listener->list->update(false, 10.0, 10.0, false); };
	frame(1.0);
	EXPECT_EQ(other->get_time_left(), 1.0);
	listener->on_timeout = nullptr;
}

TEST_F(SceneTreeTimerTest, DroppedConnectionsLeaveTheCountdownRunning) {
	const Ref<SceneTreeTimer> timer = make(0.5);
	timer->disconnect_all();
	EXPECT_FALSE(timer->has_connections("timeout"));
	frame(1.0);
	EXPECT_EQ(listener->count, 0);
	EXPECT_EQ(list.size(), 0);

	// Scripts see the time left and the signal.
	EXPECT_EQ(ClassDB::get_property_setter("SceneTreeTimer", "time_left"), StringName("set_time_left"));
	EXPECT_TRUE(ClassDB::has_signal("SceneTreeTimer", "timeout", true));
	timer->set("time_left", -3.0);
	EXPECT_EQ(timer->get("time_left"), Variant(0.0));
}
