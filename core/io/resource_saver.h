#pragma once
// ResourceSaver: the engine-wide entry for writing a Resource to a file, and
// ResourceFormatSaver, the base of every writer of one file format.
//
// The registry is one fixed, ordered table of savers; a save goes to the first saver that
// recognizes both the resource and the target path and succeeds, so the order of
// registration decides which format wins. The table has no lock: it changes only during
// start-up and shut-down on the main thread, and saves must not run while it changes.
//
// A saver's operations may be overridden by a script or a native extension, by the
// underscored names ("_save", "_set_uid", "_recognize", "_get_recognized_extensions",
// "_recognize_path"): each is offered to the script instance first, then to the extension,
// and the native default runs only when neither answers, as ResourceFormatLoader does.

#include "core/io/resource.h"
#include "core/templates/list.h"

class ResourceFormatSaver : public RefCounted {
	VXCLASS(ResourceFormatSaver, RefCounted);

	struct OverridableOperation {
		StringName name;
		bool looked_up = false;
		void *extension_call = nullptr; // The extension's implementation, when it has one.
	};
	mutable OverridableOperation _save_op;
	mutable OverridableOperation _set_uid_op;
	mutable OverridableOperation _recognize_op;
	mutable OverridableOperation _get_recognized_extensions_op;
	mutable OverridableOperation _recognize_path_op;

	// Offers an operation to the script instance, then to the native extension; true (with
	// the result in r_ret when given) when one of them ran it.
	bool _call_override(OverridableOperation &p_op, const Variant **p_args, int32_t p_argcount, Variant *r_ret) const;

public:
	// Writes p_resource to p_path; p_flags are ResourceSaver::SaverFlags.
	virtual Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0);
	// Stores a new id in the file at p_path without rewriting the rest of it.
	virtual Error set_uid(const String &p_path, int64_t p_uid);
	virtual bool recognize(const Ref<Resource> &p_resource) const;
	// Appends the extensions this saver can write p_resource as.
	virtual void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const;
	// By default: p_path's extension is one of get_recognized_extensions, in any case.
	virtual bool recognize_path(const Ref<Resource> &p_resource, const String &p_path) const;

	ResourceFormatSaver();
};

class ResourceSaver {
public:
	enum SaverFlags : uint32_t {
		FLAG_NONE = 0,
		FLAG_RELATIVE_PATHS = 1,
		FLAG_BUNDLE_RESOURCES = 2,
		FLAG_CHANGE_PATH = 4,
		FLAG_OMIT_EDITOR_PROPERTIES = 8,
		FLAG_SAVE_BIG_ENDIAN = 16,
		FLAG_COMPRESS = 32,
		FLAG_REPLACE_SUBRESOURCE_PATHS = 64,
	};

	static constexpr int32_t MAX_SAVERS = 64;

	// Hands p_resource to the first saver that takes it and succeeds. An empty p_path means
	// the resource's own path. ERR_FILE_UNRECOGNIZED when no saver takes it; otherwise the
	// last tried saver's error.
	static Error save(const Ref<Resource> &p_resource, const String &p_path = "", uint32_t p_flags = FLAG_NONE);
	// Every registered saver's extensions for p_resource, in table order, repeats kept.
	static void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions);
	static void add_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver, bool p_at_front = false);
	static void remove_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver);
	// Makes a saver of the script at p_script_path; false when one exists or it fails.
	static bool add_custom_resource_format_saver(const String &p_script_path);
	// Adds a saver for every global script class that derives from ResourceFormatSaver.
	static void add_global_class_savers();
	// Removes every saver that has a script attached.
	static void remove_script_savers();
	// No provider of ids for paths exists in the runtime: always -1, the invalid id.
	static int64_t get_resource_id_for_path(const String &p_path, bool p_generate = false);

	// The registered savers, in the order they are tried (for tests and the script binding).
	static int32_t get_saver_count();
	static Ref<ResourceFormatSaver> get_saver(int32_t p_index);
};
