#pragma once
// Reading binary resource files: ResourceLoaderBinary turns one file into live resources,
// and ResourceFormatLoaderBinary is the format loader that offers it to ResourceLoader.
//
// A file is a header, a string table, a table of external resources (loaded through
// ResourceLoader), a table of internal resources with the offset of each record, and the
// records: a class name and a list of (name, value) properties. The main resource is the
// last internal entry. A "RSCC" file is the same stream behind the block-compressed file
// wrapper. The numbers both sides agree on are in resource_format_binary_codes.h.
//
// The reader trusts nothing in the file. Every count and length is checked against the
// bytes the stream still holds before anything is allocated or read, string-table indices
// are checked against the table, and nested arrays and dictionaries are read to a bounded
// depth, so a damaged or hostile file ends in ERR_FILE_CORRUPT instead of an overrun, a
// huge allocation or a stack overflow.
//
// The work is split by purpose: resource_format_binary_open.cpp (header, tables, strings),
// _values.cpp (one stored value), _load.cpp (records into resources), _loader.cpp (the
// format loader's queries) and _rename.cpp (rewriting a file's dependency paths).
//
// Threads: a ResourceLoaderBinary belongs to the one thread that runs its load; external
// resources may load on worker threads meanwhile and are waited for through ResourceLoader.
// The format loader keeps no state, so any loading thread may call it at once.

#include "core/io/file_access.h"
#include "core/io/resource_format_loader.h"
#include "core/io/resource_loader.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"

#include <atomic>

class ResourceLoaderBinary {
	friend class ResourceFormatLoaderBinary;

public:
	// How deep arrays and dictionaries may nest inside one value; deeper files are refused
	// as corrupt rather than read by unbounded recursion.
	static constexpr int32_t MAX_NESTING_DEPTH = 512;

	struct ExtResource {
		String path;
		String type;
		int64_t uid = -1;
		Ref<ResourceLoader::LoadToken> load_request; // Null until load starts it.
	};

	struct IntResource {
		String path;
		uint64_t offset = 0;
	};

	// Set by callers before open.
	String local_path;
	String resource_path; // Names internal resources ("path::id") and anchors relative paths.
	bool threaded_dependencies = false;
	std::atomic<float> *progress_out = nullptr;
	ResourceFormatLoader::CacheMode cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE;
	ResourceFormatLoader::CacheMode external_cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE;
	HashMap<String, String> path_remaps; // Stored external path to its replacement.

	// Read by open.
	String resource_type;
	uint32_t format_version = 0;
	uint64_t import_metadata_offset = 0;
	int64_t uid = -1;
	String script_class;
	bool indexed_internal_refs = false;
	bool has_uids = false;
	Vector<StringName> string_table;
	Vector<ExtResource> external_resources;
	Vector<IntResource> internal_resources;

	// The main resource after a successful load.
	Ref<Resource> loaded_resource;
	// The result of the last open or load.
	Error error = OK;

	// Reads the magic, the header and, unless p_no_resources, the three tables. External
	// paths become their ids' registered paths unless p_keep_stored_paths.
	void open(const Ref<FileAccess> &p_file, bool p_no_resources = false, bool p_keep_stored_paths = false);
	// Creates the resources; `error` when open failed.
	Error load();
	// Reads one stored value at the current position into r_value, which is nil.
	Error parse_variant(Variant &r_value);
	// The class names of the file's records, after open.
	void get_classes_used(HashSet<StringName> *r_classes);

private:
	Ref<FileAccess> file;
	Vector<char> string_buffer; // Scratch for strings; grows to the longest read.
	List<Ref<Resource>> created_resources;
	HashMap<String, Ref<Resource>> internal_cache;
	int32_t nesting = 0; // Containers being read around the current value.

	// The bytes the stream holds after the current position.
	uint64_t _bytes_left() const;
	// Whether p_count items of at least p_item_size bytes each can still be in the stream.
	bool _fits(uint64_t p_count, uint64_t p_item_size) const;
	// Sets `error` to ERR_FILE_CORRUPT and reports the file as damaged; returns the error.
	Error _corrupt(const String &p_why);

	// A string: u32 length (0 or counting a final zero), UTF-8 bytes. r_ok false when the
	// length is more than the stream holds.
	String _read_string(bool *r_ok = nullptr);
	// A name: a string-table index, or an inline string when bit 31 is set. r_ok false for
	// an index past the table or a length past the stream.
	StringName _read_name(bool *r_ok);
	// Decodes p_length bytes of the stream as UTF-8 up to the first zero.
	bool _read_utf8(uint32_t p_length, String &r_text);

	Error _parse_object(Variant &r_value);
	Error _parse_container(uint32_t p_code, Variant &r_value);
	Error _parse_packed(uint32_t p_code, Variant &r_value);
	// Reads p_count reals (singles, or doubles narrowed) into p_dst.
	void _read_reals(float *p_dst, uint64_t p_count);

	Error _load_externals();
	Error _assign_properties(Resource *p_res, bool p_is_missing);
};

class ResourceFormatLoaderBinary : public ResourceFormatLoader {
	VXCLASS(ResourceFormatLoaderBinary, ResourceFormatLoader);

public:
	Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr,
			bool p_use_sub_threads = false, std::atomic<float> *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	// Every extension registered for resource classes, lower-cased and sorted.
	void get_recognized_extensions(List<String> *p_extensions) const override;
	void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const override;
	bool handles_type(const String &) const override { return true; }
	void get_classes_used(const String &p_path, HashSet<StringName> *r_classes) override;
	// The main resource's class (compatibility-renamed), or "" for anything unreadable.
	String get_resource_type(const String &p_path) const override;
	String get_resource_script_class(const String &p_path) const override;
	int64_t get_resource_uid(const String &p_path) const override;
	// Ids live in the file's header, not in ".uid" files.
	bool has_uid_override() const override { return true; }
	void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false) override;
	// Rewrites the file with its external paths mapped through p_map. The new file is written
	// beside the old one and renamed over it only once complete.
	Error rename_dependencies(const String &p_path, const HashMap<String, String> &p_map) override;
};
