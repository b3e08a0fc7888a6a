// The module's registration: it acts at the servers level only, makes the script class
// known, the language registered, the script cache made and script files loadable, and
// takes all of it away again at shutdown.

#include "modules/vxscript/register_types.h"
#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_cache.h"
#include "modules/vxscript/vxscript_language.h"

#include "core/io/resource_loader.h"

#include "core/object/class_db.h"
#include "core/object/script_language.h"

#include <gtest/gtest.h>

namespace {

// The answer comes from the extension list the resource loader gives for the type "Script", so it
// follows the loader through its registration and its removal again.
bool loader_knows_script_files() {
	List<String> extensions;
	ResourceLoader::get_recognized_extensions_for_type("Script", &extensions);
	for (const String &extension : extensions) {
		if (extension == "vx") {
			return true;
		}
	}
	return false;
}

// Matches by pointer against the singleton, so a different language object does not count. The
// test asserts that the singleton is not null before it relies on this answer.
bool language_is_registered() {
	for (int32_t i = 0; i < ScriptServer::get_language_count(); i++) {
		if (ScriptServer::get_language(i) == VXScriptLanguage::get_singleton()) {
			return true;
		}
	}
	return false;
}

} // namespace

TEST(VXScriptModule, RegistersTheScriptClassAndTheLanguageAtTheServersLevelOnly) {
	// Counts are compared with this starting value, so languages already registered do not matter.
	const int32_t languages_before = ScriptServer::get_language_count();
	// The other levels run first on purpose: once the servers level has run, the singleton and the
	// class exist and these checks could not hold. They also need a process in which the class was
	// never registered, because it outlasts shutdown.
	for (ModuleInitializationLevel level : { MODULE_INITIALIZATION_LEVEL_CORE, MODULE_INITIALIZATION_LEVEL_SCENE, MODULE_INITIALIZATION_LEVEL_EDITOR }) {
		initialize_vxscript_module(level);
		EXPECT_EQ(VXScriptLanguage::get_singleton(), nullptr);
		EXPECT_FALSE(ClassDB::class_exists("VXScript"));
	}

	initialize_vxscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
	ASSERT_NE(VXScriptLanguage::get_singleton(), nullptr);
	EXPECT_TRUE(language_is_registered());
	EXPECT_EQ(ScriptServer::get_language_count(), languages_before + 1);
	EXPECT_NE(VXScriptCache::get_singleton(), nullptr);
	EXPECT_TRUE(loader_knows_script_files());
	EXPECT_EQ(ClassDB::get_parent_class("VXScript"), StringName("Script"));
	EXPECT_EQ(ClassDB::get_parent_class("Script"), StringName("Resource"));
	// No reference ever holds this object, so the test owns the raw pointer and deletes it itself,
	// before the language is taken away.
	Object *made = ClassDB::instantiate("VXScript");
	ASSERT_NE(Object::cast_to<VXScript>(made), nullptr);
	// The script reports the registered language as its own.
	EXPECT_EQ(Object::cast_to<VXScript>(made)->get_language(), VXScriptLanguage::get_singleton());
	memdelete(made);

	// Shutdown mirrors start-up: leaving any other level must keep the singleton alive until the
	// servers level is left.
	for (ModuleInitializationLevel level : { MODULE_INITIALIZATION_LEVEL_CORE, MODULE_INITIALIZATION_LEVEL_SCENE, MODULE_INITIALIZATION_LEVEL_EDITOR }) {
		uninitialize_vxscript_module(level);
		EXPECT_NE(VXScriptLanguage::get_singleton(), nullptr);
	}
	uninitialize_vxscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
	EXPECT_EQ(VXScriptLanguage::get_singleton(), nullptr);
	EXPECT_EQ(ScriptServer::get_language_count(), languages_before);
	EXPECT_EQ(VXScriptCache::get_singleton(), nullptr);
	EXPECT_FALSE(loader_knows_script_files());
	// The class stays registered.
	EXPECT_TRUE(ClassDB::class_exists("VXScript"));
}
