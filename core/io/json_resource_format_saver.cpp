// Saving JSON resources as ".json" files, through the replace-when-complete file writer.

#include "core/io/file_access_atomic_save.h"
#include "core/io/json_resource_format.h"
#include "core/variant/vformat.h"

// Turns a JSON object into UTF-8 bytes and passes them to the atomic writer, whose failed step
// selects the message and error returned. The two queries below test the object differently: one
// compares the class name, the other casts.
Error ResourceFormatSaverJSON::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t) {
	// The cast gives null for a null resource and for one of another class, so one check covers
	// both.
	const Ref<JSON> json(Object::cast_to<JSON>(p_resource.ptr()));
	ERR_FAIL_COND_V(json.is_null(), ERR_INVALID_PARAMETER);

	String source = json->get_parsed_text();
	if (source.is_empty()) {
		source = JSON::stringify(json->get_data(), "\t", false, true);
	}
	// Held in a local because the pointer passed to the writer points into it.
	const CharString utf8 = source.utf8();

	file_access_atomic_save::Step failed = file_access_atomic_save::Step::NONE;
	const Error err = file_access_atomic_save::save(p_path, reinterpret_cast<const uint8_t *>(utf8.get_data()), uint64_t(utf8.length()), &failed);
	switch (failed) {
		case file_access_atomic_save::Step::NONE:
			return OK;
		case file_access_atomic_save::Step::OPEN:
			ERR_FAIL_COND_V_MSG(err, err, vformat("Cannot save json '%s'.", p_path));
			return err;
		case file_access_atomic_save::Step::WRITE:
			// A short write returns this fixed code, whereas the other failures pass on the
			// writer's own.
			ERR_FAIL_V_MSG(ERR_CANT_CREATE, vformat("Cannot save json '%s': the text could not be written whole. The previous file was kept.", p_path));
		case file_access_atomic_save::Step::REPLACE:
			ERR_FAIL_V_MSG(err, vformat("Cannot save json '%s': the new file could not replace the old one. The previous file was kept.", p_path));
	}
	// Reached only if the step is none of those listed.
	return err;
}

bool ResourceFormatSaverJSON::recognize(const Ref<Resource> &p_resource) const {
	// Validity comes first, as get_class() is called through the reference.
	return p_resource.is_valid() && p_resource->get_class() == "JSON";
}

void ResourceFormatSaverJSON::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	if (Object::cast_to<JSON>(p_resource.ptr()) != nullptr) {
		p_extensions->push_back("json");
	}
}
