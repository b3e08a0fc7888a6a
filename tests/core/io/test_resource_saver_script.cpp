// Savers written as scripts: a format saver whose operations its script instance answers,
// and the savers that ResourceSaver makes from script files, by path or from the global
// script classes.

#include "core/io/resource_saver.h"

#include "core/object/script_language.h"
#include "core/templates/packed_arrays.h"
#include "tests/core/io/resource_loader_test_helpers.h"
#include "tests/test_host/error_capture.h"

using namespace resource_loader_test;
using script_test::ProbeScript;

namespace {

// Gives p_script the methods of a saver of ".xyz" files that records what it writes;
// without p_with_save the script lacks "_save".
void give_xyz_saver_methods(ProbeScript *p_script, std::vector<std::string> *r_calls, bool p_with_save = true) {
	// Registration from a script file checks this base; a script with another base is refused.
	p_script->instance_base_type = "ResourceFormatSaver";
	p_script->instance_methods.insert("_recognize", [](Object *, const Variant **p_args, int32_t) {
		// The cast gives null for other resource types, so only leaf resources are accepted.
		// "_save" relies on this and uses its own cast without a null test.
		return Variant(Object::cast_to<TestLeafResource>(p_args[0]->get_live_object()) != nullptr);
	});
	p_script->instance_methods.insert("_get_recognized_extensions", [](Object *, const Variant **, int32_t) {
		PackedStringArray extensions;
		extensions.push_back("xyz");
		return Variant(extensions);
	});
	if (p_with_save) {
		p_script->instance_methods.insert("_save", [r_calls](Object *, const Variant **p_args, int32_t p_argcount) {
			const int64_t value = Object::cast_to<TestLeafResource>(p_args[0]->get_live_object())->value;
			r_calls->push_back("save " + std::to_string(value) + " " + to_std(*p_args[1]) + " " + std::to_string(int64_t(*p_args[2])) + " " + std::to_string(p_argcount));
			return Variant(int64_t(OK));
		});
	}
	p_script->instance_methods.insert("_set_uid", [r_calls](Object *, const Variant **p_args, int32_t) {
		r_calls->push_back("uid " + to_std(*p_args[0]) + " " + std::to_string(int64_t(*p_args[1])));
		// Differs from the base saver's ERR_FILE_UNRECOGNIZED, so a test that gets this value
		// knows that the script's answer was passed back.
		return Variant(int64_t(ERR_UNAVAILABLE));
	});
}

class ScriptedSaverTest : public ResourceLoaderTest {
protected:
	// The script methods keep a pointer to this vector, so it has to outlive any script saver that
	// can still be called.
	std::vector<std::string> calls;
	Ref<ProbeScriptFormatLoader> script_loader;

	void SetUp() override {
		ResourceLoaderTest::SetUp();
		ClassDB::register_class<ResourceFormatSaver>();
		ClassDB::register_class<ProbeScriptFormatLoader>();
		script_loader.instantiate();
		// Set before the loader is added, so that a script loaded through it already has the saver
		// methods.
		script_loader->configure = [this](ProbeScript *p_script) { give_xyz_saver_methods(p_script, &calls); };
		ResourceLoader::add_resource_format_loader(script_loader);
		// The file is empty because the methods come from configure and not from its text.
		write("xyz_saver.probescript", "");
	}
	void TearDown() override {
		// The saver table is shared by the whole process, so leftovers would reach the next test.
		// Removing closes the gap, which is why index 0 is taken each time until none is left.
		while (ResourceSaver::get_saver_count() > 0) {
			ResourceSaver::remove_resource_format_saver(ResourceSaver::get_saver(0));
		}
		ScriptServer::finalize_languages(); // Empties the global class table.
		ResourceLoaderTest::TearDown();
	}
	// Builds a plain ResourceFormatSaver and attaches the script to it. The operations then go to
	// the script instance, and those it lacks fall back to the native defaults.
	static Ref<ResourceFormatSaver> scripted_saver(ProbeScript *p_script) {
		Ref<ResourceFormatSaver> saver;
		saver.instantiate();
		saver->set_script(Variant(static_cast<Object *>(p_script)));
		return saver;
	}
	static int32_t scripted_saver_count() {
		int32_t count = 0;
		for (int32_t i = 0; i < ResourceSaver::get_saver_count(); i++) {
			// A native saver has no script instance and adds 0, so the count covers script savers
			// only.
			count += ResourceSaver::get_saver(i)->get_script_instance() != nullptr ? 1 : 0;
		}
		return count;
	}
	static Ref<TestLeafResource> leaf(int64_t p_value) {
		Ref<TestLeafResource> resource;
		resource.instantiate();
		resource->value = p_value;
		return resource;
	}
};

TEST_F(ScriptedSaverTest, ScriptInstanceAnswersTheSaverOperations) {
	Ref<ProbeScript> script;
	script.instantiate();
	give_xyz_saver_methods(script.ptr(), &calls);
	Ref<ResourceFormatSaver> saver = scripted_saver(script.ptr());
	ResourceSaver::add_resource_format_saver(saver);

	// The script lists "xyz" and the path ends in "XYZ": the native extension test ignores case
	// for script savers too.
	EXPECT_EQ(ResourceSaver::save(leaf(7), "res://a.XYZ", ResourceSaver::FLAG_BUNDLE_RESOURCES), OK);
	EXPECT_EQ(ResourceSaver::save(make_resource<Resource>(), "res://a.xyz"), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(ResourceSaver::save(leaf(7), "res://a.res"), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(saver->set_uid("res://a.xyz", 99), ERR_UNAVAILABLE);
	// There is one save entry for three calls. The plain Resource was stopped by "_recognize" and
	// the ".res" path by the extension test, so neither reached "_save".
	EXPECT_EQ(calls, (std::vector<std::string>{ "save 7 res://a.XYZ 2 3", "uid res://a.xyz 99" }));

	// "_recognize_path" replaces the extension test.
	Ref<ProbeScript> by_folder;
	by_folder.instantiate();
	give_xyz_saver_methods(by_folder.ptr(), &calls);
	by_folder->instance_methods.insert("_recognize_path", [](Object *, const Variant **p_args, int32_t) {
		return Variant(String(*p_args[1]).begins_with("res://any/"));
	});
	saver = scripted_saver(by_folder.ptr());
	// "png" is not among the script's extensions, yet the folder makes the path acceptable. The
	// next line is the reverse: "xyz" is listed, but the folder is wrong.
	EXPECT_TRUE(saver->recognize_path(leaf(1), "res://any/file.png"));
	EXPECT_FALSE(saver->recognize_path(leaf(1), "res://a.xyz"));
}

TEST_F(ScriptedSaverTest, ScriptWithoutSaveLeavesTheSaveToTheNextSaver) {
	Ref<ProbeScript> no_save;
	no_save.instantiate();
	give_xyz_saver_methods(no_save.ptr(), &calls, false);
	Ref<ProbeScript> full;
	full.instantiate();
	give_xyz_saver_methods(full.ptr(), &calls);
	Ref<ResourceFormatSaver> first = scripted_saver(no_save.ptr());
	ResourceSaver::add_resource_format_saver(first);
	// With no other saver to try, the missing "_save" becomes the result of the whole call.
	EXPECT_EQ(ResourceSaver::save(leaf(3), "res://b.xyz"), ERR_METHOD_NOT_FOUND);
	ResourceSaver::add_resource_format_saver(scripted_saver(full.ptr()));
	// The first saver still accepts the resource and the path and fails as before, but its error
	// is dropped when the second one succeeds. The script without "_save" records nothing, hence a
	// single entry.
	EXPECT_EQ(ResourceSaver::save(leaf(3), "res://b.xyz"), OK);
	EXPECT_EQ(calls, (std::vector<std::string>{ "save 3 res://b.xyz 0 3" }));
}

TEST_F(ScriptedSaverTest, CustomSaversComeFromScriptFilesOnce) {
	ErrorCapture capture;
	EXPECT_TRUE(ResourceSaver::add_custom_resource_format_saver("res://xyz_saver.probescript"));
	// The second call for the same script file returns false but reports nothing: adding it twice
	// is not treated as an error, and the table keeps one saver.
	EXPECT_FALSE(ResourceSaver::add_custom_resource_format_saver("res://xyz_saver.probescript"));
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(scripted_saver_count(), 1);
	EXPECT_EQ(ResourceSaver::save(leaf(4), "res://c.xyz"), OK);
	EXPECT_EQ(calls.size(), 1u);

	// A native saver stays when the script savers go.
	Ref<ResourceFormatSaver> native;
	native.instantiate();
	// The native saver goes in front of the script saver, so it also has to survive the removal of
	// an entry behind it.
	ResourceSaver::add_resource_format_saver(native, true);
	ResourceSaver::remove_script_savers();
	EXPECT_EQ(ResourceSaver::get_saver_count(), 1);
	EXPECT_EQ(ResourceSaver::get_saver(0).ptr(), native.ptr());

	// Not a script; a script that fails to load.
	write("leaf.testres", "value 1\n");
	EXPECT_FALSE(ResourceSaver::add_custom_resource_format_saver("res://leaf.testres"));
	// The file loads as a resource, but the result is not a Script, so it is refused before any
	// saver is made.
	EXPECT_NE(capture.last().error.find("!res->is_class(\"Script\")"), std::string::npos);
	capture.clear();
	write("broken.probescript", "");
	EXPECT_FALSE(ResourceSaver::add_custom_resource_format_saver("res://broken.probescript"));
	EXPECT_GE(capture.count(), 1u);
	EXPECT_EQ(ResourceSaver::get_saver_count(), 1);
}

TEST_F(ScriptedSaverTest, ScriptOfTheWrongBaseIsRefusedWithItsPath) {
	write("wrong.probescript", "");
	// The test keeps this reference so that the load inside add_custom_resource_format_saver finds
	// the same script object, with the base changed below, and not a new one with the base set by
	// configure.
	Ref<ProbeScript> script = ResourceLoader::load("res://wrong.probescript");
	ASSERT_TRUE(script.is_valid());
	script->instance_base_type = "ResourceFormatLoader";
	ErrorCapture capture;
	EXPECT_FALSE(ResourceSaver::add_custom_resource_format_saver("res://wrong.probescript"));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Failed to add a custom resource saver, script 'res://wrong.probescript' does not inherit 'ResourceFormatSaver'.");
	EXPECT_EQ(ResourceSaver::get_saver_count(), 0);
}

TEST_F(ScriptedSaverTest, GlobalScriptClassesExtendingTheSaverAreRegistered) {
	ScriptServer::add_global_class("XyzSaver", "ResourceFormatSaver", "Probe", "res://xyz_saver.probescript", false, false);
	// Has the loader's base, so it must be passed over. This test does not write its file, and the
	// count of 1 below comes from XyzSaver alone.
	ScriptServer::add_global_class("XyzLoader", "ResourceFormatLoader", "Probe", "res://other.probescript", false, false);
	ResourceSaver::add_global_class_savers();
	EXPECT_EQ(scripted_saver_count(), 1);
	EXPECT_EQ(ResourceSaver::save(leaf(5), "res://d.xyz"), OK);
	// Savers that came from global classes are removed in the same way as those added by path.
	ResourceSaver::remove_script_savers();
	EXPECT_EQ(ResourceSaver::get_saver_count(), 0);
}

} // namespace
