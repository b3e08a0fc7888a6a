// Writing a resource graph as a text resource or scene file, in three passes.
//
// Collection walks the stored properties (sorted by name, so the order of discovery does not
// depend on how a class lists them) and sorts every resource it meets into external (a file
// of its own, referenced by id) or internal (written here as a section); an internal resource
// is appended after everything it leads to, so a section only refers to sections above it,
// except along a cycle. Naming gives external resources the ids "1", "2", ... in order of
// discovery and every sub-resource a scene-unique id, drawn from a generator seeded with the
// target path so that saving the same graph to the same path gives the same file. Output
// prints the header, the external lines and the sections into one text.
//
// The text is written to a temporary file beside the target, which replaces the target only
// once it is complete (core/io/file_access_atomic_save.h): a failed save never leaves a
// half-written scene where the good one was.

#include "scene/resources/resource_format_text.h"

#include "core/io/file_access_atomic_save.h"
#include "core/io/missing_resource.h"
#include "core/object/class_db.h"
#include "core/object/script.h"
#include "core/string/string_builder.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/vformat.h"
#include "scene/resources/resource_format_text_internal.h"

using namespace resource_format_text_internal;

namespace {

// Byte arrays longer than this make the file format 4, which writes them compactly.
constexpr int64_t RFT_COMPAT_BYTE_ARRAY_MAX = 64;
// Collection stops descending into containers this deep: a container that holds itself
// would otherwise recurse without end. The value writer stops at the same depth.
constexpr int32_t RFT_MAX_COLLECT_DEPTH = 100;

bool rft_skips_save(const Resource *p_resource) {
	return bool(p_resource->get_meta("_skip_save_", false));
}

bool rft_is_null(const Variant &p_value) {
	return p_value.get_type() == Variant::NIL || (p_value.get_type() == Variant::OBJECT && p_value.get_live_object() == nullptr);
}

bool rft_equal(const Variant &p_a, const Variant &p_b) {
	Variant result;
	bool valid = false;
	Variant::evaluate(Variant::OP_EQUAL, p_a, p_b, result, valid);
	return valid && result.booleanize();
}

struct RftPropertyNameOrder {
	bool operator()(const PropertyInfo &p_a, const PropertyInfo &p_b) const { return String(p_a.name) < String(p_b.name); }
};

thread_local int32_t rft_collect_depth = 0;

} // namespace

uint32_t ResourceFormatSaverTextInstance::NonPersistentKey::hash() const {
	return resource.hash() * 31u + property.hash();
}

String ResourceFormatSaverTextInstance::written_class_name(const Ref<Resource> &p_resource) {
	const MissingResource *missing = Object::cast_to<MissingResource>(p_resource.ptr());
	return missing != nullptr ? missing->get_original_class() : String(p_resource->get_class());
}

void ResourceFormatSaverTextInstance::_add_external(const Ref<Resource> &p_resource) {
	// Every external resource takes one draw from the id generator: the sub-resource ids
	// drawn after it depend on that sequence. The final ids are the positions.
	const String id = String::num_int64(external_ids.size() + 1) + "_" + Resource::generate_scene_unique_id();
	external_ids.insert(p_resource, id);
}

void ResourceFormatSaverTextInstance::_find_resources(const Variant &p_variant, bool p_main) {
	switch (p_variant.get_type()) {
		case Variant::OBJECT: {
			Resource *res = Object::cast_to<Resource>(p_variant.get_live_object());
			if (res == nullptr) {
				return;
			}
			const Ref<Resource> ref(res);
			if (external_ids.has(ref) || rft_skips_save(res)) {
				return;
			}
			if (!p_main && !bundle_resources && !res->is_built_in()) {
				if (res->get_path() == local_path) {
					ERR_PRINT("Circular reference to resource being saved found: '" + local_path + "' will be null next time it's loaded.");
					return;
				}
				_add_external(ref);
				return;
			}
			if (resource_set.has(ref)) {
				return;
			}
			// Entered before its properties are walked, so that a cycle ends here.
			resource_set.insert(ref);

			List<PropertyInfo> listed;
			res->get_property_list(&listed);
			Vector<PropertyInfo> properties;
			for (const PropertyInfo &info : listed) {
				properties.push_back(info);
			}
			properties.sort_custom<RftPropertyNameOrder>();
			// Depth counts within one property value.
			const int32_t outer_depth = rft_collect_depth;
			rft_collect_depth = 0;
			for (const PropertyInfo &info : properties) {
				if (!(info.usage & PROPERTY_USAGE_STORAGE)) {
					continue;
				}
				const Variant value = res->get(info.name);
				if (!(info.usage & PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT)) {
					_find_resources(value);
					continue;
				}
				non_persistent_values.insert(NonPersistentKey{ ref, info.name }, value);
				Resource *held = Object::cast_to<Resource>(value.get_live_object());
				if (held == nullptr) {
					_find_resources(value);
					continue;
				}
				// Stored but not walked: its state is rebuilt when it loads.
				const Ref<Resource> held_ref(held);
				if (!resource_set.has(held_ref)) {
					resource_set.insert(held_ref);
					saved_resources.push_back(held_ref);
				}
			}
			rft_collect_depth = outer_depth;
			saved_resources.push_back(ref);
		} break;
		case Variant::DICTIONARY: {
			if (rft_collect_depth >= RFT_MAX_COLLECT_DEPTH) {
				return;
			}
			rft_collect_depth++;
			const Dictionary dict = p_variant;
			_find_resources(dict.get_typed_key_script());
			_find_resources(dict.get_typed_value_script());
			const Array keys = dict.keys();
			for (int64_t i = 0; i < keys.size(); i++) {
				_find_resources(keys[i]);
				_find_resources(dict.get(keys[i], Variant()));
			}
			rft_collect_depth--;
		} break;
		case Variant::ARRAY: {
			if (rft_collect_depth >= RFT_MAX_COLLECT_DEPTH) {
				return;
			}
			rft_collect_depth++;
			const Array array = p_variant;
			_find_resources(array.get_typed_script());
			for (int64_t i = 0; i < array.size(); i++) {
				_find_resources(array[i]);
			}
			rft_collect_depth--;
		} break;
		case Variant::PACKED_BYTE_ARRAY: {
			if (compat_format && PackedByteArray(p_variant).size() > RFT_COMPAT_BYTE_ARRAY_MAX) {
				compat_format = false;
			}
		} break;
		case Variant::PACKED_VECTOR4_ARRAY: {
			compat_format = false;
		} break;
		default: {
		}
	}
}

String ResourceFormatSaverTextInstance::_encode_resource(void *p_self, const Variant &p_resource) {
	Resource *res = Object::cast_to<Resource>(p_resource.get_live_object());
	if (res == nullptr) {
		return String();
	}
	return static_cast<ResourceFormatSaverTextInstance *>(p_self)->_write_resource(Ref<Resource>(res));
}

String ResourceFormatSaverTextInstance::_write_resource(const Ref<Resource> &p_resource) {
	if (rft_skips_save(p_resource.ptr())) {
		return "null";
	}
	if (const String *id = external_ids.getptr(p_resource)) {
		return "ExtResource(\"" + id->c_escape() + "\")";
	}
	if (const String *id = internal_ids.getptr(p_resource)) {
		return "SubResource(\"" + id->c_escape() + "\")";
	}
	if (!p_resource->is_built_in()) {
		const String path = p_resource->get_path();
		if (path == local_path) {
			return "null"; // The file itself: it cannot refer to itself.
		}
		const String written = relative_paths ? local_path.relative_path_to_file(path) : path;
		return "Resource(" + quoted_escaped(written) + ")";
	}
	ERR_FAIL_V_MSG("null", "Resource was not pre cached for the resource section, bug?");
}

String ResourceFormatSaverTextInstance::_value_text(const Variant &p_value) {
	String text;
	VariantWriter::write_to_text(p_value, text, &ResourceFormatSaverTextInstance::_encode_resource, this, compat_format);
	return text;
}

void ResourceFormatSaverTextInstance::_write_properties(const Ref<Resource> &p_resource, String &r_out) {
	const Dictionary missing = p_resource->get_meta("_missing_resources", Dictionary());
	List<PropertyInfo> properties;
	p_resource->get_property_list(&properties);
	StringBuilder lines;
	for (const PropertyInfo &info : properties) {
		const String name = info.name;
		if (omit_editor_properties && name.begins_with("__editor")) {
			continue;
		}
		if (name == "metadata/_missing_resources") {
			continue;
		}
		if (!(info.usage & PROPERTY_USAGE_STORAGE) && !missing.has(name)) {
			continue;
		}
		Variant value;
		if (info.usage & PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT) {
			if (const Variant *captured = non_persistent_values.getptr(NonPersistentKey{ p_resource, info.name })) {
				value = *captured;
			}
		} else {
			value = p_resource->get(info.name);
		}
		// A resource that failed to load keeps its place until something else is assigned.
		if (info.type == Variant::OBJECT && missing.has(name) && Object::cast_to<Resource>(value.get_live_object()) == nullptr) {
			value = missing[name];
		}
		bool has_default = false;
		const Variant default_value = ClassDB::get_property_default_value(p_resource->get_class_name(), info.name, &has_default);
		if (has_default && default_value.get_type() != Variant::NIL && rft_equal(value, default_value)) {
			continue;
		}
		if (info.type == Variant::OBJECT && rft_is_null(value) && !(info.usage & PROPERTY_USAGE_STORE_IF_NULL)) {
			continue;
		}
		lines += name.property_name_encode();
		lines += " = ";
		lines += _value_text(value);
		lines += "\n";
	}
	r_out += lines.to_string();
}

String ResourceFormatSaverTextInstance::to_text(const String &p_path, const Ref<Resource> &p_resource, uint32_t p_flags) {
	Resource::seed_scene_unique_id(p_path.hash());
	if (p_path.ends_with(".tscn") && p_resource->is_class("PackedScene")) {
		packed_scene = p_resource;
	}
	local_path = ResourceLoaderText::localize(p_path);
	relative_paths = (p_flags & ResourceSaver::FLAG_RELATIVE_PATHS) != 0;
	bundle_resources = (p_flags & ResourceSaver::FLAG_BUNDLE_RESOURCES) != 0;
	omit_editor_properties = (p_flags & ResourceSaver::FLAG_OMIT_EDITOR_PROPERTIES) != 0;
	replace_subresource_paths = (p_flags & ResourceSaver::FLAG_REPLACE_SUBRESOURCE_PATHS) != 0 && local_path.begins_with("res://");
	compat_format = true;

	rft_collect_depth = 0;
	_find_resources(Variant(p_resource.ptr()), true);
	if (packed_scene.is_valid()) {
		_find_instanced_scenes();
	}

	String out;
	// The header.
	{
		String header = packed_scene.is_valid() ? "[vx_scene " : "[vx_resource ";
		if (packed_scene.is_null()) {
			header += "type=" + quoted_escaped(written_class_name(p_resource)) + " ";
			const Script *script = Object::cast_to<Script>(p_resource->get_script().get_live_object());
			if (script != nullptr && !String(script->get_global_name()).is_empty()) {
				header += "script_class=" + quoted_escaped(script->get_global_name()) + " ";
			}
		}
		const int64_t load_steps = int64_t(saved_resources.size()) + int64_t(external_ids.size());
		if (load_steps > 1) {
			header += "load_steps=" + String::num_int64(load_steps) + " ";
		}
		header += "format=" + String(compat_format ? "3" : "4");
		const int64_t uid = ResourceSaver::get_resource_id_for_path(local_path, true);
		const String uid_text = uid != ResourceUID::INVALID_ID ? uid_to_text(uid) : String();
		if (!uid_text.is_empty()) {
			header += " uid=\"" + uid_text + "\"";
		}
		out += header + "]\n\n";
	}

	// External resources: their ids become their positions, the order of first discovery.
	{
		StringBuilder lines;
		int64_t position = 0;
		for (HashMap<Ref<Resource>, String>::Element &entry : external_ids) {
			entry.value = String::num_int64(++position);
			const Ref<Resource> &res = entry.key;
			String line = "[ext_resource type=" + quoted_escaped(res->get_save_class());
			const int64_t uid = ResourceSaver::get_resource_id_for_path(res->get_path());
			const String uid_text = uid != ResourceUID::INVALID_ID ? uid_to_text(uid) : String();
			if (!uid_text.is_empty()) {
				line += " uid=\"" + uid_text + "\"";
			}
			line += " path=" + quoted_escaped(res->get_path()) + " id=" + quoted_escaped(entry.value) + "]\n";
			lines += line;
		}
		if (position > 0) {
			lines += "\n";
		}
		out += lines.to_string();
	}

	// Sub-resources and the main resource. The first of two built-in resources that share
	// an id keeps it; the other is named anew below.
	HashSet<String> used_ids;
	for (const List<Ref<Resource>>::Element *E = saved_resources.front(); E != nullptr && E->next() != nullptr; E = E->next()) {
		const Ref<Resource> &res = E->get();
		const String id = res->get_scene_unique_id();
		if (!res->is_built_in() || id.is_empty()) {
			continue;
		}
		if (used_ids.has(id)) {
			res->set_scene_unique_id("");
		} else {
			used_ids.insert(id);
		}
	}
	StringBuilder sections;
	for (const List<Ref<Resource>>::Element *E = saved_resources.front(); E != nullptr; E = E->next()) {
		const Ref<Resource> &res = E->get();
		ERR_CONTINUE(!resource_set.has(res));
		const bool main = E->next() == nullptr;
		if (main && packed_scene.is_valid()) {
			break; // The scene's content follows as node sections.
		}
		String section;
		if (main) {
			section = "[resource]\n";
		} else {
			String id = res->get_scene_unique_id();
			// A resource bundled from a file of its own took no part in the pass above, so
			// its id may repeat one already taken.
			if (id.is_empty() || (!res->is_built_in() && used_ids.has(id))) {
				do {
					id = written_class_name(res) + "_" + Resource::generate_scene_unique_id();
				} while (used_ids.has(id));
				res->set_scene_unique_id(id);
			}
			used_ids.insert(id);
			section = "[sub_resource type=" + quoted_escaped(written_class_name(res)) + " id=" + quoted_escaped(id) + "]\n";
			if (replace_subresource_paths) {
				res->set_path(local_path + "::" + id, true);
			}
			internal_ids.insert(res, id);
		}
		_write_properties(res, section);
		if (!main) {
			section += "\n";
		}
		sections += section;
	}
	out += sections.to_string();

	if (packed_scene.is_valid()) {
		_write_scene(out);
	}
	return out;
}

Error ResourceFormatSaverTextInstance::save(const String &p_path, const Ref<Resource> &p_resource, uint32_t p_flags) {
	const String text = to_text(p_path, p_resource, p_flags);
	const CharString bytes = text.utf8();
	file_access_atomic_save::Step failed = file_access_atomic_save::Step::NONE;
	file_access_atomic_save::save(p_path, reinterpret_cast<const uint8_t *>(bytes.get_data()), uint64_t(bytes.length()), &failed);
	const bool err = failed == file_access_atomic_save::Step::OPEN;
	ERR_FAIL_COND_V_MSG(err, ERR_CANT_OPEN, "Cannot save file '" + p_path + "'.");
	ERR_FAIL_COND_V_MSG(failed == file_access_atomic_save::Step::REPLACE, ERR_CANT_CREATE, "Cannot replace '" + p_path + "' with the file just written; it keeps its old contents.");
	return failed == file_access_atomic_save::Step::NONE ? OK : ERR_CANT_CREATE;
}

ResourceFormatSaverText *ResourceFormatSaverText::singleton = nullptr;

ResourceFormatSaverText::ResourceFormatSaverText() {
	singleton = this;
}

ResourceFormatSaverText::~ResourceFormatSaverText() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

Error ResourceFormatSaverText::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	ERR_FAIL_COND_V(p_resource.is_null(), ERR_INVALID_PARAMETER);
	if (p_path.ends_with(".tscn") && !p_resource->is_class("PackedScene")) {
		return ERR_FILE_UNRECOGNIZED;
	}
	ResourceFormatSaverTextInstance saver;
	return saver.save(p_path, p_resource, p_flags);
}

bool ResourceFormatSaverText::recognize(const Ref<Resource> &) const {
	return true;
}

void ResourceFormatSaverText::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	p_extensions->push_back(p_resource.is_valid() && p_resource->is_class("PackedScene") ? "tscn" : "tres");
}
