// Giving an existing binary resource file a new id without loading it: the file is copied
// with a new header into a temporary beside it, which then replaces the original (see
// resource_format_binary_save_file.cpp).
//
// Only the header is parsed; the rest is copied as bytes. The header is outside data, so
// every length is checked against what the file still holds before it is read. A file
// whose external entries carry no ids cannot simply be marked as carrying them (its
// entries would be read eight bytes off), so such a file is refused unless it has no
// external entries; re-saving it gives it ids.

#include "core/io/resource_format_binary_saver.h"

#include "core/io/file_access.h"
#include "core/io/file_access_compressed.h"
#include "core/io/resource_format_binary_codes.h"
#include "core/variant/vformat.h"

#include <cstring>

using namespace resource_format_binary;

namespace {

bool binary_saver_uid_input_has(const Ref<FileAccess> &p_in, uint64_t p_bytes) {
	const uint64_t position = p_in->get_position();
	const uint64_t length = p_in->get_length();
	return position <= length && length - position >= p_bytes;
}

// Reads one length-prefixed string's bytes (its length word included); false when the
// file does not hold them.
bool binary_saver_uid_read_string(const Ref<FileAccess> &p_in, uint32_t &r_length, LocalVector<uint8_t> &r_bytes) {
	if (!binary_saver_uid_input_has(p_in, 4)) {
		return false;
	}
	r_length = p_in->get_32();
	if (!binary_saver_uid_input_has(p_in, r_length)) {
		return false;
	}
	r_bytes.resize(r_length);
	return r_length == 0 || p_in->get_buffer(r_bytes.ptr(), r_length) == r_length;
}

} // namespace

Error ResourceFormatSaverBinaryInstance::_copy_with_uid(const Ref<FileAccess> &p_in, const Ref<FileAccess> &p_out, const String &p_path, int64_t p_uid) {
	const String corrupt_message = vformat("Can't change the id of '%s': the file is damaged.", p_path);
	ERR_FAIL_COND_V_MSG(!binary_saver_uid_input_has(p_in, 5 * 4), ERR_FILE_CORRUPT, corrupt_message);
	const uint32_t byte_order = p_in->get_32();
	const uint32_t reals_are_doubles = p_in->get_32();
	big_endian = byte_order != 0;
	p_in->set_big_endian(big_endian);
	_stored(p_out->store_32(big_endian ? 1 : 0));
	p_out->set_big_endian(big_endian);
	_stored(p_out->store_32(reals_are_doubles != 0 ? 1 : 0));

	const uint32_t major = p_in->get_32();
	const uint32_t minor = p_in->get_32();
	const uint32_t format_version = p_in->get_32();
	if (format_version == 0) {
		WARN_PRINT(vformat("This file is old, so it does not support UIDs, opening and resaving '%s'.", p_path));
		return ERR_UNAVAILABLE;
	}
	if (format_version > FORMAT_VERSION || major > ENGINE_VERSION_MAJOR) {
		ERR_FAIL_V_MSG(ERR_FILE_UNRECOGNIZED, vformat("File '%s' can't be loaded, as it uses a format version (%d) or engine version (%d.%d) which are not supported by your engine version (%s).", p_path, int64_t(format_version), int64_t(major), int64_t(minor), "4.4"));
	}
	_stored(p_out->store_32(major));
	_stored(p_out->store_32(minor));
	_stored(p_out->store_32(format_version));

	uint32_t length = 0;
	LocalVector<uint8_t> bytes;
	// The resource type, then the import-metadata offset, the flags and the old id.
	ERR_FAIL_COND_V_MSG(!binary_saver_uid_read_string(p_in, length, bytes) || !binary_saver_uid_input_has(p_in, 8 + 4 + 8), ERR_FILE_CORRUPT, corrupt_message);
	_stored(p_out->store_32(length));
	_stored(p_out->store_buffer(bytes.ptr(), bytes.size()));
	_stored(p_out->store_64(p_in->get_64()));
	const uint32_t format_flags = p_in->get_32();
	p_in->get_64();

	uint32_t script_class_length = 0;
	LocalVector<uint8_t> script_class;
	if (format_flags & FORMAT_FLAG_HAS_SCRIPT_CLASS) {
		ERR_FAIL_COND_V_MSG(!binary_saver_uid_read_string(p_in, script_class_length, script_class), ERR_FILE_CORRUPT, corrupt_message);
	}
	const uint64_t rest = p_in->get_position();

	if (!(format_flags & FORMAT_FLAG_UIDS)) {
		// Marking the file as carrying ids would shift every external entry: look whether
		// there are any before going on.
		ERR_FAIL_COND_V_MSG(!binary_saver_uid_input_has(p_in, RESERVED_FIELDS * 4 + 4), ERR_FILE_CORRUPT, corrupt_message);
		p_in->seek(rest + RESERVED_FIELDS * 4);
		const uint32_t string_count = p_in->get_32();
		for (uint32_t i = 0; i < string_count; i++) {
			ERR_FAIL_COND_V_MSG(!binary_saver_uid_input_has(p_in, 4), ERR_FILE_CORRUPT, corrupt_message);
			const uint32_t string_length = p_in->get_32();
			ERR_FAIL_COND_V_MSG(!binary_saver_uid_input_has(p_in, string_length), ERR_FILE_CORRUPT, corrupt_message);
			p_in->seek(p_in->get_position() + string_length);
		}
		ERR_FAIL_COND_V_MSG(!binary_saver_uid_input_has(p_in, 4), ERR_FILE_CORRUPT, corrupt_message);
		const uint32_t external_count = p_in->get_32();
		ERR_FAIL_COND_V_MSG(external_count > 0, ERR_UNAVAILABLE, vformat("Can't change the id of '%s': its external resources carry no ids. Save the resource again to give it one.", p_path));
		p_in->seek(rest);
	}

	_stored(p_out->store_32(format_flags | FORMAT_FLAG_UIDS));
	_stored(p_out->store_64(uint64_t(p_uid)));
	if (format_flags & FORMAT_FLAG_HAS_SCRIPT_CLASS) {
		_stored(p_out->store_32(script_class_length));
		_stored(p_out->store_buffer(script_class.ptr(), script_class.size()));
	}

	// The rest of the file, unchanged.
	uint8_t chunk[4096];
	while (true) {
		const uint64_t got = p_in->get_buffer(chunk, sizeof(chunk));
		ERR_FAIL_COND_V_MSG(got > sizeof(chunk), ERR_FILE_CORRUPT, corrupt_message);
		_stored(p_out->store_buffer(chunk, got));
		if (got < sizeof(chunk)) {
			break;
		}
	}
	const Error in_error = p_in->get_error();
	ERR_FAIL_COND_V_MSG(in_error != OK && in_error != ERR_FILE_EOF, ERR_FILE_CORRUPT, corrupt_message);
	return OK;
}

Error ResourceFormatSaverBinaryInstance::set_uid(const String &p_path, int64_t p_uid) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_V_MSG(f.is_null(), ERR_CANT_OPEN, vformat("Cannot open file '%s'.", p_path));

	char magic[4] = {};
	if (f->get_length() < 4 || f->get_buffer(reinterpret_cast<uint8_t *>(magic), 4) != 4) {
		return ERR_FILE_UNRECOGNIZED;
	}
	const bool compressed = memcmp(magic, MAGIC_COMPRESSED, 4) == 0;
	if (!compressed && memcmp(magic, MAGIC_PLAIN, 4) != 0) {
		return ERR_FILE_UNRECOGNIZED;
	}

	const String temp = _temporary_path(p_path, ".uidren");
	Ref<FileAccess> in = f;
	Error err = OK;
	if (compressed) {
		Ref<FileAccessCompressed> stream;
		stream.instantiate();
		stream->configure(String::utf8(MAGIC_COMPRESSED, 4), Compression::MODE_ZSTD, COMPRESSED_BLOCK_SIZE);
		err = stream->open_after_magic(f);
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot open file '%s'.", p_path));
		in = stream;
	}
	Ref<FileAccess> out = _open_output(temp, compressed, &err);
	ERR_FAIL_COND_V_MSG(out.is_null(), compressed ? ERR_FILE_CORRUPT : ERR_CANT_CREATE, vformat("Cannot create file '%s.uidren'.", p_path));
	if (!compressed) {
		_stored(out->store_buffer(reinterpret_cast<const uint8_t *>(MAGIC_PLAIN), 4));
	}

	err = _copy_with_uid(in, out, p_path, p_uid);
	in->close();
	f->close();
	if (err != OK) {
		_discard_output(out, temp);
		return err;
	}
	return _replace_with_output(out, temp, p_path, compressed);
}
