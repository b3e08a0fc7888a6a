// Tests of the catalogue loader on files the tests write: ".po" text with headers, contexts,
// plurals, fuzzy entries and continued strings; every failure with its message and line;
// ".mo" files in both byte orders; and damaged ".mo" files whose tables point outside the
// file, which must fail cleanly with ERR_FILE_CORRUPT.

#include "core/io/translation_loader_po.h"

#include "core/io/marshalls.h"
#include "core/variant/vformat.h"

#include "tests/core/io/temp_file_path.h"
#include "tests/core/string/translation_test_helpers.h"

#include <string>
#include <vector>

namespace {

const char *const PO_HEADER = "msgid \"\"\n"
							  "msgstr \"\"\n"
							  "\"Language: fr\\n\"\n"
							  "\"Plural-Forms: nplurals=2; plural=(n > 1);\\n\"\n";

// Puts the content on disk for as long as the object lives. The file handle is local to the
// constructor, so the file is closed before a loader opens it, and writing by length keeps the
// zero bytes of a binary image.
struct PoFile {
	TempFilePath file;
	explicit PoFile(const std::string &p_content, const char *p_name = "catalogue.po") :
		file(p_name) {
		Ref<FileAccess> f = FileAccess::open(file.path, FileAccess::WRITE);
		f->store_buffer(reinterpret_cast<const uint8_t *>(p_content.data()), p_content.size());
	}
};

Ref<TranslationPO> po_load(const PoFile &p_file, Error &r_error) {
	Ref<TranslationLoaderPO> loader;
	loader.instantiate();
	// The loaded resource is a temporary that lasts to the end of this statement, so the new
	// reference takes hold before it is released. A failed load gives a null reference.
	return Ref<TranslationPO>(Object::cast_to<TranslationPO>(loader->load(p_file.file.path, "", &r_error).ptr()));
}

// A ".mo" image: header, the two string tables, then the strings.
std::string mo_image(const std::vector<std::pair<std::string, std::string>> &p_pairs, bool p_big_endian) {
	// Seven header words: magic number, revision, pair count, the offsets of the two tables, and
	// an empty hash table. Each table entry takes 8 bytes, so with two pairs the ids start at 28,
	// the translations at 28 + 16 = 44 and the strings at 28 + 32 = 60.
	std::vector<uint32_t> words = { 0x950412de, 0, uint32_t(p_pairs.size()), 28, uint32_t(28 + 8 * p_pairs.size()), 0, 0 };
	std::string strings;
	uint32_t at = uint32_t(28 + 16 * p_pairs.size());
	std::vector<uint32_t> ids, translations;
	for (const auto &pair : p_pairs) {
		// The stored length leaves out the terminating zero, although that zero is written after
		// the string.
		ids.push_back(uint32_t(pair.first.size()));
		// Offsets count from the start of the file. This one must be taken before the string is
		// appended, while the size of the pool still marks where it will begin.
		ids.push_back(at + uint32_t(strings.size()));
		strings += pair.first + '\0';
	}
	for (const auto &pair : p_pairs) {
		translations.push_back(uint32_t(pair.second.size()));
		translations.push_back(at + uint32_t(strings.size()));
		strings += pair.second + '\0';
	}
	words.insert(words.end(), ids.begin(), ids.end());
	words.insert(words.end(), translations.begin(), translations.end());
	std::string image;
	for (uint32_t word : words) {
		for (int32_t byte = 0; byte < 4; byte++) {
			// Only the words depend on the byte order, the strings do not. The word 28 becomes 1C
			// 00 00 00 in little-endian order and 00 00 00 1C in big-endian order.
			image += char(p_big_endian ? (word >> (24 - 8 * byte)) : (word >> (8 * byte)));
		}
	}
	return image + strings;
}

// Writes little-endian words only, so the image it patches must have been built that way.
void mo_put_32(std::string &r_image, size_t p_at, uint32_t p_value) {
	for (int32_t byte = 0; byte < 4; byte++) {
		r_image[p_at + size_t(byte)] = char(p_value >> (8 * byte));
	}
}

} // namespace

TEST_F(TranslationTest, PoFileLoadsEntriesContextsPluralsAndHeader) {
	// The first appended line still belongs to the header, and its X-Language wins over the
	// Language given before it. The last entry has no final line feed and must be stored all the
	// same.
	const PoFile file(std::string(PO_HEADER) +
			"\"X-Language: fr_CA\\n\"\n"
			"\n"
			"# A comment.\n"
			"msgid \"Hello\"\n"
			"msgstr \"Bonjour\"\n"
			"\n"
			"msgctxt \"door\"\n"
			"msgid \"Open\"\n"
			"msgstr \"Ouverte\"\n"
			"\n"
			"msgid \"Long\"\n"
			"msgstr \"\"\n"
			"\"first \\\"quoted\\\" \" trailing text is ignored\n"
			"\"second\"\n"
			"\n"
			"#, fuzzy\n"
			"msgid \"Rough\"\n"
			"msgstr \"Approximatif\"\n"
			"\n"
			"msgid \"apple\"\n"
			"msgid_plural \"apples\"\n"
			"msgstr[1] \"pommes\"\n"
			"msgstr[0] \"pomme\"\n"
			"\n"
			"msgid \"Last\"\n"
			"msgstr \"Dernier\"");
	Error error = FAILED;
	const Ref<TranslationPO> translation = po_load(file, error);
	ASSERT_TRUE(translation.is_valid());
	EXPECT_EQ(error, OK);
	EXPECT_EQ(translation->get_locale(), "fr_CA");
	EXPECT_EQ(translation->get_plural_rule(), "(n > 1)");
	EXPECT_EQ(translation->get_message("Hello"), StringName("Bonjour"));
	EXPECT_EQ(translation->get_message("Open", "door"), StringName("Ouverte"));
	// A message with a context cannot be found without it.
	EXPECT_EQ(translation->get_message("Open"), StringName());
	// Continued strings are joined without a separator, escaped quotes are resolved, and text
	// after the closing quote is dropped.
	EXPECT_EQ(translation->get_message("Long"), StringName("first \"quoted\" second"));
	EXPECT_EQ(translation->get_message("Rough"), StringName());
	// Plural lines fill forms in line order, whatever their index says.
	EXPECT_EQ(translation->get_plural_message("apple", "apples", 1), StringName("pommes"));
	// For 3 the rule gives form 1, which is the second line in the file, the one marked msgstr[0].
	// For 1 it gives form 0, the first line.
	EXPECT_EQ(translation->get_plural_message("apple", "apples", 3), StringName("pomme"));
	EXPECT_EQ(translation->get_message("Last"), StringName("Dernier"));
	// Hello, Open, Long, apple and Last; neither the header nor the fuzzy entry counts.
	EXPECT_EQ(translation->get_message_count(), 5);
}

TEST_F(TranslationTest, PoHeaderAloneSetsTheLocaleButNoRule) {
	const PoFile file(PO_HEADER);
	Error error = FAILED;
	const Ref<TranslationPO> translation = po_load(file, error);
	ASSERT_TRUE(translation.is_valid());
	EXPECT_EQ(translation->get_locale(), "fr");
	// The same header supplies a working rule in the test above, where entries follow it.
	EXPECT_EQ(translation->get_plural_forms(), 0);
}

TEST_F(TranslationTest, PoFaultsFailWithTheirMessageAndLine) {
	struct Case {
		const char *name;
		std::string content;
		const char *message; // "%s" is the path, "%d" the line.
		int32_t line;
	};
	const std::string header = PO_HEADER;
	const Case cases[] = {
		{ "msgctxt first", "msgctxt \"a\"\n", "Unexpected 'msgctxt', was expecting 'msgid_plural' or 'msgstr' before 'msgctxt' while parsing: %s:%d.", 1 },
		{ "msgid_plural without a rule", "msgid \"\"\nmsgstr \"Language: de\\n\"\nmsgid \"a\"\nmsgid_plural \"b\"\n", "PO file uses 'msgid_plural' but 'Plural-Forms' is invalid or missing in header: %s:%d.", 4 },
		{ "msgid_plural after msgstr", header + "msgid \"a\"\nmsgstr \"b\"\nmsgid_plural \"c\"\n", "Unexpected 'msgid_plural', was expecting 'msgid' before 'msgid_plural' while parsing: %s:%d.", 7 },
		{ "too many plural lines", header + "msgid \"a\"\nmsgid_plural \"b\"\nmsgstr[0] \"x\"\nmsgstr[1] \"y\"\nmsgstr[2] \"z\"\n", "Unexpected plural form while parsing: %s:%d.", 9 },
		{ "too few plural lines", header + "msgid \"a\"\nmsgid_plural \"b\"\nmsgstr[0] \"x\"\nmsgid \"c\"\n", "Number of 'msgstr[]' doesn't match with number of plural forms: %s:%d.", 8 },
		{ "msgid twice", "msgid \"a\"\nmsgid \"b\"\n", "Unexpected 'msgid', was expecting 'msgstr' while parsing: %s:%d.", 2 },
		{ "msgstr[] outside a plural", header + "msgid \"a\"\nmsgstr[0] \"b\"\n", "Unexpected 'msgstr[]', was expecting 'msgid_plural' before 'msgstr[]' while parsing: %s:%d.", 6 },
		{ "msgstr first", "msgstr \"a\"\n", "Unexpected 'msgstr', was expecting 'msgid' before 'msgstr' while parsing: %s:%d.", 1 },
		{ "unclosed quote", "msgid \"a\n", "Expected '\"' at end of message while parsing: %s:%d.", 1 },
		{ "stray word", header + "hello\n", "Invalid line 'hello' while parsing: %s:%d.", 5 },
		{ "string before any keyword", "\"a\"\n", "Invalid line '\"a\"' while parsing: %s:%d.", 1 },
		{ "end inside an entry", header + "msgid \"a\"\n", "Unexpected EOF while reading PO file at: %s:%d.", 6 },
		{ "no header", "msgid \"a\"\nmsgstr \"b\"\n", "No config found in file: '%s'.", 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const PoFile file(c.content);
		Error error = OK;
		EXPECT_TRUE(po_load(file, error).is_null());
		EXPECT_EQ(error, ERR_FILE_CORRUPT);
		// The message about a missing header has no place for a line number, so the 0 in its case
		// goes unused.
		String expected = String::utf8(c.message).replace("%s", file.file.path);
		expected = expected.replace("%d", String::num_int64(c.line));
		// Comparing with a list of one element also demands that a fault is reported exactly once.
		EXPECT_EQ(take_messages(), std::vector<std::string>{ expected.utf8().get_data() });
	}
}

TEST_F(TranslationTest, PoLastLineWithoutLineFeedEndsReadingQuietly) {
	// The same unfinished entry fails with a final line feed (above) and is dropped without.
	const PoFile file(std::string(PO_HEADER) + "msgid \"a\"");
	Error error = FAILED;
	const Ref<TranslationPO> translation = po_load(file, error);
	ASSERT_TRUE(translation.is_valid());
	EXPECT_EQ(translation->get_message_count(), 0);
}

TEST_F(TranslationTest, MoFilesLoadInBothByteOrders) {
	// The header comes first because the plural entry needs its rule. Byte 4 separates a context
	// from its message, and a zero byte separates singular from plural, so those strings need
	// explicit lengths: 4 + 1 + 5 = 10 and 5 + 1 + 7 = 13.
	const std::vector<std::pair<std::string, std::string>> pairs = {
		{ "", "Language: de\nPlural-Forms: nplurals=2; plural=(n != 1);" },
		{ "Hello", "Hallo" },
		{ std::string("door\x04Open"), "Offen" },
		{ std::string("file\0files", 10), std::string("Datei\0Dateien", 13) },
	};
	for (bool big_endian : { false, true }) {
		SCOPED_TRACE(big_endian);
		const PoFile file(mo_image(pairs, big_endian), "catalogue.MO");
		Error error = FAILED;
		const Ref<TranslationPO> translation = po_load(file, error);
		ASSERT_TRUE(translation.is_valid());
		EXPECT_EQ(error, OK);
		EXPECT_EQ(translation->get_locale(), "de");
		EXPECT_EQ(translation->get_plural_forms(), 2);
		EXPECT_EQ(translation->get_message("Hello"), StringName("Hallo"));
		EXPECT_EQ(translation->get_message("Open", "door"), StringName("Offen"));
		EXPECT_EQ(translation->get_plural_message("file", "files", 1), StringName("Datei"));
		EXPECT_EQ(translation->get_plural_message("file", "files", 2), StringName("Dateien"));
	}
}

TEST_F(TranslationTest, MoPluralBeforeTheHeaderIsRefusedButTheLoadSucceeds) {
	// The plural pair is placed ahead of the header, so its forms are checked before any rule is
	// known. The image is saved under the default ".po" name and still loads, so the format is
	// recognised by content, not by extension.
	const PoFile file(mo_image({ { std::string("a\0b", 3), std::string("x\0y", 3) }, { "", "Language: de\nPlural-Forms: nplurals=2; plural=(n != 1);" } }, false));
	Error error = FAILED;
	const Ref<TranslationPO> translation = po_load(file, error);
	ASSERT_TRUE(translation.is_valid());
	EXPECT_EQ(translation->get_message_count(), 0);
	// The message names "en" and not "de" because the header had not been read when the pair was
	// refused.
	EXPECT_EQ(take_messages(), std::vector<std::string>{ "Trying to add plural texts that don't match the required number of plural forms for locale \"en\"." });
}

TEST_F(TranslationTest, DamagedMoFilesFailWithoutReadingOutside) {
	// The strings take 1 + 2 + 13 + 2 = 18 bytes after offset 60, so the image is 78 bytes long.
	// The offsets in the cases below depend on this layout of two pairs.
	const std::string good = mo_image({ { "", "Language: de" }, { "a", "b" } }, false);
	struct Case {
		const char *name;
		// Counted in bytes from the start of the image, not in words.
		size_t at; // Word to overwrite, or SIZE_MAX to cut the file to `value` bytes.
		uint32_t value;
	};
	// Several values lie just below 2^32 to catch sums that wrap: an id table at 0xFFFFFFF0 plus
	// its 16 bytes gives 0 in 32 bits and would pass a careless range check. Cutting 3 bytes
	// leaves 75, so the last translation, at offset 76, is outside the file.
	const Case cases[] = {
		{ "header cut short", SIZE_MAX, 12 },
		{ "strings cut off", SIZE_MAX, uint32_t(good.size() - 3) },
		{ "newer major revision", 4, 2 },
		{ "more pairs than the tables hold", 8, 0xFFFFFFFF },
		{ "id table past the end", 12, 0xFFFFFFF0 },
		{ "translation table past the end", 16, 0xFFFFFFFC },
		{ "id length of 2^32 - 1", 28, 0xFFFFFFFF },
		{ "id offset past the end", 32, 0xFFFFFFF8 },
		{ "translation offset past the end", 44 + 4, 0x7FFFFFFF },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		std::string image = good;
		if (c.at == SIZE_MAX) {
			image.resize(c.value);
		} else {
			mo_put_32(image, c.at, c.value);
		}
		const PoFile file(image);
		Error error = OK;
		EXPECT_TRUE(po_load(file, error).is_null());
		EXPECT_EQ(error, ERR_FILE_CORRUPT);
		// The faults have different texts, so only the presence of a report is required.
		EXPECT_FALSE(take_messages().empty());
	}
}

TEST_F(TranslationTest, LoaderDescribesItsFormats) {
	Ref<TranslationLoaderPO> loader;
	loader.instantiate();
	List<String> extensions;
	loader->get_recognized_extensions(&extensions);
	ASSERT_EQ(extensions.size(), 2);
	EXPECT_EQ(extensions.front()->get(), "po");
	EXPECT_EQ(extensions.back()->get(), "mo");
	EXPECT_TRUE(loader->handles_type("Translation"));
	EXPECT_TRUE(loader->handles_type("TranslationPO"));
	EXPECT_FALSE(loader->handles_type("Resource"));
	// The extension is matched without regard to case, and the answer is the base type although
	// loading yields a TranslationPO.
	EXPECT_EQ(loader->get_resource_type("res://a/b.PO"), "Translation");
	EXPECT_EQ(loader->get_resource_type("res://a/b.mo"), "Translation");
	EXPECT_EQ(loader->get_resource_type("res://a/b.txt"), "");
	EXPECT_EQ(loader->get_resource_uid("res://a/b.po"), -1);

	Error error = OK;
	// Only a path is made here and no file is written to it, so opening must fail.
	TempFilePath missing("missing.po");
	EXPECT_TRUE(loader->load(missing.path, "", &error).is_null());
	EXPECT_EQ(error, ERR_CANT_OPEN);
	const std::vector<std::string> messages = take_messages();
	ASSERT_FALSE(messages.empty());
	// Only the last message is compared, so reports made earlier in the same load do not matter.
	EXPECT_EQ(messages.back(), vformat("Cannot open file '%s'.", missing.path).utf8().get_data());
}
