// ResourceFormatLoaderText: loads ".tscn" and ".tres" files for ResourceLoader and answers its
// questions about them. The header queries read the first tag only; the class scan reads
// every tag but builds nothing, its references yielding null.

#include "scene/resources/resource_format_text.h"

#include "core/object/class_db.h"
#include "core/variant/vformat.h"
#include "scene/resources/resource_format_text_internal.h"

using namespace resource_format_text_internal;

namespace {

// Opens p_path for a query and points a reader at it; null when it cannot be opened.
Ref<FileAccess> rft_open_for_query(const String &p_path, ResourceLoaderText &r_loader) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_valid()) {
		// The paths are set only once the file is open, so a caller tests the returned reference
		// before it asks r_loader anything.
		r_loader.local_path = ResourceLoaderText::localize(p_path);
		r_loader.resource_path = r_loader.local_path;
	}
	return f;
}

} // namespace

// Parses the header into the caller's r_tag and leaves next_tag alone, so a query needs neither
// read_header nor load. A parse error goes through _fail and comes back as the result.
Error ResourceLoaderText::_peek_first_tag(const Ref<FileAccess> &p_file, VariantParser::Tag &r_tag, bool p_check_format) {
	_start(p_file);
	skip_references = true;
	const Error err = VariantParser::parse_tag(stream, lines, error_text, r_tag);
	if (err != OK) {
		return _fail(err, error_text);
	}
	// read_header_uid passes false here: a file of a newer format still gives its uid, while its
	// type and script class come back empty.
	if (!p_check_format) {
		return OK;
	}
	// A tag without a format field passes, and so does one equal to FORMAT_VERSION; FORMAT_VERSION
	// + 1 is the first value refused.
	if (const Variant *format = r_tag.fields.getptr("format")) {
		if (int64_t(*format) > FORMAT_VERSION) {
			return _fail(ERR_FILE_UNRECOGNIZED, "Saved with newer format version");
		}
	}
	return OK;
}

// An empty result covers a failed parse, a newer format, an unknown first tag and a missing type.
// A scene header needs no type field, because its tag name alone decides the answer.
String ResourceLoaderText::peek_type(const Ref<FileAccess> &p_file) {
	VariantParser::Tag tag;
	if (_peek_first_tag(p_file, tag, true) != OK) {
		return String();
	}
	if (tag.name == "vx_scene") {
		return "PackedScene";
	}
	if (tag.name != "vx_resource") {
		return String();
	}
	if (!tag.fields.has("type")) {
		_fail(ERR_PARSE_ERROR, "Missing 'type' field in 'vx_resource' tag");
		return String();
	}
	return tag.fields["type"];
}

String ResourceLoaderText::peek_script_class(const Ref<FileAccess> &p_file) {
	VariantParser::Tag tag;
	if (_peek_first_tag(p_file, tag, true) != OK) {
		return String();
	}
	// Having no script class is a normal answer, so this returns empty without calling _fail.
	if (tag.name != "vx_resource" || !tag.fields.has("script_class")) {
		return String();
	}
	return tag.fields["script_class"];
}

int64_t ResourceLoaderText::read_header_uid(const Ref<FileAccess> &p_file) {
	VariantParser::Tag tag;
	if (_peek_first_tag(p_file, tag, false) != OK) {
		return ResourceUID::INVALID_ID;
	}
	// The tag's name is not looked at: a uid field in the first tag is enough, for scenes and
	// resources alike.
	const Variant *uid_text = tag.fields.getptr("uid");
	return uid_text != nullptr ? uid_from_text(*uid_text) : ResourceUID::INVALID_ID;
}

// Expects the stream just past the opening parenthesis. For ExtResource("1_ab") it consumes "1_ab"
// and the closing parenthesis, so parsing can go on behind the reference. The id is not looked up,
// and the result Variant stays as the caller passed it.
Error ResourceLoaderText::_parse_ext_resource_dummy_cb(void *, VariantParser::Stream *p_stream, Variant &, int32_t &r_line, String &r_err_str) {
	VariantParser::Token token;
	VariantParser::get_token(p_stream, token, r_line, r_err_str);
	if (token.type != VariantParser::TK_NUMBER && token.type != VariantParser::TK_STRING) {
		r_err_str = "Expected number (old style sub-resource index) or String (ext-resource ID)";
		return ERR_PARSE_ERROR;
	}
	VariantParser::get_token(p_stream, token, r_line, r_err_str);
	if (token.type != VariantParser::TK_PARENTHESIS_CLOSE) {
		r_err_str = "Expected ')'";
		return ERR_PARSE_ERROR;
	}
	return OK;
}

// Works like the external version, with its own error text. It does not check that a section with
// this id was read before.
Error ResourceLoaderText::_parse_sub_resource_dummy_cb(void *, VariantParser::Stream *p_stream, Variant &, int32_t &r_line, String &r_err_str) {
	VariantParser::Token token;
	VariantParser::get_token(p_stream, token, r_line, r_err_str);
	if (token.type != VariantParser::TK_NUMBER && token.type != VariantParser::TK_STRING) {
		r_err_str = "Expected number (old style) or string (sub-resource index)";
		return ERR_PARSE_ERROR;
	}
	VariantParser::get_token(p_stream, token, r_line, r_err_str);
	if (token.type != VariantParser::TK_PARENTHESIS_CLOSE) {
		r_err_str = "Expected ')'";
		return ERR_PARSE_ERROR;
	}
	return OK;
}

// Needs read_header first, which leaves the first tag after the header in next_tag. The three
// loops follow the order of sections in a file: external resources, then sub-resources and the
// main resource, then nodes. Names found before an error stay in r_classes.
Error ResourceLoaderText::collect_classes_used(HashSet<StringName> *r_classes) {
	if (error != OK) {
		return error;
	}
	skip_references = true;
	VariantParser::ResourceParser dummy;
	dummy.userdata = this;
	dummy.ext_resource_func = &ResourceLoaderText::_parse_ext_resource_dummy_cb;
	dummy.sub_resource_func = &ResourceLoaderText::_parse_sub_resource_dummy_cb;

	// External resources add no class of their own. Another tag has to follow them, so reaching
	// the end of the file here is an error, unlike in the sections below.
	while (next_tag.name == "ext_resource") {
		const Error err = _read_tag(&dummy);
		if (err != OK) {
			return _fail(err, error_text);
		}
	}

	// Reads and drops the property lines of a section; OK with the next tag in next_tag,
	// ERR_FILE_EOF at the end of the file.
	auto skip_lines = [&]() -> Error {
		while (true) {
			String key;
			Variant value;
			const Error err = _read_item(key, value, &dummy);
			// The end of the file is returned without _fail, because for both callers it is the
			// normal end of the scan.
			if (err == ERR_FILE_EOF) {
				return err;
			}
			if (err != OK) {
				return _fail(err, error_text);
			}
			// An empty key means that a tag was met instead of a property line.
			if (key.is_empty()) {
				return OK;
			}
		}
	};

	while (next_tag.name == "sub_resource" || next_tag.name == "resource") {
		if (next_tag.name == "sub_resource") {
			if (!next_tag.fields.has("type")) {
				return _fail(ERR_FILE_CORRUPT, "Missing 'type' in external resource tag");
			}
			r_classes->insert(StringName(String(next_tag.fields["type"])));
		} else {
			// A "resource" section names no type itself; its class is the one from the header.
			// With main_type "Theme" and one sub-resource of type "StyleBoxFlat", the set gains
			// both names.
			r_classes->insert(StringName(main_type));
		}
		const Error err = skip_lines();
		if (err == ERR_FILE_EOF) {
			return OK;
		}
		if (err != OK) {
			return err;
		}
	}

	// Each pass ends with skip_lines putting the following tag in next_tag, which is what moves
	// the loop forward.
	while (next_tag.name == "node") {
		if (!is_scene) {
			return _fail(ERR_FILE_CORRUPT, "Unexpected 'node' tag in a resource file");
		}
		if (!next_tag.fields.has("type")) {
			return _fail(ERR_FILE_CORRUPT, "Missing 'type' in external resource tag");
		}
		r_classes->insert(StringName(String(next_tag.fields["type"])));
		const Error err = skip_lines();
		if (err == ERR_FILE_EOF) {
			return OK;
		}
		if (err != OK) {
			return err;
		}
	}
	// A tag outside the expected order also ends the scan here with OK. A "sub_resource" placed
	// after the first "node", for example, is not counted.
	return OK;
}

Ref<Resource> ResourceFormatLoaderText::load(const String &p_path, const String &p_original_path, Error *r_error,
		bool p_use_sub_threads, std::atomic<float> *r_progress, CacheMode p_cache_mode) {
	// Set before anything can fail, so the early return below already reports an error; the final
	// result overwrites it.
	if (r_error != nullptr) {
		*r_error = ERR_CANT_OPEN;
	}
	Error err = OK;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	ERR_FAIL_COND_V_MSG(err != OK, Ref<Resource>(), "Cannot open file '" + p_path + "'.");

	ResourceLoaderText loader;
	// The bytes come from p_path, but the loader works under p_original_path when one is given.
	loader.local_path = ResourceLoaderText::localize(p_original_path.is_empty() ? p_path : p_original_path);
	loader.resource_path = loader.local_path;
	// A deep mode is split in two: CACHE_MODE_REPLACE_DEEP becomes REPLACE for this loader and
	// stays REPLACE_DEEP as the external mode. Plain CACHE_MODE_REPLACE pairs with REUSE instead,
	// so it does not spread to external resources.
	switch (p_cache_mode) {
		case CACHE_MODE_IGNORE_DEEP:
			loader.cache_mode = CACHE_MODE_IGNORE;
			loader.external_cache_mode = CACHE_MODE_IGNORE_DEEP;
			break;
		case CACHE_MODE_REPLACE_DEEP:
			loader.cache_mode = CACHE_MODE_REPLACE;
			loader.external_cache_mode = CACHE_MODE_REPLACE_DEEP;
			break;
		case CACHE_MODE_IGNORE:
		case CACHE_MODE_REPLACE:
			loader.cache_mode = p_cache_mode;
			loader.external_cache_mode = CACHE_MODE_REUSE;
			break;
		default:
			loader.cache_mode = CACHE_MODE_REUSE;
			loader.external_cache_mode = CACHE_MODE_REUSE;
			break;
	}
	loader.use_sub_threads = p_use_sub_threads;
	loader.progress = r_progress;
	loader.read_header(f);
	err = loader.load();
	if (r_error != nullptr) {
		*r_error = err;
	}
	// On an error the caller gets null, whatever the loader holds by then.
	return err == OK ? loader.resource : Ref<Resource>();
}

void ResourceFormatLoaderText::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("tscn");
	p_extensions->push_back("tres");
}

void ResourceFormatLoaderText::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const {
	if (p_type.is_empty()) {
		get_recognized_extensions(p_extensions);
		return;
	}
	// Asks whether PackedScene is or derives from p_type, not the reverse. "Resource" therefore
	// gets both extensions, "PackedScene" only "tscn", and "Texture2D" only "tres".
	if (ClassDB::is_parent_class(StringName("PackedScene"), StringName(p_type))) {
		p_extensions->push_back("tscn");
	}
	// Scenes and extensions have formats of their own.
	if (p_type != "PackedScene" && p_type != "VXExtension") {
		p_extensions->push_back("tres");
	}
}

void ResourceFormatLoaderText::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
	// Decided by the extension before the file is opened, so the name is added even when opening
	// fails.
	if (p_path.get_extension().to_lower() == "tscn") {
		r_classes->insert(StringName("PackedScene"));
	}
	ResourceLoaderText loader;
	Ref<FileAccess> f = rft_open_for_query(p_path, loader);
	if (f.is_null()) {
		return;
	}
	loader.read_header(f);
	// A header error needs no test in between, since this call returns at once when one is set.
	loader.collect_classes_used(r_classes);
}

String ResourceFormatLoaderText::get_resource_type(const String &p_path) const {
	const String extension = p_path.get_extension().to_lower();
	// A scene is answered from its extension alone, without touching the disk.
	if (extension == "tscn") {
		return "PackedScene";
	}
	if (extension != "tres") {
		return String();
	}
	ResourceLoaderText loader;
	Ref<FileAccess> f = rft_open_for_query(p_path, loader);
	if (f.is_null()) {
		return String();
	}
	const String type = loader.peek_type(f);
	// Older class names are mapped to their current ones; an empty type skips the lookup and stays
	// empty.
	return type.is_empty() ? type : String(ClassDB::get_compatibility_remapped_class(StringName(type)));
}

String ResourceFormatLoaderText::get_resource_script_class(const String &p_path) const {
	if (p_path.get_extension().to_lower() != "tres") {
		return String();
	}
	ResourceLoaderText loader;
	Ref<FileAccess> f = rft_open_for_query(p_path, loader);
	return f.is_null() ? String() : loader.peek_script_class(f);
}

int64_t ResourceFormatLoaderText::get_resource_uid(const String &p_path) const {
	// Both extensions need the file opened here, because the uid is read from the header.
	const String extension = p_path.get_extension().to_lower();
	if (extension != "tscn" && extension != "tres") {
		return ResourceUID::INVALID_ID;
	}
	ResourceLoaderText loader;
	Ref<FileAccess> f = rft_open_for_query(p_path, loader);
	return f.is_null() ? ResourceUID::INVALID_ID : loader.read_header_uid(f);
}
