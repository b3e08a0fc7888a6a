// Scripts as resources: the loader goes through the script cache under the requested path,
// loads broken scripts with a report, rereads only when the resource cache is bypassed; the
// saver writes exactly the source text and refuses what is not a script.

#include "tests/modules/vxscript/vxscript_cache_test_helpers.h"

#include "modules/vxscript/vxscript_resource_format.h"
#include "modules/vxscript/vxscript_tokenizer_buffer.h"

#include "core/io/json.h"
#include "tests/test_host/error_capture.h"

using namespace vxscript_cache_test;

namespace {

// Each test gets a fresh loader and saver on top of the folder and cache helpers of the base
// fixture, whose set-up has to be called by hand because this one overrides it.
class VXScriptResourceFormat : public CacheTest {
protected:
	Ref<ResourceFormatLoaderVXScript> loader;
	Ref<ResourceFormatSaverVXScript> saver;

	void SetUp() override {
		CacheTest::SetUp();
		loader.instantiate();
		saver.instantiate();
	}
};

} // namespace

TEST_F(VXScriptResourceFormat, LoadsTheRequestedPathEvenWhenTheCompiledFormIsRead) {
	const Vector<uint8_t> bytes = VXScriptTokenizerBuffer::parse_code_string("var x = 1\n", VXScriptTokenizerBuffer::COMPRESS_NONE);
	// The length is passed explicitly because the compiled form is binary and a zero byte would
	// otherwise end the string early.
	write("a.vxc", std::string(reinterpret_cast<const char *>(bytes.ptr()), size_t(bytes.size())));
	write("a.vx.remap", "[remap]\npath=\"res://a.vxc\"\n");

	Error err = FAILED;
	// The first argument is the file to read, the second the path that was asked for. The script
	// takes its identity from the second, so the cache knows it as a.vx and has no second entry
	// under a.vxc.
	const Ref<Resource> loaded = loader->load("res://a.vxc", "res://a.vx", &err);
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(loaded->get_path(), "res://a.vx");
	EXPECT_EQ(VXScriptCache::find_script("res://a.vx"), loaded);
	EXPECT_TRUE(VXScriptCache::find_script("res://a.vxc").is_null());
}

TEST_F(VXScriptResourceFormat, AScriptThatFailsToCompileStillLoadsWithAReport) {
	write("broken.vx", "extends Object\nfunc (:\n");
	ErrorCapture errors;
	// Starting from FAILED proves that the loader itself writes OK.
	Error err = FAILED;
	const Ref<VXScript> loaded = loader->load("res://broken.vx", "res://broken.vx", &err);
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_FALSE(loaded->is_valid());
	// The parser may report more than one error, so only the end of the list is fixed: the last
	// report is the loader's summary and the one before it a parse error.
	ASSERT_GE(errors.count(), 2u);
	const CapturedReport parse = errors.reports()[errors.count() - 2];
	EXPECT_EQ(parse.file, "res://broken.vx");
	EXPECT_EQ(parse.line, 2);
	EXPECT_EQ(parse.type, REPORT_SCRIPT_ERROR);
	EXPECT_EQ(errors.last().error, "Failed to load script \"res://broken.vx\" with error \"Parse error\".");
	EXPECT_TRUE(errors.last().editor_notify);

	// A script that cannot be made at all fails the load, with the cache's error.
	errors.clear();
	EXPECT_TRUE(loader->load("res://missing.vx", "res://missing.vx", &err).is_null());
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
}

TEST_F(VXScriptResourceFormat, OnlyTheModesThatBypassTheResourceCacheRereadTheFile) {
	write("a.vx", "var one\n");
	const Ref<VXScript> first = loader->load("res://a.vx", "res://a.vx");
	// From here on the file and the loaded script differ, so the source text shows whether a load
	// went back to the file.
	write("a.vx", "var two\n");

	struct Case {
		ResourceFormatLoader::CacheMode mode;
		bool rereads;
	};
	const Case cases[] = {
		{ ResourceFormatLoader::CACHE_MODE_REUSE, false },
		{ ResourceFormatLoader::CACHE_MODE_REPLACE, false },
		{ ResourceFormatLoader::CACHE_MODE_REPLACE_DEEP, false },
		{ ResourceFormatLoader::CACHE_MODE_IGNORE, true },
		{ ResourceFormatLoader::CACHE_MODE_IGNORE_DEEP, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(int(c.mode));
		// Puts the old text back before each mode. Without it the text left by CACHE_MODE_IGNORE
		// would already be "var two", and CACHE_MODE_IGNORE_DEEP would pass without rereading.
		first->set_source_code("var one\n");
		const int32_t before = compiles("res://a.vx");
		// Each mode returns the same object: a reread renews the existing script in place, with
		// one more compile, instead of making a second script for the path.
		EXPECT_EQ(loader->load("res://a.vx", "res://a.vx", nullptr, false, nullptr, c.mode), first);
		EXPECT_EQ(first->get_source_code(), c.rereads ? "var two\n" : "var one\n");
		EXPECT_EQ(compiles("res://a.vx") - before, c.rereads ? 1 : 0);
	}
}

TEST_F(VXScriptResourceFormat, ResourceTypeGoesByTheExtensionInAnyCase) {
	const struct {
		const char *path;
		const char *type;
	} cases[] = {
		{ "res://a.vx", "VXScript" },
		{ "res://a.VXC", "VXScript" },
		{ "res://a.vxs", "" },
		{ "res://vx", "" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(loader->get_resource_type(c.path), c.type) << c.path;
	}
}

TEST_F(VXScriptResourceFormat, ScriptsReportNoDependencies) {
	write("a.vx", "extends \"res://base.vx\"\nconst B = preload(\"res://b.vx\")\n");
	List<String> dependencies;
	// An entry placed beforehand shows that the loader neither clears the list nor adds the base
	// and the preload named in the source.
	dependencies.push_back("kept");
	loader->get_dependencies("res://a.vx", &dependencies);
	ASSERT_EQ(dependencies.size(), 1);
	EXPECT_EQ(dependencies.front()->get(), "kept");

	ErrorCapture errors;
	// The file is still opened, so a missing one is reported even though no dependency would be
	// listed.
	loader->get_dependencies("res://missing.vx", &dependencies);
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Condition \"file.is_null()\" is true.");
	EXPECT_EQ(errors.last().message, "Cannot open file 'res://missing.vx'.");
}

TEST_F(VXScriptResourceFormat, SavesExactlyTheSourceText) {
	Ref<VXScript> script;
	script.instantiate();
	// Any change on the way to disk would show here: the text has a two-byte and a three-byte
	// UTF-8 character, a CRLF line end and no final newline.
	const String source = String::utf8("var caf\xC3\xA9 = \"\xE2\x82\xAC\"\r\n\tpass");
	script->set_source_code(source);
	ASSERT_EQ(saver->save(script, "res://saved.vx"), OK);
	EXPECT_EQ(read("saved.vx"), std::string(source.utf8().get_data()));
	EXPECT_FALSE(exists("saved.vx.tmp"));

	// Saving an empty script over the earlier file must cut it to zero length, not skip the write
	// and leave the old text.
	Ref<VXScript> empty;
	empty.instantiate();
	ASSERT_EQ(saver->save(empty, "res://saved.vx"), OK);
	EXPECT_TRUE(exists("saved.vx"));
	EXPECT_EQ(read("saved.vx"), "");

	List<String> extensions;
	saver->get_recognized_extensions(script, &extensions);
	// The JSON resource adds nothing, so the list still holds the single "vx" from the script.
	saver->get_recognized_extensions(Ref<JSON>(memnew(JSON)), &extensions);
	ASSERT_EQ(extensions.size(), 1);
	EXPECT_EQ(extensions.front()->get(), "vx");
}

TEST_F(VXScriptResourceFormat, RefusesWhatItCannotSave) {
	ErrorCapture errors;
	const Ref<JSON> json(memnew(JSON));
	EXPECT_FALSE(saver->recognize(json));
	EXPECT_EQ(saver->save(json, "res://json.vx"), ERR_INVALID_PARAMETER);
	EXPECT_FALSE(exists("json.vx"));
	// The one report comes from save; recognize turns the resource down silently.
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Condition \"sqscr.is_null()\" is true. Returning: ERR_INVALID_PARAMETER");

	errors.clear();
	Ref<VXScript> script;
	script.instantiate();
	script->set_source_code("var x\n");
	const Error err = saver->save(script, "res://no_such_folder/a.vx");
	// Only failure is required, not a particular code, since the saver passes on whatever error
	// opening the file gave.
	EXPECT_NE(err, OK);
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Condition \"err\" is true. Returning: err");
	EXPECT_EQ(errors.last().message, "Cannot save VXScript file 'res://no_such_folder/a.vx'.");
}
