// ResourceFormatLoader's defaults and the routing of each operation to a script or native
// extension override first; the class's script face is its cache-mode constants.

#include "core/io/resource_format_loader.h"

#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/object/script_instance.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_parser.h"
#include "core/variant/vformat.h"

// An overridable operation packs its arguments, if it has some, into local Variants and hands
// pointers to them to _call_override with its record; true means the override's answer is final,
// even when it is false or empty, and false lets the native default run. The defaults lean on one
// another through virtual calls: recognize_path asks for extensions, which may ask handles_type,
// get_classes_used asks get_resource_type, and get_resource_uid asks has_uid_override. A subclass
// that overrides one of those therefore changes the answers built on it. The constructor must have
// named the records before an operation is called.
VARIANT_ENUM_CAST(ResourceFormatLoader::CacheMode)

namespace {

// Resource("path") in the text of the game's own resource files.
Variant format_loader_load_for_text(const String &p_path) {
	// A failed load becomes a null Variant, so the text reader gets a value either way. The cast
	// to Object * selects the Variant constructor that holds an object.
	const Ref<Resource> resource = ResourceLoader::load(p_path);
	return resource.is_valid() ? Variant(static_cast<Object *>(resource.ptr())) : Variant();
}

} // namespace

// Runs for each loader built, including subclasses, since a base constructor always runs.
// Registering the text reader's function again is harmless because it is the same function each
// time.
ResourceFormatLoader::ResourceFormatLoader() {
	// Before the first loader, no file could load: the text reader needs no slot until now.
	VariantParser::set_load_resource_func(&format_loader_load_for_text);
	// These names are what the script instance is asked for, so they must match the methods
	// scripts define letter for letter. With a wrong name the override would not be found and the
	// native default would run in its place.
	_get_recognized_extensions_op.name = StringName("_get_recognized_extensions");
	_recognize_path_op.name = StringName("_recognize_path");
	_handles_type_op.name = StringName("_handles_type");
	_get_resource_type_op.name = StringName("_get_resource_type");
	_get_resource_script_class_op.name = StringName("_get_resource_script_class");
	_get_resource_uid_op.name = StringName("_get_resource_uid");
	_get_dependencies_op.name = StringName("_get_dependencies");
	_get_classes_used_op.name = StringName("_get_classes_used");
	_rename_dependencies_op.name = StringName("_rename_dependencies");
	_exists_op.name = StringName("_exists");
	_load_op.name = StringName("_load");
}

// Each constant is bound under the enum's name as well as the class's, so a mode added to
// CacheMode needs its own line here to be visible to scripts.
void ResourceFormatLoader::_bind_methods() {
	const StringName cls = get_class_static();
	const StringName cache_mode = "CacheMode";
	ClassDB::bind_integer_constant(cls, cache_mode, "CACHE_MODE_IGNORE", CACHE_MODE_IGNORE);
	ClassDB::bind_integer_constant(cls, cache_mode, "CACHE_MODE_REUSE", CACHE_MODE_REUSE);
	ClassDB::bind_integer_constant(cls, cache_mode, "CACHE_MODE_REPLACE", CACHE_MODE_REPLACE);
	ClassDB::bind_integer_constant(cls, cache_mode, "CACHE_MODE_IGNORE_DEEP", CACHE_MODE_IGNORE_DEEP);
	ClassDB::bind_integer_constant(cls, cache_mode, "CACHE_MODE_REPLACE_DEEP", CACHE_MODE_REPLACE_DEEP);
}

// p_args points at the caller's local Variants, which must stay alive until this returns. On
// false, callers ignore r_ret and go on to their default.
bool ResourceFormatLoader::_call_override(OverridableOperation &p_op, const Variant **p_args, int32_t p_argcount, Variant *r_ret) const {
	if (ScriptInstance::try_override(get_script_instance(), p_op.name, p_args, p_argcount, r_ret)) {
		return true;
	}
	if (!p_op.looked_up) {
		p_op.looked_up = true;
		// Native-extension classes fill p_op.extension_call here, by name and hash, once they exist.
	}
	return false;
}

// Only asks whether the method exists and runs nothing, so has_uid_override can decide on a source
// for the id before a call is made.
bool ResourceFormatLoader::_has_override(OverridableOperation &p_op) const {
	const ScriptInstance *instance = get_script_instance();
	if (instance != nullptr && instance->has_method(p_op.name)) {
		return true;
	}
	if (!p_op.looked_up) {
		p_op.looked_up = true;
	}
	return p_op.extension_call != nullptr;
}

namespace {

// The elements of a script's PackedStringArray answer, appended in order.
void format_loader_append_strings(const Variant &p_list, List<String> *r_list) {
	// Entries already in r_list stay in front and duplicates are kept, so one list can gather the
	// answers of several loaders.
	const PackedStringArray strings = p_list;
	for (const String &s : strings) {
		r_list->push_back(s);
	}
}

} // namespace

Ref<FileAccess> ResourceFormatLoader::_open_for_load(const String &p_path, Error *r_error) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	// Starting from ERR_FILE_CORRUPT lets a loader return null at whichever point parsing fails
	// without setting the error itself. A loader that succeeds has to store OK, or its caller sees
	// a failure.
	if (r_error) {
		*r_error = f.is_null() ? ERR_CANT_OPEN : ERR_FILE_CORRUPT;
	}
	return f;
}

Ref<Resource> ResourceFormatLoader::load(const String &p_path, const String &p_original_path, Error *r_error,
		bool p_use_sub_threads, std::atomic<float> *, CacheMode p_cache_mode) {
	const Variant path = p_path;
	const Variant original = p_original_path;
	const Variant sub_threads = p_use_sub_threads;
	const Variant cache_mode = int64_t(p_cache_mode);
	// The order is the parameter order of a script's _load: path, original path, sub-thread flag,
	// cache mode. The progress pointer has no script form and is not passed.
	const Variant *args[4] = { &path, &original, &sub_threads, &cache_mode };
	Variant ret;
	if (_call_override(_load_op, args, 4, &ret)) {
		// An integer is an error code; anything else is the result, null when not a resource.
		if (ret.get_type() == Variant::INT) {
			// An answer of 7, for example, is stored as Error(7) and the result is null. An answer
			// of 0 is also an integer, so it gives null as well, with OK as the error.
			if (r_error != nullptr) {
				*r_error = Error(int64_t(ret));
			}
			return Ref<Resource>();
		}
		if (r_error != nullptr) {
			*r_error = OK;
		}
		// The reference is made while ret still holds the object, so the resource outlives ret
		// when the function returns.
		return Ref<Resource>(Object::cast_to<Resource>(ret.get_live_object()));
	}
	err_print_error("ResourceFormatLoader::load", __FILE__, __LINE__, "Method/function failed. Returning: Ref<Resource>()",
			vformat("Failed to load resource '%s'. ResourceFormatLoader::load was not implemented for this resource type.", p_path), false, REPORT_ERROR);
	return Ref<Resource>();
}

bool ResourceFormatLoader::exists(const String &p_path) const {
	const Variant path = p_path;
	const Variant *args[1] = { &path };
	Variant ret;
	if (_call_override(_exists_op, args, 1, &ret)) {
		// An override's false is final: the file test below is not tried as a second opinion.
		return ret;
	}
	return FileAccess::exists(p_path);
}

void ResourceFormatLoader::get_recognized_extensions(List<String> *p_extensions) const {
	Variant ret;
	// Without an override the list is left as it was, so a native loader must override this method
	// to be recognized by extension.
	if (_call_override(_get_recognized_extensions_op, nullptr, 0, &ret)) {
		format_loader_append_strings(ret, p_extensions);
	}
}

void ResourceFormatLoader::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const {
	// The empty type is tested first, so handles_type, which may run a script, is called only for
	// a real type. For a type that is not handled nothing is appended.
	if (p_type.is_empty() || handles_type(p_type)) {
		get_recognized_extensions(p_extensions);
	}
}

bool ResourceFormatLoader::recognize_path(const String &p_path, const String &p_for_type) const {
	const Variant path = p_path;
	const Variant type = StringName(p_for_type);
	const Variant *args[2] = { &path, &type };
	Variant ret;
	if (_call_override(_recognize_path_op, args, 2, &ret)) {
		return ret;
	}

	const String extension = p_path.get_extension();
	List<String> extensions;
	if (p_for_type.is_empty()) {
		get_recognized_extensions(&extensions);
	} else {
		// If this loader does not handle the type, the list stays empty and the loop below has
		// nothing to match, so the path is refused whatever its extension.
		get_recognized_extensions_for_type(p_for_type, &extensions);
	}
	for (const String &candidate : extensions) {
		if (candidate.nocasecmp_to(extension) == 0) {
			return true;
		}
	}
	return false;
}

bool ResourceFormatLoader::handles_type(const String &p_type) const {
	const Variant type = StringName(p_type);
	const Variant *args[1] = { &type };
	Variant ret;
	if (_call_override(_handles_type_op, args, 1, &ret)) {
		return ret;
	}
	return false;
}

void ResourceFormatLoader::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
	const Variant path = p_path;
	const Variant *args[1] = { &path };
	Variant ret;
	if (_call_override(_get_classes_used_op, args, 1, &ret)) {
		const PackedStringArray classes = ret;
		for (const String &c : classes) {
			// The set is added to and never cleared, so classes gathered from several files can
			// share it and repeats collapse.
			r_classes->insert(StringName(c));
		}
		return;
	}
	// Without an override a file counts as using just its own class. Classes nested inside it are
	// reported only by a loader that overrides this method.
	const String type = get_resource_type(p_path);
	if (!type.is_empty()) {
		r_classes->insert(StringName(type));
	}
}

String ResourceFormatLoader::get_resource_type(const String &p_path) const {
	const Variant path = p_path;
	const Variant *args[1] = { &path };
	Variant ret;
	if (_call_override(_get_resource_type_op, args, 1, &ret)) {
		return ret;
	}
	// The empty string stands for an unknown type; get_classes_used relies on that to add nothing.
	return String();
}

String ResourceFormatLoader::get_resource_script_class(const String &p_path) const {
	const Variant path = p_path;
	const Variant *args[1] = { &path };
	Variant ret;
	if (_call_override(_get_resource_script_class_op, args, 1, &ret)) {
		return ret;
	}
	return String();
}

bool ResourceFormatLoader::has_uid_override() const {
	return _has_override(_get_resource_uid_op);
}

int64_t ResourceFormatLoader::get_resource_uid(const String &p_path) const {
	// The call is virtual, so a subclass may claim ids of its own. If it does and no override runs
	// here, the result is INVALID_ID and the ".uid" file is not consulted.
	if (has_uid_override()) {
		const Variant path = p_path;
		const Variant *args[1] = { &path };
		Variant ret;
		if (_call_override(_get_resource_uid_op, args, 1, &ret)) {
			return ret;
		}
		return ResourceUID::INVALID_ID;
	}

	// The id file beside the resource: its first line is the id's text form.
	Ref<FileAccess> file = FileAccess::open(p_path + ".uid", FileAccess::READ);
	if (file.is_null()) {
		return ResourceUID::INVALID_ID;
	}
	ResourceUID *uids = ResourceUID::get_singleton();
	if (uids == nullptr) {
		return ResourceUID::INVALID_ID;
	}
	return uids->text_to_id(file->get_line());
}

void ResourceFormatLoader::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	const Variant path = p_path;
	const Variant add_types = p_add_types;
	const Variant *args[2] = { &path, &add_types };
	Variant ret;
	if (_call_override(_get_dependencies_op, args, 2, &ret)) {
		format_loader_append_strings(ret, p_dependencies);
	}
}

Error ResourceFormatLoader::rename_dependencies(const String &p_path, const HashMap<String, String> &p_map) {
	Dictionary renames;
	for (const auto &kv : p_map) {
		// Scripts cannot take a HashMap, so the pairs are copied into a Dictionary. Changes a
		// script makes to it do not reach p_map.
		renames[kv.key] = kv.value;
	}
	const Variant path = p_path;
	const Variant renames_arg = renames;
	const Variant *args[2] = { &path, &renames_arg };
	Variant ret;
	if (_call_override(_rename_dependencies_op, args, 2, &ret)) {
		return Error(int64_t(ret));
	}
	// Without an override no file is touched and the answer is still OK, so OK alone does not show
	// that something was renamed.
	return OK;
}
