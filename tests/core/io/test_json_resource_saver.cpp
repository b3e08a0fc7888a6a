// Saving JSON resources as ".json" files: the text written, what the saver accepts, its
// failures, and that a failed save keeps the previous file.

#include "core/io/json_resource_format.h"

#include "core/io/file_access.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/core/io/resource_loader_test_helpers.h"
#include "tests/test_host/error_capture.h"

namespace {

// A subclass with nothing of its own, so that a check for the exact class and a check by
// inheritance give different answers on it.
class DerivedJSON : public JSON {
	VXCLASS(DerivedJSON, JSON);
};

// Tests call the saver member directly unless they also hand it to ResourceSaver.
class JsonSaverTest : public resource_loader_test::ResourceLoaderTest {
protected:
	Ref<ResourceFormatSaverJSON> saver;

	void SetUp() override {
		ResourceLoaderTest::SetUp();
		ClassDB::register_class<JSON>();
		ClassDB::register_class<DerivedJSON>();
		ClassDB::register_class<ResourceFormatSaverJSON>();
		saver.instantiate();
	}
	void TearDown() override {
		// The saver registry is static and would carry a registered saver into the next test.
		// Removing index 0 until the count is zero works because the list shrinks with each pass.
		while (ResourceSaver::get_saver_count() > 0) {
			ResourceSaver::remove_resource_format_saver(ResourceSaver::get_saver(0));
		}
		ResourceLoaderTest::TearDown();
	}
	static std::string read(const char *p_path) { return text(FileAccess::get_file_as_string(p_path)); }
	bool exists_on_disk(const char *p_name) { return std::filesystem::exists(resource_loader_test::TestSettings::folder() / p_name); }
};

TEST_F(JsonSaverTest, WritesTheKeptTextOrTheDataAsTabIndentedText) {
	Ref<JSON> kept;
	kept.instantiate();
	const char *own_text = "{ \"z\":1,\n   \"a\" : [ 0.5 ] }";
	ASSERT_EQ(kept->parse(own_text, true), OK);
	EXPECT_EQ(saver->save(kept, "res://kept.json", 0), OK);
	// The uneven spacing of the source shows that the kept text is written as it stands;
	// formatting the data again would lose it.
	EXPECT_EQ(read("res://kept.json"), own_text);

	Ref<JSON> made;
	made.instantiate();
	Dictionary data;
	data["z"] = 0.1;
	Array inner;
	// One third has no short decimal form, so full and default precision produce different text.
	// The key z comes before a, so sorted output would differ as well.
	inner.push_back(1.0 / 3.0);
	data["a"] = inner;
	made->set_data(data);
	EXPECT_EQ(saver->save(made, "res://made.json", 0), OK);
	// Insertion order, one tab a level, the floats at full precision.
	const std::string written = read("res://made.json");
	EXPECT_EQ(written, text(JSON::stringify(data, "\t", false, true)));
	EXPECT_EQ(written.rfind("{\n\t\"z\": ", 0), 0u);
	// Guards the comparison above: if both precisions gave the same text, it could not tell which
	// one the saver used.
	EXPECT_NE(written, text(JSON::stringify(data, "\t", false, false)));
	EXPECT_FALSE(exists_on_disk("made.json.tmp"));

	// Saved through the registry, the file is replaced and loads back to the same data.
	ResourceSaver::add_resource_format_saver(saver);
	// The data changes from a dictionary to an array, so loading a stale file could not pass for
	// success.
	made->set_data(inner);
	EXPECT_EQ(ResourceSaver::save(made, "res://made.json"), OK);
	Ref<ResourceFormatLoaderJSON> loader;
	loader.instantiate();
	Error err = FAILED;
	const Ref<Resource> loaded = loader->load("res://made.json", "", &err);
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_EQ(Object::cast_to<JSON>(loaded.ptr())->get_data(), Variant(inner));
}

TEST_F(JsonSaverTest, RecognizesOnlyTheJsonClassButOffersJsonForDerivedOnes) {
	struct Case {
		Ref<Resource> resource;
		bool recognized;
		bool offers_json;
	};
	Ref<JSON> json;
	json.instantiate();
	Ref<DerivedJSON> derived;
	derived.instantiate();
	Ref<Resource> plain;
	plain.instantiate();
	const Case cases[] = {
		{ json, true, true },
		{ derived, false, true },
		{ plain, false, false },
		{ Ref<Resource>(), false, false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(saver->recognize(c.resource), c.recognized);
		List<String> extensions;
		saver->get_recognized_extensions(c.resource, &extensions);
		EXPECT_EQ(extensions.size(), c.offers_json ? 1 : 0);
	}
}

TEST_F(JsonSaverTest, FailedSavesKeepThePreviousFile) {
	ErrorCapture capture;
	Ref<Resource> plain;
	plain.instantiate();
	EXPECT_EQ(saver->save(plain, "res://x.json", 0), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().error, "Condition \"json.is_null()\" is true. Returning: ERR_INVALID_PARAMETER");

	Ref<JSON> json;
	json.instantiate();
	json->set_data(Array());
	EXPECT_NE(saver->save(json, "res://no/such/folder/x.json", 0), OK);
	EXPECT_EQ(capture.last().message, "Cannot save json 'res://no/such/folder/x.json'.");

	// The temporary cannot be made: the old file stays whole.
	write("keep.json", "[\"old\"]");
	// Writing a file below keep.json.tmp turns that name into a folder, so the saver cannot open
	// its temporary there.
	write("keep.json.tmp/blocker", "");
	EXPECT_NE(saver->save(json, "res://keep.json", 0), OK);
	EXPECT_EQ(read("res://keep.json"), "[\"old\"]");

	// The new file cannot take the old one's place: the temporary is removed.
	write("folder.json/inside", "");
	// Reports from the earlier failures are dropped, so the count of one below belongs to this
	// save alone.
	capture.clear();
	// The target is a folder with a file in it, which a rename cannot replace, so this save fails
	// only after its temporary has been written.
	EXPECT_NE(saver->save(json, "res://folder.json", 0), OK);
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_FALSE(exists_on_disk("folder.json.tmp"));
	EXPECT_TRUE(exists_on_disk("folder.json/inside"));
}

} // namespace
