#pragma once
// The writer of binary resource files (".res", ".scn" and every extension a resource names
// as its default): one main resource, the built-in sub-resources it owns, and references to
// the resources of other files it uses.
//
// A save runs in three passes over the resource tree. Collecting walks the stored
// properties depth first and lists the resources that go into the file, so that each one
// comes after the sub-resources it reaches (the main resource last) and a reference cycle
// ends where it closes; external resources get their table indices on the way. Preparing
// reads every record's stored properties and fills the string table. Writing puts out the
// header, the tables and the records, then goes back to fill in the record offsets it
// could not know before.
//
// A save never harms the file it replaces: everything is written into a temporary file
// beside it, which is flushed, closed and read back before it is renamed over the
// destination. Any failure removes the temporary and leaves the old file as it was; the
// stores of the file layer answer whether they took their bytes, and the writer checks
// every one. Rewriting a file's id (set_uid) works the same way, copying the file with a
// new header into the temporary.
//
// Each save uses a fresh ResourceFormatSaverBinaryInstance on the calling thread; the
// saver itself holds no state, so saves on different threads are independent.

#include "core/io/resource_saver.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/local_vector.h"

class FileAccess;

class ResourceFormatSaverBinaryInstance {
	String local_path; // The folder of the destination: relative external paths start here.
	String path;	   // The destination, localized.
	bool relative_paths = false;
	bool bundle_resources = false;
	bool skip_editor = false;
	bool big_endian = false;
	bool takeover_paths = false; // Built-in sub-resources take "<path>::<id>" as their path.
	// Set when the file layer refuses bytes; the file is then not used.
	bool store_failed = false;
	// Arrays and dictionaries around the value being walked. Past the reader's limit the
	// save fails: the file could not be loaded, and a container that holds itself would
	// otherwise recurse without end.
	int32_t nesting = 0;
	bool nesting_failed = false;
	// False (and the save marked as failed) when one more container would nest too deep.
	bool _enter_container();

	// Values of non-persistent properties are captured while collecting, because reading
	// them again later may give something else (they describe live state).
	struct NonPersistentKey {
		Ref<Resource> base;
		StringName property;
		bool operator==(const NonPersistentKey &p_key) const { return base == p_key.base && property == p_key.property; }
		uint32_t hash() const;
	};

	HashSet<Ref<Resource>> resource_set; // Collected for the internal table.
	HashMap<NonPersistentKey, Variant> non_persistent_map;
	HashMap<StringName, int32_t> string_map; // Name to string-table index.
	LocalVector<StringName> strings;		 // The string table in index order.
	HashMap<Ref<Resource>, int32_t> external_resources;
	List<Ref<Resource>> saved_resources; // In collection order; the main resource last.

	struct Property {
		int32_t name_idx = 0;
		Variant value;
		PropertyInfo pi;
	};
	struct ResourceData {
		String type;
		List<Property> properties;
	};

	// The class a resource is stored under: a stand-in for a missing class keeps the
	// original's name.
	static String _resource_get_class(const Ref<Resource> &p_resource);
	static bool _skips_save(const Resource *p_resource);

	void _find_resources(const Variant &p_variant, bool p_main = false);
	void _prepare_records(LocalVector<ResourceData> &r_records);
	Error _write(const Ref<FileAccess> &p_file, const Ref<Resource> &p_resource);
	void _write_internal_table(const Ref<FileAccess> &p_file, HashMap<Ref<Resource>, int32_t> &r_resource_map, LocalVector<uint64_t> &r_offset_slots);
	Error _copy_with_uid(const Ref<FileAccess> &p_in, const Ref<FileAccess> &p_out, const String &p_path, int64_t p_uid);

	// The temporary file a save writes before it replaces p_path.
	static String _temporary_path(const String &p_path, const char *p_suffix);
	// Opens p_temp for writing, block-compressed with the compressed magic when asked.
	static Ref<FileAccess> _open_output(const String &p_temp, bool p_compressed, Error *r_error);
	// Finishes the output written to p_temp and, when every step succeeded and the file
	// reads back whole, renames it over p_path. On any failure p_temp is removed and p_path
	// keeps its old contents.
	Error _replace_with_output(const Ref<FileAccess> &p_file, const String &p_temp, const String &p_path, bool p_compressed);
	static void _discard_output(const Ref<FileAccess> &p_file, const String &p_temp);

	// Marks the file unusable when the file layer refused a store.
	void _stored(bool p_ok) {
		if (!p_ok) {
			store_failed = true;
		}
	}
	// A run of 16-, 32- or 64-bit words in the file's byte order, stored in one call.
	void _store_words(const Ref<FileAccess> &p_file, const void *p_words, int64_t p_count, int32_t p_width);

public:
	Error save(const String &p_path, const Ref<Resource> &p_resource, uint32_t p_flags = 0);
	// Stores p_uid in the header of the binary resource file at p_path, keeping the rest.
	Error set_uid(const String &p_path, int64_t p_uid);

	// The string-table index of p_string; a new name is appended.
	int32_t get_string_index(const String &p_string);
	// One value of a property record; p_hint is not used.
	void write_variant(const Ref<FileAccess> &p_file, const Variant &p_property, HashMap<Ref<Resource>, int32_t> &p_resource_map, HashMap<Ref<Resource>, int32_t> &p_external_resources, HashMap<StringName, int32_t> &p_string_map, const PropertyInfo &p_hint = PropertyInfo());
	// A 32-bit byte count (the zero included; bit 31 set with p_bit_on_len), the UTF-8
	// bytes and a zero byte.
	void save_unicode_string(const Ref<FileAccess> &p_file, const String &p_string, bool p_bit_on_len = false);
};

class ResourceFormatSaverBinary : public ResourceFormatSaver {
	VXCLASS(ResourceFormatSaverBinary, ResourceFormatSaver);

	static ResourceFormatSaverBinary *singleton;

public:
	static ResourceFormatSaverBinary *get_singleton() { return singleton; }

	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0) override;
	Error set_uid(const String &p_path, int64_t p_uid) override;
	// Every resource can be stored in this format.
	bool recognize(const Ref<Resource> &p_resource) const override;
	// The resource's default extension in lower case, then "res".
	void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override;

	ResourceFormatSaverBinary();
	~ResourceFormatSaverBinary() override;
};
