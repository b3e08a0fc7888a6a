#pragma once
// SceneTree: the main loop of a game. It holds the root of the node tree and runs it frame by
// frame: each physics step and each frame sends the process callbacks through the process
// groups, then flushes deferred work in a fixed order (unique group calls, deferred calls,
// the pending scene change, timers, the deletion queue). Around that it keeps the group
// store and the group calls, the current scene and scene changes, pause and quit.
//
// The files: scene_tree.cpp (lists, groups, process groups), scene_tree_frames.cpp (the
// main-loop operations, timers, deletion, pause and quit), scene_tree_group_calls.cpp,
// scene_tree_scenes.cpp (current scene and scene changes), scene_tree_settings.cpp
// (construction and the project settings it defines), scene_tree_bind.cpp (script API).
//
// Until windows exist the root is a plain node named "root" that the tree makes itself.
//
// Groups: one record per group name, kept in an insertion-ordered map whose elements never
// move, so a node's membership can point at its record. A record lists its nodes and is
// re-sorted into tree order lazily, before the next walk, after a node joined or moved.
//
// Process groups: every node with processing switched on is listed in one process group,
// the record of its thread-group owner or the default group. A group has its own call queue
// and its own per-frame and per-step lists, sorted by priority and then tree order when
// marked. A pass walks the groups in ascending order of their owner's group order (a
// sub-thread group before a main-thread one of equal order); each run of consecutive
// sub-thread groups of equal order is one group task of the worker pool, one element per
// group, and the main thread waits for it. A group walks a snapshot of object ids, so a node
// freed or removed by another node's callback is skipped, never touched.
//
// Both kinds of list are SceneTreeNodeLists: a member keeps its position in the list, so
// leaving costs constant time however long the list, and a whole subtree leaving its tree
// costs time linear in its size.
//
// Threads: the main thread, except what nodes of sub-thread groups do from their worker
// threads while the main thread waits: joining and leaving groups and process lists and
// queueing deletions. The recursive `lock` guards the group map, the process groups' lists,
// the unique calls, the timers and the delete queue for that. `queue_delete` and `quit` may
// come from any thread; scene changes, pause and the multiplayer setters refuse any but the
// main thread.

#include "core/io/resource.h"
#include "core/math/color.h"
#include "core/object/message_queue.h"
#include "core/object/object.h"
#include "core/os/main_loop.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/self_list.h"
#include "core/variant/typed_array.h"
#include "scene/main/scene_tree_timer_list.h"

class Node;

// A list of nodes that a member leaves in constant time, keeping the others' order. Each
// member stores its position (its slot) in a field of its own record, which the list keeps
// current; leaving puts a hole in that place. Holes are closed in one order-keeping pass once
// they make up half the list, and before the list is sorted or read in full, so a mass
// removal costs linear time in all and a reader never sees a hole.
struct SceneTreeNodeList {
	struct Member {
		Node *node = nullptr;	 // Null for a hole.
		int32_t *slot = nullptr; // The member's own record of its position; -1 outside.
	};
	LocalVector<Member> members;
	uint32_t holes = 0;

	void add(Node *p_node, int32_t *p_slot);
	// Takes out the member whose slot field this is.
	void remove(int32_t *p_slot);
	// Closes the holes, keeping the order of the members.
	void compact();
	uint32_t count() const { return members.size() - holes; }
	bool is_empty() const { return count() == 0; }
	// Sorts the members by a comparator of nodes (strict weak order), then renumbers them.
	template <typename C>
	void sort_nodes() {
		compact();
		struct MemberOrder {
			bool operator()(const Member &p_a, const Member &p_b) const { return C()(p_a.node, p_b.node); }
		};
		members.sort_custom<MemberOrder>();
		_renumber();
	}
	// The members in order; the list is compacted first.
	void get_nodes(LocalVector<Node *> &r_nodes);
	// Checks slots against positions and the hole count; for tests.
	bool _validate() const;

private:
	void _renumber();
};

// The tree's record of one group.
struct SceneTreeGroup {
	StringName name;
	SceneTreeNodeList nodes;
	bool changed = false; // Must be sorted into tree order before the next walk.
};

// The tree's record of one process group.
struct SceneTreeProcessGroup {
	Node *owner = nullptr;			 // Null for the default group, processed on the main thread.
	CallQueue call_queue;			 // Calls, assignments and notifications for the group's nodes.
	SceneTreeNodeList nodes;		 // Processing per frame.
	SceneTreeNodeList physics_nodes; // Processing per physics step.
	bool node_order_dirty = false;
	bool physics_node_order_dirty = false;
	bool removed = false; // The owner gave the group up; dropped at the next pass.
};

class SceneTree : public MainLoop {
	VXCLASS(SceneTree, MainLoop);

public:
	enum GroupCallFlags {
		GROUP_CALL_DEFAULT = 0,
		GROUP_CALL_REVERSE = 1,
		GROUP_CALL_DEFERRED = 2,
		GROUP_CALL_UNIQUE = 4, // With GROUP_CALL_DEFERRED: one call per group and method a flush.
	};

	// Makes the node instance of a scene resource; null when it cannot. Packed scenes install
	// it once they exist; until then no resource instantiates.
	typedef Node *(*SceneInstantiator)(const Ref<Resource> &p_scene);
	static SceneInstantiator scene_instantiator;

	// Process-wide callbacks run at the end of every physics step and frame of any tree, in
	// the order they were added (the pending-change flushes of the materials).
	typedef void (*IdleCallback)();
	static constexpr int32_t MAX_IDLE_CALLBACKS = 256;
	// Registered at start-up, before any frame; beyond the limit a callback is dropped.
	static void add_idle_callback(IdleCallback p_callback);

private:
	static SceneTree *singleton; // The first tree made; later ones do not replace it.
	static IdleCallback idle_callbacks[MAX_IDLE_CALLBACKS];
	static int32_t idle_callback_count;
	static void _call_idle_callbacks();

	Node *root = nullptr;
	bool root_owned = false; // The tree made the root and frees it.
	int32_t node_count = 0;
	bool paused = false;
	double process_time = 0.0;				   // Delta of the latest frame.
	double physics_process_time = 0.0;		   // Delta of the latest physics step.
	int64_t frame_counter = 0;				   // Physics steps run so far.
	std::atomic<bool> quit_requested{ false }; // Set by quit from any thread.
	bool auto_accept_quit = true;
	bool quit_on_go_back = true;
	bool physics_interpolation = false;
	bool multiplayer_poll = true;
	// The tree-wide multiplayer interface and those that serve the subtree under a path, in
	// the order they were configured. Held as plain counted objects until the multiplayer
	// classes exist; the tree reaches them by method name.
	Ref<RefCounted> multiplayer;
	struct PathMultiplayer {
		NodePath path;
		Ref<RefCounted> api;
	};
	LocalVector<PathMultiplayer> path_multiplayers;

	Color debug_collision_color;
	Color debug_contact_color;
	Color debug_path_color;
	float debug_path_width = 1.0f;
	int32_t debug_max_contacts = 0;

	Node *current_scene = nullptr;
	Node *previous_scene = nullptr; // Detached by the last change; freed when the next installs.
	Node *incoming_scene = nullptr; // Built by a change; enters at the next frame.

	SceneTreeTimerList timer_list;

	// Unique deferred group calls waiting for the next flush, oldest first. A frame holds a
	// handful, so a linear search for the key costs less than a hash table.
	struct UniqueGroupCall {
		StringName group;
		StringName method;
		Vector<Variant> args;
	};
	LocalVector<UniqueGroupCall> unique_calls;
	bool ugc_locked = false; // The unique calls are being flushed.
	int32_t group_call_depth = 0;
	// Nodes that left the tree while a group operation ran: its later steps skip them.
	HashSet<Node *> removed_during_group_call;

	HashMap<StringName, SceneTreeGroup> group_map;

	// Nodes to free at the end of the frame, by id: one freed meanwhile is skipped.
	LocalVector<ObjectID> delete_queue;

	// Canvas items awaiting NOTIFICATION_TRANSFORM_CHANGED; each link is in the list once.
	SelfList<Node>::List xform_change_list;

	mutable Mutex lock;
	SceneTreeProcessGroup default_process_group;
	// Every group record, the default one included; the tree owns the others.
	LocalVector<SceneTreeProcessGroup *> process_groups;
	bool process_groups_dirty = true;
	// The groups of the pass a worker task runs, and which list they walk.
	struct ProcessGroupTask {
		LocalVector<SceneTreeProcessGroup *> groups;
		bool physics = false;
	};

	void _sort_group(SceneTreeGroup &p_group);
	void _walk_process_list(SceneTreeNodeList &p_list, bool &r_dirty, bool p_physics);
	void _update_process_groups();
	void _sort_process_groups(); // The lock is held.
	void _process_groups(bool p_physics);
	void _process_group(SceneTreeProcessGroup *p_group, bool p_physics);
	void _process_group_task(uint32_t p_index, ProcessGroupTask *p_task);
	bool _group_takes_turn(SceneTreeProcessGroup *p_group, bool p_physics) const;

	void _define_settings_and_make_root();
	void _flush_deferred_calls();
	// Takes every node out of the transform-change list and notifies it.
	void _flush_transform_notifications();
	void _install_incoming_scene();
	void _poll_multiplayers();
	// The group's members in tree order, copied; false when it has none.
	bool _copy_group_members(const StringName &p_group, LocalVector<Node *> &r_members);
	void _enter_group_call();
	void _leave_group_call();
	bool _skipped_by_group_call(Node *p_node) const;

	void _call_group_flags(const Variant **p_args, int32_t p_argcount, Callable::CallError &r_error);
	void _call_group(const Variant **p_args, int32_t p_argcount, Callable::CallError &r_error);
	Error _change_scene_to_packed_bind(const Ref<Resource> &p_scene) { return change_scene_to_packed(p_scene); }
	void _quit_bind(int32_t p_exit_code) { quit(p_exit_code); }
	Ref<SceneTreeTimer> _create_timer_bind(double p_time, bool p_process_always, bool p_physics, bool p_ignore_time_scale) { return create_timer(p_time, p_process_always, p_physics, p_ignore_time_scale); }
	TypedArray<Node> _get_nodes_in_group_bind(const StringName &p_group);
	void _set_group_flags_bind(uint32_t p_flags, const StringName &p_group, const String &p_property, const Variant &p_value) { set_group_flags(p_flags, p_group, p_property, p_value); }
	void _set_group_bind(const StringName &p_group, const String &p_property, const Variant &p_value) { set_group(p_group, p_property, p_value); }
	void _notify_group_flags_bind(uint32_t p_flags, const StringName &p_group, int32_t p_notification) { notify_group_flags(p_flags, p_group, p_notification); }
	void _notify_group_bind(const StringName &p_group, int32_t p_notification) { notify_group(p_group, p_notification); }
	// The editor's hints and edited scene: inert in a running game.
	void _set_inert_hint(bool p_enabled) { (void)p_enabled; }
	bool _get_inert_hint() const { return false; }
	void _set_edited_scene_root(Node *p_node) { (void)p_node; }
	Node *_get_edited_scene_root() const { return nullptr; }

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	static SceneTree *get_singleton() { return singleton; }

	// Replaces the root and moves the new one into this tree at once (the enter and ready
	// passes); null takes the current root out again (the exit and after-exit passes). A root
	// the tree made itself is freed when replaced; one given here stays the caller's.
	void set_root(Node *p_root);
	Node *get_root() const { return root; }

	int32_t get_node_count() const { return node_count; }
	int64_t get_frame() const { return frame_counter; }

	// --- Main loop ---
	// Attaches the root (when it is not inside already) after the script's "_initialize".
	void initialize() override;
	// One physics step: the "physics_frame" signal, the physics process callbacks, then the
	// flushes, the physics timers and the deletion queue. True when the game is to stop.
	bool physics_process(double p_time) override;
	// One frame: the "process_frame" signal, the process callbacks, the flushes, the pending
	// scene change, the frame timers and the deletion queue. True when the game is to stop.
	bool process(double p_time) override;
	// Frees the queue and the root, then forgets the timers.
	void finalize() override;

	// A one-shot countdown that emits "timeout" once; the tree holds it until it fired.
	Ref<SceneTreeTimer> create_timer(double p_time, bool p_process_always = true, bool p_process_in_physics = false, bool p_ignore_time_scale = false);
	int32_t get_timer_count() const { return timer_list.size(); }

	// Main thread only: "Pause can only be set from the main thread.".
	void set_pause(bool p_paused);
	bool is_paused() const { return paused; }
	// No suspension yet.
	bool is_suspended() const { return false; }
	void set_physics_interpolation_enabled(bool p_enabled);
	bool is_physics_interpolation_enabled() const { return physics_interpolation; }

	// Sets the process exit code and makes the frame operations answer true from now on.
	void quit(int32_t p_exit_code = 0);
	bool is_quit_requested() const { return quit_requested; }
	void set_auto_accept_quit(bool p_enable) { auto_accept_quit = p_enable; }
	bool is_auto_accept_quit() const { return auto_accept_quit; }
	void set_quit_on_go_back(bool p_enable) { quit_on_go_back = p_enable; }
	bool is_quit_on_go_back() const { return quit_on_go_back; }
	// The root window's requests; windows connect them once they exist.
	void _on_root_close_requested();
	void _on_root_go_back_requested();

	// --- Multiplayer ---
	// An empty path sets the tree-wide interface (never null); another path an interface for
	// the subtree under it (null removes it). A path at or below a configured one is refused.
	void set_multiplayer(const Ref<RefCounted> &p_multiplayer, const NodePath &p_root_path = NodePath());
	// The interface of the first configured path that is the given path or one of its
	// ancestors, else the tree-wide one.
	Ref<RefCounted> get_multiplayer(const NodePath &p_for_path = NodePath()) const;
	// Whether each frame polls every interface (by calling its "poll").
	void set_multiplayer_poll_enabled(bool p_enabled);
	bool is_multiplayer_poll_enabled() const { return multiplayer_poll; }

	Color get_debug_collision_color() const { return debug_collision_color; }
	Color get_debug_collisions_contact_color() const { return debug_contact_color; }
	Color get_debug_paths_color() const { return debug_path_color; }
	float get_debug_paths_width() const { return debug_path_width; }
	int32_t get_collision_debug_contact_count() const { return debug_max_contacts; }

	// --- Scenes ---
	Node *get_current_scene() const { return current_scene; }
	// The scene must be a child of the root, or null.
	void set_current_scene(Node *p_scene);
	// Makes the scene current and adds it as the root's last child.
	void add_current_scene(Node *p_scene);
	// Detaches the current scene now; the new one enters at the next frame.
	Error change_scene_to_file(const String &p_path);
	Error change_scene_to_packed(const Ref<Resource> &p_scene);
	// The same with a scene already instantiated (built in code); the tree takes it over.
	Error change_scene_to_node(Node *p_scene);
	Error reload_current_scene();
	void unload_current_scene();

	// --- Group calls ---
	// The transform-change list (canvas items join it; the tree empties it at its flushes).
	void add_transform_change(SelfList<Node> *p_link);
	void remove_transform_change(SelfList<Node> *p_link);

	void call_group_flagsp(uint32_t p_flags, const StringName &p_group, const StringName &p_method, const Variant **p_args, int32_t p_argcount);
	template <typename... VarArgs>
	void call_group_flags(uint32_t p_flags, const StringName &p_group, const StringName &p_method, VarArgs... p_args) {
		Variant args[sizeof...(p_args) + 1] = { p_args..., Variant() }; // +1 keeps the array non-empty.
		const Variant *argptrs[sizeof...(p_args) + 1];
		for (uint32_t i = 0; i < sizeof...(p_args); i++) {
			argptrs[i] = &args[i];
		}
		call_group_flagsp(p_flags, p_group, p_method, sizeof...(p_args) == 0 ? nullptr : argptrs, sizeof...(p_args));
	}
	template <typename... VarArgs>
	void call_group(const StringName &p_group, const StringName &p_method, VarArgs... p_args) {
		call_group_flags(GROUP_CALL_DEFAULT, p_group, p_method, p_args...);
	}
	void notify_group_flags(uint32_t p_flags, const StringName &p_group, int32_t p_notification);
	void notify_group(const StringName &p_group, int32_t p_notification) { notify_group_flags(GROUP_CALL_DEFAULT, p_group, p_notification); }
	void set_group_flags(uint32_t p_flags, const StringName &p_group, const String &p_property, const Variant &p_value);
	void set_group(const StringName &p_group, const String &p_property, const Variant &p_value) { set_group_flags(GROUP_CALL_DEFAULT, p_group, p_property, p_value); }
	// Runs the unique deferred calls once each, in tree order.
	void _flush_unique_group_calls();

	CallQueue *get_main_group_call_queue() { return &default_process_group.call_queue; }
	SceneTreeProcessGroup *get_default_process_group() { return &default_process_group; }
	// The live group records, the default one included; for tests.
	int32_t get_process_group_count() const;

	// Frees the object (by id) when the frame's or physics step's processing is over.
	void queue_delete(Object *p_object);
	void _flush_delete_queue();
	int32_t get_queued_delete_count() const { return int32_t(delete_queue.size()); }

	double get_process_time() const { return process_time; }
	double get_physics_process_time() const { return physics_process_time; }

	bool has_group(const StringName &p_group) const;
	// The group's nodes in tree order.
	void get_nodes_in_group(const StringName &p_group, List<Node *> *r_nodes);
	// The first in tree order, or null.
	Node *get_first_node_in_group(const StringName &p_group);
	int32_t get_node_count_in_group(const StringName &p_group) const;

	// --- Called by Node ---
	// Lists the node in the group; `r_slot` is the membership's field that keeps the node's
	// position in the group's list.
	SceneTreeGroup *add_to_group(const StringName &p_group, Node *p_node, int32_t *r_slot);
	void remove_from_group(const StringName &p_group, Node *p_node, int32_t *r_slot);
	void make_group_changed(SceneTreeGroup *p_group) { p_group->changed = true; }
	void _node_entered() { node_count++; }
	void _node_exited() { node_count--; }
	void _notify_node_added(Node *p_node);
	// Clears the current scene when it is this node; a running group call skips it from now.
	void _notify_node_removed(Node *p_node);
	void _notify_node_renamed(Node *p_node);
	void _notify_tree_changed();
	// Files the node in its process group's lists as its processing switches say.
	void _add_to_process_lists(Node *p_node);
	void _remove_from_process_lists(Node *p_node);
	// Creates the record of the group the node opens and stores it in the node.
	void _add_process_group(Node *p_owner);
	// Marks the node's record removed; the next pass frees it.
	void _remove_process_group(Node *p_owner);
	void _make_process_groups_dirty();
	// The group's and process lists' invariants; for tests.
	bool _validate_lists() const;

	SceneTree();
	~SceneTree() override;
};
