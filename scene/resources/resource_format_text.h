#pragma once
// The text scene and resource format: ".tscn" files hold a packed scene, ".tres" files any
// other resource. A file is a header tag, the external resources it refers to, the
// resources stored inside it (each a tag and "key = value" lines), and then either the main
// resource's section or the scene's node, connection and editable sections. Values use the
// text value syntax of core/variant/variant_parser.h; this layer adds the sections, the
// identifiers and the three reference forms ExtResource(id), SubResource(id) and
// Resource(path).
//
// ResourceLoaderText reads one file from start to end as a stream: it never holds the whole
// text, only the current tag, key and value and the resources built so far. The same object
// answers the cheap questions (type, script class, uid, classes used, dependencies) by reading
// no further than the answer, and rewrites a file's dependency paths or uid in place. The
// writer (ResourceFormatSaverTextInstance) walks a resource graph in three passes: collect
// what goes in the file and in which order, name it, print it.
//
// The work is split by concern: resource_format_text_reader.cpp (header, sections, references),
// _scene_reader.cpp (node sections into a SceneState), _loader.cpp (the format loader and its
// queries), _dependencies.cpp (listing and rewriting dependencies and uids), _writer.cpp
// (collection, naming and resource sections) and _scene_writer.cpp (node sections).
//
// Threads: a loader or writer instance belongs to the one thread that runs its call; external
// resources may load on worker threads meanwhile and are waited for through ResourceLoader.
// The format loader and saver keep no state, so any thread may call them at once.

#include "core/io/file_access.h"
#include "core/io/resource_format_loader.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/variant/variant_parser.h"
#include "core/variant/variant_parser_stream_file.h"

#include <atomic>

class PackedScene;

class ResourceLoaderText {
	friend class ResourceFormatLoaderText;
	friend class ResourceFormatSaverText;

public:
	// The newest "format" value this reader reads.
	static constexpr int32_t FORMAT_VERSION = 4;

	struct ExtResource {
		Ref<ResourceLoader::LoadToken> load_token; // Null when the load could not start.
		String path;							   // After uid and relative-path resolution.
		String type;
	};

	// Set by the caller before reading.
	String local_path;	  // Sub-resource paths and relative external paths are made from it.
	String resource_path; // The path the result is registered under and messages name.
	ResourceFormatLoader::CacheMode cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE;
	ResourceFormatLoader::CacheMode external_cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE;
	bool use_sub_threads = false;
	std::atomic<float> *progress = nullptr;

	// Read from the header.
	bool is_scene = false;
	int32_t format_version = FORMAT_VERSION;
	String main_type;
	String main_script_class;
	int32_t steps_total = 0; // "load_steps", less the external resources once they are read.
	int64_t uid = -1;		 // The header's "uid" as an id; -1 when absent or invalid.

	String error_text; // The message of the last failure.
	Error error = OK;  // A latch: once set, every later step returns it.
	Ref<Resource> resource;

	// Resets the reader onto p_file and reads the header tag, then, unless p_skip_first_tag,
	// the tag after it into next_tag.
	void read_header(const Ref<FileAccess> &p_file, bool p_skip_first_tag = false);
	// Reads the rest of the file into `resource`.
	Error load();

	// Header queries: each resets the reader onto p_file and reads the header tag only.
	String peek_type(const Ref<FileAccess> &p_file);
	String peek_script_class(const Ref<FileAccess> &p_file);
	int64_t read_header_uid(const Ref<FileAccess> &p_file);
	// The class of every sub-resource, of the main resource and of every typed node, without
	// creating any object. After read_header.
	Error collect_classes_used(HashSet<StringName> *r_classes);

	// The external resources of the file, "path", "path::type" or "uid::type::path".
	void get_dependencies(const Ref<FileAccess> &p_file, List<String> *p_dependencies, bool p_add_types);
	// Writes p_path + ".depren": the file with every external path found in p_map replaced.
	Error rename_dependencies(const Ref<FileAccess> &p_file, const String &p_path, const HashMap<String, String> &p_map);
	// Writes local_path + ".uidren": the file with a header that carries p_uid.
	Error set_uid(const Ref<FileAccess> &p_file, int64_t p_uid);

	// Prints the current failure as "<path>:<line> - Parse Error: <text>.".
	void _printerr();

	// The project-local form of a path (the path simplified before the project settings
	// exist).
	static String localize(const String &p_path);

	ResourceLoaderText();

private:
	Ref<FileAccess> file;
	// Full loads read ahead in blocks; the rewrites need the file position to follow the
	// parse exactly (after a tag, just past its "]"), so they read one character at a time.
	VariantParser::StreamFile stream_block{ true };
	VariantParser::StreamFile stream_exact{ false };
	VariantParser::StreamFile *stream = &stream_block;
	bool exact_position = false;

	bool skip_references = false; // References are parsed but not looked up.
	HashMap<String, ExtResource> external_resources;
	HashMap<String, Ref<Resource>> int_resources;
	int32_t steps_done = 0;
	VariantParser::Tag next_tag;
	int32_t lines = 0;
	VariantParser::ResourceParser parser;

	// Resets the reading state onto p_file and picks the stream.
	void _start(const Ref<FileAccess> &p_file);
	// Reads the file's first tag alone, for the header queries; with p_check_format, a newer
	// format version is refused.
	Error _peek_first_tag(const Ref<FileAccess> &p_file, VariantParser::Tag &r_tag, bool p_check_format);
	// Sets error and error_text, prints them, and returns the error.
	Error _fail(Error p_error, const String &p_text);
	// _fail for a failed section line, which a failed external reference has printed.
	Error _fail_item(Error p_error);
	void _step_done();
	// The next tag into next_tag, with p_parser for its values.
	Error _read_tag(VariantParser::ResourceParser *p_parser);
	// One item of a section: a "key = value" line (r_key set, not empty) or the next tag
	// (r_key empty, next_tag filled). A line with an empty key is refused.
	Error _read_item(String &r_key, Variant &r_value, VariantParser::ResourceParser *p_parser);
	// Creates a resource of p_type for a section, or fails with the format's message.
	Ref<Resource> _instantiate(const String &p_type);
	// Sets one property line on p_res, typing a plain array or dictionary like the
	// property's current value.
	static void _apply_property(Resource *p_res, const String &p_key, Variant p_value);

	// Reads the node, connection and editable sections into a new scene; null on failure.
	Ref<PackedScene> _parse_node_tag(VariantParser::ResourceParser &p_parser);
	// Gives a scene just read its path as the cache mode asks; returns it as a resource.
	Ref<Resource> _finish_scene(const Ref<PackedScene> &p_scene);

	static Error _parse_ext_resource_cb(void *p_self, VariantParser::Stream *p_stream, Variant &r_res, int32_t &r_line, String &r_err_str);
	static Error _parse_sub_resource_cb(void *p_self, VariantParser::Stream *p_stream, Variant &r_res, int32_t &r_line, String &r_err_str);
	static Error _parse_ext_resource_dummy_cb(void *p_self, VariantParser::Stream *p_stream, Variant &r_res, int32_t &r_line, String &r_err_str);
	static Error _parse_sub_resource_dummy_cb(void *p_self, VariantParser::Stream *p_stream, Variant &r_res, int32_t &r_line, String &r_err_str);
	Error _parse_ext_resource(VariantParser::Stream *p_stream, Variant &r_res, int32_t &r_line, String &r_err_str);
	Error _parse_sub_resource(VariantParser::Stream *p_stream, Variant &r_res, int32_t &r_line, String &r_err_str);
};

class ResourceFormatLoaderText : public ResourceFormatLoader {
	VXCLASS(ResourceFormatLoaderText, ResourceFormatLoader);

public:
	Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr,
			bool p_use_sub_threads = false, std::atomic<float> *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	// "tscn", then "tres".
	void get_recognized_extensions(List<String> *p_extensions) const override;
	void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const override;
	bool handles_type(const String &) const override { return true; }
	void get_classes_used(const String &p_path, HashSet<StringName> *r_classes) override;
	String get_resource_type(const String &p_path) const override;
	String get_resource_script_class(const String &p_path) const override;
	int64_t get_resource_uid(const String &p_path) const override;
	// Ids live in the file's header, not in ".uid" files.
	bool has_uid_override() const override { return true; }
	void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false) override;
	Error rename_dependencies(const String &p_path, const HashMap<String, String> &p_map) override;
};

class ResourceFormatSaverTextInstance {
	String local_path;
	Ref<Resource> packed_scene; // The saved PackedScene in scene mode, else null.
	bool replace_subresource_paths = false;
	bool relative_paths = false;
	bool bundle_resources = false;
	bool omit_editor_properties = false;
	// False once the graph holds data that only format 4 writes (a long byte array, a
	// PackedVector4Array).
	bool compat_format = true;

	// Values of non-persistent properties, captured while collecting: they describe live
	// state, and reading them again later may give something else.
	struct NonPersistentKey {
		Ref<Resource> resource;
		StringName property;
		bool operator==(const NonPersistentKey &p_key) const { return resource == p_key.resource && property == p_key.property; }
		uint32_t hash() const;
	};
	HashMap<NonPersistentKey, Variant> non_persistent_values;

	HashSet<Ref<Resource>> resource_set;		 // Internal resources collected so far.
	List<Ref<Resource>> saved_resources;		 // In write order; the saved resource last.
	HashMap<Ref<Resource>, String> external_ids; // In order of first discovery.
	HashMap<Ref<Resource>, String> internal_ids; // Sub-resources already written.

	void _find_resources(const Variant &p_variant, bool p_main = false);
	// Enters every scene that a node of the saved scene instances as an external resource,
	// also when no property refers to it.
	void _find_instanced_scenes();
	void _add_external(const Ref<Resource> &p_resource);
	// The text of the property lines of p_resource's section.
	void _write_properties(const Ref<Resource> &p_resource, String &r_out);
	// The node, connection and editable sections of the saved scene.
	void _write_scene(String &r_out);
	String _value_text(const Variant &p_value);

	static String _encode_resource(void *p_self, const Variant &p_resource);

public:
	// The text that stands for p_resource inside a value.
	String _write_resource(const Ref<Resource> &p_resource);
	// The class name written for p_resource: a missing resource's original class.
	static String written_class_name(const Ref<Resource> &p_resource);
	// Writes the file through a temporary beside it: OK, ERR_CANT_OPEN when the temporary
	// cannot be made, ERR_CANT_CREATE when writing or replacing fails (the old file stays).
	Error save(const String &p_path, const Ref<Resource> &p_resource, uint32_t p_flags = 0);
	// The file's text as save() writes it, without touching the disk.
	String to_text(const String &p_path, const Ref<Resource> &p_resource, uint32_t p_flags = 0);
};

class ResourceFormatSaverText : public ResourceFormatSaver {
	VXCLASS(ResourceFormatSaverText, ResourceFormatSaver);

	static ResourceFormatSaverText *singleton;

public:
	static ResourceFormatSaverText *get_singleton() { return singleton; }

	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0) override;
	Error set_uid(const String &p_path, int64_t p_uid) override;
	bool recognize(const Ref<Resource> &p_resource) const override;
	// "tscn" for a packed scene, else "tres".
	void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override;

	ResourceFormatSaverText();
	~ResourceFormatSaverText() override;
};
