#pragma once
// WorkerThreadPool: the engine's fixed set of worker threads and the tasks they run.
//
// A task is one unit of work (a Callable, a native function with a user pointer, or a
// template user-data object) with an id by which callers ask whether it completed and wait
// for it. A group task spreads the elements 0..n-1 of a parallel loop over several tasks,
// which hand the elements out among themselves with one atomic increment each, lock-free.
//
// Scheduling. Runnable tasks sit in one FIFO queue; every thread sleeps on its own condition
// variable and is woken for exactly one posted task (round-robin from a moving start), and
// a "signaled" mark keeps a burst of posts from waking the same thread twice. Low-priority
// tasks may only fill a configured share of the threads: beyond that they wait in a second
// queue and are promoted one at a time as low-priority tasks finish, so high-priority work
// always finds a thread.
//
// Waiting never blocks a pool thread: a pool thread that waits for a task (or yields) keeps
// running queued tasks until the awaited one completes, and may only wait for tasks newer
// than the one it runs, so waits cannot form a cycle and a pool of one thread still
// completes nested waits. A low-priority task that waits lends its slot to the next
// low-priority task. A completed task stays known (and its id valid) until the last thread
// that waits for it has returned; that thread reclaims it.
//
// Unlock allowance zones let a thread that holds one or two locks of its own allow the pool
// to release them while the thread sleeps inside the pool, so that the work it waits for
// can take them; they are taken back only after the pool lock is released, so the pool lock
// is never held while another lock is acquired.
//
// Shut-down has two stages: leave_script_languages lets the queues drain and has every
// thread leave the script languages, then stop_threads (also run by the destructor) stops
// and joins the threads; tasks still queued then are dropped unrun.
//
// Threads: one plain mutex, the pool lock, guards the queues, the maps, the allocators, the
// thread records, the counters and every field of every task and group, except each done
// semaphore (its own lock) and the group's element counters and completed flag (atomic).
// Work always runs without the pool lock. The unlockable-lock slots are thread-local.

#include "core/object/object.h"
#include "core/os/condition_variable.h"
#include "core/os/mutex.h"
#include "core/os/semaphore.h"
#include "core/os/thread.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_allocator.h"
#include "core/templates/safe_refcount.h"
#include "core/templates/self_list.h"

#include <atomic>
#include <utility>

class WorkerThreadPool : public Object {
	VXCLASS(WorkerThreadPool, Object);
	// Tests reach the bookkeeping through it to corrupt it on purpose and see _validate
	// catch it; only tests define it.
	friend struct WorkerThreadPoolTestAccess;

public:
	typedef int64_t TaskID;
	typedef int64_t GroupID;
	static constexpr TaskID INVALID_TASK_ID = -1;

	// The work of a template task or group: the adders below wrap a member function in one.
	struct BaseTemplateUserdata {
		virtual void callback() {}
		virtual void callback_indexed(uint32_t p_index) { (void)p_index; }
		virtual ~BaseTemplateUserdata() {}
	};

	// A member function of an instance and the value it is called with.
	template <typename C, typename M, typename U>
	struct MemberUserData : public BaseTemplateUserdata {
		C *instance;
		M method;
		U userdata;
		MemberUserData(C *p_instance, M p_method, U p_userdata) :
			instance(p_instance), method(p_method), userdata(std::move(p_userdata)) {}
		// Calls the method with p_leading and then the value. Through local copies: GCC 12
		// miscompiles `this->instance->*this->method` in a class derived from this template.
		template <typename... Leading>
		void call_method(Leading... p_leading) {
			C *object = instance;
			M function = method;
			(object->*function)(p_leading..., userdata);
		}
	};

	// Calls (instance->*method)(userdata) once.
	template <typename C, typename M, typename U>
	struct TaskUserData : public MemberUserData<C, M, U> {
		TaskUserData(C *p_instance, M p_method, U p_userdata) :
			MemberUserData<C, M, U>(p_instance, p_method, std::move(p_userdata)) {}
		void callback() override { this->call_method(); }
	};

	// Calls (instance->*method)(index, userdata) for each element.
	template <typename C, typename M, typename U>
	struct GroupUserData : public MemberUserData<C, M, U> {
		GroupUserData(C *p_instance, M p_method, U p_userdata) :
			MemberUserData<C, M, U>(p_instance, p_method, std::move(p_userdata)) {}
		void callback_indexed(uint32_t p_index) override { this->call_method(p_index); }
	};

private:
	enum Stage : uint8_t {
		STAGE_RUNNING,
		STAGE_DRAINING, // Threads acknowledge once both queues are empty.
		STAGE_LEAVING_LANGUAGES,
		STAGE_STOPPING,
	};

	struct Group;

	struct Task {
		TaskID id = INVALID_TASK_ID; // -1 for the tasks that work for a group.
		Callable callable;			 // Used when neither a native function nor template data is set.
		void (*native_func)(void *) = nullptr;
		void (*native_group_func)(void *, uint32_t) = nullptr;
		void *native_func_userdata = nullptr;
		String description;
		Semaphore done_semaphore; // Posted once per waiter outside the pool at completion.
		bool completed : 1;
		bool pending_yield_over : 1; // notify_yield_over arrived before the task started.
		Group *group = nullptr;
		SelfList<Task> task_elem;  // Link in the low-priority queue or the task queue.
		uint32_t waiting_pool = 0; // Pool threads waiting for it.
		uint32_t waiting_user = 0; // Other threads waiting for it.
		bool low_priority = false;
		BaseTemplateUserdata *template_userdata = nullptr; // Owned; shared by a group's tasks.
		int32_t pool_thread_index = -1;					   // The thread running it; -1 when none.

		Task() :
			completed(false), pending_yield_over(false), task_elem(this) {}
	};

	struct ThreadData {
		uint32_t index = 0;
		WorkerThreadPool *pool = nullptr;
		Thread thread;
		bool signaled : 1;			   // Woken or claimed: not chosen again until it clears the mark.
		bool yield_is_over : 1;		   // notify_yield_over arrived for the task it runs.
		bool pre_exited_languages : 1; // Acknowledged the draining stage.
		bool exited_languages : 1;
		Task *current_task = nullptr;
		// What the thread sleeps for inside a collaborative wait: a task, the yield marker, or
		// null when it is not blocked.
		const void *awaited_task = nullptr;
		ConditionVariable cond_var; // Waited on with the pool lock.

		ThreadData() :
			signaled(false), yield_is_over(false), pre_exited_languages(false), exited_languages(false) {}
	};

	struct Group {
		GroupID id = INVALID_TASK_ID;
		SafeNumeric<uint32_t> next_index;
		SafeNumeric<uint32_t> processed; // Elements whose work has finished.
		uint32_t element_count = 0;
		Semaphore done_semaphore; // Posted once, when the last element is processed.
		SafeFlag completed;		  // Set just after done_semaphore is posted.
		// Incremented by each of the group's tasks when done and by the last waiter: the one
		// that reaches tasks_used + 1 frees the group.
		SafeNumeric<uint32_t> finished;
		uint32_t tasks_used = 0;
		uint32_t waiters = 0; // Threads inside wait_for_group_task_completion.
	};

	// HashMap's element allocator, drawing from a page allocator (guarded by the pool lock).
	template <typename T, uint32_t PAGE_SIZE>
	class PagedElementAllocator {
		PagedAllocator<T, false, PAGE_SIZE> allocator;

	public:
		template <typename... Args>
		T *new_allocation(Args &&...p_args) { return allocator.alloc(std::forward<Args>(p_args)...); }
		void delete_allocation(T *p_element) { allocator.free(p_element); }
	};

	template <typename V, uint32_t PAGE_SIZE>
	using IdMap = HashMap<int64_t, V, HashMapHasherDefault, HashMapComparatorDefault<int64_t>,
			PagedElementAllocator<HashMapElement<int64_t, V>, PAGE_SIZE>>;

	static std::atomic<WorkerThreadPool *> singleton;

	// Declared first so that they go last: the leak reports see what everything else left.
	PagedAllocator<Task, false, 1024> task_allocator;
	PagedAllocator<Group, false, 256> group_allocator;

	SelfList<Task>::List low_priority_task_queue; // Waiting for a low-priority slot.
	SelfList<Task>::List task_queue;			  // Runnable; the threads take from its front.
	mutable BinaryMutex task_mutex;				  // The pool lock.
	LocalVector<ThreadData> threads;			  // Fixed between init and stop_threads.
	Stage stage = STAGE_RUNNING;
	uint32_t stage_acknowledgements = 0;	  // Threads that acted on the current stage.
	ConditionVariable control_cond_var;		  // Stage acknowledgements; posters while languages exit.
	HashMap<Thread::ID, uint32_t> thread_ids; // Thread id to index in threads.
	IdMap<Task *, 1024> tasks;
	IdMap<Group *, 256> groups;
	uint32_t max_low_priority_threads = 0;
	uint32_t low_priority_threads_used = 0; // Low-priority tasks queued in task_queue or running.
	uint32_t notify_index = 0;				// Where the round-robin search for a thread starts.
	int64_t last_id = 1;					// The next task or group id: one sequence for both.

	static void _thread_function(void *p_thread_data);

	// The calling thread's record when it is one of ours; the pool lock is held.
	ThreadData *_get_caller_thread_locked() const;

	TaskID _add_task(const Callable &p_callable, void (*p_func)(void *), void *p_userdata,
			BaseTemplateUserdata *p_template_userdata, bool p_high_priority, const String &p_description);
	GroupID _add_group_task(const Callable &p_callable, void (*p_func)(void *, uint32_t), void *p_userdata,
			BaseTemplateUserdata *p_template_userdata, int p_elements, int p_tasks, bool p_high_priority,
			const String &p_description);

	// Queues the tasks (the pool lock is held) and wakes threads for them.
	void _enqueue_tasks(MutexLock<BinaryMutex> &p_lock, Task **p_tasks, uint32_t p_count, bool p_high_priority);
	// What starting a task on a thread changed, for _process_task to undo or finish.
	struct TaskStart {
		Task *previous_task = nullptr; // The task the thread was running (it waits inside it).
		bool enter_languages = false;
	};
	// Makes p_task the current task of the calling thread (p_thread: its record, null outside
	// the pool). The pool lock is held: taking a task and showing it as running is one step,
	// so that a thread about to run a task never looks idle to the wake-up search.
	TaskStart _start_task_locked(Task *p_task, ThreadData *p_thread);
	// Runs a started task, then completes it. Called without the pool lock.
	void _process_task(Task *p_task, ThreadData *p_thread, const TaskStart &p_start);
	// Runs a group task's share of the elements; true when it processed the last one.
	static bool _run_group_elements(Task *p_task);
	// Wakes threads for p_process queued tasks and p_promote held-back low-priority tasks.
	void _wake_threads(ThreadData *p_caller, uint32_t p_process, uint32_t p_promote);
	void _wake_thread(ThreadData &p_thread, ThreadData *p_caller);
	// Moves the first held-back low-priority task to the task queue; false when there is none.
	bool _promote_low_priority_task();
	// Runs queued tasks until p_awaited (a task or the yield marker) is over, or the pool
	// stops. Called without the pool lock.
	void _wait_while_helping(ThreadData &p_caller, const void *p_awaited);
	// Acts on the shutdown stage; true when the thread must stop.
	bool _acknowledge_stage(MutexLock<BinaryMutex> &p_lock, ThreadData &p_thread);
	void _enter_stage(Stage p_stage);
	void _wait_for_acknowledgements(MutexLock<BinaryMutex> &p_lock);
	// Destroys the work object of a template task or group (null: nothing).
	static void _free_template_userdata(BaseTemplateUserdata *p_userdata);
	// Forgets a task and returns it to the allocator; the pool lock is held.
	void _free_task(Task *p_task);
	void _destroy_unclaimed_tasks();
	// The first invariant of the queues, tasks, groups and threads that is broken, as a
	// sentence, or null; the pool lock is held.
	const char *_find_fault() const;

	// A lock registered in an unlock allowance zone, seen through its type-erased operations.
	struct ZoneLock {
		void *lock = nullptr;
		void (*unlock)(void *) = nullptr;
		void (*relock)(void *) = nullptr;
		bool (*is_locked)(const void *) = nullptr;
	};
	template <typename MutexT>
	static ZoneLock _make_zone_lock(MutexLock<MutexT> &p_lock) {
		ZoneLock zone_lock;
		zone_lock.lock = &p_lock;
		zone_lock.unlock = [](void *p) { static_cast<MutexLock<MutexT> *>(p)->temp_unlock(); };
		zone_lock.relock = [](void *p) { static_cast<MutexLock<MutexT> *>(p)->temp_relock(); };
		zone_lock.is_locked = [](const void *p) { return static_cast<const MutexLock<MutexT> *>(p)->is_locked(); };
		return zone_lock;
	}
	struct ZoneSlot {
		ZoneLock lock; // Empty (null lock) when the slot is free.
		uint32_t count = 0;
		bool released = false; // Unlocked by the pool while the thread sleeps.
	};
	static thread_local ZoneSlot zone_slots[2];
	static uint32_t _enter_zone(const ZoneLock &p_lock);
	static void _release_zone_locks();
	static void _retake_zone_locks();

protected:
	static void _bind_methods();

public:
	// Runs p_func(p_userdata) on a pool thread.
	TaskID add_native_task(void (*p_func)(void *), void *p_userdata, bool p_high_priority = false, const String &p_description = String());
	// Calls p_action without arguments on a pool thread; its result and errors are dropped.
	TaskID add_task(const Callable &p_action, bool p_high_priority = false, const String &p_description = String());
	// Runs (p_instance->*p_method)(p_userdata) on a pool thread.
	template <typename C, typename M, typename U>
	TaskID add_template_task(C *p_instance, M p_method, U p_userdata, bool p_high_priority = false, const String &p_description = String()) {
		BaseTemplateUserdata *userdata = memnew((TaskUserData<C, M, U>)(p_instance, p_method, std::move(p_userdata)));
		return _add_task(Callable(), nullptr, nullptr, userdata, p_high_priority, p_description);
	}

	// False, with a report, for an unknown (or already reclaimed) id.
	bool is_task_completed(TaskID p_task_id) const;
	// OK once the task completed (the last waiter forgets it); ERR_BUSY at once when a pool
	// task waits for itself or an older task; ERR_INVALID_PARAMETER for an unknown id.
	Error wait_for_task_completion(TaskID p_task_id);

	// From a pool task: lends the thread to other queued tasks until notify_yield_over.
	void yield();
	// Ends the yield of the task's thread; sent before the task starts, its first yield
	// returns at once. Notices merge: one is remembered.
	void notify_yield_over(TaskID p_task_id);

	// Runs p_func(p_userdata, i) for every i in [0, p_elements) over p_tasks tasks (the thread
	// count when negative or zero).
	GroupID add_native_group_task(void (*p_func)(void *, uint32_t), void *p_userdata, int p_elements, int p_tasks = -1,
			bool p_high_priority = false, const String &p_description = String());
	// Calls p_action(i) for every element.
	GroupID add_group_task(const Callable &p_action, int p_elements, int p_tasks = -1, bool p_high_priority = false,
			const String &p_description = String());
	// Runs (p_instance->*p_method)(i, p_userdata) for every element.
	template <typename C, typename M, typename U>
	GroupID add_template_group_task(C *p_instance, M p_method, U p_userdata, int p_elements, int p_tasks = -1,
			bool p_high_priority = false, const String &p_description = String()) {
		BaseTemplateUserdata *userdata = memnew((GroupUserData<C, M, U>)(p_instance, p_method, std::move(p_userdata)));
		return _add_group_task(Callable(), nullptr, nullptr, userdata, p_elements, p_tasks, p_high_priority, p_description);
	}
	uint32_t get_group_processed_element_count(GroupID p_group) const;
	bool is_group_task_completed(GroupID p_group) const;
	// Blocks until every element is processed (without helping, even on a pool thread), then
	// forgets the group.
	void wait_for_group_task_completion(GroupID p_group);

	uint32_t get_thread_count() const;
	// The most low-priority tasks queued or running at once.
	uint32_t get_max_low_priority_threads() const;
	// The calling pool thread's index; -1 outside the pool.
	int32_t get_pool_thread_index() const;
	// The id of the task the calling pool thread runs; -1 outside the pool or in a group.
	TaskID get_current_task_id() const;

	// Allows the pool to release p_lock (held by the caller) while the caller sleeps inside
	// the pool, until the matching exit. Returns the slot to pass to the exit, 0xFFFFFFFF
	// (reported) when the thread already registered two other locks.
	template <typename MutexT>
	static uint32_t _thread_enter_unlock_allowance_zone(MutexLock<MutexT> &p_lock) {
		return _enter_zone(_make_zone_lock(p_lock));
	}
	static void _thread_exit_unlock_allowance_zone(uint32_t p_zone_id);

	// Starts the threads, once: p_thread_count < 0 means one per processor.
	void init(int p_thread_count = -1, float p_low_priority_task_ratio = 0.3f);
	// First stage of shut-down: waits for the queues to drain, then has every thread leave
	// the script languages. Tasks posted afterwards run on the posting thread.
	void leave_script_languages();
	// Second stage: stops and joins the threads; queued tasks are dropped unrun.
	void stop_threads();

	// Checks the pool's bookkeeping (queued tasks neither started nor completed, held-back
	// tasks only while the low-priority slots are taken, the slot count against the
	// low-priority tasks queued and running, the task and group maps against their ids, the
	// threads' current tasks and ids) and stops the program with the name of the first
	// invariant broken. For tests and debugging; safe from any thread at any time.
	void _validate() const;

	static WorkerThreadPool *get_singleton() { return singleton.load(std::memory_order_acquire); }

	WorkerThreadPool();
	~WorkerThreadPool() override;
};
