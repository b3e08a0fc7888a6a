// Working on a text file's header and external resource lines without building anything:
// listing the dependencies, rewriting their paths, and giving the file a new uid.
//
// Both rewrites read with the exact-position stream, so that after a tag the file stands just
// past its "]": the rewritten lines are written fresh and everything after them is copied
// byte for byte. The copy goes to a temporary file beside the original (".depren",
// ".uidren"), which replaces the original only once it is complete; a failed rewrite leaves
// the original as it was.

#include "scene/resources/resource_format_text.h"

#include "core/io/dir_access.h"
#include "core/string/print_string.h"
#include "core/variant/vformat.h"
#include "scene/resources/resource_format_text_internal.h"

using namespace resource_format_text_internal;

namespace {

constexpr int64_t RFT_COPY_BLOCK = 2048;

// The header line of a rewritten file, without its line end.
String rft_header_line(const ResourceLoaderText &p_loader, int64_t p_uid) {
	String line;
	if (p_loader.is_scene) {
		line = "[vx_scene ";
	} else {
		line = "[vx_resource type=" + quoted_escaped(p_loader.main_type) + " ";
		if (!p_loader.main_script_class.is_empty()) {
			line += "script_class=" + quoted_escaped(p_loader.main_script_class) + " ";
		}
	}
	line += "load_steps=" + String::num_int64(p_loader.steps_total) + " format=" + String::num_int64(p_loader.format_version);
	const String uid_text = p_uid != ResourceUID::INVALID_ID ? uid_to_text(p_uid) : String();
	if (!uid_text.is_empty()) {
		line += " uid=\"" + uid_text + "\"";
	}
	return line + "]";
}

// Puts the finished copy at p_temp in place of p_path. The rename replaces the old file in
// one step, so there is no moment without either version on disk.
void rft_replace(const String &p_temp, const String &p_path) {
	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_RESOURCES);
	if (da.is_valid() && da->file_exists(p_temp)) {
		da->rename(p_temp, p_path);
	}
}

// The write error of a finished copy: ERR_CANT_CREATE when the file layer refused bytes.
Error rft_copy_result(const Ref<FileAccess> &p_copy, bool p_stored) {
	p_copy->flush();
	const Error err = p_copy->get_error();
	return (!p_stored || (err != OK && err != ERR_FILE_EOF)) ? ERR_CANT_CREATE : OK;
}

} // namespace

void ResourceLoaderText::get_dependencies(const Ref<FileAccess> &p_file, List<String> *p_dependencies, bool p_add_types) {
	read_header(p_file);
	skip_references = true;
	ERR_FAIL_COND(error != OK);

	while (next_tag.name == "ext_resource") {
		if (!next_tag.fields.has("type")) {
			_fail(ERR_FILE_CORRUPT, "Missing 'type' in external resource tag");
			return;
		}
		if (!next_tag.fields.has("id")) {
			_fail(ERR_FILE_CORRUPT, "Missing 'id' in external resource tag");
			return;
		}
		// A tag without a path is listed as an empty path, which no rename maps.
		String path = next_tag.fields.has("path") ? String(next_tag.fields["path"]) : String();
		const String type = next_tag.fields["type"];
		String fallback_path;
		bool using_uid = false;
		if (const Variant *uid_field = next_tag.fields.getptr("uid")) {
			const int64_t id = uid_from_text(*uid_field);
			if (id != ResourceUID::INVALID_ID) {
				fallback_path = path;
				path = uid_to_text(id);
				using_uid = true;
			}
		}
		if (!using_uid && !path.contains("://") && path.is_relative_path()) {
			path = localize(local_path.get_base_dir().path_join(path));
		}

		if (using_uid) {
			p_dependencies->push_back(path + "::" + (p_add_types ? type : String()) + "::" + fallback_path);
		} else {
			p_dependencies->push_back(p_add_types ? path + "::" + type : path);
		}

		const Error err = _read_tag(&parser);
		if (err != OK) {
			print_line(error_text + " - " + String::num_int64(lines));
			_fail(ERR_FILE_CORRUPT, "Unexpected end of file");
			return;
		}
	}
}

Error ResourceLoaderText::rename_dependencies(const Ref<FileAccess> &p_file, const String &p_path, const HashMap<String, String> &p_map) {
	exact_position = true;
	read_header(p_file, true);
	ERR_FAIL_COND_V(error != OK, error);
	skip_references = true;

	const String base_path = local_path.get_base_dir();
	uint64_t tag_end = file->get_position();
	const String temp_path = p_path + ".depren";
	Ref<FileAccess> copy;
	bool stored = true;

	while (true) {
		if (_read_tag(&parser) != OK) {
			error = ERR_FILE_CORRUPT;
			ERR_FAIL_V(error);
		}
		if (next_tag.name != "ext_resource") {
			if (copy.is_null()) {
				return OK; // No external resources: nothing to rewrite.
			}
			break;
		}
		if (copy.is_null()) {
			Error open_error = OK;
			copy = FileAccess::open(temp_path, FileAccess::WRITE, &open_error);
			ERR_FAIL_COND_V_MSG(copy.is_null(), ERR_CANT_CREATE, "Cannot write the rewritten file '" + temp_path + "'.");
			if (uid == ResourceUID::INVALID_ID) {
				uid = ResourceSaver::get_resource_id_for_path(p_path);
			}
			stored = copy->store_line(rft_header_line(*this, uid)) && stored;
			stored = copy->store_line("") && stored;
		}

		if (!next_tag.fields.has("path") || !next_tag.fields.has("id") || !next_tag.fields.has("type")) {
			error = ERR_FILE_CORRUPT;
			ERR_FAIL_V(error);
		}
		String path = next_tag.fields["path"];
		const String id = next_tag.fields["id"];
		const String type = next_tag.fields["type"];
		if (const Variant *uid_field = next_tag.fields.getptr("uid")) {
			const String registered = uid_path(uid_from_text(*uid_field));
			if (!registered.is_empty()) {
				path = registered;
			}
		}
		// Paths of other schemes ("user://", "uid://") and absolute ones are kept as written.
		const bool relative = !path.contains("://") && path.is_relative_path();
		if (relative) {
			path = base_path.path_join(path).simplify_path();
		}
		if (const String *renamed = p_map.getptr(path)) {
			path = *renamed;
		}
		if (relative) {
			path = base_path.relative_path_to_file(path);
		}

		String line = "[ext_resource type=" + quoted_escaped(type);
		const int64_t new_uid = ResourceSaver::get_resource_id_for_path(path);
		const String new_uid_text = new_uid != ResourceUID::INVALID_ID ? uid_to_text(new_uid) : String();
		if (!new_uid_text.is_empty()) {
			line += " uid=\"" + new_uid_text + "\"";
		}
		line += " path=" + quoted_escaped(path) + " id=" + quoted_escaped(id) + "]";
		stored = copy->store_line(line) && stored;
		tag_end = file->get_position();
	}

	file->seek(tag_end);
	uint8_t block[RFT_COPY_BLOCK];
	uint64_t num_read = file->get_buffer(block, RFT_COPY_BLOCK);
	ERR_FAIL_COND_V_MSG(num_read == UINT64_MAX, ERR_CANT_CREATE, "Failed to allocate memory for buffer.");
	ERR_FAIL_COND_V(num_read == 0, ERR_FILE_CORRUPT);
	// The last rewritten line already ended with its line end.
	if (block[0] == '\n') {
		stored = copy->store_buffer(block + 1, num_read - 1) && stored;
	} else {
		stored = copy->store_buffer(block, num_read) && stored;
	}
	while (!file->eof_reached()) {
		num_read = file->get_buffer(block, RFT_COPY_BLOCK);
		if (num_read == 0 || num_read == UINT64_MAX) {
			break;
		}
		stored = copy->store_buffer(block, num_read) && stored;
	}
	return rft_copy_result(copy, stored);
}

Error ResourceLoaderText::set_uid(const Ref<FileAccess> &p_file, int64_t p_uid) {
	exact_position = true;
	read_header(p_file, true);
	ERR_FAIL_COND_V(error != OK, error);
	skip_references = true;

	const String temp_path = local_path + ".uidren";
	Ref<FileAccess> copy = FileAccess::open(temp_path, FileAccess::WRITE);
	ERR_FAIL_COND_V_MSG(copy.is_null(), ERR_CANT_CREATE, "Cannot write the rewritten file '" + temp_path + "'.");
	bool stored = copy->store_string(rft_header_line(*this, p_uid));

	// Everything after the old header's "]" stays as it was, its line end included.
	uint8_t block[RFT_COPY_BLOCK];
	while (!file->eof_reached()) {
		const uint64_t num_read = file->get_buffer(block, RFT_COPY_BLOCK);
		if (num_read == 0 || num_read == UINT64_MAX) {
			break;
		}
		stored = copy->store_buffer(block, num_read) && stored;
	}
	return rft_copy_result(copy, stored);
}

void ResourceFormatLoaderText::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND(f.is_null());
	ResourceLoaderText loader;
	loader.local_path = ResourceLoaderText::localize(p_path);
	loader.resource_path = loader.local_path;
	loader.get_dependencies(f, p_dependencies, p_add_types);
}

Error ResourceFormatLoaderText::rename_dependencies(const String &p_path, const HashMap<String, String> &p_map) {
	Error err = OK;
	{
		Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
		ERR_FAIL_COND_V(f.is_null(), ERR_CANT_OPEN);
		ResourceLoaderText loader;
		loader.local_path = ResourceLoaderText::localize(p_path);
		loader.resource_path = loader.local_path;
		err = loader.rename_dependencies(f, p_path, p_map);
	}
	if (err == OK) {
		rft_replace(p_path + ".depren", p_path);
	}
	return err;
}

Error ResourceFormatSaverText::set_uid(const String &p_path, int64_t p_uid) {
	const String lower = p_path.to_lower();
	if (!lower.ends_with(".tscn") && !lower.ends_with(".tres")) {
		return ERR_FILE_UNRECOGNIZED;
	}
	const String local_path = ResourceLoaderText::localize(p_path);
	Error err = OK;
	{
		Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
		ERR_FAIL_COND_V(f.is_null(), ERR_CANT_OPEN);
		ResourceLoaderText loader;
		loader.local_path = local_path;
		loader.resource_path = local_path;
		err = loader.set_uid(f, p_uid);
	}
	if (err == OK) {
		rft_replace(local_path + ".uidren", local_path);
	}
	return err;
}
