/*
 * Checks ConfigFile as an in-memory document, as text and as plain or encrypted files, mostly by
 * comparing encode_to_text output with exact strings. The two helpers turn engine string lists
 * into standard vectors, so comparisons cover order as well as content. A round trip fills one
 * object, writes it with encode_to_text or a save call, reads that into a second object and
 * compares the two. Where errors are expected, an ErrorCapture is set up first and the wording is
 * often checked too. Class registration is process-wide and happens in two tests, so it has to
 * tolerate being repeated.
 */
#include "core/io/config_file.h"

#include "core/io/file_access.h"

#include "core/math/vector2.h"
#include "core/object/class_db.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include "tests/core/io/temp_file_path.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Keeps the order get_sections reports; the nameless section appears as an empty string.
std::vector<std::string> config_sections(const ConfigFile &p_config) {
	List<String> sections;
	p_config.get_sections(&sections);
	std::vector<std::string> out;
	for (const String &section : sections) {
		out.push_back(text(section));
	}
	return out;
}

// Ask only for a section that exists. For a missing one get_section_keys reports an error, which
// an ErrorCapture in scope would count.
std::vector<std::string> config_keys(const ConfigFile &p_config, const String &p_section) {
	List<String> keys;
	p_config.get_section_keys(p_section, &keys);
	std::vector<std::string> out;
	for (const String &key : keys) {
		out.push_back(text(key));
	}
	return out;
}

} // namespace

TEST(ConfigFile, WritesSectionsAndKeysInTheOrderFirstSet) {
	ConfigFile config;
	config.set_value("player", "name", "Ada");
	config.set_value("player", "score", 5);
	config.set_value("", "version", 2);		 // The nameless section still comes first.
	config.set_value("player", "score", 10); // A key set again keeps its place.
	// Keys of the nameless section have no header. The other sections have a bracketed header with
	// a blank line before and after it, and no blank line precedes the first block of the text.
	EXPECT_EQ(text(config.encode_to_text()), "version=2\n\n[player]\n\nname=\"Ada\"\nscore=10\n");
	EXPECT_EQ(config_sections(config), (std::vector<std::string>{ "", "player" }));
	EXPECT_EQ(config_keys(config, "player"), (std::vector<std::string>{ "name", "score" }));

	// "z" is set before "a" and stays ahead of it, which rules out alphabetical order.
	config.set_value("z", "k", true);
	config.set_value("a", "k", false);
	EXPECT_EQ(text(config.encode_to_text()), "version=2\n\n[player]\n\nname=\"Ada\"\nscore=10\n\n[z]\n\nk=true\n\n[a]\n\nk=false\n");
}

TEST(ConfigFile, NilValuesEraseKeysAndEmptySections) {
	ConfigFile config;
	// Two keys, so that erasing "a" leaves the section standing and erasing "b" then takes the
	// section with it.
	config.set_value("s", "a", 1);
	config.set_value("s", "b", 2);
	config.set_value("s", "missing", Variant()); // No error for a missing key.
	config.set_value("nowhere", "a", Variant()); // Nor for a missing section.
	EXPECT_FALSE(config.has_section("nowhere"));
	config.set_value("s", "a", Variant());
	EXPECT_FALSE(config.has_section_key("s", "a"));
	EXPECT_TRUE(config.has_section_key("s", "b"));
	// Setting nil on the last key removes the section as well, so no empty header is left for the
	// text.
	config.set_value("s", "b", Variant());
	EXPECT_FALSE(config.has_section("s"));

	// The explicit erase follows the same rule as a nil value: the section goes with its last key.
	config.set_value("t", "a", 1);
	config.erase_section_key("t", "a");
	EXPECT_FALSE(config.has_section("t"));
	config.set_value("u", "a", 1);
	config.set_value("v", "a", 1);
	config.erase_section("u");
	EXPECT_EQ(config_sections(config), (std::vector<std::string>{ "v" }));
	config.clear();
	EXPECT_TRUE(config_sections(config).empty());
	EXPECT_EQ(text(config.encode_to_text()), "");
}

TEST(ConfigFile, GetValueFallsBackToTheDefault) {
	ConfigFile config;
	config.set_value("s", "k", Vector2(1, 2));
	// One capture spans the whole test: the three lookups that find a value or have a default must
	// leave it at zero, and the last one raises it to one.
	ErrorCapture capture;
	EXPECT_EQ(config.get_value("s", "k"), Variant(Vector2(1, 2)));
	// A missing key in an existing section, then a missing section. Both take the default.
	EXPECT_EQ(config.get_value("s", "other", 5), Variant(5));
	EXPECT_EQ(config.get_value("t", "k", "d"), Variant("d"));
	EXPECT_EQ(capture.count(), 0u);

	// The reported condition looks at the default's type, so passing nil explicitly counts as
	// giving no default.
	EXPECT_EQ(config.get_value("s", "other").get_type(), Variant::NIL);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"p_default.get_type() == Variant::NIL\" is true. Returning: Variant()");
	EXPECT_EQ(capture.last().message, "Couldn't find the given section \"s\" and key \"other\", and no default was given.");
}

TEST(ConfigFile, MissingSectionsAndKeysAreReported) {
	ConfigFile config;
	config.set_value("s", "k", 1);
	// One wrong call with the exact report it must produce. The lambdas hold config by reference,
	// so it has to outlive the table.
	struct MisuseCase {
		std::function<void()> call;
		const char *error;
		const char *message;
	};
	// The null list in the first case shows that the section is checked before the list is
	// touched. The last case needs the existing section "s", because the section check comes
	// before the key check.
	const MisuseCase cases[] = {
		{ [&] { config.get_section_keys("t", nullptr); }, "Condition \"!values.has(p_section)\" is true.", "Cannot get keys from nonexistent section \"t\"." },
		{ [&] { config.erase_section("t"); }, "Condition \"!values.has(p_section)\" is true.", "Cannot erase nonexistent section \"t\"." },
		{ [&] { config.erase_section_key("t", "k"); }, "Condition \"!values.has(p_section)\" is true.", "Cannot erase key \"k\" from nonexistent section \"t\"." },
		{ [&] { config.erase_section_key("s", "x"); }, "Condition \"!values[p_section].has(p_key)\" is true.", "Cannot erase nonexistent key \"x\" from section \"s\"." },
	};
	for (const MisuseCase &c : cases) {
		SCOPED_TRACE(c.message);
		// A fresh capture for each case, so the count of one belongs to this call alone.
		ErrorCapture capture;
		c.call();
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, c.error);
		EXPECT_EQ(capture.last().message, c.message);
	}
	ErrorCapture capture;
	// The argument array points at this variant, which must stay alive until callp returns.
	Variant section = "t";
	const Variant *args[] = { &section };
	Callable::CallError error;
	ClassDB::register_class<ConfigFile>();
	// Through callp the method takes just the section name and returns the keys as an array. A
	// missing section gives an empty array and still one report.
	EXPECT_TRUE(PackedStringArray(config.callp("get_section_keys", args, 1, error)).is_empty());
	EXPECT_EQ(capture.count(), 1u);
	// None of the failed calls above may have changed the document.
	EXPECT_EQ(config.get_value("s", "k"), Variant(1));
	EXPECT_EQ(text(config.encode_to_text()), "[s]\n\nk=1\n");
}

TEST(ConfigFile, TextReadsBackToTheSameDocument) {
	// Mixed key types and a dictionary inside an array, so nested values have to survive the text
	// form too.
	Dictionary dict;
	dict["key"] = Vector2(0.5, -3);
	dict[7] = "seven";
	Array list;
	list.push_back(1);
	list.push_back("two");
	list.push_back(dict);
	ConfigFile config;
	config.set_value("", "top", 1.5);
	// The section name holds a closing bracket, the key an equals sign and the value a quote and a
	// line break. Each would end its own part of the text early if written bare.
	config.set_value("a]b", "a=b", "quote \" and\nline");
	config.set_value("a]b", "with space", list);
	// The value has a three-byte and a four-byte UTF-8 character.
	config.set_value("a]b", "caf\xc3\xa9", String::utf8("\xe2\x82\xac \xf0\x9f\x98\x80"));
	config.set_value("plain", "name", StringName("sn"));
	// This is 2^53 + 1, the first positive integer a double can't hold. Read through a double it
	// would come back as 9007199254740992.
	config.set_value("plain", "big", int64_t(9007199254740993LL));
	// A bare semicolon would start a comment, as the parse cases below show.
	config.set_value("plain", "semi;colon", Vector<uint8_t>({ 1, 2, 3 }));
	config.set_value("ends\\", "k", 1); // Its backslash must not escape the closing bracket.
	// A backslash right before a bracket in the middle of a name: both must be read back as part
	// of the name.
	config.set_value("mid\\]dle", "k", 2);

	const String encoded = config.encode_to_text();
	// The text must contain [a\]b], with the inner bracket escaped, and quotes around keys that
	// can't stand bare.
	EXPECT_NE(text(encoded).find("[a\\]b]\n"), std::string::npos);
	EXPECT_NE(text(encoded).find("\"a=b\"="), std::string::npos);
	EXPECT_NE(text(encoded).find("\"with space\"="), std::string::npos);

	ConfigFile again;
	ASSERT_EQ(again.parse(encoded), OK);
	EXPECT_EQ(config_sections(again), config_sections(config));
	// Lists every section set above. Add a new section here too, or its keys and values go
	// unchecked.
	for (const String &section : { String(""), String("a]b"), String("plain"), String("ends\\"), String("mid\\]dle") }) {
		EXPECT_EQ(config_keys(again, section), config_keys(config, section));
		for (const std::string &key : config_keys(config, section)) {
			SCOPED_TRACE(key);
			// Without a default, a key lost in parsing gives nil here and fails the comparison.
			EXPECT_EQ(again.get_value(section, String::utf8(key.c_str())), config.get_value(section, String::utf8(key.c_str())));
		}
	}
	// Encoding again also covers the written form, which comparing values alone might not.
	EXPECT_EQ(text(again.encode_to_text()), text(encoded));
}

TEST(ConfigFile, ParseMergesSkipsCommentsAndReportsErrors) {
	struct ParseCase {
		const char *source;
		const char *result; // encode_to_text afterwards
	};
	// Assigning null erases "a", an empty tag returns to the nameless section so "c" joins "a" and
	// "b", and a line without a key changes nothing. In the last case the writer puts a space
	// between the final backslash and the bracket, so the bracket isn't escaped; reading strips
	// that space, as it does in "[ spaced ]".
	const ParseCase cases[] = {
		// Merged into a = 2, b = 3 in the nameless section.
		{ "a=1", "a=1\nb=3\n" },
		{ "; comment\n\n  a = 4 ; trailing\n[s] ; after a tag\nk=\"v\"\n", "a=4\nb=3\n\n[s]\n\nk=\"v\"\n" },
		{ "a=null", "b=3\n" },
		{ "[ spaced ]\n\"quoted key\"=1\n", "a=2\nb=3\n\n[spaced]\n\n\"quoted key\"=1\n" },
		{ "[]\nc=1\n", "a=2\nb=3\nc=1\n" },
		{ "=5\n", "a=2\nb=3\n" },
		// Control characters are stripped from a section name's ends, which can leave a backslash last.
		{ "[x\\\x14]\nk=1\n", "a=2\nb=3\n\n[x\\ ]\n\nk=1\n" },
	};
	for (const ParseCase &c : cases) {
		SCOPED_TRACE(c.source);
		// Each case starts from a new document, so no result depends on the case before.
		ConfigFile config;
		config.set_value("", "a", 2);
		config.set_value("", "b", 3);
		EXPECT_EQ(config.parse(c.source), OK);
		EXPECT_EQ(text(config.encode_to_text()), c.result);
	}

	ConfigFile config;
	ErrorCapture capture;
	// The value on the third line never closes. Assignments take effect as they are read, so "a"
	// stays although the parse fails.
	const Error err = config.parse("[s]\na=1\nb=Vector2(1,\n");
	EXPECT_EQ(err, ERR_PARSE_ERROR);
	ASSERT_EQ(capture.count(), 1u);
	// Searching backwards from position 0 makes this a starts-with test; the rest of the wording
	// is left open. The number fits the line breaks read so far: three here, none for the unclosed
	// tag below.
	EXPECT_EQ(capture.last().error.rfind("ConfigFile parse error at <string>:3: ", 0), 0u) << capture.last().error;
	EXPECT_EQ(text(config.encode_to_text()), "[s]\n\na=1\n");

	capture.clear();
	EXPECT_NE(config.parse("[unclosed"), OK);
	EXPECT_EQ(capture.last().error, "ConfigFile parse error at <string>:0: Unexpected EOF while parsing simple tag.");
}

TEST(ConfigFile, SavesAndLoadsFiles) {
	TempFilePath temp("settings.cfg");
	ConfigFile config;
	config.set_value("", "version", 2);
	String long_text; // Longer than one read of the file stream, with multi-byte characters.
	// Each round adds a two-byte and a three-byte character, 5000 bytes in all, so a read that
	// stops at a fixed size can split a character.
	for (int32_t i = 0; i < 1000; i++) {
		long_text += String::utf8("\xc3\xa9\xe2\x82\xac");
	}
	config.set_value("player", String::utf8("n\xc3\xa4me"), long_text);
	config.set_value("player", "score", 10);
	ASSERT_EQ(config.save(temp.path), OK);
	EXPECT_EQ(text(FileAccess::get_file_as_string(temp.path)), text(config.encode_to_text()));

	ConfigFile loaded;
	// Set before loading to show that load merges. The nameless section arrives later and still
	// takes first place.
	loaded.set_value("other", "kept", true);
	ASSERT_EQ(loaded.load(temp.path), OK);
	EXPECT_EQ(config_sections(loaded), (std::vector<std::string>{ "", "other", "player" }));
	// Comparing inside EXPECT_TRUE keeps a failure from printing the whole long text.
	EXPECT_TRUE(loaded.get_value("player", String::utf8("n\xc3\xa4me")) == Variant(long_text));
	loaded.erase_section("other");
	EXPECT_TRUE(loaded.encode_to_text() == config.encode_to_text());

	// Files edited elsewhere: a byte-order mark and carriage returns.
	{
		// The block drops this reference, and the open file with it, before load reads the same
		// path.
		Ref<FileAccess> file = FileAccess::open(temp.path, FileAccess::WRITE);
		ASSERT_TRUE(file.is_valid());
		file->store_string(String::utf8("\xef\xbb\xbf[s]\r\nk=\"a\"\r\n"));
	}
	ConfigFile edited;
	ASSERT_EQ(edited.load(temp.path), OK);
	EXPECT_EQ(text(edited.encode_to_text()), "[s]\n\nk=\"a\"\n");
}

TEST(ConfigFile, FileErrorsAreReturnedAndKeepTheContent) {
	TempFilePath temp("broken.cfg");
	ConfigFile config;
	config.set_value("s", "k", 1);
	const String missing = temp.path + "_missing";
	EXPECT_EQ(config.load(missing), ERR_FILE_NOT_FOUND);
	// The exact code is left open; what matters is that saving fails and the document stays as it
	// was.
	EXPECT_NE(config.save(temp.path + "_no_such_folder/x.cfg"), OK);
	EXPECT_EQ(text(config.encode_to_text()), "[s]\n\nk=1\n");

	{
		Ref<FileAccess> file = FileAccess::open(temp.path, FileAccess::WRITE);
		ASSERT_TRUE(file.is_valid());
		// "k" is complete before the broken third line, so it is merged and stays next to the old
		// section.
		file->store_string("[t]\nk=2\nbad=Vector2(\n");
	}
	// Created after the missing-file calls, so the count covers only the parse.
	ErrorCapture capture;
	EXPECT_EQ(config.load(temp.path), ERR_PARSE_ERROR);
	ASSERT_EQ(capture.count(), 1u);
	// The file's path takes the place of <string> in the message.
	EXPECT_EQ(capture.last().error.rfind(text("ConfigFile parse error at " + temp.path + ":"), 0), 0u) << capture.last().error;
	EXPECT_EQ(text(config.encode_to_text()), "[s]\n\nk=1\n\n[t]\n\nk=2\n");
}

TEST(ConfigFile, EncryptedFilesRoundTripWithTheirKeyOrPassword) {
	ConfigFile config;
	config.set_value("player", "name", "Ada");
	config.set_value("player", "score", 10);
	Vector<uint8_t> key;
	// Thirty-two different bytes: 1, 8, 15 and so on up to 218, which still fits in a byte.
	for (int32_t i = 0; i < 32; i++) {
		key.push_back(uint8_t(i * 7 + 1));
	}
	Vector<uint8_t> other_key = key;
	// One changed byte is enough for a wrong key: 1 becomes 254.
	other_key.write[0] ^= 0xff;

	TempFilePath keyed("keyed.cfg");
	ASSERT_EQ(config.save_encrypted(keyed.path, key), OK);
	// The file holds no plain text.
	const Vector<uint8_t> stored = FileAccess::get_file_as_bytes(keyed.path);
	// Built with an explicit size, because encrypted data can hold zero bytes that would otherwise
	// end the string early.
	const std::string stored_bytes(reinterpret_cast<const char *>(stored.ptr()), size_t(stored.size()));
	EXPECT_EQ(stored_bytes.find("Ada"), std::string::npos);
	ConfigFile loaded;
	ASSERT_EQ(loaded.load_encrypted(keyed.path, key), OK);
	EXPECT_TRUE(loaded.encode_to_text() == config.encode_to_text());

	TempFilePath passworded("passworded.cfg");
	ASSERT_EQ(config.save_encrypted_pass(passworded.path, "secret"), OK);
	ConfigFile from_password;
	ASSERT_EQ(from_password.load_encrypted_pass(passworded.path, "secret"), OK);
	EXPECT_TRUE(from_password.encode_to_text() == config.encode_to_text());

	// A wrong key or password fails and reads nothing.
	ErrorCapture capture;
	// One object takes all three failures, so the empty text at the end speaks for each of them.
	ConfigFile wrong;
	EXPECT_EQ(wrong.load_encrypted(keyed.path, other_key), ERR_FILE_CORRUPT);
	EXPECT_EQ(wrong.load_encrypted_pass(passworded.path, "not the secret"), ERR_FILE_CORRUPT);
	EXPECT_EQ(wrong.load_encrypted(keyed.path + "_missing", key), ERR_FILE_NOT_FOUND);
	EXPECT_TRUE(wrong.encode_to_text().is_empty());

	// A key of the wrong length is refused before the file is opened, so the file survives.
	const Vector<uint8_t> before = FileAccess::get_file_as_bytes(keyed.path);
	EXPECT_EQ(config.save_encrypted(keyed.path, Vector<uint8_t>({ 1, 2, 3 })), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(FileAccess::get_file_as_bytes(keyed.path) == before);
}

TEST(ConfigFile, ScriptsReachItThroughTheClassDatabase) {
	ClassDB::register_class<ConfigFile>();
	List<MethodInfo> methods;
	ClassDB::get_method_list("ConfigFile", &methods, true);
	std::vector<std::string> names;
	for (const MethodInfo &method : methods) {
		names.push_back(text(method.name));
	}
	// Only the class's own methods, in the order they are listed. A newly bound method needs an
	// entry at its place here.
	const std::vector<std::string> expected = { "set_value", "get_value", "has_section", "has_section_key",
		"get_sections", "get_section_keys", "erase_section", "erase_section_key", "load", "parse", "save",
		"encode_to_text", "load_encrypted", "load_encrypted_pass", "save_encrypted", "save_encrypted_pass", "clear" };
	EXPECT_EQ(names, expected);

	Ref<ConfigFile> config(Object::cast_to<ConfigFile>(ClassDB::instantiate("ConfigFile")));
	ASSERT_TRUE(config.is_valid());
	Variant source = "[s]\nk=1\n";
	const Variant *parse_args[] = { &source };
	Callable::CallError error;
	EXPECT_EQ(int64_t(config->callp("parse", parse_args, 1, error)), int64_t(OK));
	Variant section = "s";
	Variant key = "k";
	Variant fallback = 9;
	// The array holds addresses, so changing "key" below changes the next call without rebuilding
	// it. An argument count of 2 leaves the fallback out.
	const Variant *get_args[] = { &section, &key, &fallback };
	EXPECT_EQ(config->callp("get_value", get_args, 2, error), Variant(1)); // The default is optional.
	key = "other";
	EXPECT_EQ(config->callp("get_value", get_args, 3, error), Variant(9));
	EXPECT_EQ(PackedStringArray(config->callp("get_sections", nullptr, 0, error)), PackedStringArray({ String("s") }));
}
