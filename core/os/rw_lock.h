#pragma once
// RWLock: a read-write lock with writer preference. Any number of readers may hold it at
// once, or one writer alone; once a writer has announced itself (is waiting), new readers
// wait until it has finished, so a steady stream of readers cannot starve the writers.
//
// It is not re-entrant: a thread that holds it must not take it again in either mode (a
// second read would wait for a writer that waits for the first read).
//
// Its state (reader count, waiting writers, active writer) is guarded by one internal
// mutex; waiting threads sleep on condition variables.

#include "core/os/condition_variable.h"

#include <cstdint>

class RWLock {
	mutable BinaryMutex mutex;
	mutable ConditionVariable readers_may_enter;
	mutable ConditionVariable writer_may_enter;
	mutable uint32_t active_readers = 0;
	mutable uint32_t waiting_writers = 0;
	mutable bool writer_active = false;

public:
	// Waits while a writer holds the lock or waits for it.
	void read_lock() const;
	void read_unlock() const;
	// Takes the read lock only when that needs no wait.
	bool read_try_lock() const;

	// Waits until no reader and no other writer holds the lock.
	void write_lock();
	void write_unlock();
	// Takes the write lock only when that needs no wait.
	bool write_try_lock();
};

// Holds the read lock for the length of a scope.
class RWLockRead {
	const RWLock &lock;

public:
	explicit RWLockRead(const RWLock &p_lock) :
		lock(p_lock) { lock.read_lock(); }
	~RWLockRead() { lock.read_unlock(); }
	RWLockRead(const RWLockRead &) = delete;
	RWLockRead &operator=(const RWLockRead &) = delete;
};

// Holds the write lock for the length of a scope.
class RWLockWrite {
	RWLock &lock;

public:
	explicit RWLockWrite(RWLock &p_lock) :
		lock(p_lock) { lock.write_lock(); }
	~RWLockWrite() { lock.write_unlock(); }
	RWLockWrite(const RWLockWrite &) = delete;
	RWLockWrite &operator=(const RWLockWrite &) = delete;
};
