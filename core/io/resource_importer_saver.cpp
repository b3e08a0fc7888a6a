// ResourceFormatImporterSaver: the one write an import file gets at run time, a new id.
// The file goes through ConfigFile, so its other sections and keys come back as that
// writer gives them.

#include "core/io/resource_importer.h"

#include "core/io/config_file.h"
#include "core/io/resource_uid.h"

Error ResourceFormatImporterSaver::set_uid(const String &p_path, int64_t p_uid) {
	Ref<ConfigFile> config;
	config.instantiate();
	const String import_path = p_path + ".import";
	const Error err = config->load(import_path);
	if (err != OK) {
		return err;
	}
	const ResourceUID *uids = ResourceUID::get_singleton();
	ERR_FAIL_NULL_V(uids, ERR_UNCONFIGURED);
	config->set_value("remap", "uid", uids->id_to_text(p_uid));
	return config->save(import_path);
}
