// PCKPacker: gathering entries and writing the pack. Offsets are predicted at add time from
// each entry's stored size (plain size, or for an encrypted entry the size rounded up to the
// cipher block plus the block's 40-byte header) and the padding to the alignment; flush
// writes in the same order with the same padding, so the prediction holds.

#include "core/io/pck_packer.h"

#include "core/crypto/crypto_core.h"
#include "core/io/file_access.h"
#include "core/io/file_access_encrypted.h"
#include "core/io/file_access_pack.h"
#include "core/os/error_macros.h"
#include "core/string/print_string.h"
#include "core/variant/vformat.h"

#include <cstring>

namespace {

// Builds a pack file in three stages: pck_start opens it and writes the header, the add methods
// collect entries in a list, and flush writes the directory followed by the data. The calls must
// come in that order, and a successful flush lets go of the file, so another pack needs a new
// pck_start. Each source is opened twice, once by add_file for its size and digest and again by
// flush for its bytes.
constexpr uint64_t PACKER_COPY_BLOCK = 65536;

// The outer remainder turns a full block of padding into none: offset 10 with alignment 16 gives
// 6, and offset 32 gives 0. The alignment must not be 0, which pck_start ensures for the caller's
// value.
uint64_t packer_padding(uint64_t p_offset, uint64_t p_alignment) {
	return (p_alignment - p_offset % p_alignment) % p_alignment;
}

// An encrypted entry of 100 bytes is padded by 12 to 112 and, with the 40-byte header, takes 152.
// An empty encrypted entry still takes the header.
uint64_t packer_stored_size(uint64_t p_size, bool p_encrypted) {
	if (!p_encrypted) {
		return p_size;
	}
	return p_size + packer_padding(p_size, 16) + PACK_ENCRYPTED_HEADER_SIZE;
}

int32_t packer_hex_digit(char32_t p_char) {
	if (p_char >= '0' && p_char <= '9') {
		return int32_t(p_char - '0');
	}
	if (p_char >= 'a' && p_char <= 'f') {
		return int32_t(p_char - 'a' + 10);
	}
	if (p_char >= 'A' && p_char <= 'F') {
		return int32_t(p_char - 'A' + 10);
	}
	return -1;
}

// The 32 bytes a 64-digit key text spells; false for any other text.
bool packer_parse_key(const String &p_text, Vector<uint8_t> &r_key) {
	if (p_text.length() != 64) {
		return false;
	}
	r_key.resize(32);
	for (int32_t i = 0; i < 32; i++) {
		const int32_t high = packer_hex_digit(p_text[i * 2]);
		const int32_t low = packer_hex_digit(p_text[i * 2 + 1]);
		if (high < 0 || low < 0) {
			// The digits parsed so far are wiped, so a rejected text leaves no part of a key in
			// r_key.
			memset(r_key.ptrw(), 0, 32);
			return false;
		}
		// The first digit of each pair is the high half: "a3" gives 10 * 16 + 3 = 163.
		r_key.set(i, uint8_t(high * 16 + low));
	}
	return true;
}

} // namespace

PCKPacker::~PCKPacker() {
	if (!key.is_empty()) {
		memset(key.ptrw(), 0, size_t(key.size()));
	}
}

// Key and alignment are checked before the file is opened for writing, so a bad argument does not
// touch an existing file. A well-formed key is required even when nothing will be encrypted.
Error PCKPacker::pck_start(const String &p_pck_path, int32_t p_alignment, const String &p_key, bool p_encrypt_directory) {
	Vector<uint8_t> parsed;
	ERR_FAIL_COND_V_MSG(!packer_parse_key(p_key, parsed), ERR_CANT_CREATE, "Invalid Encryption Key (must be 64 characters long).");
	ERR_FAIL_COND_V_MSG(p_alignment <= 0, ERR_CANT_CREATE, "Invalid alignment, must be greater then 0.");
	key = parsed;
	encrypt_directory = p_encrypt_directory;

	file = FileAccess::open(p_pck_path, FileAccess::WRITE);
	ERR_FAIL_COND_V_MSG(file.is_null(), ERR_CANT_CREATE, vformat("Can't open file to write: '%s'.", String(p_pck_path)));

	alignment = p_alignment;
	// Six 32-bit words, 24 bytes, are written here; flush continues directly behind them.
	file->store_32(PACK_HEADER_MAGIC);
	file->store_32(PACK_FORMAT_VERSION);
	file->store_32(PACK_ENGINE_MAJOR);
	file->store_32(PACK_ENGINE_MINOR);
	file->store_32(PACK_ENGINE_PATCH);
	// The base stays relative to the file's start: packs written here begin their file.
	file->store_32(encrypt_directory ? PACK_DIR_ENCRYPTED : 0);

	entries.clear();
	// Entry offsets count from the file base that flush works out, not from the start of the file.
	next_offset = 0;
	return OK;
}

// No source data is copied yet, so the source has to stay in place and unchanged until flush. If
// it cannot be opened, no entry is added.
Error PCKPacker::add_file(const String &p_target_path, const String &p_source_path, bool p_encrypt) {
	ERR_FAIL_COND_V_MSG(file.is_null(), ERR_INVALID_PARAMETER, "File must be opened before use.");
	Ref<FileAccess> source = FileAccess::open(p_source_path, FileAccess::READ);
	if (source.is_null()) {
		return ERR_FILE_CANT_OPEN;
	}

	File entry;
	entry.path = PackedData::normalize_path(p_target_path);
	entry.source_path = p_source_path;
	entry.offset = next_offset;
	entry.size = source->get_length();
	entry.encrypted = p_encrypt;

	// The digest is taken in blocks, so large sources cost no memory of their size.
	CryptoCore::MD5Context md5;
	md5.start();
	Vector<uint8_t> block;
	block.resize(Vector<uint8_t>::Size(PACKER_COPY_BLOCK));
	for (uint64_t left = entry.size; left > 0;) {
		const uint64_t got = source->get_buffer(block.ptrw(), MIN(left, PACKER_COPY_BLOCK));
		// Ending on an empty or oversized answer keeps a failing read from looping forever.
		if (got == 0 || got > PACKER_COPY_BLOCK) {
			break;
		}
		md5.update(block.ptr(), size_t(got));
		left -= got;
	}
	entry.md5.resize(CryptoCore::MD5_SIZE);
	md5.finish(entry.md5.ptrw());

	const uint64_t stored = packer_stored_size(entry.size, p_encrypt);
	// With alignment 32, a plain entry of 100 bytes at offset 0 gets 28 bytes of padding, so the
	// next one starts at 128.
	next_offset += stored + packer_padding(next_offset + stored, uint64_t(alignment));
	entries.push_back(entry);
	return OK;
}

// A removal has a directory record but no data, so next_offset does not move and flush skips it
// when copying.
Error PCKPacker::add_file_removal(const String &p_target_path) {
	ERR_FAIL_COND_V_MSG(file.is_null(), ERR_INVALID_PARAMETER, "File must be opened before use.");
	File entry;
	entry.path = PackedData::normalize_path(p_target_path);
	entry.offset = next_offset;
	entry.removal = true;
	entry.md5.resize(CryptoCore::MD5_SIZE);
	memset(entry.md5.ptrw(), 0, CryptoCore::MD5_SIZE);
	entries.push_back(entry);
	return OK;
}

void PCKPacker::_pad_to_alignment() {
	// This pads by absolute file position while add_file pads by offset from the base. The two
	// agree because flush puts the base itself on a multiple of the alignment.
	const uint64_t pad = packer_padding(file->get_position(), uint64_t(alignment));
	for (uint64_t i = 0; i < pad; i++) {
		file->store_8(0);
	}
}

Error PCKPacker::_write_directory() {
	Ref<FileAccess> dir = file;
	Ref<FileAccessEncrypted> fae;
	if (encrypt_directory) {
		fae.instantiate();
		ERR_FAIL_COND_V(fae.is_null(), ERR_CANT_CREATE);
		const Error err = fae->open_and_parse(file, key, FileAccessEncrypted::MODE_WRITE_AES256, false);
		ERR_FAIL_COND_V(err != OK, ERR_CANT_CREATE);
		dir = fae;
	}
	for (const File &entry : entries) {
		const CharString utf8 = entry.path.utf8();
		const uint32_t length = uint32_t(utf8.length());
		const uint32_t pad = uint32_t(packer_padding(length, 4));
		// The stored length includes the zero padding: a 10-byte path is written as length 12
		// followed by 12 bytes.
		dir->store_32(length + pad);
		dir->store_buffer(reinterpret_cast<const uint8_t *>(utf8.get_data()), length);
		for (uint32_t i = 0; i < pad; i++) {
			dir->store_8(0);
		}
		dir->store_64(entry.offset);
		dir->store_64(entry.size);
		dir->store_buffer(entry.md5.ptr(), CryptoCore::MD5_SIZE);
		dir->store_32((entry.encrypted ? PACK_FILE_ENCRYPTED : 0) | (entry.removal ? PACK_FILE_REMOVAL : 0));
	}
	if (fae.is_valid()) {
		// The encrypted stream has to be finished before flush pads the file and takes its
		// position as the base.
		fae->close();
	}
	return OK;
}

// Exactly the recorded size is written whatever the source delivers, since the offsets of later
// entries depend on it. A source that is missing or has shrunk is reported but does not fail the
// flush.
Error PCKPacker::_write_entry(const File &p_entry, uint8_t *p_buffer) {
	Ref<FileAccess> source = FileAccess::open(p_entry.source_path, FileAccess::READ);
	Ref<FileAccess> out = file;
	Ref<FileAccessEncrypted> fae;
	if (p_entry.encrypted) {
		fae.instantiate();
		ERR_FAIL_COND_V(fae.is_null(), ERR_CANT_CREATE);
		const Error err = fae->open_and_parse(file, key, FileAccessEncrypted::MODE_WRITE_AES256, false);
		ERR_FAIL_COND_V(err != OK, ERR_CANT_CREATE);
		out = fae;
	}
	bool short_source = source.is_null();
	for (uint64_t to_write = p_entry.size; to_write > 0;) {
		const uint64_t want = MIN(to_write, PACKER_COPY_BLOCK);
		uint64_t got = short_source ? 0 : source->get_buffer(p_buffer, want);
		got = got > want ? 0 : got;
		if (got < want) {
			// The recorded size is what the directory promised: fill the rest with zeros.
			memset(p_buffer + got, 0, size_t(want - got));
			// After one short read the source is not read again, and the remaining blocks are all
			// zeros.
			short_source = true;
		}
		out->store_buffer(p_buffer, want);
		to_write -= want;
	}
	if (fae.is_valid()) {
		fae->close();
	}
	_pad_to_alignment();
	if (short_source) {
		ERR_PRINT(vformat("The source '%s' could not be read whole; its entry '%s' was padded with zeros.", p_entry.source_path, p_entry.path));
	}
	return OK;
}

Error PCKPacker::flush(bool p_verbose) {
	ERR_FAIL_COND_V_MSG(file.is_null(), ERR_INVALID_PARAMETER, "File must be opened before use.");

	const uint64_t file_base_ofs = file->get_position();
	// Eight bytes are held here and overwritten below, because the directory's length decides
	// where the data starts.
	file->store_64(0); // The file base, known once the directory is written.
	for (uint32_t i = 0; i < PACK_RESERVED_WORDS; i++) {
		file->store_32(0);
	}
	file->store_32(uint32_t(entries.size()));

	Error err = _write_directory();
	if (err != OK) {
		return err;
	}
	_pad_to_alignment();
	const uint64_t file_base = file->get_position();
	file->seek(file_base_ofs);
	file->store_64(file_base);
	// Back to the end of the directory; without this the entry data would overwrite what follows
	// the base field.
	file->seek(file_base);

	Vector<uint8_t> buffer;
	ERR_FAIL_COND_V(buffer.resize(Vector<uint8_t>::Size(PACKER_COPY_BLOCK)) != OK, ERR_OUT_OF_MEMORY);
	int32_t count = 0;
	for (const File &entry : entries) {
		if (entry.removal) {
			continue;
		}
		err = _write_entry(entry, buffer.ptrw());
		if (err != OK) {
			return err;
		}
		count++;
		if (p_verbose && !entries.is_empty()) {
			const int32_t percent = int32_t(float(count) * 100.0f / float(entries.size()));
			print_line(vformat("[%d/%d - %d%%] PCKPacker flush: %s -> %s", count, entries.size(), percent, entry.source_path, entry.path));
		}
	}

	// Dropping the reference makes later add and flush calls fail until pck_start opens a file
	// again.
	file.unref();
	return OK;
}
