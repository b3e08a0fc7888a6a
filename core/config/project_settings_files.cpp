// Reading and writing the project file in its two forms: "project.vexon", the sectioned
// text a project folder carries, and "project.binary", the length-prefixed entries a pack
// carries. Both hand every entry to the store through the object model's set, so the
// loaders and scripts share the store's one write path.
//
// The binary reader trusts no length: an entry whose name or value would run past the end
// of the file stops the load, so a damaged file never makes us allocate for or read bytes
// it does not hold.
//
// Saving writes a temporary file beside the target, flushes it and renames it over the
// target, checking each step, so that a failed save (a full disk, an unencodable value)
// leaves the previous project file whole.

#include "core/config/project_settings.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/marshalls.h"
#include "core/os/error_macros.h"
#include "core/variant/variant_parser.h"
#include "core/variant/variant_parser_stream_file.h"
#include "core/variant/vformat.h"

namespace {

// Reader and writer both handle exactly four bytes, so the literal's terminating zero never
// reaches the file. A magic of another length would need the reader's array and every 4 beside it
// changed too.
const char *const BINARY_MAGIC = "ECFG";

// A file written beside its target under a temporary name, which commit() renames over
// the target. Dropped without commit, it removes the temporary and the target stays.
class ProjectFileReplacement {
	String target;
	String temporary;
	// Turns true only after the rename has succeeded; until then the destructor treats the
	// temporary as rubbish to remove.
	bool committed = false;

public:
	// Public so that the savers can write through it. They keep a second reference, which is why
	// commit() closes the file explicitly instead of relying on the last reference going away.
	Ref<FileAccess> file;

	Error open(const String &p_target) {
		target = p_target;
		// The temporary sits in the target's own folder, so the rename stays within one file
		// system and need not copy the data.
		temporary = p_target + ".tmp";
		Error err = OK;
		file = FileAccess::open(temporary, FileAccess::WRITE, &err);
		// A failed open without an error code still yields an error, so OK from open() means the
		// file is usable.
		return file.is_valid() ? OK : (err != OK ? err : ERR_FILE_CANT_WRITE);
	}

	Error commit() {
		// The order matters: flushing pushes buffered bytes out so that a full disk shows up in
		// get_error, and the error must be read before the file is closed.
		file->flush();
		const Error written = file->get_error();
		file->close();
		file.unref();
		// An end-of-file mark is not a failed write, so it does not stop the commit.
		if (written != OK && written != ERR_FILE_EOF) {
			return ERR_FILE_CANT_WRITE;
		}
		const Error renamed = DirAccess::rename_absolute(temporary, target);
		if (renamed != OK) {
			return renamed;
		}
		committed = true;
		return OK;
	}

	// Covers every early return of the savers. An empty temporary name means open() was never
	// called, so there is nothing to remove.
	~ProjectFileReplacement() {
		if (committed || temporary.is_empty()) {
			return;
		}
		// The file is closed before removal because Windows, for one, can refuse to delete an open
		// file.
		if (file.is_valid()) {
			file->close();
			file.unref();
		}
		DirAccess::remove_absolute(temporary);
	}
};

// The value a writer stores for one full setting name: the caller's custom value when it
// has one, else the store's current value.
Variant files_value_of(const Object *p_settings, const String &p_name, const HashMap<String, Variant> &p_custom) {
	// A pointer tells an absent key from one whose custom value is null; the latter is written as
	// null instead of falling back to the store.
	const Variant *custom = p_custom.getptr(p_name);
	return custom != nullptr ? *custom : p_settings->get(p_name);
}

} // namespace

// Reads the magic, an entry count, then for each entry a 32-bit name length, the name, a 32-bit
// value length and the encoded value. Entries are set as they are read, so those before a damaged
// one stay in the store when the load fails.
Error ProjectSettings::_load_settings_binary(const String &p_path) {
	Error err = OK;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	if (f.is_null()) {
		return err != OK ? err : ERR_FILE_CANT_OPEN;
	}

	// Zeroed so that a file shorter than four bytes fails the comparison instead of comparing
	// uninitialised memory.
	uint8_t magic[4] = {};
	f->get_buffer(magic, 4);
	ERR_FAIL_COND_V_MSG(memcmp(magic, BINARY_MAGIC, 4) != 0, ERR_FILE_CORRUPT, "Corrupted header in binary project.binary (not ECFG).");

	const uint64_t length = f->get_length();
	const uint32_t count = f->get_32();
	for (uint32_t i = 0; i < count; i++) {
		const uint64_t name_length = f->get_32();
		// Compares with the bytes left rather than adding to the position, so a huge length cannot
		// wrap round. In a 100-byte file at position 40, a name length of 70 exceeds the remaining
		// 60 and is refused. The end-of-file test catches a length field that was itself cut
		// short.
		ERR_FAIL_COND_V_MSG(f->eof_reached() || name_length > length - f->get_position(), ERR_FILE_CORRUPT,
				vformat("Corrupted binary project file '%s': entry %d runs past the end of the file.", p_path, i));
		Vector<uint8_t> name_bytes;
		name_bytes.resize(name_length);
		f->get_buffer(name_bytes.ptrw(), name_length);
		// The stored name has no terminating zero, so its length must be passed.
		const String name = String::utf8(reinterpret_cast<const char *>(name_bytes.ptr()), name_length);

		const uint64_t value_length = f->get_32();
		// The extra INT32_MAX limit is for the decoder, which takes a signed 32-bit length; a
		// larger value would turn negative in the cast.
		ERR_FAIL_COND_V_MSG(f->eof_reached() || value_length > length - f->get_position() || value_length > INT32_MAX, ERR_FILE_CORRUPT,
				vformat("Corrupted binary project file '%s': the value of '%s' runs past the end of the file.", p_path, name));
		Vector<uint8_t> value_bytes;
		value_bytes.resize(value_length);
		f->get_buffer(value_bytes.ptrw(), value_length);

		Variant value;
		// Input actions hold event objects, so objects are allowed here.
		const Error decoded = decode_variant(value, value_bytes.ptr(), int32_t(value_length), nullptr, true);
		// The value's bytes are already consumed, so the next entry starts at the right place: one
		// undecodable setting is reported and skipped, and the load goes on.
		ERR_CONTINUE_MSG(decoded != OK, vformat("Error decoding property: '%s'.", name));
		set(name, value);
	}
	return OK;
}

// Each parser step yields either a section tag or an assignment. The section is remembered across
// steps and put before later keys: after [display], window/size/mode becomes
// "display/window/size/mode".
Error ProjectSettings::_load_settings_text(const String &p_path) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return ERR_FILE_NOT_FOUND;
	}

	VariantParser::StreamFile stream;
	stream.f = f;
	String section;
	int32_t lines = 0;
	// Stays 0 when the file states no version, and that 0 is what the input action conversion then
	// receives.
	int32_t config_version = 0;
	String error_text;
	VariantParser::Tag tag;
	String assign;
	Variant value;

	while (true) {
		// Cleared each round because the code below tells a tag from an assignment by which one is
		// non-empty; a leftover would be handled twice.
		assign = String();
		tag.name = String();
		tag.fields.clear();
		value = Variant();

		const Error err = VariantParser::parse_tag_assign_eof(&stream, lines, error_text, tag, assign, value, nullptr, true);
		// The end of the file is the one successful way out. Conversion waits until here because
		// both the version and all the input actions must have been read.
		if (err == ERR_FILE_EOF) {
			convert_input_actions(config_version);
			return OK;
		}
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Error parsing '%s' at line %d: %s File might be corrupted.", p_path, lines, error_text));

		if (!assign.is_empty()) {
			// This key counts as the format version only ahead of the first section, and it is not
			// stored as a setting. Older versions are accepted, newer ones refused.
			if (section.is_empty() && assign == "config_version") {
				config_version = value;
				ERR_FAIL_COND_V_MSG(config_version > CONFIG_VERSION, ERR_FILE_CANT_OPEN,
						vformat("Can't open project at '%s', its `config_version` (%d) is from a more recent and incompatible version of the engine. Expected config version: %d.", p_path, config_version, CONFIG_VERSION));
			} else {
				set(section.is_empty() ? assign : section + "/" + assign, value);
			}
		} else if (!tag.name.is_empty()) {
			section = tag.name;
		}
	}
}

// The binary form wins when it loads; the text form is tried after any failure. ERR_FILE_NOT_FOUND
// passes without a message, since having just one of the two files is normal.
Error ProjectSettings::_load_settings_text_or_binary(const String &p_text_path, const String &p_bin_path) {
	Error err = _load_settings_binary(p_bin_path);
	if (err == OK) {
		return OK;
	}
	if (err != ERR_FILE_NOT_FOUND) {
		ERR_PRINT(vformat("Couldn't load file '%s', error code %d.", p_bin_path, err));
	}

	err = _load_settings_text(p_text_path);
	if (err == OK || err == ERR_FILE_NOT_FOUND) {
		return err;
	}
	ERR_PRINT(vformat("Couldn't load file '%s', error code %d.", p_text_path, err));
	return err;
}

Error ProjectSettings::_save_settings_text(const String &p_file, const RBMap<String, List<String>> &p_props, const HashMap<String, Variant> &p_custom, const String &p_custom_features) {
	ProjectFileReplacement out;
	const Error opened = out.open(globalize_path(p_file));
	ERR_FAIL_COND_V_MSG(opened != OK, opened, vformat("Couldn't save project.vexon - %s.", p_file));
	Ref<FileAccess> f = out.file;

	// &= does not short-circuit, so every line is still attempted and one failure sticks until the
	// single check before commit.
	bool stored = true;
	stored &= f->store_line("; Engine configuration file.");
	stored &= f->store_line("; It's best edited using the editor UI and not directly,");
	stored &= f->store_line("; since the parameters that go here are not all obvious.");
	stored &= f->store_line(";");
	stored &= f->store_line("; Format:");
	stored &= f->store_line(";   [section] ; section goes between []");
	stored &= f->store_line(";   param=value ; assign values to parameters");
	stored &= f->store_line("");
	stored &= f->store_line("config_version=" + String::num_int64(CONFIG_VERSION));
	if (!p_custom_features.is_empty()) {
		stored &= f->store_line("custom_features=\"" + p_custom_features + "\"");
	}
	stored &= f->store_line("");

	bool first = true;
	// The map is sorted by section and the empty name comes first. Keys without a section must
	// precede every heading, or the loader would read them into the section above.
	for (const auto &section : p_props) {
		if (!first) {
			stored &= f->store_line("");
		}
		first = false;
		if (!section.key().is_empty()) {
			stored &= f->store_line("[" + section.key() + "]");
			stored &= f->store_line("");
		}
		for (const String &key : section.value()) {
			const String name = section.key().is_empty() ? key : section.key() + "/" + key;
			String text;
			const Error written = VariantWriter::write_to_text(files_value_of(this, name, p_custom), text, nullptr, nullptr, true);
			ERR_FAIL_COND_V_MSG(written != OK, written, vformat("Couldn't write the value of '%s' to '%s'.", name, p_file));
			// The heading already carries the section, so just the rest of the name is written,
			// encoded so that special characters survive parsing.
			stored &= f->store_line(key.property_name_encode() + "=" + text);
		}
	}
	ERR_FAIL_COND_V_MSG(!stored, ERR_FILE_CANT_WRITE, vformat("Couldn't save project.vexon - %s.", p_file));
	const Error committed = out.commit();
	ERR_FAIL_COND_V_MSG(committed != OK, committed, vformat("Couldn't save project.vexon - %s.", p_file));
	return OK;
}

Error ProjectSettings::_save_settings_binary(const String &p_file, const RBMap<String, List<String>> &p_props, const HashMap<String, Variant> &p_custom, const String &p_custom_features) {
	ProjectFileReplacement out;
	const Error opened = out.open(globalize_path(p_file));
	ERR_FAIL_COND_V_MSG(opened != OK, opened, vformat("Couldn't save project.binary at '%s'.", p_file));
	Ref<FileAccess> f = out.file;

	uint32_t count = 0;
	// The count precedes the entries in the file, so it is worked out beforehand and must match
	// what is stored below: sections with 4, 2 and 1 keys plus a features entry make 8.
	for (const auto &section : p_props) {
		count += uint32_t(section.value().size());
	}
	if (!p_custom_features.is_empty()) {
		count++;
	}

	bool stored = f->store_buffer(reinterpret_cast<const uint8_t *>(BINARY_MAGIC), 4);
	stored &= f->store_32(count);

	Vector<uint8_t> buffer;
	// Encodes one entry; an unencodable value fails the whole save.
	auto store_entry = [&](const String &p_name, const Variant &p_value, bool p_full_objects) -> Error {
		int32_t length = 0;
		// With a null buffer the encoder only measures; the second call fills the buffer, which is
		// reused from entry to entry.
		Error err = encode_variant(p_value, nullptr, length, p_full_objects);
		if (err != OK) {
			return err;
		}
		buffer.resize(length);
		err = encode_variant(p_value, buffer.ptrw(), length, p_full_objects);
		if (err != OK) {
			return err;
		}
		// Name, value length, value: the order the binary loader expects.
		stored &= f->store_pascal_string(p_name);
		stored &= f->store_32(uint32_t(length));
		stored &= f->store_buffer(buffer.ptr(), uint64_t(length));
		return OK;
	};

	if (!p_custom_features.is_empty()) {
		const Error err = store_entry("_custom_features", p_custom_features, false);
		if (err != OK) {
			return err;
		}
	}
	for (const auto &section : p_props) {
		for (const String &key : section.value()) {
			const String name = section.key().is_empty() ? key : section.key() + "/" + key;
			// Full objects are enabled to match the loader's decoding, because input actions hold
			// event objects.
			const Error err = store_entry(name, files_value_of(this, name, p_custom), true);
			ERR_FAIL_COND_V_MSG(err != OK, ERR_INVALID_DATA, "Error when trying to encode Variant.");
		}
	}
	ERR_FAIL_COND_V_MSG(!stored, ERR_FILE_CANT_WRITE, vformat("Couldn't save project.binary at '%s'.", p_file));
	const Error committed = out.commit();
	ERR_FAIL_COND_V_MSG(committed != OK, committed, vformat("Couldn't save project.binary at '%s'.", p_file));
	return OK;
}

// Collects the settings to write in a sorted set, groups them by section and picks the format from
// the file name. Without p_merge_with_current, only the custom values are written.
Error ProjectSettings::save_custom(const String &p_path, const HashMap<String, Variant> &p_custom, const Vector<String> &p_custom_features, bool p_merge_with_current) {
	ERR_FAIL_COND_V_MSG(p_path.is_empty(), ERR_INVALID_PARAMETER, "Project settings save path cannot be empty.");

	RBSet<_VCSort> save_list;
	if (p_merge_with_current) {
		for (const auto &E : props) {
			const VariantContainer &setting = E.value();
			// The loop over p_custom adds these names itself, so taking them here as well would
			// gather them twice.
			if (p_custom.has(E.key())) {
				continue;
			}
			// A setting still at its registered default is left to the default.
			if (setting.value.hash_compare(setting.initial_value)) {
				continue;
			}
			_VCSort vc;
			vc.name = E.key();
			vc.order = setting.order;
			vc.type = setting.value.get_type();
			vc.usage = PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_STORAGE;
			save_list.insert(vc);
		}
	}
	// Custom values are written even when they equal the default. A name the store does not know
	// gets the base order for settings that are not built in.
	for (const auto &E : p_custom) {
		_VCSort vc;
		vc.name = E.key;
		const VariantContainer *existing = props.getptr(StringName(E.key));
		vc.order = existing != nullptr ? existing->order : NO_BUILTIN_ORDER_BASE;
		vc.type = E.value.get_type();
		vc.usage = PROPERTY_USAGE_STORAGE;
		save_list.insert(vc);
	}

	RBMap<String, List<String>> grouped;
	for (const _VCSort &vc : save_list) {
		// Splits at the first slash only: "display/window/size/mode" gives section "display" and
		// key "window/size/mode", and a name without a slash goes to the empty section.
		const String::Size slash = vc.name.find_char('/');
		const String section = slash < 0 ? String() : vc.name.substr(0, slash);
		const String key = slash < 0 ? vc.name : vc.name.substr(slash + 1);
		// Keys keep the sorted set's order within their section, while the sections themselves
		// come out by name.
		grouped[section].push_back(key);
	}

	String features;
	for (int i = 0; i < p_custom_features.size(); i++) {
		if (i > 0) {
			features += ",";
		}
		// Quotes are removed because the text form wraps the whole list in quotes: the features "
		// a " and b"c become a,bc.
		features += p_custom_features[i].strip_edges().replace("\"", "");
	}

	if (p_path.ends_with(".vexon") || p_path.ends_with("override.cfg")) {
		return _save_settings_text(p_path, grouped, p_custom, features);
	}
	if (p_path.ends_with(".binary")) {
		return _save_settings_binary(p_path, grouped, p_custom, features);
	}
	ERR_FAIL_V_MSG(ERR_FILE_UNRECOGNIZED, vformat("Unknown config file format: '%s'.", p_path));
	return ERR_FILE_UNRECOGNIZED;
}

Error ProjectSettings::save() {
	return save_custom(resource_folder.path_join("project.vexon"));
}
