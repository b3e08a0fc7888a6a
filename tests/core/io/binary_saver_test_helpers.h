#pragma once
// Fixtures of the binary resource saver's tests: a scratch folder to save into, a reader of
// the saved bytes in either byte order, a builder of expected bytes, and "bags" (stand-ins
// for a class the engine lacks) that hold whatever properties a test gives them, so that a
// test can store any value under one name.

#include "core/io/file_access_compressed.h"
#include "core/io/missing_resource.h"
#include "core/io/resource_format_binary.h"
#include "core/io/resource_format_binary_codes.h"
#include "core/io/resource_format_binary_saver.h"
#include "core/object/class_db.h"
#include "tests/core/io/dir_access_test_helpers.h"
#include "tests/core/io/resource_test_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace binary_saver_test {

using Bytes = std::vector<uint8_t>;

// Appends numbers in a chosen byte order, for the bytes a test expects.
struct ByteBuilder {
	Bytes bytes;
	bool big = false;

	ByteBuilder &word(uint64_t p_value, int p_width) {
		for (int i = 0; i < p_width; i++) {
			const int shift = big ? (p_width - 1 - i) * 8 : i * 8;
			bytes.push_back(uint8_t(p_value >> shift));
		}
		return *this;
	}
	ByteBuilder &u16(uint16_t p_value) { return word(p_value, 2); }
	ByteBuilder &u32(uint32_t p_value) { return word(p_value, 4); }
	ByteBuilder &u64(uint64_t p_value) { return word(p_value, 8); }
	ByteBuilder &f32(float p_value) {
		uint32_t bits;
		memcpy(&bits, &p_value, 4);
		return u32(bits);
	}
	ByteBuilder &f64(double p_value) {
		uint64_t bits;
		memcpy(&bits, &p_value, 8);
		return u64(bits);
	}
	// A stored string: the byte count with its final zero, the bytes, the zero.
	ByteBuilder &str(const std::string &p_text, uint32_t p_length_bits = 0) {
		u32(uint32_t(p_text.size() + 1) | p_length_bits);
		bytes.insert(bytes.end(), p_text.begin(), p_text.end());
		bytes.push_back(0);
		return *this;
	}
	ByteBuilder &raw(const std::string &p_text) {
		bytes.insert(bytes.end(), p_text.begin(), p_text.end());
		return *this;
	}
};

// Reads a saved file's bytes; any read past the end fails the test.
struct ByteReader {
	const Bytes &bytes;
	size_t pos = 0;
	bool big = false;

	explicit ByteReader(const Bytes &p_bytes, size_t p_pos = 0) :
		bytes(p_bytes), pos(p_pos) {}

	uint64_t word(int p_width) {
		EXPECT_LE(pos + p_width, bytes.size());
		if (pos + p_width > bytes.size()) {
			pos = bytes.size();
			return 0;
		}
		uint64_t value = 0;
		for (int i = 0; i < p_width; i++) {
			const int shift = big ? (p_width - 1 - i) * 8 : i * 8;
			value |= uint64_t(bytes[pos + i]) << shift;
		}
		pos += p_width;
		return value;
	}
	uint16_t u16() { return uint16_t(word(2)); }
	uint32_t u32() { return uint32_t(word(4)); }
	uint64_t u64() { return word(8); }
	std::string str() {
		const uint32_t length = u32() & 0x7FFFFFFFu;
		EXPECT_GE(length, 1u);
		EXPECT_LE(pos + length, bytes.size());
		if (length == 0 || pos + length > bytes.size()) {
			return std::string();
		}
		std::string text(bytes.begin() + pos, bytes.begin() + pos + length - 1);
		EXPECT_EQ(bytes[pos + length - 1], 0);
		pos += length;
		return text;
	}
};

// The parts of a saved file the tests look at, read with ByteReader.
struct SavedFile {
	Bytes bytes;
	size_t stream_start = 4; // Where offsets count from: after a plain file's magic.
	bool big = false;
	std::string type;
	uint32_t flags = 0;
	uint64_t uid = 0;
	size_t uid_position = 0;
	std::vector<std::string> strings;
	struct External {
		std::string type;
		std::string path;
		uint64_t uid = 0;
	};
	std::vector<External> externals;
	struct Internal {
		std::string path;
		uint64_t offset = 0;
	};
	std::vector<Internal> internals;

	// Reads everything up to and including the internal table of a plain stream.
	void parse() {
		ByteReader r(bytes, stream_start);
		big = r.u32() != 0;
		r.big = big;
		EXPECT_EQ(r.u32(), 0u);
		EXPECT_EQ(r.u32(), 4u);
		EXPECT_EQ(r.u32(), 4u);
		EXPECT_EQ(r.u32(), 6u);
		type = r.str();
		EXPECT_EQ(r.u64(), 0u);
		flags = r.u32();
		uid_position = r.pos;
		uid = r.u64();
		if (flags & 8) {
			r.str();
		}
		for (int i = 0; i < 11; i++) {
			EXPECT_EQ(r.u32(), 0u);
		}
		const uint32_t string_count = r.u32();
		for (uint32_t i = 0; i < string_count && r.pos < bytes.size(); i++) {
			strings.push_back(r.str());
		}
		const uint32_t external_count = r.u32();
		for (uint32_t i = 0; i < external_count && r.pos < bytes.size(); i++) {
			External e;
			e.type = r.str();
			e.path = r.str();
			e.uid = r.u64();
			externals.push_back(e);
		}
		const uint32_t internal_count = r.u32();
		for (uint32_t i = 0; i < internal_count && r.pos < bytes.size(); i++) {
			Internal e;
			e.path = r.str();
			e.offset = r.u64();
			internals.push_back(e);
		}
	}

	// A reader at the start of internal entry p_index's record, past its class name.
	ByteReader record(size_t p_index, std::string *r_class = nullptr) {
		ByteReader r(bytes, size_t(internals.at(p_index).offset));
		r.big = big;
		const std::string name = r.str();
		if (r_class != nullptr) {
			*r_class = name;
		}
		return r;
	}
	int32_t string_index(const std::string &p_name) const {
		for (size_t i = 0; i < strings.size(); i++) {
			if (strings[i] == p_name) {
				return int32_t(i);
			}
		}
		return -1;
	}
};

// A resource as a Variant value.
template <typename T>
Variant obj(const Ref<T> &p_resource) {
	return Variant(static_cast<Object *>(p_resource.ptr()));
}

inline Bytes file_bytes(const String &p_path) {
	const std::string text = read_test_file(p_path);
	return Bytes(text.begin(), text.end());
}

// The plain stream inside a compressed file, or nothing when it does not read back.
inline Bytes decompressed_bytes(const String &p_path) {
	Ref<FileAccessCompressed> file;
	file.instantiate();
	file->configure("RSCC", Compression::MODE_ZSTD, 4096);
	if (file->reopen(p_path, FileAccess::READ) != OK) {
		return Bytes();
	}
	Bytes bytes(size_t(file->get_length()));
	if (file->get_buffer(bytes.data(), bytes.size()) != bytes.size()) {
		return Bytes();
	}
	return bytes;
}

inline Ref<MissingResource> make_bag(const char *p_class = "Bag") {
	Ref<MissingResource> bag;
	bag.instantiate();
	bag->set_original_class(p_class);
	bag->set_recording_properties(true);
	return bag;
}

class BinarySaverTest : public testing::Test {
protected:
	ScratchFolder folder;

	void SetUp() override {
		register_test_resources();
		ClassDB::register_class<MissingResource>();
		ResourceLoader::set_create_missing_resources_if_class_unavailable(true);
	}
	void TearDown() override {
		ResourceLoader::set_create_missing_resources_if_class_unavailable(false);
	}

	static Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0) {
		ResourceFormatSaverBinaryInstance saver;
		return saver.save(p_path, p_resource, p_flags);
	}
	static SavedFile saved(const String &p_path) {
		SavedFile file;
		file.bytes = file_bytes(p_path);
		file.parse();
		return file;
	}
	// Loads a saved file back, uncached.
	static Ref<Resource> load(const String &p_path) {
		ResourceFormatLoaderBinary loader;
		Error err = FAILED;
		Ref<Resource> res = loader.load(p_path, p_path, &err, false, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE);
		EXPECT_EQ(err, OK) << p_path.utf8().get_data();
		return res;
	}
};

} // namespace binary_saver_test
