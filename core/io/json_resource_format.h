#pragma once
// ".json" files as resources: the format loader and saver. The loading is done by plain
// functions, which the format loader class wraps for ResourceLoader's registry.
//
// A load always makes a new JSON object and never keeps the file's text: saving the
// resource again writes fresh text made from its data. A save replaces the file only once
// the new text is wholly written, so a failed save keeps the previous file. The functions,
// the loader and the saver keep no state, so any thread may call them at once.

#include "core/io/json.h"
#include "core/io/resource_format_loader.h"
#include "core/io/resource_saver.h"

namespace json_resource_format_internal {

// Loads the JSON file at p_path into a new JSON resource. r_error (when given) becomes
// OK, ERR_FILE_NOT_FOUND for a missing file (nothing reported), or the parse error
// (ERR_PARSE_ERROR, ERR_OUT_OF_MEMORY) with the path, line and reason reported; the
// result is null on every failure.
Ref<JSON> load(const String &p_path, Error *r_error = nullptr);
// "JSON" when p_path's extension is "json" in any case; "" otherwise.
String get_resource_type(const String &p_path);
// The extensions the format reads, and the class it makes.
void get_recognized_extensions(List<String> *p_extensions);
bool handles_type(const String &p_type);

} // namespace json_resource_format_internal

class ResourceFormatLoaderJSON : public ResourceFormatLoader {
	VXCLASS(ResourceFormatLoaderJSON, ResourceFormatLoader);

public:
	// Only the path and the error out are used.
	Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr,
			bool p_use_sub_threads = false, std::atomic<float> *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	String get_resource_type(const String &p_path) const override;
	// JSON files carry no resource id, and no ".uid" file beside one is consulted.
	int64_t get_resource_uid(const String &) const override { return -1; }
	bool has_uid_override() const override { return true; }
};

class ResourceFormatSaverJSON : public ResourceFormatSaver {
	VXCLASS(ResourceFormatSaverJSON, ResourceFormatSaver);

public:
	// Writes the kept text when the object has one, else its data as tab-indented text in
	// insertion order at full precision. The flags are not used.
	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0) override;
	// Only an object of class JSON itself, not of a derived class.
	bool recognize(const Ref<Resource> &p_resource) const override;
	// "json" for a JSON object or one of a derived class.
	void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override;
};
