// Loading scripts through the script cache, and saving their source text.

#include "modules/vxscript/vxscript_resource_format.h"

#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_cache.h"
#include "modules/vxscript/vxscript_parser.h"

#include "core/io/file_access.h"
#include "core/io/file_access_atomic_save.h"
#include "core/object/script_language.h"
#include "core/variant/vformat.h"

// Scripts go in and out of the resource system here by two unequal routes. Loading hands the
// requested path to the script cache and passes on whatever script comes back, so a broken script
// yields a printed error, an OK status and a usable object, while a null script passes the cache's
// error to the caller. Saving encodes the source text, replaces the file atomically, and only then
// asks the language to reload the script.
Ref<Resource> ResourceFormatLoaderVXScript::load(const String &p_path, const String &p_original_path, Error *r_error, bool, std::atomic<float> *, CacheMode p_cache_mode) {
	const bool update_from_disk = p_cache_mode == CACHE_MODE_IGNORE || p_cache_mode == CACHE_MODE_IGNORE_DEEP;
	const String requested = p_original_path.is_empty() ? p_path : p_original_path;

	Error err = OK;
	const Ref<VXScript> script = VXScriptCache::get_compiled_script(requested, err, String(), update_from_disk);
	if (err != OK && script.is_valid()) {
		ERR_PRINT_ED(vformat("Failed to load script \"%s\" with error \"%s\".", requested, VXScriptCache::describe_error(err)));
	}
	if (r_error != nullptr) {
		*r_error = script.is_valid() ? OK : err;
	}
	return script;
}

void ResourceFormatLoaderVXScript::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("vx");
	p_extensions->push_back("vxc");
}

bool ResourceFormatLoaderVXScript::handles_type(const String &p_type) const {
	return p_type == "Script" || p_type == "VXScript";
}

String ResourceFormatLoaderVXScript::get_resource_type(const String &p_path) const {
	// Lowercasing first makes "A.VXC" match as "vxc"; an extension outside the two gives an empty
	// type.
	const String extension = p_path.get_extension().to_lower();
	return extension == "vx" || extension == "vxc" ? String("VXScript") : String();
}

void ResourceFormatLoaderVXScript::get_dependencies(const String &p_path, List<String> *, bool) {
	const Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_MSG(file.is_null(), "Cannot open file '" + p_path + "'.");
	const String source = file->get_as_utf8_string();
	if (source.is_empty()) {
		return;
	}
	VXScriptParser parser;
	parser.parse(source, p_path, false, true);
}

Error ResourceFormatSaverVXScript::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t) {
	const Ref<VXScript> sqscr(Object::cast_to<VXScript>(p_resource.ptr()));
	ERR_FAIL_COND_V(sqscr.is_null(), ERR_INVALID_PARAMETER);

	// The encoded text needs a named variable because the save reads through a pointer into it.
	// Its length counts bytes without the terminator, so a source of "é" writes 2 bytes and no
	// trailing zero.
	const CharString utf8 = sqscr->get_source_code().utf8();
	file_access_atomic_save::Step failed = file_access_atomic_save::Step::NONE;
	const Error err = file_access_atomic_save::save(p_path, reinterpret_cast<const uint8_t *>(utf8.get_data()), uint64_t(utf8.length()), &failed);
	switch (failed) {
		case file_access_atomic_save::Step::NONE:
			break;
		case file_access_atomic_save::Step::OPEN:
			// The macro prints and returns when err is set; the plain return below keeps this case
			// from running on into the next.
			ERR_FAIL_COND_V_MSG(err, err, "Cannot save VXScript file '" + p_path + "'.");
			return err;
		case file_access_atomic_save::Step::WRITE:
		case file_access_atomic_save::Step::REPLACE:
			// The previous file is kept whole; the new text did not get in.
			return ERR_CANT_CREATE;
	}

	// Reached only when no step failed, so a failed save never triggers a reload.
	if (ScriptServer::is_reload_after_save_enabled() && VXScript::language != nullptr) {
		VXScript::language->reload_tool_script(p_resource, true);
	}
	return OK;
}

bool ResourceFormatSaverVXScript::recognize(const Ref<Resource> &p_resource) const {
	return Object::cast_to<VXScript>(p_resource.ptr()) != nullptr;
}

void ResourceFormatSaverVXScript::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	if (Object::cast_to<VXScript>(p_resource.ptr()) != nullptr) {
		// Only the text extension is offered, since save writes source and not the compiled form.
		p_extensions->push_back("vx");
	}
}
