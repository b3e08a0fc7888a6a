#include "core/object/worker_thread_pool.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/os/os.h"
#include "core/os/thread_safe.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/print_capture.h"
#include "tests/test_host/test_environment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// Every test makes its own pool with the thread count it needs. Threads are coordinated with
// semaphores only; a pool thread that is busy in a gated task cannot take other work, which
// is how the tests pin down where (and whether) a task can run.

namespace {

typedef WorkerThreadPool::TaskID TaskID;

std::string text(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

// A pool with p_threads threads for the length of a scope. Every call made through it, from
// the test or from its tasks, first checks the pool's bookkeeping. It shuts down as the
// engine does, draining the queues before the threads stop: a group's wait returns with its
// last element, while tasks of the group that found no element left may still be queued,
// and stopping straight away would drop them with a report.
class Pool {
	WorkerThreadPool *pool;

public:
	explicit Pool(int p_threads, float p_ratio = 0.3f) :
		pool(memnew(WorkerThreadPool)) {
		pool->init(p_threads, p_ratio);
		pool->_validate();
	}
	~Pool() {
		pool->_validate();
		pool->leave_script_languages();
		memdelete(pool);
	}
	Pool(const Pool &) = delete;
	Pool &operator=(const Pool &) = delete;
	WorkerThreadPool *operator->() const {
		pool->_validate();
		return pool;
	}
	WorkerThreadPool *get() const { return pool; }
};

// Runs a lambda (which must outlive the task) as a native task.
template <typename F>
TaskID add_lambda(WorkerThreadPool *p_pool, F &p_function, bool p_high_priority = false, const String &p_description = String()) {
	return p_pool->add_native_task([](void *p_user) { (*static_cast<F *>(p_user))(); }, &p_function, p_high_priority, p_description);
}

// What a task saw of the pool while it ran.
struct Seen {
	std::atomic<bool> ran{ false };
	std::atomic<int64_t> task_id{ -2 };
	std::atomic<int32_t> thread_index{ -2 };

	void record(WorkerThreadPool *p_pool) {
		task_id = p_pool->get_current_task_id();
		thread_index = p_pool->get_pool_thread_index();
		ran = true;
	}
};

} // namespace

// --- Start-up -------------------------------------------------------------------------------

TEST(WorkerThreadPool, LowPrioritySlotsFollowTheRatio) {
	struct Case {
		int threads;
		float ratio;
		uint32_t slots;
	};
	const Case cases[] = {
		{ 1, 0.3f, 1 }, // A small share still allows one.
		{ 4, 1.0f, 3 }, // A share of all leaves one thread to high priority...
		{ 1, 1.0f, 1 }, // ...but a lone thread must still run low-priority work.
		{ 4, 0.1f, 1 },
		{ 8, 0.3f, 2 }, // 2.4 truncated.
		{ 3, 2.0f, 2 },
		{ 0, 0.3f, 1 },
	};
	for (const Case &c : cases) {
		Pool pool(c.threads, c.ratio);
		EXPECT_EQ(pool->get_thread_count(), uint32_t(c.threads)) << c.threads << " threads, ratio " << c.ratio;
		EXPECT_EQ(pool->get_max_low_priority_threads(), c.slots) << c.threads << " threads, ratio " << c.ratio;
	}

	Pool by_processor(-1);
	EXPECT_EQ(by_processor->get_thread_count(), uint32_t(OS::get_singleton()->get_default_thread_pool_size()));
}

TEST(WorkerThreadPool, StartsOnceAndSaysSoWhenVerbose) {
	OS *os = OS::get_singleton();
	const bool was_verbose = os->is_stdout_verbose();
	os->set_stdout_verbose(true);
	PrintCapture prints;
	Pool pool(4, 0.5f);
	os->set_stdout_verbose(was_verbose);
	ASSERT_EQ(prints.count(), 1u);
	EXPECT_EQ(prints.last().text, U"WorkerThreadPool: 4 threads, 2 max low-priority.");
	EXPECT_FALSE(prints.last().error);

	ErrorCapture errors;
	pool->init(2, 0.3f);
	EXPECT_EQ(errors.last().error, "Condition \"threads.size() > 0\" is true.");
	EXPECT_EQ(pool->get_thread_count(), 4u);
	EXPECT_EQ(pool->get_max_low_priority_threads(), 2u);
}

TEST(WorkerThreadPool, IsAScriptFacingSingleton) {
	Pool pool(0);
	EXPECT_EQ(WorkerThreadPool::get_singleton(), pool.get());
	EXPECT_EQ(text(pool->get_class()), "WorkerThreadPool");
	EXPECT_TRUE(pool->is_class("Object"));
	{
		Pool newer(0);
		EXPECT_EQ(WorkerThreadPool::get_singleton(), newer.get());
	}
	EXPECT_EQ(WorkerThreadPool::get_singleton(), nullptr);
}

// --- Tasks ----------------------------------------------------------------------------------

TEST(WorkerThreadPool, WithoutThreadsTasksRunAtOnceOnThePoster) {
	Pool pool(0);
	Seen seen;
	auto task = [&] { seen.record(pool.get()); };
	const TaskID first = add_lambda(pool.get(), task);
	EXPECT_EQ(first, 1);
	EXPECT_TRUE(seen.ran);
	EXPECT_EQ(seen.thread_index, -1);
	EXPECT_TRUE(pool->is_task_completed(first));

	// Tasks and groups draw their ids from one sequence.
	auto nothing = [](void *, uint32_t) {};
	EXPECT_EQ(pool->add_native_group_task(nothing, nullptr, 3), 2);
	EXPECT_EQ(add_lambda(pool.get(), task), 3);
	pool->wait_for_group_task_completion(2);

	ErrorCapture errors;
	EXPECT_EQ(pool->wait_for_task_completion(first), OK);
	EXPECT_EQ(errors.count(), 0u);
	// The wait reclaimed the task: its id is unknown from now on.
	EXPECT_EQ(pool->wait_for_task_completion(first), ERR_INVALID_PARAMETER);
	EXPECT_EQ(errors.last().error, "Method/function failed. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(errors.last().message, "Invalid Task ID");
	EXPECT_FALSE(pool->is_task_completed(first));
	EXPECT_EQ(errors.last().error, "Method/function failed. Returning: false");
	EXPECT_EQ(errors.last().message, "Invalid Task ID");
	pool->notify_yield_over(first);
	EXPECT_EQ(errors.last().error, "Method/function failed.");
	EXPECT_EQ(errors.last().message, "Invalid Task ID.");
	EXPECT_EQ(errors.count(), 3u);
}

namespace {
std::atomic<int> callable_calls{ 0 };
void count_call() {
	callable_calls++;
}

struct Accumulator {
	std::atomic<int64_t> total{ 0 };
	void add(int64_t p_amount) { total += p_amount; }
	void add_indexed(uint32_t p_index, int64_t p_scale) { total += int64_t(p_index) * p_scale; }
};
} // namespace

TEST(WorkerThreadPool, RunsEachKindOfWorkOnAPoolThread) {
	Pool pool(2);
	Semaphore gate;
	Seen seen;
	auto gated = [&] {
		seen.record(pool.get());
		gate.wait();
	};
	const TaskID id = add_lambda(pool.get(), gated);
	EXPECT_FALSE(pool->is_task_completed(id));
	EXPECT_EQ(pool->get_current_task_id(), -1);
	EXPECT_EQ(pool->get_pool_thread_index(), -1);

	callable_calls = 0;
	// High priority: the gated task holds the only low-priority slot.
	const TaskID by_callable = pool->add_task(Callable(memnew((CallableCustomStaticMethodPointer<void>)(&count_call))), true);
	Accumulator accumulator;
	const TaskID by_template = pool->add_template_task(&accumulator, &Accumulator::add, int64_t(5), true);
	EXPECT_EQ(pool->wait_for_task_completion(by_callable), OK);
	EXPECT_EQ(pool->wait_for_task_completion(by_template), OK);
	EXPECT_EQ(callable_calls, 1);
	EXPECT_EQ(accumulator.total, 5);

	// A group's task has no id of its own.
	struct GroupProbe {
		WorkerThreadPool *pool;
		std::atomic<TaskID> id{ -2 };
	} probe{ pool.get() };
	auto element = [](void *p_user, uint32_t) {
		GroupProbe *group_probe = static_cast<GroupProbe *>(p_user);
		group_probe->id = group_probe->pool->get_current_task_id();
	};
	pool->wait_for_group_task_completion(pool->add_native_group_task(element, &probe, 1, 1, true));
	EXPECT_EQ(probe.id, -1);

	gate.post();
	EXPECT_EQ(pool->wait_for_task_completion(id), OK);
	EXPECT_EQ(seen.task_id, id);
	EXPECT_GE(seen.thread_index, 0);
	EXPECT_LT(seen.thread_index, 2);
}

TEST(WorkerThreadPool, ASingleThreadRunsTheTaskItWaitsFor) {
	Pool pool(1);
	Seen outer_before, inner, outer_after;
	std::atomic<TaskID> inner_id{ -1 };
	std::atomic<int> inner_waits_outer{ -1 }, outer_waits_inner{ -1 }, outer_waits_itself{ -1 };

	auto inner_task = [&] {
		inner.record(pool.get());
		inner_waits_outer = pool->wait_for_task_completion(outer_before.task_id);
	};
	auto outer_task = [&] {
		outer_before.record(pool.get());
		outer_waits_itself = pool->wait_for_task_completion(outer_before.task_id);
		inner_id = add_lambda(pool.get(), inner_task);
		outer_waits_inner = pool->wait_for_task_completion(inner_id);
		outer_after.record(pool.get());
	};
	const TaskID outer_id = add_lambda(pool.get(), outer_task);
	EXPECT_EQ(pool->wait_for_task_completion(outer_id), OK);

	EXPECT_EQ(outer_waits_itself, ERR_BUSY);
	EXPECT_EQ(outer_waits_inner, OK);
	EXPECT_EQ(inner_waits_outer, ERR_BUSY); // Only newer tasks may be waited for.
	EXPECT_GT(inner_id, outer_id);
	EXPECT_EQ(outer_before.task_id, outer_id);
	EXPECT_EQ(inner.task_id, inner_id);
	EXPECT_EQ(inner.thread_index, 0);
	EXPECT_EQ(outer_after.task_id, outer_id);
}

TEST(WorkerThreadPool, ATaskStaysKnownUntilItsLastPoolWaiterReturns) {
	// Three threads: one blocked in the awaited task, two in tasks waiting for it. Probe
	// tasks can then only run inside those two waits, which proves both are waiting. All
	// high priority, so that no task is held back for a low-priority slot.
	Pool pool(3);
	Semaphore awaited_gate, id_known, probe_started, probe_release;
	std::atomic<TaskID> awaited_id{ -1 };
	std::atomic<int> results[2] = { { -1 }, { -1 } };

	auto waiter0 = [&] {
		id_known.wait();
		results[0] = pool->wait_for_task_completion(awaited_id);
	};
	auto waiter1 = [&] {
		id_known.wait();
		results[1] = pool->wait_for_task_completion(awaited_id);
	};
	auto awaited = [&] { awaited_gate.wait(); };
	auto probe = [&] {
		probe_started.post();
		probe_release.wait();
	};
	const TaskID w0 = add_lambda(pool.get(), waiter0, true);
	const TaskID w1 = add_lambda(pool.get(), waiter1, true);
	awaited_id = add_lambda(pool.get(), awaited, true);
	id_known.post(2);

	const TaskID p0 = add_lambda(pool.get(), probe, true);
	const TaskID p1 = add_lambda(pool.get(), probe, true);
	probe_started.wait();
	probe_started.wait();
	probe_release.post(2);
	EXPECT_FALSE(pool->is_task_completed(awaited_id));
	awaited_gate.post();

	EXPECT_EQ(pool->wait_for_task_completion(w0), OK);
	EXPECT_EQ(pool->wait_for_task_completion(w1), OK);
	EXPECT_EQ(pool->wait_for_task_completion(p0), OK);
	EXPECT_EQ(pool->wait_for_task_completion(p1), OK);
	EXPECT_EQ(results[0], OK);
	EXPECT_EQ(results[1], OK);

	ErrorCapture errors;
	EXPECT_EQ(pool->wait_for_task_completion(awaited_id), ERR_INVALID_PARAMETER);
	EXPECT_EQ(errors.last().message, "Invalid Task ID");
}

TEST(WorkerThreadPool, LowPriorityTasksBeyondTheirSlotsWait) {
	Pool pool(4, 0.5f); // Two low-priority slots.
	Semaphore gates[2];
	std::atomic<bool> third_started{ false };
	auto hold0 = [&] { gates[0].wait(); };
	auto hold1 = [&] { gates[1].wait(); };
	auto third = [&] { third_started = true; };
	auto urgent = [] {};

	const TaskID l0 = add_lambda(pool.get(), hold0);
	const TaskID l1 = add_lambda(pool.get(), hold1);
	const TaskID l2 = add_lambda(pool.get(), third);
	// High priority is never held back; it was queued after the third low-priority task, so
	// that task would have been taken first had it been queued.
	const TaskID high = add_lambda(pool.get(), urgent, true);
	EXPECT_EQ(pool->wait_for_task_completion(high), OK);
	EXPECT_FALSE(third_started);
	EXPECT_FALSE(pool->is_task_completed(l2));

	gates[0].post(); // Frees a slot: the third one moves up.
	EXPECT_EQ(pool->wait_for_task_completion(l2), OK);
	EXPECT_TRUE(third_started);
	gates[1].post();
	EXPECT_EQ(pool->wait_for_task_completion(l0), OK);
	EXPECT_EQ(pool->wait_for_task_completion(l1), OK);
}

TEST(WorkerThreadPool, AWaitingLowPriorityTaskLendsItsSlot) {
	for (int threads : { 1, 2 }) {
		Pool pool(threads, 0.3f); // One low-priority slot, which the waiting task holds.
		std::atomic<int> result{ -1 };
		std::atomic<bool> inner_ran{ false };
		auto inner = [&] { inner_ran = true; };
		auto outer = [&] { result = pool->wait_for_task_completion(add_lambda(pool.get(), inner)); };
		EXPECT_EQ(pool->wait_for_task_completion(add_lambda(pool.get(), outer)), OK);
		EXPECT_EQ(result, OK) << threads << " threads";
		EXPECT_TRUE(inner_ran) << threads << " threads";
	}
}

TEST(WorkerThreadPool, ATaskRunsWithoutTheThreadsNodeAccessAndQueue) {
	Pool pool(1);
	CallQueue own_queue;
	std::atomic<bool> inner_safe{ true }, inner_main_queue{ false };
	std::atomic<bool> outer_safe_after{ false }, outer_queue_after{ false };
	auto inner = [&] {
		inner_safe = is_current_thread_safe_for_nodes();
		inner_main_queue = MessageQueue::get_singleton() == MessageQueue::get_main_singleton();
	};
	auto outer = [&] {
		set_current_thread_safe_for_nodes(true);
		MessageQueue::set_thread_call_queue(&own_queue);
		pool->wait_for_task_completion(add_lambda(pool.get(), inner)); // Runs here, nested.
		outer_safe_after = is_current_thread_safe_for_nodes();
		outer_queue_after = MessageQueue::get_singleton() == &own_queue;
		MessageQueue::set_thread_call_queue(nullptr);
		set_current_thread_safe_for_nodes(false);
	};
	EXPECT_EQ(pool->wait_for_task_completion(add_lambda(pool.get(), outer)), OK);
	EXPECT_FALSE(inner_safe);
	EXPECT_TRUE(inner_main_queue);
	EXPECT_TRUE(outer_safe_after);
	EXPECT_TRUE(outer_queue_after);
}

// --- Yielding -------------------------------------------------------------------------------

TEST(WorkerThreadPool, AYieldingTaskLendsItsThreadUntilNotified) {
	Pool pool(1);
	Semaphore about_to_yield;
	std::atomic<int> turns{ 0 };
	auto loop = [&] {
		for (int i = 0; i < 3; i++) {
			about_to_yield.post();
			pool->yield();
			turns++;
		}
	};
	const TaskID loop_id = add_lambda(pool.get(), loop);

	about_to_yield.wait();
	// The only thread is inside the loop task: this one can only run while the loop yields.
	Seen seen;
	auto other = [&] { seen.record(pool.get()); };
	const TaskID other_id = add_lambda(pool.get(), other);
	EXPECT_EQ(pool->wait_for_task_completion(other_id), OK);
	EXPECT_EQ(seen.thread_index, 0);
	EXPECT_EQ(seen.task_id, other_id);
	EXPECT_EQ(turns, 0);

	pool->notify_yield_over(loop_id);
	about_to_yield.wait();
	pool->notify_yield_over(loop_id);
	about_to_yield.wait();
	pool->notify_yield_over(loop_id);
	EXPECT_EQ(pool->wait_for_task_completion(loop_id), OK);
	EXPECT_EQ(turns, 3);
}

TEST(WorkerThreadPool, ANoticeBeforeTheStartEndsTheFirstYield) {
	Pool pool(1);
	Semaphore gate;
	auto blocker = [&] { gate.wait(); };
	std::atomic<bool> yielded{ false };
	auto yielder = [&] {
		pool->yield();
		yielded = true;
	};
	const TaskID blocker_id = add_lambda(pool.get(), blocker);
	const TaskID yielder_id = add_lambda(pool.get(), yielder);
	pool->notify_yield_over(yielder_id); // Still queued behind the blocker.
	pool->notify_yield_over(yielder_id); // Merges with the first.
	gate.post();
	EXPECT_EQ(pool->wait_for_task_completion(yielder_id), OK);
	EXPECT_TRUE(yielded);
	EXPECT_EQ(pool->wait_for_task_completion(blocker_id), OK);
}

TEST(WorkerThreadPool, YieldingOutsideThePoolIsRefused) {
	Pool pool(1);
	ErrorCapture errors;
	pool->yield();
	EXPECT_EQ(errors.last().error, "Condition \"th_index == -1\" is true.");
	EXPECT_EQ(errors.last().message, "This function can only be called from a worker thread.");
}

// --- Unlock allowance zones -----------------------------------------------------------------

TEST(WorkerThreadPool, ZonesHoldTwoLocksPerThread) {
	BinaryMutex a, b, c;
	MutexLock lock_a(a);
	MutexLock lock_b(b);
	MutexLock lock_c(c);
	ErrorCapture errors;

	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(lock_a), 0u);
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(lock_a), 0u); // Counted twice.
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(lock_b), 1u);
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(lock_c), 0xFFFFFFFFu);
	EXPECT_EQ(errors.last().error, "Method/function failed. Returning: 0xffffffffui32");
	EXPECT_EQ(errors.last().message, "No more unlockable lock slots available. Engine bug.");
	WorkerThreadPool::_thread_exit_unlock_allowance_zone(0xFFFFFFFF); // Touches nothing.

	WorkerThreadPool::_thread_exit_unlock_allowance_zone(0);
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(lock_c), 0xFFFFFFFFu); // a still holds slot 0.
	WorkerThreadPool::_thread_exit_unlock_allowance_zone(0);
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(lock_c), 0u);
	WorkerThreadPool::_thread_exit_unlock_allowance_zone(0);
	WorkerThreadPool::_thread_exit_unlock_allowance_zone(1);
	EXPECT_EQ(errors.count(), 2u);
	EXPECT_TRUE(lock_a.is_locked());
	EXPECT_TRUE(lock_b.is_locked());
}

TEST(WorkerThreadPool, AGroupWaitReleasesTheZoneLocks) {
	Pool pool(2);
	BinaryMutex shared;
	int64_t guarded_total = 0;
	auto element = [](void *p_user, uint32_t p_index) {
		auto *state = static_cast<std::pair<BinaryMutex *, int64_t *> *>(p_user);
		MutexLock lock(*state->first);
		*state->second += p_index;
	};
	std::pair<BinaryMutex *, int64_t *> state(&shared, &guarded_total);

	MutexLock held(shared);
	const uint32_t zone = WorkerThreadPool::_thread_enter_unlock_allowance_zone(held);
	const WorkerThreadPool::GroupID group = pool->add_native_group_task(element, &state, 5);
	pool->wait_for_group_task_completion(group); // The elements need the lock this thread holds.
	EXPECT_TRUE(held.is_locked());
	WorkerThreadPool::_thread_exit_unlock_allowance_zone(zone);
	EXPECT_EQ(guarded_total, 0 + 1 + 2 + 3 + 4);
}

// --- Group tasks ----------------------------------------------------------------------------

namespace {
struct ElementCounts {
	std::vector<std::atomic<int>> counts;
	explicit ElementCounts(size_t p_elements) :
		counts(p_elements) {}
	static void run(void *p_user, uint32_t p_index) { static_cast<ElementCounts *>(p_user)->counts[p_index]++; }
	bool each_once() const {
		for (const std::atomic<int> &count : counts) {
			if (count != 1) {
				return false;
			}
		}
		return true;
	}
};

void wait_until_completed(WorkerThreadPool *p_pool, WorkerThreadPool::GroupID p_group) {
	while (!p_pool->is_group_task_completed(p_group)) {
		std::this_thread::yield();
	}
}
} // namespace

TEST(WorkerThreadPool, AGroupProcessesEveryElementOnce) {
	struct Case {
		int threads;
		int elements;
		int tasks;
	};
	const Case cases[] = {
		{ 4, 10, 3 },
		{ 4, 3, 8 }, // More tasks than elements: the extra ones find nothing left.
		{ 4, 1000, -1 },
		{ 2, 7, 0 }, // No tasks at all would never finish: it means the default.
		{ 0, 5, 4 }, // Run on the posting thread.
	};
	// Low-priority tasks take the one low-priority slot in turn; high-priority ones run side
	// by side and share the elements while they run.
	for (const Case &c : cases) {
		for (const bool high_priority : { false, true }) {
			ErrorCapture errors;
			PrintCapture prints;
			{
				Pool pool(c.threads);
				ElementCounts elements(size_t(c.elements));
				const WorkerThreadPool::GroupID group =
						pool->add_native_group_task(&ElementCounts::run, &elements, c.elements, c.tasks, high_priority);
				wait_until_completed(pool.get(), group);
				EXPECT_EQ(pool->get_group_processed_element_count(group), uint32_t(c.elements))
						<< c.elements << " elements, " << c.tasks << " tasks, high priority " << high_priority;
				pool->wait_for_group_task_completion(group);
				EXPECT_TRUE(elements.each_once()) << c.elements << " elements, " << c.tasks << " tasks, high priority " << high_priority;
			}
			// Tasks that found no element left run while the pool drains: shut-down says nothing.
			EXPECT_EQ(prints.count(), 0u) << c.elements << " elements, " << c.tasks << " tasks, high priority " << high_priority;
			EXPECT_EQ(errors.count(), 0u) << c.elements << " elements, " << c.tasks << " tasks, high priority " << high_priority;
		}
	}
}

TEST(WorkerThreadPool, AnEmptyGroupIsCompletedAtOnce) {
	Pool pool(2);
	ElementCounts elements(0);
	Accumulator accumulator;
	const WorkerThreadPool::GroupID native = pool->add_native_group_task(&ElementCounts::run, &elements, 0);
	const WorkerThreadPool::GroupID templated = pool->add_template_group_task(&accumulator, &Accumulator::add_indexed, int64_t(1), 0);
	EXPECT_TRUE(pool->is_group_task_completed(native));
	EXPECT_EQ(pool->get_group_processed_element_count(native), 0u);
	pool->wait_for_group_task_completion(native);
	pool->wait_for_group_task_completion(templated);
	EXPECT_EQ(accumulator.total, 0);
}

TEST(WorkerThreadPool, AWaitedGroupIsForgotten) {
	Pool pool(2);
	Accumulator accumulator;
	const WorkerThreadPool::GroupID group = pool->add_template_group_task(&accumulator, &Accumulator::add_indexed, int64_t(10), 4, 2);
	pool->wait_for_group_task_completion(group);
	EXPECT_EQ(accumulator.total, 10 * (0 + 1 + 2 + 3));

	ErrorCapture errors;
	pool->wait_for_group_task_completion(group);
	EXPECT_EQ(errors.last().error, "Method/function failed.");
	EXPECT_EQ(errors.last().message, "Invalid Group ID.");
	EXPECT_FALSE(pool->is_group_task_completed(group));
	EXPECT_EQ(errors.last().error, "Method/function failed. Returning: false");
	EXPECT_EQ(errors.last().message, "Invalid Group ID");
	EXPECT_EQ(pool->get_group_processed_element_count(group), 0u);
	EXPECT_EQ(errors.last().error, "Method/function failed. Returning: 0");
	EXPECT_EQ(errors.last().message, "Invalid Group ID");

	// A negative count creates nothing (and frees the template's work object).
	EXPECT_EQ(pool->add_template_group_task(&accumulator, &Accumulator::add_indexed, int64_t(1), -1), WorkerThreadPool::INVALID_TASK_ID);
	EXPECT_EQ(errors.last().error, "Condition \"p_elements < 0\" is true. Returning: INVALID_TASK_ID");
	EXPECT_EQ(errors.count(), 4u);
	auto nothing = [] {};
	EXPECT_EQ(add_lambda(pool.get(), nothing), group + 1);
}

// --- Script face ----------------------------------------------------------------------------

namespace {
std::atomic<uint32_t> seen_indices{ 0 };
std::atomic<int> index_calls{ 0 };
void note_index(int64_t p_index) {
	seen_indices |= uint32_t(1) << p_index;
	index_calls++;
}

Variant call(Object *p_object, const char *p_method, std::vector<Variant> p_args, Callable::CallError &r_error) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	return p_object->callp(StringName(p_method), pointers.data(), int(pointers.size()), r_error);
}
} // namespace

TEST(WorkerThreadPool, ScriptsReachTheSevenMethods) {
	struct Expected {
		const char *name;
		int32_t arguments;
		std::vector<Variant> defaults;
		Variant::Type result;
		bool is_const;
	};
	const Expected methods[] = {
		{ "add_task", 3, { false, String() }, Variant::INT, false },
		{ "is_task_completed", 1, {}, Variant::BOOL, true },
		{ "wait_for_task_completion", 1, {}, Variant::INT, false },
		{ "add_group_task", 5, { int64_t(-1), false, String() }, Variant::INT, false },
		{ "is_group_task_completed", 1, {}, Variant::BOOL, true },
		{ "get_group_processed_element_count", 1, {}, Variant::INT, true },
		{ "wait_for_group_task_completion", 1, {}, Variant::NIL, false },
	};
	Pool pool(2);
	for (const Expected &expected : methods) {
		const MethodBind *bind = ClassDB::get_method("WorkerThreadPool", expected.name);
		ASSERT_NE(bind, nullptr) << expected.name;
		EXPECT_EQ(bind->get_argument_count(), expected.arguments) << expected.name;
		ASSERT_EQ(bind->get_default_argument_count(), int32_t(expected.defaults.size())) << expected.name;
		for (size_t i = 0; i < expected.defaults.size(); i++) {
			EXPECT_TRUE(bind->get_default_arguments()[int64_t(i)] == expected.defaults[i]) << expected.name << " default " << i;
		}
		EXPECT_EQ(bind->get_return_info().type, expected.result) << expected.name;
		EXPECT_EQ(bind->is_const(), expected.is_const) << expected.name;
		EXPECT_EQ(text(bind->get_argument_info(0).name), "") << expected.name;
	}
	const PropertyInfo error_info = ClassDB::get_method("WorkerThreadPool", "wait_for_task_completion")->get_return_info();
	EXPECT_EQ(text(error_info.class_name), "Error");
	EXPECT_NE(error_info.usage & PROPERTY_USAGE_CLASS_IS_ENUM, 0u);

	Callable::CallError error;
	callable_calls = 0;
	const Variant task = call(pool.get(), "add_task", { Callable(memnew((CallableCustomStaticMethodPointer<void>)(&count_call))) }, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(int64_t(call(pool.get(), "wait_for_task_completion", { task }, error)), int64_t(OK));
	EXPECT_EQ(callable_calls, 1);

	seen_indices = 0;
	index_calls = 0;
	const Callable note(memnew((CallableCustomStaticMethodPointer<void, int64_t>)(&note_index)));
	const Variant group = call(pool.get(), "add_group_task", { note, int64_t(4) }, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	call(pool.get(), "wait_for_group_task_completion", { group }, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(seen_indices, 0b1111u);
	EXPECT_EQ(index_calls, 4);
}

// --- Shut-down ------------------------------------------------------------------------------

TEST(WorkerThreadPool, LeavingTheLanguagesWaitsForQueuedWork) {
	Pool pool(2, 0.3f); // One low-priority slot.
	Semaphore gate;
	std::atomic<bool> held_back_ran{ false };
	auto blocker = [&] { gate.wait(); };
	auto held_back = [&] { held_back_ran = true; };
	add_lambda(pool.get(), blocker);
	add_lambda(pool.get(), held_back); // Waits for the blocker's slot.

	std::thread leaver([&] { pool->leave_script_languages(); });
	gate.post();
	leaver.join();
	EXPECT_TRUE(held_back_ran);
	pool->leave_script_languages(); // Nothing left to do.

	// The threads have left the languages: later work runs on the poster.
	Seen seen;
	auto late = [&] { seen.record(pool.get()); };
	const TaskID late_id = add_lambda(pool.get(), late);
	EXPECT_TRUE(seen.ran);
	EXPECT_EQ(seen.thread_index, -1);
	EXPECT_EQ(pool->wait_for_task_completion(late_id), OK);
}

namespace {
// Opens a gate when a line that starts with p_prefix is printed.
struct GateOnPrint {
	PrintHandlerEntry entry;
	Semaphore *gate;
	std::u32string prefix;

	GateOnPrint(Semaphore *p_gate, const std::u32string &p_prefix) :
		gate(p_gate), prefix(p_prefix) {
		entry.callback = [](void *p_user, const String &p_text, bool, bool) {
			GateOnPrint *self = static_cast<GateOnPrint *>(p_user);
			if (std::u32string(p_text.get_data(), size_t(p_text.length())).rfind(self->prefix, 0) == 0) {
				self->gate->post();
			}
		};
		entry.user_data = this;
		add_print_handler(&entry);
	}
	~GateOnPrint() { remove_print_handler(&entry); }
};
} // namespace

TEST(WorkerThreadPool, StoppingDropsQueuedTasksAndReportsHeldBackOnes) {
	Pool pool(1, 0.3f);
	Semaphore gate;
	std::atomic<bool> dropped_ran{ false };
	auto blocker = [&] { gate.wait(); };
	auto dropped = [&] { dropped_ran = true; };
	Accumulator accumulator;
	const TaskID blocker_id = add_lambda(pool.get(), blocker);
	const TaskID held_back_id = add_lambda(pool.get(), dropped, false, "late");
	add_lambda(pool.get(), dropped, true, "queued");
	pool->add_template_task(&accumulator, &Accumulator::add, int64_t(1), true);

	// The blocker may only end once the pool is stopping: the report releases it.
	PrintCapture prints;
	GateOnPrint opener(&gate, U"Task waiting was never re-claimed: ");
	pool->stop_threads();
	ASSERT_EQ(prints.count(), 1u);
	EXPECT_EQ(prints.last().text, U"Task waiting was never re-claimed: late");
	EXPECT_TRUE(prints.last().error);
	EXPECT_FALSE(dropped_ran);
	EXPECT_EQ(accumulator.total, 0);
	EXPECT_EQ(pool->get_thread_count(), 0u);

	ErrorCapture errors;
	EXPECT_EQ(pool->wait_for_task_completion(held_back_id), ERR_INVALID_PARAMETER);
	EXPECT_EQ(pool->wait_for_task_completion(blocker_id), ERR_INVALID_PARAMETER);
}

namespace {
// Keeps a pool's thread busy until its gate opens.
struct Blocker {
	Semaphore started;
	Semaphore gate;
	void hold(int32_t) {
		started.post();
		gate.wait();
	}
};

// The work of a group of one element, which then occupies the thread with a blocker.
struct OneElement {
	WorkerThreadPool *pool;
	Blocker *blocker;
	uint32_t runs = 0;
	OneElement(WorkerThreadPool *p_pool, Blocker *p_blocker) :
		pool(p_pool), blocker(p_blocker) {}
	void run(uint32_t, int32_t) {
		runs++;
		pool->add_template_task(blocker, &Blocker::hold, int32_t(0), true);
	}
};
} // namespace

TEST(WorkerThreadPool, AGroupWaitEndsWithTheLastElementNotTheLastTask) {
	// One thread and one low-priority slot: the group's three tasks run one after another.
	// The first processes the only element and posts the blocker, which the thread takes
	// next. When the blocker starts, the second task is queued and the third held back.
	for (const bool drain : { false, true }) {
		ErrorCapture errors;
		PrintCapture prints;
		{
			Pool pool(1);
			Blocker blocker;
			OneElement *work = memnew(OneElement(pool.get(), &blocker));
			const WorkerThreadPool::GroupID group = pool->add_template_group_task(work, &OneElement::run, int32_t(0), 1, 3, false, "spare");
			pool->wait_for_group_task_completion(group);
			EXPECT_EQ(work->runs, 1u);
			// The spare tasks are still to come: they must not touch the work, nor the group's
			// work object, which its last element freed.
			memdelete(work);
			blocker.started.wait();

			if (drain) {
				blocker.gate.post();
				pool->leave_script_languages();
			} else {
				GateOnPrint opener(&blocker.gate, U"Task waiting was never re-claimed: ");
				pool->stop_threads();
			}
		}
		// Whether run or dropped, the spare tasks count themselves out: the group is freed
		// and the allocator reports nothing at exit.
		EXPECT_EQ(errors.count(), 0u) << "drain " << drain;
		if (drain) {
			EXPECT_EQ(prints.count(), 0u);
		} else {
			ASSERT_EQ(prints.count(), 1u); // The held-back task; the queued one goes silently.
			EXPECT_EQ(prints.last().text, U"Task waiting was never re-claimed: spare");
			EXPECT_TRUE(prints.last().error);
		}
	}
}

// Reaches the pool's bookkeeping to break it on purpose (the pool names it its friend for
// this).
struct WorkerThreadPoolTestAccess {
	static void hold_back_with_a_free_slot(WorkerThreadPool *p_pool, WorkerThreadPool::TaskID p_task) {
		MutexLock lock(p_pool->task_mutex);
		WorkerThreadPool::Task *task = *p_pool->tasks.getptr(p_task);
		task->low_priority = true;
		p_pool->low_priority_task_queue.add_last(&task->task_elem);
	}
	static void forget_a_thread(WorkerThreadPool *p_pool) {
		MutexLock lock(p_pool->task_mutex);
		p_pool->thread_ids.clear();
	}
};

// What _validate catches, in a pool without threads (nothing runs behind the test's back).
TEST(WorkerThreadPool, ValidateNamesTheBrokenInvariant) {
	if (running_under_wine()) {
		GTEST_SKIP() << "death tests do not run under Wine";
	}
	const auto hold_back = [] {
		Pool pool(0);
		auto nothing = [] {};
		// Run at once on the poster; still known until waited for.
		const TaskID done = add_lambda(pool.get(), nothing);
		WorkerThreadPoolTestAccess::hold_back_with_a_free_slot(pool.get(), done);
		pool->_validate();
	};
	EXPECT_DEATH(hold_back(), "a held-back task is high-priority, started or completed");
	const auto forget = [] {
		Pool pool(1);
		WorkerThreadPoolTestAccess::forget_a_thread(pool.get());
		pool->_validate();
	};
	EXPECT_DEATH(forget(), "the thread ids do not match the threads");
}
