#pragma once
// ResourceFormatLoader, the base of every loader of resource file formats, and
// ResourceLoader, the one entry through which a path becomes a loaded Resource.
//
// Only the part that Resource itself calls exists so far: the synchronous load, the path
// remap, and the hand-over of "changed"-signal work done inside loads on threads other than
// the main thread. The registry of loaders, threaded loads and remap tables come with the
// loader itself.

#include "core/io/resource.h"

class ResourceFormatLoader : public RefCounted {
	VXCLASS(ResourceFormatLoader, RefCounted);

public:
	// What a load does with the resource cache.
	enum CacheMode : int32_t {
		CACHE_MODE_IGNORE = 0,
		CACHE_MODE_REUSE = 1,
		CACHE_MODE_REPLACE = 2,
		CACHE_MODE_IGNORE_DEEP = 3,
		CACHE_MODE_REPLACE_DEEP = 4,
	};
};

class ResourceLoader {
	friend class Resource;

	// The resources loaded through a translation remap, guarded by ResourceCache's lock.
	static SelfList<Resource>::List remapped_list;

public:
	static Ref<Resource> load(const String &p_path, const String &p_type_hint = "",
			ResourceFormatLoader::CacheMode p_cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE, Error *r_error = nullptr);
	// The path of the file that really holds p_path's data.
	static String _path_remap(const String &p_path, bool *r_translation_remapped = nullptr);

	// True while a load runs on the calling thread.
	static bool is_within_load();
	// Inside a load on a thread other than the main thread, Resource hands its "changed"
	// work here; it is replayed on the main thread when the load is collected.
	static void emit_recorded_changed(Resource *p_source);
	static void record_changed_connection(Resource *p_source, const Callable &p_callable, uint32_t p_flags);
	static void drop_changed_connection(Resource *p_source, const Callable &p_callable);
};
