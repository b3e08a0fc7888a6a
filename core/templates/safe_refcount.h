#pragma once
// Atomic counters and flags shared between threads.
//
// SafeRefCount is the reference count of shared engine objects (string buffers, names,
// RefCounted): once it has reached zero it never rises again, so a thread that races a
// release with a new reference sees the new reference fail instead of reviving an object
// that is being destroyed.

#include <atomic>
#include <cstdint>

template <typename T>
class SafeNumeric {
	std::atomic<T> value;

public:
	explicit SafeNumeric(T p_value = T()) :
		value(p_value) {}

	void set(T p_value) { value.store(p_value, std::memory_order_release); }
	T get() const { return value.load(std::memory_order_acquire); }

	// Both return the new value.
	T increment() { return value.fetch_add(1, std::memory_order_acq_rel) + 1; }
	T decrement() { return value.fetch_sub(1, std::memory_order_acq_rel) - 1; }
	T add(T p_value) { return value.fetch_add(p_value, std::memory_order_acq_rel) + p_value; }
	T sub(T p_value) { return value.fetch_sub(p_value, std::memory_order_acq_rel) - p_value; }

	// Increments unless the value is zero; returns the new value, or 0 when it was zero.
	T conditional_increment() {
		T current = value.load(std::memory_order_acquire);
		while (current != 0) {
			if (value.compare_exchange_weak(current, current + 1, std::memory_order_acq_rel)) {
				return current + 1;
			}
		}
		return 0;
	}

	// Raises the value to p_value when it is lower; returns the resulting value.
	T exchange_if_greater(T p_value) {
		T current = value.load(std::memory_order_acquire);
		while (current < p_value) {
			if (value.compare_exchange_weak(current, p_value, std::memory_order_acq_rel)) {
				return p_value;
			}
		}
		return current;
	}
};

class SafeFlag {
	std::atomic_bool flag;

public:
	explicit SafeFlag(bool p_value = false) :
		flag(p_value) {}
	bool is_set() const { return flag.load(std::memory_order_acquire); }
	void set() { flag.store(true, std::memory_order_release); }
	void clear() { flag.store(false, std::memory_order_release); }
	void set_to(bool p_value) { flag.store(p_value, std::memory_order_release); }
};

class SafeRefCount {
	SafeNumeric<uint32_t> count;

public:
	// Starts a fresh count (1 for a new object that its creator holds).
	void init(uint32_t p_value = 1) { count.set(p_value); }
	// Takes a reference; false when the count already reached zero (the object is dying).
	bool ref() { return count.conditional_increment() != 0; }
	// The same, returning the new count (0 on failure).
	uint32_t refval() { return count.conditional_increment(); }
	// Drops a reference; true when this was the last one.
	bool unref() { return count.decrement() == 0; }
	uint32_t unrefval() { return count.decrement(); }
	uint32_t get() const { return count.get(); }
};
