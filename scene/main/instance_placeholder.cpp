// InstancePlaceholder: keeping the stored values, instantiating the scene on request and
// carrying the values over to the new instance.

#include "scene/main/instance_placeholder.h"

#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/variant/array.h"
#include "core/variant/vformat.h"
#include "scene/resources/packed_scene.h"

// Collects the property values offered to the node in a list and later replays them on a real
// scene instance. The _set hook accepts each name it is offered and appends it, so a repeated name
// adds an entry and replaces none. The create_instance method instantiates the scene, passes the
// entries in order of arrival through set_value_on_instance, and then puts the instance among the
// placeholder's siblings. Which conversion a value gets depends on what the instance's property
// holds at that moment.
bool InstancePlaceholder::_set(const StringName &p_name, const Variant &p_value) {
	stored_values.push_back(PropSet{ p_name, p_value });
	return true;
}

bool InstancePlaceholder::_get(const StringName &p_name, Variant &r_ret) const {
	for (const PropSet &ps : stored_values) {
		if (ps.name == p_name) {
			r_ret = ps.value;
			return true;
		}
	}
	return false;
}

void InstancePlaceholder::_get_property_list(List<PropertyInfo> *p_list) const {
	for (const PropSet &ps : stored_values) {
		// The type comes from the held value, as the real property is not known before the scene
		// is instantiated. Storage usage alone keeps the entry out of the editor's inspector.
		p_list->push_back(PropertyInfo(ps.value.get_type(), ps.name, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE));
	}
}

Dictionary InstancePlaceholder::get_stored_values(bool p_with_order) {
	Dictionary ret;
	PackedStringArray order;
	for (const PropSet &ps : stored_values) {
		// A later entry overwrites an earlier one. Storing a = 1, b = 2, a = 3 gives a = 3 and b =
		// 2, with the order list a, b, a.
		ret[ps.name] = ps.value;
		if (p_with_order) {
			order.push_back(ps.name);
		}
	}
	if (p_with_order) {
		ret[".order"] = order;
	}
	return ret;
}

Node *InstancePlaceholder::create_instance(bool p_replace, const Ref<PackedScene> &p_custom_scene) {
	ERR_FAIL_COND_V(!is_inside_tree(), nullptr);
	Node *base = get_parent();
	// A placeholder that is the tree's root has no parent to hold an instance, so nothing is
	// created.
	if (base == nullptr) {
		return nullptr;
	}
	Ref<PackedScene> scene = p_custom_scene;
	if (scene.is_null()) {
		scene = ResourceLoader::load(path, "PackedScene", ResourceFormatLoader::CACHE_MODE_REUSE);
	}
	if (scene.is_null()) {
		return nullptr;
	}
	Node *instance = scene->instantiate(PackedScene::GEN_EDIT_STATE_DISABLED);
	if (instance == nullptr) {
		return nullptr;
	}
	instance->set_name(get_name());
	instance->set_multiplayer_authority(get_multiplayer_authority());
	// Read before the placeholder may leave its parent, since the index is lost with the parent.
	const int32_t pos = get_index(true);

	// The values are applied before the instance enters the tree, so its enter and ready handlers
	// already see them.
	for (const PropSet &ps : stored_values) {
		set_value_on_instance(this, instance, ps);
	}

	if (p_replace) {
		// Has to come before remove_child: queue_free needs the node's tree and fails without one.
		queue_free();
		base->remove_child(this);
	}
	base->add_child(instance);
	// add_child appends, so the instance is moved to the remembered place. With children A, P, B
	// and P the placeholder, replacing gives A, I, B; keeping P gives A, I, P, B.
	base->move_child(instance, pos);
	return instance;
}

void InstancePlaceholder::set_value_on_instance(InstancePlaceholder *p_placeholder, Node *p_instance, const PropSet &p_set) {
	// A path is tried from the instance first, then from the placeholder, which is still in the
	// tree and can reach nodes outside the instanced scene. If neither finds a node the result is
	// null.
	const auto resolve = [&](const Variant &p_path) -> Node * {
		const NodePath np = p_path;
		Node *n = p_instance->get_node_or_null(np);
		return n != nullptr ? n : p_placeholder->get_node_or_null(np);
	};
	const auto warn_not_set = [&](const String &p_type_name) {
		WARN_PRINT(vformat("Property '%s' with type '%s' could not be set when creating instance of '%s'.", p_set.name, p_type_name, p_placeholder->get_name()));
	};

	bool is_valid = false;
	const Variant current = p_instance->get(p_set.name, &is_valid);
	// A property that cannot be read gives no type to convert to, so the value is offered
	// unchanged and the result is not checked.
	if (!is_valid) {
		p_instance->set(p_set.name, p_set.value);
		return;
	}

	const Variant::Type current_type = current.get_type();
	const Variant::Type stored_type = p_set.value.get_type();

	if (current_type == Variant::ARRAY) {
		const Array current_array = current;
		if (stored_type == Variant::ARRAY && current_array.is_same_typed(p_set.value)) {
			bool set_ok = false;
			p_instance->set(p_set.name, p_set.value, &set_ok);
			if (set_ok) {
				return;
			}
			WARN_PRINT(vformat("Array Property '%s' with type '%s' could not be set when creating instance of '%s'.", p_set.name, Variant::get_type_name(Variant::Type(current_array.get_typed_builtin())), p_placeholder->get_name()));
		}
		const Array stored = stored_type == Variant::ARRAY ? Array(p_set.value) : Array();
		// Duplicating the instance's array keeps its element type, which a fresh array would lack;
		// the contents are then replaced one by one.
		Array replacement = current_array.duplicate();
		replacement.resize(stored.size());
		const bool keep_paths = current_array.get_typed_builtin() == Variant::NODE_PATH;
		for (int32_t i = 0; i < stored.size(); i++) {
			// An array of paths takes the elements as they are, while other arrays get nodes: two
			// stored paths become the two nodes they lead to.
			replacement[i] = keep_paths ? stored[i] : Variant(resolve(stored[i]));
		}
		bool set_ok = false;
		p_instance->set(p_set.name, replacement, &set_ok);
		if (!set_ok) {
			warn_not_set("Array");
		}
		return;
	}

	if (current_type == stored_type) {
		bool set_ok = false;
		p_instance->set(p_set.name, p_set.value, &set_ok);
		if (!set_ok) {
			warn_not_set(Variant::get_type_name(current_type));
		}
		return;
	}

	// An empty property does not tell which type it wants, so a path is first offered as a path
	// and, if refused, as the node it leads to.
	if (current_type == Variant::NIL) {
		const bool is_resource = stored_type == Variant::OBJECT && Object::cast_to<Resource>(p_set.value.get_live_object()) != nullptr;
		if (stored_type == Variant::NODE_PATH || is_resource) {
			bool set_ok = false;
			p_instance->set(p_set.name, p_set.value, &set_ok);
			if (!set_ok && stored_type == Variant::NODE_PATH) {
				p_instance->set(p_set.name, resolve(p_set.value));
			}
		}
		return;
	}

	if (current_type == Variant::OBJECT) {
		if (stored_type == Variant::NODE_PATH) {
			p_instance->set(p_set.name, resolve(p_set.value));
		}
		return;
	}

	// Differing types are not converted here, not even an integer stored for a float property; the
	// warning names the type the instance holds.
	warn_not_set(Variant::get_type_name(current_type));
}

void InstancePlaceholder::_bind_methods() {
	ClassDB::bind_method("get_stored_values", &InstancePlaceholder::get_stored_values, false);
	ClassDB::bind_method("create_instance", &InstancePlaceholder::create_instance, false, Variant());
	ClassDB::bind_method("get_instance_path", &InstancePlaceholder::get_instance_path);
}
