// Node: process thread groups and the calls that cross them.
//
// A node that opens a group (its own choice is not "inherit") owns a record in its tree; its
// descendants that inherit are filed in that record, the others in the tree's default group.
// The choice of owner is made top-down on entry and re-made for the inheriting part of the
// subtree when a choice changes inside the tree: the subtree first leaves its old group's
// lists (children before parents, so a record is empty before its owner drops it), then
// joins the new one.
//
// Whether a thread may touch a node directly is decided from one thread-local pointer, the
// group owner the thread is processing for the tree, and the thread's safe-for-nodes mark:
// a worker running a group may touch that group's nodes; any other thread may touch nodes
// outside a tree, and the main thread (which carries the mark) every node when it runs no
// group. Everything else is queued on the target's group and runs on that group's thread.

#include "scene/main/node.h"

#include "core/os/thread.h"
#include "core/os/thread_safe.h"
#include "scene/main/scene_tree.h"

namespace {
thread_local Node *node_current_process_thread_group = nullptr;
} // namespace

Node *Node::get_current_process_thread_group() {
	return node_current_process_thread_group;
}

void Node::_set_current_process_thread_group(Node *p_owner) {
	node_current_process_thread_group = p_owner;
}

bool Node::_is_caller_in_thread_group() const {
	const Node *current = node_current_process_thread_group;
	if (current != nullptr) {
		return data.process_thread_group_owner == current;
	}
	return !data.inside_tree || is_current_thread_safe_for_nodes();
}

void Node::_create_own_process_group() {
	ERR_FAIL_NULL(data.tree);
	data.tree->_add_process_group(this);
}

void Node::_drop_own_process_group() {
	ERR_FAIL_NULL(data.tree);
	data.tree->_remove_process_group(this);
}

void Node::_leave_tree_from_process_thread_group() {
	for (const auto &E : data.child_map) {
		if (E.value->data.process_thread_group == PROCESS_THREAD_GROUP_INHERIT) {
			E.value->_leave_tree_from_process_thread_group();
		}
	}
	if (_any_processing()) {
		_leave_process_group();
	}
}

void Node::_assign_process_thread_group(Node *p_owner) {
	data.process_thread_group_owner = p_owner;
	data.process_group = p_owner != nullptr ? p_owner->data.process_group : data.tree->get_default_process_group();
	if (_any_processing()) {
		_join_process_group();
	}
	for (const auto &E : data.child_map) {
		if (E.value->data.process_thread_group == PROCESS_THREAD_GROUP_INHERIT) {
			E.value->_assign_process_thread_group(p_owner);
		}
	}
}

void Node::set_process_thread_group(ProcessThreadGroup p_mode) {
	ERR_FAIL_COND_MSG(data.inside_tree && !Thread::is_main_thread(), "Changing the process thread group can only be done from the main thread. Use call_deferred(\"set_process_thread_group\",mode).");
	ERR_FAIL_INDEX(int(p_mode), int(PROCESS_THREAD_GROUP_SUB_THREAD) + 1);
	if (data.process_thread_group == p_mode) {
		return;
	}
	if (!data.inside_tree) {
		data.process_thread_group = p_mode;
		return;
	}
	_leave_tree_from_process_thread_group();
	if (data.process_thread_group != PROCESS_THREAD_GROUP_INHERIT) {
		_drop_own_process_group();
	}
	data.process_thread_group = p_mode;
	Node *owner = nullptr;
	if (p_mode != PROCESS_THREAD_GROUP_INHERIT) {
		owner = this;
		_create_own_process_group();
	} else if (data.parent != nullptr) {
		owner = data.parent->data.process_thread_group_owner;
	}
	_assign_process_thread_group(owner);
	notify_property_list_changed();
}

void Node::set_process_thread_group_order(int32_t p_order) {
	if (data.process_thread_group_order == p_order) {
		return;
	}
	data.process_thread_group_order = p_order;
	if (data.inside_tree && data.process_thread_group_owner == this) {
		data.tree->_make_process_groups_dirty();
	}
}

void Node::_validate_property(PropertyInfo &p_property) const {
	if (data.process_thread_group == PROCESS_THREAD_GROUP_INHERIT && (p_property.name == "process_thread_group_order" || p_property.name == "process_thread_messages")) {
		p_property.usage = PROPERTY_USAGE_NONE;
	}
}

void Node::call_deferred_thread_groupp(const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error) {
	ERR_FAIL_COND(!is_inside_tree());
	data.process_group->call_queue.push_callp(this, p_method, p_args, p_argcount, p_show_error);
}

void Node::set_deferred_thread_group(const StringName &p_property, const Variant &p_value) {
	ERR_FAIL_COND(!is_inside_tree());
	data.process_group->call_queue.push_set(this, p_property, p_value);
}

void Node::notify_deferred_thread_group(int p_notification) {
	ERR_FAIL_COND(!is_inside_tree());
	data.process_group->call_queue.push_notification(this, p_notification);
}

void Node::call_thread_safep(const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error) {
	if (!_is_caller_in_thread_group()) {
		call_deferred_thread_groupp(p_method, p_args, p_argcount, p_show_error);
		return;
	}
	Callable::CallError error;
	callp(p_method, p_args, p_argcount, error);
	if (p_show_error && error.error != Callable::CallError::CALL_OK) {
		ERR_FAIL_MSG("Error calling method from 'call_threadp': " + Variant::get_call_error_text(this, p_method, p_args, p_argcount, error) + ".");
	}
}

void Node::set_thread_safe(const StringName &p_property, const Variant &p_value) {
	if (!_is_caller_in_thread_group()) {
		set_deferred_thread_group(p_property, p_value);
		return;
	}
	set(p_property, p_value);
}

void Node::notify_thread_safe(int p_notification) {
	if (!_is_caller_in_thread_group()) {
		notify_deferred_thread_group(p_notification);
		return;
	}
	notification(p_notification);
}

namespace {
// The method name of a vararg call: its first argument, a String or StringName.
bool node_vararg_method(const Variant **p_args, int32_t p_argcount, Callable::CallError &r_error, StringName &r_method) {
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return false;
	}
	if (p_args[0]->get_type() != Variant::STRING && p_args[0]->get_type() != Variant::STRING_NAME) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::STRING_NAME;
		return false;
	}
	r_error.error = Callable::CallError::CALL_OK;
	r_method = *p_args[0];
	return true;
}
} // namespace

Variant Node::_call_deferred_thread_group_bind(const Variant **p_args, int32_t p_argcount, Callable::CallError &r_error) {
	StringName method;
	if (node_vararg_method(p_args, p_argcount, r_error, method)) {
		call_deferred_thread_groupp(method, p_args + 1, p_argcount - 1, true);
	}
	return Variant();
}

Variant Node::_call_thread_safe_bind(const Variant **p_args, int32_t p_argcount, Callable::CallError &r_error) {
	StringName method;
	if (node_vararg_method(p_args, p_argcount, r_error, method)) {
		call_thread_safep(method, p_args + 1, p_argcount - 1, true);
	}
	return Variant();
}
