// ResourceFormatImporter's loading and queries, each answered from a fresh reading of the
// import file, and the importer lookups. ResourceImporter's script face is its enum.

#include "core/io/resource_importer.h"

#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/templates/hash_set.h"

// Answers for a source asset by way of its import file: load and most queries fill a local
// PathAndType through _get_path_and_type, then return one of its fields or pass its path on to
// ResourceLoader. A failed reading turns into an empty, null, -1 or untouched result, except in
// loading, which hands the error to the caller. The importers list serves a separate group of
// questions, namely extensions, import order and lookup by name or extension, and its registration
// order settles ties.
void ResourceImporter::_bind_methods() {
	const StringName cls = get_class_static();
	const StringName order = "ImportOrder";
	ClassDB::bind_integer_constant(cls, order, "IMPORT_ORDER_DEFAULT", IMPORT_ORDER_DEFAULT);
	ClassDB::bind_integer_constant(cls, order, "IMPORT_ORDER_SCENE", IMPORT_ORDER_SCENE);
}

ResourceFormatImporter *ResourceFormatImporter::singleton = nullptr;

ResourceFormatImporter::ResourceFormatImporter() {
	// The most recently built instance becomes the singleton; the pointer owns nothing.
	singleton = this;
}

ResourceFormatImporter::~ResourceFormatImporter() {
	// If A is built and then B, destroying A must leave B registered, so the pointer is cleared
	// only by the instance it names.
	if (singleton == this) {
		singleton = nullptr;
	}
}

Ref<Resource> ResourceFormatImporter::load(const String &p_path, const String &, Error *r_error, bool p_use_sub_threads,
		std::atomic<float> *r_progress, CacheMode p_cache_mode) {
	return load_internal(p_path, r_error, p_use_sub_threads, r_progress, p_cache_mode, false);
}

Ref<Resource> ResourceFormatImporter::load_internal(const String &p_path, Error *r_error, bool p_use_sub_threads,
		std::atomic<float> *r_progress, CacheMode p_cache_mode, bool p_silence) {
	// A fresh record matters: parse_path_and_type accepts a "path.<feature>" line only while the
	// path is still empty.
	PathAndType pat;
	const Error err = _get_path_and_type(p_path, pat);
	if (err != OK) {
		if (r_error != nullptr) {
			*r_error = err;
		}
		return Ref<Resource>();
	}
	// Here *r_error keeps the value the caller gave it, so a silent caller should initialize it.
	// An empty path skips the test, since an importer without a save extension may leave the path
	// out.
	if (p_silence && !pat.path.is_empty() && !FileAccess::exists(pat.path)) {
		return Ref<Resource>();
	}
	return ResourceLoader::_load(pat.path, p_path, pat.type, p_cache_mode, r_error, p_use_sub_threads, r_progress);
}

bool ResourceFormatImporter::exists(const String &p_path) const {
	// The import file is only looked for, not read, so a path can exist by this test and still
	// fail to load.
	return FileAccess::exists(p_path + ".import");
}

// Replaces the base's extension test, which would recognize nothing while no importers are
// registered. The type is ignored because finding it would mean reading the file.
bool ResourceFormatImporter::recognize_path(const String &p_path, const String &) const {
	return FileAccess::exists(p_path + ".import");
}

void ResourceFormatImporter::get_recognized_extensions(List<String> *p_extensions) const {
	// An empty type turns the type filter off, so every importer contributes.
	get_recognized_extensions_for_type(String(), p_extensions);
}

void ResourceFormatImporter::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const {
	// Two importers that both read "png" add it once. Only this call's additions are tracked, so
	// entries the caller already had in p_extensions may be repeated.
	HashSet<String> found;
	for (const Ref<ResourceImporter> &importer : importers) {
		if (!p_type.is_empty()) {
			const String type = importer->get_resource_type();
			// An importer passes when what it makes is p_type or derives from it. One that names
			// no type is left out here but still counts when p_type is empty.
			if (type.is_empty() || !ClassDB::is_parent_class(type, p_type)) {
				continue;
			}
		}
		List<String> extensions;
		importer->get_recognized_extensions(&extensions);
		for (const String &extension : extensions) {
			if (!found.has(extension)) {
				found.insert(extension);
				p_extensions->push_back(extension);
			}
		}
	}
}

void ResourceFormatImporter::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
	PathAndType pat;
	if (_get_path_and_type(p_path, pat) == OK) {
		// The classes are those of the imported resource's file, since the source file itself may
		// be absent. If the import file cannot be read, the set is left as it was.
		ResourceLoader::get_classes_used(pat.path, r_classes);
	}
}

String ResourceFormatImporter::get_resource_type(const String &p_path) const {
	PathAndType pat;
	// The name has already been through ClassDB's compatibility remapping, so it can differ from
	// the text in the import file.
	return _get_path_and_type(p_path, pat) == OK ? pat.type : String();
}

int64_t ResourceFormatImporter::get_resource_uid(const String &p_path) const {
	PathAndType pat;
	// PathAndType's uid also starts at -1, so a file without a "uid" line and a failed reading
	// give the same answer.
	return _get_path_and_type(p_path, pat) == OK ? pat.uid : int64_t(-1);
}

void ResourceFormatImporter::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	PathAndType pat;
	if (_get_path_and_type(p_path, pat) == OK) {
		ResourceLoader::get_dependencies(pat.path, p_dependencies, p_add_types);
	}
}

Variant ResourceFormatImporter::get_resource_metadata(const String &p_path) const {
	PathAndType pat;
	return _get_path_and_type(p_path, pat) == OK ? pat.metadata : Variant();
}

String ResourceFormatImporter::get_internal_resource_path(const String &p_path) const {
	PathAndType pat;
	return _get_path_and_type(p_path, pat) == OK ? pat.path : String();
}

bool ResourceFormatImporter::is_import_valid(const String &p_path) const {
	// The returned error is ignored and only this flag counts. A file that cannot be opened gives
	// false, one with no "valid" line leaves true, and one that says false gives false.
	bool valid = true;
	PathAndType pat;
	(void)_get_path_and_type(p_path, pat, &valid);
	return valid;
}

String ResourceFormatImporter::get_import_group_file(const String &p_path) const {
	bool valid = true;
	PathAndType pat;
	(void)_get_path_and_type(p_path, pat, &valid);
	// The group file is withheld when the import is marked as not valid, even if a "group_file"
	// line was read.
	return valid ? pat.group_file : String();
}

int32_t ResourceFormatImporter::get_import_order(const String &p_path) const {
	Ref<ResourceImporter> importer;
	// An existing import file decides alone: if it cannot be read or names an unknown importer,
	// the order is 0 and the extension is not tried.
	if (FileAccess::exists(p_path + ".import")) {
		PathAndType pat;
		if (_get_path_and_type(p_path, pat) == OK) {
			importer = get_importer_by_name(pat.importer);
		}
	} else {
		importer = get_importer_by_extension(p_path.get_file().get_extension().to_lower());
	}
	return importer.is_valid() ? importer->get_import_order() : 0;
}

Ref<ResourceImporter> ResourceFormatImporter::get_importer_by_name(const String &p_name) const {
	for (const Ref<ResourceImporter> &importer : importers) {
		// Names are compared exactly, case included, and the first registered match wins.
		if (importer->get_importer_name() == p_name) {
			return importer;
		}
	}
	return Ref<ResourceImporter>();
}

Ref<ResourceImporter> ResourceFormatImporter::get_importer_by_extension(const String &p_extension) const {
	const String extension = p_extension.to_lower();
	Ref<ResourceImporter> best;
	// Starting at 0 with a strict comparison means that priorities 1, 2 and 2 pick the second
	// importer, and that a priority of 0 is never picked.
	float best_priority = 0.0f;
	for (const Ref<ResourceImporter> &importer : importers) {
		List<String> extensions;
		importer->get_recognized_extensions(&extensions);
		for (const String &candidate : extensions) {
			// Only the requested extension was lowered, so an importer that lists "PNG" would not
			// match; its list must be lower case.
			if (candidate == extension && importer->get_priority() > best_priority) {
				best = importer;
				best_priority = importer->get_priority();
			}
		}
	}
	return best;
}
