// DirAccessPack: listing and walking the folder tree of the mounted packs. Nodes are owned
// by the registry and live as long as it does, so the accessor keeps a plain pointer to its
// current folder. Listings give every folder before every file, with no "." or "..".

#include "core/io/file_access_pack.h"

// Serves folder queries from the registry's in-memory tree. Listing copies the current folder's
// names into two lists that get_next_entry walks by position, while path queries share _find_dir,
// whose result only change_dir stores as the new current folder. Without a registry, current stays
// null and lookups find nothing.
DirAccessPack::DirAccessPack() {
	PackedData *packs = PackedData::get_singleton();
	current = packs != nullptr ? packs->get_root() : nullptr;
}

Error DirAccessPack::list_dir_begin() {
	// Drops names and positions left by an unfinished listing, which would otherwise be returned
	// again.
	list_dir_end();
	ERR_FAIL_NULL_V_MSG(current, ERR_UNCONFIGURED, "No pack registry exists.");
	for (const auto &E : current->subdirs) {
		list_dirs.push_back(E.key);
	}
	for (const String &name : current->files) {
		list_files.push_back(name);
	}
	return OK;
}

String DirAccessPack::get_next_entry() {
	if (list_dir_pos < list_dirs.size()) {
		cdir = true;
		return list_dirs[list_dir_pos++];
	}
	if (list_file_pos < list_files.size()) {
		cdir = false;
		return list_files[list_file_pos++];
	}
	return String();
}

void DirAccessPack::list_dir_end() {
	list_dirs.clear();
	list_files.clear();
	list_dir_pos = 0;
	list_file_pos = 0;
}

const PackedData::PackedDir *DirAccessPack::_find_dir(const String &p_dir) const {
	if (current == nullptr) {
		return nullptr;
	}
	String nd = p_dir.replace("\\", "/");
	// At the root this yields null, so change_dir("..") fails there, while a ".." met in the loop
	// below stays at the root.
	if (p_dir == "..") {
		return current->parent;
	}
	bool absolute = false;
	if (nd.begins_with("res://")) {
		nd = nd.substr(6);
		absolute = true;
	}
	nd = nd.simplify_path();
	if (nd.is_empty()) {
		nd = ".";
	}
	if (nd.begins_with("/")) {
		nd = nd.substr(1);
		absolute = true;
	}

	const PackedData::PackedDir *dir = current;
	if (absolute) {
		while (dir->parent != nullptr) {
			dir = dir->parent;
		}
	}
	for (const String &part : nd.split("/")) {
		if (part == ".") {
			continue;
		}
		if (part == "..") {
			if (dir->parent != nullptr) {
				dir = dir->parent;
			}
			continue;
		}
		PackedData::PackedDir *const *child = dir->subdirs.getptr(part);
		// One unknown part fails the whole path, so change_dir leaves current untouched.
		if (child == nullptr) {
			return nullptr;
		}
		dir = *child;
	}
	return dir;
}

Error DirAccessPack::change_dir(String p_dir) {
	const PackedData::PackedDir *dir = _find_dir(p_dir);
	if (dir == nullptr) {
		return ERR_INVALID_PARAMETER;
	}
	current = dir;
	return OK;
}

String DirAccessPack::get_current_dir(bool) const {
	String path;
	for (const PackedData::PackedDir *dir = current; dir != nullptr && dir->parent != nullptr; dir = dir->parent) {
		path = path.is_empty() ? dir->name : dir->name + "/" + path;
	}
	return "res://" + path;
}

bool DirAccessPack::file_exists(String p_file) {
	const String path = p_file.replace("\\", "/");
	// A bare file name has an empty base folder, which resolves to the current one.
	const PackedData::PackedDir *dir = _find_dir(path.get_base_dir());
	return dir != nullptr && dir->files.has(path.get_file());
}

bool DirAccessPack::dir_exists(String p_dir) {
	return _find_dir(p_dir) != nullptr;
}
