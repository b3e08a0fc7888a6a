#pragma once
// Thread: the handle of one dedicated operating-system thread, and the owner of thread
// identities.
//
// Every thread that runs engine code has a 64-bit id: 0 means "no thread", the main
// thread is 1, and every other thread takes a fresh id from one atomic counter the first
// time it asks (so ids are never reused). A thread started through Thread carries the id
// that start() returned. Ownership checks all over the engine compare get_caller_id()
// with an owner's id, which costs one thread-local read.
//
// Threads are created with the C runtime's POSIX thread layer (native on the host,
// winpthreads in the Windows build), which reports failure as a result code rather than
// an exception: a refused creation is reported and start() returns UNASSIGNED_ID. A stack
// size asked for goes to that layer as well, which passes it on to the Windows thread.
//
// start() and wait_to_finish() on one object are called by its owner thread only. The
// platform function table is written once at start-up, before any thread starts.

#include "core/os/error_list.h"
#include "core/typedefs.h"

class String;

class Thread {
public:
	typedef uint64_t ID;
	typedef void (*Callback)(void *p_userdata);

	static constexpr ID UNASSIGNED_ID = 0;
	static constexpr ID MAIN_ID = 1;

	enum Priority {
		PRIORITY_LOW,
		PRIORITY_NORMAL,
		PRIORITY_HIGH,
	};

	struct Settings {
		Priority priority = PRIORITY_NORMAL;
		// Bytes of machine stack for the thread; 0 takes the platform's default, which is
		// small on Windows (1 MiB unless the executable says otherwise).
		uint64_t stack_size = 0;
	};

	// Hooks the platform layer may plug in; every one is optional.
	struct PlatformFunctions {
		Error (*set_name)(const String &p_name) = nullptr;
		void (*set_priority)(Priority p_priority) = nullptr;
		void (*init)() = nullptr;										  // Runs first on every started thread.
		void (*wrapper)(Callback p_callback, void *p_userdata) = nullptr; // Runs the body in a platform frame.
		void (*term)() = nullptr;										  // Runs last on every started thread.
	};

	Thread() = default;
	// A thread still running is detached: it runs on, unobserved.
	~Thread();
	Thread(const Thread &) = delete;
	Thread &operator=(const Thread &) = delete;

	// Runs p_callback(p_user) on a new thread; returns its id, or UNASSIGNED_ID (with a
	// report) when this object already runs a thread or no thread could be created (also
	// when the platform refuses the stack size asked for).
	ID start(Callback p_callback, void *p_user, const Settings &p_settings);
	ID start(Callback p_callback, void *p_user);
	// Blocks until the thread's body returned; the object can then be started again.
	void wait_to_finish();
	bool is_started() const { return id != UNASSIGNED_ID; }
	ID get_id() const { return id; }

	static ID get_caller_id();
	static bool is_main_thread() { return get_caller_id() == MAIN_ID; }
	// Start-up marks the thread that runs it as the main thread.
	static void make_main_thread();
	// Names the calling thread through the platform; ERR_UNAVAILABLE when it cannot.
	static Error set_name(const String &p_name);
	static void set_platform_functions(const PlatformFunctions &p_functions);
	// Per-thread set-up that a higher layer needs around every started thread's body (the
	// script server's enter and exit notifications). That layer installs them at start-up,
	// so threads need not know it; either may be null.
	typedef void (*LifecycleHook)();
	static void set_lifecycle_hooks(LifecycleHook p_enter, LifecycleHook p_exit);

private:
	struct NativeHandle;

	ID id = UNASSIGNED_ID;
	NativeHandle *native = nullptr; // Owned; null while not started.

	static void *thread_entry(void *p_start_data);
};
