// Loading ".json" files as JSON resources, and the format loader that offers it to
// ResourceLoader.

#include "core/io/json_resource_format.h"

#include "core/io/file_access.h"
#include "core/templates/list.h"

namespace json_resource_format_internal {

// Turns JSON text on disk into a resource: the free functions do the work, and the loader's
// methods forward to the ones with the same names. A load checks that the file exists, reads and
// parses it, and hands the object out only after a parse without errors.
Ref<JSON> load(const String &p_path, Error *r_error) {
	if (r_error) {
		*r_error = ERR_FILE_CANT_OPEN;
	}
	// Without this check a missing file would reach the parser as empty text and come back as a
	// parse error.
	if (!FileAccess::exists(p_path)) {
		if (r_error) {
			*r_error = ERR_FILE_NOT_FOUND;
		}
		return Ref<JSON>();
	}

	Ref<JSON> json;
	json.instantiate();
	// An unreadable file reports itself and gives empty text, which then fails to parse.
	const Error err = json->parse(FileAccess::get_file_as_string(p_path), false);
	if (err != OK) {
		if (r_error) {
			*r_error = err;
		}
		// The line and message live in the parsed object, so they are read before the return drops
		// it.
		ERR_PRINT("Error parsing JSON file at '" + p_path + "', on line " + String::num_int64(json->get_error_line()) + ": " + json->get_error_message());
		return Ref<JSON>();
	}
	if (r_error) {
		*r_error = OK;
	}
	return json;
}

String get_resource_type(const String &p_path) {
	// "A.JSON" matches, while "a.json.bak" has the extension "bak" and gives an empty string.
	return p_path.get_extension().to_lower() == "json" ? String("JSON") : String();
}

void get_recognized_extensions(List<String> *p_extensions) {
	p_extensions->push_back("json");
}

bool handles_type(const String &p_type) {
	return p_type == "JSON";
}

} // namespace json_resource_format_internal

Ref<Resource> ResourceFormatLoaderJSON::load(const String &p_path, const String &, Error *r_error, bool, std::atomic<float> *, CacheMode) {
	return json_resource_format_internal::load(p_path, r_error);
}

void ResourceFormatLoaderJSON::get_recognized_extensions(List<String> *p_extensions) const {
	json_resource_format_internal::get_recognized_extensions(p_extensions);
}

bool ResourceFormatLoaderJSON::handles_type(const String &p_type) const {
	// The qualifier is needed: a bare handles_type(p_type) would find this method and recurse
	// without end.
	return json_resource_format_internal::handles_type(p_type);
}

String ResourceFormatLoaderJSON::get_resource_type(const String &p_path) const {
	return json_resource_format_internal::get_resource_type(p_path);
}
