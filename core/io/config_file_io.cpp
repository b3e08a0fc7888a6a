// ConfigFile's text: writing the document in section order and reading text through the
// text value reader's section-and-assignment mode, from a string or from a file.

#include "core/io/config_file.h"

#include "core/io/file_access.h"
#include "core/os/error_macros.h"
#include "core/variant/variant_parser_stream_file.h"
#include "core/variant/vformat.h"

String ConfigFile::encode_to_text() const {
	String text;
	bool first = true;
	for (const auto &section : values) {
		if (!first) {
			text += "\n";
		}
		first = false;
		if (!section.key.is_empty()) {
			String name = section.key.replace("]", "\\]");
			// A trailing backslash would escape the closing bracket and leave the file
			// unreadable; the reader strips the space that keeps them apart.
			if (name.ends_with("\\")) {
				name += " ";
			}
			text += "[" + name + "]\n\n";
		}
		for (const auto &key : section.value) {
			// The writer falls back to null for what it cannot write (nesting past its limit),
			// so the text stays readable whatever it returns.
			String value_text;
			VariantWriter::write_to_text(key.value, value_text);
			text += key.key.property_name_encode() + "=" + value_text + "\n";
		}
	}
	return text;
}

Error ConfigFile::_write_to(FileAccess *p_file) const {
	// A refused write is a lost settings file: say so instead of answering OK.
	if (!p_file->store_string(encode_to_text())) {
		return ERR_FILE_CANT_WRITE;
	}
	return OK;
}

Error ConfigFile::save(const String &p_path) {
	Error err = OK;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::WRITE, &err);
	if (file.is_null()) {
		return err != OK ? err : ERR_FILE_CANT_OPEN;
	}
	return _write_to(file.ptr());
}

Error ConfigFile::_parse_stream(const String &p_path, VariantParser::Stream *p_stream) {
	String section;
	int32_t line = 0;
	while (true) {
		VariantParser::Tag tag;
		String assign;
		Variant value;
		String error_text;
		const Error err = VariantParser::parse_tag_assign_eof(p_stream, line, error_text, tag, assign, value, nullptr, true);
		if (err == ERR_FILE_EOF) {
			return OK;
		}
		if (err != OK) {
			ERR_PRINT(vformat("ConfigFile parse error at %s:%d: %s.", p_path, line, error_text));
			return err;
		}
		if (!assign.is_empty()) {
			set_value(section, assign, value);
		} else if (!tag.name.is_empty()) {
			section = tag.name.replace("\\]", "]");
		}
	}
}

Error ConfigFile::parse(const String &p_data) {
	VariantParser::StreamString stream;
	stream.source = p_data;
	return _parse_stream("<string>", &stream);
}

Error ConfigFile::load(const String &p_path) {
	Error err = OK;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ, &err);
	if (file.is_null()) {
		return err != OK ? err : ERR_FILE_CANT_OPEN;
	}
	VariantParser::StreamFile stream;
	stream.f = file;
	return _parse_stream(p_path, &stream);
}

// The encrypted forms go through the encrypted file accessor, which the engine does not have
// yet. They answer ERR_UNAVAILABLE without touching the file: opening it for writing first
// would empty a settings file that could then not be written again.
Error ConfigFile::load_encrypted(const String &p_path, const Vector<uint8_t> &p_key) {
	(void)p_path;
	(void)p_key;
	return ERR_UNAVAILABLE;
}

Error ConfigFile::load_encrypted_pass(const String &p_path, const String &p_password) {
	(void)p_path;
	(void)p_password;
	return ERR_UNAVAILABLE;
}

Error ConfigFile::save_encrypted(const String &p_path, const Vector<uint8_t> &p_key) {
	(void)p_path;
	(void)p_key;
	return ERR_UNAVAILABLE;
}

Error ConfigFile::save_encrypted_pass(const String &p_path, const String &p_password) {
	(void)p_path;
	(void)p_password;
	return ERR_UNAVAILABLE;
}
