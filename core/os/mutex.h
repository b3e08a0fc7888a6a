#pragma once
// Mutexes and the scoped lock.
//
// `Mutex` is recursive: the thread that holds it may lock it again, and must unlock it as
// often. Most engine state is guarded by one, because callbacks (signals, script calls)
// re-enter the same object on the same thread. `BinaryMutex` is the plain non-recursive
// kind, for short critical sections that never re-enter; locking one twice from the same
// thread is a deadlock.

#include <mutex>

template <typename StdMutexT>
class MutexImpl {
	mutable StdMutexT mutex;

public:
	void lock() const { mutex.lock(); }
	void unlock() const { mutex.unlock(); }
	bool try_lock() const { return mutex.try_lock(); }
	// For ConditionVariable, which waits on the underlying mutex.
	StdMutexT &native() const { return mutex; }
};

using Mutex = MutexImpl<std::recursive_mutex>;
using BinaryMutex = MutexImpl<std::mutex>;

// Locks for the length of a scope. It may be unlocked and locked again in between; the
// destructor unlocks only when the lock is held at that point.
template <typename MutexT>
class MutexLock {
	const MutexT *mutex;
	bool locked = true;

public:
	explicit MutexLock(const MutexT &p_mutex) :
		mutex(&p_mutex) {
		mutex->lock();
	}
	~MutexLock() {
		if (locked) {
			mutex->unlock();
		}
	}
	MutexLock(const MutexLock &) = delete;
	MutexLock &operator=(const MutexLock &) = delete;

	void temp_unlock() {
		mutex->unlock();
		locked = false;
	}
	void temp_relock() {
		mutex->lock();
		locked = true;
	}
	bool is_locked() const { return locked; }
	const MutexT &get_mutex() const { return *mutex; }
};

// Deduction guide so that `MutexLock lock(mutex);` works for both mutex kinds.
template <typename MutexT>
MutexLock(const MutexT &) -> MutexLock<MutexT>;
