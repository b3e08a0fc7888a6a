#include "core/os/thread.h"

#include "core/os/memory.h"

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace {

// The last id handed out; the first new id is 2, since 1 is the main thread's.
std::atomic<Thread::ID> id_counter(Thread::MAIN_ID);
// 0 until the thread first asks for its id.
thread_local Thread::ID caller_id = Thread::UNASSIGNED_ID;
Thread::PlatformFunctions platform_functions;
// Atomic: a hook may be installed while threads of the pool are already starting.
std::atomic<Thread::LifecycleHook> enter_hook(nullptr);
std::atomic<Thread::LifecycleHook> exit_hook(nullptr);

// What a new thread needs to start; owned by the new thread, which frees it.
struct StartData {
	Thread::ID id;
	Thread::Settings settings;
	Thread::Callback callback;
	void *userdata;
};

} // namespace

struct Thread::NativeHandle {
	pthread_t thread;
};

Thread::~Thread() {
	if (native != nullptr) {
		pthread_detach(native->thread);
		memdelete(native);
	}
}

void *Thread::thread_entry(void *p_start_data) {
	StartData *start_data = static_cast<StartData *>(p_start_data);
	const StartData data = *start_data;
	memdelete(start_data);

	caller_id = data.id;
	if (platform_functions.set_priority) {
		platform_functions.set_priority(data.settings.priority);
	}
	if (platform_functions.init) {
		platform_functions.init();
	}
	// Script languages set up their per-thread state before the body can run a script.
	if (LifecycleHook enter = enter_hook.load(std::memory_order_acquire)) {
		enter();
	}
	if (platform_functions.wrapper) {
		platform_functions.wrapper(data.callback, data.userdata);
	} else {
		data.callback(data.userdata);
	}
	if (LifecycleHook exit = exit_hook.load(std::memory_order_acquire)) {
		exit();
	}
	if (platform_functions.term) {
		platform_functions.term();
	}
	return nullptr;
}

Thread::ID Thread::start(Callback p_callback, void *p_user, const Settings &p_settings) {
	ERR_FAIL_COND_V_MSG(id != UNASSIGNED_ID, UNASSIGNED_ID, "A Thread object has been re-started without wait_to_finish() having been called on it.");

	const ID new_id = id_counter.fetch_add(1) + 1;
	StartData *start_data = memnew(StartData{ new_id, p_settings, p_callback, p_user });
	ERR_FAIL_NULL_V(start_data, UNASSIGNED_ID);
	NativeHandle *handle = memnew(NativeHandle);
	if (handle == nullptr) {
		memdelete(start_data);
		ERR_FAIL_V_MSG(UNASSIGNED_ID, "Could not allocate the thread handle.");
	}

	// The object is complete before the thread exists: its body may look at it at once (a
	// thread asking to wait for itself must see its own id).
	id = new_id;
	native = handle;
	pthread_attr_t attributes;
	pthread_attr_init(&attributes);
	int result = 0;
	if (p_settings.stack_size > 0) {
		result = p_settings.stack_size <= uint64_t(SIZE_MAX) ? pthread_attr_setstacksize(&attributes, size_t(p_settings.stack_size)) : EINVAL;
		if (result != 0) {
			ERR_PRINT("The operating system refused the thread stack size asked for.");
		}
	}
	if (result == 0) {
		result = pthread_create(&handle->thread, &attributes, &Thread::thread_entry, start_data);
	}
	pthread_attr_destroy(&attributes);
	if (result != 0) {
		// Callers take a returned id as a running thread: never hand one out for a thread
		// that does not exist.
		id = UNASSIGNED_ID;
		native = nullptr;
		memdelete(handle);
		memdelete(start_data);
		ERR_FAIL_V_MSG(UNASSIGNED_ID, "The operating system could not create a thread.");
	}
	return new_id;
}

Thread::ID Thread::start(Callback p_callback, void *p_user) {
	return start(p_callback, p_user, Settings());
}

void Thread::wait_to_finish() {
	ERR_FAIL_COND_MSG(id == UNASSIGNED_ID, "Attempt of waiting to finish on a thread that was never started.");
	ERR_FAIL_COND_MSG(id == get_caller_id(), "Threads can't wait to finish on themselves, another thread must wait.");
	pthread_join(native->thread, nullptr);
	memdelete(native);
	native = nullptr;
	id = UNASSIGNED_ID;
}

Thread::ID Thread::get_caller_id() {
	if (unlikely(caller_id == UNASSIGNED_ID)) {
		caller_id = id_counter.fetch_add(1) + 1;
	}
	return caller_id;
}

void Thread::make_main_thread() {
	caller_id = MAIN_ID;
}

Error Thread::set_name(const String &p_name) {
	if (platform_functions.set_name) {
		return platform_functions.set_name(p_name);
	}
	return ERR_UNAVAILABLE;
}

void Thread::set_platform_functions(const PlatformFunctions &p_functions) {
	platform_functions = p_functions;
}

void Thread::set_lifecycle_hooks(LifecycleHook p_enter, LifecycleHook p_exit) {
	enter_hook.store(p_enter, std::memory_order_release);
	exit_hook.store(p_exit, std::memory_order_release);
}
