// ShaderGlobalsOverride: which overrides reach the rendering server and when, the hand-over
// of the active role between nodes of one tree, the override properties and their
// descriptions, and the warning of an inactive node. The node talks to a RenderingServerDefault
// over the dummy renderer, whose material storage records the overrides it is given.

#include "scene/main/shader_globals_override.h"

#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/variant/vformat.h"
#include "servers/rendering/dummy/rasterizer_dummy.h"
#include "servers/rendering/rendering_server_default.h"
#include "tests/core/config/project_settings_test_helpers.h"
#include "tests/scene/main/node_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <string>
#include <vector>

namespace {
const char sgo_inactive_warning[] = "ShaderGlobalsOverride is not active because another node of the same type is in the scene.";

// The dummy storage, logging each override it receives as "name=value".
class SgoMaterials : public RendererDummy::MaterialStorage {
public:
	std::vector<std::string> overrides;

	void global_shader_parameter_set_override(const StringName &p_name, const Variant &p_value) override {
		std::string value;
		switch (p_value.get_type()) {
			case Variant::NIL:
				value = "nil";
				break;
			case Variant::OBJECT:
				value = "OBJECT"; // The server refuses objects: never expected.
				break;
			default:
				value = Variant::get_type_name(p_value.get_type()).utf8().get_data() + std::string(":") + String(p_value).utf8().get_data();
				break;
		}
		overrides.push_back(std::string(String(p_name).utf8().get_data()) + "=" + value);
	}
};

// A texture stand-in: a resource whose RID is set by the test.
class SgoTexture : public Resource {
	VXCLASS(SgoTexture, Resource);

public:
	RID rid;
	RID get_rid() const override { return rid; }
};

// The dummy renderer with the recording material storage in place of its own.
class SgoCompositor : public RasterizerDummy {
public:
	SgoMaterials materials;
	static inline SgoCompositor *last = nullptr;

	SgoMaterials *get_material_storage() override { return &materials; }
	static RendererCompositor *create() {
		last = memnew(SgoCompositor);
		return last;
	}
};

class ShaderGlobalsOverrideTest : public NodeTreeTest {
protected:
	WithProjectSettings settings;
	RenderingServerDefault *server = nullptr;
	SgoMaterials *materials = nullptr;

	void SetUp() override {
		NodeTreeTest::SetUp();
		ClassDB::register_class<SgoTexture>();
		RendererCompositor::set_create_func(&SgoCompositor::create, false);
		server = memnew(RenderingServerDefault(false));
		server->init();
		materials = &SgoCompositor::last->materials;
	}
	void TearDown() override {
		NodeTreeTest::TearDown();
		MessageQueue::get_singleton()->flush();
		server->finish();
		memdelete(server);
	}

	// The overrides the storage received since the last call.
	std::vector<std::string> sent() {
		server->sync();
		std::vector<std::string> taken;
		taken.swap(materials->overrides);
		return taken;
	}
	static bool is_active(ShaderGlobalsOverride *p_node) { return p_node->is_in_group("_shader_overrides_group_active_"); }
	static bool warns(ShaderGlobalsOverride *p_node) {
		const PackedStringArray warnings = p_node->get_configuration_warnings();
		return warnings.size() == 1 && warnings[0] == sgo_inactive_warning;
	}
};
} // namespace

TEST_F(ShaderGlobalsOverrideTest, OverridesReachTheServerOnlyWhileTheNodeIsActive) {
	ShaderGlobalsOverride *node = make<ShaderGlobalsOverride>("O");
	// Outside the tree: kept, not sent.
	node->set("params/a", 1.5);
	node->set("params/b", Vector2i(1, 2));
	node->set("params/c", 3);
	node->set("params/c", Variant()); // Has no value any more: sent neither now nor later.
	EXPECT_TRUE(sent().empty());
	EXPECT_TRUE(warns(node));

	// Entering as the only override sends every override with a value, in insertion order.
	root->add_child(node);
	EXPECT_TRUE(is_active(node));
	EXPECT_TRUE(node->is_in_group("_shader_overrides_group_"));
	EXPECT_TRUE(node->get_configuration_warnings().is_empty());
	EXPECT_EQ(sent(), (std::vector<std::string>{ "a=float:1.5", "b=Vector2i:(1, 2)" }));

	// Active: each change goes at once; nil withdraws the override and clears it.
	node->set("params/a", 2.0);
	node->set("params/b", Variant());
	node->set("params/d", true);
	EXPECT_EQ(sent(), (std::vector<std::string>{ "a=float:2.0", "b=nil", "d=bool:true" }));

	// Leaving withdraws only what has a value; the node keeps its overrides.
	root->remove_child(node);
	EXPECT_FALSE(is_active(node));
	EXPECT_FALSE(node->is_in_group("_shader_overrides_group_"));
	EXPECT_EQ(sent(), (std::vector<std::string>{ "a=nil", "d=nil" }));
	EXPECT_EQ(node->get("params/a"), Variant(2.0));
	MessageQueue::get_singleton()->flush();
	node->set("params/a", 4.0);
	EXPECT_TRUE(sent().empty());

	// Re-entering repeats the entry steps.
	root->add_child(node);
	EXPECT_EQ(sent(), (std::vector<std::string>{ "a=float:4.0", "d=bool:true" }));
}

TEST_F(ShaderGlobalsOverrideTest, TheActiveRolePassesToTheNextNodeOneDeferredCallLater) {
	ShaderGlobalsOverride *first = make<ShaderGlobalsOverride>("First");
	ShaderGlobalsOverride *second = make<ShaderGlobalsOverride>("Second");
	ShaderGlobalsOverride *third = make<ShaderGlobalsOverride>("Third");
	first->set("params/x", 1);
	second->set("params/x", 2);
	second->set("params/y", 3);
	third->set("params/x", 9);
	root->add_child(first);
	root->add_child(second);
	root->add_child(third);
	EXPECT_EQ(sent(), (std::vector<std::string>{ "x=int:1" }));
	EXPECT_TRUE(is_active(first));
	EXPECT_FALSE(is_active(second));
	EXPECT_TRUE(warns(second));
	// An inactive node sends nothing when changed.
	second->set("params/y", 4);
	EXPECT_TRUE(sent().empty());

	// An inactive node leaving still asks the rest; the active one keeps its role.
	root->remove_child(third);
	EXPECT_TRUE(sent().empty());
	MessageQueue::get_singleton()->flush();
	EXPECT_TRUE(sent().empty());
	EXPECT_TRUE(is_active(first));
	EXPECT_FALSE(is_active(second));

	// The active node leaving: withdrawn at once, taken over at the next flush.
	root->remove_child(first);
	EXPECT_EQ(sent(), (std::vector<std::string>{ "x=nil" }));
	EXPECT_FALSE(is_active(second));
	MessageQueue::get_singleton()->flush();
	EXPECT_TRUE(is_active(second));
	EXPECT_FALSE(warns(second));
	EXPECT_EQ(sent(), (std::vector<std::string>{ "x=int:2", "y=int:4" }));

	// Coming back, the former active node waits behind the new one.
	root->add_child(first);
	EXPECT_FALSE(is_active(first));
	EXPECT_TRUE(sent().empty());
	memdelete(third);
}

TEST_F(ShaderGlobalsOverrideTest, ANodeThatLeftBeforeTheHandOverStaysOutQuietly) {
	// A scene taken out whole: the second node is asked to take over after it left too.
	Node *scene = make<Node>("Scene", root);
	ShaderGlobalsOverride *first = make<ShaderGlobalsOverride>("First", scene);
	ShaderGlobalsOverride *second = make<ShaderGlobalsOverride>("Second", scene);
	second->set("params/x", 2);
	ErrorCapture errors;
	root->remove_child(scene);
	MessageQueue::get_singleton()->flush();
	EXPECT_EQ(errors.count(), 0u);
	EXPECT_FALSE(is_active(first));
	EXPECT_FALSE(is_active(second));
	EXPECT_TRUE(sent().empty());
	// Back in, the first to enter takes the role again.
	root->add_child(scene);
	EXPECT_TRUE(is_active(first));
	EXPECT_FALSE(is_active(second));
	EXPECT_EQ(errors.count(), 0u);
}

TEST_F(ShaderGlobalsOverrideTest, TexturesReachTheServerAsTheirRids) {
	Ref<SgoTexture> texture(memnew(SgoTexture));
	texture->rid = RID::from_uint64(77);
	const Ref<Resource> plain(memnew(Resource)); // A resource without an RID of its own.
	ShaderGlobalsOverride *node = make<ShaderGlobalsOverride>("O", root);
	ErrorCapture errors;
	node->set("params/tex", Variant(texture.ptr()));
	node->set("params/plain", Variant(plain.ptr()));
	EXPECT_EQ(sent(), (std::vector<std::string>{ "tex=RID:RID(77)", "plain=RID:RID(0)" }));
	// The property keeps the texture itself, and so does the next activation's push.
	EXPECT_EQ(Object::cast_to<SgoTexture>(node->get("params/tex")), texture.ptr());
	root->remove_child(node);
	sent();
	root->add_child(node);
	EXPECT_EQ(sent(), (std::vector<std::string>{ "tex=RID:RID(77)", "plain=RID:RID(0)" }));
	EXPECT_EQ(errors.count(), 0u);
}

TEST_F(ShaderGlobalsOverrideTest, OnlyParamsNamesAreTheClassesProperties) {
	ShaderGlobalsOverride *node = make<ShaderGlobalsOverride>("O", root);
	bool valid = true;
	// Not yet set: left to the base classes, which know no such property.
	node->get("params/x", &valid);
	EXPECT_FALSE(valid);
	node->set("params/x", 5, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(node->get("params/x"), Variant(5));
	// A nil value is still an entry: read back as nil and handled.
	node->set("params/x", Variant());
	EXPECT_EQ(node->get("params/x", &valid), Variant());
	EXPECT_TRUE(valid);
	// The prefix must lead the name; only the first one is removed.
	node->set("x", 1, &valid);
	EXPECT_FALSE(valid);
	node->set("my_params/x", 1, &valid);
	EXPECT_FALSE(valid);
	node->set("params/params/x", 6, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(sent(), (std::vector<std::string>{ "x=int:5", "x=nil", "params/x=int:6" }));
	// A name the server does not know is still sent; the server ignores it.
	node->set("params/", 7, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(sent(), (std::vector<std::string>{ "=int:7" }));
}

TEST_F(ShaderGlobalsOverrideTest, ThePropertyListDescribesEveryGlobalParameterByItsType) {
	struct Case {
		RS::GlobalShaderParameterType type;
		Variant::Type property_type;
		PropertyHint hint;
		const char *hint_string;
	};
	const Case cases[] = {
		{ RS::GLOBAL_VAR_TYPE_BOOL, Variant::BOOL, PROPERTY_HINT_NONE, "" },
		{ RS::GLOBAL_VAR_TYPE_BVEC2, Variant::INT, PROPERTY_HINT_FLAGS, "x,y" },
		{ RS::GLOBAL_VAR_TYPE_BVEC3, Variant::INT, PROPERTY_HINT_FLAGS, "x,y,z" },
		{ RS::GLOBAL_VAR_TYPE_BVEC4, Variant::INT, PROPERTY_HINT_FLAGS, "x,y,z,w" },
		{ RS::GLOBAL_VAR_TYPE_INT, Variant::INT, PROPERTY_HINT_NONE, "" },
		{ RS::GLOBAL_VAR_TYPE_IVEC2, Variant::VECTOR2I, PROPERTY_HINT_NONE, "" },
		{ RS::GLOBAL_VAR_TYPE_IVEC3, Variant::VECTOR3I, PROPERTY_HINT_NONE, "" },
		{ RS::GLOBAL_VAR_TYPE_IVEC4, Variant::VECTOR4I, PROPERTY_HINT_NONE, "" },
		{ RS::GLOBAL_VAR_TYPE_RECT2I, Variant::RECT2I, PROPERTY_HINT_NONE, "" },
		{ RS::GLOBAL_VAR_TYPE_UINT, Variant::INT, PROPERTY_HINT_NONE, "" },
		{ RS::GLOBAL_VAR_TYPE_UVEC2, Variant::VECTOR2I, PROPERTY_HINT_NONE, "" },
		{ RS::GLOBAL_VAR_TYPE_UVEC3, Variant::VECTOR3I, PROPERTY_HINT_NONE, "" },
		{ RS::GLOBAL_VAR_TYPE_UVEC4, Variant::VECTOR4I, PROPERTY_HINT_NONE, "" },
		{ RS::GLOBAL_VAR_TYPE_FLOAT, Variant::FLOAT, PROPERTY_HINT_NONE, "" },
		{ RS::GLOBAL_VAR_TYPE_VEC2, Variant::VECTOR2, PROPERTY_HINT_NONE, "" },
		{ RS::GLOBAL_VAR_TYPE_VEC3, Variant::VECTOR3, PROPERTY_HINT_NONE, "" },
		{ RS::GLOBAL_VAR_TYPE_VEC4, Variant::VECTOR4, PROPERTY_HINT_NONE, "" },
		{ RS::GLOBAL_VAR_TYPE_COLOR, Variant::COLOR, PROPERTY_HINT_NONE, "" },
		{ RS::GLOBAL_VAR_TYPE_RECT2, Variant::RECT2, PROPERTY_HINT_NONE, "" },
		{ RS::GLOBAL_VAR_TYPE_MAT2, Variant::PACKED_FLOAT32_ARRAY, PROPERTY_HINT_NONE, "" },
		{ RS::GLOBAL_VAR_TYPE_MAT3, Variant::BASIS, PROPERTY_HINT_NONE, "" },
		{ RS::GLOBAL_VAR_TYPE_MAT4, Variant::PROJECTION, PROPERTY_HINT_NONE, "" },
		{ RS::GLOBAL_VAR_TYPE_TRANSFORM_2D, Variant::TRANSFORM2D, PROPERTY_HINT_NONE, "" },
		{ RS::GLOBAL_VAR_TYPE_TRANSFORM, Variant::TRANSFORM3D, PROPERTY_HINT_NONE, "" },
		{ RS::GLOBAL_VAR_TYPE_SAMPLER2D, Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Texture2D" },
		{ RS::GLOBAL_VAR_TYPE_SAMPLER2DARRAY, Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Texture2DArray" },
		{ RS::GLOBAL_VAR_TYPE_SAMPLER3D, Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Texture3D" },
		{ RS::GLOBAL_VAR_TYPE_SAMPLERCUBE, Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Cubemap" },
		{ RS::GLOBAL_VAR_TYPE_SAMPLEREXT, Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "ExternalTexture" },
	};
	// Names chosen so that the storage's sorted list keeps the order of the cases.
	for (const Case &c : cases) {
		server->global_shader_parameter_add(vformat("g%02d", int(c.type)), c.type, Variant());
	}
	ShaderGlobalsOverride *node = make<ShaderGlobalsOverride>("O");
	node->set("params/g13", 0.25);		// FLOAT: has a value, so it is stored and checked.
	node->set("params/g04", Variant()); // INT: an entry without a value.

	List<PropertyInfo> list;
	node->get_property_list(&list);
	std::vector<PropertyInfo> params;
	for (const PropertyInfo &info : list) {
		if (info.name.begins_with("params/")) {
			params.push_back(info);
		}
	}
	ASSERT_EQ(params.size(), std::size(cases));
	for (size_t i = 0; i < params.size(); i++) {
		const Case &c = cases[i];
		const PropertyInfo &info = params[i];
		SCOPED_TRACE(int(c.type));
		EXPECT_EQ(info.name, vformat("params/g%02d", int(c.type)));
		EXPECT_EQ(info.type, c.property_type);
		EXPECT_EQ(info.hint, c.hint);
		EXPECT_EQ(info.hint_string, c.hint_string);
		const uint32_t shown = PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_CHECKABLE;
		EXPECT_EQ(info.usage, c.type == RS::GLOBAL_VAR_TYPE_FLOAT ? shown | PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_CHECKED : shown);
		// Listing gave every parameter an entry: the set value, nil, or its type's default.
		Variant expected;
		if (c.type == RS::GLOBAL_VAR_TYPE_FLOAT) {
			expected = 0.25;
		} else if (c.type != RS::GLOBAL_VAR_TYPE_INT) {
			Callable::CallError error;
			Variant::construct(c.property_type, expected, nullptr, 0, error);
		}
		bool valid = false;
		EXPECT_EQ(node->get(info.name, &valid), expected);
		EXPECT_TRUE(valid);
	}
	// The defaults the list filled in have no value: entering the tree sends only the set one.
	root->add_child(node);
	EXPECT_EQ(sent(), (std::vector<std::string>{ "g13=float:0.25" }));
}

TEST_F(ShaderGlobalsOverrideTest, ActivatingNeedsATree) {
	ShaderGlobalsOverride *node = make<ShaderGlobalsOverride>("O");
	node->set("params/x", 1);
	{
		ErrorCapture errors;
		// By name, as the tree's group calls reach it.
		Callable::CallError call_error;
		node->callp("_activate", nullptr, 0, call_error);
		EXPECT_EQ(call_error.error, Callable::CallError::CALL_OK);
		ASSERT_GE(errors.count(), 1u);
		EXPECT_EQ(errors.last().error, "Parameter \"get_tree()\" is null.");
	}
	EXPECT_FALSE(is_active(node));
	EXPECT_TRUE(sent().empty());
	// Asked again while active, the node stays as it is and sends nothing twice.
	root->add_child(node);
	sent();
	node->_activate();
	EXPECT_TRUE(is_active(node));
	EXPECT_TRUE(sent().empty());
}

TEST_F(ShaderGlobalsOverrideTest, IsARegisteredNodeClass) {
	Object *made = ClassDB::instantiate("ShaderGlobalsOverride");
	ASSERT_NE(made, nullptr);
	EXPECT_TRUE(made->is_class("Node"));
	EXPECT_EQ(made->get_class(), "ShaderGlobalsOverride");
	memdelete(made);
}
