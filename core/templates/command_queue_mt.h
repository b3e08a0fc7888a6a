#pragma once
// CommandQueueMT: hands calls on an object that only one thread may touch (the server
// thread) from any other thread to that thread, in order.
//
// A call is recorded as a command object (target, member function, copies of the
// arguments) constructed in place in one growable byte buffer, behind an 8-byte size
// prefix; records sit back to back at multiples of 8, so a push costs no allocation of its
// own and the buffer's capacity (64 KiB at first, grown by powers of two) survives every
// flush. The server thread runs the records in the order their pushes took the mutex.
//
// Three kinds of record: a plain command (`push` returns at once), a synchronous command
// (`push_and_sync` returns once a flush ran it) and a result command (`push_and_ret`
// returns once a flush ran it and stored the value). Every waiter sleeps on one condition
// variable; a count of synchronous commands requested and one of those completed tell
// each waiter when its own command (and so every earlier one) has run. The counts are
// reset only while nobody waits, so a sleeping waiter's goal stays valid.
//
// While a command runs, the flushing thread lends the mutex to the worker pool, which
// releases it whenever the command waits inside the pool; commands pushed in such a window
// are run by the same flush, and the running record is found again by its offset, since
// the buffer may have moved.
//
// Rules for the owner: one thread flushes; that thread never pushes (it calls the target
// directly, after flush_if_pending) and never waits on its own queue; a call that fills
// storage the caller reads afterwards is pushed with push_and_sync or push_and_ret.
//
// Threads: `mutex` guards the buffer, the counters and `pump_task_id`. `pending` is atomic
// and read without the mutex by flush_if_pending. `read_position` is written only by the
// flushing thread; it is atomic so that the unlocked nested-flush test is well defined.

#include "core/os/condition_variable.h"
#include "core/os/mutex.h"
#include "core/templates/local_vector.h"

#include <atomic>
#include <cstring>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

class CommandQueueMT {
	friend struct CommandQueueMTTestAccess;

	// Splits a pointer to member function into its class, result and parameters.
	template <typename M>
	struct MethodTraits;
	template <typename C, typename R, typename... P>
	struct MethodTraits<R (C::*)(P...)> {
		typedef C Class;
		typedef R Result;
	};
	template <typename C, typename R, typename... P>
	struct MethodTraits<R (C::*)(P...) const> {
		typedef C Class;
		typedef R Result;
	};

	struct CommandBase {
		bool needs_sync = false; // A pusher sleeps until this command has run.
		virtual void call() = 0;
		virtual ~CommandBase() = default;
	};

	// Stores each argument as its plain type (reference and const removed): plain values
	// are copied, counted handles keep their data alive until the record is destroyed.
	template <typename T, typename M, bool NeedsSync, typename... P>
	struct Command : public CommandBase {
		T *target;
		M method;
		std::tuple<std::decay_t<P>...> arguments;

		template <typename... Args>
		Command(T *p_target, M p_method, Args &&...p_args) :
			target(p_target), method(p_method), arguments(std::forward<Args>(p_args)...) {
			needs_sync = NeedsSync;
		}
		void call() override { _call(std::index_sequence_for<P...>()); }
		template <size_t... I>
		void _call(std::index_sequence<I...>) {
			(target->*method)(std::move(std::get<I>(arguments))...);
		}
	};

	template <typename T, typename M, typename R, typename... P>
	struct CommandRet : public CommandBase {
		T *target;
		M method;
		R *result;
		std::tuple<std::decay_t<P>...> arguments;

		template <typename... Args>
		CommandRet(T *p_target, M p_method, R *p_result, Args &&...p_args) :
			target(p_target), method(p_method), result(p_result), arguments(std::forward<Args>(p_args)...) {
			needs_sync = true;
		}
		void call() override { _call(std::index_sequence_for<P...>()); }
		template <size_t... I>
		void _call(std::index_sequence<I...>) {
			*result = (target->*method)(std::move(std::get<I>(arguments))...);
		}
	};

	// The size prefix of each record; records and command objects align to it.
	static constexpr uint32_t RECORD_ALIGN = 8;
	static constexpr uint32_t INITIAL_CAPACITY = 65536;

	BinaryMutex mutex;
	LocalVector<unsigned char> buffer;
	ConditionVariable sync_condition;
	uint32_t syncs_completed = 0;			  // Synchronous commands run since the last reset.
	uint32_t syncs_requested = 0;			  // Synchronous commands pushed since the last reset.
	uint32_t sync_waiters = 0;				  // Threads asleep on sync_condition.
	int64_t pump_task_id = -1;				  // Worker-pool task woken by every push; -1 for none.
	std::atomic<uint64_t> read_position{ 0 }; // Offset of the record being run; 0 while idle.
	std::atomic<bool> pending{ false };		  // Set by every push, cleared by every flush.

	template <typename CommandT>
	static constexpr uint64_t _record_size() {
		return (uint64_t(sizeof(CommandT)) + RECORD_ALIGN - 1) & ~uint64_t(RECORD_ALIGN - 1);
	}

	// Appends a record under the held mutex and constructs the command in it.
	template <typename CommandT, typename... Args>
	void _append(Args &&...p_args) {
		static_assert(alignof(CommandT) <= RECORD_ALIGN, "Command arguments must not need more than 8-byte alignment.");
		constexpr uint64_t size = _record_size<CommandT>();
		const uint32_t offset = _grow(size);
		std::memcpy(&buffer[offset], &size, sizeof(size));
		new (&buffer[offset + RECORD_ALIGN]) CommandT(std::forward<Args>(p_args)...);
		_mark_pending();
	}

	// Makes room for one record of p_size bytes after its prefix; returns its offset.
	uint32_t _grow(uint64_t p_size);
	// Marks the queue pending and wakes the pump task, under the held mutex.
	void _mark_pending();
	// Sleeps (under p_lock) until the synchronous command just pushed has run.
	void _wait_for_sync(MutexLock<BinaryMutex> &p_lock);
	CommandBase *_command_at(uint64_t p_offset) { return std::launder(reinterpret_cast<CommandBase *>(&buffer[uint32_t(p_offset)])); }
	void _no_op() {}

public:
	// Records a call and returns at once.
	template <typename T, typename M, typename... Args>
	void push(T *p_target, M p_method, Args &&...p_args) {
		_push<false>(p_target, p_method, std::forward<Args>(p_args)...);
	}
	// Records a call and returns once the server thread has run it. Never from that thread.
	template <typename T, typename M, typename... Args>
	void push_and_sync(T *p_target, M p_method, Args &&...p_args) {
		_push<true>(p_target, p_method, std::forward<Args>(p_args)...);
	}
	// Records a call and returns once the server thread has run it and stored its result
	// in *p_result. Never from that thread.
	template <typename T, typename M, typename R, typename... Args>
	void push_and_ret(T *p_target, M p_method, R *p_result, Args &&...p_args) {
		_push_ret(p_target, p_method, p_result, std::forward<Args>(p_args)...);
	}

	// Returns once every command pushed before it has run. Never from the flushing thread.
	void sync() { push_and_sync(this, &CommandQueueMT::_no_op); }
	// Runs every queued command on the calling thread (the one server thread), in order.
	// From inside a running command it returns at once.
	void flush_all();
	// flush_all when something was pushed; without anything pending it takes no lock.
	void flush_if_pending() {
		if (pending.load()) {
			flush_all();
		}
	}
	// From now on every push wakes this worker-pool task.
	void set_pump_task_id(int64_t p_task_id);

	CommandQueueMT();
	// Commands still queued are not run; their stored arguments are released.
	~CommandQueueMT();
	CommandQueueMT(const CommandQueueMT &) = delete;
	CommandQueueMT &operator=(const CommandQueueMT &) = delete;

private:
	template <bool NeedsSync, typename T, typename R, typename C, typename... P, typename... Args>
	void _push_impl(T *p_target, R (C::*p_method)(P...), Args &&...p_args) {
		typedef Command<T, R (C::*)(P...), NeedsSync, P...> CommandT;
		MutexLock lock(mutex);
		_append<CommandT>(p_target, p_method, std::forward<Args>(p_args)...);
		if constexpr (NeedsSync) {
			_wait_for_sync(lock);
		}
	}
	template <bool NeedsSync, typename T, typename R, typename C, typename... P, typename... Args>
	void _push_impl(T *p_target, R (C::*p_method)(P...) const, Args &&...p_args) {
		typedef Command<T, R (C::*)(P...) const, NeedsSync, P...> CommandT;
		MutexLock lock(mutex);
		_append<CommandT>(p_target, p_method, std::forward<Args>(p_args)...);
		if constexpr (NeedsSync) {
			_wait_for_sync(lock);
		}
	}
	template <bool NeedsSync, typename T, typename M, typename... Args>
	void _push(T *p_target, M p_method, Args &&...p_args) {
		static_assert(std::is_base_of_v<typename MethodTraits<M>::Class, T>, "The method must belong to the target's class.");
		_push_impl<NeedsSync>(p_target, p_method, std::forward<Args>(p_args)...);
	}

	template <typename T, typename RM, typename C, typename R, typename... P, typename... Args>
	void _push_ret_impl(T *p_target, RM (C::*p_method)(P...), R *p_result, Args &&...p_args) {
		typedef CommandRet<T, RM (C::*)(P...), R, P...> CommandT;
		MutexLock lock(mutex);
		_append<CommandT>(p_target, p_method, p_result, std::forward<Args>(p_args)...);
		_wait_for_sync(lock);
	}
	template <typename T, typename RM, typename C, typename R, typename... P, typename... Args>
	void _push_ret_impl(T *p_target, RM (C::*p_method)(P...) const, R *p_result, Args &&...p_args) {
		typedef CommandRet<T, RM (C::*)(P...) const, R, P...> CommandT;
		MutexLock lock(mutex);
		_append<CommandT>(p_target, p_method, p_result, std::forward<Args>(p_args)...);
		_wait_for_sync(lock);
	}
	template <typename T, typename M, typename R, typename... Args>
	void _push_ret(T *p_target, M p_method, R *p_result, Args &&...p_args) {
		static_assert(std::is_base_of_v<typename MethodTraits<M>::Class, T>, "The method must belong to the target's class.");
		static_assert(!std::is_void_v<typename MethodTraits<M>::Result>, "push_and_ret needs a method with a result; use push_and_sync.");
		_push_ret_impl(p_target, p_method, p_result, std::forward<Args>(p_args)...);
	}
};
