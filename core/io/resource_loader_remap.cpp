// Remaps: the path actually read for a path asked for. In order: the translation remap
// picks a variant of the resource for the current locale, the path remap table maps one
// path to another, and for paths without a table entry a ".remap" file beside the resource
// may name the real file (data packs point scripts at their compiled form that way).
//
// The current locale belongs to the translation server, which registers its queries with
// set_locale_functions; until one does, no translation remap applies.

#include "core/io/resource_loader.h"

#include "core/io/file_access.h"
#include "core/io/resource_uid.h"
#include "core/os/os.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_parser.h"
#include "core/variant/vformat.h"

SelfList<Resource>::List ResourceLoader::remapped_list;
HashMap<String, Vector<String>> ResourceLoader::translation_remaps;
HashMap<String, String> ResourceLoader::path_remaps;
String (*ResourceLoader::current_locale_func)() = nullptr;
int32_t (*ResourceLoader::compare_locales_func)(const String &, const String &) = nullptr;

void ResourceLoader::set_locale_functions(String (*p_current_locale)(), int32_t (*p_compare_locales)(const String &, const String &)) {
	current_locale_func = p_current_locale;
	compare_locales_func = p_compare_locales;
}

String ResourceLoader::_read_remap_file(const String &p_path) {
	Ref<FileAccess> file = FileAccess::open(p_path + ".remap", FileAccess::READ);
	if (file.is_null()) {
		return p_path;
	}
	const String text = file->get_as_text();
	file.unref();
	return _remap_from_text(p_path, text);
}

String ResourceLoader::_remap_from_text(const String &p_path, const String &p_text) {
	VariantParser::StreamString stream;
	stream.source = p_text;
	String new_path = p_path;
	int32_t lines = 0;
	String error_text;
	VariantParser::Tag tag;
	String key;
	Variant value;
	while (true) {
		key = String();
		tag.fields.clear();
		tag.name = String();
		const Error err = VariantParser::parse_tag_assign_eof(&stream, lines, error_text, tag, key, value, nullptr, true);
		if (err == ERR_FILE_EOF) {
			break;
		}
		if (err != OK) {
			err_print_error("ResourceLoader::_path_remap", __FILE__, __LINE__,
					vformat("Parse error: %s.remap:%d error: %s.", p_path, lines, error_text), false, REPORT_ERROR);
			break;
		}
		if (key == "path") {
			new_path = value;
			break;
		}
		// Only the section tag may come before the path.
		if (!key.is_empty() || tag.name != "remap") {
			break;
		}
	}
	return new_path;
}

String ResourceLoader::_path_remap(const String &p_path, bool *r_translation_remapped) {
	if (r_translation_remapped != nullptr) {
		*r_translation_remapped = false;
	}
	String new_path = p_path;

	const Vector<String> *variants = translation_remaps.getptr(p_path);
	if (variants != nullptr && current_locale_func != nullptr) {
		const String locale = current_locale_func();
		if (locale.length() < 2) {
			err_print_error("ResourceLoader::_path_remap", __FILE__, __LINE__, "Condition \"locale.length() < 2\" is true. Returning: p_path",
					vformat("Could not remap path '%s' for translation as configured locale '%s' is invalid.", p_path, locale), false, REPORT_ERROR);
			return p_path;
		}
		int32_t best_score = 0;
		for (const String &variant : *variants) {
			const int32_t split = variant.rfind(":");
			if (split < 0) {
				continue;
			}
			const String variant_locale = variant.substr(split + 1).strip_edges();
			const int32_t score = compare_locales_func != nullptr ? compare_locales_func(locale, variant_locale) : (locale == variant_locale ? 10 : 0);
			// The last of equally good entries wins, unless an exact match came first.
			if (score > 0 && score >= best_score) {
				new_path = variant.left(split);
				best_score = score;
				if (score == 10) {
					break;
				}
			}
		}
		if (r_translation_remapped != nullptr) {
			*r_translation_remapped = true;
		}
		if (!FileAccess::exists(new_path + ".import") && !FileAccess::exists(new_path)) {
			WARN_PRINT(vformat("Translation remap '%s' does not exist. Falling back to '%s'.", new_path, p_path));
			new_path = p_path;
		}
	}

	const String *mapped = path_remaps.getptr(new_path);
	if (mapped != nullptr) {
		return *mapped;
	}
	new_path = ResourceUID::ensure_path(new_path);
	if (FileAccess::exists(new_path + ".remap")) {
		new_path = _read_remap_file(new_path);
	}
	return new_path;
}

void ResourceLoader::load_locale_remaps() {
	const OS::ProjectSettingsAccess &settings = OS::get_project_settings_access();
	const char *name = "internationalization/locale/translation_remaps";
	if (settings.has_setting == nullptr || settings.get_setting == nullptr || !settings.has_setting(name)) {
		return;
	}
	const Dictionary remaps = settings.get_setting(name);
	const Array keys = remaps.keys();
	for (int32_t i = 0; i < keys.size(); i++) {
		const Array list = remaps[keys[i]];
		Vector<String> variants;
		for (int32_t j = 0; j < list.size(); j++) {
			variants.push_back(list[j]);
		}
		translation_remaps[keys[i]] = variants;
	}
}

void ResourceLoader::load_path_remaps() {
	const OS::ProjectSettingsAccess &settings = OS::get_project_settings_access();
	const char *name = "path_remap/remapped_paths";
	if (settings.has_setting == nullptr || settings.get_setting == nullptr || !settings.has_setting(name)) {
		return;
	}
	const PackedStringArray remaps = settings.get_setting(name);
	const int32_t rc = remaps.size();
	if (rc & 1) {
		err_print_error("ResourceLoader::load_path_remaps", __FILE__, __LINE__, "Condition \"rc & 1\" is true.", false, REPORT_ERROR);
		return;
	}
	for (int32_t i = 0; i < rc; i += 2) {
		path_remaps[remaps[i]] = remaps[i + 1];
	}
}

void ResourceLoader::clear_locale_remaps() {
	translation_remaps.clear();
	MutexLock lock(ResourceCache::cache_lock);
	while (remapped_list.first() != nullptr) {
		remapped_list.remove(remapped_list.first());
	}
}

void ResourceLoader::clear_remapped_paths() {
	path_remaps.clear();
}

void ResourceLoader::reload_locale_remapped() {
	// Held while they reload: the list holds no references, and a resource that died after
	// the copy would otherwise be reloaded through a dangling pointer.
	LocalVector<Ref<Resource>> to_reload;
	{
		MutexLock lock(ResourceCache::cache_lock);
		for (SelfList<Resource> *entry = remapped_list.first(); entry != nullptr; entry = entry->next()) {
			Ref<Resource> held(entry->self());
			if (held.is_valid()) {
				to_reload.push_back(held);
			}
		}
	}
	for (const Ref<Resource> &resource : to_reload) {
		resource->reload_from_file();
	}
}
