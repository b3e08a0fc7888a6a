#include "core/os/main_loop.h"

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
		loop->before_physics_step();
		EXPECT_FALSE(loop->physics_process(1.0 / 60.0));
		loop->after_physics_step();
		EXPECT_FALSE(loop->process(1.0 / 60.0));
	}
	loop->finalize();
	EXPECT_EQ(loop->get_script().get_type(), Variant::NIL);
	EXPECT_EQ(capture.count(), 0u);
	memdelete(loop);
}

TEST(MainLoop, ApplicationNotificationsKeepTheirNumbers) {
	// The platform layer and the servers send these numbers; scripts see the same ones.
	const int numbers[] = {
		MainLoop::NOTIFICATION_OS_MEMORY_WARNING,
		MainLoop::NOTIFICATION_TRANSLATION_CHANGED,
		MainLoop::NOTIFICATION_WM_ABOUT,
		MainLoop::NOTIFICATION_CRASH,
		MainLoop::NOTIFICATION_OS_IME_UPDATE,
		MainLoop::NOTIFICATION_APPLICATION_RESUMED,
		MainLoop::NOTIFICATION_APPLICATION_PAUSED,
		MainLoop::NOTIFICATION_APPLICATION_FOCUS_IN,
		MainLoop::NOTIFICATION_APPLICATION_FOCUS_OUT,
		MainLoop::NOTIFICATION_TEXT_SERVER_CHANGED,
	};
	for (int i = 0; i < 10; i++) {
		EXPECT_EQ(numbers[i], 2009 + i);
	}

	// Delivered through the deferred-call queue, as a server on another thread sends them.
	NotifiedLoop *loop = memnew(NotifiedLoop);
	loop->received.clear();
	CallQueue queue;
	ASSERT_EQ(queue.push_notification(loop, MainLoop::NOTIFICATION_APPLICATION_FOCUS_OUT), OK);
	ASSERT_EQ(queue.push_notification(loop, MainLoop::NOTIFICATION_OS_MEMORY_WARNING), OK);
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(loop->received, (std::vector<int>{ 2017, 2009 }));
	memdelete(loop);
}
