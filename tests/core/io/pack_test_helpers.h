#pragma once
// Packs for the tests of the pack layer: source files in a scratch folder, packs written
// by the engine's own writer, raw pack bytes to damage on purpose, and a pack registry that
// lives for one test.

#include "core/io/dir_access.h"
#include "core/io/file_access_pack.h"
#include "core/io/pack_key.h"
#include "core/io/pck_packer.h"
#include "tests/core/io/dir_access_test_helpers.h"
#include "tests/test_host/dir_access_host.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pack_test_helpers {

// The engine's pack key as the writer's key text, so that tests pass with any configured key.
inline String engine_key_text() {
	const Vector<uint8_t> key = get_pack_key();
	return String::hex_encode_buffer(key.ptr(), key.size());
}

inline std::vector<uint8_t> read_bytes(const String &p_path) {
	std::ifstream in(test_fs_path(p_path), std::ios::binary);
	return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_bytes(const String &p_path, const std::vector<uint8_t> &p_bytes) {
	std::ofstream out(test_fs_path(p_path), std::ios::binary | std::ios::trunc);
	out.write(reinterpret_cast<const char *>(p_bytes.data()), std::streamsize(p_bytes.size()));
}

inline std::vector<uint8_t> text_of(const std::string &p_text) {
	return std::vector<uint8_t>(p_text.begin(), p_text.end());
}

inline void put_32(std::vector<uint8_t> &r_bytes, size_t p_at, uint32_t p_value) {
	for (size_t i = 0; i < 4; i++) {
		r_bytes[p_at + i] = uint8_t(p_value >> (8 * i));
	}
}

inline void put_64(std::vector<uint8_t> &r_bytes, size_t p_at, uint64_t p_value) {
	for (size_t i = 0; i < 8; i++) {
		r_bytes[p_at + i] = uint8_t(p_value >> (8 * i));
	}
}

inline uint64_t get_64(const std::vector<uint8_t> &p_bytes, size_t p_at) {
	uint64_t value = 0;
	for (size_t i = 0; i < 8; i++) {
		value |= uint64_t(p_bytes[p_at + i]) << (8 * i);
	}
	return value;
}

// One file to pack: its target path, its bytes, whether it is encrypted or a removal.
struct PackItem {
	std::string target;
	std::string content;
	bool encrypt = false;
	bool removal = false;
};

// A scratch folder holding the sources and the packs of one test.
class PackFolder {
	ScratchFolder folder;
	int32_t sources = 0;

public:
	String at(const String &p_name) const { return folder.at(p_name); }

	// Writes a pack of p_items with the engine's key and answers its path.
	String pack(const String &p_name, const std::vector<PackItem> &p_items, bool p_encrypt_directory = false, int32_t p_alignment = 32) {
		Ref<PCKPacker> packer;
		packer.instantiate();
		const String path = at(p_name);
		EXPECT_EQ(packer->pck_start(path, p_alignment, engine_key_text(), p_encrypt_directory), OK);
		for (const PackItem &item : p_items) {
			if (item.removal) {
				EXPECT_EQ(packer->add_file_removal(String::utf8(item.target.c_str())), OK);
				continue;
			}
			const String source = at("source_" + String::num_int64(sources++));
			write_bytes(source, text_of(item.content));
			EXPECT_EQ(packer->add_file(String::utf8(item.target.c_str()), source, item.encrypt), OK);
		}
		EXPECT_EQ(packer->flush(), OK);
		return path;
	}
};

// A pack registry for one test; "res://" folders go back to the test host's accessor after.
struct PackRegistry {
	PackedData packs;
	~PackRegistry() { register_test_host_dir_access(); }
};

// The whole content of a file opened through the engine, or "<null>".
inline std::string read_through_engine(const String &p_path) {
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ);
	if (file.is_null()) {
		return "<null>";
	}
	std::string text;
	uint8_t byte = 0;
	while (file->get_buffer(&byte, 1) == 1) {
		text.push_back(char(byte));
	}
	return text;
}

} // namespace pack_test_helpers
