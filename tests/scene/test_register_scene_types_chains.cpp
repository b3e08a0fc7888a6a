// What the class macro gives a scene class: its class levels' property lists, property
// writes, reads, validation and reverts, notifications in both orders, binding functions and
// identity, on a three-level hierarchy below Node. The middle level declares no hooks, so
// the walks must pass it without running the base's hooks a second time.

#include "core/object/class_db.h"
#include "core/os/thread_safe.h"
#include "scene/3d/node_3d.h"
#include "scene/main/node.h"
#include "scene/register_scene_types.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> chain_log;
int chain_base_legacy_binds = 0;
int chain_leaf_legacy_binds = 0;

constexpr int CHAIN_NOTIFICATION = 9001; // Not one that Node handles.

class ChainBase : public Node {
	VXCLASS(ChainBase, Node);

	int32_t tagged = 0;

protected:
	static void _bind_methods() {
		ClassDB::bind_method("set_tagged", &ChainBase::set_tagged);
		ClassDB::bind_method("get_tagged", &ChainBase::get_tagged);
		ClassDB::add_property("ChainBase", PropertyInfo(Variant::INT, "tagged"), "set_tagged", "get_tagged");
	}
	static void _bind_legacy_methods() { chain_base_legacy_binds++; }

	void _notification(int p_what) {
		if (p_what == CHAIN_NOTIFICATION) {
			chain_log.push_back("base");
		}
	}
	bool _set(const StringName &p_name, const Variant &) {
		chain_log.push_back("base.set " + text(p_name));
		return p_name == "shared" || p_name == "base_only";
	}
	bool _get(const StringName &p_name, Variant &r_value) const {
		chain_log.push_back("base.get " + text(p_name));
		if (p_name == "shared" || p_name == "base_only") {
			r_value = "base";
			return true;
		}
		return false;
	}
	void _get_property_list(List<PropertyInfo> *p_list) const { p_list->push_back(PropertyInfo(Variant::INT, "base_extra")); }
	void _validate_property(PropertyInfo &p_property) const {
		if (p_property.name == "tagged") {
			p_property.hint_string += "B";
		}
	}
	bool _property_can_revert(const StringName &p_name) const { return p_name == "shared"; }
	bool _property_get_revert(const StringName &p_name, Variant &r_value) const {
		if (p_name == "shared") {
			r_value = "base";
			return true;
		}
		return false;
	}

public:
	void set_tagged(int32_t p_tagged) { tagged = p_tagged; }
	int32_t get_tagged() const { return tagged; }
};

// Binds a property of its own and nothing else.
class ChainMiddle : public ChainBase {
	VXCLASS(ChainMiddle, ChainBase);

	int32_t middle_value = 0;

protected:
	static void _bind_methods() {
		ClassDB::bind_method("set_middle_value", &ChainMiddle::set_middle_value);
		ClassDB::bind_method("get_middle_value", &ChainMiddle::get_middle_value);
		ClassDB::add_property("ChainMiddle", PropertyInfo(Variant::INT, "middle_value"), "set_middle_value", "get_middle_value");
	}

public:
	void set_middle_value(int32_t p_value) { middle_value = p_value; }
	int32_t get_middle_value() const { return middle_value; }
};

class ChainLeaf : public ChainMiddle {
	VXCLASS(ChainLeaf, ChainMiddle);

protected:
	static void _bind_legacy_methods() { chain_leaf_legacy_binds++; }

	void _notification(int p_what) {
		if (p_what == CHAIN_NOTIFICATION) {
			chain_log.push_back("leaf");
		}
	}
	bool _set(const StringName &p_name, const Variant &) {
		chain_log.push_back("leaf.set " + text(p_name));
		return p_name == "shared";
	}
	bool _get(const StringName &p_name, Variant &r_value) const {
		chain_log.push_back("leaf.get " + text(p_name));
		if (p_name == "shared") {
			r_value = "leaf";
			return true;
		}
		return false;
	}
	void _get_property_list(List<PropertyInfo> *p_list) const { p_list->push_back(PropertyInfo(Variant::INT, "leaf_extra")); }
	void _validate_property(PropertyInfo &p_property) const {
		if (p_property.name == "tagged") {
			p_property.hint_string += "L";
		}
	}
	bool _property_get_revert(const StringName &p_name, Variant &r_value) const {
		if (p_name == "shared") {
			r_value = "leaf";
			return true;
		}
		return false;
	}
};

// The entries of a property list that these tests look at: category entries and the
// hierarchy's own properties (not Node's).
std::vector<std::string> chain_entries(const List<PropertyInfo> &p_list) {
	std::vector<std::string> result;
	for (const PropertyInfo &info : p_list) {
		const std::string name = text(info.name);
		if (info.usage == PROPERTY_USAGE_CATEGORY || name == "tagged" || name == "base_extra" || name == "middle_value" || name == "leaf_extra") {
			result.push_back(name);
		}
	}
	return result;
}

class SceneClassChainsTest : public testing::Test {
protected:
	ChainLeaf *leaf = nullptr;

	void SetUp() override {
		set_current_thread_safe_for_nodes(true);
		register_scene_types();
		leaf = memnew(ChainLeaf);
		chain_log.clear();
	}
	void TearDown() override {
		memdelete(leaf);
		unregister_scene_types();
	}
};

} // namespace

TEST_F(SceneClassChainsTest, PropertyListHasOneBlockPerLevel) {
	List<PropertyInfo> list;
	leaf->get_property_list(&list);
	EXPECT_EQ(chain_entries(list), (std::vector<std::string>{ "Node", "ChainBase", "tagged", "base_extra", "ChainMiddle", "middle_value", "ChainLeaf", "leaf_extra" }));
	EXPECT_EQ(text(list.front()->get().name), "Node"); // Object's level opens no block.

	List<PropertyInfo> reversed;
	leaf->get_property_list(&reversed, true);
	EXPECT_EQ(chain_entries(reversed), (std::vector<std::string>{ "ChainLeaf", "leaf_extra", "ChainMiddle", "middle_value", "ChainBase", "tagged", "base_extra", "Node" }));
	EXPECT_EQ(text(reversed.front()->get().name), "ChainLeaf");

	for (const PropertyInfo &info : list) {
		if (info.name == "ChainMiddle") {
			EXPECT_EQ(info.type, Variant::NIL);
			EXPECT_EQ(info.hint, PROPERTY_HINT_NONE);
			EXPECT_EQ(text(info.hint_string), "ChainMiddle");
			EXPECT_TRUE(info.class_name.is_empty());
		}
		// A registered property has passed every level's validation, base first; the
		// hooks' additions pass none.
		if (info.name == "tagged") {
			EXPECT_EQ(text(info.hint_string), "BL");
		}
	}
}

TEST_F(SceneClassChainsTest, NotificationsReachEachOwnHandlerOnceInBothOrders) {
	leaf->notification(CHAIN_NOTIFICATION);
	EXPECT_EQ(chain_log, (std::vector<std::string>{ "base", "leaf" }));
	chain_log.clear();
	leaf->notification(CHAIN_NOTIFICATION, true);
	EXPECT_EQ(chain_log, (std::vector<std::string>{ "leaf", "base" }));

	// The middle level inherits the base's handler and does not run it again.
	ChainMiddle *middle = memnew(ChainMiddle);
	chain_log.clear();
	middle->notification(CHAIN_NOTIFICATION);
	EXPECT_EQ(chain_log, (std::vector<std::string>{ "base" }));
	memdelete(middle);
}

TEST_F(SceneClassChainsTest, WritesGoDownAndReadsGoUp) {
	struct AccessCase {
		const char *name;
		bool write;
		bool handled;
		const char *value; // What a read answers.
		std::vector<std::string> log;
	};
	const AccessCase cases[] = {
		// Both levels take "shared": a write goes to the topmost, a read comes from the lowest.
		{ "shared", true, true, "", { "base.set shared" } },
		{ "shared", false, true, "leaf", { "leaf.get shared" } },
		// Only the base takes it: the leaf is asked first on a read, once.
		{ "base_only", true, true, "", { "base.set base_only" } },
		{ "base_only", false, true, "base", { "leaf.get base_only", "base.get base_only" } },
		// Nobody takes it: every own hook is asked once, the middle level never.
		{ "nobody", true, false, "", { "base.set nobody", "leaf.set nobody" } },
		{ "nobody", false, false, "", { "leaf.get nobody", "base.get nobody" } },
	};
	for (const AccessCase &c : cases) {
		chain_log.clear();
		bool valid = false;
		if (c.write) {
			leaf->set(c.name, 1, &valid);
		} else {
			const Variant value = leaf->get(c.name, &valid);
			if (c.handled) {
				EXPECT_EQ(value, Variant(c.value)) << c.name;
			} else {
				EXPECT_EQ(value.get_type(), Variant::NIL) << c.name;
			}
		}
		EXPECT_EQ(valid, c.handled) << c.name << (c.write ? " write" : " read");
		EXPECT_EQ(chain_log, c.log) << c.name << (c.write ? " write" : " read");
	}

	// Reverts ask the most derived level first.
	EXPECT_TRUE(leaf->property_can_revert("shared"));
	EXPECT_EQ(leaf->property_get_revert("shared"), Variant("leaf"));
	EXPECT_FALSE(leaf->property_can_revert("nobody"));
}

TEST_F(SceneClassChainsTest, InitialisationBindsEachLevelOnce) {
	// Registered again in a fresh class database: each level's own functions run once.
	ClassDB::cleanup();
	chain_base_legacy_binds = 0;
	chain_leaf_legacy_binds = 0;
	ClassDB::register_class<ChainLeaf>();
	EXPECT_EQ(chain_base_legacy_binds, 1);
	EXPECT_EQ(chain_leaf_legacy_binds, 1);
	ChainLeaf::initialize_class();
	ClassDB::register_class<ChainMiddle>();
	EXPECT_EQ(chain_base_legacy_binds, 1);
	EXPECT_EQ(chain_leaf_legacy_binds, 1);

	// Base first, each record under its base's.
	EXPECT_EQ(text(ClassDB::get_parent_class("ChainLeaf")), "ChainMiddle");
	EXPECT_EQ(text(ClassDB::get_parent_class("ChainMiddle")), "ChainBase");
	EXPECT_EQ(text(ClassDB::get_parent_class("ChainBase")), "Node");
	// A base only initialised on the way is neither exposed nor creatable.
	EXPECT_FALSE(ClassDB::is_class_exposed("ChainBase"));
	EXPECT_TRUE(ClassDB::is_abstract("ChainBase"));
	EXPECT_TRUE(ClassDB::has_property("ChainLeaf", "middle_value"));
	EXPECT_FALSE(ClassDB::has_property("ChainLeaf", "middle_value", true));
	register_scene_types(); // As the fixture found it.
}

TEST_F(SceneClassChainsTest, IdentityWalksTheLevels) {
	for (const char *name : { "ChainLeaf", "ChainMiddle", "ChainBase", "Node", "Object" }) {
		EXPECT_TRUE(leaf->is_class(name)) << name;
	}
	for (const char *name : { "chainleaf", "ChainLeaf ", "", "Node3D", "Chain" }) {
		EXPECT_FALSE(leaf->is_class(name)) << name;
	}
	for (void *tag : { ChainLeaf::get_class_ptr_static(), ChainMiddle::get_class_ptr_static(), ChainBase::get_class_ptr_static(), Node::get_class_ptr_static(), Object::get_class_ptr_static() }) {
		EXPECT_TRUE(leaf->is_class_ptr(tag));
	}
	EXPECT_FALSE(leaf->is_class_ptr(Node3D::get_class_ptr_static()));
	EXPECT_FALSE(leaf->is_class_ptr(nullptr));

	const StringName *name = leaf->get_class_name_ptr();
	ChainLeaf *other = memnew(ChainLeaf);
	EXPECT_EQ(other->get_class_name_ptr(), name);
	EXPECT_EQ(text(*name), "ChainLeaf");
	EXPECT_EQ(leaf->get_class_name(), *name);
	memdelete(other);
}
