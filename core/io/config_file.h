#pragma once
// ConfigFile: an INI-style settings document of named sections holding named keys, each key
// one Variant in the text value syntax. Scripts keep their settings in it, and the engine
// reads its small configuration files (import sidecars, extension descriptions, the global
// class cache) with it.
//
// Sections and keys are kept in the order they were first set, in insertion-ordered hash
// maps, so a file loaded and saved again keeps its order (comments are not kept). The
// nameless section always comes first, because its keys cannot follow a "[section]" line.
// No section is ever empty: removing its last key removes it.
//
// Reading merges into what the document already holds; values read later replace earlier
// ones, and a key read as null is removed. A parse error keeps what was read before it.
//
// Threads: no lock; one thread at a time uses a ConfigFile.

#include "core/object/ref_counted.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/packed_arrays.h"
#include "core/variant/variant.h"
#include "core/variant/variant_parser.h"

#include <functional>

class FileAccessEncrypted;

class FileAccess;

class ConfigFile : public RefCounted {
	VXCLASS(ConfigFile, RefCounted);

	HashMap<String, HashMap<String, Variant>> values;

	PackedStringArray _get_sections() const;
	PackedStringArray _get_section_keys(const String &p_section) const;
	Error _parse_stream(const String &p_path, VariantParser::Stream *p_stream);
	Error _write_to(FileAccess *p_file) const;
	// Opens an encrypted accessor over an open file, for writing when the flag is set.
	typedef std::function<Error(FileAccessEncrypted &, const Ref<FileAccess> &, bool)> EncryptedOpener;
	Error _load_encrypted_with(const String &p_path, const EncryptedOpener &p_open);
	Error _save_encrypted_with(const String &p_path, const EncryptedOpener &p_open) const;

protected:
	static void _bind_methods();

public:
	// A nil value removes the key (and the section with its last key).
	void set_value(const String &p_section, const String &p_key, const Variant &p_value);
	// A copy of the value; the default when absent, which must then not be nil.
	Variant get_value(const String &p_section, const String &p_key, const Variant &p_default = Variant()) const;

	bool has_section(const String &p_section) const;
	bool has_section_key(const String &p_section, const String &p_key) const;

	// Append the names in order.
	void get_sections(List<String> *r_sections) const;
	void get_section_keys(const String &p_section, List<String> *r_keys) const;

	void erase_section(const String &p_section);
	void erase_section_key(const String &p_section, const String &p_key);
	void clear();

	// The document as text, exactly as save writes it.
	String encode_to_text() const;
	// Merge the text's sections and keys into the document.
	Error parse(const String &p_data);
	Error load(const String &p_path);
	Error save(const String &p_path);

	Error load_encrypted(const String &p_path, const Vector<uint8_t> &p_key);
	Error load_encrypted_pass(const String &p_path, const String &p_password);
	Error save_encrypted(const String &p_path, const Vector<uint8_t> &p_key);
	Error save_encrypted_pass(const String &p_path, const String &p_password);
};
