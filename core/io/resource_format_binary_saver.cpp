// The binary resource saver as the resource saver's table sees it: it takes every resource,
// under its default extension or "res", and hands each save or id change to a fresh
// ResourceFormatSaverBinaryInstance, so that nothing is shared between saves.

#include "core/io/resource_format_binary_saver.h"

#include "core/config/project_settings.h"

ResourceFormatSaverBinary *ResourceFormatSaverBinary::singleton = nullptr;

namespace {

String binary_saver_localize(const String &p_path) {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings != nullptr ? settings->localize_path(p_path) : p_path;
}

} // namespace

Error ResourceFormatSaverBinary::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	ResourceFormatSaverBinaryInstance saver;
	return saver.save(binary_saver_localize(p_path), p_resource, p_flags);
}

Error ResourceFormatSaverBinary::set_uid(const String &p_path, int64_t p_uid) {
	ResourceFormatSaverBinaryInstance saver;
	return saver.set_uid(binary_saver_localize(p_path), p_uid);
}

bool ResourceFormatSaverBinary::recognize(const Ref<Resource> &p_resource) const {
	(void)p_resource;
	return true;
}

void ResourceFormatSaverBinary::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	ERR_FAIL_NULL(p_extensions);
	const String extension = p_resource.is_valid() ? p_resource->get_default_extension().to_lower() : String("res");
	p_extensions->push_back(extension);
	if (extension != "res") {
		p_extensions->push_back("res");
	}
}

ResourceFormatSaverBinary::ResourceFormatSaverBinary() {
	singleton = this;
}

ResourceFormatSaverBinary::~ResourceFormatSaverBinary() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
