/*
 * Attaches a ProbeScript to an object, works the object through its public interface and compares
 * the answers with what the script declares. The fixture supplies a fresh script and a plain
 * Object. The flags that choose between a placeholder, a real instance, no instance and a refusal
 * are set before set_script, since the choice is made there. Instances belong to their object, so
 * a pointer to one lasts until the script is replaced or the object is deleted. The last two tests
 * work without an attached object, one through the script and a free-standing instance, the other
 * through the script's bound methods.
 */
#include "core/variant/array.h"
#include "tests/core/object/script_test_helpers.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Scripts as objects see them: placeholder instances keeping exported values, an object
// routing properties, calls and notifications to its script instance, the abstract-script
// refusal, script signals and the script part of the text forms.

namespace {

using script_test::ProbeInstance;
using script_test::ProbeScript;

// An object whose class levels log what reaches them, beside the script instance.
class LoggingObject : public Object {
	// Binding and notification hooks below belong to this class level, so they are reached in
	// addition to whatever the script instance does.
	VXCLASS(LoggingObject, Object);

protected:
	// The class answers to "heal" as well, so the routing test can tell by the result which of the
	// two methods ran.
	static void _bind_methods() { ClassDB::bind_method("heal", &LoggingObject::heal); }
	// Writes one line for a notification that reaches this class level. Nothing is written while
	// log is null, which covers construction and, once the test has reset it, destruction.
	void _notification(int p_what) {
		if (log != nullptr) {
			log->push_back("class " + std::to_string(p_what));
		}
	}

public:
	// Borrowed: the routing test points it at the log inside the object's own script instance,
	// which dies with that instance. It has to be null again before the object is deleted.
	std::vector<std::string> *log = nullptr;
	int64_t heal(int64_t) { return -1; } // The class's own method, which the script's hides.
};

// Script and object have different owners: the script is counted through a Ref, while the object
// is a raw pointer that TearDown has to delete.
class ScriptTest : public testing::Test {
protected:
	Ref<ProbeScript> script;
	Object *object = nullptr;

	void SetUp() override {
		script.instantiate();
		object = memnew(Object);
	}
	// GoogleTest runs this before it destroys the fixture's members, so the object and its script
	// instance go while the Ref still keeps the script alive.
	void TearDown() override { memdelete(object); }

	// Turns the script into one that yields placeholders, attaches it and returns the instance.
	// The object owns the result, so it must not be deleted or used after the script is detached.
	// EXPECT is used because the ASSERT macros return without a value and do not compile in a
	// function that returns a pointer.
	PlaceHolderScriptInstance *attach_placeholder() {
		// Has to come before set_script, which is where the kind of instance is decided.
		script->use_placeholders = true;
		object->set_script(Variant(static_cast<Object *>(script.ptr())));
		ScriptInstance *instance = object->get_script_instance();
		EXPECT_TRUE(instance != nullptr && instance->is_placeholder());
		return static_cast<PlaceHolderScriptInstance *>(instance);
	}
};

Variant as_variant(const Ref<ProbeScript> &p_script) {
	return Variant(static_cast<Object *>(p_script.ptr()));
}

} // namespace

TEST_F(ScriptTest, PlaceholderKeepsOnlyValuesThatDifferFromTheDefault) {
	script->defaults.insert("speed", int64_t(5));
	PlaceHolderScriptInstance *placeholder = attach_placeholder();

	// The default reads through the script; a write of the default stores nothing.
	EXPECT_EQ(object->get("speed"), Variant(int64_t(5)));
	// 7 differs from the default 5, so the placeholder stores it and the property state below
	// holds exactly this one entry.
	object->set("speed", int64_t(7));
	EXPECT_EQ(object->get("speed"), Variant(int64_t(7)));
	List<Pair<StringName, Variant>> state;
	placeholder->get_property_state(state);
	ASSERT_EQ(state.size(), 1);
	EXPECT_EQ(state.front()->get().second, Variant(int64_t(7)));
	// Writing the default back removes the stored 7. The type query goes by stored values and so
	// finds nothing, while a read still gets 5 from the script.
	object->set("speed", int64_t(5));
	bool valid = false;
	EXPECT_EQ(placeholder->get_property_type("speed", &valid), Variant::NIL);
	EXPECT_FALSE(valid);								  // Not stored any more...
	EXPECT_EQ(object->get("speed"), Variant(int64_t(5))); // ...yet read as the default.

	// Undeclared names are not the placeholder's: the object's own providers answer.
	EXPECT_FALSE(placeholder->set("unknown", 1));
	object->get("unknown", &valid);
	EXPECT_FALSE(valid);

	// The exported properties follow the object's own in its list.
	List<PropertyInfo> properties;
	object->get_property_list(&properties);
	// The script declares a single property, so the last entry being "speed" is enough to show
	// that the script's part comes after the object's.
	EXPECT_EQ(properties.back()->get().name, "speed");
}

TEST_F(ScriptTest, PlaceholderRunsNothing) {
	// Declared with one argument on purpose: the count of 0 marked invalid below then shows that
	// the placeholder does not answer from the declaration.
	script->methods.push_back(MethodInfo("jump", PropertyInfo(Variant::INT, "height")));
	PlaceHolderScriptInstance *placeholder = attach_placeholder();
	Callable::CallError error;
	const Variant result = placeholder->callp("jump", nullptr, 0, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	EXPECT_EQ(result.get_type(), Variant::NIL);
	// Starts as true so that the false expected below must have been written by the call.
	bool valid = true;
	EXPECT_EQ(placeholder->get_method_argument_count("jump", &valid), 0);
	EXPECT_FALSE(valid);
	// Having a method and being able to run it are separate answers here: the declared name is
	// confirmed although calling it gives CALL_ERROR_INVALID_METHOD.
	EXPECT_TRUE(placeholder->has_method("jump"));
	// Through the object, the class's "free" and binds still answer; the script's method
	// is missing.
	object->callp("jump", nullptr, 0, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
}

TEST_F(ScriptTest, PlaceholderFallbackKeepsAnyProperty) {
	// Lets the placeholder keep values for names the script does not declare. The ordinary set
	// still returns false for such a name; the value goes in through property_set_fallback.
	script->fallback = true;
	PlaceHolderScriptInstance *placeholder = attach_placeholder();
	EXPECT_FALSE(placeholder->set("loose", 3));
	bool valid = true;
	// The value is kept even though valid comes back false: the flag says that "loose" is not a
	// declared property, not that the write was lost.
	placeholder->property_set_fallback("loose", 3, &valid);
	EXPECT_FALSE(valid);
	placeholder->property_set_fallback("loose", 4, &valid); // Listed once.
	// The second write replaced 3 with 4 under the same name, so the list below has one entry
	// rather than two.
	EXPECT_EQ(placeholder->property_get_fallback("loose", &valid), Variant(4));
	EXPECT_TRUE(valid);
	List<PropertyInfo> listed;
	placeholder->get_property_list(&listed);
	ASSERT_EQ(listed.size(), 1);
	// The storage flag lets the value be saved with the object, and the editor flag is absent, so
	// an undeclared value survives without being offered for editing.
	EXPECT_EQ(listed.front()->get().usage, uint32_t(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_SCRIPT_VARIABLE));
	EXPECT_EQ(listed.front()->get().hint, PROPERTY_HINT_NONE);
	placeholder->property_get_fallback("missing", &valid);
	EXPECT_FALSE(valid);
}

// Stores a value for three exports, then changes the exports so that one stays, one changes type
// and one disappears, and checks which stored values survive the update.
TEST_F(ScriptTest, PlaceholderUpdateFollowsTheExports) {
	script->defaults.insert("kept", int64_t(1));
	script->defaults.insert("retyped", int64_t(2));
	script->defaults.insert("dropped", int64_t(3));
	PlaceHolderScriptInstance *placeholder = attach_placeholder();
	// The three writes differ from their defaults 1, 2 and 3. That matters: a value equal to its
	// default would not be stored, and the update would have nothing to keep or drop.
	object->set("kept", int64_t(10));
	object->set("retyped", int64_t(20));
	object->set("dropped", int64_t(30));

	List<PropertyInfo> exported;
	// A group entry is a heading with no value of its own, hence the NIL type and no matching
	// default.
	exported.push_back(PropertyInfo(Variant::NIL, "Group", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_GROUP));
	exported.push_back(PropertyInfo(Variant::INT, "kept"));
	exported.push_back(PropertyInfo(Variant::STRING, "retyped"));
	HashMap<StringName, Variant> defaults;
	defaults.insert("kept", int64_t(1));
	defaults.insert("retyped", String("two"));
	// The script's own defaults change along with the list handed to update, because a property
	// without a stored value is read through the script.
	script->defaults = defaults;
	script->constants.insert("LIMIT", int64_t(99));
	placeholder->update(exported, defaults);

	// Still exported as an integer and still different from the default 1, so the stored 10
	// survives.
	EXPECT_EQ(object->get("kept"), Variant(int64_t(10)));
	EXPECT_EQ(object->get("retyped"), Variant(String("two"))); // The new default, not stored.
	bool valid = true;
	object->get("dropped", &valid);
	EXPECT_FALSE(valid);
	// A script constant can be read by name through the object although it is not among the
	// exports, and it adds nothing to the list counted below.
	EXPECT_EQ(object->get("LIMIT"), Variant(int64_t(99)));
	List<PropertyInfo> listed;
	placeholder->get_property_list(&listed);
	EXPECT_EQ(listed.size(), 3); // The group entry is listed too.
}

TEST_F(ScriptTest, ErasingAPlaceholderTellsItsScript) {
	attach_placeholder();
	// A nil Variant detaches the script and destroys the placeholder, which reports to the script
	// on its way out. The pointer from attach_placeholder would dangle from here on, so the test
	// does not keep it.
	object->set_script(Variant());
	EXPECT_EQ(object->get_script_instance(), nullptr);
	EXPECT_EQ(script->placeholders_erased, 1);
}

TEST_F(ScriptTest, ObjectRoutesToItsScriptInstanceFirst) {
	LoggingObject *logged = memnew(LoggingObject);
	logged->set_script(as_variant(script));
	// The cast relies on the script being left at its default settings, under which it makes a
	// ProbeInstance and not a placeholder.
	ProbeInstance *instance = static_cast<ProbeInstance *>(logged->get_script_instance());
	ASSERT_NE(instance, nullptr);
	// Class and script write into one vector, so the order between them can be read from a single
	// sequence.
	logged->log = &instance->log;

	// Properties.
	logged->set("health", int64_t(3));
	EXPECT_EQ(instance->health, 3);
	EXPECT_EQ(logged->get("health"), Variant(int64_t(3)));

	// Calls: the script's method hides the class's; its argument error stands.
	Callable::CallError error;
	const Variant two = int64_t(2);
	const Variant *args[1] = { &two };
	// The class's heal returns -1, so the 5 can only have come from the script's method.
	EXPECT_EQ(logged->callp("heal", args, 1, error), Variant(int64_t(5)));
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	logged->callp("heal", nullptr, 0, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	// A method the script lacks goes on to the class.
	EXPECT_EQ(logged->callp("get_instance_id", nullptr, 0, error), Variant(logged->get_instance_id()));
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(logged->has_method("heal"));

	// Notifications: the class levels first, the script last; reversed, the script first.
	instance->log.clear();
	logged->notification(42);
	logged->notification(43, true);
	// Forward, 42 reaches the class and then the script; reversed, 43 reaches the script and then
	// the class. The log was cleared just before, so these four entries are the whole record.
	EXPECT_EQ(instance->log, (std::vector<std::string>{ "class 42", "notification 42", "notification 43 reversed", "class 43" }));

	EXPECT_EQ(text(logged->to_string()), "<probe>");
	// Deleting the object also destroys the instance that holds the vector, so the pointer is cut
	// first and a late notification finds null.
	logged->log = nullptr;
	memdelete(logged); // Frees the instance; ASan reports a leak otherwise.
}

TEST_F(ScriptTest, SetScriptRefusesAbstractAndKeepsTheOldScript) {
	script->use_placeholders = true;
	object->set_script(as_variant(script));
	Ref<ProbeScript> abstract_script;
	abstract_script.instantiate();
	abstract_script->abstract = true;
	// Created after the first script is attached, so the count covers the refused attachment
	// alone.
	ErrorCapture capture;
	object->set_script(as_variant(abstract_script));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Cannot set object script. Script '' should not be abstract.");
	// The refusal happens before anything is replaced: both the earlier script and its instance
	// are still in place.
	EXPECT_EQ(object->get_script(), as_variant(script));
	EXPECT_NE(object->get_script_instance(), nullptr);

	// A script that cannot be instantiated is attached without an instance.
	Ref<ProbeScript> idle;
	idle.instantiate();
	idle->instantiable = false;
	// Unlike the abstract case this one does take effect: the new script replaces the old one and
	// the earlier placeholder is gone.
	object->set_script(as_variant(idle));
	EXPECT_EQ(object->get_script(), as_variant(idle));
	EXPECT_EQ(object->get_script_instance(), nullptr);
}

TEST_F(ScriptTest, ScriptSignalsCanBeConnectedAndListed) {
	script->signals.push_back(MethodInfo("hit"));
	// Without an instance the object can learn of the signal from the script alone, which is what
	// the checks below depend on.
	script->instantiable = false;
	object->set_script(as_variant(script));
	EXPECT_TRUE(object->has_signal("hit"));
	List<MethodInfo> listed;
	object->get_signal_list(&listed);
	EXPECT_EQ(listed.front()->get().name, "hit"); // The script's come first.
	Object *target = memnew(Object);
	// The signal is never emitted, so "free" does not run and the test still has to delete the
	// target itself, after disconnecting it.
	EXPECT_EQ(object->connect("hit", Callable(target, "free")), OK);
	EXPECT_TRUE(object->is_connected("hit", Callable(target, "free")));
	object->disconnect("hit", Callable(target, "free"));
	memdelete(target);
}

TEST_F(ScriptTest, TextFormsNameTheScript) {
	script->instantiable = false;
	object->set_script(as_variant(script));
	EXPECT_EQ(text(String(Callable(object, "m"))), "Object::m"); // No path, no name.
	script->set_path_cache("res://enemy.vs");
	EXPECT_EQ(text(String(Callable(object, "m"))), "Object(enemy.vs)::m");
	EXPECT_EQ(text(String(Signal(object, "s"))), "Object(enemy.vs)::[signal]s");
	// A callable's text prefers the global name to the file name, while a signal's text goes on
	// using the file.
	script->global_name = "Enemy";
	EXPECT_EQ(text(String(Callable(object, "m"))), "Object(Enemy)::m");
	EXPECT_EQ(text(String(Signal(object, "s"))), "Object(enemy.vs)::[signal]s"); // File only.
}

TEST_F(ScriptTest, ArgumentCountWalksTheBaseScripts) {
	Ref<ProbeScript> base;
	base.instantiate();
	base->methods.push_back(MethodInfo("both", PropertyInfo(Variant::INT, "a"), PropertyInfo(Variant::INT, "b")));
	script->base = base;
	bool valid = false;
	// The script answers for its own methods and does not look into its base, so "both" is unknown
	// at this level.
	EXPECT_EQ(script->get_script_method_argument_count("both", &valid), 0);
	EXPECT_FALSE(valid);
	ProbeInstance instance;
	instance.script = script;
	// The instance does follow the chain: its script lacks the method, the base declares it with
	// two arguments, and the answer is 2.
	EXPECT_EQ(instance.get_method_argument_count("both", &valid), 2);
	EXPECT_TRUE(valid);
	instance.get_method_argument_count("none", &valid);
	EXPECT_FALSE(valid);
	script->base = Ref<Script>();
}

TEST_F(ScriptTest, ScriptFace) {
	script->constants.insert("A", 1);
	script->constants.insert("B", 2);
	script->defaults.insert("speed", 5);
	Callable::CallError error;
	// Calls go by name through callp, as a caller without the C++ type would make them, and the
	// result is converted from a Variant.
	const Dictionary constants = script->callp("get_script_constant_map", nullptr, 0, error);
	ASSERT_EQ(constants.size(), 2);
	EXPECT_EQ(constants.keys()[0], Variant(StringName("A")));
	const Variant speed = StringName("speed");
	const Variant missing = StringName("missing");
	const Variant *speed_arg[1] = { &speed };
	const Variant *missing_arg[1] = { &missing };
	EXPECT_EQ(script->callp("get_property_default_value", speed_arg, 1, error), Variant(5));
	// An undeclared property gives nil instead of a call error.
	EXPECT_EQ(script->callp("get_property_default_value", missing_arg, 1, error).get_type(), Variant::NIL);
	const Array properties = script->callp("get_script_property_list", nullptr, 0, error);
	ASSERT_EQ(properties.size(), 1);
	EXPECT_EQ(Dictionary(properties[0])["name"], Variant("speed"));

	// "source_code" works by name but is never stored.
	script->set("source_code", String("pass"));
	EXPECT_EQ(script->get("source_code"), Variant(String("pass")));
	List<PropertyInfo> list;
	script->get_property_list(&list);
	// An entry for "source_code" must carry no usage flags, since a storage flag would have the
	// text saved as a property.
	for (const PropertyInfo &info : list) {
		if (info.name == "source_code") {
			EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_NONE));
		}
	}
}
