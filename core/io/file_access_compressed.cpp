// FileAccessCompressed: header parsing and checks, block loading, the byte primitives and
// the writer that lays the blocks out at close.

#include "core/io/file_access_compressed.h"

#include "core/os/error_macros.h"
#include "core/variant/vformat.h"

#include <cstring>
#include <utility>

namespace {

// Presents a file of compressed blocks as a plain, seekable byte stream. On reading, open_internal
// checks the magic, _read_header builds the block table and loads block 0, and get_buffer and seek
// then change blocks through _load_block. On writing, store_buffer fills one growing buffer, and
// _close has _write_file compress it before letting the lower file go. The writing flag tells
// which of its two meanings buffer has, and configure has to supply a block size before a file is
// opened for writing.
constexpr uint64_t COMPRESSED_FILE_HEADER = 16; // Magic, mode, block size, plain size.
constexpr uint64_t COMPRESSED_FILE_MAX_TOTAL = UINT32_MAX;
// Must not be 0: store_buffer grows the buffer by doubling, which would never leave 0.
constexpr uint32_t COMPRESSED_FILE_FIRST_CAPACITY = 256;

bool compressed_file_can_write(Compression::Mode p_mode) {
	return p_mode == Compression::MODE_FASTLZ || p_mode == Compression::MODE_DEFLATE || p_mode == Compression::MODE_ZSTD || p_mode == Compression::MODE_GZIP;
}

} // namespace

// Call this before opening. Positions are split by block_size, so changing it on an open file
// would misplace them. Reading a file replaces mode and block_size with those in its header, and a
// later write through the same accessor uses them unless this is called again.
void FileAccessCompressed::configure(const String &p_magic, Compression::Mode p_mode, uint32_t p_block_size) {
	const CharString text = p_magic.ascii();
	for (int32_t i = 0; i < 4; i++) {
		magic[i] = i < text.length() ? uint8_t(text[i]) : uint8_t(' ');
	}
	mode = p_mode;
	block_size = p_block_size;
}

uint32_t FileAccessCompressed::_plain_size_of(uint32_t p_block) const {
	// With T = 10000 and B = 4096 there are 3 blocks, and the last holds 10000 mod 4096 = 1808
	// bytes; with T = 8192 there are also 3, and the last holds 0.
	return p_block + 1 == block_count ? uint32_t(total_size % block_size) : block_size;
}

bool FileAccessCompressed::_load_block(uint32_t p_block) const {
	const ReadBlock &block = blocks[p_block];
	// Reading forward leaves the lower file at the next block already.
	if (f->get_position() != block.offset) {
		f->seek(block.offset);
	}
	// _read_header made this buffer as large as the biggest table entry, so block.compressed_size
	// fits.
	uint8_t *compressed = compressed_block.ptrw();
	const uint64_t got = f->get_buffer(compressed, block.compressed_size);
	const uint32_t expected = _plain_size_of(p_block);
	// Decoded beside the current block, which a bad block must not replace.
	int32_t ret = -1;
	// A short read leaves ret at -1 and so fails in the same way as data that does not decompress.
	if (got == block.compressed_size) {
		ret = Compression::decompress(spare_block.ptrw(), int32_t(expected), compressed, int32_t(block.compressed_size), mode);
	}
	ERR_FAIL_COND_V_MSG(ret == -1 || uint32_t(ret) != expected, false, "Compressed file is corrupt.");
	// Both vectors have the same size, so exchanging them makes the old block the next spare
	// without a copy. The position fields change only from here on, after the checks.
	std::swap(buffer, spare_block);
	read_block = p_block;
	current_block_size = expected;
	read_position = 0;
	return true;
}

Error FileAccessCompressed::open_after_magic(const Ref<FileAccess> &p_file) {
	_close();
	ERR_FAIL_COND_V(p_file.is_null(), ERR_INVALID_PARAMETER);
	f = p_file;
	const Error err = _read_header();
	if (err != OK) {
		_close();
	}
	return err;
}

Error FileAccessCompressed::_read_header() {
	writing = false;
	const uint32_t stored_mode = f->get_32();
	block_size = f->get_32();
	// Must come before the division by block_size below.
	if (block_size == 0) {
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("Can't open compressed file '%s' with block size 0, it is corrupted.", f->get_path()));
	}
	ERR_FAIL_COND_V_MSG(block_size > MAX_BLOCK_SIZE, ERR_FILE_CORRUPT, vformat("Can't open compressed file '%s': its block size %d is beyond the %d bytes allowed.", f->get_path(), int64_t(block_size), int64_t(MAX_BLOCK_SIZE)));
	// Unknown modes are caught when the first block does not decompress.
	mode = Compression::Mode(int32_t(stored_mode));
	total_size = f->get_32();
	ERR_FAIL_COND_V(f->eof_reached(), ERR_FILE_CORRUPT);

	const uint64_t count = total_size / block_size + 1;
	const uint64_t file_length = f->get_length();
	const uint64_t table_start = f->get_position();
	// The table and every block must lie inside the lower file before anything is sized
	// from them.
	ERR_FAIL_COND_V_MSG(table_start + count * 4 > file_length, ERR_FILE_CORRUPT, vformat("Compressed file '%s' is truncated: its block table does not fit.", f->get_path()));
	// Offsets are not stored but summed from the sizes. With three blocks of 100, 200 and 50 bytes
	// and a table starting at 16, the blocks begin at 28, 128 and 328 and end at 378.
	uint64_t offset = table_start + count * 4;
	uint64_t largest = 0;
	blocks.resize(int64_t(count));
	ReadBlock *table = blocks.ptrw();
	for (uint64_t i = 0; i < count; i++) {
		table[i].offset = offset;
		table[i].compressed_size = f->get_32();
		offset += table[i].compressed_size;
		largest = MAX(largest, table[i].compressed_size);
	}
	ERR_FAIL_COND_V_MSG(offset > file_length, ERR_FILE_CORRUPT, vformat("Compressed file '%s' is truncated: its blocks end past the file.", f->get_path()));
	// _load_block passes the size on as an int32_t.
	ERR_FAIL_COND_V_MSG(largest > uint64_t(INT32_MAX), ERR_FILE_CORRUPT, "Compressed file is corrupt.");

	block_count = uint32_t(count);
	compressed_block.resize(int64_t(largest));
	// A single block holds just T bytes, so a small file with a large block size does not cost two
	// full blocks of memory.
	const int64_t plain_capacity = count == 1 ? int64_t(total_size) : int64_t(block_size);
	buffer.resize(plain_capacity);
	spare_block.resize(plain_capacity);
	// False even for an empty file: its first read finds block 0 empty and then sets both flags.
	at_end = false;
	read_eof = false;
	if (!_load_block(0)) {
		return ERR_FILE_CORRUPT;
	}
	return OK;
}

// READ_WRITE is refused because an open file is either one plain buffer being collected or a set
// of blocks being read, with no path between the two.
Error FileAccessCompressed::open_internal(const String &p_path, int32_t p_mode_flags) {
	ERR_FAIL_COND_V(p_mode_flags == READ_WRITE, ERR_UNAVAILABLE);
	_close();
	const bool write = (p_mode_flags & WRITE) != 0;
	if (write) {
		// Refused before the lower file is opened, so nothing is truncated for a file that
		// could only come out corrupt.
		ERR_FAIL_COND_V_MSG(!compressed_file_can_write(mode), ERR_UNAVAILABLE, vformat("Can't write compressed file '%s' in compression mode %d: that mode cannot compress (Brotli is read-only).", p_path, int32_t(mode)));
		ERR_FAIL_COND_V_MSG(block_size == 0 || block_size > MAX_BLOCK_SIZE, ERR_UNCONFIGURED, vformat("Can't write compressed file '%s': configure a block size between 1 and %d bytes first.", p_path, int64_t(MAX_BLOCK_SIZE)));
	}
	Error err = OK;
	f = FileAccess::open(p_path, p_mode_flags, &err);
	if (err != OK) {
		f.unref();
		return err;
	}
	if (write) {
		writing = true;
		write_position = 0;
		write_end = 0;
		buffer.clear();
		// From here buffer.size() is capacity, not content; write_end says how much of it is file.
		buffer.resize(COMPRESSED_FILE_FIRST_CAPACITY);
		return OK;
	}
	uint8_t found[4] = {};
	// A file shorter than the magic is simply not ours; reading it would only warn.
	if (f->get_length() < 4 || f->get_buffer(found, 4) != 4 || memcmp(found, magic, 4) != 0) {
		f.unref();
		return ERR_FILE_UNRECOGNIZED;
	}
	err = _read_header();
	if (err != OK) {
		_close();
	}
	return err;
}

void FileAccessCompressed::_write_file() {
	f->store_buffer(magic, 4);
	f->store_32(uint32_t(mode));
	f->store_32(block_size);
	f->store_32(uint32_t(write_end));
	const uint64_t count = write_end / block_size + 1;
	// Compressed sizes are not known yet, so zeros hold the table's place until the blocks are
	// written.
	for (uint64_t i = 0; i < count; i++) {
		f->store_32(0);
	}
	Vector<uint32_t> sizes;
	sizes.resize(int64_t(count));
	Vector<uint8_t> scratch;
	const uint8_t *plain = buffer.ptr();
	for (uint64_t i = 0; i < count; i++) {
		const uint32_t length = i + 1 == count ? uint32_t(write_end % block_size) : block_size;
		const int32_t bound = Compression::get_max_compressed_buffer_size(int32_t(length), mode);
		int32_t written = -1;
		if (bound > 0 && scratch.resize(bound) == OK) {
			written = Compression::compress(scratch.ptrw(), plain + i * block_size, int32_t(length), mode);
		}
		if (written < 0) {
			ERR_PRINT(vformat("Compressing block %d of '%s' failed; the file is incomplete.", int64_t(i), f->get_path()));
			// A failed block takes no bytes and is entered with size 0, so the offsets a reader
			// sums for later blocks stay right.
			written = 0;
		}
		f->store_buffer(scratch.ptr(), uint64_t(written));
		sizes.write[int64_t(i)] = uint32_t(written);
	}
	f->seek(COMPRESSED_FILE_HEADER);
	for (uint64_t i = 0; i < count; i++) {
		f->store_32(sizes[int64_t(i)]);
	}
	// Without this the closing magic would land on the first block.
	f->seek_end(0);
	f->store_buffer(magic, 4);
}

void FileAccessCompressed::_close() {
	if (f.is_null()) {
		return;
	}
	// Has to precede the clearing and the unref: _write_file needs both buffer and f.
	if (writing) {
		_write_file();
		writing = false;
	}
	buffer.clear();
	spare_block.clear();
	compressed_block.clear();
	blocks.clear();
	f.unref();
}

// An accessor dropped without close still gets its file written here.
FileAccessCompressed::~FileAccessCompressed() {
	_close();
}

String FileAccessCompressed::get_path() const {
	return f.is_valid() ? f->get_path() : String();
}

String FileAccessCompressed::get_path_absolute() const {
	return f.is_valid() ? f->get_path_absolute() : String();
}

void FileAccessCompressed::seek(uint64_t p_position) {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");
	if (writing) {
		const uint64_t write_max = write_end;
		ERR_FAIL_COND(p_position > write_max);
		write_position = p_position;
		return;
	}
	const uint64_t read_total = total_size;
	ERR_FAIL_COND(p_position > read_total);
	// Position T has a block too: for T = 8192 and B = 4096 it is block 2, the empty last one.
	const uint32_t target = uint32_t(p_position / block_size);
	if (target != read_block && !_load_block(target)) {
		return;
	}
	read_position = p_position % block_size;
	at_end = p_position == read_total;
	read_eof = false;
}

void FileAccessCompressed::seek_end(int64_t p_position) {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");
	const int64_t length = int64_t(writing ? write_end : total_size);
	ERR_FAIL_COND_MSG(length + p_position < 0, "Can't seek before the start of the file.");
	seek(uint64_t(length + p_position));
}

uint64_t FileAccessCompressed::get_position() const {
	ERR_FAIL_COND_V_MSG(f.is_null(), 0, "File must be opened before use.");
	return writing ? write_position : uint64_t(read_block) * block_size + read_position;
}

uint64_t FileAccessCompressed::get_length() const {
	ERR_FAIL_COND_V_MSG(f.is_null(), 0, "File must be opened before use.");
	return writing ? write_end : total_size;
}

bool FileAccessCompressed::eof_reached() const {
	ERR_FAIL_COND_V_MSG(f.is_null(), false, "File must be opened before use.");
	return !writing && read_eof;
}

uint64_t FileAccessCompressed::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	// The return type is unsigned, so -1 reaches the caller as UINT64_MAX.
	ERR_FAIL_COND_V(!p_dst && p_length > 0, -1);
	ERR_FAIL_COND_V_MSG(f.is_null(), -1, "File must be opened before use.");
	ERR_FAIL_COND_V_MSG(writing, -1, "File has not been opened in read mode.");
	if (at_end) {
		read_eof = true;
		return 0;
	}
	uint64_t copied = 0;
	while (copied < p_length) {
		if (read_position == current_block_size) {
			if (read_block + 1 >= block_count) {
				at_end = true;
				read_eof = true;
				break;
			}
			if (!_load_block(read_block + 1)) {
				return -1;
			}
			// Checks again instead of copying, because the block just loaded may be the empty last
			// one.
			continue;
		}
		const uint64_t take = MIN(uint64_t(current_block_size) - read_position, p_length - copied);
		memcpy(p_dst + copied, buffer.ptr() + read_position, size_t(take));
		copied += take;
		read_position += take;
	}
	// Stopping exactly at the end is not an overrun: the next read reports it.
	if (!at_end && read_position == current_block_size && read_block + 1 == block_count) {
		// If T is a multiple of B, a read ending at T stops in the last full block and this is not
		// reached; the next read then loads the empty block and reports the end.
		at_end = true;
	}
	return copied;
}

void FileAccessCompressed::flush() {
	// Checks state and writes nothing: T and the block sizes, which come first in the file, are
	// known only at close.
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");
	ERR_FAIL_COND_MSG(!writing, "File has not been opened in write mode.");
}

bool FileAccessCompressed::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_COND_V_MSG(f.is_null(), false, "File must be opened before use.");
	ERR_FAIL_COND_V_MSG(!writing, false, "File has not been opened in write mode.");
	ERR_FAIL_COND_V(!p_src && p_length > 0, false);
	// Compared by subtraction so that the sum cannot wrap. The limit exists because T is stored in
	// 32 bits.
	ERR_FAIL_COND_V_MSG(p_length > COMPRESSED_FILE_MAX_TOTAL || write_position > COMPRESSED_FILE_MAX_TOTAL - p_length, false, "A compressed file holds at most 4294967295 bytes.");
	const uint64_t end = write_position + p_length;
	if (end > uint64_t(buffer.size())) {
		uint64_t capacity = uint64_t(buffer.size());
		// For 1000 bytes into an empty file, 256 grows to 512 and then 1024.
		while (capacity < end) {
			capacity *= 2;
		}
		const int64_t write_buffer_size = int64_t(capacity);
		ERR_FAIL_COND_V(buffer.resize(write_buffer_size) != OK, false);
	}
	// Writing after a seek back overwrites and must not shorten the file.
	write_end = MAX(write_end, end);
	if (p_length > 0) {
		memcpy(buffer.ptrw() + write_position, p_src, size_t(p_length));
	}
	write_position = end;
	return true;
}

bool FileAccessCompressed::file_exists(const String &p_name) {
	return FileAccess::open(p_name, READ).is_valid();
}

// This and the attribute methods below ask about p_file, not about f, yet consult it only while a
// file is open; otherwise they give 0, false or FAILED.
uint64_t FileAccessCompressed::_get_modified_time(const String &p_file) {
	return f.is_valid() ? FileAccess::get_modified_time(p_file) : 0;
}

BitField<FileAccess::UnixPermissionFlags> FileAccessCompressed::_get_unix_permissions(const String &p_file) {
	return f.is_valid() ? FileAccess::get_unix_permissions(p_file) : BitField<UnixPermissionFlags>(0);
}

Error FileAccessCompressed::_set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions) {
	return f.is_valid() ? FileAccess::set_unix_permissions(p_file, p_permissions) : FAILED;
}

bool FileAccessCompressed::_get_hidden_attribute(const String &p_file) {
	return f.is_valid() && FileAccess::get_hidden_attribute(p_file);
}

Error FileAccessCompressed::_set_hidden_attribute(const String &p_file, bool p_hidden) {
	return f.is_valid() ? FileAccess::set_hidden_attribute(p_file, p_hidden) : FAILED;
}

bool FileAccessCompressed::_get_read_only_attribute(const String &p_file) {
	return f.is_valid() && FileAccess::get_read_only_attribute(p_file);
}

Error FileAccessCompressed::_set_read_only_attribute(const String &p_file, bool p_ro) {
	return f.is_valid() ? FileAccess::set_read_only_attribute(p_file, p_ro) : FAILED;
}
