// ResourceFormatLoaderBinary: loads binary resource files for ResourceLoader and answers its
// questions about them. The header queries walk only as far as the answer lies and stay
// silent on unreadable files; the table queries run a ResourceLoaderBinary over the header
// and tables without creating any resource.

#include "core/io/resource_format_binary.h"

#include "core/io/resource_format_binary_codes.h"
#include "core/io/resource_format_binary_internal.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/variant/vformat.h"

using namespace resource_format_binary;

namespace {

// Appends p_found, lower-cased and sorted by character code.
void append_sorted_lower(const List<String> &p_found, List<String> *p_extensions) {
	Vector<String> sorted;
	for (const String &extension : p_found) {
		// Lower-casing has to come before the sort: "Tres" and "res" end up as "res", "tres",
		// whereas sorting first would put the capital ahead. Duplicates are kept, and entries
		// already in p_extensions stay in front, unsorted.
		sorted.push_back(extension.to_lower());
	}
	sorted.sort();
	for (const String &extension : sorted) {
		p_extensions->push_back(extension);
	}
}

// Opens p_path and reads the header as far as the resource type; null when the file is
// missing, not a binary resource, or newer than this engine reads. Reports nothing.
Ref<FileAccess> open_header(const String &p_path, String &r_type) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return Ref<FileAccess>();
	}
	Error err = OK;
	Ref<FileAccess> stream = open_stream(f, err);
	HeaderStart header;
	// The null test comes first because read_header_start reads from the stream at once. After it
	// succeeds, the byte order is set and the next word is the length of the type name.
	if (stream.is_null() || !read_header_start(stream, header)) {
		return Ref<FileAccess>();
	}
	// The length is checked against the file: a damaged header must not allocate.
	const uint32_t length = stream->get_32();
	// MIN keeps the unsigned subtraction from wrapping: with a file length of 100 and a position
	// of 120, the bytes left come out as 0 rather than a huge number.
	if (length > stream->get_length() - MIN(stream->get_position(), stream->get_length())) {
		return Ref<FileAccess>();
	}
	Vector<uint8_t> bytes = stream->get_buffer(int64_t(length));
	if (stream->eof_reached()) {
		return Ref<FileAccess>();
	}
	// The text ends at the first NUL, or at the end of the buffer when there is none: the five
	// bytes of "Mesh" plus its terminator give four characters.
	int64_t text_length = 0;
	while (text_length < bytes.size() && bytes[text_length] != 0) {
		text_length++;
	}
	r_type = String::utf8(reinterpret_cast<const char *>(bytes.ptr()), text_length);
	// The stream is left just behind the type name; get_resource_script_class reads on from
	// exactly there.
	return stream;
}

// Prepares a reader over the file at p_path for a query; false, reported, when the file
// cannot be opened.
bool open_for_query(const String &p_path, ResourceLoaderBinary &r_loader, Ref<FileAccess> &r_file) {
	r_file = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_V_MSG(r_file.is_null(), false, vformat("Cannot open file '%s'.", p_path));
	// Set before open() runs, because its error messages and warnings name the file by these
	// paths.
	r_loader.local_path = localize(p_path);
	r_loader.resource_path = r_loader.local_path;
	return true;
}

} // namespace

// Seeks to each internal record and reads just the class name that starts it, leaving the
// properties unread. It depends on open() having filled internal_resources and kept the file; when
// open() turned down a newer file, there are no entries and nothing is added.
void ResourceLoaderBinary::get_classes_used(HashSet<StringName> *r_classes) {
	for (const IntResource &entry : internal_resources) {
		if (file.is_null()) {
			return;
		}
		file->seek(entry.offset);
		bool ok = true;
		const String class_name = _read_string(&ok);
		Ref<FileAccess> p_f = file;
		ERR_FAIL_COND(p_f->get_error() != OK);
		if (ok && !class_name.is_empty()) {
			r_classes->insert(StringName(class_name));
		}
	}
}

// Opens p_path, lets ResourceLoaderBinary::open read the header and tables, then lets its load()
// build the resources. open() returns nothing: it leaves its result in the loader's error field,
// which load() checks first. Any failure gives a null resource, with the code in r_error if the
// caller passed one.
Ref<Resource> ResourceFormatLoaderBinary::load(const String &p_path, const String &p_original_path, Error *r_error,
		bool p_use_sub_threads, std::atomic<float> *r_progress, CacheMode p_cache_mode) {
	// Set in advance because the failed-open path below returns without touching r_error again.
	if (r_error != nullptr) {
		*r_error = ERR_FILE_CANT_OPEN;
	}
	Error open_error = OK;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &open_error);
	ERR_FAIL_COND_V_MSG(f.is_null(), Ref<Resource>(), vformat("Cannot open file '%s'.", p_path));

	ResourceLoaderBinary loader;
	// Splits the requested mode in two: one for this file's own resources, one for the files it
	// refers to. The plain modes stop at this file, so CACHE_MODE_REPLACE still reuses cached
	// dependencies. A deep mode becomes its plain form here and is handed on unchanged, so each
	// dependency applies it to its own dependencies as well.
	switch (p_cache_mode) {
		case CACHE_MODE_IGNORE:
		case CACHE_MODE_REUSE:
		case CACHE_MODE_REPLACE:
			loader.cache_mode = p_cache_mode;
			loader.external_cache_mode = CACHE_MODE_REUSE;
			break;
		case CACHE_MODE_IGNORE_DEEP:
			loader.cache_mode = CACHE_MODE_IGNORE;
			loader.external_cache_mode = p_cache_mode;
			break;
		case CACHE_MODE_REPLACE_DEEP:
			loader.cache_mode = CACHE_MODE_REPLACE;
			loader.external_cache_mode = p_cache_mode;
			break;
		default:
			loader.cache_mode = CACHE_MODE_REUSE;
			loader.external_cache_mode = CACHE_MODE_REUSE;
			break;
	}
	loader.threaded_dependencies = p_use_sub_threads;
	loader.progress_out = r_progress;
	// The bytes come from p_path, but the resource is known by the original path when one is
	// given.
	loader.local_path = localize(p_original_path.is_empty() ? p_path : p_original_path);
	loader.resource_path = loader.local_path;
	loader.open(f);
	const Error err = loader.load();
	if (r_error != nullptr) {
		*r_error = err;
	}
	if (err != OK) {
		return Ref<Resource>();
	}
	return loader.loaded_resource;
}

void ResourceFormatLoaderBinary::get_recognized_extensions(List<String> *p_extensions) const {
	List<String> found;
	ClassDB::get_resource_base_extensions(&found);
	append_sorted_lower(found, p_extensions);
}

void ResourceFormatLoaderBinary::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const {
	if (p_type.is_empty()) {
		get_recognized_extensions(p_extensions);
		return;
	}
	// No extension is reported for this type, whatever ClassDB holds for it.
	if (p_type == "VXExtension") {
		return;
	}
	List<String> found;
	ClassDB::get_extensions_for_type(StringName(p_type), &found);
	append_sorted_lower(found, p_extensions);
}

void ResourceFormatLoaderBinary::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
	ResourceLoaderBinary loader;
	Ref<FileAccess> f;
	if (!open_for_query(p_path, loader, f)) {
		return;
	}
	// The last argument keeps the stored paths, so the tables are read without looking ids up or
	// warning about unknown ones.
	loader.open(f, false, true);
	if (loader.error != OK) {
		return;
	}
	loader.get_classes_used(r_classes);
}

String ResourceFormatLoaderBinary::get_resource_type(const String &p_path) const {
	String type;
	if (open_header(p_path, type).is_null()) {
		return String();
	}
	// The file may hold a class name that has since been replaced; callers get the name ClassDB
	// maps it to.
	return ClassDB::get_compatibility_remapped_class(StringName(type));
}

String ResourceFormatLoaderBinary::get_resource_script_class(const String &p_path) const {
	String type;
	Ref<FileAccess> stream = open_header(p_path, type);
	if (stream.is_null()) {
		return String();
	}
	// These reads must follow the field order of ResourceLoaderBinary::open. The offset and the id
	// are read just to move past them, since the script class comes after the id and is present
	// only when its flag is set.
	stream->get_64(); // Import-metadata offset.
	const uint32_t flags = stream->get_32();
	stream->get_64(); // Id.
	if ((flags & FORMAT_FLAG_HAS_SCRIPT_CLASS) == 0) {
		return String();
	}
	const uint32_t length = stream->get_32();
	if (stream->eof_reached() || length > stream->get_length() - MIN(stream->get_position(), stream->get_length())) {
		return String();
	}
	Vector<uint8_t> bytes = stream->get_buffer(int64_t(length));
	int64_t text_length = 0;
	while (text_length < bytes.size() && bytes[text_length] != 0) {
		text_length++;
	}
	return String::utf8(reinterpret_cast<const char *>(bytes.ptr()), text_length);
}

int64_t ResourceFormatLoaderBinary::get_resource_uid(const String &p_path) const {
	// Checking the extension first spares opening files that cannot be resources.
	if (!ClassDB::is_resource_extension(StringName(p_path.get_extension().to_lower()))) {
		return ResourceUID::INVALID_ID;
	}
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return ResourceUID::INVALID_ID;
	}
	ResourceLoaderBinary loader;
	loader.local_path = localize(p_path);
	loader.resource_path = loader.local_path;
	// With p_no_resources set, open() returns once the header is read, so the cost does not grow
	// with the size of the tables.
	loader.open(f, true);
	return loader.error == OK ? loader.uid : ResourceUID::INVALID_ID;
}

// Adds one text per external resource, its parts joined by "::". For type T, path P and id text U,
// an entry without an id gives "P::T" with types and "P" without; an entry with an id gives
// "U::T::P" and "U::::P".
void ResourceFormatLoaderBinary::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	ResourceLoaderBinary loader;
	Ref<FileAccess> f;
	if (!open_for_query(p_path, loader, f)) {
		return;
	}
	loader.open(f, false, true);
	if (loader.error != OK) {
		return;
	}
	ResourceUID *uids = ResourceUID::get_singleton();
	for (const ResourceLoaderBinary::ExtResource &entry : loader.external_resources) {
		const bool with_type = p_add_types && !entry.type.is_empty();
		// Id texts come from the id table's singleton, which every running engine has.
		if (entry.uid == ResourceUID::INVALID_ID || uids == nullptr) {
			p_dependencies->push_back(with_type ? entry.path + "::" + entry.type : entry.path);
			continue;
		}
		const String id_text = uids->id_to_text(entry.uid);
		if (with_type) {
			p_dependencies->push_back(id_text + "::" + entry.type + "::" + entry.path);
		} else if (p_add_types) {
			p_dependencies->push_back(id_text + "::" + entry.path);
		} else {
			// The empty middle part keeps the path in third place, where it also stands when a
			// type is written.
			p_dependencies->push_back(id_text + "::::" + entry.path);
		}
	}
}
