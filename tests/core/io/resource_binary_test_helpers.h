#pragma once
// Hand-made binary resource files for the reader's tests, fuzz seeds and benchmark: a byte
// writer in either byte order, and a builder that lays out the header, the tables and the
// records and fills in the record offsets.

#include "core/io/resource_format_binary_codes.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace resource_binary_test {

using namespace resource_format_binary;

// Bytes in a chosen byte order.
struct Bytes {
	std::vector<uint8_t> data;
	bool big_endian = false;

	explicit Bytes(bool p_big_endian = false) :
		big_endian(p_big_endian) {}

	Bytes &uint(uint64_t p_value, int p_width) {
		for (int i = 0; i < p_width; i++) {
			const int shift = big_endian ? (p_width - 1 - i) * 8 : i * 8;
			data.push_back(uint8_t(p_value >> shift));
		}
		return *this;
	}
	Bytes &u16(uint16_t p_value) { return uint(p_value, 2); }
	Bytes &u32(uint32_t p_value) { return uint(p_value, 4); }
	Bytes &u64(uint64_t p_value) { return uint(p_value, 8); }
	Bytes &f32(float p_value) {
		uint32_t bits;
		memcpy(&bits, &p_value, 4);
		return u32(bits);
	}
	Bytes &f64(double p_value) {
		uint64_t bits;
		memcpy(&bits, &p_value, 8);
		return u64(bits);
	}
	Bytes &raw(const std::string &p_bytes) {
		data.insert(data.end(), p_bytes.begin(), p_bytes.end());
		return *this;
	}
	Bytes &raw(const std::vector<uint8_t> &p_bytes) {
		data.insert(data.end(), p_bytes.begin(), p_bytes.end());
		return *this;
	}
	// A string as the writer stores it: the length with the final zero, the bytes, the zero.
	Bytes &str(const std::string &p_text) {
		u32(uint32_t(p_text.size() + 1));
		raw(p_text);
		data.push_back(0);
		return *this;
	}
	// An inline name: the length word with bit 31 set.
	Bytes &inline_name(const std::string &p_text) {
		u32(uint32_t(p_text.size() + 1) | STRING_REFERENCE_INLINE);
		raw(p_text);
		data.push_back(0);
		return *this;
	}
};

struct Property {
	uint32_t name = 0; // A string-table index.
	std::vector<uint8_t> value;
};

struct Record {
	std::string path; // "local://id", or a path of its own.
	std::string class_name;
	std::vector<Property> properties;
};

struct External {
	std::string type;
	std::string path;
	uint64_t uid = UINT64_MAX;
};

// A whole file; the last record is the main resource.
struct FileBuilder {
	bool big_endian = false;
	uint32_t major = ENGINE_VERSION_MAJOR;
	uint32_t minor = ENGINE_VERSION_MINOR;
	uint32_t format = FORMAT_VERSION;
	std::string type = "TestHolderResource";
	uint64_t import_metadata_offset = 0;
	uint32_t flags = FORMAT_FLAG_NAMED_SCENE_IDS | FORMAT_FLAG_UIDS;
	uint64_t uid = UINT64_MAX;
	std::string script_class;
	std::vector<std::string> strings;
	std::vector<External> externals;
	std::vector<Record> records;

	// The string-table index of p_name, added when new.
	uint32_t name(const std::string &p_name) {
		for (size_t i = 0; i < strings.size(); i++) {
			if (strings[i] == p_name) {
				return uint32_t(i);
			}
		}
		strings.push_back(p_name);
		return uint32_t(strings.size() - 1);
	}
	Bytes value() const { return Bytes(big_endian); }

	// The stream after the magic: what a compressed file holds. Record offsets count from
	// the magic in a plain file and from the byte-order word in a compressed one.
	std::vector<uint8_t> body(bool p_compressed = true) const {
		const uint64_t base = p_compressed ? 4 : 0;
		std::vector<uint64_t> offsets(records.size(), 0);
		Bytes out(big_endian);
		for (int pass = 0; pass < 2; pass++) {
			out = Bytes(false);
			out.raw("RSRC");
			out.u32(big_endian ? 1 : 0);
			out.big_endian = big_endian;
			out.u32((flags & FORMAT_FLAG_REAL_T_IS_DOUBLE) ? 1 : 0);
			out.u32(major).u32(minor).u32(format);
			out.str(type);
			out.u64(import_metadata_offset);
			out.u32(flags);
			out.u64(uid);
			if (flags & FORMAT_FLAG_HAS_SCRIPT_CLASS) {
				out.str(script_class);
			}
			for (int i = 0; i < RESERVED_FIELDS; i++) {
				out.u32(0);
			}
			out.u32(uint32_t(strings.size()));
			for (const std::string &s : strings) {
				out.str(s);
			}
			out.u32(uint32_t(externals.size()));
			for (const External &e : externals) {
				out.str(e.type).str(e.path);
				if (flags & FORMAT_FLAG_UIDS) {
					out.u64(e.uid);
				}
			}
			out.u32(uint32_t(records.size()));
			for (size_t i = 0; i < records.size(); i++) {
				out.str(records[i].path).u64(offsets[i]);
			}
			for (size_t i = 0; i < records.size(); i++) {
				offsets[i] = out.data.size() - base;
				out.str(records[i].class_name).u32(uint32_t(records[i].properties.size()));
				for (const Property &p : records[i].properties) {
					out.u32(p.name).raw(p.value);
				}
			}
			out.raw("RSRC");
		}
		return std::vector<uint8_t>(out.data.begin() + 4, out.data.end());
	}
	std::vector<uint8_t> build() const {
		std::vector<uint8_t> file = { 'R', 'S', 'R', 'C' };
		const std::vector<uint8_t> rest = body(false);
		file.insert(file.end(), rest.begin(), rest.end());
		return file;
	}
};

} // namespace resource_binary_test
