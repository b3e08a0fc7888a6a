#include "core/templates/command_queue_mt.h"

// The non-template half of the queue: growth, waking the pump task, waiting and the flush.
// Kept out of the header so that its users need not see the worker pool.

#include "core/object/worker_thread_pool.h"

#include <cstdint>

uint32_t CommandQueueMT::_grow(uint64_t p_size) {
	const uint32_t offset = buffer.size();
	const uint64_t new_size = uint64_t(offset) + RECORD_ALIGN + p_size;
	// The buffer counts its bytes in 32 bits; a length past that would wrap and the record
	// would be written over the ones before it.
	CRASH_COND_MSG(new_size > UINT32_MAX, "Out of memory");
	buffer.resize(uint32_t(new_size));
	CRASH_COND_MSG(buffer.size() != new_size, "Out of memory");
	return offset;
}

void CommandQueueMT::_mark_pending() {
	pending.store(true);
	if (pump_task_id != -1) {
		WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
		if (pool != nullptr) {
			pool->notify_yield_over(pump_task_id);
		}
	}
}

void CommandQueueMT::_wait_for_sync(MutexLock<BinaryMutex> &p_lock) {
	const uint32_t goal = ++syncs_requested;
	sync_waiters++;
	// The command cannot run before this wait releases the mutex, so there is always a
	// first wait; every completed synchronous command wakes every waiter.
	do {
		sync_condition.wait(p_lock);
	} while (syncs_completed < goal);
	sync_waiters--;
	if (sync_waiters == 0 && syncs_completed == syncs_requested) {
		syncs_completed = 0;
		syncs_requested = 0;
	}
}

void CommandQueueMT::flush_all() {
	// Non-zero only while this very thread runs a command of this queue (one thread
	// flushes): a nested flush would run records under the running one.
	if (read_position.load(std::memory_order_relaxed) != 0) {
		return;
	}
	MutexLock lock(mutex);
	uint64_t position = 0;
	// The length is read on every pass: commands pushed while the mutex was lent out are
	// run by this same flush.
	while (position < buffer.size()) {
		uint64_t size = 0;
		std::memcpy(&size, &buffer[uint32_t(position)], sizeof(size));
		position += RECORD_ALIGN;
		read_position.store(position, std::memory_order_relaxed);

		const uint32_t zone = WorkerThreadPool::_thread_enter_unlock_allowance_zone(lock);
		_command_at(position)->call();
		WorkerThreadPool::_thread_exit_unlock_allowance_zone(zone);

		// The buffer may have moved while the mutex was lent out: find the record again.
		CommandBase *command = _command_at(position);
		if (command->needs_sync) {
			syncs_completed++;
			lock.temp_unlock();
			sync_condition.notify_all();
			lock.temp_relock();
			command = _command_at(position);
		}
		command->~CommandBase();
		position += size;
		read_position.store(position, std::memory_order_relaxed);
	}
	buffer.resize(0);
	pending.store(false);
	read_position.store(0, std::memory_order_relaxed);
	if (sync_waiters == 0 && syncs_completed == syncs_requested) {
		syncs_completed = 0;
		syncs_requested = 0;
	}
}

void CommandQueueMT::set_pump_task_id(int64_t p_task_id) {
	MutexLock lock(mutex);
	pump_task_id = p_task_id;
}

CommandQueueMT::CommandQueueMT() {
	buffer.reserve(INITIAL_CAPACITY);
}

CommandQueueMT::~CommandQueueMT() {
	// Left-over records are not run (their targets may be gone), but their stored
	// arguments are released, so that counted handles in them do not leak.
	uint64_t position = 0;
	while (position < buffer.size()) {
		uint64_t size = 0;
		std::memcpy(&size, &buffer[uint32_t(position)], sizeof(size));
		position += RECORD_ALIGN;
		_command_at(position)->~CommandBase();
		position += size;
	}
}
