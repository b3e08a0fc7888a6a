#pragma once
// The script language's place in the resource system: a loader for ".vx" script text and
// ".vxc" compiled scripts, and a saver that writes a script's source text.
//
// The loader does no reading of its own: the script cache owns script files, so one path
// loads into one script object however it is reached (a resource load, a base class, a
// preload). It asks for the path as requested, not as remapped, because the cache keys its
// entries by that path and does its own remapping. Neither class keeps state, so any
// thread may use them at once.

#include "core/io/resource_format_loader.h"
#include "core/io/resource_saver.h"

class ResourceFormatLoaderVXScript : public ResourceFormatLoader {
	VXCLASS(ResourceFormatLoaderVXScript, ResourceFormatLoader);

public:
	// The compiled script of the requested path (p_original_path; p_path when that is
	// empty). A script that failed to parse or compile still loads, with its error
	// reported; only a script that could not be made at all fails the load. The cache
	// modes that bypass the resource cache also reread the file.
	Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr,
			bool p_use_sub_threads = false, std::atomic<float> *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	String get_resource_type(const String &p_path) const override;
	// Scripts report no dependencies to the resource system; the file is only checked
	// to open and parse.
	void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false) override;
};

class ResourceFormatSaverVXScript : public ResourceFormatSaver {
	VXCLASS(ResourceFormatSaverVXScript, ResourceFormatSaver);

public:
	// Writes exactly the script's source text as UTF-8. The previous file is replaced only
	// once the new text is wholly written. Never writes the compiled form.
	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0) override;
	bool recognize(const Ref<Resource> &p_resource) const override;
	void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override;
};
