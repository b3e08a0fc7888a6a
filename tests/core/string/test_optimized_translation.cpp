// Tests of OptimizedTranslation over tables built here by hand: the hash on the documented
// values, raw and smaz-compressed texts, misses, and tables that break the stored format in
// every way a lookup could trust (slots, counts, offsets, sizes). Those must answer empty
// without reading outside the three arrays, which the sanitizers check.

#include "core/string/optimized_translation.h"

#include "core/io/smaz.h"

#include "tests/core/string/translation_test_helpers.h"

#include <algorithm>
#include <string>

namespace {

// One element of a hand-built table.
struct OptElement {
	std::string source;
	std::string text; // Stored raw when `compress` is false, with a final NUL.
	bool compress = false;
};

struct OptTables {
	PackedInt32Array hash_table;
	PackedInt32Array bucket_table;
	PackedByteArray strings;
};

// A table with one slot and one bucket of seed 0 holding p_elements.
OptTables opt_tables(const std::vector<OptElement> &p_elements) {
	OptTables tables;
	tables.hash_table.push_back(0);
	tables.bucket_table.push_back(int32_t(p_elements.size()));
	tables.bucket_table.push_back(0);
	for (const OptElement &element : p_elements) {
		const int64_t offset = tables.strings.size();
		int64_t stored = 0;
		int64_t expanded = 0;
		if (element.compress) {
			std::vector<uint8_t> packed(element.text.size() * 2 + 1);
			stored = Smaz::compress(reinterpret_cast<const uint8_t *>(element.text.data()), int64_t(element.text.size()), packed.data());
			expanded = int64_t(element.text.size());
			for (int64_t i = 0; i < stored; i++) {
				tables.strings.push_back(packed[size_t(i)]);
			}
		} else {
			for (char c : element.text) {
				tables.strings.push_back(uint8_t(c));
			}
			tables.strings.push_back(0);
			stored = expanded = int64_t(element.text.size()) + 1;
		}
		tables.bucket_table.push_back(int32_t(OptimizedTranslation::hash(0, element.source.c_str())));
		tables.bucket_table.push_back(int32_t(offset));
		tables.bucket_table.push_back(int32_t(stored));
		tables.bucket_table.push_back(int32_t(expanded));
	}
	return tables;
}

Ref<OptimizedTranslation> opt_translation(const OptTables &p_tables) {
	Ref<OptimizedTranslation> translation;
	translation.instantiate();
	translation->set("hash_table", p_tables.hash_table);
	translation->set("bucket_table", p_tables.bucket_table);
	translation->set("strings", p_tables.strings);
	return translation;
}

const std::vector<OptElement> OPT_SAMPLE = { { "abc", "x", false }, { "\xC3\xA9", "the end", true } };

} // namespace

TEST_F(TranslationTest, OptimizedHashMatchesTheStoredTables) {
	EXPECT_EQ(OptimizedTranslation::hash(0, "abc"), 0x4B3C77EDu);
	EXPECT_EQ(OptimizedTranslation::hash(0, "\xC3\xA9"), 0x2BE69537u);
	EXPECT_EQ(OptimizedTranslation::hash(0x01000193, "abc"), 0x4B3C77EDu);
}

TEST_F(TranslationTest, OptimizedFindsRawAndCompressedTexts) {
	const Ref<OptimizedTranslation> translation = opt_translation(opt_tables(OPT_SAMPLE));
	EXPECT_EQ(translation->get_message("abc"), StringName("x"));
	EXPECT_EQ(translation->get_message(String::utf8("é")), StringName("the end"));
	EXPECT_EQ(translation->get_message("abd"), StringName());
	EXPECT_EQ(translation->get_message("abc", "any context"), StringName("x"));
	EXPECT_EQ(translation->get_plural_message("abc", "abcs", 7), StringName("x"));
	EXPECT_EQ(translation->get_translated_message_list(), translation_texts({ "x", "the end" }));
	// The base table is what counts and lists sources: empty here.
	EXPECT_EQ(translation->get_message_count(), 0);
	EXPECT_TRUE(translation->get_message_list().is_empty());
	EXPECT_EQ(Ref<OptimizedTranslation>(memnew(OptimizedTranslation))->get_message("abc"), StringName());
}

TEST_F(TranslationTest, OptimizedTreatsEqualSizesAsRawEvenWhenTheBytesAreSmaz) {
	OptTables tables = opt_tables({ { "abc", "", false } });
	tables.strings.set(0, 1); // Code 1 would expand to "the".
	tables.bucket_table.set(5, 1);
	tables.bucket_table.set(4, 1);
	EXPECT_EQ(opt_translation(tables)->get_message("abc"), StringName(String::chr(1)));
}

TEST_F(TranslationTest, OptimizedBrokenTablesAnswerEmpty) {
	struct Case {
		const char *name;
		int32_t word; // Index into bucket_table to overwrite, or -1 for the slot.
		int32_t value;
	};
	const Case cases[] = {
		{ "empty slot", -1, -1 },
		{ "slot past the buckets", -1, 1000 },
		{ "slot on the last word", -1, 9 },
		{ "count zero", 0, 0 },
		{ "negative count", 0, -5 },
		{ "count past the table", 0, 0x7FFFFFFF },
		{ "offset past the strings", 3, 0x7FFFFFF0 },
		{ "offset near 2^32", 3, -1 },
		{ "stored size past the strings", 4, 0x7FFFFFFF },
		{ "stored size near 2^32", 4, -2 },
		{ "huge expanded size", 9, 0x7FFFFFFF },
		{ "expanded size too small", 9, 4 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		OptTables tables = opt_tables(OPT_SAMPLE);
		if (c.word < 0) {
			tables.hash_table.set(0, c.value);
		} else {
			tables.bucket_table.set(c.word, c.value);
		}
		const Ref<OptimizedTranslation> translation = opt_translation(tables);
		const StringName first = translation->get_message("abc");
		const StringName second = translation->get_message(String::utf8("é"));
		// Whatever breaks, nothing is made up: an answer is the element's own text or empty.
		EXPECT_TRUE(first == StringName() || first == StringName("x"));
		EXPECT_TRUE(second == StringName() || second == StringName("the end"));
		translation->get_translated_message_list();
	}
	// Truncated smaz data (a run code cut off) answers empty.
	OptTables tables = opt_tables(OPT_SAMPLE);
	tables.strings.set(2, 0xFF);
	EXPECT_EQ(opt_translation(tables)->get_message(String::utf8("é")), StringName());
}

TEST_F(TranslationTest, OptimizedPropertiesAndGenerateLeaveTablesAlone) {
	const OptTables tables = opt_tables(OPT_SAMPLE);
	const Ref<OptimizedTranslation> translation = opt_translation(tables);
	Ref<Translation> other;
	other.instantiate();
	other->add_message("abc", "y");
	translation->set("load_from", Variant(other.ptr()));
	translation->callv("generate", translation_args(Variant(other.ptr())));
	EXPECT_EQ(translation->get_message("abc"), StringName("x"));
	EXPECT_EQ(PackedInt32Array(translation->get("bucket_table")), tables.bucket_table);

	bool valid = true;
	translation->get("load_from", &valid);
	EXPECT_FALSE(valid);

	List<PropertyInfo> properties;
	translation->get_property_list(&properties);
	std::vector<std::string> names;
	for (const PropertyInfo &info : properties) {
		names.push_back(String(info.name).utf8().get_data());
	}
	for (const char *name : { "hash_table", "bucket_table", "strings", "load_from", "messages", "locale" }) {
		EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
	}
}
