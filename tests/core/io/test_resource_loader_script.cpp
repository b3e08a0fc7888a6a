// Loaders written as scripts: a format loader whose operations its script instance answers,
// and the loaders that ResourceLoader makes from script files, by path or from the global
// script classes.

#include "core/io/resource_loader.h"

#include "core/object/script_language.h"
#include "core/templates/packed_arrays.h"
#include "tests/core/io/resource_loader_test_helpers.h"
#include "tests/test_host/error_capture.h"

using namespace resource_loader_test;
using script_test::ProbeScript;

namespace {

// Gives the methods of a loader for ".xyz" files to p_script: each file loads as a
// TestLeafResource whose value is the file's length, and "fail" files give ERR_FILE_CORRUPT.
void give_xyz_loader_methods(ProbeScript *p_script, std::vector<std::string> *r_calls) {
	p_script->instance_base_type = "ResourceFormatLoader";
	p_script->instance_methods.insert("_get_recognized_extensions", [](Object *, const Variant **, int32_t) {
		PackedStringArray extensions;
		extensions.push_back("xyz");
		return Variant(extensions);
	});
	p_script->instance_methods.insert("_recognize_path", [r_calls](Object *, const Variant **p_args, int32_t) {
		r_calls->push_back("recognize " + to_std(*p_args[0]) + " " + to_std(*p_args[1]));
		return Variant(String(*p_args[0]).ends_with(".xyz"));
	});
	p_script->instance_methods.insert("_get_resource_type", [](Object *, const Variant **p_args, int32_t) {
		return Variant(String(*p_args[0]).ends_with(".xyz") ? "TestLeafResource" : "");
	});
	p_script->instance_methods.insert("_load", [r_calls](Object *, const Variant **p_args, int32_t p_argcount) {
		const String path = *p_args[0];
		r_calls->push_back("load " + to_std(path) + " " + std::to_string(p_argcount));
		if (path.ends_with("fail.xyz")) {
			return Variant(int64_t(ERR_FILE_CORRUPT));
		}
		Ref<TestLeafResource> resource;
		resource.instantiate();
		resource->value = int64_t(FileAccess::get_file_as_string(path).length());
		return Variant(static_cast<Object *>(resource.ptr()));
	});
}

class ScriptedLoaderTest : public ResourceLoaderTest {
protected:
	std::vector<std::string> calls;
	Ref<ProbeScriptFormatLoader> script_loader;

	void SetUp() override {
		ResourceLoaderTest::SetUp();
		// Core start-up does not register the base yet; custom loaders are made from it.
		ClassDB::register_class<ResourceFormatLoader>();
		ClassDB::register_class<ProbeScriptFormatLoader>();
		script_loader.instantiate();
		script_loader->configure = [this](ProbeScript *p_script) { give_xyz_loader_methods(p_script, &calls); };
		ResourceLoader::add_resource_format_loader(script_loader);
		write("data.xyz", "12345");
		write("fail.xyz", "");
		write("xyz_loader.probescript", "");
	}
	void TearDown() override {
		ScriptServer::finalize_languages(); // Empties the global class table.
		ResourceLoaderTest::TearDown();
	}
	int32_t scripted_loader_count() {
		int32_t count = 0;
		for (int32_t i = 0; i < ResourceLoader::get_loader_count(); i++) {
			count += ResourceLoaderTestAccess::loader_at(i)->get_script().is_null() ? 0 : 1;
		}
		return count;
	}
	void expect_xyz_loads() {
		Error err = ERR_BUG;
		Ref<Resource> res = ResourceLoader::load("res://data.xyz", "", ResourceFormatLoader::CACHE_MODE_IGNORE, &err);
		ASSERT_TRUE(res.is_valid());
		EXPECT_EQ(err, OK);
		EXPECT_EQ(int64_t(res->get("value")), 5);
	}
};

TEST_F(ScriptedLoaderTest, ScriptInstanceAnswersTheLoaderOperations) {
	Ref<ResourceFormatLoader> scripted;
	scripted.instantiate();
	EXPECT_FALSE(scripted->has_uid_override());
	Ref<ProbeScript> script;
	script.instantiate();
	give_xyz_loader_methods(script.ptr(), &calls);
	script->instance_methods.insert("_get_resource_uid", [](Object *, const Variant **, int32_t) { return Variant(int64_t(1234)); });
	scripted->set_script(Variant(static_cast<Object *>(script.ptr())));
	ResourceLoader::add_resource_format_loader(scripted, true);

	expect_xyz_loads();
	EXPECT_EQ(calls, (std::vector<std::string>{ "recognize res://data.xyz ", "load res://data.xyz 4" }));
	EXPECT_EQ(text(ResourceLoader::get_resource_type("res://data.xyz")), "TestLeafResource");
	EXPECT_TRUE(scripted->has_uid_override());
	EXPECT_EQ(scripted->get_resource_uid("res://data.xyz"), 1234);
	// A path the script does not recognize goes on to the next loader.
	EXPECT_FALSE(scripted->recognize_path("res://a.testres", "Resource"));
	EXPECT_EQ(calls.back(), "recognize res://a.testres Resource");

	// An integer from "_load" is the load's error.
	ErrorCapture capture;
	Error err = OK;
	EXPECT_TRUE(ResourceLoader::load("res://fail.xyz", "", ResourceFormatLoader::CACHE_MODE_IGNORE, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_CORRUPT);
	EXPECT_GE(capture.count(), 1u);
}

TEST_F(ScriptedLoaderTest, CustomLoadersComeFromScriptFilesOnce) {
	EXPECT_TRUE(ResourceLoader::add_custom_resource_format_loader("res://xyz_loader.probescript"));
	EXPECT_EQ(scripted_loader_count(), 1);
	expect_xyz_loads();
	// The same script is not registered twice.
	EXPECT_FALSE(ResourceLoader::add_custom_resource_format_loader("res://xyz_loader.probescript"));
	EXPECT_EQ(scripted_loader_count(), 1);
	ResourceLoader::unregister_script_loaders();
	EXPECT_EQ(scripted_loader_count(), 0);
	EXPECT_EQ(ResourceLoader::get_loader_count(), 2); // The native loaders stay.

	// A script whose instances are no loaders is refused, and so is a file that is no script.
	write("leaf.testres", "value 1\n");
	ErrorCapture capture;
	EXPECT_FALSE(ResourceLoader::add_custom_resource_format_loader("res://leaf.testres"));
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(scripted_loader_count(), 0);
}

TEST_F(ScriptedLoaderTest, GlobalScriptClassesExtendingTheLoaderAreRegistered) {
	ScriptServer::add_global_class("XyzLoader", "ResourceFormatLoader", "Probe", "res://xyz_loader.probescript", false, false);
	ScriptServer::add_global_class("NotALoader", "Resource", "Probe", "res://other.probescript", false, false);
	ResourceLoader::register_script_loaders();
	EXPECT_EQ(scripted_loader_count(), 1);
	expect_xyz_loads();
	ResourceLoader::unregister_script_loaders();
	EXPECT_EQ(scripted_loader_count(), 0);
}

TEST_F(ScriptedLoaderTest, ScriptOfTheWrongBaseIsRefusedWithItsPath) {
	write("wrong.probescript", "");
	ErrorCapture capture;
	// The loaded script names "ResourceFormatLoader" as its base, so change it after the
	// load: the cache hands the same script to the registration.
	Ref<ProbeScript> script = ResourceLoader::load("res://wrong.probescript");
	ASSERT_TRUE(script.is_valid());
	script->instance_base_type = "Resource";
	EXPECT_FALSE(ResourceLoader::add_custom_resource_format_loader("res://wrong.probescript"));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Failed to add a custom resource loader, script 'res://wrong.probescript' does not inherit 'ResourceFormatLoader'.");
}

} // namespace
