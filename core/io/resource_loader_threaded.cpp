// Load tasks: the task table and its tokens, the thread-load lock, running a task on the
// calling thread or the worker pool, waiting for one, progress, the user's threaded
// requests, the "changed" connections recorded on loading threads, and shutdown.
//
// Who runs a task. A pool task may be waited for before the pool has started it (the pool
// may be busy with the very tasks that wait). A waiter therefore claims a task that nobody
// has started and runs it itself; the pool then finds it claimed and skips it. A task that
// runs elsewhere is waited for on the lock's condition variable: it is running, so it ends
// unless it waits for the waiter in turn, and that cycle is refused before the wait (see
// _wait_would_cycle). This replaces running a task again when the pool refuses a wait,
// which could run one task on two threads at once.
//
// A result is filed in the resource cache before it is published, so that every thread
// that collects a task sees the same, final resource.

#include "core/io/resource_loader.h"

#include "core/config/engine.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "core/object/object_db.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "core/os/thread_safe.h"
#include "core/string/print_string.h"
#include "core/variant/vformat.h"

HashMap<String, ResourceLoader::ThreadLoadTask *> ResourceLoader::thread_load_tasks;
HashMap<String, ResourceLoader::LoadToken *> ResourceLoader::user_tokens;
bool ResourceLoader::shutting_down = false;
std::condition_variable ResourceLoader::thread_load_condition;
std::mutex ResourceLoader::thread_load_mutex;
thread_local int32_t ResourceLoader::thread_load_lock_count = 0;
thread_local ResourceLoader::ThreadLoadTask *ResourceLoader::current_task = nullptr;

// --- The thread-load lock -----------------------------------------------------------------

void ResourceLoader::_lock_thread_load() {
	if (thread_load_lock_count++ == 0) {
		thread_load_mutex.lock();
	}
}

void ResourceLoader::_unlock_thread_load() {
	DEV_ASSERT(thread_load_lock_count > 0);
	if (--thread_load_lock_count == 0) {
		thread_load_mutex.unlock();
	}
}

int32_t ResourceLoader::_release_thread_load_fully() {
	const int32_t count = thread_load_lock_count;
	if (count > 0) {
		thread_load_lock_count = 0;
		thread_load_mutex.unlock();
	}
	return count;
}

void ResourceLoader::_retake_thread_load(int32_t p_count) {
	if (p_count > 0) {
		thread_load_mutex.lock();
		thread_load_lock_count = p_count;
	}
}

ResourceLoader::NestingState ResourceLoader::_leave_nesting() {
	NestingState state;
	state.nesting = load_nesting;
	state.path_stack = load_path_stack;
	state.overrides = ref_overrides;
	load_nesting = 0;
	load_path_stack.clear();
	ref_overrides = nullptr;
	return state;
}

void ResourceLoader::_restore_nesting(const NestingState &p_state) {
	DEV_ASSERT(load_nesting == 0 && ref_overrides == nullptr);
	load_nesting = p_state.nesting;
	load_path_stack = p_state.path_stack;
	ref_overrides = p_state.overrides;
}

// --- Tokens -------------------------------------------------------------------------------

void ResourceLoader::LoadToken::release_task() {
	WorkerThreadPool::TaskID pool_task = 0;
	{
		ThreadLoadLock lock;
		if (local_path.is_empty()) {
			return;
		}
		if (task != nullptr && task->queued_on_pool) {
			pool_task = task->pool_task_id;
		}
		ThreadLoadTask **listed = thread_load_tasks.getptr(local_path);
		if (listed != nullptr && *listed == task) {
			thread_load_tasks.erase(local_path);
		}
		local_path = String();
	}
	// The pool keeps a task's record until someone waits for it. A pool thread may not wait
	// for an older task (the pool refuses at once), and a caller that still holds the lock
	// (a load joining a dying token) may not wait at all: those records go with the pool.
	WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	if (pool_task != 0 && pool != nullptr && thread_load_lock_count == 0) {
		const NestingState saved = _leave_nesting();
		pool->wait_for_task_completion(pool_task);
		_restore_nesting(saved);
	}
}

ResourceLoader::LoadToken::~LoadToken() {
	release_task();
	// Nothing refers to the task any more: the table lost it above, and every run and
	// waiter held a reference on this token.
	if (task != nullptr) {
		memdelete(task);
	}
}

void ResourceLoader::_drop_run_reference(LoadToken *p_token) {
	DEV_ASSERT(thread_load_lock_count == 0);
	if (p_token->unreference()) {
		memdelete(p_token);
	}
}

// --- Starting and running tasks -----------------------------------------------------------

Ref<ResourceLoader::LoadToken> ResourceLoader::_start_load(const String &p_path, const String &p_type_hint, LoadThreadMode p_thread_mode,
		ResourceFormatLoader::CacheMode p_cache_mode, bool p_for_user) {
	const String local_path = _resolve_local_path(p_path);
	const bool ignoring_cache = p_cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE || p_cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE_DEEP;
	WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	// Without a pool every task runs where it is asked for.
	if (pool == nullptr) {
		p_thread_mode = LOAD_THREAD_CALLER;
	}

	Ref<LoadToken> load_token;
	ThreadLoadTask *run_here = nullptr;
	{
		ThreadLoadLock lock;
		const auto attach_user = [&](LoadToken *p_token) {
			p_token->user_path = p_path;
			p_token->reference();
			p_token->user_count = 1;
			user_tokens.insert(p_path, p_token);
		};

		if (p_for_user) {
			LoadToken **existing = user_tokens.getptr(p_path);
			if (existing != nullptr) {
				(*existing)->user_count++;
				print_verbose("load_threaded_request(): Another threaded load for resource path '" + p_path + "' has been initiated. Not an error.");
				return Ref<LoadToken>(*existing);
			}
		}

		if (!ignoring_cache) {
			ThreadLoadTask *const *listed = thread_load_tasks.getptr(local_path);
			ThreadLoadTask *joined = listed != nullptr ? *listed : nullptr;
			if (joined != nullptr) {
				load_token = Ref<LoadToken>(joined->token);
				if (load_token.is_valid()) {
					if (p_for_user) {
						attach_user(load_token.ptr());
					}
					return load_token;
				}
				// The token is being destroyed on another thread: free the path now.
				joined->token->release_task();
			}
		}

		load_token.instantiate();
		load_token->local_path = local_path;
		if (p_for_user) {
			attach_user(load_token.ptr());
		}

		ThreadLoadTask *stored = memnew(ThreadLoadTask);
		load_token->task = stored;
		stored->token = load_token.ptr();
		stored->local_path = local_path;
		stored->type_hint = p_type_hint;
		stored->cache_mode = p_cache_mode;
		stored->use_sub_threads = p_thread_mode == LOAD_THREAD_POOL_DISTRIBUTED;

		if (p_cache_mode == ResourceFormatLoader::CACHE_MODE_REUSE) {
			Ref<Resource> cached = ResourceCache::get_ref(local_path);
			if (cached.is_valid()) {
				stored->resource = cached;
				stored->status = THREAD_LOAD_LOADED;
				stored->progress.value = 1.0f;
				stored->pending = false;
				stored->started = true;
				thread_load_tasks.insert(local_path, stored);
				return load_token;
			}
		}

		if (!(ignoring_cache && thread_load_tasks.has(local_path))) {
			thread_load_tasks.insert(local_path, stored);
		}

		load_token->reference(); // Held by the run; dropped when the task has run.
		if (p_thread_mode == LOAD_THREAD_CALLER) {
			const WorkerThreadPool::TaskID own_pool_task = pool != nullptr ? pool->get_current_task_id() : WorkerThreadPool::INVALID_TASK_ID;
			if (own_pool_task != WorkerThreadPool::INVALID_TASK_ID) {
				stored->pool_task_id = own_pool_task;
			} else {
				stored->thread_id = Thread::get_caller_id();
			}
			run_here = stored;
		} else {
			stored->pool_task_id = pool->add_native_task(&ResourceLoader::_run_load_task, stored);
			stored->queued_on_pool = stored->pool_task_id != WorkerThreadPool::INVALID_TASK_ID;
			if (!stored->queued_on_pool) {
				// The pool could not take it (reported there): run it here instead.
				stored->pool_task_id = 0;
				stored->thread_id = Thread::get_caller_id();
				run_here = stored;
			}
		}
	}

	if (run_here != nullptr) {
		_execute_load_task(run_here);
	}
	return load_token;
}

void ResourceLoader::_run_load_task(void *p_task) {
	_execute_load_task(static_cast<ThreadLoadTask *>(p_task));
}

void ResourceLoader::_execute_load_task(ThreadLoadTask *p_task) {
	LoadToken *token = p_task->token;
	_lock_thread_load();
	if (p_task->started) {
		// A waiter ran it already.
		_unlock_thread_load();
		_drop_run_reference(token);
		return;
	}
	p_task->started = true;
	if (shutting_down) {
		p_task->status = THREAD_LOAD_FAILED;
		p_task->error = FAILED;
		p_task->pending = false;
		thread_load_condition.notify_all();
		_unlock_thread_load();
		_drop_run_reference(token);
		return;
	}
	p_task->runner_thread = Thread::get_caller_id();
	ThreadLoadTask *outer_task = current_task;
	if (outer_task != nullptr) {
		outer_task->awaiting = p_task; // The outer load waits for this one, on this thread.
	}
	_unlock_thread_load();
	current_task = p_task;

	// Deferred calls made by resources loaded off the main thread run on the loading thread,
	// when its outermost load ends.
	CallQueue *own_queue = nullptr;
	if (load_nesting == 0 && !Thread::is_main_thread()) {
		if (MessageQueue::get_singleton() == MessageQueue::get_main_singleton()) {
			own_queue = memnew(CallQueue(nullptr, 8192, String()));
			MessageQueue::set_thread_call_queue(own_queue);
		}
		set_current_thread_safe_for_nodes(true);
	}

	bool translation_remapped = false;
	const String remapped_path = _path_remap(p_task->local_path, &translation_remapped);
	Error error = OK;
	Ref<Resource> resource = _load(remapped_path, remapped_path != p_task->local_path ? p_task->local_path : String(),
			p_task->type_hint, p_task->cache_mode, &error, p_task->use_sub_threads, &p_task->progress.value);
	if (resource.is_null() && error == OK) {
		error = FAILED; // A loader that gave nothing did not succeed.
	}

	CallQueue *queue = MessageQueue::get_singleton();
	if (queue != nullptr && queue != MessageQueue::get_main_singleton()) {
		queue->flush();
	}

	// Filed before it is published, outside the thread-load lock.
	const bool ignoring_cache = p_task->cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE || p_task->cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE_DEEP;
	if (resource.is_valid()) {
		if (ignoring_cache) {
			resource->set_path_cache(p_task->local_path);
		} else {
			MutexLock cache_lock(ResourceCache::cache_lock);
			Ref<Resource> cached = ResourceCache::get_ref(p_task->local_path);
			if (cached.is_valid() && cached != resource) {
				if (p_task->cache_mode == ResourceFormatLoader::CACHE_MODE_REPLACE || p_task->cache_mode == ResourceFormatLoader::CACHE_MODE_REPLACE_DEEP) {
					cached->copy_from(resource);
				}
				resource = cached;
			} else if (cached.is_null()) {
				resource->set_path(p_task->local_path);
			}
		}
		if (translation_remapped) {
			resource->set_as_translation_remapped(true);
		}
	}

	_lock_thread_load();
	if (resource.is_null() && !ignoring_cache) {
		// Another load may have cached the path meanwhile.
		resource = ResourceCache::get_ref(p_task->local_path);
		if (resource.is_valid()) {
			error = OK;
		}
	}
	p_task->resource = resource;
	p_task->error = error;
	p_task->progress.value = 1.0f;
	p_task->status = resource.is_valid() ? THREAD_LOAD_LOADED : THREAD_LOAD_FAILED;
	p_task->pending = false;
	if (outer_task != nullptr) {
		outer_task->awaiting = nullptr;
	}
	thread_load_condition.notify_all();
	_unlock_thread_load();
	_drop_run_reference(token);

	if (load_nesting == 0 && own_queue != nullptr) {
		MessageQueue::set_thread_call_queue(nullptr);
		memdelete(own_queue);
	}
	current_task = outer_task;
}

// --- Waiting for tasks --------------------------------------------------------------------

bool ResourceLoader::_wait_would_cycle(const ThreadLoadTask &p_task) {
	if (current_task == nullptr) {
		return false; // A thread outside any load cannot be waited for.
	}
	// Each thread waits for one task at a time, so the chain is at most as long as the
	// tasks that exist; a longer walk means a loop that does not pass through us.
	uint32_t steps = thread_load_tasks.size() + 2;
	for (const ThreadLoadTask *task = &p_task; task != nullptr && steps > 0; task = task->awaiting, steps--) {
		if (task == current_task) {
			return true;
		}
	}
	return false;
}

Ref<Resource> ResourceLoader::_load_complete_inner(LoadToken &p_token, Error *r_error) {
	DEV_ASSERT(thread_load_lock_count > 0);
	if (r_error != nullptr) {
		*r_error = OK;
	}
	ThreadLoadTask *task = p_token.task;
	if (p_token.local_path.is_empty()) {
		// Shutdown dropped the task while it ran.
		if (r_error != nullptr) {
			*r_error = FAILED;
		}
		return Ref<Resource>();
	}
	ThreadLoadTask *const *listed = thread_load_tasks.getptr(p_token.local_path);
	const bool from_table = listed != nullptr && *listed == task;
	if (task == nullptr) {
		if (r_error != nullptr) {
			*r_error = ERR_BUG;
		}
		err_print_error("ResourceLoader::_load_complete_inner", __FILE__, __LINE__, "Method/function failed. Returning: Ref<Resource>()",
				"Bug in ResourceLoader logic, please report.", false, REPORT_ERROR);
		return Ref<Resource>();
	}

	while (task->pending) {
		// Whoever runs it, a task that this thread runs further down its stack is a cycle.
		const bool run_by_me = task->runner_thread == Thread::get_caller_id();
		if (task->started && (run_by_me || _wait_would_cycle(*task))) {
			if (r_error != nullptr) {
				*r_error = ERR_BUSY;
			}
			return Ref<Resource>();
		}
		if (!task->started) {
			// Queued on the pool but not started: run it here rather than wait for a thread.
			p_token.reference();
			const int32_t held = _release_thread_load_fully();
			const NestingState saved = _leave_nesting();
			_execute_load_task(task);
			_restore_nesting(saved);
			_retake_thread_load(held);
			continue;
		}
		ThreadLoadTask *waiter = current_task;
		if (waiter != nullptr) {
			waiter->awaiting = task;
		}
		std::unique_lock<std::mutex> native_lock(thread_load_mutex, std::adopt_lock);
		thread_load_condition.wait(native_lock, [task] { return !task->pending; });
		native_lock.release(); // Still held, by this thread's count.
		if (waiter != nullptr) {
			waiter->awaiting = nullptr;
		}
	}

	if (from_table && shutting_down) {
		task->resource.unref();
		task->error = FAILED;
	}
	Ref<Resource> resource = task->resource;
	if (r_error != nullptr) {
		*r_error = task->error;
	}
	if (resource.is_valid() && !task->changed_connections.is_empty()) {
		// Taken by the first collector: connecting twice would do nothing more.
		LocalVector<ThreadLoadTask::ResourceChangedConnection> connections = std::move(task->changed_connections);
		task->changed_connections.clear();
		if (current_task != nullptr) {
			for (const ThreadLoadTask::ResourceChangedConnection &connection : connections) {
				current_task->changed_connections.push_back(connection);
			}
		} else {
			const int32_t held = _release_thread_load_fully();
			_pass_on_changed_connections(connections);
			_retake_thread_load(held);
		}
	}
	return resource;
}

void ResourceLoader::_pass_on_changed_connections(LocalVector<ThreadLoadTask::ResourceChangedConnection> &p_connections) {
	CallQueue *main_queue = MessageQueue::get_main_singleton();
	const bool direct = Thread::is_main_thread() || main_queue == nullptr;
	for (const ThreadLoadTask::ResourceChangedConnection &connection : p_connections) {
		// The recorded source is not counted: it may have gone since.
		Resource *source = Object::cast_to<Resource>(ObjectDB::get_instance(connection.source_id));
		if (source == nullptr || !connection.callable.is_valid()) {
			continue;
		}
		if (direct) {
			source->connect_changed(connection.callable, connection.flags);
		} else {
			// Queued for the main thread without waiting for it: the main thread may itself
			// be waiting for this thread, and its queue only runs between frames.
			const Callable connect(memnew((CallableCustomMethodPointer<Resource, void, const Callable &, uint32_t>)(source, &Resource::connect_changed)));
			main_queue->push_callable(connect, Variant(connection.callable), Variant(int64_t(connection.flags)));
		}
	}
}

Ref<Resource> ResourceLoader::_complete_load(LoadToken &p_token, Error *r_error) {
	ThreadLoadLock lock;
	return _load_complete_inner(p_token, r_error);
}

// --- User requests ------------------------------------------------------------------------

Error ResourceLoader::load_threaded_request(const String &p_path, const String &p_type_hint, bool p_use_sub_threads, ResourceFormatLoader::CacheMode p_cache_mode) {
	Ref<LoadToken> token = _start_load(p_path, p_type_hint, p_use_sub_threads ? LOAD_THREAD_POOL_DISTRIBUTED : LOAD_THREAD_POOL, p_cache_mode, true);
	return token.is_valid() ? OK : FAILED;
}

float ResourceLoader::_get_task_progress(const String &p_local_path, int32_t p_depth) {
	ThreadLoadTask *const *listed = thread_load_tasks.getptr(p_local_path);
	ThreadLoadTask *task = listed != nullptr ? *listed : nullptr;
	if (task == nullptr || p_depth > 64) {
		return 1.0f; // A task that no longer exists is done.
	}
	float current = task->progress.value.load();
	if (!task->sub_tasks.is_empty()) {
		double sub_total = 0.0;
		for (const String &sub_path : task->sub_tasks) {
			sub_total += _get_task_progress(sub_path, p_depth + 1);
		}
		current = float(0.5 * (sub_total / double(task->sub_tasks.size())) + 0.5 * double(current));
	}
	task->reported_progress = MAX(task->reported_progress, current);
	return task->reported_progress;
}

ResourceLoader::ThreadLoadStatus ResourceLoader::load_threaded_get_status(const String &p_path, float *r_progress) {
	ThreadLoadLock lock;
	LoadToken **token = user_tokens.getptr(p_path);
	if (token == nullptr) {
		print_verbose("load_threaded_get_status(): No threaded load for resource path '" + p_path + "' has been initiated or its result has already been collected.");
		return THREAD_LOAD_INVALID_RESOURCE;
	}
	const String local_path = _resolve_local_path(p_path);
	ThreadLoadTask *task = (*token)->task;
	const bool listed = thread_load_tasks.has(local_path) && thread_load_tasks[local_path] == task;
	if (task == nullptr || (*token)->local_path.is_empty()) {
		err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"!thread_load_tasks.has(local_path)\" is true. Returning: THREAD_LOAD_INVALID_RESOURCE",
				"Bug in ResourceLoader logic, please report.", false, REPORT_ERROR);
		return THREAD_LOAD_INVALID_RESOURCE;
	}
	if (r_progress != nullptr) {
		*r_progress = listed ? _get_task_progress(local_path) : task->progress.value.load();
	}
	if (Thread::is_main_thread() && task->status == THREAD_LOAD_IN_PROGRESS && Engine::get_singleton() != nullptr) {
		// A second poll within one frame would make the rendering server catch up, so that
		// loads waiting for it advance; the rendering server does not exist yet.
		task->last_poll_frame = Engine::get_singleton()->get_process_frames();
	}
	return task->status;
}

Ref<Resource> ResourceLoader::load_threaded_get(const String &p_path, Error *r_error) {
	if (r_error != nullptr) {
		*r_error = OK;
	}
	ThreadLoadLock lock;
	LoadToken **found = user_tokens.getptr(p_path);
	if (found == nullptr) {
		print_verbose("load_threaded_get(): No threaded load for resource path '" + p_path + "' has been initiated or its result has already been collected.");
		if (r_error != nullptr) {
			*r_error = ERR_INVALID_PARAMETER;
		}
		return Ref<Resource>();
	}
	LoadToken *token = *found;
	// On the main thread the engine would keep the rendering server in step while it waits;
	// with no rendering server the wait is the plain one below.
	Ref<Resource> resource = _load_complete_inner(*token, r_error);

	token->user_count--;
	if (token->user_count == 0) {
		token->user_path = String();
		user_tokens.erase(p_path);
		if (token->unreference()) {
			// The last reference: releasing the task may wait for its pool task, which is
			// never done under the lock.
			const int32_t held = _release_thread_load_fully();
			memdelete(token);
			_retake_thread_load(held);
		}
	}
	return resource;
}

bool ResourceLoader::is_shutting_down() {
	ThreadLoadLock lock;
	return shutting_down;
}

void ResourceLoader::shutdown_threaded_loads() {
	_lock_thread_load();
	shutting_down = true;
	while (true) {
		bool any_in_progress = false;
		for (auto &kv : thread_load_tasks) {
			if (kv.value->status == THREAD_LOAD_IN_PROGRESS) {
				any_in_progress = true;
				kv.value->pending = false;
			}
		}
		thread_load_condition.notify_all();
		if (!any_in_progress) {
			break;
		}
		_unlock_thread_load();
		OS::get_singleton()->delay_usec(1000);
		_lock_thread_load();
	}
	LocalVector<LoadToken *> dropped;
	for (auto &kv : user_tokens) {
		kv.value->user_path = String();
		kv.value->user_count = 0;
		dropped.push_back(kv.value);
	}
	user_tokens.clear();
	// The tokens of the dropped tasks may still be collected: they then answer FAILED.
	for (auto &kv : thread_load_tasks) {
		kv.value->token->local_path = String();
	}
	thread_load_tasks.clear();
	shutting_down = false;
	_unlock_thread_load();
	// Outside the lock: a dying token's release waits for its pool task.
	for (LoadToken *token : dropped) {
		_drop_run_reference(token);
	}
}

// --- "changed" work on loading threads ----------------------------------------------------

void ResourceLoader::record_changed_connection(Resource *p_source, const Callable &p_callable, uint32_t p_flags) {
	ThreadLoadLock lock;
	ERR_FAIL_NULL_MSG(current_task, "A \"changed\" connection was recorded outside a load task.");
	for (const ThreadLoadTask::ResourceChangedConnection &connection : current_task->changed_connections) {
		if (connection.source == p_source && connection.callable == p_callable) {
			return;
		}
	}
	ThreadLoadTask::ResourceChangedConnection connection;
	connection.source = p_source;
	connection.source_id = p_source->get_instance_id();
	connection.callable = p_callable;
	connection.flags = p_flags;
	current_task->changed_connections.push_back(connection);
}

void ResourceLoader::drop_changed_connection(Resource *p_source, const Callable &p_callable) {
	ThreadLoadLock lock;
	if (current_task == nullptr) {
		return;
	}
	LocalVector<ThreadLoadTask::ResourceChangedConnection> &connections = current_task->changed_connections;
	for (uint32_t i = 0; i < connections.size(); i++) {
		if (connections[i].source == p_source && connections[i].callable == p_callable) {
			connections.remove_at_unordered(i);
			return;
		}
	}
}

void ResourceLoader::emit_recorded_changed(Resource *p_source) {
	// The callables are copied under the lock and called after it: a callable may start a
	// load, which must not run a format loader while this thread holds the lock.
	LocalVector<Callable> callables;
	{
		ThreadLoadLock lock;
		if (current_task == nullptr) {
			return;
		}
		for (const ThreadLoadTask::ResourceChangedConnection &connection : current_task->changed_connections) {
			if (connection.source == p_source) {
				callables.push_back(connection.callable);
			}
		}
	}
	const int32_t held = _release_thread_load_fully();
	for (const Callable &callable : callables) {
		Variant ret;
		Callable::CallError call_error;
		callable.callp(nullptr, 0, ret, call_error);
	}
	_retake_thread_load(held);
}
