// ResourceFormatSaver's defaults and the routing of each operation to a script or native
// extension override first. A saver that overrides nothing accepts nothing: it recognizes
// no resource, lists no extension and cannot save, so an empty script saver in the table
// is harmless.

#include "core/io/resource_saver.h"

#include "core/object/script_instance.h"
#include "core/variant/variant.h"

ResourceFormatSaver::ResourceFormatSaver() {
	_save_op.name = StringName("_save");
	_set_uid_op.name = StringName("_set_uid");
	_recognize_op.name = StringName("_recognize");
	_get_recognized_extensions_op.name = StringName("_get_recognized_extensions");
	_recognize_path_op.name = StringName("_recognize_path");
}

bool ResourceFormatSaver::_call_override(OverridableOperation &p_op, const Variant **p_args, int32_t p_argcount, Variant *r_ret) const {
	if (ScriptInstance::try_override(get_script_instance(), p_op.name, p_args, p_argcount, r_ret)) {
		return true;
	}
	if (!p_op.looked_up) {
		p_op.looked_up = true;
		// Native-extension classes fill p_op.extension_call here, by name and hash, once they exist.
	}
	return false;
}

namespace {

// A resource as a script argument: the object itself, or null.
Variant format_saver_resource_arg(const Ref<Resource> &p_resource) {
	return p_resource.is_valid() ? Variant(static_cast<Object *>(p_resource.ptr())) : Variant();
}

} // namespace

Error ResourceFormatSaver::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	const Variant resource = format_saver_resource_arg(p_resource);
	const Variant path = p_path;
	const Variant flags = int64_t(p_flags);
	const Variant *args[3] = { &resource, &path, &flags };
	Variant ret;
	if (_call_override(_save_op, args, 3, &ret)) {
		return Error(int64_t(ret));
	}
	return ERR_METHOD_NOT_FOUND;
}

Error ResourceFormatSaver::set_uid(const String &p_path, int64_t p_uid) {
	const Variant path = p_path;
	const Variant uid = p_uid;
	const Variant *args[2] = { &path, &uid };
	Variant ret;
	if (_call_override(_set_uid_op, args, 2, &ret)) {
		return Error(int64_t(ret));
	}
	return ERR_FILE_UNRECOGNIZED;
}

bool ResourceFormatSaver::recognize(const Ref<Resource> &p_resource) const {
	const Variant resource = format_saver_resource_arg(p_resource);
	const Variant *args[1] = { &resource };
	Variant ret;
	if (_call_override(_recognize_op, args, 1, &ret)) {
		return ret;
	}
	return false;
}

void ResourceFormatSaver::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	const Variant resource = format_saver_resource_arg(p_resource);
	const Variant *args[1] = { &resource };
	Variant ret;
	if (_call_override(_get_recognized_extensions_op, args, 1, &ret)) {
		const PackedStringArray extensions = ret;
		for (const String &extension : extensions) {
			p_extensions->push_back(extension);
		}
	}
}

bool ResourceFormatSaver::recognize_path(const Ref<Resource> &p_resource, const String &p_path) const {
	const Variant resource = format_saver_resource_arg(p_resource);
	const Variant path = p_path;
	const Variant *args[2] = { &resource, &path };
	Variant ret;
	if (_call_override(_recognize_path_op, args, 2, &ret)) {
		return ret;
	}

	// Through the virtual call, so that a native subclass's own list is the one tested.
	const String extension = p_path.get_extension();
	List<String> extensions;
	get_recognized_extensions(p_resource, &extensions);
	for (const String &candidate : extensions) {
		if (candidate.nocasecmp_to(extension) == 0) {
			return true;
		}
	}
	return false;
}
