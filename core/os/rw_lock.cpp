/*
 * Keeps the reader count, waiting-writer count and writer flag under one mutex that is held only
 * while a call updates them, not while the caller reads or writes the protected data.
 */
#include "core/os/rw_lock.h"

#include "core/typedefs.h"

void RWLock::read_lock() const {
	MutexLock lock(mutex);
	while (writer_active || waiting_writers > 0) {
		readers_may_enter.wait(lock);
	}
	active_readers++;
}

void RWLock::read_unlock() const {
	MutexLock lock(mutex);
	ERR_FAIL_COND_MSG(active_readers == 0, "Read lock released without being held.");
	active_readers--;
	// Readers that remain would keep the writer waiting, so only the last one out wakes it.
	if (active_readers == 0 && waiting_writers > 0) {
		writer_may_enter.notify_one();
	}
}

bool RWLock::read_try_lock() const {
	MutexLock lock(mutex);
	if (writer_active || waiting_writers > 0) {
		return false;
	}
	active_readers++;
	return true;
}

void RWLock::write_lock() {
	MutexLock lock(mutex);
	// Counted before the wait, because read_lock and read_try_lock hold new readers back while
	// this is above zero.
	waiting_writers++;
	while (writer_active || active_readers > 0) {
		writer_may_enter.wait(lock);
	}
	waiting_writers--;
	writer_active = true;
}

void RWLock::write_unlock() {
	MutexLock lock(mutex);
	ERR_FAIL_COND_MSG(!writer_active, "Write lock released without being held.");
	writer_active = false;
	// Writers first: readers enter only when no writer is waiting.
	if (waiting_writers > 0) {
		writer_may_enter.notify_one();
	} else {
		readers_may_enter.notify_all();
	}
}

bool RWLock::write_try_lock() {
	MutexLock lock(mutex);
	// Waiting writers are not considered, so this call can get in ahead of one, which then
	// re-tests its condition and sleeps again.
	if (writer_active || active_readers > 0) {
		return false;
	}
	writer_active = true;
	return true;
}
