// String keys of Dictionary: a String and a StringName of the same text are one key, which
// needs the String hash (computed four characters at a time) to agree with the hash a name
// keeps (computed from a C string one byte at a time) at every length.

#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DictionaryStringKeys, TextsAndNamesAreOneKeyAtEveryLength) {
	const std::string alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
	Dictionary dictionary;
	for (size_t length = 0; length <= alphabet.size(); length++) {
		const std::string text = alphabet.substr(0, length);
		const String string(text.c_str());
		const StringName name(text.c_str());
		EXPECT_EQ(string.hash(), String::hash(text.c_str())) << length;
		EXPECT_EQ(string.hash(), String::hash(text.c_str(), int64_t(length))) << length;
		EXPECT_EQ(Variant(string).hash(), Variant(name).hash()) << length;

		dictionary[Variant(name)] = int64_t(length);
		EXPECT_EQ(int64_t(dictionary.get(Variant(string), Variant())), int64_t(length)) << length;
		dictionary[Variant(string)] = int64_t(length) + 100;
		EXPECT_EQ(dictionary.size(), int32_t(length + 1)) << "the text made a second key at length " << length;
	}
	EXPECT_EQ(String("a").hash(), 177670u);
	EXPECT_EQ(String().hash(), 5381u);
}

TEST(DictionaryStringKeys, AStringHashEndsAtItsFirstNul) {
	// Ten characters with a 0 in each of the first positions of a block of four and beyond.
	for (int nul_at = 0; nul_at < 10; nul_at++) {
		char32_t chars[10];
		for (int i = 0; i < 10; i++) {
			chars[i] = char32_t('k' + i);
		}
		chars[nul_at] = 0;
		String with_nul;
		with_nul.copy_from_char32_array(chars, 10);
		ASSERT_EQ(with_nul.length(), 10);
		String prefix;
		prefix.copy_from_char32_array(chars, nul_at);
		EXPECT_EQ(with_nul.hash(), prefix.hash()) << nul_at;
		// A counted hash does not stop at the 0.
		EXPECT_NE(String::hash(chars, 10), prefix.hash()) << nul_at;
	}
}

} // namespace
