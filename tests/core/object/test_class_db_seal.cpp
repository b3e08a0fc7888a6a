// Sealing the class database: queries and calls by name go on without the lock, every
// change is refused with a report, and cleanup (the test main's wipe after each test) opens
// it again. Also the class record slots that calls by name go through.

#include "core/object/method_bind_templates.h"

#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

class SealCounter : public Object {
	VXCLASS(SealCounter, Object);

protected:
	static void _bind_methods() {
		ClassDB::bind_method("add", &SealCounter::add);
		ClassDB::bind_method("echo", &SealCounter::echo);
		ClassDB::add_signal("SealCounter", MethodInfo("counted"));
	}

public:
	int64_t add(int64_t p_a, int64_t p_b) { return p_a + p_b; }
	String echo(const String &p_text) const { return p_text; }
};

// Binds a method of its parent's name again: lookups on it find its own.
class SealEcho : public SealCounter {
	VXCLASS(SealEcho, SealCounter);

protected:
	// Binds shout under the inherited name, so the result of a call by name shows which bind was
	// picked: hi becomes hi! here and stays hi in the parent.
	static void _bind_methods() { ClassDB::bind_method("echo", &SealEcho::shout); }

public:
	String shout(const String &p_text) const { return p_text + "!"; }
};

// Never registered before the database is sealed.
class SealLateComer : public Object {
	VXCLASS(SealLateComer, Object);

protected:
	// Two binds, so that a report for each refused bind would push the count above one.
	static void _bind_methods() {
		ClassDB::bind_method("first", &SealLateComer::first);
		ClassDB::bind_method("second", &SealLateComer::second);
	}

public:
	int64_t first() { return 1; }
	int64_t second() { return 2; }
};

// Rebuilds the whole message, so the tests fail on a change of wording as well as on a wrong class
// name.
std::string sealed_report(const char *p_class) {
	return std::string("Class '") + p_class + "' can't change: it was sealed, with the class database, once its registration ended.";
}

// Lets tests pass plain values to callp, which takes an array of pointers. The pointers refer to
// the elements of p_args, a by-value copy that lives until the call has returned.
Variant seal_test_call(Object *p_object, const char *p_method, std::vector<Variant> p_args, Callable::CallError &r_error) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	// The data pointer of an empty vector may or may not be null, so null is passed explicitly
	// when there are no arguments.
	return p_object->callp(StringName(p_method), pointers.empty() ? nullptr : pointers.data(), int(pointers.size()), r_error);
}

} // namespace

TEST(ClassDBSeal, SealedQueriesAnswerAndEveryChangeIsRefused) {
	ClassDB::register_class<SealCounter>();
	ClassDB::seal();
	ASSERT_TRUE(ClassDB::is_sealed());

	// Making an object of a registered class changes nothing in the database, so it stays allowed
	// after sealing.
	SealCounter *counter = memnew(SealCounter);
	Callable::CallError error;
	EXPECT_EQ(int64_t(seal_test_call(counter, "add", { int64_t(2), int64_t(3) }, error)), 5);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(counter->has_method("echo"));
	EXPECT_TRUE(ClassDB::has_signal("SealCounter", "counted"));
	EXPECT_EQ(text(counter->get_class_name()), "SealCounter");

	MethodBind *add = ClassDB::get_method("SealCounter", "add");
	ASSERT_NE(add, nullptr);
	// Read before the refused changes, so that flags altered through set_method_flags would show
	// in the comparison at the end.
	const uint32_t flags_before = add->get_hint_flags();
	// Here class_name is the name the report must contain. For a compatibility name that is the
	// old name, Tally, not its target.
	struct Change {
		const char *what;
		const char *class_name;
		std::function<void()> change;
	};
	// Each row enters the database through a different function. The last one shows that
	// registering a class that already has a record is refused as well.
	const Change changes[] = {
		{ "a new class", "Fresh", []() { ClassDB::_add_class2("Fresh", "Object"); } },
		{ "a method", "SealCounter", []() { ClassDB::bind_method("add_again", &SealCounter::add); } },
		{ "a signal", "SealCounter", []() { ClassDB::add_signal("SealCounter", MethodInfo("late_signal")); } },
		{ "a constant", "SealCounter", []() { ClassDB::bind_integer_constant("SealCounter", "", "LATE", 1); } },
		{ "a property", "SealCounter", []() { ClassDB::add_property("SealCounter", PropertyInfo(Variant::INT, "late"), "", ""); } },
		{ "a property group", "SealCounter", []() { ClassDB::add_property_group("SealCounter", "Group"); } },
		{ "method flags", "SealCounter", []() { ClassDB::set_method_flags("SealCounter", "add", METHOD_FLAG_VIRTUAL); } },
		{ "a compatibility name", "Tally", []() { ClassDB::add_compatibility_class("Tally", "SealCounter"); } },
		{ "a registration", "SealCounter", []() { ClassDB::register_abstract_class<SealCounter>(); } },
	};
	for (const Change &change : changes) {
		SCOPED_TRACE(change.what);
		ErrorCapture capture;
		change.change();
		// Exactly one report: a refused change has to stop there and not run into further errors.
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, sealed_report(change.class_name));
	}

	// Nothing changed.
	EXPECT_FALSE(ClassDB::class_exists("Fresh"));
	EXPECT_FALSE(ClassDB::has_method("SealCounter", "add_again"));
	EXPECT_FALSE(ClassDB::has_signal("SealCounter", "late_signal"));
	EXPECT_FALSE(ClassDB::has_integer_constant("SealCounter", "LATE"));
	EXPECT_FALSE(ClassDB::has_property("SealCounter", "late"));
	EXPECT_EQ(add->get_hint_flags(), flags_before);
	// Getting the name itself back is the answer for a name without a mapping.
	EXPECT_EQ(text(ClassDB::get_compatibility_remapped_class("Tally")), "Tally");
	EXPECT_TRUE(ClassDB::can_instantiate("SealCounter"));
	memdelete(counter);
}

TEST(ClassDBSeal, AClassFirstUsedAfterSealingIsReportedOnce) {
	ClassDB::register_class<SealCounter>();
	ClassDB::seal();
	ErrorCapture capture;
	// The object is still constructed, although its class can't be registered; it just has no
	// record behind it.
	SealLateComer *late = memnew(SealLateComer);
	// One report for the class, not one per bind it would have made.
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, sealed_report("SealLateComer"));
	EXPECT_FALSE(ClassDB::class_exists("SealLateComer"));

	Callable::CallError error;
	// The C++ method exists, but its bind was never made, so a call by name can't reach it.
	seal_test_call(late, "first", {}, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	// Using the class again stays silent: the count below is still one after a second object.
	SealLateComer *another = memnew(SealLateComer);
	EXPECT_EQ(capture.count(), 1u);
	memdelete(another);
	memdelete(late);
}

TEST(ClassDBSeal, RegistrationScopeOpensTheDatabaseAndSealsItAtTheEnd) {
	ClassDB::register_class<SealCounter>();
	ClassDB::seal();
	{
		// Unseals the database when constructed and seals it again when destroyed at the closing
		// brace, so the registration has to happen inside this block.
		ClassDB::RegistrationScope scope;
		EXPECT_FALSE(ClassDB::is_sealed());
		ClassDB::register_class<SealLateComer>();
	}
	EXPECT_TRUE(ClassDB::is_sealed());
	SealLateComer *late = memnew(SealLateComer);
	Callable::CallError error;
	// The answer 2 shows that binds made inside the scope remain callable after it has sealed the
	// database.
	EXPECT_EQ(int64_t(seal_test_call(late, "second", {}, error)), 2);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	memdelete(late);
}

TEST(ClassDBSeal, CleanupUnsealsAndObjectsOfTheOldLifetimeFindTheNewRecords) {
	ClassDB::register_class<SealCounter>();
	// Made before the cleanup on purpose, so that it outlives the record it was created with.
	SealCounter *counter = memnew(SealCounter);
	ClassDB::seal();
	ClassDB::cleanup();
	EXPECT_FALSE(ClassDB::is_sealed());

	// The object's class slot names a freed record: it must not be used.
	Callable::CallError error;
	// No record of the class exists at this moment, so the call has to end in an error even though
	// the object itself is intact.
	seal_test_call(counter, "add", { int64_t(1), int64_t(1) }, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	EXPECT_EQ(text(counter->get_class_name()), "SealCounter");

	ClassDB::register_class<SealCounter>();
	// The old object works again without being remade: the call finds the new record and gives 1 +
	// 1 = 2.
	EXPECT_EQ(int64_t(seal_test_call(counter, "add", { int64_t(1), int64_t(1) }, error)), 2);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	memdelete(counter);
}

TEST(ClassDBSeal, SealedCallsFromManyThreads) {
	ClassDB::register_class<SealCounter>();
	ClassDB::seal();
	// Failures are counted in the threads and checked once, after all of them have been joined.
	std::atomic<int> failures{ 0 };
	std::vector<std::thread> threads;
	for (int t = 0; t < 8; t++) {
		threads.emplace_back([&failures, t]() {
			// Every thread has an object of its own; what they share is the sealed database.
			SealCounter *counter = memnew(SealCounter);
			const StringName add("add");
			for (int64_t i = 0; i < 200; i++) {
				const Variant a(i);
				const Variant b = int64_t(t);
				// Holds pointers to a and b, so both have to stay alive until callp has returned.
				const Variant *args[] = { &a, &b };
				Callable::CallError error;
				const Variant result = counter->callp(add, args, 2, error);
				// The expected sum depends on the thread: with i = 5, thread 3 must get 8 and
				// thread 4 must get 9, so a result taken from another thread's call can show up.
				if (error.error != Callable::CallError::CALL_OK || int64_t(result) != i + t || !ClassDB::is_parent_class("SealCounter", "Object")) {
					failures.fetch_add(1);
				}
			}
			memdelete(counter);
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(failures.load(), 0);
}

TEST(ClassDBSeal, SealedLookupsFindTheMostDerivedBindAlongTheChain) {
	ClassDB::register_class<SealEcho>();
	// Looked up while the database is still open, to serve as the reference for the sealed and
	// reopened lookups.
	MethodBind *own_echo = ClassDB::get_method("SealEcho", "echo");
	MethodBind *inherited_add = ClassDB::get_method("SealEcho", "add");
	ASSERT_NE(own_echo, nullptr);
	ASSERT_NE(inherited_add, nullptr);
	ClassDB::seal();
	// The same binds as the walk over the levels found before sealing.
	EXPECT_EQ(ClassDB::get_method("SealEcho", "echo"), own_echo);
	EXPECT_EQ(ClassDB::get_method("SealEcho", "add"), inherited_add);
	EXPECT_EQ(ClassDB::get_method("SealEcho", "missing"), nullptr);
	EXPECT_EQ(ClassDB::get_method("SealEcho", StringName()), nullptr);
	// The derived bind only hides the parent's echo for SealEcho; asked for by its own class, the
	// parent's bind is still there.
	EXPECT_NE(ClassDB::get_method("SealCounter", "echo"), own_echo);

	SealEcho *echo = memnew(SealEcho);
	Callable::CallError error;
	// The added mark shows that shout ran: the parent's echo would have returned hi unchanged.
	EXPECT_EQ(text(String(seal_test_call(echo, "echo", { String("hi") }, error))), "hi!");
	memdelete(echo);

	// Reopened, the lookups walk the levels again and find the same.
	ClassDB::unseal();
	// Comparing pointers shows more than equal behaviour: the binds themselves stay in place
	// through sealing and unsealing, so a MethodBind pointer obtained earlier still matches.
	EXPECT_EQ(ClassDB::get_method("SealEcho", "echo"), own_echo);
	EXPECT_EQ(ClassDB::get_method("SealEcho", "add"), inherited_add);
}
