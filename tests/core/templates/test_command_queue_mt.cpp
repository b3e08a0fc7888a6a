#include "core/templates/command_queue_mt.h"

#include "core/object/worker_thread_pool.h"
#include "core/os/semaphore.h"
#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

// The queue's target in these tests is a recorder that no lock guards: only the flushing
// thread may touch it, which is the queue's whole promise (ThreadSanitizer runs of this file
// check it). Producers read what it recorded only after a waiting push or sync returned.

struct CommandQueueMTTestAccess {
	static uint32_t size(CommandQueueMT &p_queue) {
		MutexLock lock(p_queue.mutex);
		return p_queue.buffer.size();
	}
	static uint32_t capacity(CommandQueueMT &p_queue) {
		MutexLock lock(p_queue.mutex);
		return p_queue.buffer.get_capacity();
	}
	static bool pending(CommandQueueMT &p_queue) { return p_queue.pending.load(); }
	static uint64_t read_position(CommandQueueMT &p_queue) { return p_queue.read_position.load(); }
	static uint32_t waiters(CommandQueueMT &p_queue) {
		MutexLock lock(p_queue.mutex);
		return p_queue.sync_waiters;
	}
	// Both sync counters are zero: nothing requested or completed since the last reset.
	static bool counters_reset(CommandQueueMT &p_queue) {
		MutexLock lock(p_queue.mutex);
		return p_queue.syncs_requested == 0 && p_queue.syncs_completed == 0;
	}
};

namespace {

typedef CommandQueueMTTestAccess QueueAccess;

// A record of about 1 KiB, to make the buffer grow.
struct QueuePadding {
	uint64_t words[127] = {};
};

struct QueueRecorder {
	struct Call {
		int source;
		int sequence;
	};
	std::vector<Call> calls;
	CommandQueueMT *queue = nullptr; // For commands that flush or push themselves.
	int flushes = 0;				 // Flushes the pump loop finished, counted by the pump.
	std::vector<int> flush_of_call;	 // The value of `flushes` when each call was recorded.
	long held_use_count = 0;

	void record(int p_source, int p_sequence) {
		calls.push_back({ p_source, p_sequence });
		flush_of_call.push_back(flushes);
	}
	void record_padded(int p_source, int p_sequence, const QueuePadding &p_padding) {
		record(p_source, p_sequence + int(p_padding.words[0]));
	}
	int twice(int p_value) const { return p_value * 2; }
	String join(const String &p_a, const String &p_b) { return p_a + p_b; }
	void fill(int p_count, std::vector<int> *r_list) {
		for (int i = 0; i < p_count; i++) {
			r_list->push_back(i);
		}
	}
	void hold(std::shared_ptr<int> p_value) { held_use_count = p_value.use_count(); }
	void flush_inside() {
		record(-1, int(calls.size()));
		queue->flush_all(); // Returns at once: this thread is inside a flush already.
		record(-2, int(calls.size()));
	}
};

// A worker pool for the length of a scope, shut down the way the engine does.
class QueuePool {
	WorkerThreadPool *pool;

public:
	explicit QueuePool(int p_threads) :
		pool(memnew(WorkerThreadPool)) { pool->init(p_threads); }
	~QueuePool() {
		pool->leave_script_languages();
		memdelete(pool);
	}
	QueuePool(const QueuePool &) = delete;
	QueuePool &operator=(const QueuePool &) = delete;
	WorkerThreadPool *operator->() const { return pool; }
};

// A server thread that flushes until told to stop, then flushes once more.
class QueueServerThread {
	std::atomic<bool> stop{ false };
	std::thread thread;

public:
	explicit QueueServerThread(CommandQueueMT &p_queue) :
		thread([this, &p_queue] {
			while (!stop.load()) {
				p_queue.flush_if_pending();
				std::this_thread::yield();
			}
			p_queue.flush_all();
		}) {}
	~QueueServerThread() { finish(); }
	void finish() {
		if (thread.joinable()) {
			stop = true;
			thread.join();
		}
	}
};

} // namespace

// --- One thread -----------------------------------------------------------------------------

TEST(CommandQueueMT, RunsRecordedCallsInOrderOnlyWhenFlushed) {
	CommandQueueMT queue;
	QueueRecorder recorder;
	EXPECT_EQ(QueueAccess::capacity(queue), 65536u);

	queue.flush_all(); // Empty: nothing runs, nothing changes.
	queue.flush_if_pending();
	EXPECT_FALSE(QueueAccess::pending(queue));
	EXPECT_EQ(QueueAccess::size(queue), 0u);

	for (int i = 0; i < 3; i++) {
		queue.push(&recorder, &QueueRecorder::record, 0, i);
	}
	queue.push(&recorder, &QueueRecorder::record, 1, 0);
	EXPECT_TRUE(recorder.calls.empty());
	EXPECT_TRUE(QueueAccess::pending(queue));
	// Each record is an 8-byte size and the command, padded to 8 bytes.
	EXPECT_EQ(QueueAccess::size(queue) % 8, 0u);
	EXPECT_GT(QueueAccess::size(queue), 4 * 8u);

	queue.flush_if_pending();
	ASSERT_EQ(recorder.calls.size(), 4u);
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(recorder.calls[i].source, 0);
		EXPECT_EQ(recorder.calls[i].sequence, i);
	}
	EXPECT_EQ(recorder.calls[3].source, 1);
	EXPECT_FALSE(QueueAccess::pending(queue));
	EXPECT_EQ(QueueAccess::size(queue), 0u);
	EXPECT_EQ(QueueAccess::read_position(queue), 0u);
	EXPECT_EQ(QueueAccess::capacity(queue), 65536u);
}

TEST(CommandQueueMT, GrowsByPowersOfTwoAndKeepsItsCapacityAfterAFlush) {
	CommandQueueMT queue;
	QueueRecorder recorder;
	QueuePadding padding;
	int pushed = 0;
	while (QueueAccess::size(queue) <= 65536) {
		queue.push(&recorder, &QueueRecorder::record_padded, 0, pushed++, padding);
	}
	EXPECT_EQ(QueueAccess::capacity(queue), 131072u);
	while (QueueAccess::size(queue) <= 131072) {
		queue.push(&recorder, &QueueRecorder::record_padded, 0, pushed++, padding);
	}
	EXPECT_EQ(QueueAccess::capacity(queue), 262144u);

	queue.flush_all();
	ASSERT_EQ(int(recorder.calls.size()), pushed);
	for (int i = 0; i < pushed; i++) {
		ASSERT_EQ(recorder.calls[i].sequence, i);
	}
	EXPECT_EQ(QueueAccess::size(queue), 0u);
	EXPECT_EQ(QueueAccess::capacity(queue), 262144u);
}

TEST(CommandQueueMT, ARecordHoldsItsArgumentsUntilItIsDestroyed) {
	QueueRecorder recorder;
	{
		CommandQueueMT queue;
		std::shared_ptr<int> value = std::make_shared<int>(7);
		std::weak_ptr<int> watch = value;
		queue.push(&recorder, &QueueRecorder::hold, value);
		value.reset(); // The pusher lets go at once; the record keeps its own copy.
		EXPECT_FALSE(watch.expired());
		queue.flush_all();
		EXPECT_EQ(recorder.held_use_count, 1); // Moved into the call, not copied again.
		EXPECT_TRUE(watch.expired());

		// Arguments are converted to the method's parameter types when pushed.
		const char *first = "a";
		queue.push(&recorder, &QueueRecorder::join, first, String("b"));
		queue.flush_all();
	}
	{
		// A queue destroyed with records in it runs none of them, but releases what they hold.
		std::shared_ptr<int> value = std::make_shared<int>(8);
		std::weak_ptr<int> watch = value;
		{
			CommandQueueMT queue;
			queue.push(&recorder, &QueueRecorder::hold, std::move(value));
			queue.push(&recorder, &QueueRecorder::record, 9, 9);
		}
		EXPECT_TRUE(watch.expired());
		EXPECT_EQ(recorder.held_use_count, 1); // Only the first push's call ever ran.
		EXPECT_TRUE(recorder.calls.empty());
	}
}

TEST(CommandQueueMT, AFlushFromInsideARunningCommandReturnsAtOnce) {
	CommandQueueMT queue;
	QueueRecorder recorder;
	recorder.queue = &queue;
	queue.push(&recorder, &QueueRecorder::record, 0, 0);
	queue.push(&recorder, &QueueRecorder::flush_inside);
	queue.push(&recorder, &QueueRecorder::record, 0, 1);
	queue.flush_all();

	ASSERT_EQ(recorder.calls.size(), 4u);
	EXPECT_EQ(recorder.calls[1].source, -1);
	EXPECT_EQ(recorder.calls[2].source, -2); // The nested flush ran nothing in between.
	EXPECT_EQ(recorder.calls[2].sequence, 2);
	EXPECT_EQ(recorder.calls[3].source, 0); // The outer flush went on.
	EXPECT_EQ(recorder.calls[3].sequence, 1);
	EXPECT_EQ(QueueAccess::size(queue), 0u);
}

// --- Several threads ------------------------------------------------------------------------

TEST(CommandQueueMT, ManyPushersKeepEachThreadsOrder) {
	constexpr int PUSHERS = 4;
	constexpr int PUSHES = 3000;
	CommandQueueMT queue;
	QueueRecorder recorder;
	{
		QueueServerThread server(queue);
		std::vector<std::thread> pushers;
		for (int source = 0; source < PUSHERS; source++) {
			pushers.emplace_back([&queue, &recorder, source] {
				for (int i = 0; i < PUSHES; i++) {
					queue.push(&recorder, &QueueRecorder::record, source, i);
				}
			});
		}
		for (std::thread &pusher : pushers) {
			pusher.join();
		}
		server.finish();
	}
	ASSERT_EQ(recorder.calls.size(), size_t(PUSHERS * PUSHES));
	int next[PUSHERS] = {};
	for (const QueueRecorder::Call &call : recorder.calls) {
		ASSERT_EQ(call.sequence, next[call.source]) << "pusher " << call.source;
		next[call.source]++;
	}
}

TEST(CommandQueueMT, WaitingPushersReturnOnlyOnceTheirOwnCommandRan) {
	constexpr int WAITERS = 4;
	constexpr int ROUNDS = 300;
	CommandQueueMT queue;
	QueueRecorder recorder;
	std::atomic<int> wrong{ 0 };
	{
		QueueServerThread server(queue);
		std::vector<std::thread> waiters;
		for (int source = 0; source < WAITERS; source++) {
			waiters.emplace_back([&, source] {
				for (int i = 0; i < ROUNDS; i++) {
					int result = -1;
					queue.push_and_ret(&recorder, &QueueRecorder::twice, &result, source * ROUNDS + i);
					if (result != 2 * (source * ROUNDS + i)) {
						wrong++;
					}
					String text;
					queue.push_and_ret(&recorder, &QueueRecorder::join, &text, String::num_int64(source), "-");
					if (text != String::num_int64(source) + "-") {
						wrong++;
					}
					std::vector<int> list; // An out-list: filled before the push returns.
					queue.push_and_sync(&recorder, &QueueRecorder::fill, i % 5, &list);
					if (int(list.size()) != i % 5) {
						wrong++;
					}
				}
			});
		}
		for (std::thread &waiter : waiters) {
			waiter.join();
		}
		server.finish();
	}
	EXPECT_EQ(wrong, 0);
	// The last waiter left: the counters were reset and will not overflow over a long run.
	EXPECT_EQ(QueueAccess::waiters(queue), 0u);
	EXPECT_TRUE(QueueAccess::counters_reset(queue));
}

TEST(CommandQueueMT, SyncWaitsForTheNextFlushEvenWhenNothingIsQueued) {
	CommandQueueMT queue;
	QueueRecorder recorder;
	std::atomic<bool> returned{ false };
	std::thread waiter([&] {
		queue.push(&recorder, &QueueRecorder::record, 0, 0);
		queue.sync(); // Everything pushed before it has run once it returns.
		if (recorder.calls.size() == 1) {
			returned = true;
		}
	});
	while (QueueAccess::waiters(queue) == 0) {
		std::this_thread::yield();
	}
	EXPECT_FALSE(returned);
	queue.flush_all();
	waiter.join();
	EXPECT_TRUE(returned);
	EXPECT_TRUE(QueueAccess::counters_reset(queue));

	// Already empty: the sync is still only released by a flush.
	returned = false;
	std::thread empty_waiter([&] {
		queue.sync();
		returned = true;
	});
	while (QueueAccess::waiters(queue) == 0) {
		std::this_thread::yield();
	}
	EXPECT_FALSE(returned);
	queue.flush_all();
	empty_waiter.join();
	EXPECT_TRUE(returned);
}

// --- The pump task: a server loop on the worker pool ------------------------------------------

namespace {

// The server loop of an owner that runs on the worker pool: sleep in the pool's yield until a
// push ends it, then flush; a command sets `exit`.
struct QueuePump {
	CommandQueueMT queue;
	QueueRecorder recorder;
	bool exit = false; // Written and read by the pump thread only.
	std::atomic<int> pushes_from_pool{ 0 };
	std::atomic<bool> pusher_started{ false };

	void loop() {
		while (!exit) {
			WorkerThreadPool::get_singleton()->yield();
			queue.flush_all();
			recorder.flushes++;
		}
	}
	void request_exit() { exit = true; }

	// Waits on pool work that pushes to this queue: the queue's mutex is lent to the pool for
	// the wait, and enough is pushed that the buffer moves while this record runs.
	void wait_for_pushing_task() {
		recorder.record(2, 0);
		auto pusher = [](void *p_self) {
			QueuePump *self = static_cast<QueuePump *>(p_self);
			self->pusher_started = true;
			QueuePadding padding;
			for (int i = 0; i < 200; i++) {
				self->queue.push(&self->recorder, &QueueRecorder::record_padded, 3, i, padding);
			}
			self->pushes_from_pool = 200;
		};
		const WorkerThreadPool::TaskID task = WorkerThreadPool::get_singleton()->add_native_task(pusher, this, true);
		// Let the pool's other thread take the task: a waiting pool thread may run a queued
		// task itself, and a push from inside this flush on this thread could never lock.
		while (!pusher_started) {
			std::this_thread::yield();
		}
		WorkerThreadPool::get_singleton()->wait_for_task_completion(task);
		recorder.record(2, 1);
	}
};

} // namespace

TEST(CommandQueueMT, APumpTaskOnThePoolRunsEveryPushLikeARenderThread) {
	QueuePool pool(2);
	QueuePump pump;
	auto loop = [](void *p_pump) { static_cast<QueuePump *>(p_pump)->loop(); };
	const WorkerThreadPool::TaskID pump_task = pool->add_native_task(loop, &pump, true);
	// Pushed before the pump is known: nobody is woken until the id is set.
	pump.queue.push(&pump.recorder, &QueueRecorder::record, 1, 0);
	pump.queue.set_pump_task_id(pump_task);

	int result = 0;
	pump.queue.push_and_ret(&pump.recorder, &QueueRecorder::twice, &result, 21);
	EXPECT_EQ(result, 42);

	pump.queue.push(&pump, &QueuePump::wait_for_pushing_task);
	pump.queue.sync();
	EXPECT_EQ(pump.pushes_from_pool, 200);

	pump.queue.push(&pump, &QueuePump::request_exit);
	EXPECT_EQ(pool->wait_for_task_completion(pump_task), OK);

	// After the pump ended, nothing races with these reads.
	const std::vector<QueueRecorder::Call> &calls = pump.recorder.calls;
	ASSERT_EQ(calls.size(), 1u + 2u + 200u);
	EXPECT_EQ(calls[0].source, 1);
	EXPECT_EQ(calls[1].source, 2);
	EXPECT_EQ(calls[2].source, 2);
	EXPECT_EQ(calls[2].sequence, 1);
	// The records pushed while the mutex was lent out ran after the waiting one, in order,
	// and in the same flush.
	for (int i = 0; i < 200; i++) {
		ASSERT_EQ(calls[3 + i].source, 3);
		ASSERT_EQ(calls[3 + i].sequence, i);
		ASSERT_EQ(pump.recorder.flush_of_call[3 + i], pump.recorder.flush_of_call[1]);
	}
}
