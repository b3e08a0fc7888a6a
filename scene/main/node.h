#pragma once
// Node: the element of the scene tree.
//
// A node has at most one parent and owns its children. Children are held twice: by name in
// an insertion-ordered hash map (lookups, and the order of every walk over the tree) and in
// an array in their defined order (front-internal, normal, back-internal; positional
// queries). The array is a cache, rebuilt lazily after removals and internal attachments
// and appended to in place in the common case, so adding and removing many children stays
// linear. Each child's `index` is its position inside its own group; a removal leaves gaps
// that the next rebuild closes.
//
// `data.blocked` counts the walks over a node's children in progress. Notifications and
// signals sent during a walk run user code; the child set of a node being walked cannot
// change under the walk, and such changes are refused with a report instead.
//
// Owners: a node may belong to an ancestor (the root of its scene). The owner lists what it
// owns, so the link is dropped in constant time, and maps "%name" to its nodes flagged as
// unique in owner.
//
// The source is split by topic: node.cpp (construction, notifications, the enter, ready
// and exit passes), node_children.cpp (the child set), node_names.cpp (names, owners,
// unique names), node_paths.cpp (paths and searches), node_processing.cpp (processing and
// pausing), node_thread_groups.cpp (process thread groups and calls across them),
// node_input.cpp (the input entry points), node_groups.cpp (groups), node_reparent.cpp
// (reparenting, replacement, duplication), node_services.cpp (multiplayer, translation)
// and node_bind.cpp (the script interface).
//
// Threads: a node inside a tree belongs to the thread that processes its process group
// (the main thread, or a worker while the tree runs a sub-thread group); the structural
// operations refuse every thread but the main one. Outside a tree a node is used by one
// thread at a time. The orphan count and the automatic-name counter are atomic.

#include "core/object/bit_field.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/string/node_path.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/safe_refcount.h"
#include "core/variant/typed_array.h"

#include <atomic>

class InputEvent;
class Resource;
class SceneTree;
class Viewport;
class Window;
class SceneState;
struct SceneTreeGroup;
struct SceneTreeProcessGroup;

// A script-facing result of a class that lives above Node (viewports, windows, the
// multiplayer API): scripts get the object, and the binding names the class.
struct NodeScriptObject {
	Object *object = nullptr;
};
struct NodeScriptViewport : NodeScriptObject {
	static constexpr const char *class_name = "Viewport";
};
struct NodeScriptWindow : NodeScriptObject {
	static constexpr const char *class_name = "Window";
};
struct NodeScriptMultiplayerAPI : NodeScriptObject {
	static constexpr const char *class_name = "MultiplayerAPI";
};

class Node : public Object {
	VXCLASS(Node, Object);

public:
	enum ProcessMode {
		PROCESS_MODE_INHERIT,
		PROCESS_MODE_PAUSABLE,
		PROCESS_MODE_WHEN_PAUSED,
		PROCESS_MODE_ALWAYS,
		PROCESS_MODE_DISABLED,
	};

	enum ProcessThreadGroup {
		PROCESS_THREAD_GROUP_INHERIT,
		PROCESS_THREAD_GROUP_MAIN_THREAD,
		PROCESS_THREAD_GROUP_SUB_THREAD,
	};

	enum ProcessThreadMessages {
		FLAG_PROCESS_THREAD_MESSAGES = 1,
		FLAG_PROCESS_THREAD_MESSAGES_PHYSICS = 2,
		FLAG_PROCESS_THREAD_MESSAGES_ALL = 3,
	};

	enum PhysicsInterpolationMode {
		PHYSICS_INTERPOLATION_MODE_INHERIT,
		PHYSICS_INTERPOLATION_MODE_ON,
		PHYSICS_INTERPOLATION_MODE_OFF,
	};

	enum InternalMode {
		INTERNAL_MODE_DISABLED,
		INTERNAL_MODE_FRONT,
		INTERNAL_MODE_BACK,
	};

	enum AutoTranslateMode {
		AUTO_TRANSLATE_MODE_INHERIT,
		AUTO_TRANSLATE_MODE_ALWAYS,
		AUTO_TRANSLATE_MODE_DISABLED,
	};

	enum DuplicateFlags {
		DUPLICATE_SIGNALS = 1,
		DUPLICATE_GROUPS = 2,
		DUPLICATE_SCRIPTS = 4,
		DUPLICATE_USE_INSTANTIATION = 8,
	};

	enum {
		NOTIFICATION_ENTER_TREE = 10,
		NOTIFICATION_EXIT_TREE = 11,
		NOTIFICATION_MOVED_IN_PARENT = 12,
		NOTIFICATION_READY = 13,
		NOTIFICATION_PAUSED = 14,
		NOTIFICATION_UNPAUSED = 15,
		NOTIFICATION_PHYSICS_PROCESS = 16,
		NOTIFICATION_PROCESS = 17,
		NOTIFICATION_PARENTED = 18,
		NOTIFICATION_UNPARENTED = 19,
		NOTIFICATION_SCENE_INSTANTIATED = 20,
		NOTIFICATION_DRAG_BEGIN = 21,
		NOTIFICATION_DRAG_END = 22,
		NOTIFICATION_PATH_RENAMED = 23,
		NOTIFICATION_CHILD_ORDER_CHANGED = 24,
		NOTIFICATION_INTERNAL_PROCESS = 25,
		NOTIFICATION_INTERNAL_PHYSICS_PROCESS = 26,
		NOTIFICATION_POST_ENTER_TREE = 27,
		NOTIFICATION_DISABLED = 28,
		NOTIFICATION_ENABLED = 29,
		NOTIFICATION_RESET_PHYSICS_INTERPOLATION = 2001,
		NOTIFICATION_EDITOR_PRE_SAVE = 9001,
		NOTIFICATION_EDITOR_POST_SAVE = 9002,
		NOTIFICATION_WM_MOUSE_ENTER = 1002,
		NOTIFICATION_WM_MOUSE_EXIT = 1003,
		NOTIFICATION_WM_WINDOW_FOCUS_IN = 1004,
		NOTIFICATION_WM_WINDOW_FOCUS_OUT = 1005,
		NOTIFICATION_WM_CLOSE_REQUEST = 1006,
		NOTIFICATION_WM_GO_BACK_REQUEST = 1007,
		NOTIFICATION_WM_SIZE_CHANGED = 1008,
		NOTIFICATION_WM_DPI_CHANGE = 1009,
		NOTIFICATION_VP_MOUSE_ENTER = 1010,
		NOTIFICATION_VP_MOUSE_EXIT = 1011,
		NOTIFICATION_OS_MEMORY_WARNING = 2009,
		NOTIFICATION_TRANSLATION_CHANGED = 2010,
		NOTIFICATION_WM_ABOUT = 2011,
		NOTIFICATION_CRASH = 2012,
		NOTIFICATION_OS_IME_UPDATE = 2013,
		NOTIFICATION_APPLICATION_RESUMED = 2014,
		NOTIFICATION_APPLICATION_PAUSED = 2015,
		NOTIFICATION_APPLICATION_FOCUS_IN = 2016,
		NOTIFICATION_APPLICATION_FOCUS_OUT = 2017,
		NOTIFICATION_TEXT_SERVER_CHANGED = 2018,
	};

	// One group membership of a node. `group` is the tree's record while the node is in a
	// tree, null outside one.
	struct GroupData {
		bool persistent = false;
		SceneTreeGroup *group = nullptr;
		int32_t slot = -1; // Position in the tree record's list, which keeps it current.
	};

	// A membership as handed out by the group listing.
	struct GroupInfo {
		StringName name;
		bool persistent = false;
	};

private:
	struct Data {
		String scene_file_path;
		// Scene states (SceneState) of the scene this node instances and of the scene it
		// inherits; held as counted references of the base class, which this layer sees.
		Ref<RefCounted> instance_state;
		Ref<RefCounted> inherited_state;

		Node *parent = nullptr;
		Node *owner = nullptr;
		HashMap<StringName, Node *> child_map;
		mutable bool children_cache_outdated = true;
		mutable LocalVector<Node *> children_cache;
		HashMap<StringName, Node *> unique_name_map; // Owner side: "%name" to the node.
		bool unique_name_in_owner = false;
		InternalMode internal_mode = INTERNAL_MODE_DISABLED;
		mutable int32_t internal_children_front_count_cache = 0;
		mutable int32_t internal_children_back_count_cache = 0;
		mutable int32_t normal_children_count_cache = 0;
		int32_t index = -1; // Position inside this node's group among its siblings.
		int32_t depth = -1; // 1 for a tree's root.
		int32_t blocked = 0;
		StringName name;
		SceneTree *tree = nullptr;
		String editor_description;
		Viewport *viewport = nullptr;
		HashMap<StringName, GroupData> grouped;
		List<Node *>::Element *owner_list_entry = nullptr;
		List<Node *> owned_nodes;

		Node *process_owner = nullptr;
		ProcessThreadGroup process_thread_group = PROCESS_THREAD_GROUP_INHERIT;
		Node *process_thread_group_owner = nullptr;
		int32_t process_thread_group_order = 0;
		BitField<ProcessThreadMessages> process_thread_messages;
		// The tree's record of the group this node is processed in (the tree owns it): its
		// own when it opens one, else its thread-group owner's or the tree's default group.
		SceneTreeProcessGroup *process_group = nullptr;
		// Positions in the process lists, kept by the tree's lists; -1 outside them.
		int32_t process_slot = -1;
		int32_t physics_process_slot = -1;

		int32_t multiplayer_authority = 1;
		Variant rpc_config;

		int32_t process_priority = 0;
		int32_t physics_process_priority = 0;

		ProcessMode process_mode : 3;
		PhysicsInterpolationMode physics_interpolation_mode : 2;
		bool physics_process : 1;
		bool process : 1;
		bool physics_process_internal : 1;
		bool process_internal : 1;
		bool input : 1;
		bool shortcut_input : 1;
		bool unhandled_input : 1;
		bool unhandled_key_input : 1;
		bool physics_interpolated : 1;
		bool physics_interpolation_reset_requested : 1;
		bool created_by_parent : 1;
		bool constructing : 1;
		bool use_placeholder : 1;
		bool display_folded : 1;
		bool editable_instance : 1;
		bool inside_tree : 1;
		bool ready_propagated : 1;
		bool ready_pending : 1;

		AutoTranslateMode auto_translate_mode = AUTO_TRANSLATE_MODE_INHERIT;
		mutable bool is_auto_translating = true; // Cached answer of can_auto_translate.
		mutable bool is_auto_translate_dirty = true;
		bool is_translation_domain_inherited = true;
		mutable bool is_translation_domain_dirty = true;

		mutable NodePath *cached_path = nullptr;
		// Notifications and signals this node is sending right now; it can't be freed
		// under them.
		int32_t notifying = 0;

		Data();
	} data;

	// Names of the script-overridable callbacks, interned once per node.
	StringName callback_process;
	StringName callback_physics_process;
	StringName callback_enter_tree;
	StringName callback_exit_tree;
	StringName callback_ready;
	StringName callback_get_configuration_warnings;
	StringName callback_input;
	StringName callback_shortcut_input;
	StringName callback_unhandled_input;
	StringName callback_unhandled_key_input;

	// Automatic machine-style names: the last number handed out.
	static SafeRefCount node_hrcr_count;
	// Nodes outside any tree, for the orphan monitor.
	static std::atomic<int32_t> orphan_node_count;

	friend class SceneTree;
	friend class CanvasItem; // Blocks its children around visibility walks; asks the caller-thread rule.

	// --- Children (node_children.cpp) ---
	void _update_children_cache_impl() const;
	void _update_children_cache() const {
		if (unlikely(data.children_cache_outdated)) {
			_update_children_cache_impl();
		}
	}
	void _move_child(Node *p_child, int32_t p_pos);
	int32_t _absolute_index() const; // Parent's cache must be current.

	// --- Names and owners (node_names.cpp) ---
	void _validate_child_name(Node *p_child, bool p_force_human_readable);
	void _make_readable_child_name(Node *p_child, String &r_name) const;
	void _set_owner_nocheck(Node *p_owner);
	void _release_unique_name_in_owner();
	void _acquire_unique_name_in_owner();
	void _clean_up_owner();
	void _propagate_path_renamed();
	void _collect_tree_string(const Node *p_from, String &r_string) const;
	void _collect_tree_string_pretty(const String &p_prefix, bool p_last, String &r_string) const;

	// --- Tree passes (node.cpp) ---
	void _switch_tree(SceneTree *p_tree);
	void _propagate_tree_entry();
	void _propagate_ready();
	void _propagate_tree_exit();
	void _propagate_after_exit();
	void _dispatch_script_callback(const StringName &p_name, const Variant *p_arg = nullptr);
	void _on_enter_tree();
	void _on_exit_tree();
	void _on_ready();
	void _on_predelete();
	bool _is_subtree_blocked() const;

	// --- Processing (node_processing.cpp) ---
	bool _any_processing() const;
	ProcessMode _governing_process_mode() const;
	bool _can_process(bool p_paused) const;
	void _spread_process_owner(Node *p_owner, int p_pause_notification, int p_enable_notification);
	void _spread_pause_change(bool p_paused);
	void _spread_physics_interpolated(bool p_interpolated);
	void _spread_interpolation_reset_request(bool p_requested);
	void _join_process_group();
	void _leave_process_group();
	enum InputFlag {
		INPUT_FLAG_INPUT,
		INPUT_FLAG_SHORTCUT,
		INPUT_FLAG_UNHANDLED,
		INPUT_FLAG_UNHANDLED_KEY,
	};
	void _set_input_flag(InputFlag p_flag, bool p_enable);
	String _viewport_group_name(const char *p_prefix) const;

	// --- Input (node_input.cpp) ---
	// Gives the event to the script callback; true when the class handler is to see it too.
	bool _input_reaches_handler(const Ref<InputEvent> &p_event, const StringName &p_callback);

	// --- Process thread groups (node_thread_groups.cpp) ---
	void _create_own_process_group();
	void _drop_own_process_group();
	// Takes the node and its inheriting descendants out of their process group's lists.
	void _leave_tree_from_process_thread_group();
	// Files the node and its inheriting descendants under the thread-group owner given.
	void _assign_process_thread_group(Node *p_owner);
	// Whether the calling thread may touch this node directly.
	bool _is_caller_in_thread_group() const;

	// --- Reparenting and duplication (node_reparent.cpp) ---
	void _collect_owned_by(const Node *p_owner, List<Node *> *r_owned);
	void _replace_connections_target(Node *p_new_target);
	Node *_duplicate(int p_flags) const;
	void _duplicate_properties(const Node *p_root, const Node *p_original, Node *p_copy, int p_flags) const;
	void _duplicate_connections(const Node *p_original, Node *p_copy) const;

	// --- Translation (node_services.cpp) ---
	void _spread_translation_domain_change();

	// --- Groups (node_groups.cpp) ---
	void _register_groups_with_tree();
	void _unregister_groups_from_tree();
	void _mark_groups_changed();

protected:
	void _notification(int p_notification);
	static void _bind_methods();
	void _validate_property(PropertyInfo &p_property) const;

	virtual void physics_interpolated_changed() {}
	virtual void add_child_notify(Node *) {}
	virtual void remove_child_notify(Node *) {}
	virtual void move_child_notify(Node *) {}
	virtual void owner_changed_notify() {}

	// The class-level input handlers, one per phase; controls and other node classes override
	// them.
	virtual void input(const Ref<InputEvent> &p_event) { (void)p_event; }
	virtual void shortcut_input(const Ref<InputEvent> &p_key_event) { (void)p_key_event; }
	virtual void unhandled_input(const Ref<InputEvent> &p_event) { (void)p_event; }
	virtual void unhandled_key_input(const Ref<InputEvent> &p_key_event) { (void)p_key_event; }

public:
	// What is wrong with how this node is set up, one line each (a script's
	// "_get_configuration_warnings" first); node classes add their own to the list.
	virtual PackedStringArray get_configuration_warnings() const;

	// --- Children ---
	void add_child(Node *p_child, bool p_force_readable_name = false, InternalMode p_internal = INTERNAL_MODE_DISABLED);
	void add_sibling(Node *p_sibling, bool p_force_readable_name = false);
	void remove_child(Node *p_child);
	void move_child(Node *p_child, int32_t p_index);
	Node *get_child(int32_t p_index, bool p_include_internal = false) const;
	int32_t get_child_count(bool p_include_internal = false) const;
	TypedArray<Node> get_children(bool p_include_internal = false) const;
	int32_t get_index(bool p_include_internal = false) const;
	Node *get_parent() const { return data.parent; }
	bool is_inside_tree() const { return data.inside_tree; }
	SceneTree *get_tree() const;
	int32_t get_depth() const { return data.depth; }
	InternalMode get_internal_mode() const { return data.internal_mode; }

	// Moves this node under another parent, keeping the owner where it is still an ancestor.
	virtual void reparent(Node *p_parent, bool p_keep_global_transform = true);
	// Puts another node (without parent) in this node's place; this node is not freed.
	void replace_by(Node *p_node, bool p_keep_groups = false);
	// Scenes and placeholders are classes of a higher level; duplication reaches them through
	// these slots, which those classes fill when they register. Unfilled, no scene file loads.
	struct SceneHooks {
		// Loads the file as a packed scene, reusing the cache; null when it is none.
		Ref<Resource> (*load_packed_scene)(const String &p_path) = nullptr;
		// Instantiates a packed scene with editing off; null when that fails.
		Node *(*instantiate)(const Ref<Resource> &p_scene) = nullptr;
		// A new placeholder with the source's instance path when the source is a placeholder;
		// null for any other node.
		Node *(*copy_placeholder)(const Node *p_source) = nullptr;
	};
	static SceneHooks scene_hooks;

	// A copy of this subtree, without parent.
	Node *duplicate(int p_flags = DUPLICATE_SIGNALS | DUPLICATE_GROUPS | DUPLICATE_SCRIPTS | DUPLICATE_USE_INSTANTIATION) const;

	// --- Names and owners ---
	void set_name(const String &p_name);
	StringName get_name() const { return data.name; }
	void set_owner(Node *p_owner);
	Node *get_owner() const { return data.owner; }
	void set_scene_file_path(const String &p_path) { data.scene_file_path = p_path; }
	String get_scene_file_path() const { return data.scene_file_path; }
	// The scene states this node came from (SceneState objects), for packing it again.
	void set_scene_instance_state(const Ref<RefCounted> &p_state) { data.instance_state = p_state; }
	const Ref<RefCounted> &get_instanced_scene_state() const { return data.instance_state; }
	void set_scene_inherited_state(const Ref<RefCounted> &p_state) { data.inherited_state = p_state; }
	const Ref<RefCounted> &get_inherited_scene_state() const { return data.inherited_state; }
	// Loaded as a placeholder when its scene is instantiated.
	void set_scene_instance_load_placeholder(bool p_enable) { data.use_placeholder = p_enable; }
	bool get_scene_instance_load_placeholder() const { return data.use_placeholder; }
	// Marks an instanced descendant whose own children are editable in this node's scene.
	void set_editable_instance(Node *p_node, bool p_editable);
	bool is_editable_instance(const Node *p_node) const;
	void set_display_folded(bool p_folded) { data.display_folded = p_folded; }
	bool is_displayed_folded() const { return data.display_folded; }
	void set_unique_name_in_owner(bool p_enabled);
	bool is_unique_name_in_owner() const { return data.unique_name_in_owner; }
	// Nodes owned by this node, in the order they were given this owner.
	const List<Node *> &get_owned_nodes() const { return data.owned_nodes; }
	// Stores a name without validation or notification (root of an instantiated scene).
	void _set_name_unchecked(const StringName &p_name) { data.name = p_name; }
	Node *_lookup_child_by_name(const StringName &p_name) const;
	static void _reset_node_hrcr_count() { node_hrcr_count.init(1); }

	// --- Paths ---
	Node *get_node_or_null(const NodePath &p_path) const;
	Node *get_node(const NodePath &p_path) const;
	bool has_node(const NodePath &p_path) const { return get_node_or_null(p_path) != nullptr; }
	NodePath get_path() const;
	NodePath get_path_to(const Node *p_node, bool p_use_unique_path = false) const;
	bool is_ancestor_of(const Node *p_node) const;
	// True when this node comes after the other in tree order (pre-order, children in their
	// defined order).
	bool is_greater_than(const Node *p_node) const;
	// The node at the path, then the resources named by the path's sub-names as far as they
	// lead; the sub-names left over (from the first value that is no resource on, and the
	// last one too when it names a property) go to `r_leftover_subpath`.
	Node *_resolve_node_and_resource(const NodePath &p_path, Ref<Resource> &r_res, Vector<StringName> &r_leftover_subpath, bool p_last_is_property = true) const;
	// [node, resource, leftover sub-names as a path with no names].
	Array get_node_and_resource(const NodePath &p_path);
	bool has_node_and_resource(const NodePath &p_path) const;
	Node *find_child(const String &p_pattern, bool p_recursive = true, bool p_owned = true) const;
	TypedArray<Node> find_children(const String &p_pattern, const String &p_type = "", bool p_recursive = true, bool p_owned = true) const;
	Node *find_parent(const String &p_pattern) const;
	// One line per node of the subtree: its path from this node.
	String get_tree_string();
	// The subtree drawn with box-drawing characters, one name per line.
	String get_tree_string_pretty();
	void print_tree();
	void print_tree_pretty();

	// --- Lifecycle ---
	void propagate_notification(int p_notification);
	// Calls a method on this node and every descendant that has it; parent first or last.
	void propagate_call(const StringName &p_method, const Array &p_args = Array(), bool p_parent_first = false);
	// Frees this node at the end of its tree's frame.
	void queue_free();
	void request_ready() { data.ready_pending = true; }
	bool is_node_ready() const { return !data.ready_pending; }
	Viewport *get_viewport() const { return data.viewport; }
	// The window that hosts this node's viewport, and that window's innermost exclusive child.
	Window *get_window() const;
	Window *get_last_exclusive_window() const;

	NodeScriptViewport _get_viewport_bind() const;
	NodeScriptWindow _get_window_bind() const;
	NodeScriptWindow _get_last_exclusive_window_bind() const;
	NodeScriptMultiplayerAPI _get_multiplayer_bind() const;

	// Viewports and windows are nodes of a higher level that Node cannot see; their classes
	// fill these slots when they register. Unfilled, a node has no window.
	struct WindowHooks {
		// The node as a viewport when it is one (its descendants then belong to it), else null.
		Viewport *(*as_viewport)(Node *p_node) = nullptr;
		// Whether the viewport's current input event has been handled.
		bool (*is_input_handled)(Viewport *p_viewport) = nullptr;
		Window *(*base_window)(Viewport *p_viewport) = nullptr;		// First window up from a viewport.
		Window *(*exclusive_child)(Window *p_window) = nullptr;		// Null when the window has none.
		Object *(*viewport_object)(Viewport *p_viewport) = nullptr; // The viewport as an object.
		Object *(*window_object)(Window *p_window) = nullptr;		// The window as an object.
	};
	static WindowHooks window_hooks;

	// --- Process thread groups and calls across threads ---
	// A node that opens a group is processed, with its inheriting descendants, on the main
	// thread or on a worker thread of its own; groups run in ascending order.
	void set_process_thread_group(ProcessThreadGroup p_mode);
	ProcessThreadGroup get_process_thread_group() const { return data.process_thread_group; }
	void set_process_thread_group_order(int32_t p_order);
	int32_t get_process_thread_group_order() const { return data.process_thread_group_order; }
	// When the group this node opens flushes its queued calls without nodes to process.
	void set_process_thread_messages(BitField<ProcessThreadMessages> p_flags) { data.process_thread_messages = p_flags; }
	BitField<ProcessThreadMessages> get_process_thread_messages() const { return data.process_thread_messages; }
	// The node that opened the group this node is processed in; null in the default group.
	Node *get_process_thread_group_owner() const { return data.process_thread_group_owner; }
	// The group owner a worker thread is processing right now, for the calling thread; null
	// on threads that run no group. Set by the tree around each group it runs on a worker.
	static Node *get_current_process_thread_group();
	static void _set_current_process_thread_group(Node *p_owner);

	// Queue a call, an assignment or a notification on the node's process group, run when the
	// tree next flushes the group's queue on the group's thread.
	void call_deferred_thread_groupp(const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error = false);
	void set_deferred_thread_group(const StringName &p_property, const Variant &p_value);
	void notify_deferred_thread_group(int p_notification);
	// The same at once when this thread may touch the node, otherwise queued as above.
	void call_thread_safep(const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error = false);
	void set_thread_safe(const StringName &p_property, const Variant &p_value);
	void notify_thread_safe(int p_notification);
	Variant _call_deferred_thread_group_bind(const Variant **p_args, int32_t p_argcount, Callable::CallError &r_error);
	Variant _call_thread_safe_bind(const Variant **p_args, int32_t p_argcount, Callable::CallError &r_error);

	// --- Input: what a viewport calls for the nodes of each phase's group ---
	void _dispatch_input(const Ref<InputEvent> &p_event);
	void _dispatch_shortcut_input(const Ref<InputEvent> &p_event);
	void _dispatch_unhandled_input(const Ref<InputEvent> &p_event);
	void _dispatch_unhandled_key_input(const Ref<InputEvent> &p_event);

	// --- Processing ---
	void set_process(bool p_enable);
	bool is_processing() const { return data.process; }
	void set_physics_process(bool p_enable);
	bool is_physics_processing() const { return data.physics_process; }
	void set_process_internal(bool p_enable);
	bool is_processing_internal() const { return data.process_internal; }
	void set_physics_process_internal(bool p_enable);
	bool is_physics_processing_internal() const { return data.physics_process_internal; }
	void set_process_priority(int32_t p_priority);
	int32_t get_process_priority() const { return data.process_priority; }
	void set_physics_process_priority(int32_t p_priority);
	int32_t get_physics_process_priority() const { return data.physics_process_priority; }
	void set_process_mode(ProcessMode p_mode);
	ProcessMode get_process_mode() const { return data.process_mode; }
	bool can_process() const;
	bool is_enabled() const;
	void set_process_input(bool p_enable);
	bool is_processing_input() const { return data.input; }
	void set_process_shortcut_input(bool p_enable);
	bool is_processing_shortcut_input() const { return data.shortcut_input; }
	void set_process_unhandled_input(bool p_enable);
	bool is_processing_unhandled_input() const { return data.unhandled_input; }
	void set_process_unhandled_key_input(bool p_enable);
	bool is_processing_unhandled_key_input() const { return data.unhandled_key_input; }
	double get_process_delta_time() const;

	// --- Physics interpolation ---
	void set_physics_interpolation_mode(PhysicsInterpolationMode p_mode);
	PhysicsInterpolationMode get_physics_interpolation_mode() const { return data.physics_interpolation_mode; }
	bool is_physics_interpolated() const { return data.physics_interpolated; }
	bool is_physics_interpolated_and_enabled() const;
	void reset_physics_interpolation();

	// --- Editor data and multiplayer ---
	void set_editor_description(const String &p_description);
	String get_editor_description() const { return data.editor_description; }
	virtual void set_multiplayer_authority(int32_t p_peer_id, bool p_recursive = true);
	int32_t get_multiplayer_authority() const { return data.multiplayer_authority; }
	double get_physics_process_delta_time() const;

	// --- Multiplayer ---
	// The multiplayer API serving this node; none exists yet, so always null.
	Ref<RefCounted> get_multiplayer() const;
	bool is_multiplayer_authority() const;
	// Sets (a Dictionary) or clears (nil) the remote-call configuration of a method.
	void rpc_config(const StringName &p_method, const Variant &p_config);
	Variant get_rpc_config() const { return data.rpc_config; }
	Error rpcp(int32_t p_peer_id, const StringName &p_method, const Variant **p_args, int p_argcount);
	Variant _rpc_bind(const Variant **p_args, int32_t p_argcount, Callable::CallError &r_error);
	Variant _rpc_id_bind(const Variant **p_args, int32_t p_argcount, Callable::CallError &r_error);

	// --- Translation ---
	void set_auto_translate_mode(AutoTranslateMode p_mode);
	AutoTranslateMode get_auto_translate_mode() const { return data.auto_translate_mode; }
	bool can_auto_translate() const;
	// The message translated when this node translates automatically, else unchanged.
	String atr(const String &p_message, const StringName &p_context = StringName()) const;
	String atr_n(const String &p_message, const StringName &p_message_plural, int32_t p_n, const StringName &p_context = StringName()) const;
	StringName get_translation_domain() const override;
	void set_translation_domain(const StringName &p_domain) override;
	// Takes the domain from the parent again.
	void set_translation_domain_inherited();

	// --- Editor and import data, kept for scripts; nothing here uses them ---
	static void print_orphan_nodes() {}
	void update_configuration_warnings() {}
	bool is_part_of_edited_scene() const { return false; }
	void _set_import_path(const NodePath &p_path) { (void)p_path; }
	NodePath _get_import_path() const { return NodePath(); }

	// --- Groups ---
	void add_to_group(const StringName &p_identifier, bool p_persistent = false);
	void remove_from_group(const StringName &p_identifier);
	bool is_in_group(const StringName &p_identifier) const { return data.grouped.has(p_identifier); }
	void get_groups(List<GroupInfo> *r_groups) const;
	// Every group name in the order first added, engine-internal ones included.
	TypedArray<StringName> _get_groups_bind() const;

	// The number of nodes outside any tree.
	static int32_t get_orphan_node_count() { return orphan_node_count.load(std::memory_order_relaxed); }

	// Sends a notification or emits a signal of this node, refusing its deletion meanwhile.
	void _send_notification(int p_what, bool p_reversed = false) {
		data.notifying++;
		notification(p_what, p_reversed);
		data.notifying--;
	}
	template <typename... VarArgs>
	void _emit_signal_guarded(const StringName &p_name, VarArgs... p_args) {
		data.notifying++;
		emit_signal(p_name, p_args...);
		data.notifying--;
	}

	// Checks the child set's invariants (cache, counts, indices, names); for tests.
	bool _validate() const;

	Node();
	~Node() override;
};
