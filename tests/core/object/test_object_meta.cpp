/*
 * Checks what can be attached to an object: metadata entries, also reached as "metadata/"
 * properties, a script value, and instance bindings looked up by token. One fixture connects the
 * object's two change signals to a recorder, whose log shows which were sent and in what order.
 * The other supplies five owners, each used both as the token and as the binding it stands for,
 * and collects frees through a file-wide pointer that is set only while such a test runs.
 */
#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/object/object.h"
#include "core/templates/list.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Metadata, script attachment and instance bindings of an object.

namespace {

typedef std::vector<std::string> Log;

// Records the object's "property_list_changed" and "script_changed" in order.
class ChangeRecorder : public Object {
	VXCLASS(ChangeRecorder, Object);

protected:
	// SetUp builds its Callables from these names, so the handlers have to be bound under exactly
	// them for the signals to arrive.
	static void _bind_methods() {
		ClassDB::bind_method("on_list", &ChangeRecorder::on_list);
		ClassDB::bind_method("on_script", &ChangeRecorder::on_script);
	}

public:
	Log log;
	void on_list() { log.push_back("property_list_changed"); }
	void on_script() { log.push_back("script_changed"); }
};

// Gives each test a fresh object and a recorder already connected to it, so the log starts empty
// and holds only what the test causes.
class ObjectMetaTest : public testing::Test {
protected:
	Object *object = nullptr;
	ChangeRecorder *recorder = nullptr;

	void SetUp() override {
		object = memnew(Object);
		recorder = memnew(ChangeRecorder);
		ASSERT_EQ(object->connect("property_list_changed", Callable(recorder, "on_list")), OK);
		ASSERT_EQ(object->connect("script_changed", Callable(recorder, "on_script")), OK);
	}
	// The sender is deleted before the receiver, so the object can no longer emit to the recorder
	// once the recorder is gone.
	void TearDown() override {
		memdelete(object);
		memdelete(recorder);
	}

	// Keeps the order in which the object lists its entries, so callers compare order as well as
	// content.
	std::vector<std::string> meta_names() const {
		List<StringName> names;
		object->get_meta_list(&names);
		std::vector<std::string> result;
		for (const StringName &name : names) {
			result.push_back(text(name));
		}
		return result;
	}
};

TEST_F(ObjectMetaTest, SetMetaNotifiesOnlyForPublicNamesThatComeOrGo) {
	struct Case {
		const char *name;
		Variant value;
		size_t notifications; // Total so far.
		bool present;
	};
	const Case cases[] = {
		{ "color", "red", 1, true },		// New public name.
		{ "color", "blue", 1, true },		// Overwrite: nothing.
		{ "_hidden", 5, 1, true },			// New private name.
		{ "_hidden", Variant(), 1, false }, // Private removal.
		{ "missing", Variant(), 1, false }, // Removing nothing.
		{ "color", Variant(), 2, false },	// Public removal.
	};
	// The cases build on each other and the log is not cleared between them, so the expected
	// numbers are running totals. Adding "color" makes 1, the four steps after it leave it at 1,
	// and removing "color" makes 2.
	for (const Case &c : cases) {
		// A NIL value removes the entry instead of storing NIL.
		object->set_meta(c.name, c.value);
		SCOPED_TRACE(c.name);
		EXPECT_EQ(recorder->log.size(), c.notifications);
		EXPECT_EQ(object->has_meta(c.name), c.present);
	}
	EXPECT_TRUE(meta_names().empty());
}

TEST_F(ObjectMetaTest, MetadataPathsFollowTheEntries) {
	object->set_meta("b", 1);
	object->set_meta("a", 2);
	object->set("metadata/c", 3); // A path creates the entry.
	EXPECT_EQ(meta_names(), (std::vector<std::string>{ "b", "a", "c" }));

	bool valid = false;
	EXPECT_EQ(object->get("metadata/a", &valid), Variant(2));
	EXPECT_TRUE(valid);
	// An existing entry is overwritten through its path, and get_meta sees the new value: both
	// ways reach the same storage.
	object->set("metadata/a", 20);
	EXPECT_EQ(object->get_meta("a"), Variant(20));

	object->remove_meta("a");
	// Once the entry is gone its path is unknown again, so valid turns false instead of the read
	// merely giving NIL.
	EXPECT_EQ(object->get("metadata/a", &valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);
	EXPECT_EQ(meta_names(), (std::vector<std::string>{ "b", "c" }));

	Object *copy = memnew(Object);
	copy->set_meta("b", 9);
	// An entry of the same name is replaced, so "b" goes from 9 to 1, and "c", which the copy
	// lacked, is added.
	copy->copy_meta_from(object);
	EXPECT_EQ(copy->get_meta("b"), Variant(1));
	EXPECT_EQ(copy->get("metadata/c"), Variant(3));
	memdelete(copy);
}

TEST_F(ObjectMetaTest, Reports) {
	ErrorCapture capture;
	struct Case {
		const char *name;
		const char *message;
	};
	const Case refused[] = {
		{ "9lives", "Invalid metadata identifier: '9lives'." },
		{ "a/b", "Invalid metadata identifier: 'a/b'." },
		{ "", "Invalid metadata identifier: ''." },
		{ "caf\xc3\xa9", "Invalid metadata identifier: 'caf\xc3\xa9'." },
	};
	for (const Case &c : refused) {
		capture.clear();
		// Decoding as UTF-8 turns the last name's two escaped bytes into one non-ASCII character,
		// which the identifier rule refuses.
		object->set_meta(String::utf8(c.name), 1);
		ASSERT_EQ(capture.count(), 1u) << c.name;
		EXPECT_EQ(capture.last().error, "Condition \"!p_name.operator String().is_valid_ascii_identifier()\" is true.");
		EXPECT_EQ(capture.last().message, c.message);
	}
	EXPECT_TRUE(meta_names().empty());
	EXPECT_TRUE(recorder->log.empty());

	capture.clear();
	// A default that is not NIL makes a missing key an expected result: it is returned without a
	// report. The same read without a default gives NIL and reports.
	EXPECT_EQ(object->get_meta("missing", 0), Variant(0));
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(object->get_meta("missing").get_type(), Variant::NIL);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: Variant()");
	EXPECT_EQ(capture.last().message, "The object does not have any 'meta' values with the key 'missing'.");

	// An object that is not a Script is refused and changes nothing.
	capture.clear();
	object->set_script(Variant(recorder));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Cannot set object script. Parameter should be null or a reference to a valid script.");
	EXPECT_EQ(object->get_script().get_type(), Variant::NIL);
	EXPECT_TRUE(recorder->log.empty());
}

TEST_F(ObjectMetaTest, SetScriptNotifiesThenSignals) {
	struct Case {
		Variant value;
		Log log; // What this step adds.
	};
	const Case cases[] = {
		{ Variant(), {} },									  // Already without a script.
		{ 7, { "property_list_changed", "script_changed" } }, // A non-object is stored.
		{ 7, {} },											  // The same value again.
		{ Variant(), { "property_list_changed", "script_changed" } },
	};
	// Each step starts from the script value the step before left, so the order of the table
	// matters: the second 7 is silent only because 7 is already stored.
	for (const Case &c : cases) {
		recorder->log.clear();
		object->set_script(c.value);
		EXPECT_EQ(recorder->log, c.log);
		EXPECT_EQ(object->get_script(), c.value);
		EXPECT_EQ(object->get("script"), c.value);
	}
}

// --- Instance bindings ---------------------------------------------------------------------

struct BindingOwner {
	Log log;
	// Counts the runs of create_binding for this owner; it must stay at 1 however often the
	// binding is looked up.
	int created = 0;
	std::string name;
};

// Runs when a lookup with callbacks finds no binding for the token. It returns the token itself,
// so a test can compare the result with the owner's address.
void *create_binding(void *p_token, Object *p_object) {
	(void)p_object;
	BindingOwner *owner = static_cast<BindingOwner *>(p_token);
	owner->created++;
	owner->log.push_back("create");
	return owner; // Any non-null wrapper will do.
}

// Every free lands in one shared log so that the order across owners shows.
Log *free_log = nullptr;

// The token and the binding are the same pointer in these tests, whether it came from
// create_binding or from set_instance_binding, so a mismatch means that entries were mixed up.
void free_binding(void *p_token, Object *p_object, void *p_binding) {
	(void)p_object;
	EXPECT_EQ(p_token, p_binding);
	free_log->push_back(static_cast<BindingOwner *>(p_token)->name);
}

// Has static lifetime, so the callbacks are still there when an object's destructor frees its
// bindings.
const InstanceBindingCallbacks callbacks = { &create_binding, &free_binding, nullptr };

// free_log points into the fixture, so objects with bindings have to be deleted before TearDown
// clears it.
class ObjectBindingsTest : public testing::Test {
protected:
	Log frees;
	BindingOwner owners[5];
	void SetUp() override {
		free_log = &frees;
		for (int i = 0; i < 5; i++) {
			// Names the owners "a" to "e", so the order of frees reads as letters.
			owners[i].name = std::string(1, char('a' + i));
		}
	}
	void TearDown() override { free_log = nullptr; }
};

TEST_F(ObjectBindingsTest, LookupCreatesOnceAndGrows) {
	Object *object = memnew(Object);
	// Without callbacks a lookup only searches: it returns nullptr and leaves no entry behind.
	EXPECT_EQ(object->get_instance_binding(&owners[0], nullptr), nullptr);
	EXPECT_FALSE(object->has_instance_binding(&owners[0]));

	// The array stays one block while it grows through capacities 1, 2, 4, 4, 8.
	const uint64_t before = Memory::get_alloc_count();
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(object->get_instance_binding(&owners[i], &callbacks), &owners[i]);
		// The first binding allocates the array, one block more than before. Growing replaces that
		// block, so the count stays at before + 1 for all five.
		EXPECT_EQ(Memory::get_alloc_count(), before + 1);
	}
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(object->get_instance_binding(&owners[i], &callbacks), &owners[i]);
		EXPECT_EQ(object->get_instance_binding(&owners[i], nullptr), &owners[i]);
		EXPECT_EQ(owners[i].created, 1);
		EXPECT_TRUE(object->has_instance_binding(&owners[i]));
	}

	// Freeing from the middle keeps the rest in order (the destructor frees in array order).
	object->free_instance_binding(&owners[2]);
	object->free_instance_binding(&owners[2]); // Gone already: nothing.
	EXPECT_FALSE(object->has_instance_binding(&owners[2]));
	EXPECT_EQ(frees, (Log{ "c" }));
	EXPECT_EQ(object->get_instance_binding(&owners[3], nullptr), &owners[3]);
	memdelete(object);
	EXPECT_EQ(frees, (Log{ "c", "a", "b", "d", "e" }));
	// The array and the object's own block are both gone.
	EXPECT_EQ(Memory::get_alloc_count(), before - 1);
}

TEST_F(ObjectBindingsTest, SetInstanceBindingFillsTheFirstSlotOnly) {
	ErrorCapture capture;
	Object *object = memnew(Object);
	// Stores a ready-made binding, so create_binding does not run and created stays 0.
	object->set_instance_binding(&owners[0], &owners[0], &callbacks);
	EXPECT_EQ(object->get_instance_binding(&owners[0], &callbacks), &owners[0]);
	EXPECT_EQ(owners[0].created, 0);

	// The first slot is taken, so this is reported and owners[1] is not recorded, although the
	// array could hold several bindings.
	object->set_instance_binding(&owners[1], &owners[1], &callbacks);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"_instance_bindings != nullptr && _instance_bindings[0].binding != nullptr\" is true.");
	EXPECT_FALSE(object->has_instance_binding(&owners[1]));

	// After the only binding is freed, a new first binding is still seen and freed.
	object->free_instance_binding(&owners[0]);
	object->set_instance_binding(&owners[1], &owners[1], &callbacks);
	EXPECT_EQ(object->get_instance_binding(&owners[1], nullptr), &owners[1]);
	memdelete(object);
	EXPECT_EQ(frees, (Log{ "a", "b" }));
	// Still only the refusal above; the second attempt for owners[1] went through without a
	// report.
	EXPECT_EQ(capture.count(), 1u);
}

} // namespace
