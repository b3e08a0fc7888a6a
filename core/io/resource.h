#pragma once
// Resource: the base of every loadable and savable data object (textures, meshes, scenes,
// scripts, materials, JSON documents, ...), and ResourceCache, the process-wide table from
// resource path to the live resource registered under it.
//
// A resource registered under a path is the one that loading that path again yields, so
// two live resources may not claim one path: set_path refuses a path that a live resource
// holds unless asked to take it over. The table holds plain pointers: registration never
// keeps a resource alive, and a resource whose count already reached zero reads as absent.
// A resource only ever removes an entry that maps to itself: one loaded while ignoring the
// cache may carry a path that another, registered resource owns.
//
// Duplication, copying and per-scene copies are driven by the class database's property
// list: what a class stores is what it copies. A resource marked local to scene is copied
// for every instantiated scene, and a remap cache per instantiation makes one copy of a
// resource used several times.
//
// The "changed" signal is not touched from loading threads other than the main thread:
// there emitting, connecting and disconnecting are handed to the resource loader, which
// records them with the running load and replays them on the main thread.
//
// Threads: the cache lock (recursive) guards the path table, the path caches changed
// through it, and the loader's list of translation-remapped resources. It is recursive
// because set_path looks paths up while holding it, and dropping the last reference of a
// taken-over resource inside it runs that resource's destructor, which takes it again. The
// scene-unique-id generator is per thread.

#include "core/object/ref_counted.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/rid.h"
#include "core/templates/self_list.h"
#include "core/variant/callable.h"

class Node;

class Resource : public RefCounted {
	VXCLASS(Resource, RefCounted);

	friend class ResourceCache;

	String name;
	String path_cache; // The path as last set; registered in the cache when set by set_path.
	String scene_unique_id;
	bool local_to_scene = false;
	Node *local_scene = nullptr; // The scene a per-scene copy was made for; not owned.
	// Membership in the loader's list of translation-remapped resources.
	SelfList<Resource> remapped_list;

	// The operations scripts and native extensions may override, looked up by name once per
	// object. Mutable: the const operations fill their record on their first call.
	struct OverridableOperation {
		StringName name;
		bool looked_up = false;
		void *extension_call = nullptr; // The extension's implementation, when it has one.
	};
	mutable OverridableOperation _setup_local_to_scene_op;
	mutable OverridableOperation _get_rid_op;
	mutable OverridableOperation _set_path_cache_op;
	mutable OverridableOperation _reset_state_op;

	// Offers an overridable operation to the script instance, then to the native extension;
	// true (with the result in r_ret when given) when one of them ran it.
	bool _call_override(OverridableOperation &p_op, const Variant **p_args, int32_t p_argcount, Variant *r_ret) const;
	// Drops the path-table entry of the current path when it is this resource's own; the
	// cache lock is held.
	void _unregister_own_path();
	// The script face of get_local_scene, through the scene layer's slot.
	Object *_get_local_scene_bind() const;

protected:
	static void _bind_methods();

	// Called after every completed path change.
	virtual void resource_path_changed_hook() {}
	// Called when the resource is made to belong to a scene without being duplicated.
	virtual void resource_local_hook() {}

	void _set_path(const String &p_path) { set_path(p_path, false); }
	void _take_over_path(const String &p_path) { set_path(p_path, true); }

public:
	// Records "res" as the file extension of resources (when no class has it yet).
	static void custom_data_hook();
	// The file extension a saver gives this class by default.
	virtual String get_default_extension() const { return "res"; }
	virtual bool editor_can_reload_from_file() { return true; }
	// Back to the state of a new object, before copy_from fills it.
	virtual void reset_state();
	virtual Error copy_from(const Ref<Resource> &p_resource);
	virtual void reload_from_file();

	// Changes the path and its cache registration; see the class comment for the take-over
	// rule.
	virtual void set_path(const String &p_path, bool p_take_over = false);
	// Stores a path without registering it (loads that ignore the cache). A registration
	// under the former path is dropped, so that the table never outlives the resource.
	virtual void set_path_cache(const String &p_path);
	String get_path() const { return path_cache; }
	// True for the empty path, a sub-resource path ("::") and a "local://" path.
	bool is_built_in() const;

	void set_name(const String &p_name);
	String get_name() const { return name; }

	void set_local_to_scene(bool p_enable) { local_to_scene = p_enable; }
	bool is_local_to_scene() const { return local_to_scene; }
	Node *get_local_scene() const { return local_scene; }
	// The Object of a scene node, for the script face of get_local_scene: this layer only
	// sees Node declared, so the scene layer installs the conversion at start-up. Until then
	// scripts read null.
	static Object *(*scene_node_as_object)(Node *p_node);
	virtual void setup_local_to_scene();
	// A new resource of the same class for p_for_scene, its local sub-resources copied
	// through p_remap_cache. A local-to-scene resource enters itself and its copy in the
	// cache before walking its properties, which ends reference cycles; the caller may
	// record the copy again.
	Ref<Resource> duplicate_for_local_scene(Node *p_for_scene, HashMap<Ref<Resource>, Ref<Resource>> &p_remap_cache);
	// Makes this resource and its local sub-resources belong to p_for_scene in place; each
	// local one is entered in p_remap_cache, as its own copy, before it is walked.
	void assign_local_scene(Node *p_for_scene, HashMap<Ref<Resource>, Ref<Resource>> &p_remap_cache);

	// With p_subresources, a sub-resource met again inside its own duplication (a cycle) is
	// linked to the copy under way instead of being copied again.
	virtual Ref<Resource> duplicate(bool p_subresources = false) const;
	virtual RID get_rid() const;

	void emit_changed();
	void connect_changed(const Callable &p_callable, uint32_t p_flags = 0);
	void disconnect_changed(const Callable &p_callable);

	// Scene unique ids: the names of sub-resources inside one resource file.
	static String generate_scene_unique_id();
	static void seed_scene_unique_id(uint32_t p_seed);
	void set_scene_unique_id(const String &p_id);
	String get_scene_unique_id() const { return scene_unique_id; }

	// Joins or leaves the loader's list of translation-remapped resources.
	void set_as_translation_remapped(bool p_remapped);
	// Some resources call it after changes; nothing listens in this engine.
	void update_configuration_warning() {}

	// Script-only leftovers: the first does nothing, the second answers "".
	void set_id_for_path(const String &, const String &) {}
	String get_id_for_path(const String &) const { return String(); }

	Resource();
	~Resource() override;
};

// The walks of per-scene copies: replaces local-to-scene resources inside p_value by their
// copies, and collects the resources a value references directly.
void remap_local_subresources(Variant &p_value, Node *p_for_scene, HashMap<Ref<Resource>, Ref<Resource>> &p_remap_cache);
void collect_subresources(const Variant &p_value, HashSet<Ref<Resource>> &r_resources);

class ResourceCache {
	friend class Resource;
	friend class ResourceLoader;

	// Recursive: see Resource's class comment.
	static Mutex cache_lock;
	// Resource path to the live resource registered under it, in insertion order. Holds no
	// references.
	static HashMap<String, Resource *> path_table;

	// Drops the entry of a resource whose count reached zero; the lock is held.
	static void _drop_dying(const String &p_path, Resource *p_resource);

public:
	// The live resource at p_path, or null; an entry whose resource is being destroyed is
	// dropped.
	static Ref<Resource> get_ref(const String &p_path);
	static bool has(const String &p_path);
	static int32_t get_cached_resource_count();
	// At shut-down: reports what is still registered and empties the table.
	static void clear();
};
