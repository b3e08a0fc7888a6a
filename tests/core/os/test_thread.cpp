/*
 * Runs small bodies on real threads and compares what each body saw with what the starting side
 * was told. A body gets a pointer to a struct on the test's stack, so the test has to join before
 * that struct goes away; the join also makes plain fields written by the body readable. Misuse is
 * provoked on purpose and read back from the latest captured report.
 */
#include "core/os/thread.h"

#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {
// Both defaults are wrong answers for a started thread, so a body that never ran fails the checks.
struct SeenByThread {
	Thread::ID caller_id = Thread::UNASSIGNED_ID;
	bool was_main = true;
};

void record_caller(void *p_seen) {
	SeenByThread *seen = static_cast<SeenByThread *>(p_seen);
	seen->caller_id = Thread::get_caller_id();
	seen->was_main = Thread::is_main_thread();
}
} // namespace

TEST(Thread, StartedThreadsCarryFreshIncreasingIds) {
	EXPECT_TRUE(Thread::is_main_thread());
	EXPECT_EQ(Thread::get_caller_id(), Thread::MAIN_ID);

	Thread::ID previous = Thread::MAIN_ID;
	for (int i = 0; i < 3; i++) {
		Thread thread;
		SeenByThread seen;
		const Thread::ID id = thread.start(&record_caller, &seen);
		// Measured against the ID of the round before, so a reused ID fails as well.
		ASSERT_GT(id, previous);
		EXPECT_TRUE(thread.is_started());
		thread.wait_to_finish();
		EXPECT_FALSE(thread.is_started());
		EXPECT_EQ(seen.caller_id, id);
		EXPECT_FALSE(seen.was_main);
		previous = id;
	}
}

TEST(Thread, AJoinedObjectStartsAgainWithANewId) {
	Thread thread;
	SeenByThread seen;
	const Thread::ID first = thread.start(&record_caller, &seen);
	thread.wait_to_finish();
	const Thread::ID second = thread.start(&record_caller, &seen);
	thread.wait_to_finish();
	EXPECT_GT(second, first);
	EXPECT_EQ(seen.caller_id, second);
}

namespace {
struct Gate {
	// Atomic because the test thread writes it while the body spins on it.
	std::atomic<bool> open{ false };
};
void wait_for_gate(void *p_gate) {
	while (!static_cast<Gate *>(p_gate)->open.load()) {
	}
}

struct SelfJoin {
	Thread thread;
};
void join_self(void *p_self) {
	static_cast<SelfJoin *>(p_self)->thread.wait_to_finish();
}
} // namespace

TEST(Thread, MisuseIsReportedAndRefused) {
	ErrorCapture capture;

	Thread idle;
	idle.wait_to_finish();
	EXPECT_EQ(capture.last().error, "Condition \"id == UNASSIGNED_ID\" is true.");
	EXPECT_EQ(capture.last().message, "Attempt of waiting to finish on a thread that was never started.");

	Gate gate;
	Thread running;
	const Thread::ID id = running.start(&wait_for_gate, &gate);
	EXPECT_EQ(running.start(&wait_for_gate, &gate), Thread::UNASSIGNED_ID);
	EXPECT_EQ(capture.last().error, "Condition \"id != UNASSIGNED_ID\" is true. Returning: UNASSIGNED_ID");
	EXPECT_EQ(capture.last().message, "A Thread object has been re-started without wait_to_finish() having been called on it.");
	EXPECT_EQ(running.get_id(), id); // The refused start changed nothing.
	// Has to come before the join, or the body would spin for ever and the join never return.
	gate.open = true;
	running.wait_to_finish();

	SelfJoin self;
	self.thread.start(&join_self, &self);
	// The join returns once the body did, after the thread's own attempt was refused.
	self.thread.wait_to_finish();
	EXPECT_EQ(capture.last().error, "Condition \"id == get_caller_id()\" is true.");
	EXPECT_EQ(capture.last().message, "Threads can't wait to finish on themselves, another thread must wait.");
}
