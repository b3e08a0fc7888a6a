#pragma once
// TranslationLoaderPO: reads gettext catalogues, the ".po" text form and the ".mo" binary
// form, into a new TranslationPO.
//
// A ".mo" file is recognised by its magic number, in either byte order (a file written on a
// big-endian machine stores it swapped); anything else is read as ".po" text, line by line,
// by a small state machine over the keywords "msgctxt", "msgid", "msgid_plural", "msgstr"
// and "msgstr[". The header entry (empty message id) gives the plural rule and the locale.
//
// Catalogues are outside data: every length and offset of a ".mo" file is checked against
// the file's size before it is read, in 64-bit arithmetic that cannot overflow, and any
// fault ends the load with ERR_FILE_CORRUPT and a null result, never a partial translation.
//
// Threads: stateless; each load uses its own file and translation.

#include "core/io/file_access.h"
#include "core/io/resource_format_loader.h"

class TranslationLoaderPO : public ResourceFormatLoader {
	VXCLASS(TranslationLoaderPO, ResourceFormatLoader);

public:
	// Reads an open catalogue; r_error is OK on success, ERR_FILE_CORRUPT otherwise.
	static Ref<Resource> load_translation(const Ref<FileAccess> &p_file, Error *r_error = nullptr);

	Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr,
			bool p_use_sub_threads = false, std::atomic<float> *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	String get_resource_type(const String &p_path) const override;
	// Catalogues carry no resource ids.
	int64_t get_resource_uid(const String &p_path) const override;
};
