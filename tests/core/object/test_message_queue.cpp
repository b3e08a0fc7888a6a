/*
 * Tests the deferred-call queue: calls, property writes, notifications and callables are pushed as
 * messages, and flush() runs them in the order they came. CheckedCallQueue wraps the queue under
 * test and validates its pages after an operation, while QueueTarget and LogCallable append what
 * reaches them to a shared Log, which a test then compares with the expected sequence. Errors are
 * read through ErrorCapture, refusals and statistics through PrintCapture. A target's log pointer
 * is cleared before the target is deleted or the log goes out of scope. The last test damages the
 * pages on purpose, in a child process.
 */
#include "core/object/message_queue.h"

#include "core/object/method_bind_templates.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/os/memory.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/print_capture.h"
#include "tests/test_host/test_environment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string text(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

// Narrows each UTF-32 code point to one char, so the result is only meaningful for ASCII text,
// which is what the queue's reports here consist of.
std::string ascii(const std::u32string &p_text) {
	return std::string(p_text.begin(), p_text.end());
}

// Puts "E:" before a line printed as an error and "O:" before ordinary output, so that one
// comparison checks the stream, the text and the order together.
std::vector<std::string> printed_lines(const PrintCapture &p_capture) {
	std::vector<std::string> lines;
	for (const PrintCapture::Printed &printed : p_capture.printed()) {
		lines.push_back((printed.error ? "E:" : "O:") + ascii(printed.text));
	}
	return lines;
}

typedef std::vector<std::string> Log;

// Logs, once given a log, the notifications it receives, the properties written to it and
// the calls of its bound method "go", which then runs an optional hook.
class QueueTarget : public Object {
	VXCLASS(QueueTarget, Object);

protected:
	static void _bind_methods() { ClassDB::bind_method("go", &QueueTarget::go); }
	// The log is null until a test assigns it, so notifications sent while the object is being
	// constructed leave no entry.
	void _notification(int p_what) {
		if (log != nullptr) {
			log->push_back("notify:" + std::to_string(p_what));
		}
	}
	bool _set(const StringName &p_name, const Variant &p_value) {
		if (log != nullptr) {
			log->push_back("set:" + text(p_name) + ":" + text(p_value));
		}
		// Accepts whatever property name arrives, so tests can write "speed" or "size" without
		// declaring them.
		return true;
	}

public:
	Log *log = nullptr;
	std::function<void()> on_go;

	void go(int64_t p_value) {
		if (log != nullptr) {
			log->push_back("go:" + std::to_string(p_value));
		}
		// Runs after the entry is logged, so whatever the hook causes appears behind "go:..." in
		// the log.
		if (on_go) {
			on_go();
		}
	}
};

// A custom callable that logs its tag and arguments, then runs an optional action. Bound to
// an object when given one, so that the queue drops it once that object is gone.
class LogCallable : public CallableCustom {
	// Comparison looks at the tag alone, not at the log, object or action. Both casts assume that
	// the other callable is a LogCallable too.
	static bool equal(const CallableCustom *p_a, const CallableCustom *p_b) {
		return static_cast<const LogCallable *>(p_a)->tag == static_cast<const LogCallable *>(p_b)->tag;
	}
	static bool less(const CallableCustom *p_a, const CallableCustom *p_b) {
		return static_cast<const LogCallable *>(p_a)->tag < static_cast<const LogCallable *>(p_b)->tag;
	}

public:
	Log *log;
	std::string tag;
	ObjectID object;
	std::function<void(const Variant **, int)> action;
	// The outcome that call() hands back. Setting it to an error simulates a failed call, though
	// the call is still logged first.
	Callable::CallError::Error result = Callable::CallError::CALL_OK;

	// Built from the tag like equal(), so that two callables that compare equal also hash alike.
	uint32_t hash() const override { return uint32_t(std::hash<std::string>()(tag)); }
	String get_as_text() const override { return String(tag.c_str()); }
	CompareEqualFunc get_equal_function() const override { return &equal; }
	CompareLessFunc get_less_function() const override { return &less; }
	StringName get_method() const override { return StringName(tag.c_str()); }
	ObjectID get_object() const override { return object; }
	// A callable without an object is valid for good; one with an object leaves the answer to the
	// base class, which goes by the object that get_object() names.
	bool is_valid() const override { return object.is_null() || CallableCustom::is_valid(); }
	// Logs first, then acts, then sets the error. An action that pushes, clears or prints
	// therefore does so with its own entry already in the log. Arguments are joined with colons:
	// tag "custom" with 2 and "two" gives "custom:2:two".
	void call(const Variant **p_args, int p_argcount, Variant &r_return, Callable::CallError &r_error) const override {
		std::string entry = tag;
		for (int i = 0; i < p_argcount; i++) {
			entry += ":" + text(String(*p_args[i]));
		}
		if (log != nullptr) {
			log->push_back(entry);
		}
		if (action) {
			action(p_args, p_argcount);
		}
		r_return = Variant();
		r_error.error = result;
	}

	LogCallable(Log *p_log, const std::string &p_tag, ObjectID p_object = ObjectID()) :
		log(p_log), tag(p_tag), object(p_object) {}
};

// Wraps a LogCallable with no object, so the queue has no reason to drop it. The raw pointer goes
// straight into the Callable, and no test deletes it. An empty p_action leaves the action unset,
// since a wrapper around it would throw when called.
Callable logged(Log *p_log, const std::string &p_tag, std::function<void()> p_action = nullptr) {
	LogCallable *custom = memnew(LogCallable(p_log, p_tag));
	if (p_action) {
		custom->action = [p_action](const Variant **, int) { p_action(); };
	}
	return Callable(custom);
}

// Given to the queue's constructor as its own out-of-memory text; it comes back at the end of the
// line printed for a refused push.
const char *const FULL_TEXT = "Queue full.";

// A CallQueue that checks its pages and messages after every step that can change them, so
// that every test below validates each of its steps (including those that messages take
// while a flush runs them) without saying so.
class CheckedCallQueue : public CallQueue {
	// The queue operation is the argument, so it has finished by the time _validate() runs; its
	// result is then passed on unchanged.
	template <typename TResult>
	TResult checked(TResult p_result) {
		_validate();
		return p_result;
	}

public:
	using CallQueue::CallQueue;

	// This and the wrappers below hide the CallQueue methods of the same name. Only calls made
	// through a CheckedCallQueue are validated; through a CallQueue reference or pointer the plain
	// method runs, which some tests use to skip the check.
	Error push_callablep(const Callable &p_callable, const Variant **p_args, int p_argcount, bool p_show_error = false) {
		return checked(CallQueue::push_callablep(p_callable, p_args, p_argcount, p_show_error));
	}
	Error push_callp(ObjectID p_id, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error = false) {
		return checked(CallQueue::push_callp(p_id, p_method, p_args, p_argcount, p_show_error));
	}
	Error push_callp(Object *p_object, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error = false) {
		return checked(CallQueue::push_callp(p_object, p_method, p_args, p_argcount, p_show_error));
	}
	Error push_notification(ObjectID p_id, int p_notification) {
		return checked(CallQueue::push_notification(p_id, p_notification));
	}
	Error push_notification(Object *p_object, int p_notification) {
		return checked(CallQueue::push_notification(p_object, p_notification));
	}
	Error push_set(ObjectID p_id, const StringName &p_property, const Variant &p_value) {
		return checked(CallQueue::push_set(p_id, p_property, p_value));
	}
	Error push_set(Object *p_object, const StringName &p_property, const Variant &p_value) {
		return checked(CallQueue::push_set(p_object, p_property, p_value));
	}
	template <typename... VarArgs>
	Error push_callable(const Callable &p_callable, VarArgs... p_args) {
		return checked(CallQueue::push_callable(p_callable, p_args...));
	}
	// Validates once the flush has returned, also when it was refused with ERR_BUSY.
	Error flush() { return checked(CallQueue::flush()); }
	void clear() {
		CallQueue::clear();
		_validate();
	}
	// Checks the state the queue is left in before the base destructor starts to release the
	// messages and pages.
	~CheckedCallQueue() override { _validate(); }
};

// A queue, a log, and a target whose notifications go to the log.
class CallQueueTest : public testing::Test {
protected:
	CheckedCallQueue queue;
	Log log;
	// A test that deletes the target itself must set this to null, or TearDown would delete it a
	// second time.
	QueueTarget *target = nullptr;

	void SetUp() override {
		target = memnew(QueueTarget);
		target->log = &log;
	}
	void TearDown() override {
		if (target != nullptr) {
			// Detached first, so that a notification sent by the deletion is not logged.
			target->log = nullptr;
			memdelete(target);
		}
	}
};

} // namespace

// Reaches the pages to break them on purpose (CallQueue names it its friend for this).
struct CallQueueTestAccess {
	// The struct lies outside the unnamed namespace because a friend declaration names one
	// particular type, and a type in there would be a different one. This sets the count of page 0
	// to 4096 + 24 = 4120 bytes, more than the page holds.
	static void overfill_first_page(CallQueue &p_queue) { p_queue.page_bytes[0] = CallQueue::PAGE_SIZE_BYTES + 24; }
	static void empty_second_page(CallQueue &p_queue) { p_queue.page_bytes[1] = 0; }
	// The first message starts at the very beginning of the first page's data, so at least one
	// message must have been pushed before this is used.
	static CallQueue::Message *first_message(CallQueue &p_queue) { return reinterpret_cast<CallQueue::Message *>(p_queue.pages[0]->data); }
	static void retype_first_message(CallQueue &p_queue) { first_message(p_queue)->type = CallQueue::TYPE_MASK; }
	static void give_the_first_notification_an_argument(CallQueue &p_queue) { first_message(p_queue)->args = 1; }
};

TEST_F(CallQueueTest, ACallCarriesUpTo169Arguments) {
	std::vector<Variant> values;
	std::vector<const Variant *> argptrs;
	values.reserve(170);
	for (int i = 0; i < 170; i++) {
		values.push_back(Variant(int64_t(i)));
	}
	// Pointers are collected only after the last push_back, so the vector can no longer move the
	// values they refer to.
	for (const Variant &value : values) {
		argptrs.push_back(&value);
	}

	ErrorCapture capture;
	// One argument past the limit. The refusal is reported although p_show_error was left false:
	// that flag concerns calls that fail during a flush, not messages that cannot be stored.
	EXPECT_EQ(queue.push_callablep(logged(&log, "wide"), argptrs.data(), 170), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"room_needed > uint32_t(PAGE_SIZE_BYTES)\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.last().message, "Message is too large to fit on a page (4096 bytes), consider passing less arguments.");
	EXPECT_FALSE(queue.has_messages());

	ASSERT_EQ(queue.push_callablep(logged(&log, "wide"), argptrs.data(), 169), OK);
	// Usage is counted in whole pages, so one page in use gives 4096 however full it is.
	EXPECT_EQ(queue.get_max_buffer_usage(), 4096);
	EXPECT_EQ(queue.flush(), OK);
	ASSERT_EQ(log.size(), 1u);
	std::string expected = "wide";
	for (int i = 0; i < 169; i++) {
		expected += ":" + std::to_string(i);
	}
	EXPECT_EQ(log[0], expected);
	// Still the one report from the refused push: neither the accepted push nor its flush added
	// another.
	EXPECT_EQ(capture.count(), 1u);
}

TEST_F(CallQueueTest, AnEmptyQueueFlushesToNothing) {
	EXPECT_FALSE(queue.has_messages());
	EXPECT_EQ(queue.flush(), OK);
	// No page counts as used before the first push.
	EXPECT_EQ(queue.get_max_buffer_usage(), 0);
	queue.clear();
	EXPECT_FALSE(queue.has_messages());
}

TEST_F(CallQueueTest, MessagesRunInOrderAndThoseQueuedMeanwhileInTheSameFlush) {
	// Starts as OK so that the ERR_BUSY checked below can only come from the flush attempted
	// inside the hook.
	Error nested_flush = OK;
	target->on_go = [&]() {
		// Pushed while "go" runs, when three messages are still waiting. It lands behind them,
		// which is why "queued-by-go:7" ends the log, yet it needs no second flush.
		queue.push_callable(logged(&log, "queued-by-go"), 7);
		nested_flush = queue.flush();
	};
	const Variant one(int64_t(1));
	const Variant *args[] = { &one };
	ASSERT_EQ(queue.push_callp(target, StringName("go"), args, 1), OK);
	ASSERT_EQ(queue.push_notification(target, 42), OK);
	ASSERT_EQ(queue.push_set(target, StringName("speed"), Variant(int64_t(3))), OK);
	ASSERT_EQ(queue.push_callable(logged(&log, "custom"), 2, "two"), OK);
	EXPECT_TRUE(queue.has_messages());

	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(nested_flush, ERR_BUSY);
	EXPECT_EQ(log, (Log{ "go:1", "notify:42", "set:speed:3", "custom:2:two", "queued-by-go:7" }));
	EXPECT_FALSE(queue.has_messages());

	// The queue is ready for more once a flush is over.
	log.clear();
	ASSERT_EQ(queue.push_callable(logged(&log, "again")), OK);
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(log, (Log{ "again" }));
}

TEST_F(CallQueueTest, MessagesForAFreedObjectAreDroppedSilently) {
	const ObjectID id = target->get_instance_id();

	const Variant one(int64_t(1));
	const Variant *args[] = { &one };
	// Error display is switched on here and for the bound callable below, so the absence of
	// reports shows that a vanished target is not treated as a failed call.
	ASSERT_EQ(queue.push_callp(target, StringName("go"), args, 1, true), OK);
	ASSERT_EQ(queue.push_notification(id, 5), OK);
	ASSERT_EQ(queue.push_set(id, StringName("speed"), Variant(int64_t(3))), OK);
	// The object id makes this callable depend on the target, so it is dropped along with the
	// direct messages. The one queued next has no object and still runs.
	ASSERT_EQ(queue.push_callablep(Callable(memnew(LogCallable(&log, "bound", id))), nullptr, 0, true), OK);
	ASSERT_EQ(queue.push_callable(logged(&log, "unbound")), OK);
	// Without this, notifications sent during the deletion could enter the log, which is expected
	// to hold "unbound" alone.
	target->log = nullptr;
	memdelete(target);
	target = nullptr;

	ErrorCapture capture;
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(log, (Log{ "unbound" }));
	EXPECT_EQ(capture.count(), 0u);
}

TEST_F(CallQueueTest, FailedCallsAreReportedOnlyWhenAsked) {
	// The Callable below keeps this object for both pushes, one silent and one reported.
	LogCallable *failing = memnew(LogCallable(&log, "failing"));
	failing->result = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	const Callable callable(failing);

	ErrorCapture capture;
	ASSERT_EQ(queue.push_callablep(callable, nullptr, 0, false), OK);
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(capture.count(), 0u);

	ASSERT_EQ(queue.push_callp(target, StringName("missing"), nullptr, 0, false), OK);
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(capture.count(), 0u);

	ASSERT_EQ(queue.push_callablep(callable, nullptr, 0, true), OK);
	ASSERT_EQ(queue.push_callp(target, StringName("missing"), nullptr, 0, true), OK);
	// Too few arguments for "go".
	ASSERT_EQ(queue.push_callp(target, StringName("go"), nullptr, 0, true), OK);
	// One flush yields three reports in push order, so a failed call does not stop the messages
	// behind it.
	EXPECT_EQ(queue.flush(), OK);
	std::vector<std::string> errors;
	for (const CapturedReport &report : capture.reports()) {
		errors.push_back(report.error);
	}
	EXPECT_EQ(errors, (std::vector<std::string>{
							  "Error calling deferred method: 'failing': Method not found.",
							  "Error calling deferred method: 'QueueTarget::missing': Method not found.",
							  "Error calling deferred method: 'QueueTarget::go': Method expected 1 arguments, but called with 0.",
					  }));
	// The failing callable logs before it sets its error, hence one entry for each of its two
	// pushes. The calls to "missing" and to "go" without its argument never reached the target.
	EXPECT_EQ(log, (Log{ "failing", "failing" }));
}

TEST(CallQueue, AOnePageQueueTakes170NotificationsAndRefusesMore) {
	QueueTarget *target = memnew(QueueTarget);
	// The id goes through a signed 64-bit integer because the expected lines must match the number
	// as the queue prints it.
	const std::string id = std::to_string(int64_t(uint64_t(target->get_instance_id())));
	struct Case {
		const char *kind;
		// Takes a plain CallQueue, so these pushes are not validated on their own; the checked
		// flush() and clear() that follow cover the result.
		std::function<Error(CallQueue &)> push;
		std::string line;
	};
	const Case cases[] = {
		{ "notification", [&](CallQueue &p_queue) { return p_queue.push_notification(target, 9); },
				"E:Failed notification: 9 target ID: " + id + ". Message queue out of memory. Queue full." },
		{ "call", [&](CallQueue &p_queue) { return p_queue.push_callp(target, StringName("go"), nullptr, 0); },
				"E:Failed method: QueueTarget::go. Message queue out of memory. Queue full." },
		{ "set", [&](CallQueue &p_queue) { return p_queue.push_set(target, StringName("speed"), Variant(int64_t(1))); },
				"E:Failed set: QueueTarget: speed target ID: " + id + ". Message queue out of memory. Queue full." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.kind);
		// No allocator of its own is passed, and the limit is one page, so the 171st notification
		// has nowhere to go.
		CheckedCallQueue queue(nullptr, 1, FULL_TEXT);
		for (int i = 0; i < 170; i++) {
			ASSERT_EQ(queue.push_notification(target, 7), OK);
		}
		// Opened after the queue is full, so it holds the refusal's output alone.
		PrintCapture prints;
		EXPECT_EQ(c.push(queue), ERR_OUT_OF_MEMORY);
		// The refused push prints its own error line and then the statistics. The count stays at
		// 170 of notification 7, so the refused message is not part of it.
		EXPECT_EQ(printed_lines(prints), (Log{ c.line, "O:TOTAL PAGES: 1 (4096 bytes).", "O:NULL count: 0.", "O:NOTIFY 7: 170." }));
		EXPECT_EQ(queue.get_max_buffer_usage(), 4096);

		// The queued messages are kept, and once they ran there is room again.
		Log log;
		target->log = &log;
		EXPECT_EQ(queue.flush(), OK);
		EXPECT_EQ(log.size(), 170u);
		EXPECT_EQ(c.push(queue), OK);
		// Drops the message just accepted, so it is never delivered to the target that the next
		// cases reuse.
		queue.clear();
		// The log belongs to this round of the loop while the target lives on, so the pointer must
		// not outlast it.
		target->log = nullptr;
	}
	memdelete(target);
}

TEST_F(CallQueueTest, StatisticsCountWhatWaitsByKind) {
	// Never given a log, so neither its call nor its deletion leaves an entry.
	QueueTarget *doomed = memnew(QueueTarget);
	ASSERT_EQ(queue.push_set(target, StringName("speed"), Variant(int64_t(1))), OK);
	ASSERT_EQ(queue.push_notification(target, 5), OK);
	ASSERT_EQ(queue.push_callp(doomed, StringName("go"), nullptr, 0), OK);
	ASSERT_EQ(queue.push_callable(logged(&log, "tick")), OK);
	ASSERT_EQ(queue.push_set(target, StringName("speed"), Variant(int64_t(2))), OK);
	ASSERT_EQ(queue.push_set(target, StringName("size"), Variant(int64_t(2))), OK);
	ASSERT_EQ(queue.push_callable(logged(&log, "tick"), 1), OK);
	ASSERT_EQ(queue.push_notification(target, 5), OK);
	// Deleted while its call waits, which turns that message into the one counted under NULL.
	memdelete(doomed);

	PrintCapture prints;
	queue.print_statistics();
	// The eight messages split into 1 NULL, 3 SET, 2 CALL and 2 NOTIFY. Names within a kind follow
	// first appearance, so "speed" precedes "size", and two separate callables tagged "tick" share
	// one line.
	EXPECT_EQ(printed_lines(prints), (Log{
											 "O:Object was deleted while awaiting a callback.",
											 "O:TOTAL PAGES: 1 (4096 bytes).",
											 "O:NULL count: 1.",
											 "O:SET speed: 2.",
											 "O:SET size: 1.",
											 "O:CALL tick: 2.",
											 "O:NOTIFY 5: 2.",
									 }));
	// Counting changes nothing.
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(log, (Log{ "set:speed:1", "notify:5", "tick", "set:speed:2", "set:size:2", "tick:1", "notify:5" }));
}

TEST_F(CallQueueTest, PagesAreKeptAndReusedAfterAFlush) {
	// The engine holds this name for good (Object has a method of that name); held here, the
	// queue's own allocations are what is counted.
	const StringName notification_name("notification");
	// 170 notifications fill a page: 400 take three.
	for (int round = 0; round < 2; round++) {
		// Taken anew in each round. The first may allocate while the queue takes its pages; the
		// second must end its pushes at the same count.
		const int64_t allocations = Memory::get_alloc_count();
		for (int i = 0; i < 400; i++) {
			ASSERT_EQ(queue.push_notification(target, i), OK);
		}
		if (round > 0) {
			// Queuing into pages already taken allocates nothing.
			EXPECT_EQ(Memory::get_alloc_count(), allocations);
		}
		EXPECT_TRUE(queue.has_messages());
		// 400 notifications are 170 + 170 + 60, so three pages, or 12288 bytes. The figure is the
		// same after the flush because the pages stay with the queue.
		EXPECT_EQ(queue.get_max_buffer_usage(), 3 * 4096);
		EXPECT_EQ(queue.flush(), OK);
		EXPECT_FALSE(queue.has_messages());
		EXPECT_EQ(queue.get_max_buffer_usage(), 3 * 4096);
	}
}

TEST_F(CallQueueTest, NotificationNumbersAreCheckedAndArriveWhole) {

	ErrorCapture capture;
	// A negative number is refused at the push, and nothing is stored.
	EXPECT_EQ(queue.push_notification(target, -1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().error, "Condition \"p_notification < 0\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_FALSE(queue.has_messages());

	// Beyond 16 bits too.
	ASSERT_EQ(queue.push_notification(target, 70000), OK);
	EXPECT_EQ(queue.flush(), OK);
	// Cut to 16 bits, 70000 would arrive as 70000 - 65536 = 4464.
	EXPECT_EQ(log, (Log{ "notify:70000" }));
}

TEST(CallQueue, ClearDestroysWithoutRunning) {
	Log log;
	ObjectID held_id;
	{
		CheckedCallQueue queue;
		RefCounted *held = memnew(RefCounted);
		held_id = held->get_instance_id();
		{
			// Holds the first reference, and lets go of it at the end of this inner block. From
			// then on only the values stored in the two messages keep the object alive.
			const Variant argument(held);
			ASSERT_EQ(queue.push_callable(logged(&log, "never"), argument), OK);
			ASSERT_EQ(queue.push_set(held_id, StringName("value"), argument), OK);
		}
		EXPECT_NE(ObjectDB::get_instance(held_id), nullptr);
		queue.clear();
		// Clearing destroyed both stored values and with them the last references, so the object
		// is gone without either message having run.
		EXPECT_EQ(ObjectDB::get_instance(held_id), nullptr);
		EXPECT_FALSE(queue.has_messages());
		EXPECT_EQ(queue.flush(), OK);

		// A queue destroyed with messages in it lets go of them too.
		RefCounted *other = memnew(RefCounted);
		held_id = other->get_instance_id();
		// The temporary Variant dies with this statement, leaving the queue as sole owner; the id
		// is checked once the queue's destructor has run.
		ASSERT_EQ(queue.push_callable(logged(&log, "never"), Variant(other)), OK);
	}
	EXPECT_EQ(ObjectDB::get_instance(held_id), nullptr);
	EXPECT_TRUE(log.empty());
}

TEST_F(CallQueueTest, WalksDuringAFlushSeeOnlyWhatHasNotRun) {
	PrintCapture prints;
	ASSERT_EQ(queue.push_callable(logged(&log, "counts", [&]() { queue.print_statistics(); })), OK);
	ASSERT_EQ(queue.push_callable(logged(&log, "later")), OK);
	ASSERT_EQ(queue.push_callable(logged(&log, "clears", [&]() {
		// Clears from inside a running message: "cleared" is lost, but the flush carries on and
		// still runs what is pushed afterwards. The action uses its captures after clear(), so the
		// running message has to stay alive until it returns.
		queue.clear();
		queue.push_callable(logged(&log, "after-clear"));
	})),
			OK);
	ASSERT_EQ(queue.push_callable(logged(&log, "cleared")), OK);

	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(log, (Log{ "counts", "later", "clears", "after-clear" }));
	// Counted while "counts" ran: what follows it, and nothing that already ran.
	EXPECT_EQ(printed_lines(prints), (Log{ "O:TOTAL PAGES: 1 (4096 bytes).", "O:NULL count: 0.", "O:CALL later: 1.", "O:CALL clears: 1.", "O:CALL cleared: 1." }));
	EXPECT_FALSE(queue.has_messages());
}

TEST(CallQueue, QueuesMayShareOneAllocator) {
	// Declared outside the block of the queues, since it must outlive both: they give their pages
	// back when destroyed.
	CallQueue::Allocator allocator(16);
	{
		CheckedCallQueue first(&allocator);
		CheckedCallQueue second(&allocator);
		QueueTarget *target = memnew(QueueTarget);
		for (int i = 0; i < 200; i++) {
			ASSERT_EQ(first.push_notification(target, 1), OK);
			ASSERT_EQ(second.push_notification(target, 2), OK);
		}
		// Pages lent out are the total minus those available. Each queue's 200 notifications need
		// 170 + 30, so two pages, and the two queues hold four.
		EXPECT_EQ(allocator.get_pages_allocated() * allocator.get_page_size() - allocator.get_allocs_available(), 4u);
		// The queues still hold messages for the target, which is harmless here because they are
		// destroyed without a flush.
		memdelete(target);
	}
	// Every page went back to the allocator that lent it.
	EXPECT_EQ(allocator.get_allocs_available(), allocator.get_pages_allocated() * allocator.get_page_size());
}

TEST(CallQueue, FourThreadsPushWhileTheOwnerFlushes) {
	constexpr int THREADS = 4;
	constexpr int PUSHES = 3000;
	CheckedCallQueue queue;
	// Written by whichever thread flushes: flushes never overlap.
	std::vector<std::vector<int64_t>> seen(THREADS);
	LogCallable *recorder = memnew(LogCallable(nullptr, "recorder"));
	// Files each number under the thread that pushed it, using the first argument as index. All
	// inner vectors exist beforehand, so the outer one never grows while threads run.
	recorder->action = [&seen](const Variant **p_args, int) {
		seen[int64_t(*p_args[0])].push_back(int64_t(*p_args[1]));
	};
	const Callable shared(recorder);

	// Checked only after the owner's own flushes, while the pushes go on: the queue is short
	// then. A walk of thousands of queued messages on every push, or on every refused flush
	// of the owner's busy loop, would hold the lock long enough to starve the pushers.
	CallQueue &unchecked = queue;
	std::atomic<int> finished{ 0 };
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&, t]() {
			const Callable own_copy = shared;
			for (int i = 0; i < PUSHES; i++) {
				// Retries until this number is accepted before going on to the next, so a refused
				// push neither loses a number nor changes their order.
				while (unchecked.push_callable(own_copy, t, i) != OK) {
					std::this_thread::yield();
				}
				if (i % 500 == 0) {
					// Another thread's flush is refused while the owner's runs, or runs itself.
					const Error flushed = unchecked.flush();
					EXPECT_TRUE(flushed == OK || flushed == ERR_BUSY);
				}
			}
			// Counted only after the thread's last push. Once the owner sees all four, nothing
			// more will be queued.
			finished++;
		});
	}
	while (finished.load() < THREADS) {
		Error flushed = unchecked.flush();
		EXPECT_TRUE(flushed == OK || flushed == ERR_BUSY);
		if (flushed == OK) {
			queue._validate();
		}
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	// Picks up what was pushed after the owner's last successful flush. With the threads joined,
	// the checked version can be used again.
	EXPECT_EQ(queue.flush(), OK);
	for (int t = 0; t < THREADS; t++) {
		// Stops the test on a wrong size, since the loop below would otherwise index past the end.
		// Numbers from one thread must arrive as 0 to 2999 in order; how the threads interleave is
		// left open.
		ASSERT_EQ(seen[t].size(), size_t(PUSHES)) << "thread " << t;
		for (int i = 0; i < PUSHES; i++) {
			ASSERT_EQ(seen[t][i], i) << "thread " << t;
		}
	}
}

TEST_F(CallQueueTest, AFlushFromAnotherThreadIsBusyWhileOneRuns) {
	Error other_thread_flush = OK;
	ASSERT_EQ(queue.push_callable(logged(&log, "waits", [&]() {
		// The running flush has released the lock: the other thread gets in, is refused, and
		// what it queues runs in this flush.
		std::thread other([&]() {
			other_thread_flush = queue.flush();
			queue.push_callable(logged(&log, "from-other-thread"));
		});
		// Joining inside the message makes certain that the other thread meets a running flush. If
		// the flush kept its lock during calls, this join would never return.
		other.join();
	})),
			OK);
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(other_thread_flush, ERR_BUSY);
	EXPECT_EQ(log, (Log{ "waits", "from-other-thread" }));
}

TEST(MessageQueue, TheMainQueueAndTheThreadsOwnQueues) {
	CallQueue *main_queue = MessageQueue::get_main_singleton();
	ASSERT_NE(main_queue, nullptr);
	// 32 megabytes of 4096-byte pages.
	EXPECT_EQ(main_queue->get_max_pages(), 8192u);
	EXPECT_EQ(MessageQueue::get_singleton(), main_queue);

	Log log;
	CheckedCallQueue own_queue;
	std::thread worker([&]() {
		EXPECT_EQ(MessageQueue::get_singleton(), main_queue);
		// Replaces the queue that get_singleton() returns on this thread only; the main queue
		// stays reachable by its own getter, and passing null below brings it back.
		MessageQueue::set_thread_call_queue(&own_queue);
		EXPECT_EQ(MessageQueue::get_singleton(), &own_queue);
		EXPECT_EQ(MessageQueue::get_main_singleton(), main_queue);
		// The thread's own queue runs without its lock.
		MessageQueue::get_singleton()->push_callable(logged(&log, "own"));
		EXPECT_EQ(own_queue.flush(), OK);
		MessageQueue::set_thread_call_queue(nullptr);
		EXPECT_EQ(MessageQueue::get_singleton(), main_queue);
	});
	worker.join();
	// The worker's choice never showed on this thread, and its message did not end up in the main
	// queue.
	EXPECT_EQ(MessageQueue::get_singleton(), main_queue);
	EXPECT_EQ(log, (Log{ "own" }));
	EXPECT_FALSE(main_queue->has_messages());
}

TEST(MessageQueue, ASecondMainQueueIsRefused) {
	CallQueue *main_queue = MessageQueue::get_main_singleton();
	{
		ErrorCapture capture;
		// Construction completes but registers nothing, because a main queue already exists. The
		// block ends its life before the last check.
		MessageQueue second;
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"main_singleton != nullptr\" is true.");
		EXPECT_EQ(capture.last().message, "A MessageQueue singleton already exists.");
		EXPECT_EQ(MessageQueue::get_main_singleton(), main_queue);
	}
	// Destroying the refused one leaves the main queue registered.
	EXPECT_EQ(MessageQueue::get_main_singleton(), main_queue);
}

// What _validate catches: each case breaks one invariant of a queue of three pages of
// notifications in the death test's child.
TEST(CallQueue, ValidateNamesTheBrokenInvariant) {
	if (running_under_wine()) {
		GTEST_SKIP() << "death tests do not run under Wine";
	}
	const struct {
		const char *what;
		// Applied to a healthy queue just before the second validation; the string after it is
		// matched as a pattern against what the dying child prints.
		void (*corrupt)(CallQueue &);
		const char *report;
	} cases[] = {
		{ "a page counting more bytes than it has", &CallQueueTestAccess::overfill_first_page, "a page counts more bytes than it has" },
		{ "an empty page among those in use", &CallQueueTestAccess::empty_second_page, "an empty page lies among the pages in use" },
		{ "a message of no known type", &CallQueueTestAccess::retype_first_message, "a message has an unknown type" },
		{ "a notification with an argument", &CallQueueTestAccess::give_the_first_notification_an_argument, "a message's argument count does not fit its type" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		const auto break_a_queue = [&c] {
			// A plain queue, so only the two explicit _validate() calls check it.
			CallQueue queue;
			// 170 notifications fill a page.
			for (int i = 0; i < 341; i++) {
				// Pushed by id alone and never flushed, so no object is needed. 341 is 170 + 170 +
				// 1: the smallest number that takes three pages, leaving the second one between
				// two others in use.
				queue.push_notification(ObjectID(uint64_t(1)), i);
			}
			// Passes on the intact queue, so the death can be put down to the corruption that
			// follows.
			queue._validate();
			c.corrupt(queue);
			queue._validate();
		};
		// The statement runs in a child process, so the damaged queue never exists in the test
		// program itself.
		EXPECT_DEATH(break_a_queue(), c.report);
	}
}
