// Node: the four input entry points a viewport calls while it pushes an event through its
// phases (input, shortcut, unhandled, unhandled key).
//
// Each gives the event first to the script's callback, then, while the node is still inside
// a tree and its viewport has not marked the event handled, to the class's own handler; a
// script that handles the event, or takes its node out of the tree, thereby keeps the class
// handler from seeing it. Events the engine makes for itself (the internal device) skip the
// script. Viewports are a higher layer: whether one has handled an event is asked through a
// slot that the viewport class fills.

#include "scene/main/node.h"

#include "core/input/input_event.h"

namespace {
// The device of events the engine sends to itself; scripts never see them.
constexpr int32_t NODE_INTERNAL_DEVICE_ID = -2;
} // namespace

bool Node::_input_reaches_handler(const Ref<InputEvent> &p_event, const StringName &p_callback) {
	ERR_FAIL_COND_V(p_event.is_null(), false);
	if (p_event->get_device() != NODE_INTERNAL_DEVICE_ID) {
		const Variant event = Variant(static_cast<Object *>(p_event.ptr()));
		_dispatch_script_callback(p_callback, &event);
	}
	if (!is_inside_tree() || data.viewport == nullptr) {
		return false;
	}
	return window_hooks.is_input_handled == nullptr || !window_hooks.is_input_handled(data.viewport);
}

void Node::_dispatch_input(const Ref<InputEvent> &p_event) {
	if (_input_reaches_handler(p_event, callback_input)) {
		input(p_event);
	}
}

void Node::_dispatch_shortcut_input(const Ref<InputEvent> &p_event) {
	if (_input_reaches_handler(p_event, callback_shortcut_input)) {
		shortcut_input(p_event);
	}
}

void Node::_dispatch_unhandled_input(const Ref<InputEvent> &p_event) {
	if (_input_reaches_handler(p_event, callback_unhandled_input)) {
		unhandled_input(p_event);
	}
}

void Node::_dispatch_unhandled_key_input(const Ref<InputEvent> &p_event) {
	if (_input_reaches_handler(p_event, callback_unhandled_key_input)) {
		unhandled_key_input(p_event);
	}
}
