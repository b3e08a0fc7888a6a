#pragma once
// Import files: how a game reaches the resources the editor made from its source assets.
//
// The data pack holds no source file (an image, a sound) but, for each, a small text file
// named like the source with ".import" appended, whose "remap" section names the resource
// made from it and that resource's class. ResourceFormatImporter is the loader that claims
// every path with such a file and loads the named resource in its place, with the named
// class as the type hint and the source path as the original path. Each query reads the
// import file anew and keeps nothing, so loading threads may ask it at once.
//
// ResourceImporter is the base of the editor's importers; the runtime registers none, and
// every query here works with the list empty. ResourceFormatImporterSaver only writes a new
// id into an import file.

#include "core/io/resource_format_loader.h"
#include "core/io/resource_saver.h"
#include "core/templates/vector.h"
#include "core/variant/variant_parser.h"

class ResourceImporter : public RefCounted {
	VXCLASS(ResourceImporter, RefCounted);

protected:
	static void _bind_methods();

public:
	enum ImportOrder : int32_t {
		IMPORT_ORDER_DEFAULT = 0,
		IMPORT_ORDER_SCENE = 100,
	};

	virtual String get_importer_name() const = 0;
	// Appends the source extensions this importer reads, lower case.
	virtual void get_recognized_extensions(List<String> *p_extensions) const = 0;
	// Empty when the importer writes no file of its own.
	virtual String get_save_extension() const = 0;
	virtual String get_resource_type() const = 0;
	// Only a priority above 0 can win an extension.
	virtual float get_priority() const { return 1.0f; }
	virtual int32_t get_import_order() const { return IMPORT_ORDER_DEFAULT; }
};

class ResourceFormatImporter : public ResourceFormatLoader {
	VXCLASS(ResourceFormatImporter, ResourceFormatLoader);

public:
	// What one reading of an import file found.
	struct PathAndType {
		String path; // The imported resource; empty until chosen.
		String type;
		String importer;
		String group_file;
		Variant metadata;
		int64_t uid = -1;
	};

private:
	static ResourceFormatImporter *singleton;
	Vector<Ref<ResourceImporter>> importers;

	Error _get_path_and_type(const String &p_path, PathAndType &r_path_and_type, bool *r_valid = nullptr) const;

public:
	static ResourceFormatImporter *get_singleton() { return singleton; }

	// Reads an import file's text from p_stream, p_path being the source path the reports
	// name; the whole reading behind every query, apart so that it can be fed any text.
	Error parse_path_and_type(VariantParser::Stream *p_stream, const String &p_path, PathAndType &r_path_and_type, bool *r_valid = nullptr) const;

	// The original path is not used: it is always the source path.
	Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr,
			bool p_use_sub_threads = false, std::atomic<float> *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	// With p_silence, a named resource file that does not exist gives null and no error.
	Ref<Resource> load_internal(const String &p_path, Error *r_error, bool p_use_sub_threads, std::atomic<float> *r_progress,
			CacheMode p_cache_mode, bool p_silence);
	// Whether p_path has an import file.
	bool exists(const String &p_path) const override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const override;
	bool recognize_path(const String &p_path, const String &p_for_type = String()) const override;
	// Every type: what an import file names is only known once it is read.
	bool handles_type(const String &) const override { return true; }
	void get_classes_used(const String &p_path, HashSet<StringName> *r_classes) override;
	String get_resource_type(const String &p_path) const override;
	int64_t get_resource_uid(const String &p_path) const override;
	// The import file, not a ".uid" file, holds the id.
	bool has_uid_override() const override { return has_custom_uid_support(); }
	bool has_custom_uid_support() const { return true; }
	void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false) override;
	virtual Variant get_resource_metadata(const String &p_path) const;

	bool is_import_valid(const String &p_path) const;
	bool is_imported(const String &p_path) const { return recognize_path(p_path); }
	int32_t get_import_order(const String &p_path) const;
	String get_import_group_file(const String &p_path) const;
	// The path of the resource made from p_path; empty when the import file cannot be read.
	String get_internal_resource_path(const String &p_path) const;
	bool is_import_current(const String &p_path) const override { return is_import_valid(p_path); }
	bool is_imported_path(const String &p_path) const override { return is_imported(p_path); }
	int32_t get_import_sort_order(const String &p_path) const override { return get_import_order(p_path); }
	String get_import_group_path(const String &p_path) const override { return get_import_group_file(p_path); }

	// Null when no importer matches. By extension, the highest priority above 0 wins, the
	// first registered among equals.
	Ref<ResourceImporter> get_importer_by_name(const String &p_name) const;
	Ref<ResourceImporter> get_importer_by_extension(const String &p_extension) const;
	// The importers are the editor's; the runtime adds none. For tests and tools.
	void add_importer(const Ref<ResourceImporter> &p_importer) { importers.push_back(p_importer); }
	void remove_importer(const Ref<ResourceImporter> &p_importer) { importers.erase(p_importer); }

	ResourceFormatImporter();
	~ResourceFormatImporter() override;
};

class ResourceFormatImporterSaver : public ResourceFormatSaver {
	VXCLASS(ResourceFormatImporterSaver, ResourceFormatSaver);

public:
	// Writes the id into p_path's import file, as its "remap" section's "uid".
	Error set_uid(const String &p_path, int64_t p_uid) override;
};
