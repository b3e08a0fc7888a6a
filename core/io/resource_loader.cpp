#include "core/io/resource_loader.h"

#include "core/variant/vformat.h"

// Until the loader exists no load runs: nothing is loaded and nothing is recorded.

SelfList<Resource>::List ResourceLoader::remapped_list;

Ref<Resource> ResourceLoader::load(const String &p_path, const String &, ResourceFormatLoader::CacheMode, Error *r_error) {
	if (r_error != nullptr) {
		*r_error = ERR_FILE_UNRECOGNIZED;
	}
	ERR_FAIL_V_MSG(Ref<Resource>(), vformat("No loader found for resource: %s.", p_path));
}

String ResourceLoader::_path_remap(const String &p_path, bool *r_translation_remapped) {
	if (r_translation_remapped != nullptr) {
		*r_translation_remapped = false;
	}
	return p_path;
}

bool ResourceLoader::is_within_load() {
	return false;
}

void ResourceLoader::emit_recorded_changed(Resource *) {}

void ResourceLoader::record_changed_connection(Resource *, const Callable &, uint32_t) {}

void ResourceLoader::drop_changed_connection(Resource *, const Callable &) {}
