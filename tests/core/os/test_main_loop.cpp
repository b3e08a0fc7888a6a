/*
 * Drives the main loop base class and checks what it gives scripts and subclasses. A plain
 * instance goes through start, frames and shutdown with neutral answers and no error report. The
 * class registry is then asked for the constants and the signal, and a recording subclass shows
 * that queued notifications arrive in push order.
 */
#include "core/os/main_loop.h"

#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/os/memory.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Receives what the platform layer sends the main loop.
class NotifiedLoop : public MainLoop {
	VXCLASS(NotifiedLoop, MainLoop);

protected:
	void _notification(int p_what) { received.push_back(p_what); }

public:
	std::vector<int> received;
};

} // namespace

TEST(MainLoop, APlainMainLoopRunsNothingAndNeverAsksToStop) {
	ErrorCapture capture;
	MainLoop *loop = memnew(MainLoop);
	loop->initialize();
	// Every frame of a few, as the frame loop drives it; the callbacks' lookups are made once
	// and the answer stays "nothing".
	for (int frame = 0; frame < 3; frame++) {
		loop->prepare_physics_step();
		EXPECT_FALSE(loop->physics_process(1.0 / 60.0));
		loop->end_physics_step();
		EXPECT_FALSE(loop->process(1.0 / 60.0));
	}
	loop->finalize();
	EXPECT_EQ(loop->get_script().get_type(), Variant::NIL);
	EXPECT_EQ(capture.count(), 0u);
	memdelete(loop);
}

TEST(MainLoop, ScriptsSeeTheNotificationsAndThePermissionSignal) {
	// Registration comes first because the lookups below find the class by its name.
	ClassDB::register_class<MainLoop>();
	Object *created = ClassDB::instantiate("MainLoop");
	ASSERT_NE(Object::cast_to<MainLoop>(created), nullptr);
	memdelete(created);

	List<String> constants;
	ClassDB::get_integer_constant_list("MainLoop", &constants, true);
	// The order matters: an entry's position gives its value. The first is 2009 + 0, and
	// NOTIFICATION_APPLICATION_FOCUS_OUT at index 8 is 2017.
	const char *const names[] = {
		"NOTIFICATION_OS_MEMORY_WARNING",
		"NOTIFICATION_TRANSLATION_CHANGED",
		"NOTIFICATION_WM_ABOUT",
		"NOTIFICATION_CRASH",
		"NOTIFICATION_OS_IME_UPDATE",
		"NOTIFICATION_APPLICATION_RESUMED",
		"NOTIFICATION_APPLICATION_PAUSED",
		"NOTIFICATION_APPLICATION_FOCUS_IN",
		"NOTIFICATION_APPLICATION_FOCUS_OUT",
		"NOTIFICATION_TEXT_SERVER_CHANGED",
	};
	// A fatal check, so that the loop can't index past the ten names.
	ASSERT_EQ(constants.size(), 10);
	int index = 0;
	for (const String &name : constants) {
		EXPECT_EQ(name, String(names[index]));
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("MainLoop", StringName(name), &found), 2009 + index);
		EXPECT_TRUE(found);
		// An empty name means that the constant belongs to no enum.
		EXPECT_EQ(ClassDB::get_integer_constant_enum("MainLoop", StringName(name), true), StringName());
		index++;
	}

	MethodInfo signal;
	ASSERT_TRUE(ClassDB::get_signal("MainLoop", "on_request_permissions_result", &signal));
	ASSERT_EQ(signal.arguments.size(), 2);
	const PropertyInfo &permission = signal.arguments.front()->get();
	const PropertyInfo &granted = signal.arguments.back()->get();
	EXPECT_EQ(permission.name, "permission");
	EXPECT_EQ(permission.type, Variant::STRING);
	EXPECT_EQ(granted.name, "granted");
	EXPECT_EQ(granted.type, Variant::BOOL);

	// Nothing callable of its own: the callbacks are not described either.
	List<MethodInfo> methods;
	ClassDB::get_method_list("MainLoop", &methods, true);
	EXPECT_EQ(methods.size(), 0);
}

TEST(MainLoop, NotificationsArriveThroughTheQueue) {
	// Delivered through the deferred-call queue, as a server on another thread sends them.
	NotifiedLoop *loop = memnew(NotifiedLoop);
	// Drops anything received during construction, so the comparison at the end sees only the two
	// queued values.
	loop->received.clear();
	CallQueue queue;
	ASSERT_EQ(queue.push_notification(loop, MainLoop::NOTIFICATION_APPLICATION_FOCUS_OUT), OK);
	ASSERT_EQ(queue.push_notification(loop, MainLoop::NOTIFICATION_OS_MEMORY_WARNING), OK);
	EXPECT_EQ(queue.flush(), OK);
	// The larger value comes first because it was pushed first: the queue keeps push order and
	// doesn't sort.
	EXPECT_EQ(loop->received, (std::vector<int>{ 2017, 2009 }));
	memdelete(loop);
}
