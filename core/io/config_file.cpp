// The document side of ConfigFile: setting, reading, listing and erasing sections and keys.
// Reading and writing text lives in config_file_io.cpp.

#include "core/io/config_file.h"

#include "core/os/error_macros.h"
#include "core/variant/vformat.h"

// Edits and queries a two-level map from section name to key to value. A nil value is never stored
// but acts as a removal, and whichever call removes a section's last key drops the section too, so
// a section exists only while it has keys. Lookups use getptr or a has test first, so asking for
// an absent name does not create it.
void ConfigFile::set_value(const String &p_section, const String &p_key, const Variant &p_value) {
	if (p_value.get_type() == Variant::NIL) {
		HashMap<String, Variant> *section = values.getptr(p_section);
		// Removing something absent is silent here, while the erase methods report it as an error.
		if (section == nullptr) {
			return;
		}
		section->erase(p_key);
		if (section->size() == 0) {
			values.erase(p_section);
		}
		return;
	}
	HashMap<String, Variant> *section = values.getptr(p_section);
	if (section == nullptr) {
		// The nameless section's keys must come before any "[section]" line.
		auto inserted = values.insert(p_section, HashMap<String, Variant>(), p_section.is_empty());
		ERR_FAIL_COND_MSG(inserted == values.end(), vformat("Cannot add the section \"%s\".", p_section));
		section = &inserted->value;
	}
	(*section)[p_key] = p_value;
}

Variant ConfigFile::get_value(const String &p_section, const String &p_key, const Variant &p_default) const {
	const HashMap<String, Variant> *section = values.getptr(p_section);
	if (section != nullptr) {
		const Variant *value = section->getptr(p_key);
		if (value != nullptr) {
			return *value;
		}
	}
	// A nil default counts as no default: a missing key with default 5 quietly gives 5, while
	// without one it prints an error and gives nil.
	ERR_FAIL_COND_V_MSG(p_default.get_type() == Variant::NIL, Variant(),
			vformat("Couldn't find the given section \"%s\" and key \"%s\", and no default was given.", p_section, p_key));
	return p_default;
}

bool ConfigFile::has_section(const String &p_section) const {
	return values.has(p_section);
}

bool ConfigFile::has_section_key(const String &p_section, const String &p_key) const {
	const HashMap<String, Variant> *section = values.getptr(p_section);
	return section != nullptr && section->has(p_key);
}

void ConfigFile::get_sections(List<String> *r_sections) const {
	for (const auto &section : values) {
		r_sections->push_back(section.key);
	}
}

void ConfigFile::get_section_keys(const String &p_section, List<String> *r_keys) const {
	// A missing section is an error and leaves r_keys as it was.
	ERR_FAIL_COND_MSG(!values.has(p_section), vformat("Cannot get keys from nonexistent section \"%s\".", p_section));
	for (const auto &key : values[p_section]) {
		r_keys->push_back(key.key);
	}
}

PackedStringArray ConfigFile::_get_sections() const {
	PackedStringArray sections;
	for (const auto &section : values) {
		sections.push_back(section.key);
	}
	return sections;
}

PackedStringArray ConfigFile::_get_section_keys(const String &p_section) const {
	PackedStringArray keys;
	// A missing section prints the error and returns the still empty array.
	ERR_FAIL_COND_V_MSG(!values.has(p_section), keys, vformat("Cannot get keys from nonexistent section \"%s\".", p_section));
	for (const auto &key : values[p_section]) {
		keys.push_back(key.key);
	}
	return keys;
}

void ConfigFile::erase_section(const String &p_section) {
	ERR_FAIL_COND_MSG(!values.has(p_section), vformat("Cannot erase nonexistent section \"%s\".", p_section));
	values.erase(p_section);
}

void ConfigFile::erase_section_key(const String &p_section, const String &p_key) {
	// The section is tested before the key because indexing a non-const map adds what is absent,
	// as set_value relies on; otherwise a mistyped name would leave an empty section behind.
	ERR_FAIL_COND_MSG(!values.has(p_section), vformat("Cannot erase key \"%s\" from nonexistent section \"%s\".", p_key, p_section));
	ERR_FAIL_COND_MSG(!values[p_section].has(p_key), vformat("Cannot erase nonexistent key \"%s\" from section \"%s\".", p_key, p_section));
	HashMap<String, Variant> &section = values[p_section];
	section.erase(p_key);
	// Erasing the section destroys the map that the reference names, so it must not be used after
	// this.
	if (section.size() == 0) {
		values.erase(p_section);
	}
}

void ConfigFile::clear() {
	values.clear();
}
