#pragma once
// A busy-waiting lock for critical sections of a few instructions, where putting a thread
// to sleep would cost more than the wait. Not recursive.

#include <atomic>

class SpinLock {
	mutable std::atomic<bool> locked{ false };

public:
	void lock() const {
		while (locked.exchange(true, std::memory_order_acquire)) {
			// Spin on plain reads between attempts, so the cache line is not bounced by writes.
			while (locked.load(std::memory_order_relaxed)) {
			}
		}
	}
	void unlock() const { locked.store(false, std::memory_order_release); }
	bool try_lock() const { return !locked.exchange(true, std::memory_order_acquire); }
};
