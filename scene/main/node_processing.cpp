// Node: processing switches, priorities, process modes and pausing.
//
// A node's process mode may be inherited; the node then follows its process owner, the
// nearest ancestor with a mode of its own, cached per node and spread down the inheriting
// part of the subtree when a mode changes. Whether a node processes is decided from that one
// cached owner, never by walking up.
//
// A processing node sits in its tree's process lists while it is inside; switching a flag
// or a priority leaves and re-joins them so the tree re-sorts.

#include "scene/main/node.h"

#include "scene/main/scene_tree.h"

// Works out whether a node may run from its mode, its cached owner and the tree's pause state, and
// notifies the affected subtree when the answer changes. A mode change compares the state before
// and after, then walks down with one pair of notifications; a pause change asks each node
// separately. Process flags, priorities and input flags are only stored outside the tree, while
// inside they also update list or group membership. Physics interpolation spreads downward in a
// similar way, with the resolved result cached in each node.
bool Node::_any_processing() const {
	return data.process || data.physics_process || data.process_internal || data.physics_process_internal;
}

Node::ProcessMode Node::_governing_process_mode() const {
	if (data.process_mode != PROCESS_MODE_INHERIT) {
		return data.process_mode;
	}
	// An inheriting node without an owner counts as pausable. _can_process has the same fallback,
	// so the two must change together.
	if (data.process_owner == nullptr) {
		return PROCESS_MODE_PAUSABLE;
	}
	return data.process_owner->data.process_mode;
}

// Takes the pause state as a parameter so that _spread_pause_change can ask about both states.
// Pausable runs only unpaused, when-paused only paused, always in both and disabled in neither.
bool Node::_can_process(bool p_paused) const {
	ProcessMode process_mode = data.process_mode;
	if (process_mode == PROCESS_MODE_INHERIT) {
		if (data.process_owner == nullptr) {
			process_mode = PROCESS_MODE_PAUSABLE;
		} else {
			process_mode = data.process_owner->data.process_mode;
			// An owner must have a mode of its own, so Inherit here means the cached owner is
			// wrong; the node then does not process.
			ERR_FAIL_COND_V(process_mode == PROCESS_MODE_INHERIT, false);
		}
	}
	if (process_mode == PROCESS_MODE_DISABLED) {
		return false;
	}
	if (process_mode == PROCESS_MODE_ALWAYS) {
		return true;
	}
	if (p_paused) {
		return process_mode == PROCESS_MODE_WHEN_PAUSED;
	}
	return process_mode == PROCESS_MODE_PAUSABLE;
}

bool Node::can_process() const {
	ERR_FAIL_COND_V(!is_inside_tree(), false);
	// Suspension outranks the mode: even a node set to always does not process meanwhile.
	if (data.tree->is_suspended()) {
		return false;
	}
	return _can_process(data.tree->is_paused());
}

// Ignores pausing and suspension: a pausable node in a paused tree is still enabled although
// can_process returns false.
bool Node::is_enabled() const {
	ERR_FAIL_COND_V(!is_inside_tree(), false);
	return _governing_process_mode() != PROCESS_MODE_DISABLED;
}

void Node::set_process_mode(ProcessMode p_mode) {
	ERR_FAIL_INDEX(int(p_mode), int(PROCESS_MODE_DISABLED) + 1);
	if (data.process_mode == p_mode) {
		return;
	}
	// Outside the tree the cached owner stays as it is and no notification is sent.
	if (!is_inside_tree()) {
		data.process_mode = p_mode;
		return;
	}
	// Both old answers must be taken before owner and mode are overwritten, because they are
	// computed from those fields.
	const bool could_process = can_process();
	const bool was_disabled = _governing_process_mode() == PROCESS_MODE_DISABLED;

	Node *owner = this;
	if (p_mode == PROCESS_MODE_INHERIT) {
		// Fails before any field has changed, so a node without parent keeps its previous mode.
		ERR_FAIL_NULL_MSG(data.parent, "The root node can't be set to Inherit process mode.");
		owner = data.parent->data.process_owner;
	}
	data.process_owner = owner;
	data.process_mode = p_mode;

	const bool can_now = can_process();
	const bool disabled_now = _governing_process_mode() == PROCESS_MODE_DISABLED;
	// Zero means nothing to send. Going from pausable to disabled in a running tree sends both
	// NOTIFICATION_PAUSED and NOTIFICATION_DISABLED; going from pausable to always there sends
	// neither.
	int pause_notification = 0;
	if (could_process && !can_now) {
		pause_notification = NOTIFICATION_PAUSED;
	} else if (!could_process && can_now) {
		pause_notification = NOTIFICATION_UNPAUSED;
	}
	int enable_notification = 0;
	if (disabled_now && !was_disabled) {
		enable_notification = NOTIFICATION_DISABLED;
	} else if (!disabled_now && was_disabled) {
		enable_notification = NOTIFICATION_ENABLED;
	}
	// One pair of notifications fits the whole inheriting part, because those nodes shared this
	// node's governing mode before the change and share it again afterwards.
	_spread_process_owner(owner, pause_notification, enable_notification);
}

void Node::_spread_process_owner(Node *p_owner, int p_pause_notification, int p_enable_notification) {
	data.process_owner = p_owner;
	if (p_pause_notification != 0) {
		_send_notification(p_pause_notification);
	}
	if (p_enable_notification != 0) {
		_send_notification(p_enable_notification);
	}
	data.blocked++;
	for (const auto &E : data.child_map) {
		// A child with its own mode is its own owner, so the change reaches neither it nor
		// anything below it.
		if (E.value->data.process_mode == PROCESS_MODE_INHERIT) {
			E.value->_spread_process_owner(p_owner, p_pause_notification, p_enable_notification);
		}
	}
	data.blocked--;
}

void Node::_spread_pause_change(bool p_paused) {
	// The state before is taken as the opposite of p_paused, so this must run only on a real
	// change. With p_paused true a pausable node goes from true to false and gets
	// NOTIFICATION_PAUSED, a when-paused node the reverse; always and disabled nodes give equal
	// answers and get nothing.
	const bool before = _can_process(!p_paused);
	const bool after = _can_process(p_paused);
	if (before && !after) {
		_send_notification(NOTIFICATION_PAUSED);
	} else if (after && !before) {
		_send_notification(NOTIFICATION_UNPAUSED);
	}
	data.blocked++;
	for (const auto &E : data.child_map) {
		// Children with their own mode are visited too, since a pause can affect them differently
		// from their parent.
		E.value->_spread_pause_change(p_paused);
	}
	data.blocked--;
}

void Node::_join_process_group() {
	DEV_ASSERT(data.tree != nullptr);
	data.tree->_add_to_process_lists(this);
}

void Node::_leave_process_group() {
	DEV_ASSERT(data.tree != nullptr);
	data.tree->_remove_from_process_lists(this);
}

// The four processing switches differ only in the flag they store.
#define VEXON_NODE_PROCESS_SETTER(m_setter, m_flag) \
	void Node::m_setter(bool p_enable) {            \
		if (data.m_flag == p_enable) {              \
			return;                                 \
		}                                           \
		if (!is_inside_tree()) {                    \
			data.m_flag = p_enable;                 \
			return;                                 \
		}                                           \
		if (_any_processing()) {                    \
			_leave_process_group();                 \
		}                                           \
		data.m_flag = p_enable;                     \
		if (_any_processing()) {                    \
			_join_process_group();                  \
		}                                           \
	}

// Membership is shared by all four flags. The first check sees the old flags and the second the
// new ones: clearing the last set flag leaves without joining again, setting the first joins
// without leaving.
VEXON_NODE_PROCESS_SETTER(set_process, process)
VEXON_NODE_PROCESS_SETTER(set_physics_process, physics_process)
VEXON_NODE_PROCESS_SETTER(set_process_internal, process_internal)
VEXON_NODE_PROCESS_SETTER(set_physics_process_internal, physics_process_internal)
#undef VEXON_NODE_PROCESS_SETTER

void Node::set_process_priority(int32_t p_priority) {
	if (data.process_priority == p_priority) {
		return;
	}
	if (!is_inside_tree()) {
		data.process_priority = p_priority;
		return;
	}
	// Leaving comes before the new value is stored, so the lists never hold a node whose priority
	// changed in place.
	if (_any_processing()) {
		_leave_process_group();
	}
	data.process_priority = p_priority;
	if (_any_processing()) {
		_join_process_group();
	}
}

void Node::set_physics_process_priority(int32_t p_priority) {
	if (data.physics_process_priority == p_priority) {
		return;
	}
	if (!is_inside_tree()) {
		data.physics_process_priority = p_priority;
		return;
	}
	// Any of the four flags triggers this, so a node with only process set is also re-listed when
	// its physics priority changes.
	if (_any_processing()) {
		_leave_process_group();
	}
	data.physics_process_priority = p_priority;
	if (_any_processing()) {
		_join_process_group();
	}
}

String Node::_viewport_group_name(const char *p_prefix) const {
	// The group is per viewport, named by its instance id; a node without viewport (none
	// exist until the viewport class fills its slots) files under id 0.
	uint64_t id = 0;
	// With a viewport whose instance id is 42, the prefix "_vp_input" gives the group
	// "_vp_input42".
	if (data.viewport != nullptr && window_hooks.viewport_object != nullptr) {
		id = uint64_t(window_hooks.viewport_object(data.viewport)->get_instance_id());
	}
	return String(p_prefix) + String::num_uint64(id);
}

void Node::_set_input_flag(InputFlag p_flag, bool p_enable) {
	// Indexed by p_flag, so the order must follow the values of InputFlag.
	static const char *const prefixes[] = { "_vp_input", "_vp_shortcut_input", "_vp_unhandled_input", "_vp_unhandled_key_input" };
	bool current = false;
	switch (p_flag) {
		case INPUT_FLAG_INPUT:
			current = data.input;
			data.input = p_enable;
			break;
		case INPUT_FLAG_SHORTCUT:
			current = data.shortcut_input;
			data.shortcut_input = p_enable;
			break;
		case INPUT_FLAG_UNHANDLED:
			current = data.unhandled_input;
			data.unhandled_input = p_enable;
			break;
		case INPUT_FLAG_UNHANDLED_KEY:
			current = data.unhandled_key_input;
			data.unhandled_key_input = p_enable;
			break;
	}
	// The flag is already stored here, so outside the tree it is kept without touching any group.
	if (current == p_enable || !is_inside_tree()) {
		return;
	}
	const String group = _viewport_group_name(prefixes[p_flag]);
	if (p_enable) {
		add_to_group(group);
	} else {
		remove_from_group(group);
	}
}

void Node::set_process_input(bool p_enable) {
	_set_input_flag(INPUT_FLAG_INPUT, p_enable);
}

void Node::set_process_shortcut_input(bool p_enable) {
	_set_input_flag(INPUT_FLAG_SHORTCUT, p_enable);
}

void Node::set_process_unhandled_input(bool p_enable) {
	_set_input_flag(INPUT_FLAG_UNHANDLED, p_enable);
}

void Node::set_process_unhandled_key_input(bool p_enable) {
	_set_input_flag(INPUT_FLAG_UNHANDLED_KEY, p_enable);
}

double Node::get_process_delta_time() const {
	return data.tree != nullptr ? data.tree->get_process_time() : 0.0;
}

double Node::get_physics_process_delta_time() const {
	return data.tree != nullptr ? data.tree->get_physics_process_time() : 0.0;
}

void Node::set_physics_interpolation_mode(PhysicsInterpolationMode p_mode) {
	ERR_FAIL_INDEX(int(p_mode), int(PHYSICS_INTERPOLATION_MODE_OFF) + 1);
	if (data.physics_interpolation_mode == p_mode) {
		return;
	}
	data.physics_interpolation_mode = p_mode;
	bool interpolated = true;
	switch (p_mode) {
		case PHYSICS_INTERPOLATION_MODE_OFF:
			interpolated = false;
			break;
		case PHYSICS_INTERPOLATION_MODE_ON:
			interpolated = true;
			break;
		case PHYSICS_INTERPOLATION_MODE_INHERIT:
			// Outside the tree or without a parent, Inherit resolves to interpolated; the first
			// operand also keeps a null parent from being read.
			interpolated = !(is_inside_tree() && data.parent != nullptr) || data.parent->data.physics_interpolated;
			break;
	}
	_spread_physics_interpolated(interpolated);
	// Sent even if the resolved value did not change, as when going from Inherit to On under an
	// interpolated parent.
	if (data.physics_interpolated && is_inside_tree()) {
		propagate_notification(NOTIFICATION_RESET_PHYSICS_INTERPOLATION);
	}
}

void Node::_spread_physics_interpolated(bool p_interpolated) {
	bool interpolated = p_interpolated;
	// A mode of its own overrides the value from above. A child set to On under a parent that
	// turns off therefore computes true again and ends the walk at the check below.
	if (data.physics_interpolation_mode == PHYSICS_INTERPOLATION_MODE_ON) {
		interpolated = true;
	} else if (data.physics_interpolation_mode == PHYSICS_INTERPOLATION_MODE_OFF) {
		interpolated = false;
	}
	if (data.physics_interpolated == interpolated) {
		return; // The subtree below already agrees.
	}
	data.physics_interpolated = interpolated;
	physics_interpolated_changed();
	data.blocked++;
	for (const auto &E : data.child_map) {
		E.value->_spread_physics_interpolated(interpolated);
	}
	data.blocked--;
}

void Node::_spread_interpolation_reset_request(bool p_requested) {
	// Nodes that are not interpolated keep their flag, but the walk goes on since a node below may
	// be interpolated.
	if (data.physics_interpolated) {
		data.physics_interpolation_reset_requested = p_requested;
	}
	data.blocked++;
	for (const auto &E : data.child_map) {
		E.value->_spread_interpolation_reset_request(p_requested);
	}
	data.blocked--;
}

bool Node::is_physics_interpolated_and_enabled() const {
	return is_inside_tree() && data.tree->is_physics_interpolation_enabled() && data.physics_interpolated;
}

void Node::reset_physics_interpolation() {
	if (!is_inside_tree()) {
		return;
	}
	// A counter, not a flag, because walks nest: the spread below raises it again on this same
	// node and lowers it before this method does.
	data.blocked++;
	propagate_notification(NOTIFICATION_RESET_PHYSICS_INTERPOLATION);
	_spread_interpolation_reset_request(false);
	data.blocked--;
}

void Node::set_editor_description(const String &p_description) {
	if (data.editor_description == p_description) {
		return;
	}
	data.editor_description = p_description;
	_emit_signal_guarded("editor_description_changed", this);
}

void Node::set_multiplayer_authority(int32_t p_peer_id, bool p_recursive) {
	data.multiplayer_authority = p_peer_id;
	if (!p_recursive) {
		return;
	}
	for (const auto &E : data.child_map) {
		E.value->set_multiplayer_authority(p_peer_id, true);
	}
}
