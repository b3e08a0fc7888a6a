// Writing a packed scene's node, connection and editable sections, entirely through the
// SceneState's read queries: one node section per record in record order, then the
// connections, then the editable instances. The resources the values refer to have been
// collected through the scene's stored dictionary before, so every reference here finds its
// id.

#include "scene/resources/resource_format_text.h"

#include "core/string/string_builder.h"
#include "core/variant/array.h"
#include "core/variant/vformat.h"
#include "scene/resources/packed_scene.h"
#include "scene/resources/resource_format_text_internal.h"

using namespace resource_format_text_internal;

namespace {

// The text of a node path as the scene sections store it: dots resolved.
String rft_path_text(const NodePath &p_path) {
	return String(p_path.collapsed());
}

} // namespace

// Runs after _find_resources has walked the stored properties, so the scenes added here are the
// ones no value led to. A scene instanced by several nodes gets one entry: from the second node
// on, external_ids already has it.
void ResourceFormatSaverTextInstance::_find_instanced_scenes() {
	const Ref<SceneState> state = Object::cast_to<PackedScene>(packed_scene.ptr())->get_state();
	for (int32_t i = 0; i < state->get_node_count(); i++) {
		// A placeholder node is written with the path text of its scene, so it needs no external
		// line.
		if (state->is_node_instance_placeholder(i)) {
			continue;
		}
		const Ref<PackedScene> instance = state->get_node_instance(i);
		// A built-in scene is written as a section of its own; it needs no external line.
		if (instance.is_null() || external_ids.has(instance) || resource_set.has(instance)) {
			continue;
		}
		// Left without an id, the scene is written as null by _write_resource, which compares the
		// same path.
		if (instance->get_path() == local_path) {
			ERR_PRINT("Circular reference to resource being saved found: '" + local_path + "' will be null next time it's loaded.");
			continue;
		}
		_add_external(instance);
	}
}

// Runs last in to_text, once external ids have become positions and sub-resources have their ids,
// since _value_text prints those ids.
void ResourceFormatSaverTextInstance::_write_scene(String &r_out) {
	const Ref<SceneState> state = Object::cast_to<PackedScene>(packed_scene.ptr())->get_state();
	StringBuilder out;

	const int32_t node_count = state->get_node_count();
	for (int32_t i = 0; i < node_count; i++) {
		String tag = "[node name=" + quoted_escaped(state->get_node_name(i));
		const StringName type = state->get_node_type(i);
		if (type != StringName()) {
			tag += " type=" + quoted_escaped(type);
		}
		// The root has an empty parent path and gets no parent field, which the reader turns into
		// parent -1.
		const NodePath parent = state->get_node_path(i, true);
		if (!parent.is_empty()) {
			tag += " parent=" + quoted_escaped(rft_path_text(parent));
		}
		const NodePath owner = state->get_node_owner_path(i);
		// An owner that is the root is left out: for a node with a parent that the file creates,
		// the reader fills in owner 0 itself.
		if (!owner.is_empty() && String(owner) != ".") {
			tag += " owner=" + quoted_escaped(rft_path_text(owner));
		}
		const int32_t index = state->get_node_index(i);
		if (index >= 0) {
			tag += " index=\"" + String::num_int64(index) + "\"";
		}
		// The reader looks each property name up in this list and passes the result to
		// add_node_property, so the mark survives the round trip.
		const Vector<String> deferred = state->get_node_deferred_nodepath_properties(i);
		if (!deferred.is_empty()) {
			PackedStringArray names;
			for (const String &name : deferred) {
				names.push_back(name);
			}
			String text;
			VariantWriter::write_to_text(names, text);
			tag += " node_paths=" + text;
		}
		Vector<StringName> groups = state->get_node_groups(i);
		if (!groups.is_empty()) {
			Vector<String> sorted;
			for (const StringName &group : groups) {
				sorted.push_back(group);
			}
			// Sorted by name so that the order in which groups were added does not change the
			// file: groups b and a give ["a", "b"].
			sorted.sort();
			String list;
			for (int64_t g = 0; g < sorted.size(); g++) {
				list += (g > 0 ? ", " : "") + quoted_escaped(sorted[g]);
			}
			tag += " groups=[" + list + "]";
		}
		const String placeholder = state->get_node_instance_placeholder(i);
		if (!placeholder.is_empty()) {
			tag += " instance_placeholder=" + _value_text(placeholder);
		}
		const Ref<PackedScene> instance = state->get_node_instance(i);
		if (instance.is_valid()) {
			tag += " instance=" + _value_text(Variant(instance.ptr()));
		}
		out += tag + "]\n";

		const int32_t property_count = state->get_node_property_count(i);
		for (int32_t j = 0; j < property_count; j++) {
			out += String(state->get_node_property_name(i, j)).property_name_encode();
			out += " = ";
			out += _value_text(state->get_node_property_value(i, j));
			out += "\n";
		}
		// A blank line goes between nodes but not after the last; the connection and editable
		// blocks open with their own, so blocks stay one blank line apart.
		if (i < node_count - 1) {
			out += "\n";
		}
	}

	const int32_t connection_count = state->get_connection_count();
	for (int32_t i = 0; i < connection_count; i++) {
		if (i == 0) {
			out += "\n";
		}
		String tag = "[connection signal=" + quoted_escaped(state->get_connection_signal(i));
		tag += " from=" + quoted_escaped(rft_path_text(state->get_connection_source(i)));
		tag += " to=" + quoted_escaped(rft_path_text(state->get_connection_target(i)));
		tag += " method=" + quoted_escaped(state->get_connection_method(i));
		const int32_t flags = state->get_connection_flags(i);
		// Left out at its default, which the reader supplies again; unbinds is handled the same
		// way with 0.
		if (flags != Object::CONNECT_PERSIST) {
			tag += " flags=" + String::num_int64(flags);
		}
		const int32_t unbinds = state->get_connection_unbinds(i);
		if (unbinds > 0) {
			tag += " unbinds=" + String::num_int64(unbinds);
		}
		const Array binds = state->get_connection_binds(i);
		if (!binds.is_empty()) {
			tag += " binds= " + _value_text(binds);
		}
		out += tag + "]\n";
	}

	const Vector<NodePath> editable = state->get_editable_instance_paths();
	for (int64_t i = 0; i < editable.size(); i++) {
		if (i == 0) {
			out += "\n";
		}
		// The path is not collapsed here; the reader does that when it adds the editable instance.
		out += "[editable path=" + quoted_escaped(String(editable[i])) + "]\n";
	}
	r_out += out.to_string();
}
