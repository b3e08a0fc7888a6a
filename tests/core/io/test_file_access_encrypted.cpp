// Tests of the encrypted file over memory files: round trips at the block-size edges with
// and without the magic, the refusal of a wrong key, a wrong magic and stored lengths that
// do not fit the base (the wrapping sums among them), password keys, IV handling, and the
// script opening forms over the disk.

#include "core/io/file_access_encrypted.h"

#include "core/io/file_access.h"
#include "tests/core/io/dir_access_test_helpers.h"
#include "tests/core/io/file_access_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

using file_access_test_helpers::MemoryFile;

namespace {

Vector<uint8_t> encrypted_bytes_of(std::initializer_list<uint8_t> p_bytes) {
	Vector<uint8_t> out;
	for (uint8_t b : p_bytes) {
		out.push_back(b);
	}
	return out;
}

// Makes 32 bytes, the key size of AES-256, in steps of 7: seed 1 gives 1, 8, 15 and so on up to
// 218. Different seeds differ in every byte.
Vector<uint8_t> test_key(uint8_t p_seed) {
	Vector<uint8_t> key;
	for (int32_t i = 0; i < 32; i++) {
		key.push_back(uint8_t(p_seed + i * 7));
	}
	return key;
}

// Encrypts p_plain into a fresh block and answers the block's bytes.
std::vector<uint8_t> encrypt(const std::string &p_plain, const Vector<uint8_t> &p_key, bool p_magic, const Vector<uint8_t> &p_iv = Vector<uint8_t>()) {
	// 64 spare bytes cover the most a block adds: 4 for the magic, 40 for the header and up to 15
	// of padding, 59 together.
	MemoryFile out = MemoryFile::room(p_plain.size() + 64);
	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	EXPECT_EQ(fae->open_and_parse(out.file, p_key, FileAccessEncrypted::MODE_WRITE_AES256, p_magic, p_iv), OK);
	EXPECT_TRUE(fae->store_buffer(reinterpret_cast<const uint8_t *>(p_plain.data()), p_plain.size()));
	// The bytes are taken after close(), so the tests compare a finished block.
	fae->close();
	return out.written();
}

// Opens a block for reading; the plain text, or the error.
Error decrypt(std::vector<uint8_t> p_block, const Vector<uint8_t> &p_key, bool p_magic, std::string *r_plain = nullptr) {
	// Declared before the reader, so the memory file outlives the accessor that reads from it.
	MemoryFile in(std::move(p_block));
	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	const Error err = fae->open_and_parse(in.file, p_key, FileAccessEncrypted::MODE_READ, p_magic);
	if (err != OK) {
		// Every refusal in these tests that goes through this helper also checks that the accessor
		// was left closed.
		EXPECT_FALSE(fae->is_open());
		return err;
	}
	if (r_plain != nullptr) {
		// get_length() gives the plain length without padding, so the string gets exactly the
		// bytes that were stored.
		r_plain->resize(size_t(fae->get_length()));
		EXPECT_EQ(fae->get_buffer(reinterpret_cast<uint8_t *>(r_plain->data()), r_plain->size()), r_plain->size());
	}
	return OK;
}

} // namespace

TEST(FileAccessEncrypted, RoundTripsAtTheBlockEdges) {
	const Vector<uint8_t> key = test_key(1);
	for (const size_t length : { size_t(0), size_t(5), size_t(16), size_t(33) }) {
		for (const bool magic : { true, false }) {
			SCOPED_TRACE(testing::Message() << length << (magic ? " with magic" : " without magic"));
			std::string plain;
			for (size_t i = 0; i < length; i++) {
				plain.push_back(char('a' + i % 26));
			}
			const std::vector<uint8_t> block = encrypt(plain, key, magic);
			// Rounds up to whole 16-byte AES blocks: 0 stays 0, 5 and 16 give 16, and 33 gives (33
			// + 15) / 16 * 16 = 48.
			const size_t padded = (length + 15) / 16 * 16;
			// The 40 bytes are a 16-byte digest, an 8-byte length and a 16-byte IV. With the
			// magic, 33 characters make 4 + 40 + 48 = 92 bytes.
			EXPECT_EQ(block.size(), (magic ? 4u : 0u) + 40u + padded);
			std::string back;
			EXPECT_EQ(decrypt(block, key, magic, &back), OK);
			EXPECT_EQ(back, plain);
		}
	}
}

TEST(FileAccessEncrypted, RefusesWrongKeysMagicsAndLengths) {
	const Vector<uint8_t> key = test_key(1);
	const std::vector<uint8_t> block = encrypt("attack at dawn", key, true);
	{
		ErrorCapture errors;
		// A wrong key still decrypts to something; the digest of the plain text is what exposes
		// it. Damage and a wrong key look alike at that point and share one error.
		EXPECT_EQ(decrypt(block, test_key(2), true), ERR_FILE_CORRUPT);
		EXPECT_EQ(errors.last().message, "The MD5 sum of the decrypted file does not match the expected value. It could be that the file is corrupt, or that the provided decryption key is invalid.");
	}
	// Without the magic the block begins with the digest, whose first four bytes are then compared
	// with the magic.
	EXPECT_EQ(decrypt(encrypt("attack at dawn", key, false), key, true), ERR_FILE_UNRECOGNIZED);

	// The stored length sits after the magic and the digest.
	constexpr size_t LENGTH_AT = 4 + 16;
	// The block is 60 bytes and its ciphertext starts at 44. UINT64_MAX - 20 rounds up to 2^64 -
	// 16, and adding 44 wraps to 28, which would seem to fit. UINT64_MAX - 3 wraps while being
	// rounded and becomes 0.
	const struct {
		const char *name;
		uint64_t length;
	} lengths[] = {
		{ "longer than the base", 1000 },
		{ "a sum with the position that wraps", UINT64_MAX - 20 },
		{ "a rounded size that wraps", UINT64_MAX - 3 },
	};
	for (const auto &c : lengths) {
		SCOPED_TRACE(c.name);
		std::vector<uint8_t> damaged = block;
		for (size_t i = 0; i < 8; i++) {
			// Writes the length as little-endian over bytes 20 to 27; the rest of the block stays
			// intact.
			damaged[LENGTH_AT + i] = uint8_t(c.length >> (8 * i));
		}
		ErrorCapture errors;
		EXPECT_EQ(decrypt(damaged, key, true), ERR_FILE_CORRUPT);
	}

	// A base cut inside the ciphertext.
	std::vector<uint8_t> cut(block.begin(), block.end() - 1);
	ErrorCapture errors;
	// 14 characters need 16 bytes of ciphertext, and the cut leaves 15.
	EXPECT_EQ(decrypt(cut, key, true), ERR_FILE_CORRUPT);
	// The block is good here; the key is refused because it is not 32 bytes long.
	EXPECT_EQ(decrypt(block, encrypted_bytes_of({ 1, 2, 3 }), true), ERR_INVALID_PARAMETER);
}

TEST(FileAccessEncrypted, PasswordsAndIVs) {
	// The password's key is the text of its digest.
	const String pass = "open sesame";
	const String digest = pass.md5_text();
	Vector<uint8_t> text_key;
	// The MD5 text has 32 hexadecimal digits, so its characters fill a 256-bit key exactly. The 16
	// raw digest bytes would be too short.
	for (int32_t i = 0; i < 32; i++) {
		text_key.push_back(uint8_t(digest[i]));
	}
	MemoryFile out = MemoryFile::room(128);
	Ref<FileAccessEncrypted> writer;
	writer.instantiate();
	ASSERT_EQ(writer->open_and_parse_password(out.file, pass, FileAccessEncrypted::MODE_WRITE_AES256), OK);
	writer->store_string("hidden");
	writer->close();
	std::string back;
	// Opening with the plain key what was written with the password shows that both forms share
	// one format.
	EXPECT_EQ(decrypt(out.written(), text_key, true, &back), OK);
	EXPECT_EQ(back, "hidden");

	// A given IV makes identical blocks; fresh ones differ.
	const Vector<uint8_t> key = test_key(9);
	// An IV is one AES block, 16 bytes, so the 32-byte helper result is cut in half.
	const Vector<uint8_t> iv = test_key(3).slice(0, 16);
	EXPECT_EQ(encrypt("same", key, true, iv), encrypt("same", key, true, iv));
	// Key and text are equal, so the difference comes from the IV picked for each block.
	EXPECT_NE(encrypt("same", key, true), encrypt("same", key, true));
	ErrorCapture errors;
	Ref<FileAccessEncrypted> bad_iv;
	bad_iv.instantiate();
	// The memory file can be used again because its first writer has been closed.
	EXPECT_EQ(bad_iv->open_and_parse(out.file, key, FileAccessEncrypted::MODE_WRITE_AES256, true, encrypted_bytes_of({ 1 })), ERR_INVALID_PARAMETER);
}

TEST(FileAccessEncrypted, ReadingStopsAtTheEndAndOneBaseAtATime) {
	const Vector<uint8_t> key = test_key(4);
	MemoryFile in(encrypt("0123456789", key, true));
	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	ASSERT_EQ(fae->open_and_parse(in.file, key, FileAccessEncrypted::MODE_READ), OK);
	// A seek past the end is clamped to the length, 10, and is not refused.
	fae->seek(1000);
	EXPECT_EQ(fae->get_position(), 10u);
	uint8_t byte = 0;
	EXPECT_EQ(fae->get_buffer(&byte, 1), 0u);
	EXPECT_TRUE(fae->eof_reached());
	fae->seek_end(-2);
	// Two before the end is position 8, and in this text each digit equals its position.
	EXPECT_EQ(fae->get_8(), '8');

	ErrorCapture errors;
	MemoryFile other(encrypt("x", key, true));
	// An accessor keeps its first base until it is closed. The second open is refused, and the
	// checks after it show the first file still open for reading.
	EXPECT_EQ(fae->open_and_parse(other.file, key, FileAccessEncrypted::MODE_READ), ERR_ALREADY_IN_USE);
	EXPECT_TRUE(fae->is_open());
	EXPECT_FALSE(fae->store_8(1));
	EXPECT_EQ(errors.last().message, "File has not been opened in write mode.");
}

TEST(FileAccessEncrypted, ScriptFormsOpenTheDisk) {
	ScratchFolder folder;
	const String path = folder.at("secret.bin");
	Ref<FileAccess> out = FileAccess::_open_encrypted_with_pass(path, FileAccess::WRITE, "pw");
	ASSERT_TRUE(out.is_valid());
	out->store_line("kept");
	// Drops the only reference, which has to finish and close the file before it is opened again
	// for reading.
	out.unref();

	Ref<FileAccess> in = FileAccess::_open_encrypted_with_pass(path, FileAccess::READ, "pw");
	ASSERT_TRUE(in.is_valid());
	EXPECT_EQ(in->get_line(), "kept");
	{
		ErrorCapture errors;
		EXPECT_TRUE(FileAccess::_open_encrypted_with_pass(path, FileAccess::READ, "wrong").is_null());
		// The script form returns just a reference, so the reason for a null one has to be read
		// before the next open replaces it.
		EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_CORRUPT);
		// This key has nothing to do with the password, so it fails like a wrong password does.
		EXPECT_TRUE(FileAccess::_open_encrypted(path, FileAccess::READ, test_key(1)).is_null());
		EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_CORRUPT);
	}
	EXPECT_TRUE(FileAccess::_open_encrypted(folder.at("absent"), FileAccess::READ, test_key(1)).is_null());
	// A missing file keeps its own error, so a script can tell it from a wrong key.
	EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_NOT_FOUND);
}
