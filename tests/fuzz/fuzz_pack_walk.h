#pragma once
// The walk the pack fuzz targets share: every file of the mounted tree is handed to the
// target's reader, and every folder is listed through the pack folder accessor.

#include "core/io/file_access_pack.h"

template <typename ReadFile>
void fuzz_walk_packed_dir(const PackedData::PackedDir *p_dir, const String &p_path, int32_t p_depth, const ReadFile &p_read_file) {
	if (p_depth > 64) {
		return;
	}
	for (const String &name : p_dir->files) {
		p_read_file(p_path + name);
	}
	for (const auto &E : p_dir->subdirs) {
		fuzz_walk_packed_dir(E.value, p_path + E.key + "/", p_depth + 1, p_read_file);
	}
	Ref<DirAccessPack> da;
	da.instantiate();
	if (da->change_dir(p_path) == OK) {
		da->list_dir_begin();
		for (int32_t i = 0; i < 100000 && !da->get_next().is_empty(); i++) {
		}
	}
}
