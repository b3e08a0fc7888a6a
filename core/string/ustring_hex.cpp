// Hex, digests and byte buffers: where text crosses into bytes.
//
// Digests are taken over the text's UTF-8 bytes (no terminator) with the one-shot MD5,
// SHA-1 and SHA-256 of CryptoCore; the engine never computes a digest by hand. The byte
// buffers are sized once and filled with memcpy in the machine's byte order, which is
// little-endian on every platform the engine targets.

#include "core/string/ustring.h"

#include "core/crypto/crypto_core.h"
#include "core/string/ustring_interim.h"
#include "core/variant/packed_arrays.h"

#include <cstdio>
#include <cstring>

namespace {

int hex_digit_value(char32_t p_char) {
	if (p_char >= '0' && p_char <= '9') {
		return int(p_char - '0');
	}
	if (p_char >= 'a' && p_char <= 'f') {
		return int(p_char - 'a' + 10);
	}
	if (p_char >= 'A' && p_char <= 'F') {
		return int(p_char - 'A' + 10);
	}
	return -1;
}

CharString bad_hex_message(char32_t p_char, String::Size p_index) {
	return ustring_interim::utf8(String("Invalid hexadecimal character \"") + String::chr(p_char) + "\" at index " +
			String::num_int64(p_index) + ".");
}

void report_code_point(const char *p_format, char32_t p_char, bool p_critical) {
	char message[96];
	snprintf(message, sizeof(message), p_format, unsigned(p_char));
	String::report_unicode_error(message, p_critical);
}

PackedByteArray bytes_of(const void *p_data, int64_t p_size) {
	PackedByteArray bytes;
	if (p_size > 0 && bytes.resize(p_size) == OK) {
		memcpy(bytes.ptrw(), p_data, size_t(p_size));
	}
	return bytes;
}

// The text's UTF-8 bytes, for the digests.
struct Utf8Bytes {
	CharString text;
	const uint8_t *data() const { return reinterpret_cast<const uint8_t *>(text.get_data()); }
	int size() const { return int(text.length()); }
};

Utf8Bytes utf8_bytes(const String &p_str) {
	return Utf8Bytes{ ustring_interim::utf8(p_str) };
}

} // namespace

String String::hex_encode_buffer(const uint8_t *p_buffer, int p_len) {
	static const char hex[] = "0123456789abcdef";
	String result;
	if (p_len <= 0 || result.resize(Size(p_len) * 2 + 1) != OK) {
		return result;
	}
	char32_t *w = result.ptrw();
	for (int i = 0; i < p_len; i++) {
		*w++ = char32_t(hex[p_buffer[i] >> 4]);
		*w++ = char32_t(hex[p_buffer[i] & 0xF]);
	}
	*w = 0;
	return result;
}

PackedByteArray String::hex_decode() const {
	ERR_FAIL_COND_V_MSG(length() % 2 != 0, PackedByteArray(), "Hexadecimal string of uneven length.");
	PackedByteArray bytes;
	if (is_empty() || bytes.resize(length() / 2) != OK) {
		return bytes;
	}
	const char32_t *chars = get_data();
	uint8_t *w = bytes.ptrw();
	for (Size i = 0; i < length(); i += 2) {
		const int high = hex_digit_value(chars[i]);
		if (high < 0) {
			ERR_FAIL_V_MSG(PackedByteArray(), bad_hex_message(chars[i], i).get_data());
		}
		const int low = hex_digit_value(chars[i + 1]);
		if (low < 0) {
			ERR_FAIL_V_MSG(PackedByteArray(), bad_hex_message(chars[i + 1], i + 1).get_data());
		}
		w[i / 2] = uint8_t(high * 16 + low);
	}
	return bytes;
}

String String::md5(const uint8_t *p_md5) {
	return hex_encode_buffer(p_md5, CryptoCore::MD5_SIZE);
}

String String::md5_text() const {
	const Utf8Bytes bytes = utf8_bytes(*this);
	unsigned char hash[CryptoCore::MD5_SIZE];
	CryptoCore::md5(bytes.data(), bytes.size(), hash);
	return hex_encode_buffer(hash, CryptoCore::MD5_SIZE);
}

String String::sha1_text() const {
	const Utf8Bytes bytes = utf8_bytes(*this);
	unsigned char hash[CryptoCore::SHA1_SIZE];
	CryptoCore::sha1(bytes.data(), bytes.size(), hash);
	return hex_encode_buffer(hash, CryptoCore::SHA1_SIZE);
}

String String::sha256_text() const {
	const Utf8Bytes bytes = utf8_bytes(*this);
	unsigned char hash[CryptoCore::SHA256_SIZE];
	CryptoCore::sha256(bytes.data(), bytes.size(), hash);
	return hex_encode_buffer(hash, CryptoCore::SHA256_SIZE);
}

PackedByteArray String::md5_buffer() const {
	const Utf8Bytes bytes = utf8_bytes(*this);
	unsigned char hash[CryptoCore::MD5_SIZE];
	CryptoCore::md5(bytes.data(), bytes.size(), hash);
	return bytes_of(hash, CryptoCore::MD5_SIZE);
}

PackedByteArray String::sha1_buffer() const {
	const Utf8Bytes bytes = utf8_bytes(*this);
	unsigned char hash[CryptoCore::SHA1_SIZE];
	CryptoCore::sha1(bytes.data(), bytes.size(), hash);
	return bytes_of(hash, CryptoCore::SHA1_SIZE);
}

PackedByteArray String::sha256_buffer() const {
	const Utf8Bytes bytes = utf8_bytes(*this);
	unsigned char hash[CryptoCore::SHA256_SIZE];
	CryptoCore::sha256(bytes.data(), bytes.size(), hash);
	return bytes_of(hash, CryptoCore::SHA256_SIZE);
}

PackedByteArray String::to_ascii_buffer() const {
	PackedByteArray bytes;
	if (is_empty() || bytes.resize(length()) != OK) {
		return bytes;
	}
	const char32_t *chars = get_data();
	uint8_t *w = bytes.ptrw();
	for (Size i = 0; i < length(); i++) {
		if (chars[i] <= 0x7F) {
			w[i] = uint8_t(chars[i]);
		} else {
			report_code_point("Invalid unicode codepoint (%x), cannot represent as ASCII/Latin-1", chars[i], false);
			w[i] = ' ';
		}
	}
	return bytes;
}

PackedByteArray String::to_utf8_buffer() const {
	const CharString text = ustring_interim::utf8(*this);
	return bytes_of(text.get_data(), text.length());
}

PackedByteArray String::to_utf16_buffer() const {
	const char32_t *chars = get_data();
	int64_t units = 0;
	for (Size i = 0; i < length(); i++) {
		units += (chars[i] >= 0x10000 && chars[i] <= 0x10FFFF) ? 2 : 1;
	}
	PackedByteArray bytes;
	if (units == 0 || bytes.resize(units * 2) != OK) {
		return bytes;
	}
	uint8_t *w = bytes.ptrw();
	for (Size i = 0; i < length(); i++) {
		const char32_t c = chars[i];
		char16_t unit[2];
		int count = 1;
		if (c >= 0x10000 && c <= 0x10FFFF) {
			unit[0] = char16_t((c >> 10) + 0xD7C0);
			unit[1] = char16_t((c & 0x3FF) | 0xDC00);
			count = 2;
		} else if (c > 0x10FFFF) {
			report_code_point("Invalid unicode codepoint (%x), cannot represent as UTF-16", c, true);
			unit[0] = 0xFFFD;
		} else {
			if (c >= 0xD800 && c <= 0xDFFF) {
				report_code_point("Unpaired surrogate (%x)", c, false);
			}
			unit[0] = char16_t(c);
		}
		memcpy(w, unit, sizeof(char16_t) * size_t(count));
		w += sizeof(char16_t) * size_t(count);
	}
	return bytes;
}

PackedByteArray String::to_wchar_buffer() const {
	return to_utf16_buffer();
}

PackedByteArray String::to_utf32_buffer() const {
	return bytes_of(get_data(), length() * int64_t(sizeof(char32_t)));
}
