#pragma once
// A counting semaphore: post raises the count and wakes waiters, wait blocks until the
// count is positive and lowers it.

#include <condition_variable>
#include <cstdint>
#include <mutex>

class Semaphore {
	mutable std::mutex mutex;
	mutable std::condition_variable condition;
	mutable uint32_t count = 0;

public:
	void post(uint32_t p_count = 1) const {
		std::lock_guard<std::mutex> lock(mutex);
		count += p_count;
		if (p_count == 1) {
			condition.notify_one();
		} else {
			condition.notify_all();
		}
	}
	void wait() const {
		std::unique_lock<std::mutex> lock(mutex);
		condition.wait(lock, [this] { return count > 0; });
		count--;
	}
	bool try_wait() const {
		std::lock_guard<std::mutex> lock(mutex);
		if (count == 0) {
			return false;
		}
		count--;
		return true;
	}
	uint32_t get() const {
		std::lock_guard<std::mutex> lock(mutex);
		return count;
	}
};
