// Import files: the reading of their "remap" section, the loads they redirect to the
// imported file, the queries answered from them, the importer lookups, and the id writer.

#include "core/io/resource_importer.h"

#include "core/io/resource_uid.h"
#include "tests/core/io/resource_loader_test_helpers.h"
#include "tests/test_host/error_capture.h"

using namespace resource_loader_test;

namespace {

// Answers the importer queries from public fields, so a test can change an answer even after the
// importer has been added. The format importer is expected to ask again each time.
class TestImporter : public ResourceImporter {
	VXCLASS(TestImporter, ResourceImporter);

public:
	String name;
	std::vector<std::string> extensions;
	String save_extension;
	String resource_type;
	float priority = 1.0f;
	int32_t order = IMPORT_ORDER_DEFAULT;

	String get_importer_name() const override { return name; }
	// Adds to the list without clearing it, so the extensions of several importers can be gathered
	// in one list.
	void get_recognized_extensions(List<String> *p_extensions) const override {
		for (const std::string &extension : extensions) {
			p_extensions->push_back(String::utf8(extension.c_str()));
		}
	}
	String get_save_extension() const override { return save_extension; }
	String get_resource_type() const override { return resource_type; }
	float get_priority() const override { return priority; }
	int32_t get_import_order() const override { return order; }
};

// The build's features in these tests: the platform's, and "s3tc" and "etc2".
bool importer_test_has_feature(const String &p_feature) {
	return p_feature == "s3tc" || p_feature == "etc2";
}

class ResourceImporterTest : public ResourceLoaderTest {
protected:
	Ref<ResourceFormatImporter> importer;
	ResourceUID *uids = nullptr; // Made when the test run has no id table yet.

	void SetUp() override {
		ResourceLoaderTest::SetUp();
		// The settings access is read, changed in one member and written back, so what the base
		// fixture set up stays in force.
		OS::ProjectSettingsAccess settings = OS::get_project_settings_access();
		settings.has_custom_feature = &importer_test_has_feature;
		OS::set_project_settings_access(settings);
		// An id table that already exists is used as it is. The pointer stays null in that case,
		// which tells TearDown() not to delete a table this fixture does not own.
		if (ResourceUID::get_singleton() == nullptr) {
			uids = memnew(ResourceUID);
		}
		importer.instantiate();
		ResourceLoader::add_resource_format_loader(importer);
	}
	void TearDown() override {
		// The fixture gives up its own reference first; the loader table still holds one until the
		// base class removes the loaders. The id table is deleted after that.
		importer.unref();
		ResourceLoaderTest::TearDown(); // Removes the loaders.
		if (uids != nullptr) {
			memdelete(uids);
		}
	}
	// Importers belong to this fixture's own format importer, which is new for each test, so there
	// is no need to remove them.
	Ref<TestImporter> add_importer(const char *p_name, std::vector<std::string> p_extensions) {
		Ref<TestImporter> added;
		added.instantiate();
		added->name = p_name;
		added->extensions = std::move(p_extensions);
		importer->add_importer(added);
		return added;
	}
	// Parses text straight from memory, without an import file on disk. The source path given here
	// only serves to name the file in error messages, where ".import" is added to it.
	Error parse(const char *p_text, ResourceFormatImporter::PathAndType &r_pat, bool *r_valid = nullptr) {
		VariantParser::StreamString stream;
		stream.source = String::utf8(p_text);
		return importer->parse_path_and_type(&stream, "res://src.png", r_pat, r_valid);
	}
};

TEST_F(ResourceImporterTest, ImportFileSendsTheLoadToTheImportedFile) {
	write("icon.png.import", "[remap]\n\nimporter=\"texture\"\ntype=\"TestLeafResource\"\nuid=\"uid://b\"\n"
							 "path=\"res://.imported/icon.testres\"\nmetadata={\"size\": 4}\n");
	// The loader for this test format turns the line into the property "value", so the 9 read
	// below can only come from the imported file, not from the source path.
	write(".imported/icon.testres", "value 9\n");

	Error err = ERR_BUG;
	Ref<Resource> res = ResourceLoader::load("res://icon.png", "", ResourceFormatLoader::CACHE_MODE_IGNORE, &err);
	ASSERT_TRUE(res.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(int64_t(res->get("value")), 9);
	// The log shows the redirection: the loader was given the imported path, with the requested
	// path passed along as the original one.
	EXPECT_EQ(load_log().get(), (std::vector<std::string>{ "first:begin:res://.imported/icon.testres<res://icon.png", "first:end:res://.imported/icon.testres" }));

	EXPECT_TRUE(importer->recognize_path("res://icon.png"));
	EXPECT_TRUE(importer->is_imported("res://icon.png"));
	EXPECT_EQ(text(importer->get_internal_resource_path("res://icon.png")), "res://.imported/icon.testres");
	EXPECT_EQ(text(importer->get_resource_type("res://icon.png")), "TestLeafResource");
	EXPECT_EQ(importer->get_resource_uid("res://icon.png"), 1);
	EXPECT_EQ(int64_t(Dictionary(importer->get_resource_metadata("res://icon.png"))["size"]), 4);
	EXPECT_TRUE(importer->is_import_valid("res://icon.png"));
	EXPECT_TRUE(importer->has_uid_override());
}

TEST_F(ResourceImporterTest, ReadingStopsAtTheFirstSectionOtherThanRemap) {
	// The expected path and type also apply to failed parses: whatever was read before the error
	// stays in the result. The syntax error case, for example, keeps the type "Image" and has no
	// path.
	struct Case {
		const char *name;
		const char *text;
		Error error;
		const char *path;
		const char *type;
		bool valid;
	};
	const Case cases[] = {
		{ "pack sidecar", "[remap]\nimporter=\"texture\"\ntype=\"Image\"\npath=\"res://a.ctex\"\n", OK, "res://a.ctex", "Image", true },
		{ "keys before any header", "type=\"Image\"\npath=\"res://a.ctex\"\n[deps]\n", OK, "res://a.ctex", "Image", true },
		{ "no type, no further section", "[remap]\npath=\"res://a.ctex\"\n", OK, "res://a.ctex", "", true },
		{ "no type, then a section", "[remap]\npath=\"res://a.ctex\"\n[deps]\n", ERR_FILE_CORRUPT, "res://a.ctex", "", true },
		{ "not imported", "[remap]\nimporter=\"keep\"\ntype=\"Image\"\nvalid=false\n", OK, "", "Image", false },
		{ "first section is another", "[deps]\ntype=\"Image\"\npath=\"res://a.ctex\"\n", ERR_FILE_CORRUPT, "", "", true },
		{ "later sections are not read", "[remap]\ntype=\"Image\"\n[deps]\npath=\"res://a.ctex\"\n", ERR_FILE_CORRUPT, "", "Image", true },
		{ "feature paths: first present wins", "[remap]\ntype=\"Image\"\npath.astc=\"res://a.astc\"\npath.s3tc=\"res://a.s3tc\"\npath.etc2=\"res://a.etc2\"\npath=\"res://a.plain\"\n", OK, "res://a.s3tc", "Image", true },
		{ "plain path before features wins", "[remap]\ntype=\"Image\"\npath=\"res://a.plain\"\npath.s3tc=\"res://a.s3tc\"\n", OK, "res://a.plain", "Image", true },
		{ "syntax error", "[remap]\ntype=\"Image\"\npath=\"unterminated\n", ERR_PARSE_ERROR, "", "Image", true },
	};
	// Reaching the end of the text counts as success even with a missing type, while reaching
	// another section makes the parser check that type and path are there. With several feature
	// paths, "astc" is skipped as absent, "s3tc" is taken, and the later "etc2" and plain paths no
	// longer count.
	for (const Case &c : cases) {
		ErrorCapture capture;
		ResourceFormatImporter::PathAndType pat;
		// Starts as false so that the cases expecting true prove that the parser sets it, even
		// when the text has no "valid" key.
		bool valid = false;
		const Error err = parse(c.text, pat, &valid);
		EXPECT_EQ(err, c.error) << c.name;
		EXPECT_EQ(text(pat.path), c.path) << c.name;
		EXPECT_EQ(text(pat.type), c.type) << c.name;
		EXPECT_EQ(valid, c.valid) << c.name;
		// Only broken syntax is reported as an error message; a missing type or path gives just
		// the error code.
		if (c.error == ERR_PARSE_ERROR) {
			ASSERT_EQ(capture.count(), 1u);
			// Searching backwards from position 0 makes rfind() a test for a prefix, as the
			// message goes on with details not compared here.
			EXPECT_EQ(capture.last().error.rfind("ResourceFormatImporter::load - res://src.png.import:", 0), 0u) << capture.last().error;
		} else {
			EXPECT_EQ(capture.count(), 0u) << c.name;
		}
	}
}

TEST_F(ResourceImporterTest, OnlyAnImporterThatWritesNoFileMayLeaveThePathOut) {
	// The closing section matters: without it the text would simply end, and the missing path
	// would not be noticed.
	const char *no_path = "[remap]\nimporter=\"keep\"\ntype=\"Image\"\n[deps]\n";
	ResourceFormatImporter::PathAndType pat;
	EXPECT_EQ(parse(no_path, pat), ERR_FILE_CORRUPT); // Unknown importer.
	Ref<TestImporter> keep = add_importer("keep", { "png" });
	// An importer with a save extension writes a file, so a missing path means a damaged import
	// file. With the extension empty there is no file to name, and the same text is accepted.
	keep->save_extension = "ctex";
	EXPECT_EQ(parse(no_path, pat), ERR_FILE_CORRUPT);
	keep->save_extension = "";
	EXPECT_EQ(parse(no_path, pat), OK);
	// A fresh result, so that the importer name "keep" from the earlier parses cannot carry over
	// into this one.
	ResourceFormatImporter::PathAndType unnamed;
	EXPECT_EQ(parse("[remap]\ntype=\"Image\"\n[deps]\n", unnamed), ERR_FILE_CORRUPT); // No importer named.
}

TEST_F(ResourceImporterTest, MissingOrUnimportedSourcesGiveEmptyAnswers) {
	EXPECT_FALSE(importer->recognize_path("res://absent.png"));
	EXPECT_FALSE(importer->exists("res://absent.png"));
	Error err = OK;
	EXPECT_TRUE(importer->load("res://absent.png", "", &err).is_null());
	EXPECT_NE(err, OK);
	// -1 is the answer for a source without an id, here and for the file below that has no "uid"
	// key.
	EXPECT_EQ(importer->get_resource_uid("res://absent.png"), -1);
	EXPECT_EQ(text(importer->get_resource_type("res://absent.png")), "");
	EXPECT_EQ(importer->get_resource_metadata("res://absent.png").get_type(), Variant::NIL);
	EXPECT_FALSE(importer->is_import_valid("res://absent.png"));
	EXPECT_EQ(importer->get_import_order("res://absent.png"), 0);
	List<String> deps;
	importer->get_dependencies("res://absent.png", &deps);
	EXPECT_TRUE(deps.is_empty());
	EXPECT_TRUE(importer->handles_type("Anything"));

	// Not imported: valid=false and no path; the load fails at the resource loader.
	write("raw.wav.import", "[remap]\nimporter=\"keep\"\ntype=\"AudioStream\"\nvalid=false\n");
	EXPECT_FALSE(importer->is_import_valid("res://raw.wav"));
	EXPECT_EQ(text(importer->get_internal_resource_path("res://raw.wav")), "");
	EXPECT_EQ(importer->get_resource_uid("res://raw.wav"), -1);
	// Keeps the errors this load is expected to report out of the test output.
	ErrorCapture capture;
	EXPECT_TRUE(ResourceLoader::load("res://raw.wav", "", ResourceFormatLoader::CACHE_MODE_IGNORE, &err).is_null());
	EXPECT_NE(err, OK);
	// With silence on, a named file that is missing fails without an error code.
	write("gone.png.import", "[remap]\ntype=\"TestLeafResource\"\npath=\"res://gone.testres\"\n");
	// err is set to OK beforehand and is still OK after the failure, so in silent mode a caller
	// has to test the returned reference and cannot rely on the code.
	err = OK;
	EXPECT_TRUE(importer->load_internal("res://gone.png", &err, false, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE, true).is_null());
	EXPECT_EQ(err, OK);
}

TEST_F(ResourceImporterTest, ImportersAreFoundByNameExtensionAndType) {
	List<String> extensions;
	// An entry already in the list shows that the queries add to it and do not clear it.
	extensions.push_back("keep");
	importer->get_recognized_extensions(&extensions);
	importer->get_recognized_extensions_for_type("Image", &extensions);
	EXPECT_EQ(extensions.size(), 1); // No importers: the lists stay as they were.

	Ref<TestImporter> low = add_importer("low", { "png", "jpg" });
	low->resource_type = "TestLeafResource";
	Ref<TestImporter> high = add_importer("high", { "png", "svg" });
	high->priority = 2.0f;
	high->order = ResourceImporter::IMPORT_ORDER_SCENE;
	Ref<TestImporter> none = add_importer("none", { "obj" });
	none->priority = 0.0f;

	EXPECT_EQ(importer->get_importer_by_name("high").ptr(), high.ptr());
	EXPECT_TRUE(importer->get_importer_by_name("absent").is_null());
	// Both importers take "png", and priority 2 beats priority 1. The upper-case spelling must not
	// matter.
	EXPECT_EQ(importer->get_importer_by_extension("PNG").ptr(), high.ptr());
	EXPECT_EQ(importer->get_importer_by_extension("jpg").ptr(), low.ptr());
	EXPECT_TRUE(importer->get_importer_by_extension("obj").is_null()); // Priority 0 never wins.
	// This source has no import file, so the order comes from the importer chosen by extension,
	// which is "high".
	EXPECT_EQ(importer->get_import_order("res://model.Png"), int32_t(ResourceImporter::IMPORT_ORDER_SCENE));
	write("scene.png.import", "[remap]\nimporter=\"low\"\ntype=\"Image\"\npath=\"res://a\"\n");
	// Here the import file names "low", and that choice overrides the extension: the answer is
	// low's default order, 0, although "high" would win for "png".
	EXPECT_EQ(importer->get_import_order("res://scene.png"), 0);

	extensions.clear();
	importer->get_recognized_extensions(&extensions);
	std::vector<std::string> got;
	for (const String &e : extensions) {
		got.push_back(text(e));
	}
	// The extensions come in the order the importers were added, with the shared "png" listed
	// once. "obj" is listed although its importer has priority 0.
	EXPECT_EQ(got, (std::vector<std::string>{ "png", "jpg", "svg", "obj" }));
	extensions.clear();
	importer->get_recognized_extensions_for_type("Resource", &extensions);
	// Only "low" names a type derived from Resource, so its "png" and "jpg" are the two entries.
	// The other importers leave the type empty.
	EXPECT_EQ(extensions.size(), 2); // Only the importer of a resource type.
}

TEST_F(ResourceImporterTest, SaverWritesTheIdIntoTheImportFile) {
	Ref<ResourceFormatImporterSaver> saver;
	saver.instantiate();
	EXPECT_NE(saver->set_uid("res://absent.png", 5), OK);
	// A failed id change must not create an import file for a source that never had one.
	EXPECT_FALSE(FileAccess::exists("res://absent.png.import"));

	// The file has no "uid" key yet, so the saver has to add one. The path and the later [params]
	// section must survive the rewriting.
	write("icon.png.import", "[remap]\nimporter=\"texture\"\ntype=\"TestLeafResource\"\npath=\"res://icon.testres\"\n\n[params]\nx=1\n");
	EXPECT_EQ(saver->set_uid("res://icon.png", 5), OK);
	EXPECT_EQ(importer->get_resource_uid("res://icon.png"), 5);
	EXPECT_EQ(text(importer->get_internal_resource_path("res://icon.png")), "res://icon.testres");
	EXPECT_TRUE(FileAccess::get_file_as_string("res://icon.png.import").contains("[params]"));
}

} // namespace
