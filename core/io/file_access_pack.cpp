// The pack directory's lookups. The key digest is taken over the UTF-8 bytes of the path
// relative to the pack root, so "res://a/../b" and "b" find the same file.

#include "core/io/file_access_pack.h"

#include "core/crypto/crypto_core.h"
#include "core/os/memory.h"
#include "core/templates/murmur3.h"

#include <cstring>

PackedData *PackedData::singleton = nullptr;

uint32_t PackedData::PathMD5::hash(const PathMD5 &p_key) {
	uint32_t h = hash_murmur3_one_32(uint32_t(p_key.a));
	h = hash_murmur3_one_32(uint32_t(p_key.b), h);
	return hash_fmix32(h);
}

String PackedData::_pack_relative(const String &p_path) {
	String simplified = p_path.simplify_path();
	if (simplified.begins_with("res://")) {
		simplified = simplified.substr(6);
	}
	return simplified;
}

PackedData::PathMD5 PackedData::path_key(const String &p_path) {
	const CharString utf8 = _pack_relative(p_path).utf8();
	unsigned char digest[CryptoCore::MD5_SIZE] = {};
	CryptoCore::md5(reinterpret_cast<const uint8_t *>(utf8.get_data()), int(utf8.length()), digest);
	PathMD5 key;
	for (int i = 7; i >= 0; i--) {
		key.a = (key.a << 8) | digest[i];
		key.b = (key.b << 8) | digest[8 + i];
	}
	return key;
}

void PackedData::add_pack_source(PackSource *p_source) {
	ERR_FAIL_NULL(p_source);
	sources.push_back(p_source);
}

void PackedData::add_path(const String &p_pack_path, const String &p_path, uint64_t p_offset, uint64_t p_size, const uint8_t *p_md5, PackSource *p_src, bool p_replace_files, bool p_encrypted) {
	const PathMD5 key = path_key(p_path);
	if (files.has(key) && !p_replace_files) {
		return;
	}
	PackedFile entry;
	entry.pack = p_pack_path;
	entry.offset = p_offset;
	entry.size = p_size;
	if (p_md5 != nullptr) {
		memcpy(entry.md5, p_md5, sizeof(entry.md5));
	}
	entry.src = p_src;
	entry.encrypted = p_encrypted;
	files.insert(key, entry);

	String folder = _pack_relative(p_path).get_base_dir();
	while (!folder.is_empty() && !directories.has(folder)) {
		directories.insert(folder);
		folder = folder.get_base_dir();
	}
}

bool PackedData::has_path(const String &p_path) {
	return files.has(path_key(p_path));
}

Ref<FileAccess> PackedData::try_open_path(const String &p_path) {
	PackedFile *entry = files.getptr(path_key(p_path));
	if (entry == nullptr || entry->src == nullptr) {
		return Ref<FileAccess>();
	}
	return entry->src->get_file(p_path, entry);
}

bool PackedData::has_directory(const String &p_path) {
	String folder = _pack_relative(p_path);
	while (folder.ends_with("/")) {
		folder = folder.substr(0, folder.length() - 1);
	}
	// The pack root is a folder of every mounted pack.
	return folder.is_empty() ? !sources.is_empty() : directories.has(folder);
}

PackedData::PackedData() {
	ERR_FAIL_COND_MSG(singleton != nullptr, "The pack directory exists already.");
	singleton = this;
}

PackedData::~PackedData() {
	for (PackSource *source : sources) {
		memdelete(source);
	}
	if (singleton == this) {
		singleton = nullptr;
	}
}
