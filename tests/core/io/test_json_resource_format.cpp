// Tests of JSON as a resource: its stored "data" property, and loading ".json" files from
// disk through the file layer with the loader's error codes and reports.

#include "core/io/json_resource_format.h"

#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/templates/list.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include "tests/core/io/resource_loader_test_helpers.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

namespace {

// A ".json" file of its own in the system's temporary folder, removed at the end.
struct JsonTempFile {
	String path;
	explicit JsonTempFile(const char *p_content) {
		static std::atomic<int32_t> counter(0);
		path = OS::get_singleton()->get_temp_dir() + "/vexon_json_resource_" + String::num_uint64(OS::get_singleton()->get_ticks_usec()) + "_" + uitos(uint64_t(counter++)) + ".json";
		Ref<FileAccess> f = FileAccess::open(path, FileAccess::WRITE);
		EXPECT_TRUE(f.is_valid());
		if (f.is_valid()) {
			f->store_string(p_content);
		}
	}
	~JsonTempFile() {
		std::error_code ec;
		std::filesystem::remove(std::filesystem::u8path(path.utf8().get_data()), ec);
	}
};

} // namespace

TEST(JSONResource, StoresItsDataAsAResourceProperty) {
	ClassDB::register_class<Resource>();
	ClassDB::register_class<JSON>();
	Ref<JSON> json;
	json.instantiate();
	EXPECT_NE(Object::cast_to<Resource>(json.ptr()), nullptr);
	EXPECT_EQ(text(String(ClassDB::get_parent_class("JSON"))), "Resource");

	ASSERT_EQ(json->parse("{\"a\": [1, 2]}", true), OK);
	EXPECT_EQ(text(json->get_parsed_text()), "{\"a\": [1, 2]}");
	// Setting the data through the property drops the text that no longer describes it.
	Array replacement;
	replacement.push_back("b");
	json->set("data", replacement);
	EXPECT_TRUE(json->get_parsed_text().is_empty());

	// The data is what a copy of the resource carries.
	const Ref<Resource> copy = json->duplicate();
	const JSON *copied = Object::cast_to<JSON>(copy.ptr());
	ASSERT_NE(copied, nullptr);
	EXPECT_TRUE(copied->get_data().hash_compare(replacement));
}

TEST(JSONResource, LoadsFilesWithTheLoadersErrors) {
	{
		JsonTempFile file("{\n  \"name\": \"crate\",\n  \"size\": [1, 2]\n}\n");
		Error err = FAILED;
		const Ref<JSON> json = json_resource_format_internal::load(file.path, &err);
		EXPECT_EQ(err, OK);
		ASSERT_TRUE(json.is_valid());
		const Dictionary data = json->get_data();
		EXPECT_EQ(text(String(data["name"])), "crate");
		EXPECT_TRUE(json->get_parsed_text().is_empty()); // The text is not kept.
	}
	{
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(json_resource_format_internal::load(OS::get_singleton()->get_temp_dir() + "/vexon_json_resource_absent.json", &err).is_null());
		EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
		EXPECT_EQ(capture.count(), 0u);
	}

	struct Case {
		const char *content;
		Error err;
		const char *report_tail; // After the path.
	};
	const Case cases[] = {
		{ "", ERR_PARSE_ERROR, "', on line 0: Unknown error getting token" },
		{ "[1,\n  2 3]", ERR_PARSE_ERROR, "', on line 1: Expected ','" },
		{ "{ : 1 }", ERR_PARSE_ERROR, "', on line 0: Expected key" },
	};
	for (const Case &c : cases) {
		JsonTempFile file(c.content);
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(json_resource_format_internal::load(file.path, &err).is_null()) << c.content;
		EXPECT_EQ(err, c.err) << c.content;
		EXPECT_EQ(capture.last().error, "Error parsing JSON file at '" + text(file.path) + c.report_tail) << c.content;
	}

	String deep;
	for (int32_t i = 0; i < 1100; i++) {
		deep += "[";
	}
	JsonTempFile deep_file(deep.utf8().get_data());
	ErrorCapture capture;
	Error err = OK;
	EXPECT_TRUE(json_resource_format_internal::load(deep_file.path, &err).is_null());
	EXPECT_EQ(err, ERR_OUT_OF_MEMORY);
}

TEST(JSONResource, RecognisesJsonPathsAndTheJsonType) {
	const struct {
		const char *path;
		const char *type;
	} cases[] = {
		{ "res://data/Table.JSON", "JSON" },
		{ "res://data.json/table", "" },
		{ "user://save.json", "JSON" },
		{ "res://notes.txt", "" },
		{ "res://json", "" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(text(json_resource_format_internal::get_resource_type(c.path)), c.type) << c.path;
	}
	EXPECT_TRUE(json_resource_format_internal::handles_type("JSON"));
	EXPECT_FALSE(json_resource_format_internal::handles_type("Resource"));
	List<String> extensions;
	json_resource_format_internal::get_recognized_extensions(&extensions);
	ASSERT_EQ(extensions.size(), 1);
	EXPECT_EQ(text(extensions.front()->get()), "json");
}

// The loader as ResourceLoader uses it: found by extension and type hint, its result cached
// under the path like any resource; a broken file fails the load with the parse error.
using JsonLoaderTest = resource_loader_test::ResourceLoaderTest;

TEST_F(JsonLoaderTest, FilesLoadThroughTheRegisteredJsonLoader) {
	ClassDB::register_class<JSON>();
	ClassDB::register_class<ResourceFormatLoaderJSON>();
	Ref<ResourceFormatLoaderJSON> json_loader;
	json_loader.instantiate();
	// In front: the fixture's loader claims every existing file's type.
	ResourceLoader::add_resource_format_loader(json_loader, true);
	write("tables/items.JSON", "{\"count\": 3}");
	write("broken.json", "[1,");

	Error err = FAILED;
	const Ref<JSON> json = ResourceLoader::load("res://tables/items.JSON", "JSON", ResourceFormatLoader::CACHE_MODE_REUSE, &err);
	EXPECT_EQ(err, OK);
	ASSERT_TRUE(json.is_valid());
	EXPECT_EQ(Dictionary(json->get_data())["count"], Variant(3.0));
	EXPECT_EQ(text(json->get_path()), "res://tables/items.JSON");
	EXPECT_EQ(ResourceLoader::load("res://tables/items.JSON"), json); // From the cache.
	EXPECT_EQ(text(ResourceLoader::get_resource_type("res://tables/items.JSON")), "JSON");
	// No resource id, even with a ".uid" file beside it.
	write("tables/items.JSON.uid", "uid://ba");
	EXPECT_EQ(json_loader->get_resource_uid("res://tables/items.JSON"), -1);
	EXPECT_TRUE(json_loader->has_uid_override());

	// A hint for another type passes the JSON loader by.
	ErrorCapture capture;
	EXPECT_TRUE(ResourceLoader::load("res://tables/items.JSON", "Texture", ResourceFormatLoader::CACHE_MODE_IGNORE, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_UNRECOGNIZED);

	EXPECT_TRUE(ResourceLoader::load("res://broken.json", "", ResourceFormatLoader::CACHE_MODE_REUSE, &err).is_null());
	EXPECT_EQ(err, ERR_PARSE_ERROR);
	bool reported = false;
	for (const CapturedReport &report : capture.reports()) {
		reported = reported || report.error.rfind("Error parsing JSON file at '", 0) == 0;
	}
	EXPECT_TRUE(reported);
}
