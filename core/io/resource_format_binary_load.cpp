// The second half of reading a binary resource file: start loading the external resources,
// then turn each record of the internal table into a resource, the main one last.
//
// External resources are started all at once and waited for only when a value refers to
// one, so that with threaded dependencies they load on the pool while the records are
// read. Records are read in table order; the writer orders sub-resources before the
// resources that refer to them, so an internal reference finds its target in
// internal_cache except along a reference cycle.

#include "core/io/resource_format_binary.h"

#include "core/io/missing_resource.h"
#include "core/io/resource_format_binary_internal.h"
#include "core/object/class_db.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/vformat.h"

using namespace resource_format_binary;

Error ResourceLoaderBinary::_load_externals() {
	for (ExtResource &entry : external_resources) {
		String path = entry.path;
		if (const String *remapped = path_remaps.getptr(path)) {
			path = *remapped;
		}
		if (!path.contains("://") && path.is_relative_path()) {
			path = localize(resource_path.get_base_dir().path_join(path));
		}
		entry.load_request = ResourceLoader::_start_load(path, entry.type,
				threaded_dependencies ? ResourceLoader::LOAD_THREAD_POOL_DISTRIBUTED : ResourceLoader::LOAD_THREAD_CALLER, external_cache_mode);
		if (entry.load_request.is_valid()) {
			continue;
		}
		if (ResourceLoader::get_abort_on_missing_resources()) {
			error = ERR_FILE_MISSING_DEPENDENCIES;
			ERR_FAIL_V_MSG(error, vformat("Can't load dependency: '%s'.", path));
		}
		ResourceLoader::report_missing_dependency(local_path, path, entry.type);
	}
	return OK;
}

Error ResourceLoaderBinary::_assign_properties(Resource *p_res, bool p_is_missing) {
	const uint32_t count = file->get_32();
	// A property is at least a name reference and a value code.
	if (file->eof_reached() || !_fits(count, 8)) {
		return _corrupt(vformat("a record of %d properties is longer than the file", int64_t(count)));
	}
	const bool creating_missing = ResourceLoader::is_creating_missing_resources();
	Dictionary missing_properties;
	for (uint32_t i = 0; i < count; i++) {
		bool ok = true;
		const StringName name = _read_name(&ok);
		if (!ok) {
			return _corrupt("a property name is not in the file's string table");
		}
		if (name == StringName()) {
			error = ERR_FILE_CORRUPT;
			ERR_FAIL_V(ERR_FILE_CORRUPT);
		}
		Variant value;
		error = parse_variant(value);
		if (error != OK) {
			return error;
		}

		if (value.get_type() == Variant::OBJECT) {
			Object *object = value;
			if (p_is_missing || !creating_missing) {
				p_res->set(name, value);
				continue;
			}
			if (Object::cast_to<MissingResource>(object) != nullptr) {
				missing_properties[String(name)] = value;
				continue;
			}
		} else if (value.get_type() == Variant::ARRAY) {
			bool valid = false;
			const Variant current = p_res->get(name, &valid);
			if (valid && current.get_type() == Variant::ARRAY) {
				const Array typed = current;
				const Array stored = value;
				if (!stored.is_same_typed(typed)) {
					value = Array(stored, typed.get_typed_builtin(), typed.get_typed_class_name(), typed.get_typed_script());
				}
			}
		} else if (value.get_type() == Variant::DICTIONARY) {
			bool valid = false;
			const Variant current = p_res->get(name, &valid);
			if (valid && current.get_type() == Variant::DICTIONARY) {
				const Dictionary typed = current;
				const Dictionary stored = value;
				if (!stored.is_same_typed(typed)) {
					value = Dictionary(stored, typed.get_typed_key_builtin(), typed.get_typed_key_class_name(), typed.get_typed_key_script(),
							typed.get_typed_value_builtin(), typed.get_typed_value_class_name(), typed.get_typed_value_script());
				}
			}
		}
		p_res->set(name, value);
	}
	if (!missing_properties.is_empty()) {
		p_res->set_meta("_missing_resources", missing_properties);
	}
	return OK;
}

Error ResourceLoaderBinary::load() {
	if (error != OK) {
		return error;
	}
	if (file.is_null()) {
		return ERR_FILE_EOF; // A file too new to read: open kept no tables.
	}
	error = _load_externals();
	if (error != OK) {
		return error;
	}

	const int32_t count = internal_resources.size();
	for (int32_t i = 0; i < count; i++) {
		const bool main = i == count - 1;
		IntResource &entry = internal_resources.write[i];
		String path = entry.path;
		String id;

		if (path.begins_with("local://")) {
			id = path.substr(8);
			path = resource_path + "::" + id;
			entry.path = path; // Internal references look resources up under this path.
			if (cache_mode == ResourceFormatLoader::CACHE_MODE_REUSE && ResourceCache::has(path)) {
				Ref<Resource> cached = ResourceCache::get_ref(path);
				if (cached.is_valid()) {
					error = OK;
					internal_cache[path] = cached;
					continue;
				}
			}
		} else if (cache_mode != ResourceFormatLoader::CACHE_MODE_IGNORE && !ResourceCache::has(resource_path)) {
			path = resource_path;
		}

		file->seek(entry.offset);
		bool ok = true;
		const String class_name = _read_string(&ok);
		if (!ok || file->eof_reached()) {
			return _corrupt(vformat("the record of resource #%d lies outside the file", int64_t(i)));
		}

		Ref<Resource> res;
		bool is_missing = false;
		bool refilled = false; // A cached resource filled again in place keeps its path and id.
		if (main) {
			res = ResourceLoader::find_resource_ref_override(local_path);
		}
		if (res.is_null() && cache_mode == ResourceFormatLoader::CACHE_MODE_REPLACE && ResourceCache::has(path)) {
			Ref<Resource> cached = ResourceCache::get_ref(path);
			if (cached.is_valid() && cached->get_class() == class_name) {
				cached->reset_state();
				res = cached;
				refilled = true;
			}
		}
		if (res.is_null()) {
			Object *object = ClassDB::instantiate(class_name);
			if (object == nullptr && ResourceLoader::is_creating_missing_resources()) {
				Ref<MissingResource> missing;
				missing.instantiate();
				missing->set_original_class(class_name);
				missing->set_recording_properties(true);
				res = missing;
				is_missing = true;
			} else if (object == nullptr) {
				error = ERR_FILE_CORRUPT;
				ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("'%s': Resource of unrecognized type in file: '%s'.", local_path, class_name));
			} else {
				Resource *created = Object::cast_to<Resource>(object);
				if (created == nullptr) {
					const String object_class = object->get_class();
					memdelete(object);
					error = ERR_FILE_CORRUPT;
					ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("'%s': Resource type in resource field not a resource, type is: %s.", local_path, object_class));
				}
				res = Ref<Resource>(created);
			}
		}
		if (!refilled) {
			if (!path.is_empty()) {
				if (cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE) {
					res->set_path_cache(path);
				} else {
					res->set_path(path, cache_mode == ResourceFormatLoader::CACHE_MODE_REPLACE);
				}
			}
			res->set_scene_unique_id(id);
		}
		if (!main) {
			internal_cache[path] = res;
		}

		const Error err = _assign_properties(res.ptr(), is_missing);
		if (is_missing) {
			static_cast<MissingResource *>(res.ptr())->set_recording_properties(false);
		}
		if (err != OK) {
			return err;
		}
		if (progress_out != nullptr) {
			progress_out->store(float(i + 1) / float(count));
		}
		created_resources.push_back(res);

		if (main) {
			file.unref();
			loaded_resource = res;
			res->set_as_translation_remapped(false);
			error = OK;
			return OK;
		}
	}
	return ERR_FILE_EOF;
}
