// ResourceCache: the process-wide table from resource path to the live resource registered
// under it (see resource.h for the rules of registration and the lock).
//
// Entries are plain pointers, so a lookup can meet a resource whose count already reached
// zero and whose destructor has not yet taken the lock to unregister it. Taking a counted
// reference is the test: it fails for such a resource, and the lookup then drops the entry
// itself. That is safe because the destructor needs the same lock before the memory goes.

#include "core/io/resource.h"

#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/vformat.h"

Mutex ResourceCache::cache_lock;
HashMap<String, Resource *> ResourceCache::path_table;

void ResourceCache::_drop_dying(const String &p_path, Resource *p_resource) {
	// Its destructor, waiting for the lock, then finds nothing left to remove.
	p_resource->path_cache = String();
	path_table.erase(p_path);
}

Ref<Resource> ResourceCache::get_ref(const String &p_path) {
	MutexLock lock(cache_lock);
	Resource **entry = path_table.getptr(p_path);
	if (entry == nullptr) {
		return Ref<Resource>();
	}
	Resource *resource = *entry;
	Ref<Resource> taken(resource);
	if (taken.is_null()) {
		_drop_dying(p_path, resource);
	}
	return taken;
}

bool ResourceCache::has(const String &p_path) {
	MutexLock lock(cache_lock);
	Resource **entry = path_table.getptr(p_path);
	if (entry == nullptr) {
		return false;
	}
	// A bare count, not a holder: a resource nobody has held yet must not be adopted, and
	// then freed, by the test.
	Resource *resource = *entry;
	if (!resource->reference()) {
		_drop_dying(p_path, resource);
		return false;
	}
	if (resource->unreference()) {
		// Its last holder let go meanwhile; the destructor takes the lock again.
		memdelete(resource);
	}
	return true;
}

int32_t ResourceCache::get_cached_resource_count() {
	MutexLock lock(cache_lock);
	return int32_t(path_table.size());
}

void ResourceCache::clear() {
	if (!path_table.is_empty()) {
		const OS *os = OS::get_singleton();
		if (os != nullptr && os->is_stdout_verbose()) {
			ERR_PRINT(vformat("%d resources still in use at exit.", int64_t(path_table.size())));
			for (const auto &entry : path_table) {
				print_line(vformat("Resource still in use: %s (%s)", entry.key, entry.value->get_class()));
			}
		} else {
			ERR_PRINT(vformat("%d resources still in use at exit (run with --verbose for details).", int64_t(path_table.size())));
		}
	}
	path_table.clear();
}
