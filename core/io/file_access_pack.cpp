// The pack registry: keys, registration and removal with the folder tree, mounting through
// the sources, and lookups. The key digest is taken over the UTF-8 bytes of the path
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

String PackedData::normalize_path(const String &p_path) {
	String simplified = p_path.simplify_path();
	if (simplified.begins_with("res://")) {
		simplified = simplified.substr(6);
	}
	return simplified;
}

PackedData::PathMD5 PackedData::path_key(const String &p_path) {
	const CharString utf8 = normalize_path(p_path).utf8();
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
	if (p_source != nullptr) {
		sources.push_back(p_source);
	}
}

Error PackedData::add_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
	for (PackSource *source : sources) {
		if (source->try_open_pack(p_path, p_replace_files, p_offset)) {
			return OK;
		}
	}
	return ERR_FILE_UNRECOGNIZED;
}

bool PackedData::load_resource_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
	if (disabled || p_path == "res://") {
		return false;
	}
	if (add_pack(p_path, p_replace_files, p_offset) != OK) {
		return false;
	}
	DirAccess::make_default<DirAccessPack>(DirAccess::ACCESS_RESOURCES);
	return true;
}

PackedData::PackedDir *PackedData::_walk_dirs(const String &p_normalized, bool p_create) {
	PackedDir *dir = root;
	const String::Size slash = p_normalized.rfind_char('/');
	if (slash < 0) {
		return dir;
	}
	const PackedStringArray parts = p_normalized.substr(0, slash).split("/");
	for (const String &part : parts) {
		PackedDir **child = dir->subdirs.getptr(part);
		if (child != nullptr) {
			dir = *child;
			continue;
		}
		if (!p_create) {
			return nullptr;
		}
		PackedDir *made = memnew(PackedDir);
		made->name = part;
		made->parent = dir;
		dir->subdirs.insert(part, made);
		dir = made;
	}
	return dir;
}

namespace {
// The file name as the folder tree stores it: after the last slash or backslash.
String packed_file_name(const String &p_normalized) {
	const String::Size slash = MAX(p_normalized.rfind_char('/'), p_normalized.rfind_char('\\'));
	return p_normalized.substr(slash + 1);
}
} // namespace

void PackedData::add_path(const String &p_pack_path, const String &p_path, uint64_t p_offset, uint64_t p_size, const uint8_t *p_md5, PackSource *p_src, bool p_replace_files, bool p_encrypted) {
	const String normalized = normalize_path(p_path);
	// A path ending in a slash names a folder (zip archives list their folders so): it gets
	// its node in the tree and nothing that would open as a file.
	if (p_path.ends_with("/")) {
		if (!normalized.is_empty()) {
			_walk_dirs(normalized + "/", true);
		}
		return;
	}
	const PathMD5 key = path_key(normalized);
	const bool known = files.has(key);
	if (known && !p_replace_files) {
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

	if (!known) {
		PackedDir *dir = _walk_dirs(normalized, true);
		const String name = packed_file_name(normalized);
		if (!name.is_empty()) {
			dir->files.insert(name);
		}
	}
}

void PackedData::remove_path(const String &p_path) {
	const String normalized = normalize_path(p_path);
	// A path ending in a slash names a folder (zip archives list their folders so): it gets
	// its node in the tree and nothing that would open as a file.
	if (p_path.ends_with("/")) {
		if (!normalized.is_empty()) {
			_walk_dirs(normalized + "/", true);
		}
		return;
	}
	const PathMD5 key = path_key(normalized);
	if (!files.has(key)) {
		return;
	}
	PackedDir *dir = _walk_dirs(normalized, false);
	if (dir == nullptr) {
		return;
	}
	dir->files.erase(packed_file_name(normalized));
	files.erase(key);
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
	String folder = normalize_path(p_path);
	while (folder.ends_with("/")) {
		folder = folder.substr(0, folder.length() - 1);
	}
	if (folder.is_empty()) {
		// The pack root is a folder once anything is mounted.
		return !root->files.is_empty() || !root->subdirs.is_empty();
	}
	// The folder part of "folder/" is the folder itself.
	return _walk_dirs(folder + "/", false) != nullptr;
}

void PackedData::_free_packed_dirs(PackedDir *p_dir) {
	for (const auto &E : p_dir->subdirs) {
		_free_packed_dirs(E.value);
	}
	memdelete(p_dir);
}

PackedData::PackedData() {
	root = memnew(PackedDir);
	add_pack_source(memnew(PackedSourcePCK));
	ERR_FAIL_COND_MSG(singleton != nullptr, "The pack registry exists already.");
	singleton = this;
}

PackedData::~PackedData() {
	if (singleton == this) {
		singleton = nullptr;
	}
	for (PackSource *source : sources) {
		memdelete(source);
	}
	_free_packed_dirs(root);
}
