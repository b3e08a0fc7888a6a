/*
 * Exercises object identity, registration and lifetime. Objects are made with memnew, found again
 * by ObjectID through ObjectDB, and ended by memdelete, by a call named "free" or by their last
 * holder letting go; the cases then check what the saved identifier resolves to. The Notified
 * classes write to one file-wide log, so a case clears it before the step whose order it checks.
 * The object table is shared state too: counts are compared with a number taken in the same case,
 * or the case starts from an emptied table.
 */
#include "core/object/object.h"

#include "core/object/ref_counted.h"
#include "core/os/memory.h"
#include "tests/test_host/empty_object_table.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/print_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <vector>

namespace {

// Narrows each 32-bit character to one char, so only characters below 128 come through unchanged.
// The report lines compared here are plain ASCII.
std::string ascii(const std::u32string &p_text) {
	return std::string(p_text.begin(), p_text.end());
}

// Shared by the class levels below. An entry is the level's letter followed by the notification
// number, so B42 means that B's handler saw 42.
std::vector<std::string> notification_log;

// A has a handler, B its own, C none: C's level must be skipped, not run B's twice.
class NotifiedA : public Object {
	VXCLASS(NotifiedA, Object);

protected:
	void _notification(int p_what) { notification_log.push_back("A" + std::to_string(p_what)); }
};

class NotifiedB : public NotifiedA {
	VXCLASS(NotifiedB, NotifiedA);

protected:
	// Logs before it decides, so a refused deletion still leaves B1 in the log. cancel_free() does
	// not stop the walk through the levels either: A's handler still runs after B's, which is why
	// the cancelled case expects both B1 and A1.
	void _notification(int p_what) {
		notification_log.push_back("B" + std::to_string(p_what));
		if (p_what == NOTIFICATION_PREDELETE && refuse_deletion) {
			cancel_free();
		}
	}

public:
	// While this is true, memdelete leaves the object alive. A test has to set it back to false
	// before its last memdelete, or the object leaks.
	bool refuse_deletion = false;
};

class NotifiedC : public NotifiedB {
	VXCLASS(NotifiedC, NotifiedB);
};

// Adds no behaviour. It gives the tests a counted class with a name of its own, which the leak
// report is expected to print.
class Counted : public RefCounted {
	VXCLASS(Counted, RefCounted);
};

} // namespace

TEST(ObjectDB, IdentifiersCarrySlotValidatorAndCountedBit) {
	Object *plain = memnew(Object);
	RefCounted *counted = memnew(RefCounted);
	// The identifiers are copied out now because the objects cannot be asked for them after
	// memdelete.
	const ObjectID plain_id = plain->get_instance_id();
	const ObjectID counted_id = counted->get_instance_id();

	EXPECT_FALSE(plain_id.is_ref_counted());
	// Bit 63 is the sign bit when the number is read as int64_t, so a plain object's identifier is
	// positive and a counted one's is negative.
	EXPECT_GT(int64_t(uint64_t(plain_id)), 0);
	EXPECT_TRUE(counted_id.is_ref_counted());
	EXPECT_LT(int64_t(uint64_t(counted_id)), 0);
	// With validator 0, a plain object in slot 0 would get the identifier 0, which the check for a
	// positive number above rules out.
	EXPECT_NE(plain_id.get_validator(), 0u);
	// Validators count up by one per registration.
	EXPECT_EQ(counted_id.get_validator(), plain_id.get_validator() + 1);
	// The slot fills the low 24 bits and the validator sits above them. Validator 5 in slot 3
	// gives 5 * 16777216 + 3 = 83886083. The equation is checked on the plain object because a
	// counted one has bit 63 set as well.
	EXPECT_EQ(uint64_t(plain_id), (plain_id.get_validator() << 24) | plain_id.get_slot());

	EXPECT_EQ(ObjectDB::get_instance(plain_id), plain);
	EXPECT_EQ(ObjectDB::get_instance(counted_id), counted);
	// Bit 63 takes no part in the lookup.
	EXPECT_EQ(ObjectDB::get_instance(ObjectID(uint64_t(counted_id) & ~ObjectID::REF_COUNTED_BIT)), counted);

	// Taken while both objects are registered, so deleting them must lower it by exactly two.
	const int count = ObjectDB::get_instance_count();
	memdelete(plain);
	memdelete(counted);
	EXPECT_EQ(ObjectDB::get_instance_count(), count - 2);
	EXPECT_EQ(ObjectDB::get_instance(plain_id), nullptr);
	EXPECT_EQ(ObjectDB::get_instance(counted_id), nullptr);
}

TEST(ObjectDB, FreedSlotsAreReusedMostRecentFirstWithNewValidators) {
	std::vector<Object *> objects;
	for (int i = 0; i < 6; i++) {
		objects.push_back(memnew(Object));
	}
	const ObjectID first = objects[1]->get_instance_id();
	const ObjectID second = objects[4]->get_instance_id();
	memdelete(objects[1]);
	memdelete(objects[4]);

	// objects[4] was freed last, so its slot is handed out first, and the slot of objects[1]
	// follows.
	Object *reuse_second = memnew(Object);
	Object *reuse_first = memnew(Object);
	EXPECT_EQ(reuse_second->get_instance_id().get_slot(), second.get_slot());
	EXPECT_EQ(reuse_first->get_instance_id().get_slot(), first.get_slot());
	// The slot is the same, so the difference can only come from the rest of the identifier, the
	// validator.
	EXPECT_NE(reuse_second->get_instance_id(), second);
	// The stale identifiers resolve to nothing although their slots are in use again.
	EXPECT_EQ(ObjectDB::get_instance(first), nullptr);
	EXPECT_EQ(ObjectDB::get_instance(second), nullptr);
	EXPECT_EQ(ObjectDB::get_instance(reuse_first->get_instance_id()), reuse_first);

	// The replacements go into the two entries whose pointers went stale, so the loop below
	// deletes six live objects and none twice.
	objects[1] = reuse_first;
	objects[4] = reuse_second;
	for (Object *object : objects) {
		memdelete(object);
	}
}

TEST(ObjectDB, NullAndOutOfRangeIdentifiers) {
	Object *keep = memnew(Object); // Makes sure the table exists.
	ErrorCapture capture;
	// The null identifier is an ordinary answer of "no object": the lookup returns nullptr without
	// a report. An out-of-range slot, tried next, also returns nullptr but is reported.
	EXPECT_EQ(ObjectDB::get_instance(ObjectID()), nullptr);
	EXPECT_EQ(capture.count(), 0u);
	// All slot bits are set, which names slot 16777215, far beyond the table this process has
	// grown.
	EXPECT_EQ(ObjectDB::get_instance(ObjectID(uint64_t(ObjectID::SLOT_MASK))), nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"slot >= slot_max\" is true. Returning: nullptr");
	memdelete(keep);
}

TEST(ObjectDB, LeaveObjectDbUnregisters) {
	Object *object = memnew(Object);
	const ObjectID id = object->get_instance_id();
	const int count = ObjectDB::get_instance_count();
	// The object gives up its identifier and its place in the count but stays allocated, so it
	// still needs the memdelete below.
	object->leave_object_db();
	EXPECT_TRUE(object->get_instance_id().is_null());
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	EXPECT_EQ(ObjectDB::get_instance_count(), count - 1);
	memdelete(object);
	// Deleting an object that has already left must not lower the count a second time.
	EXPECT_EQ(ObjectDB::get_instance_count(), count - 1);
}

TEST(ObjectDB, CleanupReportsLeaksAndStartsAFreshTable) {
	WithEmptyObjectTable empty_table;
	// The report checked below must name just the two objects made here, so nothing else may be
	// registered at this point.
	ASSERT_EQ(ObjectDB::get_instance_count(), 0);
	{
		// Nothing registered: nothing to say.
		ErrorCapture capture;
		ObjectDB::cleanup();
		EXPECT_EQ(capture.count(), 0u);
		// The null identifier names no object, also on a table without slots, and says nothing.
		EXPECT_EQ(ObjectDB::get_instance(ObjectID()), nullptr);
		EXPECT_EQ(capture.count(), 0u);
	}

	Object *leaked = memnew(Object);
	Counted *leaked_counted = memnew(Counted);
	const ObjectID id = leaked->get_instance_id();
	const ObjectID counted_id = leaked_counted->get_instance_id();
	{
		ErrorCapture capture;
		PrintCapture prints;
		// With true, each leaked object gets a printed line and a hint follows, three prints for
		// two objects. The warning is separate and lands in the error capture.
		ObjectDB::cleanup(true);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "ObjectDB instances leaked at exit (run with --verbose for details).");
		EXPECT_EQ(capture.last().type, REPORT_WARNING);
		const std::vector<PrintCapture::Printed> printed = prints.printed();
		ASSERT_EQ(printed.size(), 3u);
		EXPECT_EQ(ascii(printed[0].text), "Leaked instance: Object:" + std::to_string(uint64_t(id)));
		// The report prints the identifier unsigned, so a counted object shows a number of at
		// least 2^63 here, while to_string() shows the same bits as a negative number.
		EXPECT_EQ(ascii(printed[1].text), "Leaked instance: Counted:" + std::to_string(uint64_t(counted_id)));
		EXPECT_EQ(ascii(printed[2].text), "Hint: Leaked instances typically happen when nodes are removed from the scene tree (with `remove_child()`) but not freed (with `free()` or `queue_free()`).");
	}
	EXPECT_EQ(ObjectDB::get_instance_count(), 0);

	// Objects that outlived the table unregister silently, and a fresh table starts at slot 0.
	ErrorCapture capture;
	memdelete(leaked);
	memdelete(leaked_counted);
	Object *fresh = memnew(Object);
	EXPECT_EQ(fresh->get_instance_id().get_slot(), 0u);
	EXPECT_EQ(ObjectDB::get_instance(fresh->get_instance_id()), fresh);
	memdelete(fresh);
	EXPECT_EQ(capture.count(), 0u);
}

namespace {
// Installed as leak_detail_func below; the text it returns ends up at the end of the object's line
// in the leak report.
String resolve_during_report(Object *p_object) {
	// What a leaked node's path lookup does: resolve identifiers.
	return ObjectDB::get_instance(p_object->get_instance_id()) == p_object ? String(" - resolved") : String(" - lost");
}
} // namespace

TEST(ObjectDB, LeakReportMayResolveIdentifiers) {
	WithEmptyObjectTable empty_table;
	Object *leaked = memnew(Object);
	PrintCapture prints;
	ErrorCapture capture;
	ObjectDB::leak_detail_func = &resolve_during_report;
	// With the table lock held through the report this would spin for ever.
	std::future<void> done = std::async(std::launch::async, []() { ObjectDB::cleanup(true); });
	// cleanup() runs on a second thread so that this one can give up after ten seconds instead of
	// hanging with it.
	if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
		ADD_FAILURE() << "ObjectDB::cleanup spins on its own lock";
		// A plain return would not get out: the destructor of a future from std::async waits for
		// its task to end. _Exit leaves without running destructors.
		std::_Exit(1);
	}
	// The hook is a static pointer, so it is cleared before any assertion can leave the case
	// early.
	ObjectDB::leak_detail_func = nullptr;
	// One line for the leaked object and one for the hint.
	ASSERT_EQ(prints.count(), 2u);
	EXPECT_EQ(ascii(prints.printed()[0].text), "Leaked instance: Object:" + std::to_string(uint64_t(leaked->get_instance_id())) + " - resolved");
	memdelete(leaked);
}

TEST(Object, NotificationsVisitClassLevelsInOrder) {
	notification_log.clear();
	NotifiedC *object = memnew(NotifiedC);
	// memnew sends 0 to the levels from base to derived, and C adds no entry.
	EXPECT_EQ(notification_log, (std::vector<std::string>{ "A0", "B0" }));

	notification_log.clear();
	object->notification(42);
	// The second argument reverses the walk, so B's handler runs before A's.
	object->notification(43, true);
	EXPECT_EQ(notification_log, (std::vector<std::string>{ "A42", "B42", "B43", "A43" }));

	notification_log.clear();
	memdelete(object);
	// Deletion sends 1 and then 3, each from derived to base, so a derived level hears of it while
	// its base has not yet reacted.
	EXPECT_EQ(notification_log, (std::vector<std::string>{ "B1", "A1", "B3", "A3" }));
}

TEST(Object, PredeleteHandlerCanCancelTheDeletion) {
	NotifiedB *object = memnew(NotifiedB);
	const ObjectID id = object->get_instance_id();
	object->refuse_deletion = true;
	notification_log.clear();
	// The pointer stays usable after this memdelete only because B's handler refuses the deletion.
	memdelete(object);
	// Still alive and registered; the confirmation never came.
	EXPECT_EQ(notification_log, (std::vector<std::string>{ "B1", "A1" }));
	EXPECT_EQ(ObjectDB::get_instance(id), object);

	object->refuse_deletion = false;
	notification_log.clear();
	memdelete(object);
	EXPECT_EQ(notification_log, (std::vector<std::string>{ "B1", "A1", "B3", "A3" }));
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
}

TEST(Object, ClassIdentity) {
	NotifiedC *object = memnew(NotifiedC);
	// The queries go through a base pointer, so the answers must come from the object's real class
	// and not from the pointer's type.
	Object *base = object;
	EXPECT_EQ(text(base->get_class()), "NotifiedC");
	EXPECT_EQ(text(base->get_save_class()), "NotifiedC");
	EXPECT_EQ(base->get_class_name(), StringName("NotifiedC"));
	for (const char *name : { "NotifiedC", "NotifiedB", "NotifiedA", "Object" }) {
		EXPECT_TRUE(base->is_class(name)) << name;
	}
	EXPECT_FALSE(base->is_class("RefCounted"));
	// Class names are compared with case.
	EXPECT_FALSE(base->is_class("notifiedc"));
	EXPECT_EQ(Object::cast_to<NotifiedA>(base), object);
	EXPECT_EQ(Object::cast_to<NotifiedC>(base), object);
	EXPECT_EQ(Object::cast_to<RefCounted>(base), nullptr);
	EXPECT_EQ(Object::cast_to<NotifiedA>(static_cast<Object *>(nullptr)), nullptr);
	EXPECT_STREQ(NotifiedC::get_parent_class_static(), "NotifiedB");

	Object *plain = memnew(Object);
	EXPECT_EQ(text(plain->get_class()), "Object");
	EXPECT_EQ(Object::cast_to<NotifiedA>(plain), nullptr);
	EXPECT_EQ(plain->get_class_name(), StringName("Object"));
	memdelete(plain);
	memdelete(object);
}

TEST(Object, TextFormShowsClassAndSignedIdentifier) {
	Object *plain = memnew(Object);
	RefCounted *counted = memnew(RefCounted);
	EXPECT_EQ(text(plain->to_string()), "<Object#" + std::to_string(int64_t(uint64_t(plain->get_instance_id()))) + ">");
	const std::string counted_text = text(counted->to_string());
	EXPECT_EQ(counted_text, "<RefCounted#" + std::to_string(int64_t(uint64_t(counted->get_instance_id()))) + ">");
	// The 13 characters are "<", the ten letters of RefCounted, "#" and the minus sign that the
	// counted bit causes.
	EXPECT_EQ(counted_text.substr(0, 13), "<RefCounted#-");
	memdelete(plain);
	memdelete(counted);
}

TEST(Object, MessagesWithoutTranslation) {
	Object *object = memnew(Object);
	EXPECT_TRUE(object->can_translate_messages());
	EXPECT_EQ(text(object->tr("Hello")), "Hello");
	// Without a translation only n == 1 picks the singular, so 0 gives "apples".
	for (int n : { 0, 1, 2 }) {
		EXPECT_EQ(text(object->tr_n("apple", "apples", n)), n == 1 ? "apple" : "apples");
	}
	object->set_message_translation(false);
	EXPECT_EQ(text(object->tr("Hello", "context")), "Hello");
	object->set_translation_domain("game");
	EXPECT_EQ(object->get_translation_domain(), StringName("game"));
	memdelete(object);
}

TEST(Object, FreeByNameDeletesAPlainObject) {
	Object *object = memnew(Object);
	const ObjectID id = object->get_instance_id();
	Callable::CallError error;
	// Starts as a failure so that the CALL_OK checked below must have been written by the call.
	error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	const Variant result = object->call_by_name("free", nullptr, 0, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(result.get_type(), Variant::NIL);
	// The call has already deleted the object, so no memdelete follows.
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
}

TEST(Object, FreeByNameRefusesAHeldCountedObject) {
	Counted *object = memnew(Counted);
	const ObjectID id = object->get_instance_id();
	Variant holder(object); // A holder: deleting now would leave it dangling.
	// The Variant and this Ref each hold one reference, which makes the count of 2 checked below.
	Ref<Counted> second(object);
	ErrorCapture capture;
	Callable::CallError error;
	object->call_by_name("free", nullptr, 0, error);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Can't free a RefCounted object that is still referenced; release its references instead.");
	EXPECT_EQ(ObjectDB::get_instance(id), object);
	EXPECT_EQ(object->get_reference_count(), 2);

	// The holders still work and the last one deletes it.
	holder = Variant();
	// The Variant let go just before, so this drops the count from 1 to 0 and deletes the object.
	second.unref();
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);

	// A counted object that no holder has taken yet can go.
	Counted *unheld = memnew(Counted);
	const ObjectID unheld_id = unheld->get_instance_id();
	unheld->call_by_name("free", nullptr, 0, error);
	EXPECT_EQ(ObjectDB::get_instance(unheld_id), nullptr);
	// Still the one report from the refused call above; freeing the unheld object added none.
	EXPECT_EQ(capture.count(), 1u);
}

TEST(Object, ConstCallsNeverFree) {
	Object *object = memnew(Object);
	Callable::CallError error;
	// The cast picks the const path, where "free" is turned down as a method that is not const,
	// and the object stays registered.
	static_cast<const Object *>(object)->call_const_by_name("free", nullptr, 0, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
	EXPECT_EQ(ObjectDB::get_instance(object->get_instance_id()), object);

	// A name that nobody binds.
	object->call_by_name("no_such_method", nullptr, 0, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	memdelete(object);
}
