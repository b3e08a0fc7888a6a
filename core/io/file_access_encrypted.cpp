// FileAccessEncrypted: opening (reading and checking a block, or preparing to write one),
// the in-memory reads and writes, and the encryption at close.
//
// Stored lengths are compared as "N > available" with the available bytes computed by
// subtraction from a known-larger value, so no sum can wrap and make a short base look long
// enough; N rounded up to the cipher block is refused when the rounding itself would wrap.

#include "core/io/file_access_encrypted.h"

#include "core/crypto/crypto_core.h"
#include "core/os/error_macros.h"
#include "core/os/os.h"
#include "core/variant/vformat.h"

#include <cstring>

namespace {

// Keeps a whole file as plain bytes in data and converts it at the two ends. To read,
// open_and_parse has _read_block decrypt and check the lower file at once; to write, it records
// key and IV, store_buffer fills data, and _close encrypts and stores it. Reads, writes and seeks
// in between work on memory alone. The key is held from opening until _close or a failed read
// wipes it, and _close must emit its fields in the order _read_block takes them.
constexpr uint64_t ENCRYPTED_BLOCK = uint64_t(CryptoCore::AES_BLOCK_SIZE);

// N rounded up to the cipher block; false when that does not fit in 64 bits.
bool encrypted_round_up(uint64_t p_length, uint64_t &r_rounded) {
	// 20 is raised to 32, while 0 and 32 stay as they are.
	const uint64_t rest = p_length % ENCRYPTED_BLOCK;
	if (rest == 0) {
		r_rounded = p_length;
		return true;
	}
	if (p_length > UINT64_MAX - (ENCRYPTED_BLOCK - rest)) {
		return false;
	}
	r_rounded = p_length + (ENCRYPTED_BLOCK - rest);
	return true;
}

// Gives a file written without a supplied IV a random one of its own; in CFB mode, reusing an IV
// under the same key shows where two files begin alike.
Error encrypted_random_iv(Vector<uint8_t> &r_iv) {
	OS *os = OS::get_singleton();
	ERR_FAIL_NULL_V_MSG(os, FAILED, "Failed to initialize random number generator.");
	if (r_iv.resize(CryptoCore::AES_BLOCK_SIZE) != OK) {
		return ERR_OUT_OF_MEMORY;
	}
	return os->get_entropy(r_iv.ptrw(), CryptoCore::AES_BLOCK_SIZE);
}

} // namespace

// file is assigned last on both paths, so a failed open leaves the accessor closed. Opening for
// writing stores nothing in p_base yet.
Error FileAccessEncrypted::open_and_parse(Ref<FileAccess> p_base, const Vector<uint8_t> &p_key, Mode p_mode, bool p_with_magic, const Vector<uint8_t> &p_iv) {
	ERR_FAIL_COND_V_MSG(file.is_valid(), ERR_ALREADY_IN_USE, vformat("Can't open file while another file from path '%s' is open.", file->get_path_absolute()));
	ERR_FAIL_COND_V(p_key.size() != 32, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(p_base.is_null(), ERR_INVALID_PARAMETER);
	ERR_FAIL_INDEX_V(int32_t(p_mode), int32_t(MODE_MAX), ERR_INVALID_PARAMETER);

	pos = 0;
	eofed = false;
	use_magic = p_with_magic;

	if (p_mode == MODE_WRITE_AES256) {
		data.clear();
		if (p_iv.is_empty()) {
			const Error err = encrypted_random_iv(iv);
			if (err != OK) {
				return err;
			}
		} else {
			ERR_FAIL_COND_V(p_iv.size() != 16, ERR_INVALID_PARAMETER);
			iv = p_iv;
		}
		writing = true;
		key = p_key;
		file = p_base;
		return OK;
	}

	writing = false;
	key = p_key;
	const Error err = _read_block(p_base);
	if (err != OK) {
		data.clear();
		// _close returns early while file is null, so the key has to be wiped here.
		_forget_key();
		return err;
	}
	file = p_base;
	return OK;
}

Error FileAccessEncrypted::_read_block(const Ref<FileAccess> &p_base) {
	// Without use_magic nothing is read here, and the digest is expected at the current position.
	if (use_magic && p_base->get_32() != MAGIC) {
		return ERR_FILE_UNRECOGNIZED;
	}
	uint8_t md5d[CryptoCore::MD5_SIZE];
	p_base->get_buffer(md5d, sizeof(md5d));
	length = p_base->get_64();
	if (iv.resize(CryptoCore::AES_BLOCK_SIZE) != OK) {
		return ERR_OUT_OF_MEMORY;
	}
	p_base->get_buffer(iv.ptrw(), CryptoCore::AES_BLOCK_SIZE);

	base = p_base->get_position();
	const uint64_t base_length = p_base->get_length();
	ERR_FAIL_COND_V(base > base_length, ERR_FILE_CORRUPT);
	ERR_FAIL_COND_V(length > base_length - base, ERR_FILE_CORRUPT);
	// length counts plain bytes, while the stored data is padded: length 20 means 32 bytes to
	// read. If the file has 25 left, the check above passes and the short read below is what
	// refuses it.
	uint64_t ds = 0;
	ERR_FAIL_COND_V(!encrypted_round_up(length, ds), ERR_FILE_CORRUPT);
	// The digest takes a 32-bit length.
	ERR_FAIL_COND_V_MSG(ds > uint64_t(INT32_MAX), ERR_OUT_OF_MEMORY, "Encrypted files of 2 GiB or more are not supported.");

	if (data.resize(Vector<uint8_t>::Size(ds)) != OK) {
		return ERR_OUT_OF_MEMORY;
	}
	const uint64_t blen = ds == 0 ? 0 : p_base->get_buffer(data.ptrw(), ds);
	ERR_FAIL_COND_V(blen != ds, ERR_FILE_CORRUPT);

	if (ds > 0) {
		CryptoCore::AESContext ctx;
		uint8_t stream_iv[CryptoCore::AES_BLOCK_SIZE];
		memcpy(stream_iv, iv.ptr(), sizeof(stream_iv));
		// CFB runs the cipher forwards in both directions, so decryption also takes the encryption
		// key schedule. The data is decrypted in place.
		if (ctx.set_encrypt_key(key.ptr(), 256) != OK || ctx.decrypt_cfb(size_t(ds), stream_iv, data.ptr(), data.ptrw()) != OK) {
			return ERR_BUG;
		}
	}
	// Cuts the padding off before hashing, because the stored digest covers the plain bytes alone.
	data.resize(Vector<uint8_t>::Size(length));

	unsigned char hash[CryptoCore::MD5_SIZE];
	if (CryptoCore::md5(data.ptr(), int(data.size()), hash) != OK) {
		return ERR_BUG;
	}
	// CFB decrypts with a wrong key without noticing, so this comparison is what reveals one.
	ERR_FAIL_COND_V_MSG(memcmp(hash, md5d, sizeof(hash)) != 0, ERR_FILE_CORRUPT, "The MD5 sum of the decrypted file does not match the expected value. It could be that the file is corrupt, or that the provided decryption key is invalid.");
	return OK;
}

// The key is the 32 characters of the MD5 hex text, not the 16 digest bytes: a digest byte 0x42
// supplies the two key bytes 0x34 and 0x32. Changing this would make files already saved with a
// password unreadable.
Error FileAccessEncrypted::open_and_parse_password(Ref<FileAccess> p_base, const String &p_key, Mode p_mode) {
	const String cs = p_key.md5_text();
	ERR_FAIL_COND_V(cs.length() != 32, ERR_INVALID_PARAMETER);
	Vector<uint8_t> key_md5;
	key_md5.resize(32);
	for (int32_t i = 0; i < 32; i++) {
		key_md5.set(i, uint8_t(cs[i]));
	}
	return open_and_parse(p_base, key_md5, p_mode);
}

// Overwrites the bytes before releasing them, as freed memory may keep its contents.
void FileAccessEncrypted::_forget_key() {
	if (!key.is_empty()) {
		memset(key.ptrw(), 0, size_t(key.size()));
		key.clear();
	}
}

void FileAccessEncrypted::_close() {
	if (file.is_null()) {
		return;
	}
	if (writing) {
		uint64_t len = 0;
		// data never exceeds what a Vector holds, so the rounding cannot wrap.
		encrypted_round_up(uint64_t(data.size()), len);
		// Taken before padding and encryption, as _read_block checks it. If it fails, nothing is
		// stored.
		unsigned char hash[CryptoCore::MD5_SIZE];
		if (CryptoCore::md5(data.ptr(), int(data.size()), hash) != OK) {
			ERR_PRINT("Condition \"CryptoCore::md5(data.ptr(), data.size(), hash) != OK\" is true.");
		} else {
			Vector<uint8_t> ciphertext;
			if (ciphertext.resize(Vector<uint8_t>::Size(len)) == OK) {
				if (len > 0) {
					// The zeros remain as padding after the copy: 20 data bytes are followed by
					// 12.
					memset(ciphertext.ptrw(), 0, size_t(len));
					memcpy(ciphertext.ptrw(), data.ptr(), size_t(data.size()));
					CryptoCore::AESContext ctx;
					uint8_t stream_iv[CryptoCore::AES_BLOCK_SIZE];
					memcpy(stream_iv, iv.ptr(), sizeof(stream_iv));
					ctx.set_encrypt_key(key.ptr(), 256);
					ctx.encrypt_cfb(size_t(len), stream_iv, ciphertext.ptr(), ciphertext.ptrw());
				}
				if (use_magic) {
					file->store_32(MAGIC);
				}
				file->store_buffer(hash, sizeof(hash));
				file->store_64(uint64_t(data.size()));
				file->store_buffer(iv.ptr(), uint64_t(iv.size()));
				if (len > 0) {
					file->store_buffer(ciphertext.ptr(), len);
				}
			} else {
				ERR_PRINT(vformat("Can't allocate %d bytes to encrypt the file.", int64_t(len)));
			}
		}
		data.clear();
	}
	// Comes after the encryption, which needs the key, and also runs for files opened for reading.
	_forget_key();
	file.unref();
}

FileAccessEncrypted::~FileAccessEncrypted() {
	_close();
}

String FileAccessEncrypted::get_path() const {
	return file.is_valid() ? file->get_path() : String();
}

String FileAccessEncrypted::get_path_absolute() const {
	return file.is_valid() ? file->get_path_absolute() : String();
}

void FileAccessEncrypted::seek(uint64_t p_position) {
	// Clamping keeps pos within data, which the subtraction in get_buffer and the copy in
	// store_buffer rely on.
	pos = MIN(p_position, uint64_t(data.size()));
	eofed = false;
}

void FileAccessEncrypted::seek_end(int64_t p_position) {
	// Two's complement addition moves back for a negative offset; the seek clamps the result.
	seek(uint64_t(data.size()) + uint64_t(p_position));
}

uint64_t FileAccessEncrypted::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_COND_V_MSG(writing, -1, "File has not been opened in read mode.");
	if (p_length == 0) {
		return 0;
	}
	ERR_FAIL_NULL_V(p_dst, -1);
	const uint64_t available = uint64_t(data.size()) - pos;
	const uint64_t to_copy = MIN(p_length, available);
	if (to_copy > 0) {
		memcpy(p_dst, data.ptr() + pos, size_t(to_copy));
	}
	pos += to_copy;
	// Reading exactly up to the end does not count as end of file; asking for more than is left
	// does.
	if (to_copy < p_length) {
		eofed = true;
	}
	return to_copy;
}

void FileAccessEncrypted::flush() {
	// Nothing can be stored early, because the digest and size precede the data in the file.
	ERR_FAIL_COND_MSG(!writing, "File has not been opened in write mode.");
}

bool FileAccessEncrypted::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_COND_V_MSG(!writing, false, "File has not been opened in write mode.");
	if (p_length == 0) {
		return true;
	}
	ERR_FAIL_NULL_V(p_src, false);
	// The digest is given an int length, so data stops at INT32_MAX bytes; subtracting pos keeps
	// the test from wrapping.
	ERR_FAIL_COND_V_MSG(p_length > uint64_t(INT32_MAX) - pos, false, "An encrypted file cannot grow that large.");
	// Writes over existing bytes extend data only by what passes its end: at pos 90 of 100,
	// storing 20 gives 110.
	if (pos + p_length > uint64_t(data.size())) {
		ERR_FAIL_COND_V(data.resize(Vector<uint8_t>::Size(pos + p_length)) != OK, false);
	}
	memcpy(data.ptrw() + pos, p_src, size_t(p_length));
	pos += p_length;
	return true;
}

bool FileAccessEncrypted::file_exists(const String &p_name) {
	return FileAccess::open(p_name, READ).is_valid();
}

// This and the methods below ask about p_file rather than the open file, but answer with 0, false
// or FAILED while none is open.
BitField<FileAccess::UnixPermissionFlags> FileAccessEncrypted::_get_unix_permissions(const String &p_file) {
	return file.is_valid() ? FileAccess::get_unix_permissions(p_file) : BitField<UnixPermissionFlags>(0);
}

Error FileAccessEncrypted::_set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions) {
	return file.is_valid() ? FileAccess::set_unix_permissions(p_file, p_permissions) : FAILED;
}

bool FileAccessEncrypted::_get_hidden_attribute(const String &p_file) {
	return file.is_valid() && FileAccess::get_hidden_attribute(p_file);
}

Error FileAccessEncrypted::_set_hidden_attribute(const String &p_file, bool p_hidden) {
	return file.is_valid() ? FileAccess::set_hidden_attribute(p_file, p_hidden) : FAILED;
}

bool FileAccessEncrypted::_get_read_only_attribute(const String &p_file) {
	return file.is_valid() && FileAccess::get_read_only_attribute(p_file);
}

Error FileAccessEncrypted::_set_read_only_attribute(const String &p_file, bool p_ro) {
	return file.is_valid() ? FileAccess::set_read_only_attribute(p_file, p_ro) : FAILED;
}
