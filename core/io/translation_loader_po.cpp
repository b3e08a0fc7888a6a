// TranslationLoaderPO: telling the two catalogue forms apart, the ".mo" reader, and what the
// header gives (locale, plural rule). The ".po" reader is in translation_loader_po_text.cpp.

#include "core/io/translation_loader_po.h"

#include "core/io/translation_loader_po_internal.h"
#include "core/variant/vformat.h"

namespace {

// Loads a gettext catalogue into a TranslationPO. load opens the file and load_translation reads
// its first four bytes: either magic number sends it to read_mo, anything else back to the start
// and on to read_po. Both readers add messages to the same translation and hand back the header
// text, without which the load fails. The locale is taken from that header at the end, while
// read_mo applies the plural rule as soon as it meets the header entry.
constexpr uint32_t MO_MAGIC = 0x950412de;
// MO_MAGIC with its bytes reversed, which is how it reads when the file was written in the other
// byte order.
constexpr uint32_t MO_MAGIC_SWAPPED = 0xde120495;
// Magic, two revisions, N, O and T.
constexpr uint64_t MO_HEADER_SIZE = 20;

// Reads the string whose length and offset stand at p_entry; false (reported) when the entry
// or the string lies outside the file. r_bytes gets a final 0 after the string's bytes.
bool mo_read_string(const Ref<FileAccess> &p_file, const String &p_path, uint64_t p_entry, Vector<uint8_t> &r_bytes) {
	const uint64_t file_size = p_file->get_length();
	// p_entry is at most 2^32 + 8 * 2^32, so neither sum below can overflow.
	if (p_entry + 8 > file_size) {
		ERR_PRINT(vformat("Corrupt MO file %s: a string table runs past the end of the file.", p_path));
		return false;
	}
	p_file->seek(p_entry);
	const uint64_t length = p_file->get_32();
	const uint64_t offset = p_file->get_32();
	// Both values come from 32-bit fields, so their 64-bit sum cannot overflow. Checking before
	// the resize keeps a corrupt length from asking for more memory than the file's own size.
	if (offset + length > file_size) {
		ERR_PRINT(vformat("Corrupt MO file %s: a string of %d bytes at offset %d runs past the end of the file.", p_path, int64_t(length), int64_t(offset)));
		return false;
	}
	r_bytes.resize(int64_t(length) + 1);
	p_file->seek(offset);
	if (p_file->get_buffer(r_bytes.ptrw(), length) != length) {
		ERR_PRINT(vformat("Corrupt MO file %s: a string could not be read.", p_path));
		return false;
	}
	// This 0 closes the last part of the string, so the loops in read_mo that split at 0 need no
	// extra step after the end.
	r_bytes.set(int64_t(length), 0);
	return true;
}

// Decodes the half-open range from p_from to p_to as UTF-8, without consulting the charset the
// header names.
String mo_text(const Vector<uint8_t> &p_bytes, int64_t p_from, int64_t p_to) {
	return String::utf8(reinterpret_cast<const char *>(p_bytes.ptr()) + p_from, p_to - p_from);
}

// The locale of the header's last "Language" or "X-Language" line, when it has one.
void catalogue_apply_locale(const String &p_config, const Ref<TranslationPO> &p_translation) {
	const PackedStringArray lines = p_config.split("\n");
	for (const String &raw : lines) {
		const String line = raw.strip_edges();
		// Only the first colon separates key from value, so a value may contain colons itself.
		// "Language: pt_BR" gives the key "Language" and the locale "pt_BR".
		const int64_t colon = line.find(":");
		if (colon == -1) {
			continue;
		}
		const String key = line.substr(0, colon).strip_edges();
		if (key == "X-Language" || key == "Language") {
			p_translation->set_locale(line.substr(colon + 1).strip_edges());
		}
	}
}

} // namespace

void translation_loader_po_internal::apply_plural_rule(const String &p_config, const Ref<TranslationPO> &p_translation) {
	const int64_t start = p_config.find("Plural-Forms");
	if (start == -1) {
		return;
	}
	const int64_t end = p_config.find("\n", start);
	// The rule is handed over as the whole line, key included, for example "Plural-Forms:
	// nplurals=2; plural=(n != 1);". Without a newline after it, the rest of the header is taken.
	p_translation->set_plural_rule(end == -1 ? p_config.substr(start) : p_config.substr(start, end - start));
}

// Expects p_file to stand just after the magic number with its byte order already set, as
// load_translation leaves it. A null result means that the error has been reported.
Ref<Resource> translation_loader_po_internal::read_mo(const Ref<FileAccess> &p_file, const String &p_path, const Ref<TranslationPO> &p_translation, String &r_config) {
	if (p_file->get_length() < MO_HEADER_SIZE) {
		ERR_PRINT(vformat("Corrupt MO file %s: the header is cut short.", p_path));
		return Ref<Resource>();
	}
	const uint16_t version_maj = p_file->get_16();
	const uint16_t version_min = p_file->get_16();
	ERR_FAIL_COND_V_MSG(version_maj > 1, Ref<Resource>(), vformat("Unsupported MO file %s, version %d.%d.", p_path, version_maj, version_min));
	// The count is not checked by itself: the first entry beyond the end of the file makes
	// mo_read_string fail, which ends the loop.
	const uint64_t count = p_file->get_32();
	const uint64_t ids_table = p_file->get_32();
	const uint64_t translations_table = p_file->get_32();

	Vector<uint8_t> id_bytes;
	Vector<uint8_t> translation_bytes;
	for (uint64_t i = 0; i < count; i++) {
		if (!mo_read_string(p_file, p_path, ids_table + 8 * i, id_bytes) ||
				!mo_read_string(p_file, p_path, translations_table + 8 * i, translation_bytes)) {
			return Ref<Resource>();
		}
		// "context EOT id NUL plural-id", every part but the id optional.
		String context, msg_id, plural_id;
		bool have_id = false;
		int64_t start = 0;
		// The bytes "menu", 4, "file", 0, "files", 0 give the context "menu", the id "file" and
		// the plural id "files". The last 0 is the one mo_read_string added.
		for (int64_t j = 0; j < id_bytes.size(); j++) {
			if (id_bytes[j] == 0x04) {
				context = mo_text(id_bytes, 0, j);
				start = j + 1;
			} else if (id_bytes[j] == 0) {
				(have_id ? plural_id : msg_id) = mo_text(id_bytes, start, j);
				have_id = true;
				start = j + 1;
			}
		}

		// The entry with an empty id carries the catalogue's header as its translation. The size
		// less one leaves out the added 0.
		if (msg_id.is_empty()) {
			r_config = mo_text(translation_bytes, 0, translation_bytes.size() - 1);
			apply_plural_rule(r_config, p_translation);
			continue;
		}
		PackedStringArray plurals;
		start = 0;
		// For an entry with a plural id, "Datei", 0, "Dateien", 0 yields two forms, collected in
		// order and added together after the loop.
		for (int64_t j = 0; j < translation_bytes.size(); j++) {
			if (translation_bytes[j] != 0) {
				continue;
			}
			const String text = mo_text(translation_bytes, start, j);
			if (!plural_id.is_empty()) {
				plurals.push_back(text);
			} else {
				p_translation->add_message(msg_id, text, context);
			}
			start = j + 1;
		}
		// The added 0 guarantees at least one part, so plurals is empty only for an entry without
		// a plural id.
		if (!plurals.is_empty()) {
			p_translation->add_plural_message(msg_id, plurals, context);
		}
	}
	return p_translation;
}

Ref<Resource> TranslationLoaderPO::load_translation(const Ref<FileAccess> &p_file, Error *r_error) {
	using namespace translation_loader_po_internal;
	// Set to the failure value first, so that each early return below leaves it; only the end of
	// the method changes it to OK.
	if (r_error != nullptr) {
		*r_error = ERR_FILE_CORRUPT;
	}
	ERR_FAIL_COND_V_MSG(p_file.is_null(), Ref<Resource>(), "No catalogue file was given.");
	const String path = p_file->get_path();
	Ref<TranslationPO> translation;
	translation.instantiate();

	String config;
	// The magic is compared as a little-endian value, so the order must not depend on how the file
	// was used before. It is read from the current position, which must be the start of the file.
	p_file->set_big_endian(false);
	const uint32_t magic = p_file->get_32();
	Ref<Resource> read;
	if (magic == MO_MAGIC || magic == MO_MAGIC_SWAPPED) {
		p_file->set_big_endian(magic == MO_MAGIC_SWAPPED);
		read = read_mo(p_file, path, translation, config);
	} else {
		// The text reader needs the four bytes that the magic test consumed.
		p_file->seek(0);
		read = read_po(p_file, path, translation, config);
	}
	if (read.is_null()) {
		return Ref<Resource>();
	}
	ERR_FAIL_COND_V_MSG(config.is_empty(), Ref<Resource>(), vformat("No config found in file: '%s'.", path));

	catalogue_apply_locale(config, translation);
	if (r_error != nullptr) {
		*r_error = OK;
	}
	return translation;
}

// Only the path and r_error are used. The error stays ERR_CANT_OPEN if opening fails; after that
// load_translation sets it.
Ref<Resource> TranslationLoaderPO::load(const String &p_path, const String &, Error *r_error, bool, std::atomic<float> *, CacheMode) {
	if (r_error != nullptr) {
		*r_error = ERR_CANT_OPEN;
	}
	const Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_V_MSG(f.is_null(), Ref<Resource>(), vformat("Cannot open file '%s'.", p_path));
	return load_translation(f, r_error);
}

void TranslationLoaderPO::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("po");
	p_extensions->push_back("mo");
}

bool TranslationLoaderPO::handles_type(const String &p_type) const {
	return p_type == "Translation" || p_type == "TranslationPO";
}

// Judges by the extension alone, ignoring case, without opening the file: "de.MO" gives
// "Translation" and "de.txt" an empty string.
String TranslationLoaderPO::get_resource_type(const String &p_path) const {
	const String extension = p_path.get_extension().to_lower();
	return extension == "po" || extension == "mo" ? String("Translation") : String();
}

// Answers -1 whatever the path, which is not looked at.
int64_t TranslationLoaderPO::get_resource_uid(const String &) const {
	return -1;
}
