#pragma once
// Waiting for a condition guarded by a BinaryMutex. A wait releases the mutex while the
// thread sleeps and takes it again before returning; it may return without a wake-up, so
// callers always re-check their condition in a loop.

#include "core/os/mutex.h"

#include <condition_variable>

class ConditionVariable {
	mutable std::condition_variable condition;

public:
	void wait(const MutexLock<BinaryMutex> &p_lock) const {
		std::unique_lock<std::mutex> native_lock(p_lock.get_mutex().native(), std::adopt_lock);
		condition.wait(native_lock);
		native_lock.release(); // The MutexLock still owns the (re-taken) mutex.
	}
	void notify_one() const { condition.notify_one(); }
	void notify_all() const { condition.notify_all(); }
};
