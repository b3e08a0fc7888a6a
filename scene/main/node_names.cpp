// Node: names, owners and unique names.
//
// A child's name is unique among its siblings. A clash or an empty name gets a machine-style
// name "@Class@N" from one atomic counter: one increment and no lookup, since '@' cannot
// appear in a name set through set_name. Readable names ("Sprite2", "Sprite3") are made only
// on request, because finding a free one may try several candidates.

#include "scene/main/node.h"

#include "core/config/project_settings.h"
#include "core/os/thread.h"
#include "core/string/char_utils.h"
#include "core/variant/vformat.h"
#include "scene/main/scene_tree.h"

namespace {
// Adds one to a string of decimal digits: "9" gives "10", "099" gives "100".
String increment_digit_string(const String &p_digits) {
	String result = p_digits;
	bool carry = true;
	// Works from the last digit to the left and stops at the first one that is not 9: "129"
	// becomes "130" and the 1 is left alone. The number stays text, so its length has no integer
	// limit.
	for (int64_t i = int64_t(result.length()) - 1; i >= 0 && carry; i--) {
		if (result[i] == '9') {
			result.set(i, '0');
		} else {
			result.set(i, result[i] + 1);
			carry = false;
		}
	}
	// A carry is left only if each digit was 9: "99" has become "00" and now gets its leading 1.
	if (carry) {
		result = "1" + result;
	}
	return result;
}

String node_name_separator() {
	// Stays 0, meaning no separator, if there are no project settings or the entry is not set.
	int32_t setting = 0;
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings != nullptr && settings->has_setting("editor/naming/node_name_num_separator")) {
		setting = settings->get_setting_with_override("editor/naming/node_name_num_separator");
	}
	switch (setting) {
		case 0:
			return String();
		case 1:
			return " ";
		case 2:
			return "_";
		case 3:
			return "-";
		// A value outside the known range gives a space, not the empty separator of the unset
		// case.
		default:
			return " ";
	}
}
} // namespace

Node *Node::_lookup_child_by_name(const StringName &p_name) const {
	Node *const *child = data.child_map.getptr(p_name);
	return child != nullptr ? *child : nullptr;
}

// Settles the child's name against this node's map but does not touch the map; the callers insert
// or rekey. On request it makes a readable name, otherwise it keeps a free name and replaces an
// empty or taken one with a generated name.
void Node::_validate_child_name(Node *p_child, bool p_force_human_readable) {
	if (p_force_human_readable) {
		String name = p_child->data.name;
		_make_readable_child_name(p_child, name);
		p_child->data.name = name;
		return;
	}
	if (p_child->data.name != StringName()) {
		Node *const *holder = data.child_map.getptr(p_child->data.name);
		if (holder == nullptr || *holder == p_child) {
			return;
		}
	}
	// The counter's value after the increment, taken in one step so that nodes named on
	// several threads at once get distinct numbers. 0: never reset, or wrapped around.
	const uint32_t number = node_hrcr_count.refval();
	// The name is left as it was, empty or taken, and add_child then refuses the child.
	if (number == 0) {
		ERR_PRINT("Condition \"!node_hrcr_count.ref()\" is true.");
		return;
	}
	p_child->data.name = "@" + p_child->get_class() + "@" + uitos(number);
}

void Node::_make_readable_child_name(Node *p_child, String &r_name) const {
	if (r_name.is_empty()) {
		r_name = p_child->get_class();
	}
	// A name held by the child itself counts as free, which matters when set_name checks a node
	// that is already in the map.
	Node *const *holder = data.child_map.getptr(r_name);
	if (holder == nullptr || *holder == p_child) {
		return;
	}

	// Splits off the trailing digits so that counting goes on from them: "Sprite2" gives "Sprite"
	// and "2", and if taken leads to "Sprite3", not "Sprite22".
	int64_t digits_from = r_name.length();
	while (digits_from > 0 && is_digit(r_name[digits_from - 1])) {
		digits_from--;
	}
	String number = r_name.substr(digits_from);
	String base = r_name.substr(0, digits_from);

	const String separator = node_name_separator();
	// Digits count as a number only after the configured separator. With a space as separator,
	// "Sprite2" is kept whole and the next candidate is "Sprite2 2".
	if (number.is_empty() || !base.ends_with(separator)) {
		base = r_name;
		number = String();
	}

	// The first round tries the original name, which is known to be taken, so its real work is to
	// start or raise the number. The map is finite and each later candidate is new, so the loop
	// ends.
	while (true) {
		const String candidate = base + number;
		Node *const *taken = data.child_map.getptr(candidate);
		if (taken == nullptr || *taken == p_child) {
			r_name = candidate;
			return;
		}
		if (number.is_empty()) {
			number = "2";
			base += separator;
		} else {
			number = increment_digit_string(number);
		}
	}
}

void Node::set_name(const String &p_name) {
	ERR_FAIL_COND_MSG(data.inside_tree && !Thread::is_main_thread(), "Changing the name to nodes inside the SceneTree is only allowed from the main thread. Use `set_name.call_deferred(new_name)`.");
	const String name = p_name.validate_node_name();
	ERR_FAIL_COND(name.is_empty());

	// The unique-name key is built from the current name, so the claim must be dropped before the
	// name changes and made again afterwards.
	if (data.unique_name_in_owner && data.owner != nullptr) {
		_release_unique_name_in_owner();
	}
	const StringName old_name = data.name;
	data.name = name;

	if (data.parent != nullptr) {
		// This node is still in the map under its old name. A clash with a sibling gives a
		// readable name, so data.name may differ from the one asked for.
		data.parent->_validate_child_name(this, true);
		// Moves the map entry to the final name; otherwise remove_child and path lookups would
		// miss the node.
		const bool success = data.parent->data.child_map.replace_key(old_name, data.name);
		ERR_FAIL_COND_MSG(!success, "Renaming child in hashtable failed, this is a bug.");
	}

	if (data.unique_name_in_owner && data.owner != nullptr) {
		_acquire_unique_name_in_owner();
	}

	// Descendants are told too, because this node's name is part of their absolute paths.
	_propagate_path_renamed();

	if (data.inside_tree) {
		_emit_signal_guarded("renamed");
		data.notifying++;
		data.tree->_notify_node_renamed(this);
		data.notifying--;
		data.tree->_notify_tree_changed();
	}
}

void Node::_propagate_path_renamed() {
	_send_notification(NOTIFICATION_PATH_RENAMED);
	// The count protects the map while the loop walks it. This node's own handler has already run,
	// outside that protection.
	data.blocked++;
	for (const auto &E : data.child_map) {
		E.value->_propagate_path_renamed();
	}
	data.blocked--;
}

void Node::set_owner(Node *p_owner) {
	// The old owner is dropped before the new one is checked, so a refused call leaves the node
	// with no owner.
	if (data.owner != nullptr) {
		_clean_up_owner();
	}
	ERR_FAIL_COND(p_owner == this);
	if (p_owner == nullptr) {
		return;
	}
	bool owner_valid = false;
	// The walk starts at the parent and must meet the new owner on the way to the root.
	for (Node *walk = data.parent; walk != nullptr; walk = walk->data.parent) {
		if (walk == p_owner) {
			owner_valid = true;
			break;
		}
	}
	ERR_FAIL_COND_MSG(!owner_valid, "Invalid owner. Owner must be an ancestor in the tree.");

	_set_owner_nocheck(p_owner);
	if (data.unique_name_in_owner) {
		_acquire_unique_name_in_owner();
	}
}

void Node::_set_owner_nocheck(Node *p_owner) {
	if (data.owner == p_owner) {
		return;
	}
	// A node sits in one owner's list at a time, so the previous owner must be cleaned up first.
	ERR_FAIL_COND(data.owner);
	data.owner = p_owner;
	// The list entry is kept so that _clean_up_owner can unlink the node without searching the
	// list.
	data.owner_list_entry = p_owner->data.owned_nodes.push_back(this);
	owner_changed_notify();
}

void Node::_clean_up_owner() {
	ERR_FAIL_NULL(data.owner);
	// The claim is released while the owner is still known. The flag stays set, so a later
	// set_owner claims the name again.
	if (data.unique_name_in_owner) {
		_release_unique_name_in_owner();
	}
	data.owner->data.owned_nodes.erase(data.owner_list_entry);
	data.owner = nullptr;
	data.owner_list_entry = nullptr;
}

void Node::set_unique_name_in_owner(bool p_enabled) {
	if (data.unique_name_in_owner == p_enabled) {
		return;
	}
	if (data.unique_name_in_owner && data.owner != nullptr) {
		_release_unique_name_in_owner();
	}
	data.unique_name_in_owner = p_enabled;
	// Without an owner just the flag is stored, and set_owner makes the claim later. With one, a
	// name clash can turn the flag off again.
	if (data.unique_name_in_owner && data.owner != nullptr) {
		_acquire_unique_name_in_owner();
	}
}

void Node::_release_unique_name_in_owner() {
	ERR_FAIL_NULL(data.owner);
	const StringName key = "%" + String(data.name);
	Node **holder = data.owner->data.unique_name_map.getptr(key);
	// The entry is erased only if it points to this node, so another node's claim to the same name
	// survives.
	if (holder != nullptr && *holder == this) {
		data.owner->data.unique_name_map.erase(key);
	}
}

void Node::_acquire_unique_name_in_owner() {
	ERR_FAIL_NULL(data.owner);
	const StringName key = "%" + String(data.name);
	Node **holder = data.owner->data.unique_name_map.getptr(key);
	// The first holder keeps the name. This node gives up its flag, so it does not count as unique
	// without an entry in the map.
	if (holder != nullptr && *holder != this) {
		const String which = is_inside_tree() ? String((*holder)->get_path()) : String((*holder)->get_name());
		WARN_PRINT(vformat("Setting node name '%s' to be unique within scene for '%s', but it's already claimed by '%s'.\n'%s' is no longer set as having a unique name.", get_name(), is_inside_tree() ? String(data.owner->get_path()) : String(data.owner->get_name()), which, get_name()));
		data.unique_name_in_owner = false;
		return;
	}
	data.owner->data.unique_name_map.insert(key, this);
}

void Node::set_editable_instance(Node *p_node, bool p_editable) {
	ERR_FAIL_NULL(p_node);
	ERR_FAIL_COND(!is_ancestor_of(p_node));
	if (!p_editable) {
		data.display_folded = false;
	}
	// The flag is stored on p_node itself, so each ancestor that asks about that node reads the
	// same value.
	p_node->data.editable_instance = p_editable;
}

bool Node::is_editable_instance(const Node *p_node) const {
	if (p_node == nullptr) {
		return false;
	}
	ERR_FAIL_COND_V(!is_ancestor_of(p_node), false);
	return p_node->data.editable_instance;
}
