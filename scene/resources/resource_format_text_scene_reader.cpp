// Reading a scene's node, connection and editable sections into the SceneState of a new
// PackedScene, record by record through the state's builder operations. Names, values and
// paths are appended as they come (the builder never merges), in file order, which is the
// order in which the state numbers its nodes.

#include "scene/resources/resource_format_text.h"

#include "core/string/node_path.h"
#include "core/variant/array.h"
#include "core/variant/vformat.h"
#include "scene/resources/packed_scene.h"

namespace {

// The descriptive name of an error code ("Parse error"), as scripts see it.
String rft_error_name(Error p_error) {
	const Variant code = int64_t(p_error);
	const Variant *args[1] = { &code };
	Variant name;
	Callable::CallError call_error;
	Variant::call_utility_function(StringName("error_string"), &name, args, 1, call_error);
	return name;
}

} // namespace

Ref<Resource> ResourceLoaderText::_finish_scene(const Ref<PackedScene> &p_scene) {
	if (cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE) {
		p_scene->get_state()->set_path(resource_path);
		p_scene->set_path_cache(resource_path);
	} else if (!ResourceCache::has(resource_path)) {
		p_scene->set_path(resource_path);
	}
	return p_scene;
}

Ref<PackedScene> ResourceLoaderText::_parse_node_tag(VariantParser::ResourceParser &p_parser) {
	Ref<PackedScene> packed_scene = Ref<PackedScene>(Object::cast_to<PackedScene>(ResourceLoader::find_resource_ref_override(local_path).ptr()));
	if (packed_scene.is_null()) {
		packed_scene.instantiate();
	}
	const Ref<SceneState> state = packed_scene->get_state();

	// After a connection or editable tag: the next tag, or the end of a well-formed scene.
	// 1 to go on, 0 at the end, -1 on failure.
	auto next_after_record = [&]() -> int {
		const Error err = _read_tag(&p_parser);
		if (err == ERR_FILE_EOF) {
			error = OK;
			return 0;
		}
		if (err != OK) {
			_fail(err, error_text);
			return -1;
		}
		return 1;
	};

	while (true) {
		if (next_tag.name == "node") {
			const HashMap<String, Variant> &fields = next_tag.fields;
			int32_t parent = -1;
			int32_t owner = -1;
			int32_t type = SceneState::TYPE_INSTANTIATED;
			int32_t name = -1;
			int32_t instance = -1;
			int32_t index = -1;
			HashSet<StringName> path_properties;

			if (const Variant *value = fields.getptr("name")) {
				name = state->add_name(StringName(String(*value)));
			}
			if (const Variant *value = fields.getptr("parent")) {
				// A record of its own: prepend_dot changes the record that copies share.
				NodePath parent_path{ String(*value) };
				parent_path.prepend_dot();
				parent = state->add_node_path(parent_path);
			}
			if (const Variant *value = fields.getptr("type")) {
				type = state->add_name(StringName(String(*value)));
			}
			if (const Variant *value = fields.getptr("node_paths")) {
				const PackedStringArray listed = *value;
				for (const String &property : listed) {
					path_properties.insert(StringName(property));
				}
			}
			if (const Variant *value = fields.getptr("instance")) {
				instance = state->add_value(*value);
				if (state->get_node_count() == 0 && parent == -1) {
					// The first node without a parent: this scene inherits from that one.
					state->set_base_scene(instance);
					instance = -1;
				}
			}
			if (const Variant *value = fields.getptr("instance_placeholder")) {
				const int32_t path_index = state->add_value(String(*value));
				if (state->get_node_count() == 0) {
					_fail(ERR_FILE_CORRUPT, "Instance Placeholder can't be used for inheritance");
					return Ref<PackedScene>();
				}
				instance = path_index | SceneState::FLAG_INSTANCE_PLACEHOLDER;
			}
			if (const Variant *value = fields.getptr("owner")) {
				owner = state->add_node_path(*value);
			} else if (parent != -1 && !(type == SceneState::TYPE_INSTANTIATED && instance == -1)) {
				owner = 0; // The root owns what the file creates.
			}
			if (const Variant *value = fields.getptr("index")) {
				index = int32_t(value->get_type() == Variant::STRING ? String(*value).to_int() : int64_t(*value));
			}

			const int32_t node = state->add_node(parent, owner, type, name, instance, index);
			if (const Variant *value = fields.getptr("groups")) {
				const Array groups = *value;
				for (int64_t i = 0; i < groups.size(); i++) {
					state->add_node_group(node, state->add_name(StringName(String(groups[i]))));
				}
			}

			while (true) {
				String key;
				Variant value;
				const Error err = _read_item(key, value, &p_parser);
				if (err != OK && err != ERR_FILE_MISSING_DEPENDENCIES) {
					if (err == ERR_FILE_EOF) {
						error = OK;
						return packed_scene;
					}
					error = err;
					ERR_PRINT(vformat("Parse Error: %s. [Resource file %s:%d]", rft_error_name(err), resource_path, int64_t(lines)));
					return Ref<PackedScene>();
				}
				if (err == ERR_FILE_MISSING_DEPENDENCIES) {
					error = OK; // The property keeps a null value and the scene goes on.
				}
				if (key.is_empty()) {
					break; // The next tag.
				}
				const StringName property(key);
				state->add_node_property(node, state->add_name(property), state->add_value(value), path_properties.has(property));
			}
		} else if (next_tag.name == "connection") {
			const HashMap<String, Variant> &fields = next_tag.fields;
			static const char *const required[][2] = {
				{ "from", "missing 'from' field from connection tag" },
				{ "to", "missing 'to' field from connection tag" },
				{ "signal", "missing 'signal' field from connection tag" },
				{ "method", "missing 'method' field from connection tag" },
			};
			for (const auto &field : required) {
				if (!fields.has(field[0])) {
					_fail(ERR_FILE_CORRUPT, field[1]);
					return Ref<PackedScene>();
				}
			}
			const NodePath from = fields["from"];
			const NodePath to = fields["to"];
			const StringName signal = String(fields["signal"]);
			const StringName method = String(fields["method"]);
			const int32_t flags = fields.has("flags") ? int32_t(int64_t(fields["flags"])) : int32_t(Object::CONNECT_PERSIST);
			const int32_t unbinds = fields.has("unbinds") ? int32_t(int64_t(fields["unbinds"])) : 0;
			const Array binds = fields.has("binds") ? Array(fields["binds"]) : Array();
			Vector<int32_t> bind_indices;
			for (int64_t i = 0; i < binds.size(); i++) {
				bind_indices.push_back(state->add_value(binds[i]));
			}
			state->add_connection(state->add_node_path(from.collapsed()), state->add_node_path(to.collapsed()),
					state->add_name(signal), state->add_name(method), flags, unbinds, bind_indices);
			const int step = next_after_record();
			if (step <= 0) {
				return step == 0 ? packed_scene : Ref<PackedScene>();
			}
		} else if (next_tag.name == "editable") {
			if (!next_tag.fields.has("path")) {
				_fail(ERR_FILE_CORRUPT, "Missing 'path' field from editable tag");
				return Ref<PackedScene>();
			}
			const NodePath path = next_tag.fields["path"];
			state->add_editable_instance(path.collapsed());
			const int step = next_after_record();
			if (step <= 0) {
				return step == 0 ? packed_scene : Ref<PackedScene>();
			}
		} else {
			_fail(ERR_FILE_CORRUPT, vformat("Unknown tag '%s' in file", next_tag.name));
			return Ref<PackedScene>();
		}
	}
}
