// The first half of reading a binary resource file: the magic, the header and the three
// tables, plus the string readers that every other step uses. A compressed file is read
// through the block-compressed wrapper, whose positions count from the byte-order word, so
// that the offsets in the internal table mean the same in both kinds of file.

#include "core/io/resource_format_binary.h"

#include "core/config/project_settings.h"
#include "core/io/file_access_compressed.h"
#include "core/io/resource_format_binary_codes.h"
#include "core/io/resource_format_binary_internal.h"
#include "core/io/resource_uid.h"
#include "core/variant/vformat.h"
#include "core/version.h"

#include <cstring>

using namespace resource_format_binary;

namespace resource_format_binary {

// Consumes the four magic bytes and picks the reader. A plain file is returned as the same object,
// now positioned at byte 4; a compressed one is wrapped. The result is null exactly when r_error
// is not OK.
Ref<FileAccess> open_stream(const Ref<FileAccess> &p_file, Error &r_error) {
	r_error = OK;
	uint8_t magic[4] = {};
	if (p_file->get_buffer(magic, 4) != 4) {
		r_error = ERR_FILE_UNRECOGNIZED;
		return Ref<FileAccess>();
	}
	if (memcmp(magic, MAGIC_COMPRESSED, 4) == 0) {
		Ref<FileAccessCompressed> compressed;
		compressed.instantiate();
		r_error = compressed->open_after_magic(p_file);
		if (r_error != OK) {
			return Ref<FileAccess>();
		}
		return compressed;
	}
	if (memcmp(magic, MAGIC_PLAIN, 4) != 0) {
		r_error = ERR_FILE_UNRECOGNIZED;
		return Ref<FileAccess>();
	}
	return p_file;
}

// Fills r_header completely before judging it, so report_unsupported can print the numbers even on
// false. Format and major version must not exceed the engine's; the minor version is read but not
// compared.
bool read_header_start(const Ref<FileAccess> &p_stream, HeaderStart &r_header) {
	// The first two words are little-endian in every file; the first decides the rest.
	r_header.big_endian = p_stream->get_32() != 0;
	p_stream->get_32(); // The reals word: the flags say how wide reals are.
	// Has to happen after the first two words and before the version numbers, which are already
	// stored in the file's own byte order.
	p_stream->set_big_endian(r_header.big_endian);
	r_header.major = p_stream->get_32();
	r_header.minor = p_stream->get_32();
	r_header.format = p_stream->get_32();
	return r_header.format <= FORMAT_VERSION && r_header.major <= ENGINE_VERSION_MAJOR;
}

void report_unsupported(const String &p_path, const HeaderStart &p_header) {
	ERR_PRINT(vformat("File '%s' can't be loaded, as it uses a format version (%d) or engine version (%d.%d) which are not supported by your engine version (%s).",
			p_path, int64_t(p_header.format), int64_t(p_header.major), int64_t(p_header.minor), VEXON_VERSION_NUMBER));
}

String localize(const String &p_path) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	// Without project settings the path is used as given.
	return settings != nullptr ? settings->localize_path(p_path) : p_path;
}

} // namespace resource_format_binary

uint64_t ResourceLoaderBinary::_bytes_left() const {
	const uint64_t length = file->get_length();
	const uint64_t position = file->get_position();
	// Clamped at 0, since the unsigned difference would wrap once the position is past the end.
	return position < length ? length - position : 0;
}

bool ResourceLoaderBinary::_fits(uint64_t p_count, uint64_t p_item_size) const {
	// Dividing avoids the overflow that multiplying could cause. With 100 bytes left and items of
	// 12, 100 / 12 is 8, so 8 items fit and 9 are refused. An item size of 0 always fits and must
	// not reach the division.
	return p_item_size == 0 || p_count <= _bytes_left() / p_item_size;
}

// Records the error, prints it and returns the code, so a caller can fail in a single return
// statement.
Error ResourceLoaderBinary::_corrupt(const String &p_why) {
	error = ERR_FILE_CORRUPT;
	ERR_PRINT(vformat("Corrupt binary resource file '%s': %s.", local_path, p_why));
	return ERR_FILE_CORRUPT;
}

// p_length counts stored bytes, including any terminator. The length is compared with the rest of
// the file before the buffer grows, so a damaged length cannot cause a huge allocation.
bool ResourceLoaderBinary::_read_utf8(uint32_t p_length, String &r_text) {
	if (p_length == 0) {
		r_text = String();
		return true;
	}
	if (uint64_t(p_length) > _bytes_left()) {
		return false;
	}
	// string_buffer is shared by all string reads and never shrinks here, which saves an
	// allocation per string.
	if (string_buffer.size() < int64_t(p_length)) {
		string_buffer.resize(p_length);
	}
	char *data = string_buffer.ptrw();
	const uint64_t got = file->get_buffer(reinterpret_cast<uint8_t *>(data), p_length);
	// Bounded by the bytes just read, because the buffer may still hold the tail of an earlier,
	// longer string.
	const size_t text_length = strnlen(data, size_t(got));
	r_text = String::utf8(data, int64_t(text_length));
	return got == p_length;
}

String ResourceLoaderBinary::_read_string(bool *r_ok) {
	String text;
	// A length of 0 counts as success and reads nothing more, so callers check eof_reached() as
	// well.
	const bool ok = _read_utf8(file->get_32(), text);
	if (r_ok != nullptr) {
		*r_ok = ok;
	}
	return text;
}

StringName ResourceLoaderBinary::_read_name(bool *r_ok) {
	// One word serves two forms. With the inline bit clear it is an index into string_table; with
	// the bit set, the remaining bits are the length of a string that follows directly. r_ok must
	// not be null here, unlike in _read_string.
	const uint32_t reference = file->get_32();
	if ((reference & STRING_REFERENCE_INLINE) == 0) {
		*r_ok = reference < uint32_t(string_table.size());
		return *r_ok ? string_table[reference] : StringName();
	}
	String text;
	*r_ok = _read_utf8(reference & ~STRING_REFERENCE_INLINE, text);
	return StringName(text);
}

// Reads header, string table, external table and internal table, in file order. local_path and
// resource_path must be set beforehand for the messages. On success the file stays open for load()
// to seek in; on failure it is released and error is set. A file too new is released too, but
// error stays OK.
void ResourceLoaderBinary::open(const Ref<FileAccess> &p_file, bool p_no_resources, bool p_keep_stored_paths) {
	error = OK;
	Error stream_error = OK;
	file = open_stream(p_file, stream_error);
	if (stream_error != OK) {
		error = stream_error;
		file.unref();
		if (stream_error == ERR_FILE_UNRECOGNIZED) {
			ERR_PRINT(vformat("Unrecognized binary resource file: '%s'.", local_path));
		} else {
			ERR_PRINT(vformat("Failed to open binary resource file: '%s'.", local_path));
		}
		return;
	}

	HeaderStart header;
	if (!read_header_start(file, header)) {
		// The tables stay empty, so a load that follows ends in ERR_FILE_EOF.
		file.unref();
		report_unsupported(local_path, header);
		return;
	}
	format_version = header.format;

	bool ok = true;
	// Each read overwrites ok, so every later step is guarded by it and the first failure carries
	// through to the check at the end.
	resource_type = _read_string(&ok);
	import_metadata_offset = file->get_64();
	const uint32_t flags = file->get_32();
	indexed_internal_refs = (flags & FORMAT_FLAG_NAMED_SCENE_IDS) != 0;
	has_uids = (flags & FORMAT_FLAG_UIDS) != 0;
	// Must be set before any record is parsed, since it tells the file how wide stored reals are.
	file->real_is_double = (flags & FORMAT_FLAG_REAL_T_IS_DOUBLE) != 0;
	// The id field is present even when the flag is clear, so it is read regardless to keep the
	// position right, and then ignored.
	const uint64_t stored_uid = file->get_64();
	uid = has_uids ? int64_t(stored_uid) : ResourceUID::INVALID_ID;
	if (ok && (flags & FORMAT_FLAG_HAS_SCRIPT_CLASS) != 0) {
		script_class = _read_string(&ok);
	}
	for (int32_t i = 0; i < RESERVED_FIELDS; i++) {
		file->get_32();
	}
	// A header-only query ends here with the tables empty. If the header ran past the end, ok
	// turns false and the code falls through to the common failure below.
	if (ok && p_no_resources) {
		if (file->eof_reached()) {
			ok = false;
		} else {
			return;
		}
	}

	// Each string takes at least its length word, each external entry two, each internal
	// entry a length word and an offset: counts beyond that are refused before any resize.
	const uint32_t string_count = ok ? file->get_32() : 0;
	ok = ok && _fits(string_count, 4);
	if (ok) {
		string_table.resize(string_count);
		StringName *names = string_table.ptrw();
		for (uint32_t i = 0; ok && i < string_count; i++) {
			names[i] = StringName(_read_string(&ok));
		}
	}

	const uint32_t external_count = ok ? file->get_32() : 0;
	// An id adds 8 bytes to the two length words, making 16 at the least.
	ok = ok && _fits(external_count, has_uids ? 16 : 8);
	ResourceUID *uids = ResourceUID::get_singleton();
	for (uint32_t i = 0; ok && i < external_count; i++) {
		ExtResource entry;
		entry.type = _read_string(&ok);
		if (ok) {
			entry.path = _read_string(&ok);
		}
		if (ok && has_uids) {
			entry.uid = int64_t(file->get_64());
		}
		// A known id wins over the stored path, so a dependency that was moved is still found. The
		// stored path is the fallback for an unknown id.
		if (ok && entry.uid != ResourceUID::INVALID_ID && !p_keep_stored_paths) {
			if (uids != nullptr && uids->has_id(entry.uid)) {
				entry.path = uids->get_id_path(entry.uid);
			} else {
				WARN_PRINT(vformat("'%s': In external resource #%d, invalid UID: '%s' - using text path instead: '%s'.", resource_path, int64_t(i),
						uids != nullptr ? uids->id_to_text(entry.uid) : String::num_int64(entry.uid), entry.path));
			}
		}
		external_resources.push_back(entry);
	}

	const uint32_t internal_count = ok ? file->get_32() : 0;
	ok = ok && _fits(internal_count, 12);
	for (uint32_t i = 0; ok && i < internal_count; i++) {
		IntResource entry;
		entry.path = _read_string(&ok);
		entry.offset = file->get_64();
		internal_resources.push_back(entry);
	}

	// Catches both a refused count or string and a plain read that ran off the end.
	if (!ok || file->eof_reached()) {
		error = ERR_FILE_CORRUPT;
		file.unref();
		ERR_PRINT(vformat("Premature end of file (EOF): '%s'.", local_path));
	}
}
