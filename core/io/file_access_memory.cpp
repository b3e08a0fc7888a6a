// FileAccessMemory's primitives. Every copy is bounded by the bytes between the position
// and the block's end, computed without overflow, so a position past the end reads and
// writes nothing.

#include "core/io/file_access_memory.h"

#include "core/os/error_macros.h"
#include "core/variant/vformat.h"

#include <cstring>

// Reads and writes a block of memory in place, either one the caller hands over or a named one
// from a shared table. Both ways of opening set data, length, pos and eof together. get_buffer and
// store_buffer then clip each request to what is left after pos and move pos on, while the seeks
// place it unchecked and leave the bounds to that clipping.
HashMap<String, Vector<uint8_t>> *FileAccessMemory::files = nullptr;

namespace {
// Comparing first keeps the subtraction from wrapping: in a block of 10, position 7 leaves 3 and
// position 12 leaves 0.
uint64_t memory_file_available(uint64_t p_pos, uint64_t p_length) {
	return p_pos < p_length ? p_length - p_pos : 0;
}
} // namespace

void FileAccessMemory::register_file(const String &p_name, const Vector<uint8_t> &p_data) {
	if (files == nullptr) {
		files = memnew((HashMap<String, Vector<uint8_t>>));
	}
	(*files)[p_name] = p_data;
}

void FileAccessMemory::cleanup() {
	if (files != nullptr) {
		memdelete(files);
		files = nullptr;
	}
}

Error FileAccessMemory::open_custom(const uint8_t *p_data, uint64_t p_len) {
	// The block is the caller's; writes are what the caller asked for by opening it.
	data = const_cast<uint8_t *>(p_data);
	length = p_len;
	pos = 0;
	eof = false;
	return OK;
}

Error FileAccessMemory::open_internal(const String &p_path, int32_t p_mode_flags) {
	(void)p_mode_flags;
	ERR_FAIL_NULL_V(files, ERR_FILE_NOT_FOUND);
	const String name = fix_path(p_path);
	Vector<uint8_t> *E = files->getptr(name);
	ERR_FAIL_COND_V_MSG(!E, ERR_FILE_NOT_FOUND, vformat("Can't find file '%s'.", p_path));
	// This points into the table's own vector, so the entry must not be replaced or dropped while
	// the accessor is in use.
	data = E->ptrw();
	length = uint64_t(E->size());
	pos = 0;
	eof = false;
	return OK;
}

bool FileAccessMemory::file_exists(const String &p_name) {
	return files != nullptr && files->has(fix_path(p_name));
}

void FileAccessMemory::seek(uint64_t p_position) {
	ERR_FAIL_NULL(data);
	pos = p_position;
	eof = false;
}

void FileAccessMemory::seek_end(int64_t p_position) {
	ERR_FAIL_NULL(data);
	// The sum wraps modulo 2^64, so a negative offset counts back from the end: length 10 and -3
	// give 7.
	pos = length + uint64_t(p_position);
	eof = false;
}

uint64_t FileAccessMemory::get_position() const {
	ERR_FAIL_NULL_V(data, 0);
	return pos;
}

uint64_t FileAccessMemory::get_length() const {
	ERR_FAIL_NULL_V(data, 0);
	return length;
}

uint64_t FileAccessMemory::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	if (p_length == 0) {
		return 0;
	}
	ERR_FAIL_NULL_V(p_dst, -1);
	ERR_FAIL_NULL_V(data, -1);
	const uint64_t count = MIN(p_length, memory_file_available(pos, length));
	if (count < p_length) {
		eof = true;
		WARN_PRINT("Reading less data than requested");
	}
	if (count > 0) {
		memcpy(p_dst, data + pos, size_t(count));
		pos += count;
	}
	return count;
}

void FileAccessMemory::flush() {
	ERR_FAIL_NULL(data);
}

bool FileAccessMemory::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	if (p_length == 0) {
		return true;
	}
	ERR_FAIL_NULL_V(p_src, false);
	const uint64_t write = MIN(p_length, memory_file_available(pos, length));
	if (write > 0) {
		memcpy(data + pos, p_src, size_t(write));
		pos += write;
	}
	// What fitted is already stored and pos has moved: 8 bytes at position 6 of 10 write 4, then
	// answer false.
	ERR_FAIL_COND_V_MSG(write < p_length, false, "Writing less data than requested.");
	return true;
}
