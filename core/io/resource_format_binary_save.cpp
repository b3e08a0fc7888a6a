// Saving one resource tree into a binary resource file: collecting what goes into the
// file, preparing the records and the string table, and writing the header, the tables and
// the records (see resource_format_binary_saver.h for the passes and why they are separate).
//
// Record offsets are only known once the records are written, so the internal table is
// written with zero placeholders first and patched at the end; the rest of the file is
// written strictly forward.

#include "core/io/resource_format_binary_saver.h"

#include "core/io/file_access.h"
#include "core/io/missing_resource.h"
#include "core/io/resource_format_binary.h"
#include "core/io/resource_format_binary_codes.h"
#include "core/object/class_db.h"
#include "core/object/script.h"
#include "core/string/node_path.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/vformat.h"

using namespace resource_format_binary;

// Each half has its own weight, so one resource's many properties, and one property name across
// many resources, spread over different buckets. The unsigned arithmetic may wrap.
uint32_t ResourceFormatSaverBinaryInstance::NonPersistentKey::hash() const {
	return base.hash() * 31u + property.hash();
}

String ResourceFormatSaverBinaryInstance::_resource_get_class(const Ref<Resource> &p_resource) {
	const MissingResource *missing = Object::cast_to<MissingResource>(p_resource.ptr());
	return missing != nullptr ? missing->get_original_class() : p_resource->get_class();
}

// The metadata must exist and be true; an entry holding false leaves the resource saved as usual.
// Collecting and writing both ask this, so a skipped resource gets no record and its references
// become empty.
bool ResourceFormatSaverBinaryInstance::_skips_save(const Resource *p_resource) {
	return p_resource->has_meta("_skip_save_") && bool(p_resource->get_meta("_skip_save_"));
}

// An index is the string's position in strings. Entries are only appended, so an index stays valid
// once given out: "a" gets 0, "b" gets 1, and "a" again returns 0.
int32_t ResourceFormatSaverBinaryInstance::get_string_index(const String &p_string) {
	const StringName name = p_string;
	const int32_t *index = string_map.getptr(name);
	if (index != nullptr) {
		return *index;
	}
	const int32_t added = int32_t(strings.size());
	string_map.insert(name, added);
	strings.push_back(name);
	return added;
}

// A true result must be paired with one nesting-- by the caller; a false one leaves the counter
// alone and must not be. The flag stays set, so the error prints once although nested calls and
// both passes come through here.
bool ResourceFormatSaverBinaryInstance::_enter_container() {
	if (nesting >= ResourceLoaderBinary::MAX_NESTING_DEPTH) {
		if (!nesting_failed) {
			ERR_PRINT(vformat("Can't save '%s': arrays and dictionaries nest deeper than %d levels (one may hold itself).", path, int64_t(ResourceLoaderBinary::MAX_NESTING_DEPTH)));
		}
		nesting_failed = true;
		return false;
	}
	nesting++;
	return true;
}

// p_main is true only for the root. The root usually has a path of its own and would otherwise be
// listed as external instead of being walked.
void ResourceFormatSaverBinaryInstance::_find_resources(const Variant &p_variant, bool p_main) {
	if (nesting_failed) {
		return;
	}
	switch (p_variant.get_type()) {
		case Variant::OBJECT: {
			Resource *res = Object::cast_to<Resource>(p_variant.get_live_object());
			if (res == nullptr) {
				return;
			}
			const Ref<Resource> ref(res);
			if (external_resources.has(ref) || _skips_save(res)) {
				return;
			}
			// A resource with its own file is stored as a reference and its properties are not
			// walked, unless bundling pulls it into this file.
			if (!p_main && !bundle_resources && !res->is_built_in()) {
				if (res->get_path() == path) {
					ERR_PRINT(vformat("Circular reference to resource being saved found: '%s' will be null next time it's loaded.", path));
					return;
				}
				// The index is the map's size before insertion, so the indexes run from 0 without
				// gaps. _write relies on this when it turns the map back into an ordered list.
				const int32_t index = int32_t(external_resources.size());
				external_resources.insert(ref, index);
				return;
			}
			if (resource_set.has(ref)) {
				return;
			}
			// Entered before its properties are walked, so that a cycle ends here.
			resource_set.insert(ref);

			List<PropertyInfo> properties;
			res->get_property_list(&properties);
			// Nesting counts within one property value, as the reader counts it.
			const int32_t outer_nesting = nesting;
			// The outer count is put back after the loop, so that the containers around this
			// resource can still lower it correctly.
			nesting = 0;
			for (const PropertyInfo &info : properties) {
				if (!(info.usage & PROPERTY_USAGE_STORAGE)) {
					continue;
				}
				const Variant value = res->get(info.name);
				if (!(info.usage & PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT)) {
					_find_resources(value);
					continue;
				}
				// The value is kept because reading the property again could yield another object,
				// one the internal table has no entry for. _prepare_records takes this captured
				// value instead of calling the getter again.
				non_persistent_map.insert(NonPersistentKey{ ref, info.name }, value);
				Resource *held = Object::cast_to<Resource>(value.get_live_object());
				if (held == nullptr) {
					_find_resources(value);
					continue;
				}
				// Stored, but not walked: its own state is rebuilt when it loads. Entered once
				// only, or the file would carry two records of it.
				const Ref<Resource> held_ref(held);
				if (!resource_set.has(held_ref)) {
					resource_set.insert(held_ref);
					saved_resources.push_back(held_ref);
				}
			}
			nesting = outer_nesting;
			// Added after its properties are walked, so what a resource holds comes before it and
			// the root comes last. If A holds B and B holds C, the order is C, B, A.
			saved_resources.push_back(ref);
		} break;
		case Variant::ARRAY: {
			const Array array = p_variant;
			if (!_enter_container()) {
				return;
			}
			_find_resources(array.get_typed_script());
			for (const Variant &element : array) {
				_find_resources(element);
			}
			nesting--;
		} break;
		case Variant::DICTIONARY: {
			const Dictionary dict = p_variant;
			if (!_enter_container()) {
				return;
			}
			_find_resources(dict.get_typed_key_script());
			_find_resources(dict.get_typed_value_script());
			List<Variant> keys;
			dict.get_key_list(&keys);
			for (const Variant &key : keys) {
				// Keys are walked as well as values, since either may hold resources, node paths
				// or further containers.
				_find_resources(key);
				_find_resources(dict[key]);
			}
			nesting--;
		} break;
		case Variant::NODE_PATH: {
			// Node-path parts enter the string table first, so that values can name them by
			// index.
			const NodePath node_path = p_variant;
			for (const StringName &name : node_path.get_names()) {
				get_string_index(name);
			}
			for (const StringName &name : node_path.get_subnames()) {
				get_string_index(name);
			}
		} break;
		default: {
		}
	}
}

// Builds one record per saved resource, in the same order, and adds the property names to the
// string table. It must therefore run after _find_resources and before _write stores the table.
void ResourceFormatSaverBinaryInstance::_prepare_records(LocalVector<ResourceData> &r_records) {
	static const StringName missing_resources_meta = "_missing_resources";
	static const String missing_resources_property = "metadata/_missing_resources";
	for (const Ref<Resource> &res : saved_resources) {
		ResourceData data;
		data.type = _resource_get_class(res);
		// Values a stand-in kept for resources that could not be loaded; they are stored
		// back so that the file does not lose them.
		Dictionary missing_values;
		if (res->has_meta(missing_resources_meta)) {
			missing_values = res->get_meta(missing_resources_meta);
		}
		List<PropertyInfo> properties;
		res->get_property_list(&properties);
		for (const PropertyInfo &info : properties) {
			const String name = info.name;
			// The metadata property that carries the kept values is not written itself; its
			// contents go out under the original property names further down.
			if ((skip_editor && name.begins_with("__editor")) || name == missing_resources_property) {
				continue;
			}
			const bool is_missing = missing_values.has(info.name);
			// A property with a kept value is written even when it is not marked for storage.
			if (!(info.usage & PROPERTY_USAGE_STORAGE) && !is_missing) {
				continue;
			}
			// Taken before the default check: the name stays in the table even when the
			// property is left out.
			Property property;
			property.name_idx = get_string_index(name);
			if (info.usage & PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT) {
				const Variant *captured = non_persistent_map.getptr(NonPersistentKey{ res, info.name });
				property.value = captured != nullptr ? *captured : Variant();
			} else {
				property.value = res->get(info.name);
			}
			// The kept value is used only while the property holds no resource. One assigned since
			// then wins.
			if (info.type == Variant::OBJECT && is_missing && Object::cast_to<Resource>(property.value.get_live_object()) == nullptr) {
				property.value = missing_values[info.name];
			}
			bool has_default = false;
			const Variant default_value = ClassDB::get_property_default_value(res->get_class_name(), info.name, &has_default);
			// A value equal to its class default is left out: with a default of 5, a 5 is dropped
			// and a 6 is written. A null default does not count as one, so such a property is
			// written even when it is null.
			if (has_default && default_value.get_type() != Variant::NIL && property.value == default_value) {
				continue;
			}
			property.pi = info;
			data.properties.push_back(property);
		}
		r_records.push_back(data);
	}
}

// Each entry is a path string followed by a 64-bit offset. An entry's position is also the index
// that object references use, so saved_resources must not hold a resource twice: the map would
// stop growing and later indexes would shift.
void ResourceFormatSaverBinaryInstance::_write_internal_table(const Ref<FileAccess> &p_file, HashMap<Ref<Resource>, int32_t> &r_resource_map, LocalVector<uint64_t> &r_offset_slots) {
	_stored(p_file->store_32(uint32_t(saved_resources.size())));

	// Ids that sub-resources already carry are kept where they are unique, so that a file
	// saved again names its sub-resources as before.
	HashSet<String> used_unique_ids;
	// All existing ids are claimed before any new one is made, or a generated id could clash with
	// one carried further down the list. With ids "a", "a", "b", the first "a" and the "b" stay,
	// and the second "a" is cleared and replaced in the next loop.
	for (const Ref<Resource> &res : saved_resources) {
		if (!res->is_built_in()) {
			continue;
		}
		const String id = res->get_scene_unique_id();
		if (id.is_empty()) {
			continue;
		}
		if (used_unique_ids.has(id)) {
			res->set_scene_unique_id("");
		} else {
			used_unique_ids.insert(id);
		}
	}

	for (const Ref<Resource> &res : saved_resources) {
		if (res->is_built_in()) {
			String id = res->get_scene_unique_id();
			if (id.is_empty()) {
				const String prefix = _resource_get_class(res) + "_";
				do {
					id = prefix + Resource::generate_scene_unique_id();
				} while (used_unique_ids.has(id));
				res->set_scene_unique_id(id);
				used_unique_ids.insert(id);
			}
			save_unicode_string(p_file, "local://" + id);
			// This changes the live resource, not the file: its path becomes the saved path, "::"
			// and the id.
			if (takeover_paths) {
				res->set_path(path + "::" + id, true);
			}
		} else {
			save_unicode_string(p_file, res->get_path());
		}
		// The position is noted before the placeholder is stored, so that _write can seek back and
		// overwrite exactly these eight bytes.
		r_offset_slots.push_back(p_file->get_position());
		_stored(p_file->store_64(0));
		const int32_t index = int32_t(r_resource_map.size());
		r_resource_map.insert(res, index);
	}
}

Error ResourceFormatSaverBinaryInstance::_write(const Ref<FileAccess> &p_file, const Ref<Resource> &p_resource) {
	const Ref<FileAccess> &f = p_file;
	_find_resources(Variant(static_cast<Object *>(p_resource.ptr())), true);
	if (nesting_failed) {
		return ERR_INVALID_DATA;
	}

	// The byte-order word is always little-endian; everything after it follows the file.
	_stored(f->store_32(big_endian ? 1 : 0));
	f->set_big_endian(big_endian);
	_stored(f->store_32(0)); // Reals are singles.
	_stored(f->store_32(ENGINE_VERSION_MAJOR));
	_stored(f->store_32(ENGINE_VERSION_MINOR));
	_stored(f->store_32(FORMAT_VERSION));
	if (store_failed || (f->get_error() != OK && f->get_error() != ERR_FILE_EOF)) {
		return ERR_CANT_CREATE;
	}

	// _copy_with_uid parses the header from here through the reserved fields in this same order,
	// so a change to the layout must be made there too.
	save_unicode_string(f, _resource_get_class(p_resource));
	_stored(f->store_64(0)); // No import metadata.

	uint32_t format_flags = FORMAT_FLAG_NAMED_SCENE_IDS | FORMAT_FLAG_UIDS;
	String script_class;
	if (!p_resource->is_class("PackedScene")) {
		const Script *script = Object::cast_to<Script>(p_resource->get_script().get_live_object());
		if (script != nullptr) {
			script_class = script->get_global_name();
		}
	}
	// The flag tells a reader that a class name follows the id. Flag and string must go together,
	// or everything after them is read from the wrong place.
	if (!script_class.is_empty()) {
		format_flags |= FORMAT_FLAG_HAS_SCRIPT_CLASS;
	}
	_stored(f->store_32(format_flags));
	_stored(f->store_64(uint64_t(ResourceSaver::get_resource_id_for_path(path, true))));
	if (!script_class.is_empty()) {
		save_unicode_string(f, script_class);
	}
	for (int32_t i = 0; i < RESERVED_FIELDS; i++) {
		_stored(f->store_32(0));
	}

	LocalVector<ResourceData> records;
	// This completes the string table, which is written next. A name added later would get an
	// index the file does not hold, so write_variant only looks names up.
	_prepare_records(records);

	_stored(f->store_32(strings.size()));
	for (const StringName &name : strings) {
		save_unicode_string(f, name);
	}

	LocalVector<Ref<Resource>> externals;
	externals.resize(external_resources.size());
	for (const auto &E : external_resources) {
		// Each resource goes to the slot of its index, because references in the records name
		// externals by their position in this list.
		externals[uint32_t(E.value)] = E.key;
	}
	_stored(f->store_32(externals.size()));
	for (const Ref<Resource> &res : externals) {
		save_unicode_string(f, res->get_save_class());
		const String res_path = res->get_path();
		save_unicode_string(f, relative_paths ? local_path.relative_path_to_file(res_path) : res_path);
		_stored(f->store_64(uint64_t(ResourceSaver::get_resource_id_for_path(res_path, false))));
	}

	HashMap<Ref<Resource>, int32_t> resource_map;
	LocalVector<uint64_t> offset_slots;
	_write_internal_table(f, resource_map, offset_slots);

	LocalVector<uint64_t> offsets;
	for (const ResourceData &data : records) {
		// Records follow the order of saved_resources, so offsets[i] belongs to offset_slots[i].
		offsets.push_back(f->get_position());
		save_unicode_string(f, data.type);
		_stored(f->store_32(uint32_t(data.properties.size())));
		for (const Property &property : data.properties) {
			_stored(f->store_32(uint32_t(property.name_idx)));
			write_variant(f, property.value, resource_map, external_resources, string_map, property.pi);
		}
	}
	// Checked again because the values were fetched anew for the records. A refused container
	// writes nothing, so the file would be unreadable from that point on.
	if (nesting_failed) {
		return ERR_INVALID_DATA;
	}

	for (uint32_t i = 0; i < offsets.size(); i++) {
		f->seek(offset_slots[i]);
		_stored(f->store_64(offsets[i]));
	}
	// Patching left the position inside the table; the closing magic has to go after the last
	// record.
	f->seek_end();
	_stored(f->store_buffer(reinterpret_cast<const uint8_t *>(MAGIC_PLAIN), 4));

	if (store_failed || (f->get_error() != OK && f->get_error() != ERR_FILE_EOF)) {
		return ERR_CANT_CREATE;
	}
	return OK;
}

// Everything goes to a temporary file beside p_path, and only _replace_with_output touches the
// destination. The tables filled during a save are not cleared here, so each save needs a fresh
// instance.
Error ResourceFormatSaverBinaryInstance::save(const String &p_path, const Ref<Resource> &p_resource, uint32_t p_flags) {
	ERR_FAIL_COND_V_MSG(p_resource.is_null(), ERR_INVALID_PARAMETER, vformat("Can't save a null resource to '%s'.", p_path));
	// The ids made for one path repeat from save to save, so saving again changes little.
	Resource::seed_scene_unique_id(p_path.hash());

	const bool compressed = (p_flags & ResourceSaver::FLAG_COMPRESS) != 0;
	const String temp = _temporary_path(p_path, ".tmp");
	Error err = OK;
	Ref<FileAccess> f = _open_output(temp, compressed, &err);
	ERR_FAIL_COND_V_MSG(f.is_null(), err, vformat("Cannot create file '%s'.", p_path));

	// The options, path and local_path must be set before _write, whose collecting pass already
	// depends on them.
	relative_paths = (p_flags & ResourceSaver::FLAG_RELATIVE_PATHS) != 0;
	skip_editor = (p_flags & ResourceSaver::FLAG_OMIT_EDITOR_PROPERTIES) != 0;
	bundle_resources = (p_flags & ResourceSaver::FLAG_BUNDLE_RESOURCES) != 0;
	big_endian = (p_flags & ResourceSaver::FLAG_SAVE_BIG_ENDIAN) != 0;
	takeover_paths = (p_flags & ResourceSaver::FLAG_REPLACE_SUBRESOURCE_PATHS) != 0 && p_path.begins_with("res://");
	local_path = p_path.get_base_dir();
	path = p_path;

	// A compressed output gets its own magic from the compressed writer, so only a plain file
	// needs one here.
	if (!compressed) {
		_stored(f->store_buffer(reinterpret_cast<const uint8_t *>(MAGIC_PLAIN), 4));
	}
	err = _write(f, p_resource);
	if (err != OK) {
		_discard_output(f, temp);
		ERR_FAIL_V_MSG(err, vformat("Can't save '%s'; the file was left as it was.", p_path));
	}
	return _replace_with_output(f, temp, p_path, compressed);
}
