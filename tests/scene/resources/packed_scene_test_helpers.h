/*
 * Supplies both ends of a packing test: PackTestNode holds state that could get lost, and
 * describe_tree reads it back through the same getters that its properties are bound to. A test
 * can build a tree, hand it to pack_tree and compare the description of the original with that of
 * a tree made from the scene. The fixture registers the node and resource classes first, since a
 * scene refers to classes by name. Paths in a description are relative, so trees that sit in
 * different places can still read alike.
 */
#pragma once
// Helpers of the packed scene tests: a node class with stored properties of every kind that
// packing treats apart (a number, a node reference, a resource, an array), a signal and two
// receivers that log their calls; a fixture that registers it; and a one-string description
// of a tree, so that two trees compare in one assertion with a readable difference.

#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/variant/array.h"
#include "scene/main/instance_placeholder.h"
#include "scene/resources/packed_scene.h"
#include "tests/scene/main/node_test_helpers.h"

#include <string>

class PackTestNode : public Node {
	VXCLASS(PackTestNode, Node);

	int64_t health = 1;
	// Held as an id and looked up on each get_target, so a target that has been freed reads as
	// null instead of leaving a dangling pointer.
	ObjectID target;
	Ref<Resource> data;
	Array items;
	Array friends = TypedArray<Node>();																						 // Exported as an array of nodes.
	Dictionary scores = Dictionary(Dictionary(), Variant::OBJECT, "Node", Variant(), Variant::INT, StringName(), Variant()); // Node to int.

protected:
	// Properties refer to their setters and getters by string, so the methods are bound first and
	// a renamed method has to be changed in both places.
	static void _bind_methods() {
		const StringName cls = get_class_static();
		ClassDB::bind_method("set_health", &PackTestNode::set_health);
		ClassDB::bind_method("get_health", &PackTestNode::get_health);
		ClassDB::bind_method("set_target", &PackTestNode::set_target);
		ClassDB::bind_method("get_target", &PackTestNode::get_target);
		ClassDB::bind_method("set_data", &PackTestNode::set_data);
		ClassDB::bind_method("get_data", &PackTestNode::get_data);
		ClassDB::bind_method("set_items", &PackTestNode::set_items);
		ClassDB::bind_method("get_items", &PackTestNode::get_items);
		ClassDB::bind_method("set_friends", &PackTestNode::set_friends);
		ClassDB::bind_method("get_friends", &PackTestNode::get_friends);
		ClassDB::bind_method("set_scores", &PackTestNode::set_scores);
		ClassDB::bind_method("get_scores", &PackTestNode::get_scores);
		ClassDB::bind_method("on_hit", &PackTestNode::on_hit);
		ClassDB::bind_method("on_plain", &PackTestNode::on_plain);
		ClassDB::add_property(cls, PropertyInfo(Variant::INT, "health"), "set_health", "get_health");
		ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "target", PROPERTY_HINT_NODE_TYPE, "Node"), "set_target", "get_target");
		ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "data", PROPERTY_HINT_RESOURCE_TYPE, "Resource"), "set_data", "get_data");
		ClassDB::add_property(cls, PropertyInfo(Variant::ARRAY, "items"), "set_items", "get_items");
		ClassDB::add_property(cls, PropertyInfo(Variant::ARRAY, "friends", PROPERTY_HINT_TYPE_STRING, "24/34:Node"), "set_friends", "get_friends");
		ClassDB::add_property(cls, PropertyInfo(Variant::DICTIONARY, "scores", PROPERTY_HINT_TYPE_STRING, "24/34:Node;2:int"), "set_scores", "get_scores");
		// The signal carries one argument, which fits neither receiver as it is: a connection to
		// on_hit has to bind two more, and one to on_plain has to unbind the one. Emitting 5 with
		// 1 and 2 bound adds "hit(5,1,2) " to calls.
		ClassDB::add_signal(cls, MethodInfo("hit", PropertyInfo(Variant::INT, "amount")));
	}

public:
	String calls; // One entry per receiver call: "hit(args) " or "plain ".

	void set_health(int64_t p_health) { health = p_health; }
	int64_t get_health() const { return health; }
	void set_target(Node *p_target) { target = p_target != nullptr ? p_target->get_instance_id() : ObjectID(); }
	Node *get_target() const { return Object::cast_to<Node>(ObjectDB::get_instance(target)); }
	void set_data(const Ref<Resource> &p_data) { data = p_data; }
	Ref<Resource> get_data() const { return data; }
	void set_items(const Array &p_items) { items = p_items; }
	Array get_items() const { return items; }
	void set_friends(const Array &p_friends) { friends = p_friends; }
	Array get_friends() const { return friends; }
	void set_scores(const Dictionary &p_scores) { scores = p_scores; }
	Dictionary get_scores() const { return scores; }
	void on_hit(const Variant &p_a, const Variant &p_b, const Variant &p_c) {
		calls += "hit(" + String(p_a) + "," + String(p_b) + "," + String(p_c) + ") ";
	}
	void on_plain() { calls += "plain "; }
};

// A resource class that the loaders can create (Resource itself is not registered here).
class PackTestResource : public Resource {
	VXCLASS(PackTestResource, Resource);
};

class PackedSceneTest : public NodeTreeTest {
protected:
	void SetUp() override {
		NodeTreeTest::SetUp();
		ClassDB::register_class<PackTestNode>();
		ClassDB::register_class<PackTestResource>();
		// Comes after the base setup and the class registrations, so the hooks are in place before
		// a test body packs anything.
		PackedScene::install_scene_hooks();
	}
};

// A new resource with a name, optionally local to the scene.
inline Ref<Resource> make_named_resource(const String &p_name, bool p_local = false) {
	Ref<Resource> res = memnew(PackTestResource);
	res->set_name(p_name);
	res->set_local_to_scene(p_local);
	return res;
}

// A failed pack is reported but does not stop the test, because EXPECT_EQ is not fatal; the scene
// is returned either way. With an empty p_path no path is set on it.
inline Ref<PackedScene> pack_tree(Node *p_root, const String &p_path = String()) {
	Ref<PackedScene> scene;
	scene.instantiate();
	EXPECT_EQ(scene->pack(p_root), OK);
	if (!p_path.is_empty()) {
		scene->set_path(p_path, true);
	}
	return scene;
}

inline std::string utf8(const String &p_text) {
	// The copy is needed because the buffer behind get_data() belongs to a temporary that is gone
	// once this statement ends.
	return std::string(p_text.utf8().get_data());
}

// Every node below and including p_root, one line each: path, class, owner, scene file,
// persistent groups, the test node's properties and every persistent connection going out.
inline std::string describe_tree(Node *p_root) {
	std::string out;
	List<Node *> pending;
	pending.push_back(p_root);
	// Taking from the front and adding children at the back walks the tree level by level: a root
	// with children A and B, where A has a child C, is listed as root, A, B, C. Sibling order
	// shows in the result, so a reordered tree compares as different.
	while (!pending.is_empty()) {
		Node *n = pending.front()->get();
		pending.pop_front();
		String line = String(p_root->get_path_to(n)) + " " + n->get_class();
		// A node without an owner prints "-", which keeps it apart from one owned by the root.
		line += " owner=" + (n->get_owner() != nullptr ? String(p_root->get_path_to(n->get_owner())) : String("-"));
		line += " file=" + n->get_scene_file_path();
		List<Node::GroupInfo> groups;
		n->get_groups(&groups);
		for (const Node::GroupInfo &g : groups) {
			if (g.persistent) {
				line += " group=" + String(g.name);
			}
		}
		if (const PackTestNode *t = Object::cast_to<PackTestNode>(n)) {
			line += " health=" + String::num_int64(t->get_health());
			// This path starts at the node itself, not at p_root as the owner's does. The friends
			// and score keys below are written the same way.
			line += " target=" + (t->get_target() != nullptr ? String(n->get_path_to(t->get_target())) : String("-"));
			// A built-in resource prints "@built-in" in place of its path, so two copies with
			// different built-in paths read the same; an external one prints the path itself.
			line += " data=" + (t->get_data().is_valid() ? t->get_data()->get_name() + (t->get_data()->is_built_in() ? String("@built-in") : "@" + t->get_data()->get_path()) : String("-"));
			// Only the length is written, so a test that cares about the contents of items has to
			// check them separately.
			line += " items=" + String::num_int64(t->get_items().size());
			const Array friends = t->get_friends();
			// The element type number comes before the entries, so an array that kept its nodes
			// but lost its type still shows up as a difference.
			line += " friends=" + String::num_int64(friends.get_typed_builtin());
			for (int32_t i = 0; i < friends.size(); i++) {
				// An entry whose object no longer exists, or is not a node, prints "null" and
				// keeps its place in the list.
				const Node *f = Object::cast_to<Node>(friends[i].get_live_object());
				line += "," + (f != nullptr ? String(n->get_path_to(f)) : String("null"));
			}
		}
		if (const PackTestNode *t = Object::cast_to<PackTestNode>(n)) {
			const Dictionary scores = t->get_scores();
			const Array keys = scores.keys();
			for (int32_t i = 0; i < keys.size(); i++) {
				const Node *k = Object::cast_to<Node>(keys[i].get_live_object());
				// Pairs are written in the order keys() returns them, so the same scores in
				// another order give a different line.
				line += " score=" + (k != nullptr ? String(n->get_path_to(k)) : String("?")) + ":" + String(scores[keys[i]]);
			}
		}
		List<MethodInfo> signals;
		n->get_signal_list(&signals);
		for (const MethodInfo &s : signals) {
			List<Object::Connection> conns;
			n->get_signal_connection_list(s.name, &conns);
			for (const Object::Connection &c : conns) {
				if (!(c.flags & Object::CONNECT_PERSIST)) {
					continue;
				}
				Node *to = Object::cast_to<Node>(c.callable.get_object());
				// Bit 16 is cleared before printing, so connections that differ only there compare
				// as equal: flags of 18 and of 2 both print 2. A receiver that is not a node
				// prints "?".
				line += " conn=" + String(s.name) + "->" + (to != nullptr ? String(p_root->get_path_to(to)) : String("?")) + "." + String(c.callable.get_method()) + " flags=" + String::num_int64(c.flags & ~16) + " bound=" + String::num_int64(c.callable.get_bound_arguments_count()) + " unbound=" + String::num_int64(c.callable.get_unbound_arguments_count());
			}
		}
		out += utf8(line) + "\n";
		// The true argument brings in internal children as well, and the same value has to go to
		// get_child so that the indices match the count.
		for (int32_t i = 0; i < n->get_child_count(true); i++) {
			pending.push_back(n->get_child(i, true));
		}
	}
	return out;
}
