// What one frame and one physics step of the tree run, in which order, and what they
// answer: callbacks before the deferred work they cause, the pending scene change before the
// timers, deletions last; the frame count; quit and the exit code.

#include "core/config/engine.h"
#include "core/os/os.h"
#include "tests/scene/main/scene_tree_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <thread>

namespace {
// Logs the tree's frame signals and timer timeouts into the test's log.
class FrameLogger : public Object {
	VXCLASS(FrameLogger, Object);

public:
	std::vector<std::string> *log = nullptr;
	void on_process_frame() { log->push_back("process_frame"); }
	void on_physics_frame() { log->push_back("physics_frame"); }
	void on_timeout() { log->push_back("timeout"); }
	void on_deferred() { log->push_back("deferred"); }

	void listen(Object *p_emitter, const char *p_signal, void (FrameLogger::*p_method)()) {
		p_emitter->connect(p_signal, Callable(memnew(CallableCustomMethodPointer<FrameLogger, void>(this, p_method))));
	}
	Callable callable(void (FrameLogger::*p_method)()) {
		return Callable(memnew(CallableCustomMethodPointer<FrameLogger, void>(this, p_method)));
	}
};

class SceneTreeFramesTest : public SceneTreeFixture {
protected:
	FrameLogger *logger = nullptr;

	void SetUp() override {
		SceneTreeFixture::SetUp();
		logger = memnew(FrameLogger);
		logger->log = &log;
		logger->listen(tree, "process_frame", &FrameLogger::on_process_frame);
		logger->listen(tree, "physics_frame", &FrameLogger::on_physics_frame);
	}
	void TearDown() override {
		SceneTreeFixture::TearDown();
		memdelete(logger);
	}
};
} // namespace

// Each pass: its signal, the callbacks, the unique group calls, the deferred calls, the
// pending scene, the timers of its kind, then the deletions the callbacks asked for.
TEST_F(SceneTreeFramesTest, APassRunsCallbacksThenDeferredWorkThenTimersThenDeletions) {
	for (const bool physics : { false, true }) {
		SCOPED_TRACE(physics ? "physics step" : "frame");
		log.clear();
		GroupProbeNode *member = probe("M", root, "g");
		GroupProbeNode *victim = probe("V", root);
		GroupProbeNode *worker = probe("W", root);
		physics ? worker->set_physics_process(true) : worker->set_process(true);
		Node *scene = make("S");
		FrameLogger *fl = logger;
		SceneTree *t = tree;
		worker->on_notification = [fl, t, victim, scene, physics](GroupProbeNode *p_self, int p_what) {
			if (p_what != (physics ? Node::NOTIFICATION_PHYSICS_PROCESS : Node::NOTIFICATION_PROCESS)) {
				return;
			}
			victim->queue_free();
			MessageQueue::get_singleton()->push_callable(fl->callable(&FrameLogger::on_deferred));
			t->call_group_flags(SceneTree::GROUP_CALL_DEFERRED | SceneTree::GROUP_CALL_UNIQUE, "g", "mark", "unique");
			if (!physics) {
				t->change_scene_to_node(scene);
			}
			p_self->on_notification = nullptr;
		};
		// Made before the pass: it fires in it; one of the other kind does not.
		logger->listen(tree->create_timer(0.0, true, physics).ptr(), "timeout", &FrameLogger::on_timeout);
		const Ref<SceneTreeTimer> other = tree->create_timer(0.0, true, !physics);
		log.clear();
		const int64_t frames_before = tree->get_frame();
		physics ? tree->physics_process(0.1) : tree->process(0.1);
		const std::vector<std::string> expected_frame{ "process_frame", "W:process", "M:mark(unique)", "deferred", "timeout", "V:freed" };
		const std::vector<std::string> expected_physics{ "physics_frame", "W:physics", "M:mark(unique)", "deferred", "timeout", "V:freed" };
		EXPECT_EQ(log, physics ? expected_physics : expected_frame);
		EXPECT_EQ(tree->get_timer_count(), 1);
		if (!physics) {
			EXPECT_EQ(tree->get_current_scene(), scene);
			EXPECT_TRUE(scene->is_inside_tree());
		} else {
			memdelete(scene);
		}
		// Only physics steps count as frames.
		EXPECT_EQ(tree->get_frame() - frames_before, physics ? 1 : 0);
		// The timer of the other kind fires in its own pass.
		physics ? tree->process(0.1) : tree->physics_process(0.1);
		EXPECT_EQ(tree->get_timer_count(), 0);
		memdelete(member);
		memdelete(worker);
		if (!physics) {
			memdelete(scene);
		}
	}
}

namespace {
std::vector<std::string> *scene_tree_idle_log = nullptr;
void scene_tree_idle_callback() {
	if (scene_tree_idle_log != nullptr) {
		scene_tree_idle_log->push_back("idle");
	}
}
} // namespace

// The process-wide idle callbacks close every pass, after the deletions.
TEST_F(SceneTreeFramesTest, IdleCallbacksRunLastInEveryPass) {
	static bool added = false;
	if (!added) {
		SceneTree::add_idle_callback(&scene_tree_idle_callback);
		added = true;
	}
	scene_tree_idle_log = &log;
	probe("V", root)->queue_free();
	tree->physics_process(0.016);
	tree->process(0.016);
	scene_tree_idle_log = nullptr;
	EXPECT_EQ(log, (std::vector<std::string>{ "physics_frame", "V:freed", "idle", "process_frame", "idle" }));
}

// Objects queued while the queue is flushed (by the destructors of the objects being freed)
// are freed by the same flush; an id queued twice is freed once.
TEST_F(SceneTreeFramesTest, TheDeletionFlushFreesWhatItsDeletionsQueueAndSkipsTheGone) {
	GroupProbeNode *a = probe("A", root);
	GroupProbeNode *b = probe("B", root);
	a->on_notification = [b](GroupProbeNode *, int p_what) {
		if (p_what == Object::NOTIFICATION_PREDELETE) {
			b->queue_free();
		}
	};
	a->queue_free();
	a->queue_free();
	EXPECT_TRUE(a->is_queued_for_deletion());
	EXPECT_EQ(tree->get_queued_delete_count(), 2);
	tree->process(0.016);
	EXPECT_EQ(log, (std::vector<std::string>{ "process_frame", "A:freed", "B:freed" }));
	EXPECT_EQ(tree->get_queued_delete_count(), 0);
	EXPECT_EQ(root->get_child_count(), 0);
}

// Timers follow the pause and the time scale: a timer that does not run while paused waits;
// one that ignores the time scale counts with the frame's unscaled step.
TEST_F(SceneTreeFramesTest, TimersFollowPauseAndTimeScale) {
	const Ref<SceneTreeTimer> pausable = tree->create_timer(1.0, false);
	const Ref<SceneTreeTimer> always = tree->create_timer(1.0);
	const Ref<SceneTreeTimer> unscaled = tree->create_timer(1.0, true, false, true);
	Engine *engine = Engine::get_singleton() == nullptr ? memnew(Engine) : nullptr;
	Engine::get_singleton()->set_process_step(0.5);
	tree->set_pause(true);
	tree->process(0.25);
	EXPECT_DOUBLE_EQ(pausable->get_time_left(), 1.0);
	EXPECT_DOUBLE_EQ(always->get_time_left(), 0.75);
	EXPECT_DOUBLE_EQ(unscaled->get_time_left(), 0.5);
	tree->set_pause(false);
	tree->process(0.25);
	EXPECT_DOUBLE_EQ(pausable->get_time_left(), 0.75);
	Engine::get_singleton()->set_process_step(0.0);
	if (engine != nullptr) {
		memdelete(engine);
	}
}

TEST_F(SceneTreeFramesTest, QuitSetsTheExitCodeAndEndsTheLoop) {
	const int32_t old_code = OS::get_singleton()->get_exit_code();
	EXPECT_FALSE(tree->process(0.016));
	// A close request of the root counts only when the tree accepts it, and never sets a code.
	tree->set_auto_accept_quit(false);
	tree->_on_root_close_requested();
	EXPECT_FALSE(tree->physics_process(0.016));
	tree->quit(3);
	EXPECT_EQ(OS::get_singleton()->get_exit_code(), 3);
	EXPECT_TRUE(tree->physics_process(0.016));
	EXPECT_TRUE(tree->process(0.016));
	OS::get_singleton()->set_exit_code(old_code);

	SceneTree *other = memnew(SceneTree);
	other->_on_root_close_requested();
	EXPECT_TRUE(other->process(0.016));
	EXPECT_EQ(OS::get_singleton()->get_exit_code(), old_code);
	memdelete(other);
}

// Pausing reaches the nodes once per change; a node that always processes hears nothing.
TEST_F(SceneTreeFramesTest, PauseNotifiesOnlyNodesWhoseProcessingChanges) {
	RecordingNode *pausable = make<RecordingNode>("P", root);
	RecordingNode *always = make<RecordingNode>("A", root);
	always->set_process_mode(Node::PROCESS_MODE_ALWAYS);
	std::vector<std::string> pause_log;
	pausable->log = &pause_log;
	always->log = &pause_log;
	tree->set_pause(true);
	tree->set_pause(true);
	tree->set_pause(false);
	EXPECT_EQ(node_log_filter(pause_log, { "PAUSED", "UNPAUSED" }), (std::vector<std::string>{ "P:PAUSED", "P:UNPAUSED" }));
	{
		ErrorCapture capture;
		SceneTree *t = tree;
		std::thread worker([t]() { t->set_pause(true); });
		worker.join();
		EXPECT_FALSE(tree->is_paused());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports()[0].message, "Pause can only be set from the main thread.");
	}
	memdelete(pausable);
	memdelete(always);
}

// The tree's own root: made at construction, entered by initialize, gone after finalize
// with the timers forgotten.
TEST(SceneTreeLifeTest, InitializeAttachesTheTreesRootAndFinalizeFreesIt) {
	register_scene_types();
	set_current_thread_safe_for_nodes(true);
	SceneTree *first = memnew(SceneTree);
	SceneTree *second = memnew(SceneTree);
	EXPECT_EQ(SceneTree::get_singleton(), first);
	Node *own_root = first->get_root();
	ASSERT_NE(own_root, nullptr);
	EXPECT_EQ(String(own_root->get_name()), "root");
	EXPECT_FALSE(own_root->is_inside_tree());
	first->initialize();
	EXPECT_TRUE(own_root->is_inside_tree());
	EXPECT_EQ(first->get_node_count(), 1);
	const ObjectID root_id = own_root->get_instance_id();
	const Ref<SceneTreeTimer> timer = first->create_timer(5.0);
	first->finalize();
	EXPECT_EQ(first->get_root(), nullptr);
	EXPECT_EQ(ObjectDB::get_instance(root_id), nullptr);
	EXPECT_EQ(first->get_timer_count(), 0);
	{
		ErrorCapture capture;
		first->initialize();
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports()[0].error, "Parameter \"root\" is null.");
	}
	memdelete(second);
	EXPECT_EQ(SceneTree::get_singleton(), first);
	memdelete(first);
	EXPECT_EQ(SceneTree::get_singleton(), nullptr);
}

// The application notifications reach every node, parents first; others stay with the tree.
TEST_F(SceneTreeFramesTest, ApplicationNotificationsReachTheWholeTree) {
	GroupProbeNode *parent = probe("P", root);
	GroupProbeNode *child = probe("C", parent);
	std::vector<std::string> heard;
	const auto listen = [&heard](GroupProbeNode *p_node, int p_what) {
		if (p_what >= MainLoop::NOTIFICATION_OS_MEMORY_WARNING && p_what <= MainLoop::NOTIFICATION_TEXT_SERVER_CHANGED) {
			heard.push_back(std::string(String(p_node->get_name()).utf8().get_data()) + ":" + std::to_string(p_what));
		}
	};
	parent->on_notification = listen;
	child->on_notification = listen;
	tree->notification(MainLoop::NOTIFICATION_APPLICATION_FOCUS_IN);
	tree->notification(MainLoop::NOTIFICATION_TEXT_SERVER_CHANGED);
	EXPECT_EQ(heard, (std::vector<std::string>{ "P:2016", "C:2016" }));
	memdelete(parent);
}
