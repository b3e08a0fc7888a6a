// SceneTree's group operations: calling a method on, notifying or setting a property of every
// member of a group, at once or deferred, forwards or backwards, and the unique deferred calls
// that run at most once per group and method until the next flush.
//
// Each operation walks its own copy of the member list, taken in tree order under the lock,
// and calls the members without the lock: the called code may change the group freely. A
// member that leaves the tree meanwhile is recorded by the removal hook while any operation
// runs, and every running operation skips it (it may be freed by then).

#include "core/variant/typed_array.h"
#include "core/variant/vformat.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"

namespace {
// Lets the argument checks of the script entry points read as what they check.
struct SceneTreeArg {
	const Variant *value;
	bool is_string() const { return value->get_type() == Variant::STRING || value->get_type() == Variant::STRING_NAME; }
	bool is_num() const { return value->get_type() == Variant::INT || value->get_type() == Variant::FLOAT; }
};
struct SceneTreeArgPtr {
	SceneTreeArg arg;
	const SceneTreeArg *operator->() const { return &arg; }
};
struct SceneTreeArgs {
	const Variant **raw;
	SceneTreeArgPtr operator[](int32_t p_index) const { return SceneTreeArgPtr{ SceneTreeArg{ raw[p_index] } }; }
};

CallQueue *scene_tree_deferred_queue() {
	return MessageQueue::get_singleton();
}
} // namespace

bool SceneTree::_copy_group_members(const StringName &p_group, LocalVector<Node *> &r_members) {
	MutexLock mutex_lock(lock);
	SceneTreeGroup *group = group_map.getptr(p_group);
	if (group == nullptr || group->nodes.is_empty()) {
		return false;
	}
	_sort_group(*group);
	group->nodes.get_nodes(r_members);
	return true;
}

void SceneTree::_enter_group_call() {
	MutexLock mutex_lock(lock);
	group_call_depth++;
}

void SceneTree::_leave_group_call() {
	MutexLock mutex_lock(lock);
	group_call_depth--;
	if (group_call_depth == 0) {
		removed_during_group_call.clear();
	}
}

bool SceneTree::_skipped_by_group_call(Node *p_node) const {
	MutexLock mutex_lock(lock);
	return removed_during_group_call.has(p_node);
}

void SceneTree::call_group_flagsp(uint32_t p_flags, const StringName &p_group, const StringName &p_method, const Variant **p_args, int32_t p_argcount) {
	LocalVector<Node *> members;
	{
		MutexLock mutex_lock(lock);
		const SceneTreeGroup *group = group_map.getptr(p_group);
		if (group == nullptr || group->nodes.is_empty()) {
			return;
		}
		if ((p_flags & GROUP_CALL_UNIQUE) && (p_flags & GROUP_CALL_DEFERRED)) {
			ERR_FAIL_COND(ugc_locked);
			for (const UniqueGroupCall &call : unique_calls) {
				if (call.group == p_group && call.method == p_method) {
					return; // The first request and its arguments stand.
				}
			}
			UniqueGroupCall call;
			call.group = p_group;
			call.method = p_method;
			for (int32_t i = 0; i < p_argcount; i++) {
				call.args.push_back(*p_args[i]);
			}
			unique_calls.push_back(call);
			return;
		}
		if (!_copy_group_members(p_group, members)) {
			return;
		}
	}
	_enter_group_call();
	const bool reverse = p_flags & GROUP_CALL_REVERSE;
	for (uint32_t i = 0; i < members.size(); i++) {
		Node *node = members[reverse ? members.size() - 1 - i : i];
		if (_skipped_by_group_call(node)) {
			continue;
		}
		if (p_flags & GROUP_CALL_DEFERRED) {
			CallQueue *queue = scene_tree_deferred_queue();
			if (queue != nullptr) {
				queue->push_callp(node, p_method, p_args, p_argcount);
			}
			continue;
		}
		Callable::CallError error;
		node->callp(p_method, p_args, p_argcount, error);
		if (error.error != Callable::CallError::CALL_OK && error.error != Callable::CallError::CALL_ERROR_INVALID_METHOD) {
			ERR_PRINT(vformat("Error calling group method on node \"%s\": %s.", node->get_name(), Variant::get_callable_error_text(Callable(node, p_method), p_args, p_argcount, error)));
		}
	}
	_leave_group_call();
}

void SceneTree::notify_group_flags(uint32_t p_flags, const StringName &p_group, int32_t p_notification) {
	LocalVector<Node *> members;
	if (!_copy_group_members(p_group, members)) {
		return;
	}
	_enter_group_call();
	const bool reverse = p_flags & GROUP_CALL_REVERSE;
	for (uint32_t i = 0; i < members.size(); i++) {
		Node *node = members[reverse ? members.size() - 1 - i : i];
		if (_skipped_by_group_call(node)) {
			continue;
		}
		if (p_flags & GROUP_CALL_DEFERRED) {
			CallQueue *queue = scene_tree_deferred_queue();
			if (queue != nullptr) {
				queue->push_notification(node->get_instance_id(), p_notification);
			}
		} else {
			node->notification(p_notification, reverse);
		}
	}
	_leave_group_call();
}

void SceneTree::set_group_flags(uint32_t p_flags, const StringName &p_group, const String &p_property, const Variant &p_value) {
	LocalVector<Node *> members;
	if (!_copy_group_members(p_group, members)) {
		return;
	}
	const StringName property = p_property;
	_enter_group_call();
	const bool reverse = p_flags & GROUP_CALL_REVERSE;
	for (uint32_t i = 0; i < members.size(); i++) {
		Node *node = members[reverse ? members.size() - 1 - i : i];
		if (_skipped_by_group_call(node)) {
			continue;
		}
		if (p_flags & GROUP_CALL_DEFERRED) {
			CallQueue *queue = scene_tree_deferred_queue();
			if (queue != nullptr) {
				queue->push_set(node->get_instance_id(), property, p_value);
			}
		} else {
			node->set(property, p_value);
		}
	}
	_leave_group_call();
}

void SceneTree::_flush_unique_group_calls() {
	ugc_locked = true;
	while (!unique_calls.is_empty()) {
		// Taken out first: the call may ask for others, which are refused while locked.
		const UniqueGroupCall call = unique_calls[0];
		unique_calls.remove_at(0);
		LocalVector<const Variant *> args;
		for (int32_t i = 0; i < call.args.size(); i++) {
			args.push_back(&call.args[i]);
		}
		call_group_flagsp(GROUP_CALL_DEFAULT, call.group, call.method, args.is_empty() ? nullptr : args.ptr(), int32_t(args.size()));
	}
	ugc_locked = false;
}

void SceneTree::_call_group_flags(const Variant **p_raw_args, int32_t p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	const SceneTreeArgs p_args{ p_raw_args };
	ERR_FAIL_COND(p_argcount < 3);
	ERR_FAIL_COND(!p_args[0]->is_num());
	ERR_FAIL_COND(!p_args[1]->is_string());
	ERR_FAIL_COND(!p_args[2]->is_string());
	const uint32_t flags = uint32_t(int64_t(*p_raw_args[0]));
	call_group_flagsp(flags, StringName(*p_raw_args[1]), StringName(*p_raw_args[2]), p_argcount > 3 ? p_raw_args + 3 : nullptr, p_argcount - 3);
}

void SceneTree::_call_group(const Variant **p_raw_args, int32_t p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	const SceneTreeArgs p_args{ p_raw_args };
	ERR_FAIL_COND(p_argcount < 2);
	ERR_FAIL_COND(!p_args[0]->is_string());
	ERR_FAIL_COND(!p_args[1]->is_string());
	call_group_flagsp(GROUP_CALL_DEFAULT, StringName(*p_raw_args[0]), StringName(*p_raw_args[1]), p_argcount > 2 ? p_raw_args + 2 : nullptr, p_argcount - 2);
}

TypedArray<Node> SceneTree::_get_nodes_in_group_bind(const StringName &p_group) {
	TypedArray<Node> result;
	LocalVector<Node *> members;
	if (_copy_group_members(p_group, members)) {
		result.resize(int(members.size()));
		for (uint32_t i = 0; i < members.size(); i++) {
			result[int(i)] = members[i];
		}
	}
	return result;
}
