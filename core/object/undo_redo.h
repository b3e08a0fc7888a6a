#pragma once
// UndoRedo: a history of user actions that replays them forwards and backwards.
//
// An action is a name and two lists of operations: the do list, run by the commit that
// closes the action and by every later redo, and the undo list, run by undo. An operation
// calls a Callable, assigns a property of an object, or only holds an object whose lifetime
// the history takes over (a reference operation). Targets are kept by ObjectID, so an object
// freed while its operations are still in the history is skipped, never dereferenced;
// reference-counted targets are also held, so they stay alive while they are named.
//
// Layout: `actions` holds the whole history oldest first; `current_action` is the index of
// the last done action, and the actions after it are the redo branch. Recording appends the
// open action at the end (after dropping the redo branch), so while an action is open it is
// always the last one. Nested create_action/commit_action pairs only count levels: all of it
// lands in the outermost action, which is performed by the commit that closes it.
//
// Merging: an action recorded again under the same name within 800 ms (by the OS tick
// clock) can continue the previous one instead of adding a new entry. MERGE_ENDS keeps the
// first recording's undo list and the latest recording's do list; MERGE_ALL accumulates
// both and skips, at the merged commit, the do operations that already ran.
//
// Re-entrancy: a replayed operation, a pre-delete handler of an object the history frees, or
// a listener of `version_changed` may call back into the same history. Replays therefore run
// over a snapshot of the operation list, and actions leave `actions` before the objects they
// own are freed, so a callback can never pull a list out from under the loop that walks it.
//
// Threads: nothing is locked; an UndoRedo is used by one thread at a time.

#include "core/object/ref_counted.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"

class UndoRedo : public Object {
	VXCLASS(UndoRedo, Object);

public:
	enum MergeMode : int32_t {
		MERGE_DISABLE = 0, // Never merges.
		MERGE_ENDS = 1,	   // Undo list of the first recording, do list of the latest one.
		MERGE_ALL = 2,	   // Both lists accumulate.
	};

	// Host hooks: told of every commit that added a new action, and of every replayed method
	// and property operation (also when a commit does not execute), so that a host can mirror
	// the history elsewhere. Scripts cannot set them.
	typedef void (*CommitHook)(void *p_data, const String &p_action_name);
	typedef void (*MethodHook)(void *p_data, Object *p_object, const StringName &p_method, const Variant **p_args, int p_argcount);
	typedef void (*PropertyHook)(void *p_data, Object *p_object, const StringName &p_property, const Variant &p_value);

	// One recorded step.
	struct Operation {
		enum Kind : int32_t {
			KIND_METHOD = 0,
			KIND_PROPERTY = 1,
			KIND_REFERENCE = 2, // Does nothing when replayed; ties the object to the history.
		};

		Kind kind = KIND_METHOD;
		Ref<RefCounted> held_reference; // Set for every kind whose target is reference-counted.
		ObjectID object_id;				// Null for a method operation whose Callable has no object.
		// The property, or the method (a custom callable's text form when it has no method
		// name); used in reports and hook calls.
		StringName name;
		Callable callable; // Method operations.
		Variant value;	   // Property operations.
	};

	// One history entry.
	struct Action {
		String name;
		List<Operation> do_operations;	 // In recording order.
		List<Operation> undo_operations; // Reversed at commit when undo_in_reverse is set.
		uint64_t tick_msec = 0;			 // When the action was started or last merged into.
		bool undo_in_reverse = false;
	};

private:
	Vector<Action> actions; // Oldest first.
	int32_t current_action = -1;
	bool force_keep_in_merge_ends = false; // Lets undo operations through a MERGE_ENDS merge.
	int32_t action_level = 0;			   // Open create_action calls.
	int32_t max_steps = 0;				   // 0 or less: no limit.
	MergeMode merge_mode = MERGE_DISABLE;
	bool merge_in_progress = false; // The open action continues the previous one.
	uint64_t version = 1;
	int32_t merge_skip_count = 0; // Leading do operations the next replay skips.

	CommitHook commit_hook = nullptr;
	void *commit_hook_data = nullptr;
	void *method_hook_data = nullptr;
	void *property_hook_data = nullptr;
	MethodHook method_hook = nullptr;
	PropertyHook property_hook = nullptr;

	int32_t commit_depth = 0; // Commits replaying right now.

	// Replays the list from p_first to its end; with p_execute false only the hooks hear of it.
	void _process_operation_list(const List<Operation>::Element *p_first, bool p_execute);
	// Moves one action forward; redo and commit_action.
	bool _redo(bool p_execute);
	// Removes the actions after current_action, freeing what their do lists own.
	void _drop_redo_actions();
	// Removes the oldest action, freeing what its undo list owns.
	void _drop_oldest_action();
	// The checks every add_ operation shares after its own first one: an action is open and
	// recorded at current_action + 1.
	bool _can_record() const;
	// Appends a property or reference operation on p_object to the open action.
	void _add_object_operation(Object *p_object, Operation::Kind p_kind, const StringName &p_property, const Variant &p_value, bool p_undo);
	void _add_method_operation(const Callable &p_callable, bool p_undo);

	// Gives up what a reference operation owns: the counted reference, or the plain object.
	static void release_reference(Operation &p_operation);

protected:
	static void _bind_methods();

public:
	// --- Recording ---

	// Opens an action, or reopens the previous one to merge into it (see MergeMode); while an
	// action is open, only raises the nesting level.
	void create_action(const String &p_name, MergeMode p_mode = MERGE_DISABLE, bool p_undo_in_reverse = false);
	// Closes one level; the outermost commit performs the action (runs its do operations
	// unless p_execute is false) and trims the history to max_steps.
	void commit_action(bool p_execute = true);
	// True while a commit replays its do operations.
	bool is_committing_action() const { return commit_depth > 0; }

	void add_do_method(const Callable &p_callable);
	void add_undo_method(const Callable &p_callable);
	void add_do_property(Object *p_object, const StringName &p_property, const Variant &p_value);
	void add_undo_property(Object *p_object, const StringName &p_property, const Variant &p_value);
	// The object belongs to the history while the action is undone (do) or done (undo), and
	// is freed when the action is dropped in that state.
	void add_do_reference(Object *p_object);
	void add_undo_reference(Object *p_object);

	void start_force_keep_in_merge_ends();
	void end_force_keep_in_merge_ends();

	// --- History and replay ---

	// Refused (-1) while an action is open.
	int32_t get_history_count();
	int32_t get_current_action();
	// Empty, reported, outside the history.
	String get_action_name(int32_t p_id);
	// Drops every action; with p_bump_version the version moves on and version_changed is
	// emitted.
	void clear_history(bool p_bump_version = true);
	String get_current_action_name() const;

	bool has_undo() const { return current_action >= 0; }
	bool has_redo() const { return (current_action + 1) < actions.size(); }
	// Moves on with every commit, redo and bumping clear, back with every undo; a merged
	// commit leaves it as it was.
	uint64_t get_version() const { return version; }

	// Takes effect at the next commit.
	void set_max_steps(int32_t p_max_steps) { max_steps = p_max_steps; }
	int32_t get_max_steps() const { return max_steps; }

	bool redo() { return _redo(true); }
	bool undo();

	void set_commit_hook(CommitHook p_hook, void *p_data) {
		commit_hook = p_hook;
		commit_hook_data = p_data;
	}
	void set_method_hook(MethodHook p_hook, void *p_data) {
		method_hook = p_hook;
		method_hook_data = p_data;
	}
	void set_property_hook(PropertyHook p_hook, void *p_data) {
		property_hook = p_hook;
		property_hook_data = p_data;
	}

	UndoRedo() {}
	~UndoRedo() override;
};
