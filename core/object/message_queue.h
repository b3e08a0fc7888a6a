#pragma once
// CallQueue: deferred method calls, notifications and property writes, stored until the
// queue's owner flushes it and then run in the order they were queued. MessageQueue is the
// one process-wide queue that the frame loop flushes; any thread may also install a queue
// of its own, which then receives that thread's deferred work.
//
// Layout: messages are packed back to back into 4096-byte pages taken from a thread-safe
// PagedAllocator (16 pages per block). A message is a 24-byte record (the target as a
// Callable, the type and flags, the argument count) followed by its argument Variants, 24
// bytes each; a message never spans two pages, so one page bounds a call at 169 arguments.
// A queue keeps every page it ever took and reuses them from the first one after each
// flush, so queuing allocates nothing once the queue has grown to its working size. Only
// the queue's destructor gives pages back.
//
// Targets are held as Callables, that is by ObjectID (or by a custom callable), never by
// pointer: a message whose object has been freed by the time of the flush is dropped
// without a word.
//
// Threads: any thread may push. The recursive `mutex` guards the pages, their byte counts,
// the pages in use, the flushing flag and the flush cursor; it is skipped entirely when the
// queue is the calling thread's own queue (MessageQueue::set_thread_call_queue), which
// therefore must not be touched by another thread while it is installed. A flush holds the
// lock while it walks the pages but never while a message runs, so that the code it calls
// may queue more messages (they run in the same flush) or take other locks; likewise the
// report of a full queue is printed after the lock is released. The page allocator guards
// itself, so several queues may share one.

#include "core/os/error_list.h"
#include "core/os/mutex.h"
#include "core/string/ustring.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_allocator.h"
#include "core/variant/variant.h"

#include <atomic>

class Object;

class CallQueue {
public:
	static constexpr uint32_t PAGE_SIZE_BYTES = 4096;

	// Aligned for the Callables and Variants written into it at multiples of 24 bytes.
	struct alignas(alignof(Variant)) Page {
		uint8_t data[PAGE_SIZE_BYTES];
	};
	typedef PagedAllocator<Page, true> Allocator;

	// Pages per allocation block of a queue's own allocator.
	static constexpr uint32_t ALLOCATOR_PAGES_PER_BLOCK = 16;
	// The most arguments one message can carry: the record and its arguments fill one page.
	static constexpr int MAX_ARGUMENTS = 169;

	enum {
		TYPE_CALL,
		TYPE_NOTIFICATION,
		TYPE_SET,
		TYPE_MASK = 0x1FFF,
		// A valid callable that names no object: it is called although no target can be
		// looked up.
		FLAG_NO_OBJECT = 0x2000,
		// A failed call is reported.
		FLAG_SHOW_ERROR = 0x4000,
	};

private:
	friend class MessageQueue;
	// Tests reach the pages through it to corrupt them on purpose and see _validate catch
	// it; only tests define it.
	friend struct CallQueueTestAccess;
	class QueueLock;

	// The record at the start of every message; `args` Variants follow it in the page.
	struct Message {
		Callable callable;
		uint16_t type = 0; // TYPE_* in the bits of TYPE_MASK, and FLAG_*.
		int16_t args = 0;  // Arguments that follow: 0 for a notification, 1 for a write.
		// The notification number; kept apart from `args` (in what would be padding) so that
		// numbers beyond 16 bits arrive unchanged.
		int32_t notification = 0;
	};
	static_assert(sizeof(Message) == 24, "page accounting counts 24 bytes per message record");
	static_assert(alignof(Message) <= alignof(Variant), "arguments follow the record unpadded");

	Mutex mutex;
	Allocator *allocator = nullptr;
	bool allocator_is_borrowed = false;
	LocalVector<Page *> pages;		  // Every page ever taken, in order.
	LocalVector<uint32_t> page_bytes; // Bytes in use in each page of `pages`.
	uint32_t max_pages = 0;
	uint32_t pages_used = 0; // Pages, from the first, that hold messages.
	bool flushing = false;
	// While a flush runs: the page and offset of the first message it has not started yet.
	// What lies before has run or is running, and a walk of the queued messages begins here.
	uint32_t flush_page = 0;
	uint32_t flush_offset = 0;
	String error_text; // Appended to the out-of-memory report.

	// Finds room for a message of p_room bytes (taking or reusing a page when the last one in
	// use lacks it) and returns where to write it; null when the queue is full. The queue
	// lock is held.
	uint8_t *_reserve(uint32_t p_room);
	// Reports a push refused because the queue is full (p_failed names the message), then
	// prints the census; releases the lock first.
	Error _fail_full(QueueLock &p_lock, const String &p_failed);
	// Marks p_room bytes at the end of the last page in use as written.
	void _commit(uint32_t p_room) { page_bytes[pages_used - 1] += p_room; }
	// Destroys the record and arguments of a message.
	static void _destroy_message(Message *p_message);
	static uint32_t _message_size(const Message *p_message);
	// Calls the Callable with the stored arguments, reporting a failure when asked.
	static void _call_function(const Callable &p_callable, const Variant *p_args, int p_argcount, bool p_show_error);
	// The lines of the census of queued messages; the queue lock is held. They are printed
	// after it is released, so that the queue lock is never held while the printer takes
	// the engine-wide lock (whose print handlers may queue deferred calls).
	LocalVector<String> _census() const;
	static void _print_lines(const LocalVector<String> &p_lines);
	// The first invariant of the pages and messages that is broken, as a sentence, or null;
	// the queue lock is held.
	const char *_find_fault() const;

public:
	Error push_callablep(const Callable &p_callable, const Variant **p_args, int p_argcount, bool p_show_error = false);
	Error push_callp(ObjectID p_id, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error = false);
	Error push_callp(Object *p_object, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error = false);
	// Negative numbers are refused.
	Error push_notification(ObjectID p_id, int p_notification);
	Error push_notification(Object *p_object, int p_notification);
	Error push_set(ObjectID p_id, const StringName &p_property, const Variant &p_value);
	Error push_set(Object *p_object, const StringName &p_property, const Variant &p_value);

	// Queues a call with the arguments given by value.
	template <typename... VarArgs>
	Error push_callable(const Callable &p_callable, VarArgs... p_args) {
		const Variant args[sizeof...(p_args) + 1] = { p_args..., Variant() }; // +1 keeps the array non-empty.
		const Variant *argptrs[sizeof...(p_args) + 1];
		for (uint32_t i = 0; i < sizeof...(p_args); i++) {
			argptrs[i] = &args[i];
		}
		return push_callablep(p_callable, sizeof...(p_args) == 0 ? nullptr : argptrs, sizeof...(p_args));
	}
	template <typename... VarArgs>
	Error push_call(ObjectID p_id, const StringName &p_method, VarArgs... p_args) {
		return push_callable(Callable(p_id, p_method), p_args...);
	}

	// Runs every queued message, including those queued while it runs. ERR_BUSY when a flush
	// of this queue is already running (on this thread or another).
	Error flush();
	// Destroys every queued message without running it. Called from a message that a flush
	// runs, it destroys what that flush has not started, and the flush ends after the running
	// message (and whatever that message queues next).
	void clear();
	bool has_messages() const;
	// Bytes of every page ever taken: the high-water mark of the queue's buffer.
	int get_max_buffer_usage() const;
	// The limit on pages in use.
	uint32_t get_max_pages() const { return max_pages; }
	// Prints how many messages of each kind wait, by property, callable and notification
	// (during a flush, those it has not started).
	void print_statistics();
	// Checks the pages (byte counts within the pages, no empty page before one in use, the
	// flush cursor within the messages) and walks every queued message (known type, an
	// argument count that fits it, ending within its page); stops the program with the name
	// of the first invariant broken. For tests and debugging; O(queued messages).
	void _validate() const;

	// Borrows p_allocator when given (it must outlive the queue), else makes its own.
	CallQueue(Allocator *p_allocator = nullptr, uint32_t p_max_pages = 8192, const String &p_error_text = String());
	CallQueue(const CallQueue &) = delete;
	CallQueue &operator=(const CallQueue &) = delete;
	virtual ~CallQueue();
};

// The main queue, created once at start-up and flushed by the frame loop, and the registry
// of the threads' own queues. The main-queue pointer is atomic: set by the constructor and
// cleared by the destructor on the main thread, read from any thread.
class MessageQueue : public CallQueue {
	static std::atomic<CallQueue *> main_singleton;
	static thread_local CallQueue *thread_singleton;
	static int64_t (*size_source)(); // Written during start-up, before any queue is made.
	friend class CallQueue;

public:
	// The calling thread's own queue when it installed one, else the main queue.
	static CallQueue *get_singleton() {
		CallQueue *own = thread_singleton;
		return own != nullptr ? own : main_singleton.load(std::memory_order_acquire);
	}
	static CallQueue *get_main_singleton() { return main_singleton.load(std::memory_order_acquire); }
	// Installs (or, with null, removes) the calling thread's own queue.
	static void set_thread_call_queue(CallQueue *p_queue) { thread_singleton = p_queue; }

	// Where the main queue's size in megabytes comes from: the settings store, which this
	// layer must not include, fills it in while it exists. Null: the default of 32.
	static void set_size_source(int64_t (*p_source)()) { size_source = p_source; }

	// Sized from "memory/limits/message_queue/max_size_mb". A second one is refused as the
	// main queue (reported) and stays a plain queue.
	MessageQueue();
	~MessageQueue() override;
};
