#include "core/string/ustring.h"

#include "core/crypto/crypto_core.h"
#include "core/templates/packed_arrays.h"
#include "tests/core/string/string_test_helpers.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/print_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using string_test::raw_string;

namespace {
std::vector<uint8_t> bytes(const PackedByteArray &p_array) {
	return std::vector<uint8_t>(p_array.ptr(), p_array.ptr() + p_array.size());
}
} // namespace

TEST(StringHex, EncodeAndDecode) {
	const uint8_t source[] = { 0x00, 0xAB, 0xFF, 0x10 };
	EXPECT_EQ(String::hex_encode_buffer(source, 3), "00abff");
	EXPECT_EQ(String::hex_encode_buffer(source, 4), "00abff10");
	EXPECT_TRUE(String::hex_encode_buffer(source, 0).is_empty());
	EXPECT_EQ(bytes(String("00abFF").hex_decode()), (std::vector<uint8_t>{ 0x00, 0xAB, 0xFF }));
	EXPECT_EQ(String("00abff10").hex_decode(), PackedByteArray({ 0x00, 0xAB, 0xFF, 0x10 }));
	EXPECT_TRUE(String().hex_decode().is_empty());
}

TEST(StringHex, DecodeErrors) {
	struct BadHex {
		String text;
		const char *error;
		std::string message;
	};
	const BadHex cases[] = {
		{ String("abc"), "Condition \"length() % 2 != 0\" is true. Returning: PackedByteArray()", "Hexadecimal string of uneven length." },
		{ String("0g"), "Method/function failed. Returning: PackedByteArray()", "Invalid hexadecimal character \"g\" at index 1." },
		{ String("00 1"), "Method/function failed. Returning: PackedByteArray()", "Invalid hexadecimal character \" \" at index 2." },
		{ raw_string(U"\u00e90"), "Method/function failed. Returning: PackedByteArray()", "Invalid hexadecimal character \"\xC3\xA9\" at index 0." },
	};
	for (const BadHex &c : cases) {
		SCOPED_TRACE(c.message);
		ErrorCapture capture;
		EXPECT_TRUE(c.text.hex_decode().is_empty());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, c.error);
		EXPECT_EQ(capture.last().message, c.message);
	}
}

// The published test vectors, and the digest of the UTF-8 bytes of non-ASCII text.
TEST(StringHex, Digests) {
	EXPECT_EQ(String().md5_text(), "d41d8cd98f00b204e9800998ecf8427e");
	EXPECT_EQ(String("abc").md5_text(), "900150983cd24fb0d6963f7d28e17f72");
	EXPECT_EQ(String("abc").sha1_text(), "a9993e364706816aba3e25717850c26c9cd0d89d");
	EXPECT_EQ(String().sha1_text(), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
	EXPECT_EQ(String("abc").sha256_text(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
	EXPECT_EQ(String().sha256_text(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

	const String e_acute = raw_string(U"\u00e9");
	const PackedByteArray md5 = e_acute.md5_buffer();
	ASSERT_EQ(md5.size(), 16);
	const uint8_t utf8[] = { 0xC3, 0xA9 };
	unsigned char expected[CryptoCore::MD5_SIZE];
	ASSERT_EQ(CryptoCore::md5(utf8, 2, expected), OK);
	EXPECT_EQ(bytes(md5), std::vector<uint8_t>(expected, expected + CryptoCore::MD5_SIZE));
	EXPECT_EQ(String::md5(md5.ptr()), e_acute.md5_text());
	EXPECT_EQ(String::hex_encode_buffer(String("abc").sha1_buffer().ptr(), 20), String("abc").sha1_text());
	EXPECT_EQ(String("abc").sha256_buffer().size(), 32);
	EXPECT_EQ(String::hex_encode_buffer(String("abc").sha256_buffer().ptr(), 32), String("abc").sha256_text());
}

TEST(StringHex, ByteBuffers) {
	EXPECT_EQ(bytes(String("A").to_utf16_buffer()), (std::vector<uint8_t>{ 0x41, 0x00 }));
	EXPECT_EQ(bytes(raw_string(U"\U0001F600").to_utf16_buffer()), (std::vector<uint8_t>{ 0x3D, 0xD8, 0x00, 0xDE }));
	EXPECT_EQ(bytes(raw_string(U"\U0001F600").to_wchar_buffer()), (std::vector<uint8_t>{ 0x3D, 0xD8, 0x00, 0xDE }));
	EXPECT_EQ(bytes(String("A").to_utf32_buffer()), (std::vector<uint8_t>{ 0x41, 0x00, 0x00, 0x00 }));
	EXPECT_EQ(bytes(raw_string(U"\u00e9").to_utf8_buffer()), (std::vector<uint8_t>{ 0xC3, 0xA9 }));
	EXPECT_EQ(bytes(raw_string(U"\U0001F600").to_utf8_buffer()), (std::vector<uint8_t>{ 0xF0, 0x9F, 0x98, 0x80 }));
	EXPECT_EQ(bytes(String("Az").to_ascii_buffer()), (std::vector<uint8_t>{ 'A', 'z' }));
	for (const PackedByteArray &empty : { String().to_ascii_buffer(), String().to_utf8_buffer(), String().to_utf16_buffer(),
				 String().to_utf32_buffer() }) {
		EXPECT_TRUE(empty.is_empty());
	}

	// What an encoding cannot hold is reported and replaced.
	PrintCapture prints;
	EXPECT_EQ(bytes(raw_string(U"a\u00e9").to_ascii_buffer()), (std::vector<uint8_t>{ 'a', ' ' }));
	ASSERT_EQ(prints.count(), 1u);
	EXPECT_EQ(prints.last().text, U"Unicode parsing error: Invalid unicode codepoint (e9), cannot represent as ASCII/Latin-1");
}
