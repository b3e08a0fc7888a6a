// ConfigFile's text: writing the document in section order and reading text through the
// text value reader's section-and-assignment mode, from a string or from a file.

#include "core/io/config_file.h"

#include "core/io/file_access.h"
#include "core/io/file_access_encrypted.h"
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

// The encrypted forms: the file is opened, the encrypted accessor is opened over it, and the
// text is read from or written through that accessor like a plain file.
namespace {

FileAccessEncrypted::Mode config_encrypted_mode(bool p_write) {
	return p_write ? FileAccessEncrypted::MODE_WRITE_AES256 : FileAccessEncrypted::MODE_READ;
}

Ref<FileAccessEncrypted> config_open_encrypted(const String &p_path, bool p_write, Error &r_error, const std::function<Error(FileAccessEncrypted &, const Ref<FileAccess> &, bool)> &p_open) {
	Ref<FileAccess> file = FileAccess::open(p_path, p_write ? FileAccess::WRITE : FileAccess::READ, &r_error);
	if (file.is_null()) {
		if (r_error == OK) {
			r_error = ERR_FILE_CANT_OPEN;
		}
		return Ref<FileAccessEncrypted>();
	}
	Ref<FileAccessEncrypted> encrypted;
	encrypted.instantiate();
	r_error = p_open(*encrypted.ptr(), file, p_write);
	return r_error == OK ? encrypted : Ref<FileAccessEncrypted>();
}

} // namespace

Error ConfigFile::_load_encrypted_with(const String &p_path, const EncryptedOpener &p_open) {
	Error err = OK;
	Ref<FileAccessEncrypted> encrypted = config_open_encrypted(p_path, false, err, p_open);
	if (encrypted.is_null()) {
		return err;
	}
	VariantParser::StreamFile stream;
	stream.f = encrypted;
	return _parse_stream(p_path, &stream);
}

Error ConfigFile::_save_encrypted_with(const String &p_path, const EncryptedOpener &p_open) const {
	Error err = OK;
	Ref<FileAccessEncrypted> encrypted = config_open_encrypted(p_path, true, err, p_open);
	if (encrypted.is_null()) {
		return err;
	}
	err = _write_to(encrypted.ptr());
	// The block is encrypted and written to the file when the accessor closes.
	encrypted->close();
	return err;
}

Error ConfigFile::load_encrypted(const String &p_path, const Vector<uint8_t> &p_key) {
	return _load_encrypted_with(p_path, [&](FileAccessEncrypted &p_encrypted, const Ref<FileAccess> &p_file, bool p_write) {
		return p_encrypted.open_and_parse(p_file, p_key, config_encrypted_mode(p_write));
	});
}

Error ConfigFile::load_encrypted_pass(const String &p_path, const String &p_password) {
	return _load_encrypted_with(p_path, [&](FileAccessEncrypted &p_encrypted, const Ref<FileAccess> &p_file, bool p_write) {
		return p_encrypted.open_and_parse_password(p_file, p_password, config_encrypted_mode(p_write));
	});
}

Error ConfigFile::save_encrypted(const String &p_path, const Vector<uint8_t> &p_key) {
	// A key the accessor would refuse is refused before the file is opened for writing, so a
	// wrong key never empties a settings file.
	ERR_FAIL_COND_V_MSG(p_key.size() != 32, ERR_INVALID_PARAMETER, "The key of an encrypted configuration file must be 32 bytes long.");
	return _save_encrypted_with(p_path, [&](FileAccessEncrypted &p_encrypted, const Ref<FileAccess> &p_file, bool p_write) {
		return p_encrypted.open_and_parse(p_file, p_key, config_encrypted_mode(p_write));
	});
}

Error ConfigFile::save_encrypted_pass(const String &p_path, const String &p_password) {
	return _save_encrypted_with(p_path, [&](FileAccessEncrypted &p_encrypted, const Ref<FileAccess> &p_file, bool p_write) {
		return p_encrypted.open_and_parse_password(p_file, p_password, config_encrypted_mode(p_write));
	});
}
