// Node's script interface: signals now; methods, properties and constants join it as the
// operations behind them are built.

#include "core/object/class_db.h"
#include "scene/main/node.h"

void Node::_bind_methods() {
	const StringName node_class = get_class_static();
	ClassDB::add_signal(node_class, MethodInfo("ready"));
	ClassDB::add_signal(node_class, MethodInfo("renamed"));
	ClassDB::add_signal(node_class, MethodInfo("tree_entered"));
	ClassDB::add_signal(node_class, MethodInfo("tree_exiting"));
	ClassDB::add_signal(node_class, MethodInfo("tree_exited"));
	ClassDB::add_signal(node_class, MethodInfo("child_entered_tree", PropertyInfo(Variant::OBJECT, "node", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT, "Node")));
	ClassDB::add_signal(node_class, MethodInfo("child_exiting_tree", PropertyInfo(Variant::OBJECT, "node", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT, "Node")));
	ClassDB::add_signal(node_class, MethodInfo("child_order_changed"));
	ClassDB::add_signal(node_class, MethodInfo("replacing_by", PropertyInfo(Variant::OBJECT, "node", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT, "Node")));
	ClassDB::add_signal(node_class, MethodInfo("editor_description_changed", PropertyInfo(Variant::OBJECT, "node", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT, "Node")));
	ClassDB::add_signal(node_class, MethodInfo("editor_state_changed"));
}
