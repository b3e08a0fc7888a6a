// Node: construction, destruction, the notification handler and the passes that carry a
// subtree into and out of a tree.
//
// Entering is top-down (a node is in the tree before its children enter, so their enter
// handlers can reach it); ready is children first (a node is ready once its subtree is);
// leaving is children first and in reverse insertion order, the mirror of entering. Each
// pass raises the walked node's `blocked` counter while it visits the children, so a
// handler cannot change the child set under the walk.

#include "scene/main/node.h"

#include "core/object/script_instance.h"
#include "core/os/thread.h"
#include "scene/main/scene_tree.h"

namespace {
// Signal names interned once, not looked up in the name table at every emission.
const StringNameConstant node_signal_tree_entered("tree_entered");
const StringNameConstant node_signal_child_entered_tree("child_entered_tree");
const StringNameConstant node_signal_ready("ready");
const StringNameConstant node_signal_tree_exiting("tree_exiting");
const StringNameConstant node_signal_child_exiting_tree("child_exiting_tree");
const StringNameConstant node_signal_tree_exited("tree_exited");
} // namespace

SafeRefCount Node::node_hrcr_count;
// Counts nodes that exist outside a tree: construction adds one, entering takes it off, leaving
// adds it again and destruction takes it off. One node's life thus gives 1, 0, 1, 0. It is atomic
// because nodes can be made on several threads, and relaxed order is enough for a plain tally.
std::atomic<int32_t> Node::orphan_node_count{ 0 };

// A new node counts as under construction until NOTIFICATION_POSTINITIALIZE, and ready_pending
// starts true so that its first ready pass sends NOTIFICATION_READY.
Node::Data::Data() :
	process_mode(PROCESS_MODE_INHERIT),
	physics_interpolation_mode(PHYSICS_INTERPOLATION_MODE_INHERIT),
	physics_process(false),
	process(false),
	physics_process_internal(false),
	process_internal(false),
	input(false),
	shortcut_input(false),
	unhandled_input(false),
	unhandled_key_input(false),
	physics_interpolated(true),
	physics_interpolation_reset_requested(false),
	created_by_parent(false),
	constructing(true),
	use_placeholder(false),
	display_folded(false),
	editable_instance(false),
	inside_tree(false),
	ready_propagated(false),
	ready_pending(true) {}

namespace {
// Interned once: a new node copies them instead of looking the texts up in the name table.
const StringNameConstant node_callback_process("_process");
const StringNameConstant node_callback_physics_process("_physics_process");
const StringNameConstant node_callback_enter_tree("_enter_tree");
const StringNameConstant node_callback_exit_tree("_exit_tree");
const StringNameConstant node_callback_ready("_ready");
const StringNameConstant node_callback_get_configuration_warnings("_get_configuration_warnings");
const StringNameConstant node_callback_input("_input");
const StringNameConstant node_callback_shortcut_input("_shortcut_input");
const StringNameConstant node_callback_unhandled_input("_unhandled_input");
const StringNameConstant node_callback_unhandled_key_input("_unhandled_key_input");
} // namespace

Node::Node() :
	callback_process(node_callback_process),
	callback_physics_process(node_callback_physics_process),
	callback_enter_tree(node_callback_enter_tree),
	callback_exit_tree(node_callback_exit_tree),
	callback_ready(node_callback_ready),
	callback_get_configuration_warnings(node_callback_get_configuration_warnings),
	callback_input(node_callback_input),
	callback_shortcut_input(node_callback_shortcut_input),
	callback_unhandled_input(node_callback_unhandled_input),
	callback_unhandled_key_input(node_callback_unhandled_key_input) {
	data.rpc_config = Dictionary();
	orphan_node_count.fetch_add(1, std::memory_order_relaxed);
}

Node::~Node() {
	data.grouped.clear();
	data.owned_nodes.clear();
	data.child_map.clear();
	data.children_cache.clear();
	// The pre-delete handler detached this node; a node destroyed without it (or whose
	// removal failed) must not be counted as gone from a parent that still lists it.
	if (data.parent != nullptr) {
		ERR_PRINT("Condition \"data.parent\" is true.");
	} else {
		orphan_node_count.fetch_sub(1, std::memory_order_relaxed);
	}
	if (data.cached_path != nullptr) {
		memdelete(data.cached_path);
		data.cached_path = nullptr;
	}
}

// One table of function pointers serves all nodes and lets this code reach windows and viewports
// without their classes. An entry may be null, so each use tests it first.
Node::WindowHooks Node::window_hooks;

Window *Node::get_window() const {
	if (data.viewport == nullptr || window_hooks.base_window == nullptr) {
		return nullptr;
	}
	return window_hooks.base_window(data.viewport);
}

// Follows the chain of exclusive children to its end: if W has the exclusive child A and A has B,
// the result is B. Without the hook, the node's own window is returned.
Window *Node::get_last_exclusive_window() const {
	Window *window = get_window();
	if (window == nullptr || window_hooks.exclusive_child == nullptr) {
		return window;
	}
	for (Window *child = window_hooks.exclusive_child(window); child != nullptr; child = window_hooks.exclusive_child(window)) {
		window = child;
	}
	return window;
}

NodeScriptViewport Node::_get_viewport_bind() const {
	NodeScriptViewport result;
	// With no viewport or no hook the result keeps its default object.
	if (data.viewport != nullptr && window_hooks.viewport_object != nullptr) {
		result.object = window_hooks.viewport_object(data.viewport);
	}
	return result;
}

NodeScriptWindow Node::_get_window_bind() const {
	NodeScriptWindow result;
	Window *window = get_window();
	if (window != nullptr && window_hooks.window_object != nullptr) {
		result.object = window_hooks.window_object(window);
	}
	return result;
}

NodeScriptWindow Node::_get_last_exclusive_window_bind() const {
	NodeScriptWindow result;
	Window *window = get_last_exclusive_window();
	if (window != nullptr && window_hooks.window_object != nullptr) {
		result.object = window_hooks.window_object(window);
	}
	return result;
}

NodeScriptMultiplayerAPI Node::_get_multiplayer_bind() const {
	NodeScriptMultiplayerAPI result;
	result.object = get_multiplayer().ptr();
	return result;
}

SceneTree *Node::get_tree() const {
	// Reports an error outside a tree, so code that may run there reads data.tree directly and
	// tests it.
	ERR_FAIL_NULL_V(data.tree, nullptr);
	return data.tree;
}

void Node::_dispatch_script_callback(const StringName &p_name, const Variant *p_arg) {
	ScriptInstance *instance = get_script_instance();
	if (instance == nullptr) {
		return;
	}
	const Variant *args[1] = { p_arg };
	Callable::CallError error;
	// The script runs in the middle of a pass over this node: it must not free it.
	data.notifying++;
	// The call error is not examined, so a script that lacks the callback is passed over silently.
	instance->callp(p_name, p_arg != nullptr ? args : nullptr, p_arg != nullptr ? 1 : 0, error);
	data.notifying--;
}

PackedStringArray Node::get_configuration_warnings() const {
	ScriptInstance *instance = get_script_instance();
	if (instance == nullptr) {
		return PackedStringArray();
	}
	Callable::CallError error;
	const Variant warnings = instance->callp(callback_get_configuration_warnings, nullptr, 0, error);
	// A failed call, or a result that is not exactly a packed string array, counts as no warnings.
	if (error.error != Callable::CallError::CALL_OK || warnings.get_type() != Variant::PACKED_STRING_ARRAY) {
		return PackedStringArray();
	}
	return warnings;
}

// Moves a subtree between trees: it leaves the old one completely, then enters the new one, then
// becomes ready. A null tree stops after leaving.
void Node::_switch_tree(SceneTree *p_tree) {
	if (data.tree != nullptr) {
		_propagate_tree_exit();
	}
	// The exit pass clears the pointer as one of its last steps; a tree still set here would mean
	// that pass did not complete.
	DEV_ASSERT(data.tree == nullptr);
	data.tree = p_tree;
	if (p_tree == nullptr) {
		return;
	}
	_propagate_tree_entry();
	// If the parent has not begun its own ready pass, that pass will reach this node later. A
	// child added in its parent's enter handler thus becomes ready with the parent's subtree, not
	// ahead of it.
	if (data.parent == nullptr || data.parent->data.ready_propagated) {
		_propagate_ready();
	}
	// A handler may have taken the node out again.
	if (data.tree != nullptr) {
		data.tree->_notify_tree_changed();
	}
}

void Node::_propagate_tree_entry() {
	// A node that is itself a viewport serves its whole subtree; other nodes take over the
	// parent's viewport.
	Viewport *own_viewport = window_hooks.as_viewport != nullptr ? window_hooks.as_viewport(this) : nullptr;
	if (data.parent != nullptr) {
		// Tree, depth and viewport are copied from the parent, which is why the parent has to
		// enter first. A root gets depth 1, its children 2.
		data.tree = data.parent->data.tree;
		data.depth = data.parent->data.depth + 1;
		data.viewport = own_viewport != nullptr ? own_viewport : data.parent->data.viewport;
	} else {
		data.depth = 1;
		data.viewport = own_viewport;
	}
	data.inside_tree = true;
	// Groups are registered before the first handler runs, so the handlers already find the node
	// in them.
	_register_groups_with_tree();

	_send_notification(NOTIFICATION_ENTER_TREE);
	_dispatch_script_callback(callback_enter_tree);
	_emit_signal_guarded(node_signal_tree_entered);
	// One of the handlers above may have taken the node out again, which clears the tree pointer.
	if (data.tree != nullptr) {
		// Raised so that a tree listener cannot free the node while this pass still uses it;
		// _on_predelete refuses while the counter is above zero.
		data.notifying++;
		data.tree->_notify_node_added(this);
		data.notifying--;
	}
	if (data.parent != nullptr) {
		data.parent->_emit_signal_guarded(node_signal_child_entered_tree, this);
	}

	data.blocked++;
	for (const auto &E : data.child_map) {
		// A child that one of the handlers above added may already have entered by itself; walking
		// it again would enter it twice.
		if (!E.value->data.inside_tree) {
			E.value->_propagate_tree_entry();
		}
	}
	data.blocked--;
}

void Node::_propagate_ready() {
	// Set before the handlers run, so that a child added from this node's ready handler gets its
	// own ready pass at once in _switch_tree.
	data.ready_propagated = true;
	data.blocked++;
	for (const auto &E : data.child_map) {
		E.value->_propagate_ready();
	}
	data.blocked--;

	// Sent on each entry, unlike NOTIFICATION_READY, which depends on the flag below.
	_send_notification(NOTIFICATION_POST_ENTER_TREE);
	if (data.ready_pending) {
		// Cleared before sending, so a handler that sets off another pass does not get a second
		// ready. Leaving the tree does not set it again.
		data.ready_pending = false;
		_send_notification(NOTIFICATION_READY);
		_emit_signal_guarded(node_signal_ready);
	}
}

void Node::_propagate_tree_exit() {
	data.blocked++;
	// Reverse insertion order; the map cannot change while this node is blocked.
	for (auto E = data.child_map.last(); E; --E) {
		E->value->_propagate_tree_exit();
	}
	data.blocked--;

	// The script and the exiting signal come before the native handler, so they still see the
	// process group and owner that the handler clears.
	_dispatch_script_callback(callback_exit_tree);
	_emit_signal_guarded(node_signal_tree_exiting);
	_send_notification(NOTIFICATION_EXIT_TREE, true);
	if (data.tree != nullptr) {
		data.notifying++;
		data.tree->_notify_node_removed(this);
		data.notifying--;
	}
	if (data.parent != nullptr) {
		data.parent->_emit_signal_guarded(node_signal_child_exiting_tree, this);
	}
	// Follows the handlers, which may still rely on the node's groups; the tree pointer has to be
	// valid here.
	_unregister_groups_from_tree();

	data.viewport = nullptr;
	if (data.tree != nullptr) {
		data.tree->_notify_tree_changed();
	}
	// The state is reset last because the steps above still need it. With ready_propagated
	// cleared, a later entry runs the ready pass again.
	data.inside_tree = false;
	data.ready_propagated = false;
	data.tree = nullptr;
	data.depth = -1;
}

void Node::_propagate_after_exit() {
	// An owner is kept while it is still an ancestor. If R owns C and the branch B holding C is
	// cut off, the walk from C passes B, ends without meeting R, and the owner is dropped; had B
	// been the owner, it would stay.
	if (data.owner != nullptr) {
		bool found = false;
		for (Node *walk = data.parent; walk != nullptr; walk = walk->data.parent) {
			if (walk == data.owner) {
				found = true;
				break;
			}
		}
		if (!found) {
			_clean_up_owner();
		}
	}

	data.blocked++;
	for (auto E = data.child_map.last(); E; --E) {
		E->value->_propagate_after_exit();
	}
	data.blocked--;

	// Comes after the children's signals, when this node no longer has a tree.
	_emit_signal_guarded(node_signal_tree_exited);
}

void Node::set_auto_translate_mode(AutoTranslateMode p_mode) {
	if (data.auto_translate_mode == p_mode) {
		return;
	}
	// A root has no parent to inherit from. Outside the tree the mode is accepted, and
	// _on_enter_tree replaces it if the node then enters as a root.
	ERR_FAIL_COND_MSG(p_mode == AUTO_TRANSLATE_MODE_INHERIT && data.inside_tree && data.parent == nullptr, "The root node can't be set to Inherit auto translate mode.");
	data.auto_translate_mode = p_mode;
	data.is_auto_translate_dirty = true;
	data.is_auto_translating = p_mode != AUTO_TRANSLATE_MODE_DISABLED;
	data.blocked++;
	// Descendants may inherit this mode, so the whole subtree is told; the handler marks the
	// cached answer of each node inside the tree as outdated.
	propagate_notification(NOTIFICATION_TRANSLATION_CHANGED);
	data.blocked--;
}

void Node::propagate_notification(int p_notification) {
	// Raised before this node's own handler runs, not just around the children as in the entry
	// pass, so that handler cannot change the child set either.
	data.blocked++;
	_send_notification(p_notification);
	for (const auto &E : data.child_map) {
		E.value->propagate_notification(p_notification);
	}
	data.blocked--;
}

void Node::propagate_call(const StringName &p_method, const Array &p_args, bool p_parent_first) {
	data.blocked++;
	// A node without the method is skipped, but its children are still visited.
	if (p_parent_first && has_method(p_method)) {
		callv(p_method, p_args);
	}
	for (const auto &E : data.child_map) {
		E.value->propagate_call(p_method, p_args, p_parent_first);
	}
	if (!p_parent_first && has_method(p_method)) {
		callv(p_method, p_args);
	}
	data.blocked--;
}

void Node::queue_free() {
	SceneTree *tree = data.tree;
	// The deletion queue belongs to the tree, so outside one the node is not freed and an error is
	// reported.
	ERR_FAIL_NULL_MSG(tree, "Can't queue free a node when no SceneTree is available.");
	tree->queue_delete(this);
}

void Node::_on_enter_tree() {
	// Until viewports exist a tree's root has none, so the viewport is not required here.
	ERR_FAIL_NULL(get_tree());

	// The process owner is the nearest node, counting this one, whose mode is not Inherit. With a
	// Pausable root, B set to Always below it and C inheriting below B, C's owner is B. Copying
	// the parent's answer is enough because parents enter first.
	if (data.process_mode == PROCESS_MODE_INHERIT) {
		if (data.parent != nullptr) {
			data.process_owner = data.parent->data.process_owner;
		} else {
			ERR_PRINT("The root node can't be set to Inherit process mode, reverting to Pausable instead.");
			data.process_mode = PROCESS_MODE_PAUSABLE;
			data.process_owner = this;
		}
	} else {
		data.process_owner = this;
	}

	// A node with its own thread group owns a new process group; others share the group of the
	// parent's owner, or the tree's default group if there is none.
	if (data.process_thread_group != PROCESS_THREAD_GROUP_INHERIT) {
		data.process_thread_group_owner = this;
		_create_own_process_group();
	} else {
		data.process_thread_group_owner = data.parent != nullptr ? data.parent->data.process_thread_group_owner : nullptr;
		data.process_group = data.process_thread_group_owner != nullptr ? data.process_thread_group_owner->data.process_group : data.tree->get_default_process_group();
	}

	// Has to follow the choice above, since joining needs to know the group.
	if (_any_processing()) {
		_join_process_group();
	}

	if (data.physics_interpolation_mode == PHYSICS_INTERPOLATION_MODE_INHERIT) {
		// Inherits the parent's present value; a root without a parent counts as interpolated.
		_spread_physics_interpolated(data.parent == nullptr || data.parent->data.physics_interpolated);
	}

	if (data.parent == nullptr && data.auto_translate_mode == AUTO_TRANSLATE_MODE_INHERIT) {
		ERR_PRINT("The root node can't be set to Inherit auto translate mode, reverting to Always instead.");
		data.auto_translate_mode = AUTO_TRANSLATE_MODE_ALWAYS;
	}
	// The node may have entered under a different parent than before, so answers derived from
	// ancestors are worked out anew.
	data.is_auto_translate_dirty = true;
	data.is_translation_domain_dirty = true;

	// The switches outlive a stay outside the tree, so membership is rebuilt from them on each
	// entry. _on_exit_tree leaves the same groups while data.viewport is still set.
	if (data.input) {
		add_to_group(_viewport_group_name("_vp_input"));
	}
	if (data.shortcut_input) {
		add_to_group(_viewport_group_name("_vp_shortcut_input"));
	}
	if (data.unhandled_input) {
		add_to_group(_viewport_group_name("_vp_unhandled_input"));
	}
	if (data.unhandled_key_input) {
		add_to_group(_viewport_group_name("_vp_unhandled_key_input"));
	}

	data.tree->_node_entered();
	orphan_node_count.fetch_sub(1, std::memory_order_relaxed);

	if (data.tree->is_physics_interpolation_enabled()) {
		// Asks for a reset, so that the first interpolated frames do not blend from a transform
		// held before the node entered.
		data.physics_interpolation_reset_requested = true;
	}
}

void Node::_on_exit_tree() {
	ERR_FAIL_NULL(get_tree());

	data.tree->_node_exited();
	orphan_node_count.fetch_add(1, std::memory_order_relaxed);

	if (data.input) {
		remove_from_group(_viewport_group_name("_vp_input"));
	}
	if (data.shortcut_input) {
		remove_from_group(_viewport_group_name("_vp_shortcut_input"));
	}
	if (data.unhandled_input) {
		remove_from_group(_viewport_group_name("_vp_unhandled_input"));
	}
	if (data.unhandled_key_input) {
		remove_from_group(_viewport_group_name("_vp_unhandled_key_input"));
	}

	// Done while data.process_group still names the group that was joined; the pointers are
	// cleared further down.
	if (_any_processing()) {
		_leave_process_group();
	}
	// Children left before this node, so its own group is empty now.
	if (data.process_thread_group_owner == this) {
		_drop_own_process_group();
	}
	data.process_thread_group_owner = nullptr;
	data.process_group = nullptr;
	data.process_owner = nullptr;

	// The path describes a place in the tree that the node is now leaving, so the cached copy is
	// outdated.
	if (data.cached_path != nullptr) {
		memdelete(data.cached_path);
		data.cached_path = nullptr;
	}
}

void Node::_on_ready() {
	// A script that overrides a callback gets its switch turned on.
	ScriptInstance *instance = get_script_instance();
	// This runs with NOTIFICATION_READY and not on each entry, so a switch that a script turned
	// off later is not turned on again when the node re-enters.
	if (instance != nullptr) {
		if (instance->has_method(callback_input)) {
			set_process_input(true);
		}
		if (instance->has_method(callback_shortcut_input)) {
			set_process_shortcut_input(true);
		}
		if (instance->has_method(callback_unhandled_input)) {
			set_process_unhandled_input(true);
		}
		if (instance->has_method(callback_unhandled_key_input)) {
			set_process_unhandled_key_input(true);
		}
		if (instance->has_method(callback_process)) {
			set_process(true);
		}
		if (instance->has_method(callback_physics_process)) {
			set_physics_process(true);
		}
	}
	// Called after the switches are set, so the script's ready callback can turn any of them off
	// again.
	_dispatch_script_callback(callback_ready);
}

// True if this node or any descendant is in the middle of a walk over its children. The search may
// visit the whole subtree.
bool Node::_is_subtree_blocked() const {
	if (data.blocked > 0) {
		return true;
	}
	for (const auto &E : data.child_map) {
		if (E.value->_is_subtree_blocked()) {
			return true;
		}
	}
	return false;
}

void Node::_on_predelete() {
	// The refusals come before anything is changed, so a node whose freeing is cancelled keeps its
	// parent, children and owner.
	if (data.inside_tree && !Thread::is_main_thread()) {
		cancel_free();
		ERR_PRINT("Attempted to free a node that is currently added to the SceneTree from a thread. This is not permitted, use queue_free() instead. Node has not been freed.");
		return;
	}
	// Freeing a node whose children are being walked, or whose parent is walking its
	// children, would leave the walk holding freed memory: refuse it, as a thread is refused.
	if (data.notifying > 0) {
		cancel_free();
		ERR_PRINT("Attempted to free a node from its own notification or signal. Use queue_free() instead. Node has not been freed.");
		return;
	}
	// Two walks matter: the parent's, which would step on from this freed node, and any inside the
	// subtree, whose nodes would be freed along with it.
	if ((data.parent != nullptr && data.parent->data.blocked > 0) || _is_subtree_blocked()) {
		cancel_free();
		ERR_PRINT("Attempted to free a node while its children or its siblings are being walked (from a notification, signal or callback). Use queue_free() instead. Node has not been freed.");
		return;
	}
	if (data.owner != nullptr) {
		_clean_up_owner();
	}
	// Each call takes one node off the list, which is what ends the loop. Without it the owned
	// nodes would keep a pointer to a freed owner.
	while (data.owned_nodes.size() > 0) {
		data.owned_nodes.back()->get()->_clean_up_owner();
	}
	if (data.parent != nullptr) {
		data.parent->remove_child(this);
	} else if (data.tree != nullptr && data.tree->get_root() == this) {
		// A tree must not keep a freed root.
		data.tree->set_root(nullptr);
	}
	// Children go last inserted first; none can refuse, as none is being walked.
	while (data.child_map.size() > 0) {
		const uint32_t before = data.child_map.size();
		// The child's own pre-delete step removes it from this node, so the map shrinks with each
		// pass.
		memdelete(data.child_map.last()->value);
		// Stops the loop if the child is still listed; otherwise the same child would be deleted
		// over and over.
		ERR_FAIL_COND_MSG(data.child_map.size() >= before, "A child could not be detached while its parent was being freed.");
	}
}

void Node::_notification(int p_notification) {
	switch (p_notification) {
		case NOTIFICATION_POSTINITIALIZE: {
			data.constructing = false;
		} break;
		case NOTIFICATION_PREDELETE: {
			_on_predelete();
		} break;
		case NOTIFICATION_ENTER_TREE: {
			_on_enter_tree();
		} break;
		case NOTIFICATION_EXIT_TREE: {
			_on_exit_tree();
		} break;
		case NOTIFICATION_READY: {
			_on_ready();
		} break;
		case NOTIFICATION_PROCESS: {
			// Outside a tree there is no frame time to ask for, so the script gets 0.0.
			const Variant delta = data.tree != nullptr ? data.tree->get_process_time() : 0.0;
			_dispatch_script_callback(callback_process, &delta);
		} break;
		case NOTIFICATION_PHYSICS_PROCESS: {
			const Variant delta = data.tree != nullptr ? data.tree->get_physics_process_time() : 0.0;
			_dispatch_script_callback(callback_physics_process, &delta);
		} break;
		case NOTIFICATION_PATH_RENAMED: {
			// The cached path contains names that may have changed, so it is dropped.
			if (data.cached_path != nullptr) {
				memdelete(data.cached_path);
				data.cached_path = nullptr;
			}
		} break;
		case NOTIFICATION_POST_ENTER_TREE: {
			if (data.auto_translate_mode != AUTO_TRANSLATE_MODE_DISABLED) {
				// Sent to this node alone: each descendant receives its own post-enter
				// notification and does the same.
				_send_notification(NOTIFICATION_TRANSLATION_CHANGED);
			}
		} break;
		case NOTIFICATION_TRANSLATION_CHANGED: {
			// Outside the tree nothing needs marking, as _on_enter_tree sets the same flag on the
			// next entry.
			if (data.inside_tree) {
				data.is_auto_translate_dirty = true;
			}
		} break;
		default:
			break;
	}
}
