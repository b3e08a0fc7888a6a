// Reading a text resource file from the header to its last section: the header tag, the
// external resources (started as loads at their tags, waited for at their first reference),
// the sub-resources and then the main resource; a scene's node sections are read by
// resource_format_text_scene_reader.cpp.
//
// Every failure goes through _fail, which latches `error`, keeps the message and prints it
// with the file and line; later steps return the latched error at once.

#include "scene/resources/resource_format_text.h"

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/vformat.h"
#include "scene/resources/packed_scene.h"
#include "scene/resources/resource_format_text_internal.h"

using namespace resource_format_text_internal;

// The parser hands userdata back to the static callbacks, which cast it to a loader, so a loader
// must stay at the address it was built at: a copy's parser would still point at the first object.
ResourceLoaderText::ResourceLoaderText() {
	parser.userdata = this;
	parser.ext_resource_func = &ResourceLoaderText::_parse_ext_resource_cb;
	parser.sub_resource_func = &ResourceLoaderText::_parse_sub_resource_cb;
	// The game's own files may name resources by path; those load.
	parser.load_resource_paths = true;
}

String ResourceLoaderText::localize(const String &p_path) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings != nullptr ? settings->localize_path(p_path) : p_path.simplify_path();
}

void ResourceLoaderText::_printerr() {
	ERR_PRINT(vformat("%s:%d - Parse Error: %s.", resource_path, int64_t(lines), error_text));
}

Error ResourceLoaderText::_fail(Error p_error, const String &p_text) {
	error = p_error;
	error_text = p_text;
	_printerr();
	return error;
}

Error ResourceLoaderText::_fail_item(Error p_error) {
	// Both tests matter. _parse_ext_resource latches this code through _fail when it aborts on a
	// null load, so the code arrives here already equal to `error`; the same code with nothing
	// latched still gets printed below.
	if (p_error == ERR_FILE_MISSING_DEPENDENCIES && error == p_error) {
		return error; // The reference that failed has printed it already.
	}
	return _fail(p_error, error_text);
}

void ResourceLoaderText::_step_done() {
	steps_done++;
	// The float casts keep the fraction: with 4 steps in total the first one stores 0.25, where
	// integer division would give 0. A total of zero or less means there is no usable count, and
	// nothing is stored.
	if (progress != nullptr && steps_total > 0) {
		// A file whose "load_steps" undercounts its sections still ends at 1.
		progress->store(MIN(float(steps_done) / float(steps_total), 1.0f));
	}
}

// Clears the latched error and the counters, so an earlier failure does not carry into this read.
// The stream is picked by exact_position, which must therefore be set before the call.
void ResourceLoaderText::_start(const Ref<FileAccess> &p_file) {
	lines = 1;
	error = OK;
	error_text = String();
	file = p_file;
	stream = exact_position ? &stream_exact : &stream_block;
	stream->f = file;
	is_scene = false;
	skip_references = false;
	steps_done = 0;
}

// Overwrites next_tag, the one tag of lookahead that load() and the scene reader branch on, so
// fields still needed from the old tag must be copied out first.
Error ResourceLoaderText::_read_tag(VariantParser::ResourceParser *p_parser) {
	return VariantParser::parse_tag(stream, lines, error_text, next_tag, p_parser);
}

// Three outcomes: OK with a key is a property line, OK with an empty key means next_tag now holds
// the following section's tag, and another code is an end of file or a failure for the caller to
// tell apart.
Error ResourceLoaderText::_read_item(String &r_key, Variant &r_value, VariantParser::ResourceParser *p_parser) {
	// The reader fills the tag only when it meets one; a cleared name tells a "= value" line
	// (no key) from a tag.
	next_tag.name = String();
	const Error err = VariantParser::parse_tag_assign_eof(stream, lines, error_text, next_tag, r_key, r_value, p_parser);
	if (err == OK && r_key.is_empty() && next_tag.name.is_empty()) {
		error_text = "Expected a property name before '='";
		return ERR_PARSE_ERROR;
	}
	return err;
}

// Reads the header into the members, then one tag further, so that next_tag holds the first
// section when load() starts; p_skip_first_tag leaves that extra read out. Failures are latched in
// `error`, as nothing is returned.
void ResourceLoaderText::read_header(const Ref<FileAccess> &p_file, bool p_skip_first_tag) {
	_start(p_file);

	VariantParser::Tag tag;
	const Error err = VariantParser::parse_tag(stream, lines, error_text, tag);
	if (err != OK) {
		_fail(err, error_text);
		return;
	}
	if (const Variant *format = tag.fields.getptr("format")) {
		format_version = int32_t(int64_t(*format));
		if (format_version > FORMAT_VERSION) {
			_fail(ERR_FILE_UNRECOGNIZED, "Saved with newer format version");
			return;
		}
	} else {
		format_version = FORMAT_VERSION;
	}

	if (tag.name == "vx_scene") {
		is_scene = true;
	} else if (tag.name == "vx_resource") {
		if (!tag.fields.has("type")) {
			_fail(ERR_PARSE_ERROR, "Missing 'type' field in 'vx_resource' tag");
			return;
		}
		if (const Variant *script_class = tag.fields.getptr("script_class")) {
			main_script_class = *script_class;
		}
		main_type = tag.fields["type"];
	} else {
		_fail(ERR_PARSE_ERROR, vformat("Unrecognized file type '%s'", tag.name));
		return;
	}

	const Variant *uid_text = tag.fields.getptr("uid");
	uid = uid_text != nullptr ? uid_from_text(*uid_text) : ResourceUID::INVALID_ID;
	const Variant *load_steps = tag.fields.getptr("load_steps");
	steps_total = load_steps != nullptr ? int32_t(int64_t(*load_steps)) : 0;

	if (!p_skip_first_tag && _read_tag(&parser) != OK) {
		_fail(ERR_FILE_CORRUPT, "Unexpected end of file");
	}
}

Ref<Resource> ResourceLoaderText::_instantiate(const String &p_type) {
	// Only resource classes are constructed: a file must not be able to create (and run the
	// constructor of) an arbitrary object such as a scene tree.
	if (!ClassDB::class_exists(StringName(p_type))) {
		_fail(ERR_FILE_CORRUPT, vformat("Can't create sub resource of type '%s'", p_type));
		return Ref<Resource>();
	}
	if (!ClassDB::is_parent_class(StringName(p_type), StringName("Resource"))) {
		_fail(ERR_FILE_CORRUPT, vformat("Can't create sub resource of type '%s' as it's not a resource type", p_type));
		return Ref<Resource>();
	}
	Object *object = ClassDB::instantiate(StringName(p_type));
	if (object == nullptr) {
		_fail(ERR_FILE_CORRUPT, vformat("Can't create sub resource of type '%s'", p_type));
		return Ref<Resource>();
	}
	Resource *res = Object::cast_to<Resource>(object);
	if (res == nullptr) {
		// No Ref holds the object yet, so it has to be deleted by hand here; on success the Ref
		// built below takes it over.
		memdelete(object);
		_fail(ERR_FILE_CORRUPT, vformat("Can't create sub resource of type '%s' as it's not a resource type", p_type));
		return Ref<Resource>();
	}
	return Ref<Resource>(res);
}

// A container read from the file can carry a different element type than the property holds. The
// property's present value shows the expected type: if it is an Array typed to int and the file
// gives a plain [1, 2], a new int Array is built from the stored one. When the property cannot be
// read or holds another kind of value, the file's value is passed on unchanged.
void ResourceLoaderText::_apply_property(Resource *p_res, const String &p_key, Variant p_value) {
	const StringName name(p_key);
	if (p_value.get_type() == Variant::ARRAY) {
		bool valid = false;
		const Variant current = p_res->get(name, &valid);
		if (valid && current.get_type() == Variant::ARRAY) {
			const Array typed = current;
			const Array stored = p_value;
			if (!stored.is_same_typed(typed)) {
				p_value = Array(stored, typed.get_typed_builtin(), typed.get_typed_class_name(), typed.get_typed_script());
			}
		}
	} else if (p_value.get_type() == Variant::DICTIONARY) {
		bool valid = false;
		const Variant current = p_res->get(name, &valid);
		if (valid && current.get_type() == Variant::DICTIONARY) {
			const Dictionary typed = current;
			const Dictionary stored = p_value;
			if (!stored.is_same_typed(typed)) {
				p_value = Dictionary(stored, typed.get_typed_key_builtin(), typed.get_typed_key_class_name(), typed.get_typed_key_script(),
						typed.get_typed_value_builtin(), typed.get_typed_value_class_name(), typed.get_typed_value_script());
			}
		}
	}
	p_res->set(name, p_value);
}

Error ResourceLoaderText::load() {
	if (error != OK) {
		return error;
	}

	// Sections have a fixed order: external resources, sub-resources, then one resource or the
	// nodes. Both tag loops end at the first tag of another name, so an ext_resource tag below a
	// sub_resource falls through to the unknown-tag failure at the end.
	while (next_tag.name == "ext_resource") {
		if (!next_tag.fields.has("path")) {
			return _fail(ERR_FILE_CORRUPT, "Missing 'path' in external resource tag");
		}
		if (!next_tag.fields.has("type")) {
			return _fail(ERR_FILE_CORRUPT, "Missing 'type' in external resource tag");
		}
		if (!next_tag.fields.has("id")) {
			return _fail(ERR_FILE_CORRUPT, "Missing 'id' in external resource tag");
		}
		String path = next_tag.fields["path"];
		const String type = next_tag.fields["type"];
		const String id = next_tag.fields["id"];
		// A UID with a registered path wins over the path text, so a resource that has moved can
		// still be found; without one the text path is used, with a warning.
		if (const Variant *uid_field = next_tag.fields.getptr("uid")) {
			const String uid_text = *uid_field;
			const String registered = uid_path(uid_from_text(uid_text));
			if (!registered.is_empty()) {
				path = registered;
			} else {
				WARN_PRINT(vformat("%s:%d - ext_resource, invalid UID: %s - using text path instead: %s", resource_path, int64_t(lines), uid_text, path));
			}
		}
		if (!path.contains("://") && path.is_relative_path()) {
			path = localize(local_path.get_base_dir().path_join(path));
		}

		// When reading goes on past a load that could not start, the entry stays with a null
		// token. A reference to it then yields no resource instead of failing as an unknown id. A
		// repeated id overwrites the earlier entry.
		ExtResource &entry = external_resources[id];
		entry.path = path;
		entry.type = type;
		entry.load_token = ResourceLoader::_start_load(path, type,
				use_sub_threads ? ResourceLoader::LOAD_THREAD_POOL_DISTRIBUTED : ResourceLoader::LOAD_THREAD_CALLER, external_cache_mode);
		if (entry.load_token.is_null()) {
			if (ResourceLoader::get_abort_on_missing_resources()) {
				return _fail(ERR_FILE_CORRUPT, "[ext_resource] referenced non-existent resource at: " + path);
			}
			ResourceLoader::report_missing_dependency(local_path, path, type);
		}

		const Error err = _read_tag(&parser);
		if (err != OK) {
			return _fail(err, error_text);
		}
		steps_done++;
	}
	// External resources count toward no progress.
	steps_total -= steps_done;
	// With load_steps 5 and two external tags, 3 steps remain, for instance two sub-resources and
	// the main resource. Without the field the total is now 0 or less, which _step_done skips.
	steps_done = 0;

	while (next_tag.name == "sub_resource") {
		if (!next_tag.fields.has("type")) {
			return _fail(ERR_FILE_CORRUPT, "Missing 'type' in external resource tag");
		}
		if (!next_tag.fields.has("id")) {
			return _fail(ERR_FILE_CORRUPT, "Missing 'id' in external resource tag");
		}
		const String type = next_tag.fields["type"];
		const String id = next_tag.fields["id"];
		const String path = local_path + "::" + id;

		Ref<Resource> res;
		bool assign = false;
		// Replace mode refills the cached object in place, so its holders see the new content. The
		// state is reset first because the saver leaves out properties at their default value, and
		// an old value would otherwise remain.
		if (cache_mode == ResourceFormatLoader::CACHE_MODE_REPLACE && ResourceCache::has(path)) {
			Ref<Resource> cached = ResourceCache::get_ref(path);
			if (cached.is_valid() && cached->get_class() == type) {
				cached->reset_state();
				res = cached;
				assign = true;
			}
		}
		if (res.is_null() && cache_mode != ResourceFormatLoader::CACHE_MODE_IGNORE && ResourceCache::has(path)) {
			res = ResourceCache::get_ref(path); // Kept as it is: its lines are read and dropped.
		}
		if (res.is_null()) {
			res = _instantiate(type);
			if (res.is_null()) {
				return error;
			}
			assign = true;
		}
		_step_done();
		// Registered before its own lines are read, so a property in the section may refer to the
		// resource itself. A reference to a section further down finds no entry and fails.
		int_resources[id] = res;
		if (assign) {
			if (cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE) {
				res->set_path_cache(path);
			} else {
				res->set_path(path, cache_mode == ResourceFormatLoader::CACHE_MODE_REPLACE);
			}
			res->set_scene_unique_id(id);
		}

		while (true) {
			String key;
			Variant value;
			// An end of file counts as a failure here, unlike in the main resource below: a
			// sub-resource must be followed by another tag. For a resource kept from the cache the
			// values are still parsed, as that moves the stream to the next tag.
			const Error err = _read_item(key, value, &parser);
			if (err != OK) {
				return _fail_item(err);
			}
			if (key.is_empty()) {
				break; // The next tag ends the section.
			}
			if (assign) {
				_apply_property(res.ptr(), key, value);
			}
		}
	}

	if (next_tag.name == "resource") {
		if (is_scene) {
			return _fail(ERR_FILE_CORRUPT, "Unexpected 'resource' tag in a scene file");
		}
		// An override registered for this path comes first, then in replace mode the cached
		// resource of the same class, then a new one. Whichever it is, the file's properties are
		// applied; a main resource has no case where its lines are dropped.
		Ref<Resource> res = ResourceLoader::find_resource_ref_override(local_path);
		if (res.is_null() && cache_mode == ResourceFormatLoader::CACHE_MODE_REPLACE) {
			Ref<Resource> cached = ResourceCache::get_ref(local_path);
			if (cached.is_valid() && cached->get_class() == main_type) {
				cached->reset_state();
				res = cached;
			}
		}
		if (res.is_null()) {
			res = _instantiate(main_type);
			if (res.is_null()) {
				return error;
			}
		}
		while (true) {
			String key;
			Variant value;
			const Error err = _read_item(key, value, &parser);
			if (err == ERR_FILE_EOF) {
				break;
			}
			if (err != OK) {
				return _fail_item(err);
			}
			if (key.is_empty()) {
				return _fail(ERR_FILE_CORRUPT, "Extra tag found when parsing main resource file");
			}
			_apply_property(res.ptr(), key, value);
		}
		error = OK;
		if (cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE) {
			res->set_path_cache(resource_path);
		} else if (!ResourceCache::has(resource_path)) {
			res->set_path(resource_path);
		}
		res->set_as_translation_remapped(false);
		resource = res;
		_step_done();
		return OK;
	}

	if (next_tag.name == "node") {
		if (!is_scene) {
			return _fail(ERR_FILE_CORRUPT, "Unexpected 'node' tag in a resource file");
		}
		Ref<PackedScene> scene = _parse_node_tag(parser);
		if (scene.is_null()) {
			return error;
		}
		error = OK;
		resource = _finish_scene(scene);
		_step_done();
		return OK;
	}

	return _fail(ERR_FILE_CORRUPT, vformat("Unknown tag '%s' in file", next_tag.name));
}

Error ResourceLoaderText::_parse_ext_resource_cb(void *p_self, VariantParser::Stream *p_stream, Variant &r_res, int32_t &r_line, String &r_err_str) {
	return static_cast<ResourceLoaderText *>(p_self)->_parse_ext_resource(p_stream, r_res, r_line, r_err_str);
}

Error ResourceLoaderText::_parse_sub_resource_cb(void *p_self, VariantParser::Stream *p_stream, Variant &r_res, int32_t &r_line, String &r_err_str) {
	return static_cast<ResourceLoaderText *>(p_self)->_parse_sub_resource(p_stream, r_res, r_line, r_err_str);
}

Error ResourceLoaderText::_parse_ext_resource(VariantParser::Stream *p_stream, Variant &r_res, int32_t &r_line, String &r_err_str) {
	VariantParser::Token token;
	VariantParser::get_token(p_stream, token, r_line, r_err_str);
	// Numbers are accepted beside strings; both become text, so ExtResource(1) and
	// ExtResource("1") look up the same id.
	if (token.type != VariantParser::TK_NUMBER && token.type != VariantParser::TK_STRING) {
		r_err_str = "Expected number (old style sub-resource index) or String (ext-resource ID)";
		return ERR_PARSE_ERROR;
	}
	const String id = token.value;
	Error err = OK;
	// While references are skipped, the id and the closing parenthesis are still consumed, but
	// nothing is looked up or waited for and r_res stays untouched.
	if (!skip_references) {
		const ExtResource *entry = external_resources.getptr(id);
		if (entry == nullptr) {
			r_err_str = "Can't load cached ext-resource id: " + id;
			return ERR_PARSE_ERROR;
		}
		if (entry->load_token.is_valid()) {
			Ref<Resource> res = ResourceLoader::_complete_load(*entry->load_token, nullptr);
			if (res.is_valid()) {
				r_res = Variant(res.ptr());
			} else if (!ResourceLoader::is_cleaning_tasks()) {
				if (ResourceLoader::get_abort_on_missing_resources()) {
					// The code is kept rather than returned at once, so that the closing
					// parenthesis is consumed and the stream stands behind the reference. The
					// scene reader relies on this: it clears the error and goes on with the next
					// property.
					err = _fail(ERR_FILE_MISSING_DEPENDENCIES, "[ext_resource] referenced non-existent resource at: " + entry->path);
				} else {
					ResourceLoader::report_missing_dependency(local_path, entry->path, entry->type);
				}
			}
		}
	}
	VariantParser::get_token(p_stream, token, r_line, r_err_str);
	if (token.type != VariantParser::TK_PARENTHESIS_CLOSE) {
		r_err_str = "Expected ')'";
		return ERR_PARSE_ERROR;
	}
	return err;
}

Error ResourceLoaderText::_parse_sub_resource(VariantParser::Stream *p_stream, Variant &r_res, int32_t &r_line, String &r_err_str) {
	VariantParser::Token token;
	VariantParser::get_token(p_stream, token, r_line, r_err_str);
	if (token.type != VariantParser::TK_NUMBER && token.type != VariantParser::TK_STRING) {
		r_err_str = "Expected number (old style sub-resource index) or string";
		return ERR_PARSE_ERROR;
	}
	const String id = token.value;
	if (!skip_references) {
		const Ref<Resource> *res = int_resources.getptr(id);
		ERR_FAIL_NULL_V_MSG(res, ERR_INVALID_PARAMETER, vformat("No sub-resource with the id '%s' stands above this reference.", id));
		r_res = Variant(res->ptr());
	}
	VariantParser::get_token(p_stream, token, r_line, r_err_str);
	if (token.type != VariantParser::TK_PARENTHESIS_CLOSE) {
		r_err_str = "Expected ')'";
		return ERR_PARSE_ERROR;
	}
	return OK;
}
