#pragma once
// ResourceFormatLoader: the base of every loader of one or more resource file formats.
//
// ResourceLoader keeps a registry of these and asks them in order whether they recognize a
// path, what type, id and dependencies a file has, and finally to load it. The defaults
// make a minimal loader cheap to write: recognition by file extension, existence by a plain
// file test, the id from a ".uid" file beside the resource, and nothing for the rest.
//
// Every operation that scripts may override is first offered, by its underscored name
// ("_load", "_exists", ...), to the object's script instance, then to the native extension
// that implements the class; only when neither answers does the native default run. Each
// such operation keeps a record of that look-up, as Resource does for its own.
//
// Threads: a loader may be asked from any loading thread at once; the look-up records are
// the only state it changes, and they settle to the same value whichever thread fills them.

#include "core/io/resource.h"
#include "core/templates/list.h"

#include <atomic>

class FileAccess;

class ResourceFormatLoader : public RefCounted {
	VXCLASS(ResourceFormatLoader, RefCounted);

public:
	// What a load does with the resource cache; the meaning is ResourceLoader's.
	enum CacheMode : int32_t {
		CACHE_MODE_IGNORE = 0,
		CACHE_MODE_REUSE = 1,
		CACHE_MODE_REPLACE = 2,
		CACHE_MODE_IGNORE_DEEP = 3,
		CACHE_MODE_REPLACE_DEEP = 4,
	};

private:
	struct OverridableOperation {
		StringName name;
		bool looked_up = false;
		void *extension_call = nullptr; // The extension's implementation, when it has one.
	};
	mutable OverridableOperation _get_recognized_extensions_op;
	mutable OverridableOperation _recognize_path_op;
	mutable OverridableOperation _handles_type_op;
	mutable OverridableOperation _get_resource_type_op;
	mutable OverridableOperation _get_resource_script_class_op;
	mutable OverridableOperation _get_resource_uid_op;
	mutable OverridableOperation _get_dependencies_op;
	mutable OverridableOperation _get_classes_used_op;
	mutable OverridableOperation _rename_dependencies_op;
	mutable OverridableOperation _exists_op;
	mutable OverridableOperation _load_op;

	// Offers an operation to the script instance, then to the native extension; true (with
	// the result in r_ret when given) when one of them ran it.
	bool _call_override(OverridableOperation &p_op, const Variant **p_args, int32_t p_argcount, Variant *r_ret) const;
	// Whether the script instance or the extension implements the operation.
	bool _has_override(OverridableOperation &p_op) const;

protected:
	static void _bind_methods();
	// Opens p_path for a load(): null, with *r_error (when given) at ERR_CANT_OPEN, when it
	// cannot be opened; otherwise *r_error is ERR_FILE_CORRUPT until the loader has its
	// resource and sets OK.
	static Ref<FileAccess> _open_for_load(const String &p_path, Error *r_error);

public:
	// The loaded resource, or null with *r_error set. r_progress, when given, may be raised
	// towards 1 while the file loads; other threads read it meanwhile.
	virtual Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr,
			bool p_use_sub_threads = false, std::atomic<float> *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE);
	virtual bool exists(const String &p_path) const;
	virtual void get_recognized_extensions(List<String> *p_extensions) const;
	// The extensions for files of p_type: all of them for an empty type or a handled one.
	virtual void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const;
	virtual bool recognize_path(const String &p_path, const String &p_for_type = String()) const;
	virtual bool handles_type(const String &p_type) const;
	virtual void get_classes_used(const String &p_path, HashSet<StringName> *r_classes);
	virtual String get_resource_type(const String &p_path) const;
	virtual String get_resource_script_class(const String &p_path) const;
	virtual int64_t get_resource_uid(const String &p_path) const;
	// True when a script or extension answers for ids, which then replaces the ".uid" file.
	virtual bool has_uid_override() const;
	virtual void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false);
	virtual Error rename_dependencies(const String &p_path, const HashMap<String, String> &p_map);
	// Import queries, answered differently only by the importer-backed loader.
	virtual bool is_import_current(const String &) const { return true; }
	virtual bool is_imported_path(const String &) const { return false; }
	virtual int32_t get_import_sort_order(const String &) const { return 0; }
	virtual String get_import_group_path(const String &) const { return String(); }

	ResourceFormatLoader();
};
