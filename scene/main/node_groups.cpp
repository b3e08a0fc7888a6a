// Node: group memberships.
//
// A node keeps its memberships whether or not it is in a tree; inside one, each membership
// points at the tree's record of the group, which lists the group's nodes. Entering and
// leaving a tree registers and unregisters the memberships in the node's own order.

#include "scene/main/node.h"

#include "scene/main/scene_tree.h"

void Node::add_to_group(const StringName &p_identifier, bool p_persistent) {
	ERR_FAIL_COND(!p_identifier.operator String().length());
	if (data.grouped.has(p_identifier)) {
		return;
	}
	GroupData group_data;
	group_data.persistent = p_persistent;
	// The record's address is stable: the tree keeps the slot field in it current.
	GroupData &stored = data.grouped.insert(p_identifier, group_data)->value;
	if (data.tree != nullptr) {
		stored.group = data.tree->add_to_group(p_identifier, this, &stored.slot);
	}
}

void Node::remove_from_group(const StringName &p_identifier) {
	GroupData *group_data = data.grouped.getptr(p_identifier);
	if (group_data == nullptr) {
		return;
	}
	if (data.tree != nullptr) {
		data.tree->remove_from_group(p_identifier, this, &group_data->slot);
	}
	data.grouped.erase(p_identifier);
}

void Node::get_groups(List<GroupInfo> *r_groups) const {
	ERR_FAIL_NULL(r_groups);
	for (const auto &E : data.grouped) {
		GroupInfo info;
		info.name = E.key;
		info.persistent = E.value.persistent;
		r_groups->push_back(info);
	}
}

TypedArray<StringName> Node::_get_groups_bind() const {
	TypedArray<StringName> groups;
	for (const auto &E : data.grouped) {
		groups.push_back(E.key);
	}
	return groups;
}

void Node::_register_groups_with_tree() {
	for (auto &E : data.grouped) {
		E.value.group = data.tree->add_to_group(E.key, this, &E.value.slot);
	}
}

void Node::_unregister_groups_from_tree() {
	for (auto &E : data.grouped) {
		if (data.tree != nullptr) {
			data.tree->remove_from_group(E.key, this, &E.value.slot);
		}
		E.value.group = nullptr;
	}
}

void Node::_mark_groups_changed() {
	for (auto &E : data.grouped) {
		if (E.value.group != nullptr) {
			E.value.group->changed = true;
		}
	}
	for (const auto &E : data.child_map) {
		E.value->_mark_groups_changed();
	}
}
