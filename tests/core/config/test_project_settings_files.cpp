// The two project file forms: what the saver writes, byte for byte where the form is fixed,
// what the loaders read back, how they fail, and that a failed save keeps the old file.

#include "core/config/project_settings.h"

#include "core/io/marshalls.h"
#include "core/variant/vformat.h"
#include "tests/core/config/project_settings_test_helpers.h"
#include "tests/core/io/dir_access_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <string>

using namespace project_settings_test_helpers;

namespace {

// The text ends right after the version line, with no blank line, so each expectation adds what
// follows: "\n" for a save with nothing to write, or the custom_features line when features are
// passed.
const std::string FILES_TEXT_HEADER = "; Engine configuration file.\n"
									  "; It's best edited using the editor UI and not directly,\n"
									  "; since the parameters that go here are not all obvious.\n"
									  ";\n"
									  "; Format:\n"
									  ";   [section] ; section goes between []\n"
									  ";   param=value ; assign values to parameters\n"
									  "\n"
									  "config_version=5\n";

// A project folder in a scratch folder, loaded by the search as start-up would.
class FilesFixture : public ::testing::Test {
protected:
	ScratchFolder folder;
	SettingsSlot settings;
	std::unique_ptr<WithExecutablePath> exe_path;

	void SetUp() override {
		// Nothing creates the folder "no", so the search finds no pack beside the executable and
		// moves on to the project folder.
		exe_path = std::make_unique<WithExecutablePath>(folder.at("no/run.exe"));
		settings.fresh();
	}
	void TearDown() override {
		// Torn down in the reverse order of SetUp, so the store is gone before the real executable
		// path comes back.
		settings.reset();
		exe_path.reset();
	}

	String project(const char *p_name) const { return folder.at(p_name); }

	// A fresh store that loads the folder's project file; the search's result.
	Error reload() {
		// Drops whatever the test set before, so a value seen after a reload can only come from a
		// file or a default.
		settings.fresh();
		// The empty second argument means no main pack, false keeps the search from climbing to
		// parent folders, and true ignores override files.
		return settings->setup_project(folder.path(), "", false, true);
	}
	Variant value(const char *p_name) { return settings->get_setting_with_override(p_name); }
};

} // namespace

TEST_F(FilesFixture, TheTextFormWritesItsFixedLayoutAndReadsBack) {
	// The keys are set out of order on purpose. In the file the key without a section comes first
	// and alpha comes before zeta, yet inside alpha "with space" stays ahead of list, as they were
	// set.
	settings->set("zeta/key", 1);
	settings->set("alpha/with space", "x");
	settings->set("bare", Vector3(1, 2, 3));
	Array list;
	list.push_back(1.5);
	list.push_back("two");
	settings->set("alpha/list", list);
	Vector<String> features;
	// Spaces around a feature and quotes inside it are dropped on saving, so " web " and
	// "mo\"bile" are written as "web,mobile".
	features.push_back(" web ");
	features.push_back("mo\"bile");
	const String path = project("project.vexon");
	ASSERT_EQ(settings->save_custom(path, HashMap<String, Variant>(), features), OK);

	const std::string text = read_test_file(path);
	EXPECT_EQ(text, FILES_TEXT_HEADER + "custom_features=\"web,mobile\"\n\n"
										"bare=Vector3(1, 2, 3)\n\n"
										"[alpha]\n\n"
										"\"with space\"=\"x\"\n"
										"list=[1.5, \"two\"]\n\n"
										"[zeta]\n\n"
										"key=1\n");
	// The save goes through a sibling ending in ".tmp", which must be gone once it succeeds.
	EXPECT_FALSE(test_path_exists(path + ".tmp"));

	ASSERT_EQ(reload(), OK);
	EXPECT_EQ(value("zeta/key"), Variant(1));
	EXPECT_EQ(value("alpha/with space"), Variant("x"));
	EXPECT_EQ(value("bare"), Variant(Vector3(1, 2, 3)));
	EXPECT_EQ(value("alpha/list"), Variant(list));
	// Read back from text, the features are an ordinary setting.
	EXPECT_EQ(value("custom_features"), Variant("web,mobile"));
	// The text form carries the features only as a plain value. Unlike the binary form, loading it
	// registers none of them as a custom feature.
	EXPECT_FALSE(settings->has_custom_feature("web"));
}

TEST_F(FilesFixture, TheBinaryFormRoundTripsAndCarriesTheFeatures) {
	settings->set("zeta/key", 1);
	Dictionary nested;
	nested["a"] = PackedInt32Array({ 1, 2 });
	settings->set("alpha/nested", nested);
	Vector<String> features;
	features.push_back("web");
	features.push_back("mobile");
	const String path = project("project.binary");
	ASSERT_EQ(settings->save_custom(path, HashMap<String, Variant>(), features), OK);
	const std::string bytes = read_test_file(path);
	// Eight bytes are the smallest binary file: the four letters of the magic and a 32-bit count.
	ASSERT_GE(bytes.size(), 8u);
	EXPECT_EQ(bytes.substr(0, 4), "ECFG");
	// The features come first, counted with the settings.
	EXPECT_EQ(bytes.substr(12, 16), "_custom_features");

	// Only the binary file exists in the folder, so these values cannot have come from the text
	// loader.
	ASSERT_EQ(reload(), OK);
	EXPECT_EQ(value("zeta/key"), Variant(1));
	EXPECT_EQ(value("alpha/nested"), Variant(nested));
	EXPECT_TRUE(settings->has_custom_feature("web"));
	EXPECT_TRUE(settings->has_custom_feature("mobile"));
}

TEST_F(FilesFixture, AMergingSaveWritesOnlyWhatDiffersFromTheDefaults) {
	const String text_path = project("project.vexon");
	const String binary_path = project("project.binary");
	ASSERT_EQ(settings->save_custom(text_path), OK);
	ASSERT_EQ(settings->save_custom(binary_path), OK);
	// With nothing changed there is nothing to write, and only the blank line after the version is
	// left.
	EXPECT_EQ(read_test_file(text_path), FILES_TEXT_HEADER + "\n");
	// The length 8 must be passed, because a std::string built from the literal alone would stop
	// at the first zero byte and hold just "ECFG".
	EXPECT_EQ(read_test_file(binary_path), std::string("ECFG\0\0\0\0", 8));

	settings->set("application/config/name", "Changed");
	// Going back to the revert value makes the setting equal to its default again, so
	// application/config/name must not appear in the file although it was touched.
	settings->set("application/config/name", settings->property_get_revert("application/config/name"));
	settings->set("custom/late", 2);
	settings->set("custom/early", 1);
	// Order 0 puts late ahead of early, although early would come first by name.
	settings->set_order("custom/late", 0);
	ASSERT_EQ(settings->save_custom(text_path), OK);
	EXPECT_EQ(read_test_file(text_path), FILES_TEXT_HEADER + "\n[custom]\n\nlate=2\nearly=1\n");
}

TEST_F(FilesFixture, SavingRefusesBadPathsAndKeepsTheOldFileWhenItFails) {
	ErrorCapture errors;
	EXPECT_EQ(settings->save_custom(""), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(has_report(errors, "Project settings save path cannot be empty."));
	EXPECT_EQ(settings->save_custom(project("settings.ini")), ERR_FILE_UNRECOGNIZED);
	EXPECT_TRUE(has_report(errors, "Unknown config file format: '" + project("settings.ini") + "'."));
	// The folder "missing" does not exist, so the file cannot be opened. The exact code is left
	// open and only the report is fixed.
	EXPECT_NE(settings->save_custom(project("missing/project.vexon")), OK);
	EXPECT_TRUE(has_report(errors, "Couldn't save project.vexon - " + project("missing/project.vexon") + "."));

	// "override.cfg" is text whatever its ending says.
	ASSERT_EQ(settings->save_custom(project("override.cfg")), OK);
	EXPECT_EQ(read_test_file(project("override.cfg")), FILES_TEXT_HEADER + "\n");

	// A value nested past the encoder's depth fails the binary save after the file began.
	Array loop;
	// The array now contains itself, so encoding it would descend without end if the encoder had
	// no depth limit.
	loop.push_back(loop);
	write_test_file(project("project.binary"), "previous");
	HashMap<String, Variant> custom;
	// Passed as a custom value for this save alone, so the store itself never holds the looping
	// array.
	custom["bad/value"] = loop;
	errors.clear();
	EXPECT_EQ(settings->save_custom(project("project.binary"), custom), ERR_INVALID_DATA);
	EXPECT_TRUE(has_report(errors, "Error when trying to encode Variant."));
	// The new content goes to the temporary file first, so a failure halfway leaves the old bytes
	// untouched.
	EXPECT_EQ(read_test_file(project("project.binary")), "previous");
	EXPECT_FALSE(test_path_exists(project("project.binary") + ".tmp"));
	// Breaks the cycle, since an array that refers to itself would otherwise stay alive after the
	// test.
	loop.clear();

	// A target that cannot be replaced fails at the rename, with the temporary gone.
	make_test_dir(project("taken/project.vexon/inside"));
	errors.clear();
	EXPECT_NE(settings->save_custom(project("taken/project.vexon")), OK);
	EXPECT_TRUE(has_report(errors, "Couldn't save project.vexon - " + project("taken/project.vexon") + "."));
	// The target is a folder with something in it, which a file cannot replace, and the failed
	// save must leave its content alone.
	EXPECT_TRUE(test_path_exists(project("taken/project.vexon/inside")));
	EXPECT_FALSE(test_path_exists(project("taken/project.vexon.tmp")));
}

TEST_F(FilesFixture, TheTextLoaderReportsWhatItCannotRead) {
	struct Case {
		const char *name;
		std::string text;
		Error expected;
		// "%s" stands for the path of the project file and is filled in by the loop, as the
		// scratch folder differs from run to run.
		const char *message; // Empty: no report.
	};
	const Case cases[] = {
		{ "newer version", "config_version=6\n", ERR_FILE_CANT_OPEN,
				"Can't open project at '%s', its `config_version` (6) is from a more recent and incompatible version of the engine. Expected config version: 5." },
		{ "syntax error", "[a]\nok=1\nbad=[1,\n", ERR_PARSE_ERROR, "Error parsing '%s' at line 3: " },
		{ "version inside a section", "[a]\nconfig_version=9\n", OK, "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		write_test_file(project("project.vexon"), c.text);
		// Made anew for each case, so the count of zero below speaks for this case alone.
		ErrorCapture errors;
		EXPECT_EQ(reload(), c.expected);
		if (*c.message == 0) {
			EXPECT_EQ(errors.count(), 0u);
			continue;
		}
		const std::string expected = ps_std(String(c.message).replace("%s", project("project.vexon")));
		bool found = false;
		for (const CapturedReport &report : errors.reports()) {
			found |= report.message.rfind(expected, 0) == 0;
		}
		EXPECT_TRUE(found) << expected;

		// A second report comes from the caller of the loader and carries the same error code that
		// the search returns.
		EXPECT_TRUE(has_report(errors, vformat("Couldn't load file '%s', error code %d.", project("project.vexon"), c.expected)));
	}
	EXPECT_EQ(value("a/config_version"), Variant(9));

	// A file without a version is an old one: its input actions are wrapped.
	write_test_file(project("project.vexon"), "[input]\njump=[1]\n");
	ASSERT_EQ(reload(), OK);
	// The bare list [1] becomes the "events" entry of a dictionary, and a "deadzone" of 0.5 is
	// added beside it.
	const Dictionary action = value("input/jump");
	EXPECT_EQ(action["deadzone"], Variant(0.5));
	EXPECT_EQ(action["events"].operator Array().size(), 1);
}

TEST_F(FilesFixture, TheBinaryLoaderChecksEveryLengthAndFallsBackToText) {
	// This text project lies next to each binary file below, so reading "text" proves that the
	// binary was given up.
	write_test_file(project("project.vexon"), "[test]\nsource=\"text\"\n");
	// Lays out one record as the loader expects it: name length, name, value length, value, with
	// both lengths in 32 bits.
	auto entry = [](const std::string &p_name, const std::string &p_value) {
		std::string bytes;
		auto put_32 = [&bytes](uint32_t p_word) {
			for (int i = 0; i < 4; i++) {
				// The lowest byte goes first, so the 11 letters of "test/source" give 0b 00 00 00.
				bytes.push_back(char(p_word >> (8 * i)));
			}
		};
		put_32(uint32_t(p_name.size()));
		bytes += p_name;
		put_32(uint32_t(p_value.size()));
		bytes += p_value;
		return bytes;
	};
	int32_t length = 0;
	// The first call has no buffer and only measures the length, and the second fills a string of
	// that size.
	ASSERT_EQ(encode_variant(Variant("binary"), nullptr, length), OK);
	std::string good(size_t(length), '\0');
	ASSERT_EQ(encode_variant(Variant("binary"), reinterpret_cast<uint8_t *>(good.data()), length), OK);
	const std::string count_1 = std::string("\1\0\0\0", 4);
	const std::string count_2 = std::string("\2\0\0\0", 4);

	struct Case {
		const char *name;
		std::string bytes;
		const char *source; // What "test/source" reads afterwards.
		const char *message;
	};
	// A bad value is skipped alone, since its length still tells where the next entry starts, but
	// a length or count that leaves the file rejects it whole. For "value past the end", entry()
	// gives 4 + 11 + 4 bytes, the first 15 are kept and a huge value length follows. For "count
	// past the end", entry 0 is whole but entry 1 is not there, and the text file wins.
	const Case cases[] = {
		{ "empty", std::string("ECFG\0\0\0\0", 8), nullptr, "" },
		{ "good", "ECFG" + count_1 + entry("test/source", good), "binary", "" },
		{ "bad magic", "ECFH" + count_1 + entry("test/source", good), "text", "Corrupted header in binary project.binary (not ECFG)." },
		{ "undecodable value skipped", "ECFG" + count_2 + entry("test/broken", "\xff\xff\xff\x7f") + entry("test/source", good), "binary",
				"Error decoding property: 'test/broken'." },
		{ "name past the end", "ECFG" + count_1 + std::string("\xff\xff\xff\x0f", 4) + "test", "text",
				"Corrupted binary project file '%s': entry 0 runs past the end of the file." },
		{ "value past the end", "ECFG" + count_1 + entry("test/source", "").substr(0, 15) + std::string("\xff\xff\xff\xff", 4), "text",
				"Corrupted binary project file '%s': the value of 'test/source' runs past the end of the file." },
		{ "count past the end", "ECFG" + count_2 + entry("test/source", good), "text",
				"Corrupted binary project file '%s': entry 1 runs past the end of the file." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		write_test_file(project("project.binary"), c.bytes);
		ErrorCapture errors;
		// The search succeeds in each case, because either the binary file or the text file beside
		// it loads.
		EXPECT_EQ(reload(), OK);
		// A binary file with no entries is still valid, so the text file is not read and the
		// setting stays absent.
		if (c.source == nullptr) {
			EXPECT_FALSE(settings->has_setting("test/source"));
		} else {
			EXPECT_EQ(value("test/source"), Variant(c.source));
		}
		if (*c.message == 0) {
			EXPECT_EQ(errors.count(), 0u);
		} else {
			EXPECT_TRUE(has_report(errors, String(c.message).replace("%s", project("project.binary"))));
		}
	}
}
