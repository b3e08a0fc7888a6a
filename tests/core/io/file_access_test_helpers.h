#pragma once
// A memory file over a block the fixture owns, for the tests of the file layer: fill it with
// bytes to read, or give it room and compare what the writers left in it.

#include "core/io/file_access_memory.h"

#include <initializer_list>
#include <vector>

namespace file_access_test_helpers {

struct MemoryFile {
	std::vector<uint8_t> bytes;
	Ref<FileAccessMemory> file;

	explicit MemoryFile(std::vector<uint8_t> p_bytes) :
		bytes(std::move(p_bytes)) {
		file.instantiate();
		file->open_custom(bytes.data(), bytes.size());
	}
	// Writers start with a zeroed block of p_size bytes.
	static MemoryFile room(size_t p_size) { return MemoryFile(std::vector<uint8_t>(p_size, 0)); }
	// The bytes written so far: the block up to the position.
	std::vector<uint8_t> written() const { return std::vector<uint8_t>(bytes.begin(), bytes.begin() + file->get_position()); }

	MemoryFile(MemoryFile &&p_other) :
		bytes(std::move(p_other.bytes)) {
		file.instantiate();
		file->open_custom(bytes.data(), bytes.size());
	}
};

inline std::vector<uint8_t> text_bytes(const char *p_text) {
	std::vector<uint8_t> bytes;
	for (const char *c = p_text; *c; c++) {
		bytes.push_back(uint8_t(*c));
	}
	return bytes;
}

} // namespace file_access_test_helpers
