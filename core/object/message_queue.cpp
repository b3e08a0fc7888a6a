// CallQueue and MessageQueue: packing messages into pages, the flush that runs them with the
// lock released around each one, clearing, the census printed when a queue is full, and the
// main queue's creation.

#include "core/object/message_queue.h"

#include "core/object/object.h"
#include "core/string/print_string.h"
#include "core/templates/hash_map.h"

#include <new>

static_assert(sizeof(CallQueue::Page) == CallQueue::PAGE_SIZE_BYTES, "a page is its bytes and nothing else");
static_assert(sizeof(Variant) == 24, "page accounting counts 24 bytes per argument");
static_assert(CallQueue::PAGE_SIZE_BYTES / sizeof(Variant) - 1 == CallQueue::MAX_ARGUMENTS, "the largest message fills one page");

// Takes the queue lock unless the queue is the calling thread's own, which runs unlocked.
// The choice is made once, so that installing the queue mid-operation cannot unbalance it.
class CallQueue::QueueLock {
	const Mutex *mutex;
	bool held = false;

public:
	explicit QueueLock(const CallQueue *p_queue) :
		mutex(p_queue == MessageQueue::thread_singleton ? nullptr : &p_queue->mutex) {
		relock();
	}
	~QueueLock() {
		if (held) {
			mutex->unlock();
		}
	}
	QueueLock(const QueueLock &) = delete;
	QueueLock &operator=(const QueueLock &) = delete;

	void unlock() {
		if (mutex != nullptr) {
			DEV_ASSERT(held);
			mutex->unlock();
			held = false;
		}
	}
	void relock() {
		if (mutex != nullptr) {
			DEV_ASSERT(!held);
			mutex->lock();
			held = true;
		}
	}
};

namespace {

String id_text(ObjectID p_id) {
	// Signed, as the engine prints identifiers everywhere else.
	return String::num_int64(int64_t(uint64_t(p_id)));
}

// The live object a message is aimed at. A callable that names no object is not looked up:
// ObjectDB reports the null identifier as out of range while it has no slot yet.
Object *target_of(const Callable &p_callable) {
	return p_callable.get_object_id().is_null() ? nullptr : p_callable.get_object();
}

} // namespace

uint32_t CallQueue::_message_size(const Message *p_message) {
	return uint32_t(sizeof(Message) + sizeof(Variant) * uint32_t(p_message->args));
}

void CallQueue::_destroy_message(Message *p_message) {
	Variant *args = reinterpret_cast<Variant *>(p_message + 1);
	for (int i = 0; i < p_message->args; i++) {
		args[i].~Variant();
	}
	p_message->~Message();
}

uint8_t *CallQueue::_reserve(uint32_t p_room) {
	if (pages.is_empty()) {
		Page *page = allocator->alloc();
		if (page == nullptr) {
			return nullptr;
		}
		pages.push_back(page);
		page_bytes.push_back(0);
		pages_used = 1;
	}
	if (page_bytes[pages_used - 1] + p_room > PAGE_SIZE_BYTES) {
		if (pages_used >= max_pages) {
			return nullptr;
		}
		if (pages_used == pages.size()) {
			Page *page = allocator->alloc();
			if (page == nullptr) {
				return nullptr;
			}
			pages.push_back(page);
			page_bytes.push_back(0);
		}
		page_bytes[pages_used] = 0;
		pages_used++;
	}
	// Callers refuse messages larger than a page, so a fresh page always has the room.
	DEV_ASSERT(page_bytes[pages_used - 1] + p_room <= PAGE_SIZE_BYTES);
	return pages[pages_used - 1]->data + page_bytes[pages_used - 1];
}

Error CallQueue::_fail_full(QueueLock &p_lock, const String &p_failed) {
	const LocalVector<String> census = _census();
	p_lock.unlock();
	print_error(p_failed + ". Message queue out of memory. " + error_text);
	_print_lines(census);
	return ERR_OUT_OF_MEMORY;
}

Error CallQueue::push_callablep(const Callable &p_callable, const Variant **p_args, int p_argcount, bool p_show_error) {
	ERR_FAIL_COND_V(p_argcount < 0, ERR_INVALID_PARAMETER);
	const uint64_t room_needed = sizeof(Message) + sizeof(Variant) * uint64_t(p_argcount);
	ERR_FAIL_COND_V_MSG(room_needed > uint32_t(PAGE_SIZE_BYTES), ERR_INVALID_PARAMETER,
			"Message is too large to fit on a page (" + String::num_int64(PAGE_SIZE_BYTES) + " bytes), consider passing less arguments.");

	QueueLock lock(this);
	uint8_t *at = _reserve(uint32_t(room_needed));
	if (at == nullptr) {
		return _fail_full(lock, "Failed method: " + String(p_callable));
	}
	// The target is copied straight into the page: no empty Callable to assign over.
	Message *message = new (at) Message{ p_callable, TYPE_CALL, 0, 0 };
	if (p_show_error) {
		message->type |= FLAG_SHOW_ERROR;
	}
	// Only a custom callable can be valid without an object; asking a standard one would look
	// the null identifier up.
	if (p_callable.is_custom() && p_callable.get_object_id().is_null() && p_callable.is_valid()) {
		message->type |= FLAG_NO_OBJECT;
	}
	message->args = int16_t(p_argcount);
	Variant *args = reinterpret_cast<Variant *>(message + 1);
	for (int i = 0; i < p_argcount; i++) {
		new (&args[i]) Variant(*p_args[i]);
	}
	_commit(uint32_t(room_needed));
	return OK;
}

Error CallQueue::push_callp(ObjectID p_id, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error) {
	return push_callablep(Callable(p_id, p_method), p_args, p_argcount, p_show_error);
}

Error CallQueue::push_callp(Object *p_object, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error) {
	ERR_FAIL_NULL_V(p_object, ERR_INVALID_PARAMETER);
	return push_callp(p_object->get_instance_id(), p_method, p_args, p_argcount, p_show_error);
}

Error CallQueue::push_notification(ObjectID p_id, int p_notification) {
	ERR_FAIL_COND_V(p_notification < 0, ERR_INVALID_PARAMETER);
	const uint32_t room_needed = sizeof(Message);
	static const StringNameConstant notification_name("notification");
	Callable target(p_id, notification_name.get());

	QueueLock lock(this);
	uint8_t *at = _reserve(room_needed);
	if (at == nullptr) {
		return _fail_full(lock, "Failed notification: " + String::num_int64(p_notification) + " target ID: " + id_text(p_id));
	}
	new (at) Message{ target, TYPE_NOTIFICATION, 0, int32_t(p_notification) };
	_commit(room_needed);
	return OK;
}

Error CallQueue::push_notification(Object *p_object, int p_notification) {
	ERR_FAIL_NULL_V(p_object, ERR_INVALID_PARAMETER);
	return push_notification(p_object->get_instance_id(), p_notification);
}

Error CallQueue::push_set(ObjectID p_id, const StringName &p_property, const Variant &p_value) {
	const uint32_t room_needed = sizeof(Message) + sizeof(Variant);
	Callable target(p_id, p_property);

	QueueLock lock(this);
	uint8_t *at = _reserve(room_needed);
	if (at == nullptr) {
		Object *object = ObjectDB::get_instance(p_id);
		const String class_name = object != nullptr ? object->get_class() : String();
		return _fail_full(lock, "Failed set: " + class_name + ": " + String(p_property) + " target ID: " + id_text(p_id));
	}
	Message *message = new (at) Message{ target, TYPE_SET, 1, 0 };
	new (reinterpret_cast<Variant *>(message + 1)) Variant(p_value);
	_commit(room_needed);
	return OK;
}

Error CallQueue::push_set(Object *p_object, const StringName &p_property, const Variant &p_value) {
	ERR_FAIL_NULL_V(p_object, ERR_INVALID_PARAMETER);
	return push_set(p_object->get_instance_id(), p_property, p_value);
}

void CallQueue::_call_function(const Callable &p_callable, const Variant *p_args, int p_argcount, bool p_show_error) {
	const Variant *argptrs[MAX_ARGUMENTS];
	for (int i = 0; i < p_argcount; i++) {
		argptrs[i] = &p_args[i];
	}
	Callable::CallError error;
	Variant result;
	p_callable.callp(argptrs, p_argcount, result, error);
	if (p_show_error && error.error != Callable::CallError::CALL_OK) {
		ERR_PRINT("Error calling deferred method: " + Variant::get_callable_error_text(p_callable, argptrs, p_argcount, error) + ".");
	}
}

Error CallQueue::flush() {
	QueueLock lock(this);
	if (pages.is_empty()) {
		return OK;
	}
	// A flush already runs: this one was called from a message it runs, or from another
	// thread while it had released the lock around a message.
	if (flushing) {
		return ERR_BUSY;
	}
	flushing = true;

	uint32_t i = 0;
	uint32_t offset = 0;
	// Both bounds are read again on every turn: the running message may have queued more.
	while (i < pages_used && offset < page_bytes[i]) {
		Message *message = reinterpret_cast<Message *>(pages[i]->data + offset);
		DEV_ASSERT((message->type & TYPE_MASK) <= TYPE_SET);
		// Advanced before the message runs, so that walks made meanwhile skip it.
		offset += _message_size(message);
		// A message never spans two pages.
		DEV_ASSERT(offset <= page_bytes[i]);
		flush_page = i;
		flush_offset = offset;
		Object *target = target_of(message->callable);

		lock.unlock();
		Variant *args = reinterpret_cast<Variant *>(message + 1);
		switch (message->type & TYPE_MASK) {
			case TYPE_CALL:
				if (target != nullptr || (message->type & FLAG_NO_OBJECT)) {
					_call_function(message->callable, args, message->args, (message->type & FLAG_SHOW_ERROR) != 0);
				}
				break;
			case TYPE_NOTIFICATION:
				if (target != nullptr) {
					target->notification(message->notification);
				}
				break;
			case TYPE_SET:
				if (target != nullptr) {
					target->set(message->callable.get_method(), args[0]);
				}
				break;
		}
		_destroy_message(message);
		lock.relock();

		if (offset == page_bytes[i]) {
			i++;
			offset = 0;
		}
	}

	// The walk stops at the first empty page: one before the last page in use would leave
	// the messages after it neither run nor destroyed.
	DEV_ASSERT(i + 1 >= pages_used);
	DEV_ASSERT(flushing);
	page_bytes[0] = 0;
	pages_used = 1;
	flushing = false;
	flush_page = 0;
	flush_offset = 0;
	return OK;
}

void CallQueue::clear() {
	QueueLock lock(this);
	if (pages.is_empty()) {
		return;
	}
	// During a flush only what it has not started is queued; the flush destroys the rest.
	const uint32_t first_page = flushing ? flush_page : 0;
	const uint32_t first_offset = flushing ? flush_offset : 0;
	for (uint32_t i = first_page; i < pages_used; i++) {
		uint32_t offset = i == first_page ? first_offset : 0;
		while (offset < page_bytes[i]) {
			Message *message = reinterpret_cast<Message *>(pages[i]->data + offset);
			offset += _message_size(message);
			_destroy_message(message);
		}
	}
	if (flushing) {
		// The queue now ends where the flush stands, which makes the flush stop after the
		// running message (and whatever that message queues next).
		page_bytes[first_page] = first_offset;
		pages_used = first_page + 1;
	} else {
		page_bytes[0] = 0;
		pages_used = 1;
	}
}

bool CallQueue::has_messages() const {
	QueueLock lock(this);
	if (pages_used == 0) {
		return false;
	}
	if (pages_used > 1) {
		return true;
	}
	return page_bytes[0] > 0;
}

int CallQueue::get_max_buffer_usage() const {
	QueueLock lock(this);
	return int(pages.size() * PAGE_SIZE_BYTES);
}

void CallQueue::print_statistics() {
	QueueLock lock(this);
	const LocalVector<String> census = _census();
	lock.unlock();
	_print_lines(census);
}

void CallQueue::_validate() const {
	QueueLock lock(this);
	const char *fault = _find_fault();
	// Reported without the lock: a report's handlers may queue messages.
	lock.unlock();
	CRASH_COND_MSG(fault != nullptr, fault);
}

const char *CallQueue::_find_fault() const {
	if (pages.size() != page_bytes.size()) {
		return "CallQueue: the pages and their byte counts differ in number.";
	}
	if (pages.is_empty()) {
		return pages_used == 0 && !flushing ? nullptr : "CallQueue: pages in use without any page taken.";
	}
	if (pages_used == 0 || pages_used > pages.size()) {
		return "CallQueue: the pages in use are not within the pages taken.";
	}
	if (pages_used > MAX(max_pages, 1u)) {
		return "CallQueue: more pages in use than the limit.";
	}
	for (uint32_t i = 0; i < pages_used; i++) {
		if (page_bytes[i] > PAGE_SIZE_BYTES) {
			return "CallQueue: a page counts more bytes than it has.";
		}
		if (i > 0 && page_bytes[i] == 0) {
			return "CallQueue: an empty page lies among the pages in use (a flush would stop there).";
		}
	}
	if (flushing && (flush_page >= pages_used || flush_offset > page_bytes[flush_page])) {
		return "CallQueue: the flush cursor lies beyond the queued messages.";
	}

	const uint32_t first_page = flushing ? flush_page : 0;
	const uint32_t first_offset = flushing ? flush_offset : 0;
	for (uint32_t i = first_page; i < pages_used; i++) {
		uint32_t offset = i == first_page ? first_offset : 0;
		while (offset < page_bytes[i]) {
			if (page_bytes[i] - offset < sizeof(Message)) {
				return "CallQueue: a message record runs past its page's bytes.";
			}
			const Message *message = reinterpret_cast<const Message *>(pages[i]->data + offset);
			const uint32_t type = message->type & TYPE_MASK;
			if (type > TYPE_SET) {
				return "CallQueue: a message has an unknown type.";
			}
			if (message->args < 0 || message->args > MAX_ARGUMENTS) {
				return "CallQueue: a message has an impossible argument count.";
			}
			if ((type == TYPE_NOTIFICATION && message->args != 0) || (type == TYPE_SET && message->args != 1)) {
				return "CallQueue: a message's argument count does not fit its type.";
			}
			const uint32_t size = _message_size(message);
			if (size > page_bytes[i] - offset) {
				return "CallQueue: a message's arguments run past its page's bytes.";
			}
			offset += size;
		}
	}
	return nullptr;
}

void CallQueue::_print_lines(const LocalVector<String> &p_lines) {
	for (const String &line : p_lines) {
		print_line(line);
	}
}

LocalVector<String> CallQueue::_census() const {
	LocalVector<String> lines;
	HashMap<StringName, int> set_count;
	HashMap<int, int> notify_count;
	HashMap<Callable, int> call_count;
	int null_count = 0;

	const uint32_t first_page = flushing ? flush_page : 0;
	const uint32_t first_offset = flushing ? flush_offset : 0;
	for (uint32_t i = first_page; i < pages_used; i++) {
		uint32_t offset = i == first_page ? first_offset : 0;
		while (offset < page_bytes[i]) {
			const Message *message = reinterpret_cast<const Message *>(pages[i]->data + offset);
			offset += _message_size(message);
			const bool has_target = target_of(message->callable) != nullptr;
			bool counted = false;
			switch (message->type & TYPE_MASK) {
				case TYPE_SET:
					if (has_target) {
						set_count[message->callable.get_method()]++;
						counted = true;
					}
					break;
				case TYPE_CALL:
					if (has_target || (message->type & FLAG_NO_OBJECT)) {
						call_count[message->callable]++;
						counted = true;
					}
					break;
				case TYPE_NOTIFICATION:
					if (has_target) {
						notify_count[message->notification]++;
						counted = true;
					}
					break;
			}
			if (!counted) {
				null_count++;
				lines.push_back("Object was deleted while awaiting a callback.");
			}
		}
	}

	lines.push_back("TOTAL PAGES: " + String::num_int64(pages_used) + " (" + String::num_int64(int64_t(pages_used) * PAGE_SIZE_BYTES) + " bytes).");
	lines.push_back("NULL count: " + String::num_int64(null_count) + ".");
	for (const auto &E : set_count) {
		lines.push_back("SET " + String(E.key) + ": " + String::num_int64(E.value) + ".");
	}
	for (const auto &E : call_count) {
		lines.push_back("CALL " + String(E.key) + ": " + String::num_int64(E.value) + ".");
	}
	for (const auto &E : notify_count) {
		lines.push_back("NOTIFY " + String::num_int64(E.key) + ": " + String::num_int64(E.value) + ".");
	}
	return lines;
}

CallQueue::CallQueue(Allocator *p_allocator, uint32_t p_max_pages, const String &p_error_text) :
	max_pages(p_max_pages),
	error_text(p_error_text) {
	if (p_allocator != nullptr) {
		allocator = p_allocator;
		allocator_is_borrowed = true;
	} else {
		allocator = memnew(Allocator(ALLOCATOR_PAGES_PER_BLOCK));
	}
}

CallQueue::~CallQueue() {
	clear();
	for (Page *page : pages) {
		allocator->free(page);
	}
	if (!allocator_is_borrowed) {
		memdelete(allocator);
	}
}

// --- MessageQueue ---

std::atomic<CallQueue *> MessageQueue::main_singleton(nullptr);
thread_local CallQueue *MessageQueue::thread_singleton = nullptr;
int64_t (*MessageQueue::size_source)() = nullptr;

namespace {

// The main queue's size in megabytes: the project setting
// "memory/limits/message_queue/max_size_mb" through the size source, else the default.
int64_t main_queue_size_mb(int64_t (*p_source)()) {
	return p_source != nullptr ? p_source() : 32;
}

uint32_t pages_for_megabytes(int64_t p_megabytes) {
	// 256 pages of 4096 bytes make a megabyte. Below 1 the queue could hold nothing at all;
	// the top bound keeps the page count in 32 bits.
	const int64_t megabytes = CLAMP(p_megabytes, int64_t(1), int64_t(UINT32_MAX >> 8));
	return uint32_t(megabytes << 8);
}

} // namespace

MessageQueue::MessageQueue() :
	CallQueue(nullptr, pages_for_megabytes(main_queue_size_mb(size_source)),
			"Message queue out of memory. Try increasing 'memory/limits/message_queue/max_size_mb' in project settings.") {
	ERR_FAIL_COND_MSG(main_singleton != nullptr, "A MessageQueue singleton already exists.");
	main_singleton = this;
}

MessageQueue::~MessageQueue() {
	// A queue refused as the main one must not unregister the one that is.
	CallQueue *self = this;
	main_singleton.compare_exchange_strong(self, nullptr);
}
