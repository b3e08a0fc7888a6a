#pragma once
// ResourceLoader: the one entry through which a path becomes a loaded Resource.
//
// Every load, a synchronous one too, runs as a load task: a record in a global table keyed
// by the local path, which one thread executes and any number of threads may wait for. Two
// loads of one path join one task unless the cache mode says otherwise. A LoadToken is the
// counted handle of a task; the task lives while a token for it lives. The task asks the
// registered format loaders in order and files the result in the resource cache.
//
// Before a file is read its path is remapped: the translation remap chooses a variant for
// the current locale, the path remap table maps one path to another, and a ".remap" file
// beside the resource may name the file that really holds the data.
//
// Threads and locks:
// - The registry of format loaders is changed on the main thread only (start-up, module
//   set-up, shut-down) and read by loads on any thread without a lock.
// - The thread-load lock (one non-recursive mutex, taken with a per-thread nesting count so
//   that a thread may take it again) guards the task table, the user requests, the shutdown
//   flag and every field of tasks and tokens. It is never held while a format loader runs,
//   while a result is filed in the resource cache, while a thread waits for a pool task, or
//   while recorded "changed" callbacks run. Where the cache is only consulted, its lock is
//   taken inside this one.
// - Waits between loads form a graph; before a thread waits for a task that another thread
//   runs, the chain of waits from that task is followed, and a chain that leads back to the
//   waiter is a cyclic load, refused with ERR_BUSY rather than a deadlock.
// - The remap tables are written at start-up and exit on the main thread and read without a
//   lock; the list of translation-remapped resources is guarded by ResourceCache's lock.
// - The nesting state of loads (depth, path stack, overrides, current task) is per thread.

#include "core/io/resource.h"
#include "core/io/resource_format_loader.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

class ResourceLoader {
	friend class Resource;
	friend class ResourceLoaderTestAccess;

public:
	enum ThreadLoadStatus : int32_t {
		THREAD_LOAD_INVALID_RESOURCE = 0,
		THREAD_LOAD_IN_PROGRESS = 1,
		THREAD_LOAD_FAILED = 2,
		THREAD_LOAD_LOADED = 3,
	};

	// Where a load task runs.
	enum LoadThreadMode : int32_t {
		LOAD_THREAD_CALLER = 0,
		LOAD_THREAD_POOL = 1,
		LOAD_THREAD_POOL_DISTRIBUTED = 2, // As the pool, and the format loader may use sub-threads.
	};

	static constexpr int32_t MAX_LOADERS = 64;

	struct ThreadLoadTask;

	// The counted handle of a load task.
	class LoadToken : public RefCounted {
	public:
		String local_path;		// The task's key; emptied once the task is released.
		String user_path;		// The path of a user request; empty otherwise.
		int32_t user_count = 0; // Outstanding user requests on this token.
		// Owned: the token's task, whether the table lists it or it was kept out of the
		// table (a load ignoring the cache beside a listed one). Owned here, not by the
		// table, so that a queued run of the task, which holds a reference on the token,
		// never outlives it, also when shutdown empties the table.
		ThreadLoadTask *task = nullptr;

		// Drops the task from the table (or deletes the unregistered one).
		void release_task();
		~LoadToken() override;
	};

	struct ThreadLoadTask {
		struct ResourceChangedConnection {
			Resource *source = nullptr; // Not counted: checked through source_id before use.
			ObjectID source_id;
			Callable callable;
			uint32_t flags = 0;
		};

		int64_t pool_task_id = 0;	 // The pool task that runs it; 0 when none.
		uint64_t thread_id = 0;		 // The thread that runs it when not a pool task; 0 when none.
		uint64_t runner_thread = 0;	 // The thread that claimed it; 0 before it starts.
		bool queued_on_pool = false; // pool_task_id is a pool task of its own, to be reclaimed.
		// Claimed by the thread that executes it: a waiter may run a task that the pool has
		// not started yet, and the pool then skips it.
		bool started = false;
		bool pending = true;		// Until the result is stored.
		LoadToken *token = nullptr; // Not counted.
		String local_path;
		String type_hint;
		// Written by the format loader while the task runs, read by status queries.
		struct Progress {
			std::atomic<float> value{ 0.0f };
			Progress() = default;
			Progress(const Progress &p_other) :
				value(p_other.value.load()) {}
			Progress &operator=(const Progress &p_other) {
				value.store(p_other.value.load());
				return *this;
			}
		} progress;
		float reported_progress = 0.0f; // Never goes down.
		uint64_t last_poll_frame = UINT64_MAX;
		ThreadLoadStatus status = THREAD_LOAD_IN_PROGRESS;
		ResourceFormatLoader::CacheMode cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE;
		Error error = OK;
		Ref<Resource> resource;
		bool use_sub_threads = false;
		HashSet<String> sub_tasks; // Original paths of loads nested in this one.
		LocalVector<ResourceChangedConnection> changed_connections;
		const ThreadLoadTask *awaiting = nullptr; // The task this task's thread waits for.
	};

private:
	static Ref<ResourceFormatLoader> loaders[MAX_LOADERS];
	static int32_t loader_count;

	// The resources loaded through a translation remap, guarded by ResourceCache's lock.
	static SelfList<Resource>::List remapped_list;
	static HashMap<String, Vector<String>> translation_remaps;
	static HashMap<String, String> path_remaps;

	// Per thread: the loads in progress on this thread.
	static thread_local int32_t load_nesting;
	static thread_local Vector<String> load_path_stack;
	static thread_local HashMap<int32_t, HashMap<String, Ref<Resource>>> *ref_overrides; // Owned; made on first use.
	static thread_local ThreadLoadTask *current_task;

	static HashMap<String, ThreadLoadTask *> thread_load_tasks; // Not owned: see LoadToken::task.
	static HashMap<String, LoadToken *> user_tokens;			// Each entry holds one reference.
	static bool shutting_down;
	// Wakes the threads waiting for a pending task; each checks its own task.
	static std::condition_variable thread_load_condition;

	// The thread-load lock; see the header comment.
	static std::mutex thread_load_mutex;
	static thread_local int32_t thread_load_lock_count;
	static void _lock_thread_load();
	static void _unlock_thread_load();
	// Releases the lock whatever this thread's count, and takes it back as it was; for waits.
	static int32_t _release_thread_load_fully();
	static void _retake_thread_load(int32_t p_count);
	class ThreadLoadLock {
	public:
		ThreadLoadLock() { _lock_thread_load(); }
		~ThreadLoadLock() { _unlock_thread_load(); }
		ThreadLoadLock(const ThreadLoadLock &) = delete;
		ThreadLoadLock &operator=(const ThreadLoadLock &) = delete;
	};

	// The current locale for translation remaps; null means no translation server, so no
	// translation remap applies.
	static String (*current_locale_func)();
	// 10 for the same locale down to 0 for another language; null compares texts exactly.
	static int32_t (*compare_locales_func)(const String &p_a, const String &p_b);

	static Ref<Resource> _load_complete_inner(LoadToken &p_token, Error *r_error);
	static void _run_load_task(void *p_task);
	static float _get_task_progress(const String &p_local_path, int32_t p_depth = 0);
	// Drops the reference a run of a task holds on its token; never under the lock, as the
	// token's release may wait for a pool task.
	static void _drop_run_reference(LoadToken *p_token);
	static bool _wait_would_cycle(const ThreadLoadTask &p_task);
	static void _pass_on_changed_connections(LocalVector<ThreadLoadTask::ResourceChangedConnection> &p_connections);
	// The nesting state, saved and cleared around a wait for another pool task.
	struct NestingState {
		int32_t nesting = 0;
		Vector<String> path_stack;
		HashMap<int32_t, HashMap<String, Ref<Resource>>> *overrides = nullptr;
	};
	static NestingState _leave_nesting();

	static void _restore_nesting(const NestingState &p_state);

	static String _read_remap_file(const String &p_path);

public:
	// The path named by the text of p_path's ".remap" file; p_path when it names none.
	static String _remap_from_text(const String &p_path, const String &p_text);

private:
public:
	// --- Loading ---

	static Ref<Resource> load(const String &p_path, const String &p_type_hint = "",
			ResourceFormatLoader::CacheMode p_cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE, Error *r_error = nullptr);
	// One pass over the loaders for an already remapped path; p_original_path is the path
	// asked for when it differs.
	static Ref<Resource> _load(const String &p_path, const String &p_original_path, const String &p_type_hint,
			ResourceFormatLoader::CacheMode p_cache_mode, Error *r_error, bool p_use_sub_threads, std::atomic<float> *r_progress);
	// The key form of every table: "uid://" texts resolved, relative paths under "res://".
	static String _resolve_local_path(const String &p_path);
	static String resolve_import_path(const String &p_path) { return p_path; }

	// --- Registry ---

	static void add_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader, bool p_at_front = false);
	static void remove_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader);
	static int32_t get_loader_count() { return loader_count; }
	// Registers a loader defined by the script at p_path; false, reported, on failure.
	static bool add_custom_resource_format_loader(const String &p_path);
	static void register_script_loaders();
	static void unregister_script_loaders();

	static bool abort_on_missing_resources;
	static void set_abort_on_missing_resources(bool p_abort) { abort_on_missing_resources = p_abort; }
	static bool get_abort_on_missing_resources() { return abort_on_missing_resources; }
	// Records of classes this program lacks load as MissingResources instead of failing;
	// nothing in the runtime turns it on.
	static bool create_missing_resources_if_class_unavailable;
	static void set_create_missing_resources_if_class_unavailable(bool p_enable) { create_missing_resources_if_class_unavailable = p_enable; }
	static bool is_creating_missing_resources() { return create_missing_resources_if_class_unavailable; }
	// Told of each dependency a load went on without; called on the loading thread, so a
	// listener must be safe to call from any thread.
	typedef void (*DependencyErrorNotify)(const String &p_path, const String &p_dependency, const String &p_type);
	static DependencyErrorNotify dependency_error_notify;
	static void set_dependency_error_notify_func(DependencyErrorNotify p_notify) { dependency_error_notify = p_notify; }
	static void report_missing_dependency(const String &p_path, const String &p_dependency, const String &p_type) {
		if (dependency_error_notify != nullptr) {
			dependency_error_notify(p_path, p_dependency, p_type);
		}
	}
	// True while the tasks are torn down at exit, when loads fail without being missing.
	static bool is_cleaning_tasks() { return is_shutting_down(); }

	// --- Queries: none of them loads ---

	static bool exists(const String &p_path, const String &p_type_hint = "");
	static String get_resource_type(const String &p_path);
	static String get_resource_script_class(const String &p_path);
	static int64_t get_resource_uid(const String &p_path);
	static void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false);
	static void get_classes_used(const String &p_path, HashSet<StringName> *r_classes);
	static void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions);
	static PackedStringArray list_directory(const String &p_directory);

	// --- Nested loads ---

	// A resource of p_class for p_path that the enclosing load will use instead of loading it.
	static Ref<Resource> ensure_resource_ref_override_for_outer_load(const String &p_path, const String &p_class);
	static Ref<Resource> find_resource_ref_override(const String &p_local_path);
	// True while a load runs on the calling thread.
	static bool is_within_load() { return load_nesting > 0; }

	// --- Threaded loads ---

	static Ref<LoadToken> _start_load(const String &p_path, const String &p_type_hint, LoadThreadMode p_thread_mode,
			ResourceFormatLoader::CacheMode p_cache_mode, bool p_for_user = false);
	static void _execute_load_task(ThreadLoadTask *p_task);
	static Ref<Resource> _complete_load(LoadToken &p_token, Error *r_error);

	static Error load_threaded_request(const String &p_path, const String &p_type_hint = "", bool p_use_sub_threads = false,
			ResourceFormatLoader::CacheMode p_cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE);
	static ThreadLoadStatus load_threaded_get_status(const String &p_path, float *r_progress = nullptr);
	static Ref<Resource> load_threaded_get(const String &p_path, Error *r_error = nullptr);
	static bool is_shutting_down();
	// At exit: fails what is in flight, wakes its waiters and drops every request.
	static void shutdown_threaded_loads();

	// Inside a load on a thread other than the main thread, Resource hands its "changed"
	// work here; it is replayed on the main thread when the load is collected.
	static void emit_recorded_changed(Resource *p_source);
	static void record_changed_connection(Resource *p_source, const Callable &p_callable, uint32_t p_flags);
	static void drop_changed_connection(Resource *p_source, const Callable &p_callable);

	// --- Remaps ---

	// The path of the file that really holds p_path's data.
	static String _path_remap(const String &p_path, bool *r_translation_remapped = nullptr);
	static String remap_path(const String &p_path) { return _path_remap(p_path); }
	static void load_locale_remaps();
	static void load_path_remaps();
	static void clear_locale_remaps();
	static void clear_remapped_paths();
	static void reload_locale_remapped();
	// The translation server installs its locale queries here; see current_locale_func.
	static void set_locale_functions(String (*p_current_locale)(), int32_t (*p_compare_locales)(const String &, const String &));
};
