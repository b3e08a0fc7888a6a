// The core registration: the class records in their order and kinds, the native structures,
// the resource formats and objects start-up made, the core settings and the singletons.

#include "core/register_core_types.h"

#include "core/config/engine.h"
#include "core/core_string_names.h"
#include "core/input/input_map.h"
#include "core/io/image_loader.h"
#include "core/io/json_resource_format.h"
#include "core/io/resource_format_binary.h"
#include "core/io/resource_format_binary_saver.h"
#include "core/io/resource_importer.h"
#include "core/io/resource_saver.h"
#include "core/io/resource_uid.h"
#include "core/io/translation_loader_po.h"
#include "core/os/time.h"
#include "core/string/translation_server.h"
#include "tests/core/config/project_settings_test_helpers.h"
#include "tests/core/io/resource_loader_test_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Turns an engine string into one that GoogleTest compares by content and prints. The characters
// are copied before the temporary UTF-8 buffer is destroyed.
std::string text_of(const String &p_text) {
	return std::string(p_text.utf8().get_data());
}

// The class database as start-up leaves it (the tests start each with an empty one).
class CoreRecords : public testing::Test {
protected:
	// Both clean-ups come before the registration, so a record left by an earlier test cannot
	// stand in for one that the registration failed to make.
	void SetUp() override {
		ClassDB::cleanup_defaults();
		ClassDB::cleanup();
		register_core_class_records();
	}
};

// The expected record of one class. An empty parent marks the root, Object.
struct CoreClass {
	const char *name;
	const char *parent;
	// Set for a class that is registered but cannot be instantiated. This is not the same as a
	// virtual class, which none of these is.
	bool abstract;
};

// Each row is looked up by name, so its place in this table is not checked:
// InputEventWithModifiers stands ahead of its parent InputEventFromWindow. A class that gets a new
// base class or becomes abstract needs its row changed here.
const CoreClass core_classes[] = {
	{ "Object", "", false },
	{ "Script", "Resource", true },
	{ "ScriptLanguage", "Object", true },
	{ "RefCounted", "Object", false },
	{ "WeakRef", "RefCounted", false },
	{ "Resource", "RefCounted", false },
	{ "Image", "Resource", false },
	{ "Shortcut", "Resource", false },
	{ "InputEvent", "Resource", true },
	{ "InputEventWithModifiers", "InputEventFromWindow", true },
	{ "InputEventFromWindow", "InputEvent", true },
	{ "InputEventKey", "InputEventWithModifiers", false },
	{ "InputEventShortcut", "InputEvent", false },
	{ "InputEventMouse", "InputEventWithModifiers", true },
	{ "InputEventMouseButton", "InputEventMouse", false },
	{ "InputEventMouseMotion", "InputEventMouse", false },
	{ "InputEventJoypadButton", "InputEvent", false },
	{ "InputEventJoypadMotion", "InputEvent", false },
	{ "InputEventScreenDrag", "InputEventFromWindow", false },
	{ "InputEventScreenTouch", "InputEventFromWindow", false },
	{ "InputEventAction", "InputEvent", false },
	{ "InputEventGesture", "InputEventWithModifiers", true },
	{ "InputEventMagnifyGesture", "InputEventGesture", false },
	{ "InputEventPanGesture", "InputEventGesture", false },
	{ "InputEventMIDI", "InputEvent", false },
	{ "StreamPeer", "RefCounted", true },
	{ "StreamPeerGZIP", "StreamPeer", false },
	{ "WorkerThreadPool", "Object", true },
	{ "MainLoop", "Object", false },
	{ "Translation", "Resource", false },
	{ "TranslationDomain", "RefCounted", false },
	{ "OptimizedTranslation", "Translation", false },
	{ "UndoRedo", "Object", false },
	{ "TriangleMesh", "RefCounted", false },
	{ "ResourceFormatLoader", "RefCounted", false },
	{ "FileAccess", "RefCounted", true },
	{ "DirAccess", "RefCounted", true },
	{ "XMLParser", "RefCounted", false },
	{ "JSON", "Resource", false },
	{ "ConfigFile", "RefCounted", false },
	{ "PCKPacker", "RefCounted", false },
	{ "PackedDataContainer", "Resource", false },
	{ "PackedDataContainerRef", "RefCounted", true },
	{ "AStar3D", "RefCounted", false },
	{ "AStar2D", "RefCounted", false },
	{ "AStarGrid2D", "RefCounted", false },
	{ "EncodedObjectAsID", "RefCounted", false },
	{ "RandomNumberGenerator", "RefCounted", false },
	{ "ImageFormatLoader", "RefCounted", true },
	{ "ImageFormatLoaderExtension", "ImageFormatLoader", false },
	{ "ResourceUID", "Object", true },
	// Registered with the singletons.
	{ "ProjectSettings", "Object", false },
	{ "Time", "Object", false },
	{ "TranslationServer", "Object", false },
	{ "InputMap", "Object", false },
	{ "Expression", "RefCounted", false },
};

// Lists the names in the order the engine returns them. The callers compare whole vectors, so a
// wrong order fails just like a missing name.
std::vector<std::string> singleton_names(Engine &p_engine) {
	List<Engine::Singleton> singletons;
	p_engine.get_singletons(&singletons);
	std::vector<std::string> names;
	for (const Engine::Singleton &singleton : singletons) {
		names.push_back(text_of(singleton.name));
	}
	return names;
}

} // namespace

TEST_F(CoreRecords, EveryCoreClassIsExposedUnderItsParentWithTheKindItWasRegisteredAs) {
	for (const CoreClass &core_class : core_classes) {
		SCOPED_TRACE(core_class.name);
		const StringName name(core_class.name);
		// Ends the test on a missing class, since the queries below are about its record.
		ASSERT_TRUE(ClassDB::class_exists(name));
		// For Object the parent comes back as an empty name, which matches the empty text in its
		// row.
		EXPECT_EQ(text_of(ClassDB::get_parent_class(name)), core_class.parent);
		EXPECT_TRUE(ClassDB::is_class_exposed(name));
		EXPECT_FALSE(ClassDB::is_virtual(name));
		// The flag is the only thing that may prevent instantiation, as the line above has ruled
		// out a virtual class.
		EXPECT_EQ(ClassDB::can_instantiate(name), !core_class.abstract);
		EXPECT_EQ(ClassDB::get_api_type(name), ClassDB::API_CORE);
	}
	// A second registration finds the records in place and changes nothing.
	register_core_class_records();
	// Samples a class three levels below Object and one that must have stayed abstract.
	EXPECT_EQ(text_of(ClassDB::get_parent_class("OptimizedTranslation")), "Translation");
	EXPECT_FALSE(ClassDB::can_instantiate("ResourceUID"));
}

TEST_F(CoreRecords, NativeStructuresCarryTheirSizes) {
	// The sizes are written as plain numbers and not taken with sizeof, so a change to a
	// structure's layout fails here and does not quietly move the expectation along with it.
	EXPECT_EQ(ClassDB::get_native_struct_size("ObjectID"), 8u);
	EXPECT_EQ(ClassDB::get_native_struct_size("AudioFrame"), 8u);
	EXPECT_EQ(ClassDB::get_native_struct_size("ScriptLanguageExtensionProfilingInfo"), 40u);
}

// Looks at the objects the process start-up left behind, so it uses no fixture and builds none of
// them itself.
TEST(CoreRegistration, StartUpMadeItsObjectsAndResourceFormatsInOrder) {
	ASSERT_NE(Time::get_singleton(), nullptr);
	ASSERT_NE(ResourceUID::get_singleton(), nullptr);
	ASSERT_NE(CoreStringNames::get_singleton(), nullptr);
	// A lower bound, because loaders may have been added after the five core ones. It also keeps
	// the indexes below within the list.
	ASSERT_GE(ResourceLoader::get_loader_count(), 5);
	// cast_to gives null for an object of another class, so each of these lines fixes the type at
	// one position. Exchanging two registrations fails both of their lines.
	EXPECT_TRUE(Object::cast_to<TranslationLoaderPO>(ResourceLoaderTestAccess::loader_at(0).ptr()) != nullptr);
	EXPECT_TRUE(Object::cast_to<ResourceFormatLoaderBinary>(ResourceLoaderTestAccess::loader_at(1).ptr()) != nullptr);
	EXPECT_TRUE(Object::cast_to<ResourceFormatImporter>(ResourceLoaderTestAccess::loader_at(2).ptr()) != nullptr);
	EXPECT_TRUE(Object::cast_to<ResourceFormatLoaderImage>(ResourceLoaderTestAccess::loader_at(3).ptr()) != nullptr);
	EXPECT_TRUE(Object::cast_to<ResourceFormatLoaderJSON>(ResourceLoaderTestAccess::loader_at(4).ptr()) != nullptr);
	// The same for the savers: at least three, with the core ones at the front.
	ASSERT_GE(ResourceSaver::get_saver_count(), 3);
	EXPECT_TRUE(Object::cast_to<ResourceFormatSaverBinary>(ResourceSaver::get_saver(0).ptr()) != nullptr);
	EXPECT_TRUE(Object::cast_to<ResourceFormatImporterSaver>(ResourceSaver::get_saver(1).ptr()) != nullptr);
	EXPECT_TRUE(Object::cast_to<ResourceFormatSaverJSON>(ResourceSaver::get_saver(2).ptr()) != nullptr);

	// Stepping the objects aside takes them out of the loader list and the object table.
	const int32_t loaders = ResourceLoader::get_loader_count();
	const int32_t savers = ResourceSaver::get_saver_count();
	{
		// The objects are away for the lifetime of this local and come back when the block ends.
		// The differences of 5 and 3 are the core loaders and savers checked above, so any others
		// stay in their lists.
		WithEmptyObjectTable aside;
		EXPECT_EQ(ResourceLoader::get_loader_count(), loaders - 5);
		EXPECT_EQ(ResourceSaver::get_saver_count(), savers - 3);
		EXPECT_EQ(ResourceUID::get_singleton(), nullptr);
		EXPECT_EQ(Time::get_singleton(), nullptr);
	}
	// The counts have to return to exactly what they were. A loader put back twice or forgotten
	// would disturb the tests that run afterwards.
	EXPECT_EQ(ResourceLoader::get_loader_count(), loaders);
	EXPECT_EQ(ResourceSaver::get_saver_count(), savers);
	EXPECT_NE(ResourceUID::get_singleton(), nullptr);
}

TEST(CoreRegistration, CoreStringNamesHoldTheirOwnTexts) {
	const CoreStringNames *names = CoreStringNames::get_singleton();
	ASSERT_NE(names, nullptr);
	// Pairs the address of a member with the text it should hold, so the comparison reads the
	// singleton's own member. A member given its neighbour's text fails with its expected text in
	// the message. The member free_ has a trailing underscore that its text does not have.
	const std::pair<const StringName *, const char *> members[] = {
		{ &names->free_, "free" },
		{ &names->changed, "changed" },
		{ &names->script_changed, "script_changed" },
		{ &names->_iter_init, "_iter_init" },
		{ &names->_to_string, "_to_string" },
		{ &names->_custom_features, "_custom_features" },
		{ &names->w, "w" },
		{ &names->a8, "a8" },
		{ &names->call_deferred, "call_deferred" },
		{ &names->property_list_changed, "property_list_changed" },
	};
	for (const auto &member : members) {
		EXPECT_EQ(*member.first, StringName(member.second)) << member.second;
	}
	EXPECT_NE(names->r, names->r8);
	// Takes the bare member name, without quotes.
	EXPECT_EQ(CoreStringName(size), StringName("size"));
}

TEST(CoreRegistration, CoreSettingsTakeTheirDefaultsHintsAndOrder) {
	// Has to come before define_core_settings(), which is given no settings object and defines its
	// entries in the current one.
	WithProjectSettings settings;
	define_core_settings();
	struct Expected {
		const char *name;
		// A Variant, because the defaults differ in type: integers, a string and a fraction.
		Variant value;
		PropertyHint hint;
		const char *hint_string;
		// Whether a change of the setting takes effect only after a restart, which is stored as a
		// bit of the property's usage.
		bool restart;
	};
	// The rows follow the order of definition, which the loop below checks.
	const Expected expected[] = {
		{ "network/limits/tcp/connect_timeout_seconds", 30, PROPERTY_HINT_RANGE, "1,1800,1", false },
		{ "network/limits/packet_peer_stream/max_buffer_po2", 16, PROPERTY_HINT_RANGE, "8,64,1,or_greater", true },
		{ "network/tls/certificate_bundle_override", String(), PROPERTY_HINT_FILE, "*.crt", false },
		{ "threading/worker_pool/max_threads", -1, PROPERTY_HINT_NONE, "", false },
		{ "threading/worker_pool/low_priority_thread_ratio", 0.3, PROPERTY_HINT_NONE, "", false },
	};
	List<PropertyInfo> list;
	settings->get_property_list(&list);
	// Stands for no earlier row. The first setting may have any order number, and each later one
	// has to be exactly one higher, so a setting defined in between would fail as well.
	int32_t previous_order = -1;
	for (const Expected &setting : expected) {
		SCOPED_TRACE(setting.name);
		const Variant value = settings->get_setting_with_override(setting.name);
		// The type is compared on its own, so that 30 stored as a fraction fails whatever the
		// equality below makes of it.
		EXPECT_EQ(value.get_type(), setting.value.get_type());
		EXPECT_EQ(value, setting.value);
		const int32_t order = settings->get_order(setting.name);
		if (previous_order >= 0) {
			EXPECT_EQ(order, previous_order + 1);
		}
		previous_order = order;
		// Without this flag a setting absent from the property list would skip the checks in the
		// loop and pass unnoticed.
		bool listed = false;
		for (const PropertyInfo &info : list) {
			if (info.name == setting.name) {
				listed = true;
				EXPECT_EQ(info.hint, setting.hint);
				EXPECT_EQ(text_of(info.hint_string), setting.hint_string);
				// Only this one bit is compared, as the usage may carry other flags.
				EXPECT_EQ((info.usage & PROPERTY_USAGE_RESTART_IF_CHANGED) != 0, setting.restart);
			}
		}
		EXPECT_TRUE(listed);
	}
	// Called while the settings object still exists, since it goes away at the end of the test.
	flush_settings_changes();
}

TEST(CoreRegistration, SingletonsAreAddedInTheirOrder) {
	// This map and the translation server below belong to the test and are deleted by hand at its
	// end, in the reverse order of their creation.
	InputMap *input_map = memnew(InputMap);
	WithProjectSettings settings;
	TranslationServer *translations = memnew(TranslationServer);
	// The add functions take no engine, yet their entries are read back from this local one. It
	// therefore has to be constructed before the first of them is called.
	Engine engine;
	add_early_core_singletons();
	EXPECT_EQ(singleton_names(engine), (std::vector<std::string>{ "ProjectSettings", "Time" }));
	// Compares addresses: the entry has to be the object already in use and not another one of the
	// same class.
	EXPECT_EQ(engine.get_singleton_object("ProjectSettings"), settings.get());
	EXPECT_EQ(engine.get_singleton_object("Time"), Time::get_singleton());

	add_core_singletons();
	// The second stage adds four names behind the two of the first and leaves those in place.
	EXPECT_EQ(singleton_names(engine), (std::vector<std::string>{ "ProjectSettings", "Time", "TranslationServer", "InputMap", "ResourceUID", "WorkerThreadPool" }));
	EXPECT_EQ(engine.get_singleton_object("TranslationServer"), translations);
	EXPECT_EQ(engine.get_singleton_object("InputMap"), input_map);
	EXPECT_EQ(engine.get_singleton_object("ResourceUID"), ResourceUID::get_singleton());
	EXPECT_NE(engine.get_singleton_object("WorkerThreadPool"), nullptr);
	List<Engine::Singleton> singletons;
	engine.get_singletons(&singletons);
	for (const Engine::Singleton &singleton : singletons) {
		// The core entries are registered without a class name.
		EXPECT_TRUE(singleton.class_name.is_empty());
	}

	// A second stage reports every name it would add twice and keeps the first entries.
	ErrorCapture capture;
	add_early_core_singletons();
	// One report each for ProjectSettings and Time. Time is added second, so its message is the
	// last one.
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().message, "Can't register singleton 'Time' because it already exists.");
	// Still six and not eight, as the refused entries were not appended.
	EXPECT_EQ(singleton_names(engine).size(), 6u);
	memdelete(translations);
	flush_settings_changes();
	memdelete(input_map);
}
