// What a script's reload does with the script cache, and reading a script's code from its
// file.

#include "tests/modules/vxscript/vxscript_cache_test_helpers.h"

#include "tests/test_host/error_capture.h"
#include "tests/test_host/print_capture.h"

using namespace vxscript_cache_test;

namespace {

class VXScriptCacheReload : public CacheTest {};

} // namespace

// Reload registers the script under its path only while that path has no script in the cache, so
// the first one to reload keeps the entry.
TEST_F(VXScriptCacheReload, AReloadingScriptDeclaresItselfUnlessThePathIsTaken) {
	Ref<VXScript> script;
	script.instantiate();
	script->set_path("res://own.vx");
	script->set_source_code("var x\n");
	ASSERT_EQ(script->reload(true), OK);
	EXPECT_EQ(VXScriptCache::find_script("res://own.vx"), script);

	// Another object with the same path does not replace the one the cache answers.
	Ref<VXScript> other;
	other.instantiate();
	// Writing the field directly gives this script the duplicate path without going through
	// set_path, so reload alone has to deal with the clash.
	other->path = "res://own.vx";
	other->set_source_code("var y\n");
	ASSERT_EQ(other->reload(true), OK);
	EXPECT_EQ(VXScriptCache::find_script("res://own.vx"), script);
}

TEST_F(VXScriptCacheReload, LoadSourceCodeReadsTheFileOrLeavesTheScriptAsItWas) {
	// The bytes C3 A9 are one two-byte UTF-8 character, and the line ends in CRLF; both must come
	// back unchanged in the source.
	write("good.vx", "var caf\xC3\xA9\r\n");
	// The byte FF can't occur anywhere in valid UTF-8, so decoding this file has to fail.
	write("bad.vx", "var \xFF\n");
	struct Case {
		const char *path;
		Error result;
		const char *source_after;
		const char *path_after; // Empty: the path is unchanged.
		const char *error;		// Empty: no report expected.
		const char *message;
	};
	const Case cases[] = {
		{ "res://good.vx", OK, "var caf\xC3\xA9\r\n", "res://good.vx", "", "" },
		{ "res://bad.vx", ERR_INVALID_DATA, "old", "", "Method/function failed. Returning: ERR_INVALID_DATA",
				"Script 'res://bad.vx' contains invalid unicode (UTF-8), so it was not loaded. Please ensure that scripts are saved in valid UTF-8 unicode." },
		{ "res://missing.vx", ERR_FILE_NOT_FOUND, "old", "", "Condition \"err\" is true. Returning: err",
				"Attempt to open script 'res://missing.vx' resulted in error 'File not found'." },
		{ "vxscript://built_in", OK, "old", "", "", "" },
		{ "", OK, "old", "", "", "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.path);
		Ref<VXScript> script;
		script.instantiate();
		// A known old source shows whether a load replaced the text: only the good.vx row expects
		// it to change.
		script->source = "old";
		const String path_before = script->path;
		ErrorCapture errors;
		PrintCapture decoding_reports;
		EXPECT_EQ(script->load_source_code(c.path), c.result);
		EXPECT_EQ(script->source, String::utf8(c.source_after));
		EXPECT_EQ(script->path, c.path_after[0] != '\0' ? String(c.path_after) : path_before);
		if (c.error[0] == '\0') {
			EXPECT_EQ(errors.count(), 0u);
			// Rows without a report stop here, because last() below needs a recorded error.
			continue;
		}
		ASSERT_EQ(errors.count(), 1u);
		EXPECT_EQ(errors.last().error, c.error);
		EXPECT_EQ(errors.last().message, c.message);
	}
}
