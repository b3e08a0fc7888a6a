// WorkerThreadPool: threads, tasks, collaborative waiting, yielding, group tasks and the
// two-stage shut-down (see worker_thread_pool.h). The script binding is in
// worker_thread_pool_bind.cpp, so that this file stays clear of the binding templates.
//
// Every function that touches pool state takes the pool lock for a short bookkeeping step
// and releases it before running work, reporting an error or printing: a report or a print
// reaches handlers that may call back into the pool.

#include "core/object/worker_thread_pool.h"

#include "core/object/message_queue.h"
#include "core/object/script_language.h"
#include "core/os/os.h"
#include "core/os/thread_safe.h"
#include "core/string/print_string.h"
#include "core/variant/vformat.h"

std::atomic<WorkerThreadPool *> WorkerThreadPool::singleton{ nullptr };
thread_local WorkerThreadPool::ZoneSlot WorkerThreadPool::zone_slots[2];

namespace {
// The awaited-task value of a yielding thread: it waits for notify_yield_over, not a task.
const char yield_marker_tag = 0;
const void *const YIELD_MARKER = &yield_marker_tag;
} // namespace

// --- Threads ------------------------------------------------------------------------------

WorkerThreadPool::ThreadData *WorkerThreadPool::_get_caller_thread_locked() const {
	const uint32_t *index = thread_ids.getptr(Thread::get_caller_id());
	return index == nullptr ? nullptr : const_cast<ThreadData *>(&threads[*index]);
}

void WorkerThreadPool::_thread_function(void *p_thread_data) {
	ThreadData &self = *static_cast<ThreadData *>(p_thread_data);
	WorkerThreadPool *pool = self.pool;
	while (true) {
		Task *task = nullptr;
		TaskStart start;
		{
			MutexLock lock(pool->task_mutex);
			if (pool->_acknowledge_stage(lock, self)) {
				break;
			}
			self.signaled = false;
			if (SelfList<Task> *first = pool->task_queue.first()) {
				// The thread's own loop runs no task: tasks run nested only inside waits.
				DEV_ASSERT(self.current_task == nullptr && self.awaited_task == nullptr);
				task = first->self();
				pool->task_queue.remove(first);
				start = pool->_start_task_locked(task, &self);
			} else {
				self.cond_var.wait(lock);
			}
		}
		if (task != nullptr) {
			pool->_process_task(task, &self, start);
		}
	}
}

void WorkerThreadPool::init(int p_thread_count, float p_low_priority_task_ratio) {
	ERR_FAIL_COND(threads.size() > 0);

	if (p_thread_count < 0) {
		const OS *os = OS::get_singleton();
		p_thread_count = os != nullptr ? os->get_default_thread_pool_size() : 1;
	}
	const float wanted = float(p_thread_count) * p_low_priority_task_ratio;
	const float allowed = wanted < 1.0f ? 1.0f : MIN(wanted, float(p_thread_count - 1));
	// At least one slot, even when a ratio of 1 or more would leave none to a single thread:
	// low-priority work would otherwise wait forever.
	const uint32_t max_low_priority = MAX(uint32_t(allowed), uint32_t(1));
	print_verbose(vformat("WorkerThreadPool: %d threads, %d max low-priority.", p_thread_count, max_low_priority));

	// The threads block on the pool lock until their records and ids are all in place.
	MutexLock lock(task_mutex);
	stage = STAGE_RUNNING;
	max_low_priority_threads = max_low_priority;
	threads.resize(uint32_t(p_thread_count));
	for (uint32_t i = 0; i < threads.size(); i++) {
		ThreadData &thread_data = threads[i];
		thread_data.index = i;
		thread_data.pool = this;
		Thread::Settings settings;
		settings.priority = Thread::PRIORITY_NORMAL;
		const Thread::ID id = thread_data.thread.start(&WorkerThreadPool::_thread_function, &thread_data, settings);
		if (id == Thread::UNASSIGNED_ID) {
			// Reported by Thread. Every record must have a running thread (the shut-down waits
			// for each to acknowledge), so the pool makes do with those that started.
			threads.resize(i);
			break;
		}
		thread_ids.insert(id, i);
	}
}

uint32_t WorkerThreadPool::get_thread_count() const {
	MutexLock lock(task_mutex);
	return threads.size();
}

uint32_t WorkerThreadPool::get_max_low_priority_threads() const {
	MutexLock lock(task_mutex);
	return max_low_priority_threads;
}

int32_t WorkerThreadPool::get_pool_thread_index() const {
	MutexLock lock(task_mutex);
	const ThreadData *caller = _get_caller_thread_locked();
	return caller == nullptr ? -1 : int32_t(caller->index);
}

WorkerThreadPool::TaskID WorkerThreadPool::get_current_task_id() const {
	MutexLock lock(task_mutex);
	const ThreadData *caller = _get_caller_thread_locked();
	return caller == nullptr || caller->current_task == nullptr ? INVALID_TASK_ID : caller->current_task->id;
}

// --- Posting and running ------------------------------------------------------------------

WorkerThreadPool::TaskID WorkerThreadPool::_add_task(const Callable &p_callable, void (*p_func)(void *), void *p_userdata,
		BaseTemplateUserdata *p_template_userdata, bool p_high_priority, const String &p_description) {
	MutexLock lock(task_mutex);
	Task *task = task_allocator.alloc();
	if (task == nullptr) { // Reported by the allocator.
		_free_template_userdata(p_template_userdata);
		return INVALID_TASK_ID;
	}
	const TaskID id = last_id++;
	task->id = id;
	task->callable = p_callable;
	task->native_func = p_func;
	task->native_func_userdata = p_userdata;
	task->description = p_description;
	task->template_userdata = p_template_userdata;
	tasks.insert(id, task);
	_enqueue_tasks(lock, &task, 1, p_high_priority);
	return id;
}

WorkerThreadPool::TaskID WorkerThreadPool::add_native_task(void (*p_func)(void *), void *p_userdata, bool p_high_priority, const String &p_description) {
	return _add_task(Callable(), p_func, p_userdata, nullptr, p_high_priority, p_description);
}

WorkerThreadPool::TaskID WorkerThreadPool::add_task(const Callable &p_action, bool p_high_priority, const String &p_description) {
	return _add_task(p_action, nullptr, nullptr, nullptr, p_high_priority, p_description);
}

void WorkerThreadPool::_enqueue_tasks(MutexLock<BinaryMutex> &p_lock, Task **p_tasks, uint32_t p_count, bool p_high_priority) {
	DEV_ASSERT(p_lock.is_locked());
	ThreadData *caller = _get_caller_thread_locked();
	// No task may start on a thread that has left the script languages. Other threads wait
	// while the threads leave; a pool thread does not (its own acknowledgement may be the one
	// missing) and runs the work itself, as does every poster once all threads have left.
	if (caller == nullptr) {
		while (stage == STAGE_LEAVING_LANGUAGES && stage_acknowledgements < threads.size()) {
			control_cond_var.wait(p_lock);
		}
	}
	if (threads.is_empty() || stage == STAGE_LEAVING_LANGUAGES) {
		for (uint32_t i = 0; i < p_count; i++) {
			const TaskStart start = _start_task_locked(p_tasks[i], caller);
			p_lock.temp_unlock();
			_process_task(p_tasks[i], caller, start);
			p_lock.temp_relock();
		}
		return;
	}

	uint32_t to_process = 0;
	uint32_t to_promote = 0;
	for (uint32_t i = 0; i < p_count; i++) {
		Task *task = p_tasks[i];
		DEV_ASSERT(!task->task_elem.in_list() && !task->completed);
		task->low_priority = !p_high_priority;
		if (task->low_priority && low_priority_threads_used >= max_low_priority_threads) {
			low_priority_task_queue.add_last(&task->task_elem);
			to_promote++;
		} else {
			task_queue.add_last(&task->task_elem);
			to_process++;
			if (task->low_priority) {
				low_priority_threads_used++;
			}
		}
	}
	_wake_threads(caller, to_process, to_promote);
}

void WorkerThreadPool::_wake_thread(ThreadData &p_thread, ThreadData *p_caller) {
	// The caller is awake: marking it is enough for it to look at the queues again.
	if (&p_thread != p_caller) {
		p_thread.cond_var.notify_one();
	}
	p_thread.signaled = true;
}

void WorkerThreadPool::_wake_threads(ThreadData *p_caller, uint32_t p_process, uint32_t p_promote) {
	const uint32_t count = threads.size();
	if (count == 0) {
		return;
	}
	// Idle threads run queued tasks; a blocked low-priority waiter can lend its slot to a
	// held-back task.
	for (uint32_t examined = 0; examined < count && (p_process > 0 || p_promote > 0); examined++) {
		DEV_ASSERT(notify_index < count);
		ThreadData &thread = threads[notify_index];
		notify_index = (notify_index + 1) % count;
		if (thread.signaled) {
			continue;
		}
		if (thread.current_task != nullptr) {
			if (p_promote > 0 && thread.awaited_task != nullptr && thread.current_task->low_priority) {
				_wake_thread(thread, p_caller);
				p_promote--;
			}
		} else if (p_process > 0) {
			_wake_thread(thread, p_caller);
			p_process--;
		}
	}
	// Work left over goes to threads blocked in a wait: they run tasks while they wait.
	for (uint32_t examined = 0; examined < count && p_process > 0; examined++) {
		ThreadData &thread = threads[notify_index];
		notify_index = (notify_index + 1) % count;
		if (!thread.signaled && thread.awaited_task != nullptr) {
			_wake_thread(thread, p_caller);
			p_process--;
		}
	}
}

bool WorkerThreadPool::_promote_low_priority_task() {
	SelfList<Task> *first = low_priority_task_queue.first();
	if (first == nullptr) {
		return false;
	}
	DEV_ASSERT(first->self()->low_priority);
	low_priority_task_queue.remove(first);
	task_queue.add_last(first);
	low_priority_threads_used++;
	return true;
}

bool WorkerThreadPool::_run_group_elements(Task *p_task) {
	Group *group = p_task->group;
	bool finished_last = false;
	for (uint32_t index = group->next_index.increment() - 1; index < group->element_count; index = group->next_index.increment() - 1) {
		if (p_task->native_group_func != nullptr) {
			p_task->native_group_func(p_task->native_func_userdata, index);
		} else if (p_task->template_userdata != nullptr) {
			p_task->template_userdata->callback_indexed(index);
		} else {
			const Variant argument = int64_t(index);
			const Variant *arguments[1] = { &argument };
			Variant result;
			Callable::CallError error;
			p_task->callable.callp(arguments, 1, result, error);
		}
		const uint32_t processed = group->processed.increment();
		// Each index is handed out once, so no element is counted twice.
		DEV_ASSERT(processed <= group->element_count);
		if (processed == group->element_count) {
			finished_last = true;
		}
	}
	return finished_last;
}

WorkerThreadPool::TaskStart WorkerThreadPool::_start_task_locked(Task *p_task, ThreadData *p_thread) {
	// A task starts once, after leaving its queue.
	DEV_ASSERT(!p_task->completed && !p_task->task_elem.in_list() && p_task->pool_thread_index == -1);
	TaskStart start;
	if (p_thread != nullptr) {
		p_task->pool_thread_index = int32_t(p_thread->index);
		start.previous_task = p_thread->current_task;
		p_thread->current_task = p_task;
		if (p_task->pending_yield_over) {
			p_thread->yield_is_over = true;
		}
		// Once the threads leave the languages, work they still run stays outside them.
		start.enter_languages = stage == STAGE_RUNNING || stage == STAGE_DRAINING;
	}
	p_task->pending_yield_over = false;
	return start;
}

void WorkerThreadPool::_process_task(Task *p_task, ThreadData *p_thread, const TaskStart &p_start) {
	// The task runs as pool work, whatever the thread was doing before (it may be waiting
	// for another task): no node access, and its deferred calls go to the main queue.
	const bool was_safe_for_nodes = is_current_thread_safe_for_nodes();
	CallQueue *own_queue = MessageQueue::get_singleton();
	if (own_queue == MessageQueue::get_main_singleton()) {
		own_queue = nullptr;
	}
	set_current_thread_safe_for_nodes(false);
	MessageQueue::set_thread_call_queue(nullptr);
	if (p_start.enter_languages) {
		ScriptServer::thread_enter();
	}
	Task *previous_task = p_start.previous_task;

	Group *group = p_task->group;
	bool last_group_user = false;
	if (group != nullptr) {
		if (_run_group_elements(p_task)) {
			// Every element is done, so no task uses the shared user data any more.
			_free_template_userdata(p_task->template_userdata);
			group->done_semaphore.post();
			group->completed.set();
		}
		// The group's tasks and its waiter each count themselves out; the last one frees it.
		// Read the count of users first: once this task has counted itself out, the waiter
		// may free the group (under the task lock, which this thread does not hold yet) and
		// the next group may reuse its memory.
		const uint32_t users = group->tasks_used + 1;
		const uint32_t finished = group->finished.increment();
		DEV_ASSERT(finished <= users);
		last_group_user = finished == users;
	} else if (p_task->native_func != nullptr) {
		p_task->native_func(p_task->native_func_userdata);
	} else if (p_task->template_userdata != nullptr) {
		p_task->template_userdata->callback();
		memdelete(p_task->template_userdata);
		p_task->template_userdata = nullptr;
	} else {
		Variant result;
		Callable::CallError error;
		p_task->callable.callp(nullptr, 0, result, error);
	}

	{
		MutexLock lock(task_mutex);
		const bool low_priority = p_task->low_priority;
		if (group != nullptr) {
			if (last_group_user) {
				group_allocator.free(group);
			}
			task_allocator.free(p_task);
		} else {
			DEV_ASSERT(!p_task->completed);
			p_task->completed = true;
			p_task->pool_thread_index = -1;
			if (p_task->waiting_user > 0) {
				p_task->done_semaphore.post(p_task->waiting_user);
			}
			for (uint32_t i = 0; i < threads.size(); i++) {
				if (threads[i].awaited_task == p_task) {
					threads[i].cond_var.notify_one();
					threads[i].signaled = true;
				}
			}
		}

		if (p_thread != nullptr) {
			DEV_ASSERT(p_thread->current_task == p_task);
			p_thread->current_task = previous_task;
		}
		if (low_priority) {
			DEV_ASSERT(low_priority_threads_used > 0);
			low_priority_threads_used--;
			// The freed slot goes to the next held-back task. A thread back from a nested
			// task returns to its wait, so another thread must be woken; otherwise this
			// thread takes the task itself when it returns to its loop.
			if (_promote_low_priority_task() && previous_task != nullptr) {
				_wake_threads(p_thread, 1, 0);
			}
		}
	}

	set_current_thread_safe_for_nodes(was_safe_for_nodes);
	MessageQueue::set_thread_call_queue(own_queue);
}

// --- Waiting ------------------------------------------------------------------------------

void WorkerThreadPool::_free_template_userdata(BaseTemplateUserdata *p_userdata) {
	if (p_userdata != nullptr) {
		memdelete(p_userdata);
	}
}

void WorkerThreadPool::_free_task(Task *p_task) {
	DEV_ASSERT(!p_task->task_elem.in_list());
	if (p_task->id != INVALID_TASK_ID) {
		const bool known = tasks.erase(p_task->id);
		DEV_ASSERT(known);
		(void)known;
	}
	task_allocator.free(p_task);
}

bool WorkerThreadPool::is_task_completed(TaskID p_task_id) const {
	MutexLock lock(task_mutex);
	Task *const *task = tasks.getptr(p_task_id);
	if (task == nullptr) {
		lock.temp_unlock();
		ERR_FAIL_V_MSG(false, "Invalid Task ID");
	}
	return (*task)->completed;
}

Error WorkerThreadPool::wait_for_task_completion(TaskID p_task_id) {
	MutexLock lock(task_mutex);
	Task **task_ptr = tasks.getptr(p_task_id);
	if (task_ptr == nullptr) {
		lock.temp_unlock();
		ERR_FAIL_V_MSG(ERR_INVALID_PARAMETER, "Invalid Task ID");
	}
	Task *task = *task_ptr;
	if (task->completed) {
		if (task->waiting_pool == 0 && task->waiting_user == 0) {
			_free_task(task);
		}
		return OK;
	}

	ThreadData *caller = _get_caller_thread_locked();
	if (caller != nullptr) {
		// Waits only ever go from older to newer tasks, so they cannot form a cycle. A
		// group's task (id -1) may wait for any task.
		const TaskID running = caller->current_task != nullptr ? caller->current_task->id : INVALID_TASK_ID;
		if (running >= p_task_id) {
			return ERR_BUSY;
		}
		task->waiting_pool++;
		lock.temp_unlock();
		_wait_while_helping(*caller, task);
		lock.temp_relock();
		DEV_ASSERT(task->waiting_pool > 0);
		task->waiting_pool--;
		// A stopping pool ends the wait early: the task then stays for stop_threads.
		if (task->waiting_pool == 0 && task->waiting_user == 0 && task->completed) {
			_free_task(task);
		}
		return OK;
	}

	task->waiting_user++;
	lock.temp_unlock();
	task->done_semaphore.wait();
	lock.temp_relock();
	// The semaphore is posted only at completion.
	DEV_ASSERT(task->completed && task->waiting_user > 0);
	task->waiting_user--;
	if (task->waiting_pool == 0 && task->waiting_user == 0) {
		_free_task(task);
	}
	return OK;
}

void WorkerThreadPool::_wait_while_helping(ThreadData &p_caller, const void *p_awaited) {
	MutexLock lock(task_mutex);
	bool was_signaled = false;
	while (true) {
		was_signaled = p_caller.signaled;
		p_caller.signaled = false;
		if (_acknowledge_stage(lock, p_caller)) {
			return;
		}
		if (p_awaited == YIELD_MARKER) {
			if (p_caller.yield_is_over) {
				p_caller.yield_is_over = false;
				break;
			}
		} else if (static_cast<const Task *>(p_awaited)->completed) {
			break;
		}

		// A low-priority task that waits lends its slot to the next one held back.
		if (p_caller.current_task != nullptr && p_caller.current_task->low_priority && _promote_low_priority_task()) {
			_wake_threads(&p_caller, 1, 0);
		}

		Task *task_to_run = nullptr;
		TaskStart start;
		bool slept = false;
		if (SelfList<Task> *first = task_queue.first()) {
			task_to_run = first->self();
			task_queue.remove(first);
			start = _start_task_locked(task_to_run, &p_caller);
		} else {
			// Only a sleeping thread has an awaited task, and a thread sleeps in one wait.
			DEV_ASSERT(p_caller.awaited_task == nullptr);
			p_caller.awaited_task = p_awaited;
			_release_zone_locks();
			p_caller.cond_var.wait(lock);
			p_caller.awaited_task = nullptr;
			slept = true;
		}
		lock.temp_unlock();
		if (slept) {
			_retake_zone_locks();
		}
		if (task_to_run != nullptr) {
			_process_task(task_to_run, &p_caller, start);
		}
		lock.temp_relock();
	}

	// The wake-up that ended the wait may have been meant for queued work: pass it on.
	if (was_signaled) {
		const bool process = !task_queue.is_empty();
		const bool promote = p_caller.current_task != nullptr && p_caller.current_task->low_priority && !low_priority_task_queue.is_empty();
		if (process || promote) {
			p_caller.signaled = true;
			_wake_threads(&p_caller, process ? 1 : 0, promote ? 1 : 0);
		}
	}
}

void WorkerThreadPool::yield() {
	ThreadData *caller;
	{
		MutexLock lock(task_mutex);
		caller = _get_caller_thread_locked();
	}
	const int32_t th_index = caller != nullptr ? int32_t(caller->index) : -1;
	ERR_FAIL_COND_MSG(th_index == -1, "This function can only be called from a worker thread.");

	_wait_while_helping(*caller, YIELD_MARKER);

	bool enter_languages;
	{
		MutexLock lock(task_mutex);
		enter_languages = stage == STAGE_RUNNING || stage == STAGE_DRAINING;
	}
	if (enter_languages) {
		ScriptServer::thread_enter();
	}
}

void WorkerThreadPool::notify_yield_over(TaskID p_task_id) {
	MutexLock lock(task_mutex);
	Task **task_ptr = tasks.getptr(p_task_id);
	if (task_ptr == nullptr) {
		lock.temp_unlock();
		ERR_FAIL_MSG("Invalid Task ID.");
	}
	Task *task = *task_ptr;
	if (task->pool_thread_index == -1) {
		// Not started yet: its thread begins with the yield already over.
		if (!task->completed) {
			task->pending_yield_over = true;
		}
		return;
	}
	DEV_ASSERT(uint32_t(task->pool_thread_index) < threads.size());
	ThreadData &thread = threads[uint32_t(task->pool_thread_index)];
	thread.yield_is_over = true;
	thread.signaled = true;
	thread.cond_var.notify_one();
}

// --- Unlock allowance zones ---------------------------------------------------------------

uint32_t WorkerThreadPool::_enter_zone(const ZoneLock &p_lock) {
	for (uint32_t i = 0; i < 2; i++) {
		if (zone_slots[i].lock.lock == p_lock.lock) {
			zone_slots[i].count++;
			return i;
		}
	}
	for (uint32_t i = 0; i < 2; i++) {
		if (zone_slots[i].lock.lock == nullptr) {
			zone_slots[i].lock = p_lock;
			zone_slots[i].count = 1;
			return i;
		}
	}
	err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: 0xffffffffui32",
			"No more unlockable lock slots available. Engine bug.");
	return 0xFFFFFFFF;
}

void WorkerThreadPool::_thread_exit_unlock_allowance_zone(uint32_t p_zone_id) {
	// The failure value of the enter comes back here unchanged and touches nothing.
	if (p_zone_id > 1 || zone_slots[p_zone_id].count == 0) {
		return;
	}
	ZoneSlot &slot = zone_slots[p_zone_id];
	// Released locks are retaken before the pool returns to the thread's own code.
	DEV_ASSERT(!slot.released);
	slot.count--;
	if (slot.count == 0) {
		slot = ZoneSlot();
	}
}

void WorkerThreadPool::_release_zone_locks() {
	for (ZoneSlot &slot : zone_slots) {
		// A lock its holder already let go of is not the pool's to release (nor to retake).
		// Every release is paired with a retake before the next one.
		DEV_ASSERT(!slot.released);
		if (slot.lock.lock != nullptr && slot.lock.is_locked(slot.lock.lock)) {
			slot.lock.unlock(slot.lock.lock);
			slot.released = true;
		}
	}
}

void WorkerThreadPool::_retake_zone_locks() {
	for (ZoneSlot &slot : zone_slots) {
		if (slot.released) {
			DEV_ASSERT(slot.lock.lock != nullptr);
			slot.lock.relock(slot.lock.lock);
			slot.released = false;
		}
	}
}

// --- Group tasks --------------------------------------------------------------------------

WorkerThreadPool::GroupID WorkerThreadPool::_add_group_task(const Callable &p_callable, void (*p_func)(void *, uint32_t), void *p_userdata,
		BaseTemplateUserdata *p_template_userdata, int p_elements, int p_tasks, bool p_high_priority, const String &p_description) {
	if (p_elements < 0) {
		_free_template_userdata(p_template_userdata);
	}
	ERR_FAIL_COND_V(p_elements < 0, INVALID_TASK_ID);

	MutexLock lock(task_mutex);
	// Zero tasks would leave the elements unprocessed and the group's waiter blocked for
	// good, so it means the default like a negative count.
	const uint32_t task_count = p_tasks > 0 ? uint32_t(p_tasks) : MAX(threads.size(), uint32_t(1));
	Group *group = group_allocator.alloc();
	if (group == nullptr) { // Reported by the allocator.
		_free_template_userdata(p_template_userdata);
		return INVALID_TASK_ID;
	}
	const GroupID id = last_id++;
	group->id = id;
	group->element_count = uint32_t(p_elements);
	groups.insert(id, group);

	if (p_elements == 0) {
		group->completed.set();
		group->done_semaphore.post();
		group->tasks_used = 0;
		_free_template_userdata(p_template_userdata);
		return id;
	}

	group->tasks_used = task_count;
	constexpr uint32_t STACK_TASKS = 64;
	Task *stack_tasks[STACK_TASKS];
	LocalVector<Task *> heap_tasks;
	Task **group_tasks = stack_tasks;
	if (task_count > STACK_TASKS) {
		heap_tasks.resize(task_count);
		group_tasks = heap_tasks.ptr();
	}
	for (uint32_t i = 0; i < task_count; i++) {
		Task *task = task_allocator.alloc();
		// A group cannot run short of its tasks: its waiter would never return.
		CRASH_COND_MSG(task == nullptr, "Out of memory for the tasks of a group.");
		task->group = group;
		task->native_group_func = p_func;
		task->native_func_userdata = p_userdata;
		task->callable = p_callable;
		task->template_userdata = p_template_userdata;
		task->description = p_description;
		group_tasks[i] = task;
	}
	_enqueue_tasks(lock, group_tasks, task_count, p_high_priority);
	return id;
}

WorkerThreadPool::GroupID WorkerThreadPool::add_native_group_task(void (*p_func)(void *, uint32_t), void *p_userdata, int p_elements, int p_tasks,
		bool p_high_priority, const String &p_description) {
	return _add_group_task(Callable(), p_func, p_userdata, nullptr, p_elements, p_tasks, p_high_priority, p_description);
}

WorkerThreadPool::GroupID WorkerThreadPool::add_group_task(const Callable &p_action, int p_elements, int p_tasks, bool p_high_priority,
		const String &p_description) {
	return _add_group_task(p_action, nullptr, nullptr, nullptr, p_elements, p_tasks, p_high_priority, p_description);
}

uint32_t WorkerThreadPool::get_group_processed_element_count(GroupID p_group) const {
	MutexLock lock(task_mutex);
	Group *const *group = groups.getptr(p_group);
	if (group == nullptr) {
		lock.temp_unlock();
		ERR_FAIL_V_MSG(0, "Invalid Group ID");
	}
	return (*group)->processed.get();
}

bool WorkerThreadPool::is_group_task_completed(GroupID p_group) const {
	MutexLock lock(task_mutex);
	Group *const *group = groups.getptr(p_group);
	if (group == nullptr) {
		lock.temp_unlock();
		ERR_FAIL_V_MSG(false, "Invalid Group ID");
	}
	return (*group)->completed.is_set();
}

void WorkerThreadPool::wait_for_group_task_completion(GroupID p_group) {
	Group *group;
	{
		MutexLock lock(task_mutex);
		Group **group_ptr = groups.getptr(p_group);
		if (group_ptr == nullptr) {
			lock.temp_unlock();
			ERR_FAIL_MSG("Invalid Group ID.");
		}
		group = *group_ptr;
		group->waiters++;
	}

	_release_zone_locks();
	group->done_semaphore.wait();
	// The group's one post, handed on to any other thread waiting for it at the same time.
	group->done_semaphore.post();
	_retake_zone_locks();

	// The id is forgotten in the same step as the waiter counts itself out, so nobody can
	// look the group up after it may have been freed.
	MutexLock lock(task_mutex);
	// The completed flag may still be on its way: it is set just after the post.
	DEV_ASSERT(group->waiters > 0);
	group->waiters--;
	if (group->waiters > 0) {
		return;
	}
	groups.erase(p_group);
	const uint32_t finished = group->finished.increment();
	DEV_ASSERT(finished <= group->tasks_used + 1);
	if (finished == group->tasks_used + 1) {
		group_allocator.free(group);
	}
}

// --- Shut-down ----------------------------------------------------------------------------

bool WorkerThreadPool::_acknowledge_stage(MutexLock<BinaryMutex> &p_lock, ThreadData &p_thread) {
	DEV_ASSERT(p_lock.is_locked());
	// Each thread acknowledges a stage once.
	DEV_ASSERT(stage_acknowledgements <= threads.size());
	switch (stage) {
		case STAGE_RUNNING:
			return false;
		case STAGE_DRAINING:
			if (task_queue.is_empty() && low_priority_task_queue.is_empty()) {
				if (!p_thread.pre_exited_languages) {
					p_thread.pre_exited_languages = true;
					stage_acknowledgements++;
					control_cond_var.notify_all();
				}
				// A thread that last looked while work was still queued went back to sleep
				// without acknowledging; with the queues empty now, have it look again.
				if (stage_acknowledgements < threads.size()) {
					for (uint32_t i = 0; i < threads.size(); i++) {
						ThreadData &other = threads[i];
						if (!other.pre_exited_languages && !other.signaled) {
							_wake_thread(other, &p_thread);
						}
					}
				}
			}
			return false;
		case STAGE_LEAVING_LANGUAGES:
			if (!p_thread.exited_languages) {
				p_lock.temp_unlock();
				ScriptServer::thread_exit();
				p_lock.temp_relock();
				p_thread.exited_languages = true;
				stage_acknowledgements++;
				control_cond_var.notify_all();
			}
			return false;
		case STAGE_STOPPING:
			return true;
	}
	return false;
}

void WorkerThreadPool::_enter_stage(Stage p_stage) {
	// Shut-down only moves forwards.
	DEV_ASSERT(p_stage > stage);
	stage = p_stage;
	stage_acknowledgements = 0;
	for (uint32_t i = 0; i < threads.size(); i++) {
		threads[i].cond_var.notify_one();
		threads[i].signaled = true;
	}
	control_cond_var.notify_all();
}

void WorkerThreadPool::_wait_for_acknowledgements(MutexLock<BinaryMutex> &p_lock) {
	while (stage_acknowledgements < threads.size()) {
		control_cond_var.wait(p_lock);
	}
}

void WorkerThreadPool::leave_script_languages() {
	MutexLock lock(task_mutex);
	// A second call finds the threads gone from the languages already.
	if (threads.is_empty() || stage != STAGE_RUNNING) {
		return;
	}
	_enter_stage(STAGE_DRAINING);
	_wait_for_acknowledgements(lock);
	_enter_stage(STAGE_LEAVING_LANGUAGES);
	_wait_for_acknowledgements(lock);
}

void WorkerThreadPool::_destroy_unclaimed_tasks() {
	// Queued tasks never run now. A group's tasks are in no map: only the queues know them.
	// Its spare tasks may still be queued after its last element was processed and its
	// waiter returned, so each counts itself out of the group as if it had run.
	for (SelfList<Task>::List *queue : { &low_priority_task_queue, &task_queue }) {
		while (SelfList<Task> *first = queue->first()) {
			Task *task = first->self();
			queue->remove(first);
			if (task->group != nullptr) {
				if (task->group->finished.increment() == task->group->tasks_used + 1) {
					group_allocator.free(task->group);
				}
				task_allocator.free(task);
			}
		}
	}
	while (tasks.begin() != tasks.end()) {
		Task *task = tasks.begin()->value;
		_free_template_userdata(task->template_userdata); // A task that never ran still owns its work.
		_free_task(task);
	}
}

void WorkerThreadPool::stop_threads() {
	LocalVector<String> never_reclaimed;
	{
		MutexLock lock(task_mutex);
		if (threads.is_empty()) {
			return;
		}
		for (SelfList<Task> *E = low_priority_task_queue.first(); E != nullptr; E = E->next()) {
			never_reclaimed.push_back(E->self()->description);
		}
		_enter_stage(STAGE_STOPPING);
	}
	for (const String &description : never_reclaimed) {
		print_error("Task waiting was never re-claimed: " + description);
	}
	for (uint32_t i = 0; i < threads.size(); i++) {
		threads[i].thread.wait_to_finish();
	}

	MutexLock lock(task_mutex);
	_destroy_unclaimed_tasks();
	threads.clear();
	thread_ids.clear();
}

// --- Validation ---------------------------------------------------------------------------

void WorkerThreadPool::_validate() const {
	MutexLock lock(task_mutex);
	const char *fault = _find_fault();
	// Reported without the lock: a report's handlers may post tasks.
	lock.temp_unlock();
	CRASH_COND_MSG(fault != nullptr, fault);
}

const char *WorkerThreadPool::_find_fault() const {
	if (thread_ids.size() != threads.size()) {
		return "WorkerThreadPool: the thread ids do not match the threads.";
	}
	for (const auto &E : thread_ids) {
		if (E.value >= threads.size() || threads[E.value].index != E.value) {
			return "WorkerThreadPool: a thread id maps to the wrong thread record.";
		}
	}
	if (stage_acknowledgements > threads.size()) {
		return "WorkerThreadPool: more stage acknowledgements than threads.";
	}

	uint32_t low_priority_queued = 0;
	for (const SelfList<Task> *E = task_queue.first(); E != nullptr; E = E->next()) {
		const Task *task = E->self();
		if (task->completed || task->pool_thread_index != -1) {
			return "WorkerThreadPool: a queued task has started or completed.";
		}
		if (task->group == nullptr && (tasks.getptr(task->id) == nullptr || *tasks.getptr(task->id) != task)) {
			return "WorkerThreadPool: a queued task is not known by its id.";
		}
		if (task->low_priority) {
			low_priority_queued++;
		}
	}
	for (const SelfList<Task> *E = low_priority_task_queue.first(); E != nullptr; E = E->next()) {
		const Task *task = E->self();
		if (!task->low_priority || task->completed || task->pool_thread_index != -1) {
			return "WorkerThreadPool: a held-back task is high-priority, started or completed.";
		}
	}
	// A task is held back only while every slot is taken, and a slot is given back only by
	// promoting the next held-back task.
	if (!low_priority_task_queue.is_empty() && low_priority_threads_used < max_low_priority_threads) {
		return "WorkerThreadPool: a low-priority task is held back while a slot is free.";
	}

	uint32_t low_priority_current = 0;
	for (uint32_t i = 0; i < threads.size(); i++) {
		const Task *current = threads[i].current_task;
		if (current == nullptr) {
			continue;
		}
		if (current->completed || current->pool_thread_index != int32_t(i)) {
			return "WorkerThreadPool: a thread's current task is completed or shown on another thread.";
		}
		if (current->low_priority) {
			low_priority_current++;
		}
	}
	// Tasks that wait inside other tasks hold slots too, so this is a lower bound.
	if (low_priority_threads_used < low_priority_queued + low_priority_current) {
		return "WorkerThreadPool: fewer low-priority slots counted than low-priority tasks queued and running.";
	}

	for (const auto &E : tasks) {
		const Task *task = E.value;
		if (task->id != E.key || task->group != nullptr) {
			return "WorkerThreadPool: a task is known under another id (or is a group's).";
		}
		if (task->completed && (task->pool_thread_index != -1 || task->task_elem.in_list())) {
			return "WorkerThreadPool: a completed task is still running or queued.";
		}
		if (task->pool_thread_index >= int32_t(threads.size())) {
			return "WorkerThreadPool: a task runs on a thread that does not exist.";
		}
	}
	for (const auto &E : groups) {
		const Group *group = E.value;
		if (group->id != E.key) {
			return "WorkerThreadPool: a group is known under another id.";
		}
		if (group->processed.get() > group->element_count) {
			return "WorkerThreadPool: a group processed more elements than it has.";
		}
		// The waiter's count comes only after it forgot the id.
		if (group->finished.get() > group->tasks_used) {
			return "WorkerThreadPool: a known group counted more finished tasks than it has.";
		}
	}
	return nullptr;
}

WorkerThreadPool::WorkerThreadPool() {
	singleton.store(this, std::memory_order_release);
}

WorkerThreadPool::~WorkerThreadPool() {
	stop_threads();
	{
		// A pool without threads ran its tasks at once; those nobody waited for are still known.
		MutexLock lock(task_mutex);
		_destroy_unclaimed_tasks();
	}
	WorkerThreadPool *self = this;
	singleton.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}
