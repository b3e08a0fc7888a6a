// ShaderGlobalsOverride: the override properties, their description from the server's
// parameter types, and the hand-over of the active role between nodes of one tree.

#include "scene/main/shader_globals_override.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/string/translation_server.h"
#include "scene/main/scene_tree.h"
#include "servers/rendering_server.h"

#include <iterator>

namespace {
const StringNameConstant shader_globals_group("_shader_overrides_group_");
const StringNameConstant shader_globals_active_group("_shader_overrides_group_active_");
const StringNameConstant shader_globals_activate("_activate");

const char shader_globals_prefix[] = "params/";
constexpr int shader_globals_prefix_length = sizeof(shader_globals_prefix) - 1;

// How the property of one parameter type is described.
struct ShaderGlobalsPropertyType {
	Variant::Type type;
	PropertyHint hint;
	const char *hint_string;
};

// Indexed by RS::GlobalShaderParameterType: the unsigned vectors share the signed types, the
// boolean vectors are bit flags, the matrices their closest Variant types.
constexpr ShaderGlobalsPropertyType shader_globals_property_types[] = {
	{ Variant::BOOL, PROPERTY_HINT_NONE, "" },							 // BOOL
	{ Variant::INT, PROPERTY_HINT_FLAGS, "x,y" },						 // BVEC2
	{ Variant::INT, PROPERTY_HINT_FLAGS, "x,y,z" },						 // BVEC3
	{ Variant::INT, PROPERTY_HINT_FLAGS, "x,y,z,w" },					 // BVEC4
	{ Variant::INT, PROPERTY_HINT_NONE, "" },							 // INT
	{ Variant::VECTOR2I, PROPERTY_HINT_NONE, "" },						 // IVEC2
	{ Variant::VECTOR3I, PROPERTY_HINT_NONE, "" },						 // IVEC3
	{ Variant::VECTOR4I, PROPERTY_HINT_NONE, "" },						 // IVEC4
	{ Variant::RECT2I, PROPERTY_HINT_NONE, "" },						 // RECT2I
	{ Variant::INT, PROPERTY_HINT_NONE, "" },							 // UINT
	{ Variant::VECTOR2I, PROPERTY_HINT_NONE, "" },						 // UVEC2
	{ Variant::VECTOR3I, PROPERTY_HINT_NONE, "" },						 // UVEC3
	{ Variant::VECTOR4I, PROPERTY_HINT_NONE, "" },						 // UVEC4
	{ Variant::FLOAT, PROPERTY_HINT_NONE, "" },							 // FLOAT
	{ Variant::VECTOR2, PROPERTY_HINT_NONE, "" },						 // VEC2
	{ Variant::VECTOR3, PROPERTY_HINT_NONE, "" },						 // VEC3
	{ Variant::VECTOR4, PROPERTY_HINT_NONE, "" },						 // VEC4
	{ Variant::COLOR, PROPERTY_HINT_NONE, "" },							 // COLOR
	{ Variant::RECT2, PROPERTY_HINT_NONE, "" },							 // RECT2
	{ Variant::PACKED_FLOAT32_ARRAY, PROPERTY_HINT_NONE, "" },			 // MAT2
	{ Variant::BASIS, PROPERTY_HINT_NONE, "" },							 // MAT3
	{ Variant::PROJECTION, PROPERTY_HINT_NONE, "" },					 // MAT4
	{ Variant::TRANSFORM2D, PROPERTY_HINT_NONE, "" },					 // TRANSFORM_2D
	{ Variant::TRANSFORM3D, PROPERTY_HINT_NONE, "" },					 // TRANSFORM
	{ Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Texture2D" },		 // SAMPLER2D
	{ Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Texture2DArray" },	 // SAMPLER2DARRAY
	{ Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Texture3D" },		 // SAMPLER3D
	{ Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Cubemap" },		 // SAMPLERCUBE
	{ Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "ExternalTexture" }, // SAMPLEREXT
};
static_assert(std::size(shader_globals_property_types) == RS::GLOBAL_VAR_TYPE_MAX, "one property description per global shader parameter type");

Variant shader_globals_default_value(Variant::Type p_type) {
	Variant value;
	Callable::CallError error;
	Variant::construct(p_type, value, nullptr, 0, error);
	return value;
}
} // namespace

const StringName *ShaderGlobalsOverride::_find_parameter_name(const StringName &p_property) const {
	const StringName *cached = parameter_name_cache.getptr(p_property);
	if (cached != nullptr) {
		return cached;
	}
	const String property = p_property;
	if (!property.begins_with(shader_globals_prefix)) {
		return nullptr;
	}
	auto E = parameter_name_cache.insert(p_property, StringName(property.substr(shader_globals_prefix_length)));
	ERR_FAIL_COND_V(!E, nullptr);
	return &E->value;
}

void ShaderGlobalsOverride::_send_override(const StringName &p_parameter, const Variant &p_value) {
	RenderingServer *server = RenderingServer::get_singleton();
	ERR_FAIL_NULL(server);
	// The server refuses objects: a texture goes as its RID, anything without one as the
	// empty RID.
	if (p_value.get_type() == Variant::OBJECT) {
		server->global_shader_parameter_set_override(p_parameter, RID(p_value));
	} else {
		server->global_shader_parameter_set_override(p_parameter, p_value);
	}
}

bool ShaderGlobalsOverride::_set(const StringName &p_name, const Variant &p_value) {
	const StringName *parameter = _find_parameter_name(p_name);
	if (parameter == nullptr) {
		return false;
	}
	bool inserted = false;
	auto E = parameter_overrides.find_or_insert(*parameter, inserted);
	ERR_FAIL_COND_V(!E, true);
	Override *entry = &E->value;
	entry->override_value = p_value;
	if (override_active) {
		// A nil value withdraws the override from the server.
		_send_override(*parameter, p_value);
	}
	entry->has_value = p_value.get_type() != Variant::NIL;
	return true;
}

bool ShaderGlobalsOverride::_get(const StringName &p_name, Variant &r_ret) const {
	const StringName *parameter = _find_parameter_name(p_name);
	if (parameter == nullptr) {
		return false;
	}
	const Override *entry = parameter_overrides.getptr(*parameter);
	if (entry == nullptr) {
		return false;
	}
	r_ret = entry->override_value;
	return true;
}

void ShaderGlobalsOverride::_get_property_list(List<PropertyInfo> *p_list) const {
	RenderingServer *server = RenderingServer::get_singleton();
	if (server == nullptr) {
		return; // Without a renderer there are no parameters to list.
	}
	const Vector<StringName> names = server->global_shader_parameter_get_list();
	for (const StringName &name : names) {
		const RS::GlobalShaderParameterType type = server->global_shader_parameter_get_type(name);
		PropertyInfo info;
		info.name = String(shader_globals_prefix) + String(name);
		info.usage = PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_CHECKABLE;
		if (type >= 0 && type < RS::GLOBAL_VAR_TYPE_MAX) {
			const ShaderGlobalsPropertyType &described = shader_globals_property_types[type];
			info.type = described.type;
			info.hint = described.hint;
			info.hint_string = described.hint_string;
			if (described.hint == PROPERTY_HINT_RESOURCE_TYPE) {
				info.class_name = described.hint_string;
			}
		}
		bool inserted = false;
		auto E = parameter_overrides.find_or_insert(name, inserted);
		ERR_FAIL_COND(!E);
		if (inserted) {
			E->value.override_value = shader_globals_default_value(info.type);
		}
		if (E->value.has_value && E->value.override_value.get_type() != Variant::NIL) {
			// Saved with the scene and shown as switched on.
			info.usage |= PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_CHECKED;
		}
		p_list->push_back(info);
	}
}

void ShaderGlobalsOverride::_activate() {
	if (pending_handovers > 0) {
		pending_handovers--;
		if (!is_inside_tree()) {
			return; // Left the tree after the hand-over was queued.
		}
	}
	ERR_FAIL_NULL(get_tree());
	List<Node *> active;
	get_tree()->get_nodes_in_group(shader_globals_active_group.get(), &active);
	if (!active.is_empty()) {
		return; // Another node holds the role; this one waits for the next hand-over.
	}
	override_active = true;
	add_to_group(shader_globals_active_group.get());
	for (const auto &E : parameter_overrides) {
		if (E.value.has_value && E.value.override_value.get_type() != Variant::NIL) {
			_send_override(E.key, E.value.override_value);
		}
	}
}

void ShaderGlobalsOverride::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE:
			add_to_group(shader_globals_group.get());
			_activate();
			break;
		case NOTIFICATION_EXIT_TREE: {
			if (override_active) {
				for (const auto &E : parameter_overrides) {
					if (E.value.has_value) {
						_send_override(E.key, Variant());
					}
				}
			}
			remove_from_group(shader_globals_active_group.get());
			remove_from_group(shader_globals_group.get());
			// Deferred: this node is still in the tree, and the next one must find the
			// active group empty. Sent whether or not this node was active, which is
			// harmless: the active node finds itself in the group and stays as it is.
			SceneTree *tree = get_tree();
			List<Node *> waiting;
			tree->get_nodes_in_group(shader_globals_group.get(), &waiting);
			for (Node *node : waiting) {
				ShaderGlobalsOverride *other = Object::cast_to<ShaderGlobalsOverride>(node);
				if (other != nullptr) {
					other->pending_handovers++;
				}
			}
			tree->call_group_flagsp(SceneTree::GROUP_CALL_DEFERRED, shader_globals_group.get(), shader_globals_activate.get(), nullptr, 0);
			override_active = false;
		} break;
		default:
			break;
	}
}

PackedStringArray ShaderGlobalsOverride::get_configuration_warnings() const {
	PackedStringArray warnings = Node::get_configuration_warnings();
	if (!override_active) {
		warnings.push_back(RTR("ShaderGlobalsOverride is not active because another node of the same type is in the scene."));
	}
	return warnings;
}

void ShaderGlobalsOverride::_bind_methods() {
	ClassDB::bind_method("_activate", &ShaderGlobalsOverride::_activate);
}
