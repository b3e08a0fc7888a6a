#pragma once
// ProjectSettings: the engine-wide store of named configuration values. One instance
// exists; start-up creates it before any project data is read, its constructor defines the
// core settings, the project loaders fill it, and from then on every subsystem reads its
// settings by name, mostly through get_setting_with_override.
//
// A setting whose name carries a dot suffix ("a/b.web") is a feature override: a setting of
// its own that also stands in for "a/b" while the running system has the tag "web". Writing
// such a name records the (tag, name) pairs in override_index, so a lookup walks only the
// pairs of the one name asked for. Settings are keyed by interned name and ordered by the
// identity of the name's entry: lookups compare addresses, never text. The order a user
// sees comes from each setting's own `order` (built-in settings first, in definition
// order), applied when the list is built.
//
// Every write goes through the object model's property write, so scripts, the project
// loaders and the definition functions share one path (_set), which also feeds the
// autoload and global-group registries and queues one "settings_changed" per flush of the
// writing thread's message queue.
//
// Threads: one recursive mutex guards _set, _get, _get_property_list, has_setting and
// get_setting_with_override for their whole run. The metadata operations, the registries'
// direct queries and the path conversions take no lock: they run during start-up or on the
// main thread. resource_folder changes only during setup_project.

#include "core/object/object.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/local_vector.h"
#include "core/templates/pair.h"
#include "core/templates/rb_map.h"
#include "core/templates/rb_set.h"
#include "core/variant/typed_array.h"

class ProjectSettings : public Object {
	VXCLASS(ProjectSettings, Object);
	friend class ProjectSettingsTestAccess; // Tests set the folders that project setup owns.

public:
	// Orders from here on belong to settings that no subsystem has defined yet.
	static constexpr int32_t FIRST_CUSTOM_ORDER = 1 << 16;
	// Sorts a custom save entry without a setting after every other entry.
	static constexpr int32_t NO_BUILTIN_ORDER_BASE = 0xFFFFFFF;
	static constexpr int32_t CONFIG_VERSION = 5;

	// A script or scene that start-up instantiates, optionally as a named global.
	struct AutoloadInfo {
		StringName name;
		String path;
		bool singleton = false;
	};

	// The store's record of one setting.
	struct VariantContainer {
		int32_t order = 0;
		bool basic = false;
		bool internal = false;
		Variant value;
		Variant initial_value; // The revert value; nil until a definition registers one.
		bool restart_if_changed = false;

		VariantContainer() {}
		VariantContainer(const Variant &p_value, int32_t p_order) :
			order(p_order), value(p_value) {}
	};

	// A setting as the property list and the saver sort it: by order, then by name.
	struct _VCSort {
		String name;
		Variant::Type type = Variant::NIL;
		int32_t order = 0;
		uint32_t usage = 0;

		bool operator<(const _VCSort &p_vcs) const { return order == p_vcs.order ? name < p_vcs.name : order < p_vcs.order; }
	};

	// Orders interned names by the address of their entry: only lookups rely on it.
	struct StringNameIdentityLess {
		bool operator()(const StringName &p_a, const StringName &p_b) const {
			return p_a.data_unique_pointer() < p_b.data_unique_pointer();
		}
	};

private:
	static ProjectSettings *singleton;

	// --- The store ---
	RBMap<StringName, VariantContainer, StringNameIdentityLess> props;
	HashMap<StringName, PropertyInfo> custom_property_infos; // Editor descriptions.
	// Base name -> (feature tag, override name), in the order the overrides were written.
	HashMap<StringName, LocalVector<Pair<StringName, StringName>>> override_index;
	HashSet<String> custom_features; // Tags added through "_custom_features"; never shrinks.
	int32_t next_order = FIRST_CUSTOM_ORDER;
	int32_t next_builtin_order = 0;
	bool change_pending = false; // A deferred emit_changed is queued.
	// The built-in "input/" settings, in the order they were defined.
	Vector<String> input_presets;
	mutable Mutex mutex;

	// --- Project setup and files ---
	String resource_folder; // What "res://" stands for; empty when running from a pack.
	String data_folder_name;
	bool packs_mounted = false;
	bool settings_loaded = false;

	// --- Registries fed by settings ---
	HashMap<StringName, AutoloadInfo> autoloads; // Insertion order is start-up order.
	HashMap<StringName, String> global_groups;	 // Group name -> description.
	LocalVector<String> hidden_prefixes;		 // Settings stored but not shown.
	Array global_class_list;
	bool global_class_list_loaded = false;
	HashMap<StringName, HashSet<StringName>> scene_groups_cache; // Scene path -> its groups.

	// Feeds the autoload and group registries from a write (nil erases).
	void _update_registries(const String &p_name, const Variant &p_value);
	void _add_property_info_bind(const Dictionary &p_info);
	void _set_setting(const String &p_name, const Variant &p_value);
	Variant _get_setting(const String &p_name, const Variant &p_default = Variant()) const;
	TypedArray<Dictionary> _get_global_class_list();
	Error _save_custom_bind(const String &p_file);

	// Defines the core settings, in the order that gives them their built-in orders.
	void _register_core_defaults();

	// --- Project setup (search, packs) ---
	Error _setup(const String &p_path, const String &p_main_pack, bool p_upwards, bool p_ignore_override);
	bool _mount_pack(const String &p_pack, bool p_replace_files, int p_offset, bool p_main_pack);

	// --- Project files ---
	Error _load_settings_binary(const String &p_path);
	Error _load_settings_text(const String &p_path);
	Error _load_settings_text_or_binary(const String &p_text_path, const String &p_bin_path);
	Error _save_settings_text(const String &p_file, const RBMap<String, List<String>> &p_props, const HashMap<String, Variant> &p_custom, const String &p_custom_features);
	Error _save_settings_binary(const String &p_file, const RBMap<String, List<String>> &p_props, const HashMap<String, Variant> &p_custom, const String &p_custom_features);

protected:
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;
	bool _property_can_revert(const StringName &p_name) const;
	bool _property_get_revert(const StringName &p_name, Variant &r_property) const;

	static void _bind_methods();

public:
	// Null before construction and after destruction.
	static ProjectSettings *get_singleton() { return singleton; }

	// --- Queries ---
	bool has_setting(const String &p_name) const;
	// The value after feature-override resolution; warns and gives nil when missing.
	Variant get_setting_with_override(const StringName &p_name) const;
	// The same resolution without the warning: false when neither the setting nor an
	// applicable override exists. For readers to whom a missing setting is not a fault.
	bool resolve_setting(const StringName &p_name, Variant &r_value) const;
	// -1 (with a report) when the setting does not exist.
	int32_t get_order(const String &p_name) const;

	// --- Metadata of an existing setting (a missing one is reported, nothing changes) ---
	void set_order(const String &p_name, int32_t p_order);
	// Gives a setting created by a project file or a script the next built-in order.
	void set_builtin_order(const String &p_name);
	void set_as_basic(const String &p_name, bool p_basic);
	void set_as_internal(const String &p_name, bool p_internal);
	void set_restart_if_changed(const String &p_name, bool p_restart);
	void set_ignore_value_in_docs(const String &p_name, bool p_ignore);
	void set_initial_value(const String &p_name, const Variant &p_value);
	// Removes the setting only: its description and override pairs stay.
	void clear(const String &p_name);
	void set_custom_property_info(const PropertyInfo &p_info);

	// --- Definitions: the effective value (a loaded one wins); the default becomes the revert value ---
	Variant global_def(const String &p_name, const Variant &p_default, bool p_restart_if_changed = false,
			bool p_ignore_value_in_docs = false, bool p_basic = false, bool p_internal = false);
	Variant global_def_with_info(const PropertyInfo &p_info, const Variant &p_default, bool p_restart_if_changed = false,
			bool p_ignore_value_in_docs = false, bool p_basic = false, bool p_internal = false);

	// --- Change notification ---
	void queue_changed();
	void emit_changed();

	// --- Input actions ---
	// Defines one "input/" setting per built-in action of the input map, while one exists.
	void add_builtin_input_actions();
	const Vector<String> &get_input_presets() const { return input_presets; }
	// Wraps Array-valued "input/" settings of files older than version 4.
	void convert_input_actions(int p_from_version);

	// --- Paths ---
	String localize_path(const String &p_path) const;
	String globalize_path(const String &p_path) const;
	String get_resource_folder() const { return resource_folder; }
	String get_data_folder_path() const;

	// --- Project setup ---
	Error setup_project(const String &p_path, const String &p_main_pack, bool p_upwards = false, bool p_ignore_override = false);
	bool load_resource_pack(const String &p_pack, bool p_replace_files = true, int p_offset = 0);
	bool is_settings_loaded() const { return settings_loaded; }

	// --- Project files ---
	Error save();
	Error save_custom(const String &p_path, const HashMap<String, Variant> &p_custom = HashMap<String, Variant>(),
			const Vector<String> &p_custom_features = Vector<String>(), bool p_merge_with_current = true);

	// --- Autoloads, groups, hidden prefixes, features, caches ---
	void add_autoload(const AutoloadInfo &p_autoload);
	void remove_autoload(const StringName &p_autoload);
	bool has_autoload(const StringName &p_autoload) const { return autoloads.has(p_autoload); }
	AutoloadInfo get_autoload(const StringName &p_name) const;
	const HashMap<StringName, AutoloadInfo> &get_autoload_list() const { return autoloads; }

	void add_global_group(const StringName &p_name, const String &p_description);
	void remove_global_group(const StringName &p_name);
	const HashMap<StringName, String> &get_global_groups_list() const { return global_groups; }

	void add_hidden_prefix(const String &p_prefix);
	bool has_custom_feature(const String &p_feature) const { return custom_features.has(p_feature); }

	TypedArray<Dictionary> get_global_class_list();
	void reload_global_class_list();
	String get_class_cache_path() const;
	void read_scene_groups_cache();
	String get_groups_cache_path() const;
	const HashMap<StringName, HashSet<StringName>> &get_scene_groups_cache() const { return scene_groups_cache; }

	ProjectSettings();
	~ProjectSettings();
};
