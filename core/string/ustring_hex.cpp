// Hex, digests and byte buffers: where text crosses into bytes.
//
// Digests are taken over the text's UTF-8 bytes (no terminator) with the one-shot MD5,
// SHA-1 and SHA-256 of CryptoCore; the engine never computes a digest by hand. The byte
// buffers are sized once and filled with memcpy in the machine's byte order, which is
// little-endian on every platform the engine targets.

#include "core/string/ustring.h"

#include "core/crypto/crypto_core.h"
#include "core/string/char_utils.h"
#include "core/templates/packed_arrays.h"

#include <cstring>

namespace {

String bad_hex_message(char32_t p_char, String::Size p_index) {
	return String("Invalid hexadecimal character \"") + String::chr(p_char) + "\" at index " + String::num_int64(p_index) + ".";
}

PackedByteArray bytes_of(const void *p_data, int64_t p_size) {
	PackedByteArray bytes;
	if (p_size > 0 && bytes.resize(p_size) == OK) {
		memcpy(bytes.ptrw(), p_data, size_t(p_size));
	}
	return bytes;
}

// A digest of the text's UTF-8 bytes (no terminator). The digest functions' result is not
// examined: they fail only on bad pointers, which these never are.
typedef Error (*DigestFunction)(const uint8_t *p_src, int p_src_len, unsigned char *r_hash);

template <int SIZE>
struct Digest {
	unsigned char bytes[SIZE];
};

template <int SIZE>
Digest<SIZE> digest_of(const String &p_str, DigestFunction p_function) {
	const CharString text = p_str.utf8();
	Digest<SIZE> digest;
	p_function(reinterpret_cast<const uint8_t *>(text.get_data()), int(text.length()), digest.bytes);
	return digest;
}

template <int SIZE>
String hex_of(const Digest<SIZE> &p_digest) {
	return String::hex_encode_buffer(p_digest.bytes, SIZE);
}

template <int SIZE>
PackedByteArray bytes_of(const Digest<SIZE> &p_digest) {
	return bytes_of(p_digest.bytes, SIZE);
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
			ERR_FAIL_V_MSG(PackedByteArray(), bad_hex_message(chars[i], i));
		}
		const int low = hex_digit_value(chars[i + 1]);
		if (low < 0) {
			ERR_FAIL_V_MSG(PackedByteArray(), bad_hex_message(chars[i + 1], i + 1));
		}
		w[i / 2] = uint8_t(high * 16 + low);
	}
	return bytes;
}

String String::md5(const uint8_t *p_md5) {
	return hex_encode_buffer(p_md5, CryptoCore::MD5_SIZE);
}

String String::md5_text() const {
	return hex_of(digest_of<CryptoCore::MD5_SIZE>(*this, CryptoCore::md5));
}

String String::sha1_text() const {
	return hex_of(digest_of<CryptoCore::SHA1_SIZE>(*this, CryptoCore::sha1));
}

String String::sha256_text() const {
	return hex_of(digest_of<CryptoCore::SHA256_SIZE>(*this, CryptoCore::sha256));
}

PackedByteArray String::md5_buffer() const {
	return bytes_of(digest_of<CryptoCore::MD5_SIZE>(*this, CryptoCore::md5));
}

PackedByteArray String::sha1_buffer() const {
	return bytes_of(digest_of<CryptoCore::SHA1_SIZE>(*this, CryptoCore::sha1));
}

PackedByteArray String::sha256_buffer() const {
	return bytes_of(digest_of<CryptoCore::SHA256_SIZE>(*this, CryptoCore::sha256));
}

PackedByteArray String::to_ascii_buffer() const {
	const CharString text = to_ascii();
	return bytes_of(text.get_data(), text.length());
}

PackedByteArray String::to_utf8_buffer() const {
	const CharString text = utf8();
	return bytes_of(text.get_data(), text.length());
}

PackedByteArray String::to_utf16_buffer() const {
	const Char16String units = utf16();
	return bytes_of(units.get_data(), units.length() * int64_t(sizeof(char16_t)));
}

PackedByteArray String::to_wchar_buffer() const {
	return to_utf16_buffer();
}

PackedByteArray String::to_utf32_buffer() const {
	return bytes_of(get_data(), length() * int64_t(sizeof(char32_t)));
}
