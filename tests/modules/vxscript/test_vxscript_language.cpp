// The language object: its single instance, the global table compiled code indexes by slot,
// the named globals, inner classes kept after their outer class died, finish, and keywords.

#include "tests/modules/vxscript/vxscript_language_test_helpers.h"

#include "modules/vxscript/vxscript_runtime_seam.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/core_constants.h"
#include "core/object/class_db.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vxscript_test;

namespace {

// Tests on this fixture use the language object it supplies. The settings test further down builds
// its own, since it needs project settings to exist first.
class VXScriptLanguageTest : public LanguageTest {};

// Looks up the slot that compiled code would use for a name. A missing name gives -1, which no
// real slot can equal, so a failed lookup fails the comparison instead of passing as slot 0.
int32_t slot_of(const VXScriptLanguage &p_language, const char *p_name) {
	const int32_t *slot = p_language.get_global_map().getptr(StringName(p_name));
	return slot != nullptr ? *slot : -1;
}

} // namespace

TEST_F(VXScriptLanguageTest, OnlyTheFirstObjectBecomesTheLanguage) {
	EXPECT_EQ(VXScriptLanguage::get_singleton(), language);
	EXPECT_EQ(VXScript::language, language);
	EXPECT_EQ(language->get_callback_name(VXScriptLanguage::CALLBACK_INIT), StringName("_init"));
	EXPECT_EQ(language->get_callback_name(VXScriptLanguage::CALLBACK_PROPERTY_GET_REVERT), StringName("_property_get_revert"));
	EXPECT_EQ(language->get_callback_name(VXScriptLanguage::CALLBACK_SCRIPT_SOURCE), StringName("script/source"));

	ErrorCapture errors;
	// A second object can be constructed, but it reports an error and stops its setup before
	// taking over the singleton.
	VXScriptLanguage *second = memnew(VXScriptLanguage);
	EXPECT_EQ(errors.last().error, "Condition \"singleton\" is true.");
	EXPECT_EQ(VXScriptLanguage::get_singleton(), language);
	// The names of the callbacks were never filled in on the stray object, so it answers with an
	// empty name.
	EXPECT_EQ(second->get_callback_name(VXScriptLanguage::CALLBACK_INIT), StringName());
	// Deleting the stray object leaves the real one in place.
	memdelete(second);
	EXPECT_EQ(VXScriptLanguage::get_singleton(), language);
}

TEST(VXScriptLanguageSettings, TheCallStackSettingIsRegisteredWithItsRange) {
	// The settings come first because constructing the language registers its own setting in them.
	// Deletion below runs in the opposite order.
	ProjectSettings *settings = memnew(ProjectSettings);
	VXScriptLanguage *language = memnew(VXScriptLanguage);
	EXPECT_EQ(settings->get_setting_with_override("debug/settings/vxscript/max_call_stack"), Variant(1024));
	List<PropertyInfo> properties;
	settings->get_property_list(&properties);
	bool found = false;
	for (const PropertyInfo &info : properties) {
		if (info.name == "debug/settings/vxscript/max_call_stack") {
			found = true;
			EXPECT_EQ(info.type, Variant::INT);
			EXPECT_EQ(info.hint, PROPERTY_HINT_RANGE);
			EXPECT_EQ(info.hint_string, "512,2047,1");
		}
	}
	EXPECT_TRUE(found);
	memdelete(language);
	memdelete(settings);
}

TEST_F(VXScriptLanguageTest, InitFillsTheGlobalsInSlotOrder) {
	// Registering these two classes ensures that the class list has the names the test looks up.
	ClassDB::register_class<Object>();
	ClassDB::register_class<RefCounted>();
	Engine engine;
	// A singleton named like a class takes over the class's slot.
	Object singleton_object;
	// The reference keeps the object alive while the engine lists it as a singleton through a
	// plain pointer.
	Ref<RefCounted> keep_alive;
	keep_alive.instantiate();
	engine.add_singleton(Engine::Singleton("RefCounted", keep_alive.ptr()));
	engine.add_singleton(Engine::Singleton("Service", &singleton_object));
	// The list init walks: making the proxies registers one more class after it.
	List<StringName> classes;
	ClassDB::get_class_list(&classes);
	language->init();

	const int32_t constants = CoreConstants::global_constant_count();
	// Slot 0 is read below, so an empty constant table must stop the test here.
	ASSERT_GT(constants, 0);
	EXPECT_EQ(slot_of(*language, CoreConstants::global_constant_name_at(0)), 0);
	EXPECT_EQ(language->get_global_array()[0], Variant(CoreConstants::global_constant_value_at(0)));
	// The math constants follow the core constants: with n of those, PI takes slot n and NAN slot
	// n + 3. The classes therefore start at n + 4.
	EXPECT_EQ(slot_of(*language, "PI"), constants);
	EXPECT_EQ(slot_of(*language, "NAN"), constants + 3);
	EXPECT_EQ(language->get_any_global_constant("PI"), Variant(3.141592653589793));
	EXPECT_EQ(language->get_any_global_constant("TAU"), Variant(6.283185307179586));
	// The bound is the largest finite double, so only infinity exceeds it.
	EXPECT_GT(double(language->get_any_global_constant("INF")), 1.7976931348623157e308);
	// NaN is not equal to itself, so it is tested with isnan and not by comparison.
	const double nan = language->get_any_global_constant("NAN");
	EXPECT_TRUE(std::isnan(nan));

	// Classes in the class list's order, as proxies, then the singletons.
	int32_t slot = constants + 4;
	for (const StringName &name : classes) {
		// Each class takes the next slot, RefCounted included, even though its slot no longer
		// holds a proxy.
		EXPECT_EQ(slot_of(*language, String(name).utf8().get_data()), slot++) << String(name).utf8().get_data();
	}
	Ref<VXScriptNativeClass> proxy = Object::cast_to<VXScriptNativeClass>(language->get_any_global_constant("Object").get_live_object());
	ASSERT_TRUE(proxy.is_valid());
	EXPECT_EQ(proxy->get_name(), StringName("Object"));
	// The singleton replaced the class proxy in the slot the class already had.
	EXPECT_EQ(language->get_any_global_constant("RefCounted").get_live_object(), keep_alive.ptr());
	// After the loop, slot is the first one past the classes. Service matches no class, so it is
	// the one singleton that gets appended.
	EXPECT_EQ(slot_of(*language, "Service"), slot);
	// The table ends right after Service. A second entry for RefCounted, or one for the class
	// registered during init, would make it longer.
	EXPECT_EQ(language->get_global_array().size(), slot + 1);
	// The engine is declared before the two singleton objects and so is destroyed after them;
	// removing the entries first leaves it no pointers to dead objects.
	engine.remove_singleton("RefCounted");
	engine.remove_singleton("Service");
}

TEST_F(VXScriptLanguageTest, StoringANameAgainKeepsItsSlotAndTheInterpreterFollowsTheTable) {
	// Stored as nil at first, which reserves a slot that code can be compiled against before the
	// real value exists.
	language->add_global_constant("Autoload", Variant());
	const int32_t slot = slot_of(*language, "Autoload");
	// Enough appends to move the table's storage more than once.
	for (int32_t i = 0; i < 200; i++) {
		language->add_global_constant(StringName("Filler" + String::num_int64(i)), i);
	}
	// Overwrites the value in place. A new slot here would leave compiled code reading the old
	// nil.
	language->add_global_constant("Autoload", String("ready"));
	EXPECT_EQ(slot_of(*language, "Autoload"), slot);

	// The interpreter reads the slot the compiler resolved, from wherever the table now is.
	Assembler a(1);
	// The instruction carries just the slot number, so the table is consulted when it runs. A
	// pointer kept from before the appends could be left dangling when the storage moves.
	a.op(OPCODE_STORE_GLOBAL, { local(0), slot });
	a.op(OPCODE_RETURN, { local(0) });
	EXPECT_EQ(run(a.finish()), Variant(String("ready")));
	const Variant *last = VXScriptRuntimeLanguage::get_global_value(slot_of(*language, "Filler199"));
	ASSERT_NE(last, nullptr);
	EXPECT_EQ(*last, Variant(199));
}

TEST_F(VXScriptLanguageTest, NamedGlobalsWinOverIndexedOnesAndReportWhatIsMissing) {
	// The name now exists in both the indexed and the named table with different values, so the
	// result shows which one is searched first.
	language->add_global_constant("Shared", 1);
	language->add_named_global_constant("Shared", 2);
	EXPECT_EQ(language->get_any_global_constant("Shared"), Variant(2));
	EXPECT_EQ(*VXScriptRuntimeLanguage::get_named_global("Shared"), Variant(2));
	EXPECT_TRUE(language->has_any_global_constant("Shared"));

	ErrorCapture errors;
	language->remove_named_global_constant("Shared");
	EXPECT_EQ(errors.count(), 0u);
	// Removing the named entry uncovers the indexed one, which was hidden but not changed.
	EXPECT_EQ(language->get_any_global_constant("Shared"), Variant(1));
	// Only the indexed entry is left now, and removal does not touch that table, so the second
	// removal is an error.
	language->remove_named_global_constant("Shared");
	EXPECT_EQ(errors.last().error, "Condition \"!named_globals.has(p_name)\" is true.");

	errors.clear();
	EXPECT_EQ(language->get_any_global_constant("Nowhere").get_type(), Variant::NIL);
	EXPECT_EQ(errors.last().error, "Method/function failed. Returning: Variant()");
	EXPECT_EQ(errors.last().message, "Could not find any global constant with name: Nowhere.");
	// Callers can use this to test for a name without causing the error report that a failed get
	// makes.
	EXPECT_FALSE(language->has_any_global_constant("Nowhere"));
}

TEST_F(VXScriptLanguageTest, AnInnerClassThatOutlivesItsOuterClassCanBeTakenBackOnce) {
	Ref<VXScript> outer = make_class();
	Ref<VXScript> kept = make_class();
	ObjectID dropped_id;
	{
		Ref<VXScript> dropped = make_class();
		dropped_id = dropped->get_instance_id();
		for (const Ref<VXScript> &inner : { kept, dropped }) {
			// This back link is a plain pointer, so the inner classes do not keep the outer one
			// alive.
			inner->outer_class = outer.ptr();
		}
		// The full name is the key under which an orphan is later found, so it has to be set
		// before the outer class dies.
		kept->fully_qualified_name = "res://outer.vx::Kept";
		dropped->fully_qualified_name = "res://outer.vx::Dropped";
		outer->subclasses.insert("Kept", kept);
		outer->subclasses.insert("Dropped", dropped);
	}
	// Releases the last reference to the outer class. kept survives through the local reference,
	// while dropped was held only by the subclasses table and dies with it.
	outer = Ref<VXScript>();
	EXPECT_EQ(ObjectDB::get_instance(dropped_id), nullptr);

	EXPECT_EQ(VXScriptLanguage::take_orphaned_subclass("res://outer.vx::Kept"), kept);
	// Taking an orphan removes its entry, so a second request for the same name finds nothing.
	EXPECT_TRUE(VXScriptLanguage::take_orphaned_subclass("res://outer.vx::Kept").is_null());
	// An orphan that died since is not handed out, and its entry is gone as well.
	EXPECT_TRUE(VXScriptLanguage::take_orphaned_subclass("res://outer.vx::Dropped").is_null());
	EXPECT_TRUE(VXScriptLanguage::take_orphaned_subclass("res://outer.vx::Dropped").is_null());
}

namespace {
// The hook is a plain function without arguments, so the test shares its findings through these
// variables.
int32_t cache_clears = 0;
bool scripts_intact_at_cache_clear = false;
// Points at the test's own reference instead of holding another, so watching the script does not
// change its lifetime.
Ref<VXScript> *watched_script = nullptr;

void clear_cache_and_finish_again() {
	cache_clears++;
	// If finish() cleared the scripts before the cache, "work" would already be gone at this
	// point.
	scripts_intact_at_cache_clear = watched_script != nullptr && (*watched_script)->member_functions.has("work");
	// A nested finish returns at once.
	VXScriptLanguage::get_singleton()->finish();
}
} // namespace

TEST_F(VXScriptLanguageTest, FinishClearsTheCacheFirstThenEveryLiveScriptWithoutFreeingTheirNeighbours) {
	Ref<VXScript> user = make_class();
	Ref<VXScript> type = make_class();
	add_logging_function(*user, "work", Array(), "ran");
	add_logging_function(*type, "work", Array(), "ran");
	// A typed member and a typed argument tie the scripts into a cycle that counting never frees.
	VXScriptDataType typed;
	typed.has_type = true;
	typed.kind = VXScriptDataType::SCRIPT;
	// First half of the cycle: the member of user holds a reference to type. The argument type
	// below holds one back to user.
	typed.script_type_ref = Ref<Script>(type.ptr());
	add_member(*user, "member", typed);
	typed.script_type_ref = Ref<Script>(user.ptr());
	type->member_functions["work"]->argument_types.push_back(typed);
	// The ID is kept because it can be looked up after the object is freed, which a pointer could
	// not.
	const ObjectID type_id = type->get_instance_id();
	// From here on only the declared type of the member in user keeps this script alive.
	type = Ref<VXScript>();

	cache_clears = 0;
	watched_script = &user;
	VXScriptLanguage::ModuleHooks hooks;
	hooks.clear_script_cache = &clear_cache_and_finish_again;
	// The hook must be in place before finish() is called, since that is what runs it.
	VXScriptLanguage::set_module_hooks(hooks);
	language->finish();
	// The reference it points at is a local of this test and ends with it.
	watched_script = nullptr;

	// The hook ran once although it called finish() itself, so the nested call did not start the
	// work over.
	EXPECT_EQ(cache_clears, 1);
	EXPECT_TRUE(scripts_intact_at_cache_clear);
	EXPECT_TRUE(user->member_functions.is_empty());
	// The member's entry stays, but its type no longer refers to the other script. Clearing the
	// functions alone would leave this half of the cycle standing.
	EXPECT_TRUE(user->member_indices["member"].data_type.script_type_ref.is_null());
	// The cycle is broken: the other script went with its last reference.
	EXPECT_EQ(ObjectDB::get_instance(type_id), nullptr);
	// The live list is empty even though user still holds its script, so finishing takes scripts
	// off the list without waiting for them to be freed.
	EXPECT_EQ(VXScriptLanguage::get_live_scripts().first(), nullptr);
	// The globals stay in place.
	language->add_global_constant("After", 1);
	EXPECT_EQ(language->get_any_global_constant("After"), Variant(1));
}

TEST_F(VXScriptLanguageTest, KeywordLists) {
	List<String> words;
	language->get_reserved_words(&words);
	// The first and last words are read next, so a wrong count stops the test before an empty list
	// is touched.
	ASSERT_EQ(words.size(), 43);
	EXPECT_EQ(words.front()->get(), "break");
	EXPECT_EQ(words.back()->get(), "void");

	// Matching is exact: "Break" fails by its capital letter alone. Words such as func are part of
	// the language but do not steer control flow, and an empty word is simply not a keyword.
	const std::pair<const char *, bool> cases[] = {
		{ "break", true }, { "elif", true }, { "when", true }, { "while", true },
		{ "func", false }, { "await", false }, { "Break", false }, { "", false }
	};
	for (const auto &c : cases) {
		EXPECT_EQ(language->is_control_flow_keyword(c.first), c.second) << c.first;
	}
	EXPECT_TRUE(language->handles_global_class_type("VXScript"));
	// The engine's general Script type is not claimed, only the language's own.
	EXPECT_FALSE(language->handles_global_class_type("Script"));
}
