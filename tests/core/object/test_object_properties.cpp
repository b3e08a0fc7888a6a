/*
 * Checks how a property or method name finds its answer. Registering Gadget fills the class
 * database, which is shared by all cases; reads and writes then go either straight to the database
 * or through Object, which also asks the class's own handlers and knows "script" and "metadata/"
 * names. Gadget's logging setters show whether a write went through the accessor. The later cases
 * cover default values, taken from a sample object, and calls by name, some of them queued until
 * the message queue is flushed. A class has to be initialised before objects made on the stack can
 * use its bindings.
 */
#include "core/object/method_bind_templates.h"

#include "core/config/engine.h"
#include "core/object/message_queue.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Properties of the class database and Object's property access, property list and calls
// by name, through a class that registers one property of each kind.

namespace {

// Group, subgroup, array and category entries count as well, so the result shows where each marker
// sits among the properties.
std::vector<std::string> names_of(const List<PropertyInfo> &p_list) {
	std::vector<std::string> result;
	for (const PropertyInfo &info : p_list) {
		result.push_back(text(info.name));
	}
	return result;
}

// Each handler below answers for a few names and returns false for the rest, which lets the search
// go on to the next provider.
class Gadget : public Object {
	VXCLASS(Gadget, Object);

protected:
	static void _bind_methods();

	// Also claims "speed", which has a registered setter. If this handler were asked first, the
	// value would land in extra and speed would keep its old value; ProviderOrder checks for that.
	bool _set(const StringName &p_name, const Variant &p_value) {
		if (p_name == "extra" || p_name == "speed") {
			extra = p_value;
			return true;
		}
		return false;
	}
	bool _get(const StringName &p_name, Variant &r_value) const {
		if (p_name == "extra") {
			r_value = extra;
			return true;
		}
		return false;
	}
	// Listed as INT, but extra is a Variant and the tests store text and an object in it: the type
	// here only describes the entry.
	void _get_property_list(List<PropertyInfo> *p_list) const { p_list->push_back(PropertyInfo(Variant::INT, "extra")); }
	// Runs only where an object is at hand to ask, so "serial" is listed as read-only with an
	// object and with its registered usage without one.
	void _validate_property(PropertyInfo &p_property) const {
		if (p_property.name == "serial") {
			p_property.usage |= PROPERTY_USAGE_READ_ONLY;
		}
	}
	bool _property_can_revert(const StringName &p_name) const { return p_name == "speed"; }
	// The value matches the initial speed. "offset" has no revert value, so it falls through to
	// false.
	bool _property_get_revert(const StringName &p_name, Variant &r_value) const {
		if (p_name == "speed") {
			r_value = 10;
			return true;
		}
		return false;
	}

public:
	static constexpr int64_t MAX_SPEED = 99;

	int32_t speed = 10;
	Vector2 offset;
	int32_t serial = 7;
	String secret;
	// The accessors index this without a check, so a registered index has to be between 0 and 7.
	// The only one used is 3.
	Variant slots[8];
	Variant extra;
	int late = 0;
	std::vector<std::string> log;

	// The log entry tells a write through the setter from a direct assignment to the field.
	void set_speed(int32_t p_speed) {
		log.push_back("set_speed");
		speed = p_speed;
	}
	int32_t get_speed() const { return speed; }
	void set_offset(const Vector2 &p_offset) {
		log.push_back("set_offset");
		offset = p_offset;
	}
	Vector2 get_offset() const { return offset; }
	int32_t get_serial() const { return serial; }
	void set_secret(const String &p_secret) { secret = p_secret; }
	void set_slot(int32_t p_index, const Variant &p_value) { slots[p_index] = p_value; }
	Variant get_slot(int32_t p_index) const { return slots[p_index]; }
	// Not const, so it serves as the method a const call must refuse. It sets 0, a value no other
	// step here uses, which makes it visible whether it ran.
	void reset() { speed = 0; }
	void set_late(int32_t p_late) { late = p_late; }
	int32_t add(int32_t p_a, int32_t p_b) { return p_a + p_b; }
};

// The order of the add_ calls is the order of the property list, markers included, and the tests
// below read entries by their position. Moving a line here shifts those positions.
void Gadget::_bind_methods() {
	ClassDB::bind_method("set_speed", &Gadget::set_speed);
	ClassDB::bind_method("get_speed", &Gadget::get_speed);
	ClassDB::bind_method("set_offset", &Gadget::set_offset);
	ClassDB::bind_method("get_offset", &Gadget::get_offset);
	ClassDB::bind_method("get_serial", &Gadget::get_serial);
	ClassDB::bind_method("set_secret", &Gadget::set_secret);
	ClassDB::bind_method("set_slot", &Gadget::set_slot);
	ClassDB::bind_method("get_slot", &Gadget::get_slot);
	ClassDB::bind_method("reset", &Gadget::reset);
	// The trailing 1 is the default of the last parameter, so add called with 2 alone gives 2 + 1
	// = 3.
	ClassDB::bind_method("add", &Gadget::add, 1);

	ClassDB::add_property_group("Gadget", "Motion", "motion_");
	ClassDB::add_property("Gadget", PropertyInfo(Variant::INT, "speed"), "set_speed", "get_speed");
	ClassDB::add_property("Gadget", PropertyInfo(Variant::VECTOR2, "offset"), "set_offset", "get_offset");
	// The last argument is joined to the prefix in the hint string, giving "deep_,2".
	ClassDB::add_property_subgroup("Gadget", "Deep", "deep_", 2);
	// An empty setter name makes the property read-only. The next one leaves the getter empty
	// instead and is write-only.
	ClassDB::add_property("Gadget", PropertyInfo(Variant::INT, "serial"), StringName(), "get_serial");
	ClassDB::add_property("Gadget", PropertyInfo(Variant::STRING, "secret", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_secret", StringName());
	// The final 3 is passed ahead of the value, so a write becomes set_slot(3, value) and a read
	// get_slot(3). The property's type is NIL with a flag that lets it stand for a value of any
	// type.
	ClassDB::add_property("Gadget", PropertyInfo(Variant::NIL, "slot_3", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT), "set_slot", "get_slot", 3);
	// The setter is bound after the property: it is reached by name.
	ClassDB::add_property("Gadget", PropertyInfo(Variant::INT, "late", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_late", StringName());
	ClassDB::bind_method("set_late", &Gadget::set_late);
	ClassDB::add_property_array("Gadget", "items", "item_");
	// The label and the element prefix are stored together in class_name as "Items,item_".
	ClassDB::add_property_array_count("Gadget", "Items", "item_count", "set_speed", "get_speed", "item_");

	ClassDB::bind_integer_constant("Gadget", StringName(), "MAX_SPEED", MAX_SPEED);
	ClassDB::add_signal("Gadget", MethodInfo("exploded"));
}

// Binds nothing of its own, so whatever a lookup finds through it was inherited from Gadget.
class SuperGadget : public Gadget {
	VXCLASS(SuperGadget, Gadget);
};

} // namespace

TEST(ClassDBProperties, RegistrationAndMarkers) {
	Gadget::initialize_class();
	List<PropertyInfo> list;
	// The last argument limits the list to the class's own level.
	ClassDB::get_property_list("Gadget", &list, true);
	EXPECT_EQ(names_of(list), (std::vector<std::string>{ "Motion", "speed", "offset", "Deep", "serial", "secret", "slot_3", "late", "items", "item_count" }));

	const PropertyInfo &group = list.front()->get();
	EXPECT_EQ(group.usage, uint32_t(PROPERTY_USAGE_GROUP));
	EXPECT_EQ(text(group.hint_string), "motion_");
	// Positions count the markers: Motion is 0, speed 1, offset 2 and Deep 3. The array entries
	// checked below are 8 and 9.
	const PropertyInfo &subgroup = list.get(3);
	EXPECT_EQ(subgroup.usage, uint32_t(PROPERTY_USAGE_SUBGROUP));
	EXPECT_EQ(text(subgroup.hint_string), "deep_,2");
	const PropertyInfo &array = list.get(8);
	EXPECT_EQ(array.usage, uint32_t(PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_ARRAY));
	EXPECT_EQ(text(array.class_name), "item_");
	const PropertyInfo &count = list.get(9);
	EXPECT_EQ(count.type, Variant::INT);
	EXPECT_EQ(count.usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_ARRAY));
	EXPECT_EQ(text(count.class_name), "Items,item_");

	// Markers are only in the ordered list.
	EXPECT_FALSE(ClassDB::has_property("Gadget", "Motion"));
	SuperGadget::initialize_class();
	// With true only the named class is searched, and "speed" is registered on Gadget. The next
	// line drops the limit and finds it.
	EXPECT_FALSE(ClassDB::has_property("SuperGadget", "speed", true));
	EXPECT_TRUE(ClassDB::has_property("SuperGadget", "speed"));
	EXPECT_EQ(text(ClassDB::get_property_setter("SuperGadget", "speed")), "set_speed");
	EXPECT_EQ(text(ClassDB::get_property_getter("SuperGadget", "secret")), "");
	// An unknown property gives an empty name, as a missing accessor does, so an empty result
	// alone does not show whether the property exists.
	EXPECT_TRUE(ClassDB::get_property_setter("SuperGadget", "missing").is_empty());

	// Descriptions, validated by an object when one is given.
	Gadget gadget;
	PropertyInfo serial;
	ASSERT_TRUE(ClassDB::get_property_info("SuperGadget", "serial", &serial));
	EXPECT_EQ(serial.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	// Passing the object lets its _validate_property add the read-only flag to this copy. The call
	// before it had no object and got the usage as registered.
	ASSERT_TRUE(ClassDB::get_property_info("SuperGadget", "serial", &serial, false, &gadget));
	EXPECT_EQ(serial.usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_READ_ONLY));
	EXPECT_FALSE(ClassDB::get_property_info("SuperGadget", "serial", &serial, true));
	list.clear();
	ClassDB::get_property_list("SuperGadget", &list, false, &gadget);
	EXPECT_EQ(list.size(), 10);
	// Entry 4 is "serial", again changed by the object that was passed in.
	EXPECT_EQ(list.get(4).usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_READ_ONLY));

	ErrorCapture capture;
	// An unknown class is reported and nothing is added. Each of the four calls makes one report
	// of its own.
	ClassDB::add_property("Nowhere", PropertyInfo(Variant::INT, "x"), "a", "b");
	ClassDB::add_property_group("Nowhere", "G", "g_");
	ClassDB::add_property_subgroup("Nowhere", "S", "s_");
	ClassDB::add_property_array("Nowhere", "arr", "a_");
	ASSERT_EQ(capture.count(), 4u);
	for (const CapturedReport &report : capture.reports()) {
		EXPECT_EQ(report.error, "Parameter \"type\" is null.");
	}
}

TEST(ClassDBProperties, SetAndGetThroughAccessors) {
	SuperGadget::initialize_class(); // Objects on the stack are not initialised by memnew.
	SuperGadget gadget;
	bool valid = false;
	// Two answers come back: the return value says whether the name is known, and valid whether
	// the write worked. For the read-only "serial" below they differ.
	EXPECT_TRUE(ClassDB::set_property(&gadget, "speed", 42, &valid));
	EXPECT_TRUE(valid);
	EXPECT_EQ(gadget.speed, 42);
	Variant value;
	EXPECT_TRUE(ClassDB::get_property(&gadget, "speed", value));
	// The getter returns int32_t, but a Variant keeps integers as 64 bits, hence the cast.
	EXPECT_EQ(value, Variant(int64_t(42)));

	// Read-only: known, the write invalid, nothing called.
	valid = true;
	EXPECT_TRUE(ClassDB::set_property(&gadget, "serial", 1, &valid));
	EXPECT_FALSE(valid);
	EXPECT_EQ(gadget.serial, 7);
	// Write-only: known, the value left as it was.
	EXPECT_TRUE(ClassDB::set_property(&gadget, "secret", "pst"));
	EXPECT_EQ(text(gadget.secret), "pst");
	value = "unchanged";
	EXPECT_TRUE(ClassDB::get_property(&gadget, "secret", value));
	EXPECT_EQ(value, Variant("unchanged"));

	// Indexed: the index comes first.
	EXPECT_TRUE(ClassDB::set_property(&gadget, "slot_3", "three", &valid));
	EXPECT_TRUE(valid);
	EXPECT_EQ(gadget.slots[3], Variant("three"));
	EXPECT_TRUE(ClassDB::get_property(&gadget, "slot_3", value));
	EXPECT_EQ(value, Variant("three"));

	// A setter bound after the property, reached by name.
	EXPECT_TRUE(ClassDB::set_property(&gadget, "late", 5, &valid));
	EXPECT_TRUE(valid);
	EXPECT_EQ(gadget.late, 5);

	// Constants, methods and signals answer by name; "free" always does.
	EXPECT_TRUE(ClassDB::get_property(&gadget, "MAX_SPEED", value));
	EXPECT_EQ(value, Variant(int64_t(99)));
	EXPECT_TRUE(ClassDB::get_property(&gadget, "reset", value));
	// The type is asserted first, so the conversion to Callable below works on a value known to
	// hold one.
	ASSERT_EQ(value.get_type(), Variant::CALLABLE);
	EXPECT_EQ(Callable(value), Callable(&gadget, "reset"));
	EXPECT_TRUE(ClassDB::get_property(&gadget, "exploded", value));
	ASSERT_EQ(value.get_type(), Variant::SIGNAL);
	EXPECT_EQ(Signal(value), Signal(&gadget, "exploded"));
	EXPECT_TRUE(ClassDB::get_property(&gadget, "free", value));
	EXPECT_EQ(Callable(value), Callable(&gadget, "free"));
	// False means that the name is unknown here, which is different from a known property that
	// cannot be read or written.
	EXPECT_FALSE(ClassDB::get_property(&gadget, "nothing", value));
	EXPECT_FALSE(ClassDB::set_property(&gadget, "nothing", 1));

	ErrorCapture capture;
	// A null object is reported and answered with false instead of being dereferenced.
	EXPECT_FALSE(ClassDB::set_property(nullptr, "speed", 1));
	EXPECT_FALSE(ClassDB::get_property(nullptr, "speed", value));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().error, "Parameter \"p_object\" is null.");
}

TEST(ObjectProperties, ProviderOrder) {
	SuperGadget::initialize_class(); // Objects on the stack are not initialised by memnew.
	Gadget gadget;
	bool valid = false;
	// The class database's setter comes before the class level's own handler.
	gadget.set("speed", 3, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(gadget.speed, 3);
	// Still NIL, so the handler's own "speed" branch did not run.
	EXPECT_EQ(gadget.extra.get_type(), Variant::NIL);
	// The class level's handler answers names the database does not have.
	gadget.set("extra", "x", &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(gadget.get("extra", &valid), Variant("x"));
	EXPECT_TRUE(valid);
	// Nobody's name.
	gadget.set("nothing", 1, &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(gadget.get("nothing", &valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);

	// "script": NIL and non-object values are stored; an object that is no Script is not.
	gadget.set("script", 5, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(gadget.get("script"), Variant(int64_t(5)));
	ErrorCapture capture;
	Object other;
	// The other Gadget values are not touched by this refusal, and the script value stays at the 5
	// stored before.
	gadget.set("script", &other, &valid);
	EXPECT_EQ(capture.last().message, "Cannot set object script. Parameter should be null or a reference to a valid script.");
	EXPECT_EQ(gadget.get("script"), Variant(int64_t(5)));

	// "metadata/" paths: not found before the first write, which creates the metadata.
	EXPECT_EQ(gadget.get("metadata/color", &valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);
	gadget.set("metadata/color", "red", &valid);
	EXPECT_TRUE(valid);
	EXPECT_TRUE(gadget.has_meta("color"));
	EXPECT_EQ(gadget.get("metadata/color", &valid), Variant("red"));
	EXPECT_TRUE(valid);
	// The valid pointer may be left out when the outcome is not needed.
	gadget.set("metadata/color", "blue");
	EXPECT_EQ(gadget.get_meta("color"), Variant("blue"));
	gadget.remove_meta("color");
	EXPECT_FALSE(gadget.has_meta("color"));
	EXPECT_EQ(gadget.get("metadata/color", &valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);

	// Keyed access takes names only.
	gadget.set_keyed(Variant("speed"), 8, &valid);
	EXPECT_TRUE(valid);
	// The key was a String for the write and is a StringName here; both name the same property.
	EXPECT_EQ(gadget.get_keyed(StringName("speed"), &valid), Variant(int64_t(8)));
	gadget.set_keyed(Variant(int64_t(1)), 9, &valid);
	EXPECT_FALSE(valid);
	// The integer key was refused, so the 8 from the write by name is still there.
	EXPECT_EQ(gadget.speed, 8);
	EXPECT_EQ(gadget.get_keyed(Variant(int64_t(1)), &valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);

	// Revert values come from the class levels.
	EXPECT_TRUE(gadget.property_can_revert("speed"));
	EXPECT_FALSE(gadget.property_can_revert("offset"));
	EXPECT_EQ(gadget.property_get_revert("speed"), Variant(int64_t(10)));
	EXPECT_EQ(gadget.property_get_revert("offset").get_type(), Variant::NIL);
}

TEST(ObjectProperties, IndexedAccessWritesBackThroughTheProperty) {
	SuperGadget::initialize_class(); // Objects on the stack are not initialised by memnew.
	Gadget gadget;
	// Assigned directly, so the log stays empty until set_indexed calls the setter.
	gadget.offset = Vector2(1, 2);
	bool valid = false;
	Vector<StringName> path;
	path.push_back("offset");
	path.push_back("y");
	// Reads offset as (1, 2), changes y in that copy to make (1, 5), and hands the whole vector to
	// set_offset.
	gadget.set_indexed(path, 5, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(gadget.offset, Vector2(1, 5));
	EXPECT_EQ(gadget.log, std::vector<std::string>{ "set_offset" }); // The whole vector went back.
	EXPECT_EQ(gadget.get_indexed(path, &valid), Variant(5.0));
	EXPECT_TRUE(valid);

	// A failed step writes nothing.
	gadget.log.clear();
	Vector<StringName> bad;
	bad.push_back("offset");
	bad.push_back("q");
	// A Vector2 has no member "q", so the chain breaks before the write back and set_offset is not
	// called.
	gadget.set_indexed(bad, 1, &valid);
	EXPECT_FALSE(valid);
	EXPECT_TRUE(gadget.log.empty());
	gadget.get_indexed(bad, &valid);
	EXPECT_FALSE(valid);
	// An empty path names no property, so both the read and the write are invalid.
	EXPECT_EQ(gadget.get_indexed(Vector<StringName>(), &valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);
	gadget.set_indexed(Vector<StringName>(), 1, &valid);
	EXPECT_FALSE(valid);

	// Through an object held by a property, and through the script-facing path form.
	Gadget inner;
	gadget.set("extra", &inner);
	Vector<StringName> nested;
	nested.push_back("extra");
	nested.push_back("speed");
	// The first step reads the object held in extra. The value is a reference to inner and not a
	// copy, so setting speed on it changes inner itself.
	gadget.set_indexed(nested, 77, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(inner.speed, 77);
	Callable::CallError error;
	const Variant path_arg(NodePath("offset:x"));
	// The array holds pointers, so path_arg has to outlive the call.
	const Variant *args[] = { &path_arg };
	// The call by name takes one NodePath where the C++ method takes a vector of names. x is still
	// 1 because only y was changed.
	EXPECT_EQ(gadget.call_by_name("get_indexed", args, 1, error), Variant(1.0));
}

TEST(ObjectProperties, PropertyList) {
	SuperGadget::initialize_class(); // Objects on the stack are not initialised by memnew.
	Object plain;
	plain.set_meta("count", 3);
	// A typed null pointer makes an object Variant that holds null, not a NIL one. set_meta
	// therefore keeps the entry, and the list below shows it with a resource hint.
	Object *null_object = nullptr;
	plain.set_meta("other", null_object);
	List<PropertyInfo> list;
	plain.get_property_list(&list);
	// A plain Object starts with "script" and has no category entry. Metadata follows in the order
	// it was set.
	ASSERT_EQ(names_of(list), (std::vector<std::string>{ "script", "metadata/count", "metadata/other" }));
	const PropertyInfo &script = list.get(0);
	EXPECT_EQ(script.type, Variant::OBJECT);
	EXPECT_EQ(script.hint, PROPERTY_HINT_RESOURCE_TYPE);
	EXPECT_EQ(text(script.class_name), "Script");
	EXPECT_EQ(script.usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NEVER_DUPLICATE));
	EXPECT_EQ(list.get(1).type, Variant::INT);
	EXPECT_EQ(list.get(1).usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	EXPECT_EQ(list.get(2).hint, PROPERTY_HINT_RESOURCE_TYPE);
	EXPECT_EQ(text(list.get(2).hint_string), "Resource");

	// Class levels base first, each a category entry, its database properties then its own.
	SuperGadget gadget;
	list.clear();
	gadget.get_property_list(&list);
	const std::vector<std::string> names = names_of(list);
	// The 14 entries are the Gadget category, its 10 from the database, "extra" from its own
	// handler, the SuperGadget category and "script".
	ASSERT_EQ(names.size(), 14u);
	EXPECT_EQ(names[0], "Gadget");
	EXPECT_EQ(list.get(0).usage, uint32_t(PROPERTY_USAGE_CATEGORY));
	EXPECT_EQ(names[1], "Motion");
	EXPECT_EQ(names[11], "extra");
	EXPECT_EQ(names[12], "SuperGadget");
	EXPECT_EQ(names[13], "script");
	// "serial" is fourth in the database list counting from 0, and the category entry in front
	// moves it to 5.
	EXPECT_EQ(list.get(5).usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_READ_ONLY));

	ErrorCapture capture;
	plain.set_meta("9lives", 1);
	EXPECT_EQ(capture.last().message, "Invalid metadata identifier: '9lives'.");
	EXPECT_EQ(plain.get_meta("missing").get_type(), Variant::NIL);
	EXPECT_EQ(capture.last().message, "The object does not have any 'meta' values with the key 'missing'.");
	EXPECT_EQ(plain.get_meta("missing", 0), Variant(int64_t(0)));
	// One report for the refused name and one for the missing key; the read with a default made
	// none.
	EXPECT_EQ(capture.count(), 2u);
}

TEST(ClassDBProperties, DefaultValues) {
	ClassDB::register_class<Gadget>();
	// An abstract class cannot be instantiated for a sample, so it has only the defaults that are
	// set by hand.
	ClassDB::register_abstract_class<SuperGadget>();

	// An explicit default survives the collection from a sample object.
	ClassDB::set_property_default_value("Gadget", "speed", 55);
	bool valid = false;
	// A fresh Gadget has speed 10, so 55 shows that taking the sample did not overwrite the
	// explicit default.
	EXPECT_EQ(ClassDB::get_property_default_value("Gadget", "speed", &valid), Variant(int64_t(55)));
	EXPECT_TRUE(valid);
	EXPECT_EQ(ClassDB::get_property_default_value("Gadget", "offset", &valid), Variant(Vector2()));
	EXPECT_TRUE(valid);
	// Taken from the sample's initial value. Being read-only does not keep a property out of the
	// defaults.
	EXPECT_EQ(ClassDB::get_property_default_value("Gadget", "serial"), Variant(int64_t(7)));
	// No STORAGE or EDITOR usage: not collected.
	ClassDB::get_property_default_value("Gadget", "secret", &valid);
	EXPECT_FALSE(valid);

	// An abstract class keeps only explicit defaults, and is not sampled again.
	const int objects = ObjectDB::get_instance_count();
	ClassDB::set_property_default_value("SuperGadget", "speed", 1);
	EXPECT_EQ(ClassDB::get_property_default_value("SuperGadget", "speed"), Variant(int64_t(1)));
	ClassDB::get_property_default_value("SuperGadget", "offset", &valid);
	EXPECT_FALSE(valid); // Base classes are not searched.
	ClassDB::register_class<SuperGadget>();
	ClassDB::get_property_default_value("SuperGadget", "offset", &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(ObjectDB::get_instance_count(), objects); // The samples are gone.

	// The engine singleton of the class's name is the sample, and stays.
	ClassDB::cleanup_defaults();
	Engine engine;
	Gadget singleton;
	// Differs from both the initial 10 and the earlier explicit 55, so reading 31 can only mean
	// that this object was the sample and that cleanup_defaults() dropped the old values.
	singleton.speed = 31;
	engine.add_singleton(Engine::Singleton("Gadget", &singleton));
	EXPECT_EQ(ClassDB::get_property_default_value("Gadget", "speed"), Variant(int64_t(31)));
	// The singleton lives on the stack and belongs to this case, so the database must not delete
	// it as it does a sample it made itself.
	EXPECT_EQ(singleton.get_instance_id().is_valid(), true);
}

TEST(ObjectCalls, ByNameAndTheScriptFacingForms) {
	SuperGadget::initialize_class(); // Objects on the stack are not initialised by memnew.
	Gadget gadget;
	Callable::CallError error;
	const Variant two(2);
	const Variant three(3);
	// The array is used with different counts below. With a count of 1 only the 2 is passed, and
	// the bound default 1 makes the sum 3.
	const Variant *args[] = { &two, &three };
	EXPECT_EQ(gadget.call_by_name("add", args, 2, error), Variant(int64_t(5)));
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(gadget.callp("add", args, 1, error), Variant(int64_t(3)));
	gadget.call_by_name("missing", args, 2, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	// Only const binds through a const object.
	const Gadget &constant = gadget;
	EXPECT_EQ(constant.call_const_by_name("get_speed", nullptr, 0, error), Variant(int64_t(10)));
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	constant.call_const_by_name("reset", nullptr, 0, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
	// reset() would have left 0, so the refused call did not run.
	EXPECT_EQ(gadget.speed, 10);

	EXPECT_TRUE(gadget.has_method("free"));
	EXPECT_TRUE(gadget.has_method("add"));
	EXPECT_TRUE(gadget.has_method("callv"));
	EXPECT_FALSE(gadget.has_method("missing"));
	bool valid = false;
	EXPECT_EQ(gadget.get_method_argument_count("free", &valid), 0);
	EXPECT_TRUE(valid);
	// Parameters with a default are counted too.
	EXPECT_EQ(gadget.get_method_argument_count("add", &valid), 2);
	// A missing method gives 0, just as "free" does, so only valid tells the two apart.
	EXPECT_EQ(gadget.get_method_argument_count("missing", &valid), 0);
	EXPECT_FALSE(valid);
	List<MethodInfo> methods;
	gadget.get_method_list(&methods);
	// The list starts with the object's own class in the order of binding, and set_speed is bound
	// first.
	EXPECT_EQ(text(methods.front()->get().name), "set_speed");

	// callv: the Array's elements; a failure is reported.
	Array arguments;
	arguments.push_back(4);
	// The single element fills the first parameter and the default adds 1, so 4 becomes 5.
	EXPECT_EQ(gadget.callv("add", arguments), Variant(int64_t(5)));
	ErrorCapture capture;
	EXPECT_EQ(gadget.callv("missing", arguments).get_type(), Variant::NIL);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: Variant()");
	EXPECT_EQ(capture.last().message, "Error calling method from 'callv': 'Gadget::missing': Method not found.");
	// The default covers only the second parameter, so no arguments at all is still too few.
	EXPECT_EQ(gadget.callv("add", Array()).get_type(), Variant::NIL);
	EXPECT_EQ(capture.last().message, "Error calling method from 'callv': 'Gadget::add': Method expected 2 arguments, but called with 0.");

	// "call" names the method in its first argument.
	struct CallCase {
		std::vector<Variant> args;
		Callable::CallError::Error error;
		// These two matter only for argument errors. For too few arguments, expected is a count;
		// for a wrong type it is the Variant type that was wanted.
		int32_t argument;
		int32_t expected;
		Variant result;
	};
	const CallCase cases[] = {
		{ {}, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, 0, 1, Variant() },
		{ { 12 }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::STRING_NAME, Variant() },
		{ { "add", 20, 22 }, Callable::CallError::CALL_OK, 0, 0, Variant(int64_t(42)) },
		{ { StringName("add"), 20 }, Callable::CallError::CALL_OK, 0, 0, Variant(int64_t(21)) },
		{ { "missing" }, Callable::CallError::CALL_ERROR_INVALID_METHOD, 0, 0, Variant() },
	};
	for (const CallCase &c : cases) {
		// The call takes an array of pointers. They point into c.args, which stays in place until
		// the call returns.
		std::vector<const Variant *> pointers;
		for (const Variant &arg : c.args) {
			pointers.push_back(&arg);
		}
		Callable::CallError call_error;
		// "call" takes the method name off the front and passes on the rest: "add", 20, 22 runs
		// add(20, 22) and gives 42, while "add", 20 uses the default and gives 21.
		const Variant result = gadget.call_by_name("call", pointers.data(), int32_t(pointers.size()), call_error);
		EXPECT_EQ(call_error.error, c.error) << c.args.size();
		if (c.error != Callable::CallError::CALL_OK && c.error != Callable::CallError::CALL_ERROR_INVALID_METHOD) {
			EXPECT_EQ(call_error.argument, c.argument);
			EXPECT_EQ(call_error.expected, c.expected);
		}
		EXPECT_EQ(result, c.result);
	}

	// The deferred forms check their arguments, then queue the work for the next flush, in order.
	gadget.call_by_name("call_deferred", nullptr, 0, error);
	// A missing method name is found at once and not at the flush, so the caller still gets the
	// error.
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(error.expected, 1);
	capture.clear();
	const Variant method_name("reset");
	const Variant *deferred_args[] = { &method_name };
	gadget.call_by_name("call_deferred", deferred_args, 1, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	const Variant speed_name("speed");
	const Variant *set_args[] = { &speed_name, &two };
	gadget.call_by_name("set_deferred", set_args, 2, error);
	EXPECT_EQ(capture.count(), 0u);
	// Both calls were accepted but neither has run yet, so speed is still the initial 10.
	EXPECT_EQ(gadget.speed, 10);
	ASSERT_NE(MessageQueue::get_singleton(), nullptr);
	// Runs the queue in the order it was filled: speed goes from 10 to 0 and then to 2. The
	// opposite order would end at 0.
	MessageQueue::get_singleton()->flush();
	EXPECT_EQ(gadget.speed, 2); // reset ran first, then the write.
	MethodBind *call = ClassDB::get_method("Object", "call");
	ASSERT_NE(call, nullptr);
	// "call" takes a varying number of arguments, yet its bind still describes the fixed first one
	// and marks the NIL return type as standing for a value of any type.
	EXPECT_EQ(text(call->get_argument_info(0).name), "method");
	EXPECT_EQ(call->get_return_info().usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT));
}

TEST(ObjectCalls, ObjectConstantsAndSignals) {
	// Makes sure that Object's own constants and signals are registered even when this case runs
	// alone.
	Object::initialize_class();
	EXPECT_EQ(ClassDB::get_integer_constant("Object", "CONNECT_REFERENCE_COUNTED"), 8);
	EXPECT_EQ(text(ClassDB::get_integer_constant_enum("Object", "CONNECT_REFERENCE_COUNTED")), "ConnectFlags");
	EXPECT_EQ(ClassDB::get_integer_constant("Object", "NOTIFICATION_PREDELETE"), 1);
	// The notification constant belongs to no enum, so the lookup gives an empty name although the
	// constant exists.
	EXPECT_TRUE(ClassDB::get_integer_constant_enum("Object", "NOTIFICATION_PREDELETE").is_empty());
	EXPECT_TRUE(ClassDB::has_signal("Object", "script_changed"));
	EXPECT_TRUE(ClassDB::has_signal("Object", "property_list_changed"));
}
