// Renaming the dependencies of a binary resource file: the external table is rewritten with
// the new paths and everything else is copied, with every stored offset moved by however
// much the file grew or shrank.
//
// The new file is written beside the old one (the path followed by ".depren"), checked by
// reading its tables back, and only then renamed over the original, so that any failure
// (a full disk, a write error, a damaged input) leaves the original untouched and removes
// the partial copy. Files of the oldest format cannot be rewritten this way; they are
// loaded with the paths remapped and saved again through the binary saver.

#include "core/io/resource_format_binary.h"

#include "core/io/dir_access.h"
#include "core/io/file_access_compressed.h"
#include "core/io/resource_format_binary_codes.h"
#include "core/io/resource_format_binary_internal.h"
#include "core/io/resource_format_binary_saver.h"
#include "core/io/resource_saver.h"
#include "core/io/resource_uid.h"
#include "core/variant/vformat.h"

#include <cstring>

using namespace resource_format_binary;

namespace {

// Copies fields from the old file to the new one, remembering whether every read stayed
// inside the input and every write succeeded.
struct DependencyCopier {
	Ref<FileAccess> in;
	Ref<FileAccess> out;
	bool read_ok = true;
	bool write_ok = true;

	uint64_t bytes_left() const {
		const uint64_t length = in->get_length();
		const uint64_t position = in->get_position();
		return position < length ? length - position : 0;
	}
	uint32_t copy_32() {
		const uint32_t value = in->get_32();
		write_ok = out->store_32(value) && write_ok;
		return value;
	}
	uint64_t copy_64() {
		const uint64_t value = in->get_64();
		write_ok = out->store_64(value) && write_ok;
		return value;
	}
	String read_string() {
		const uint32_t length = in->get_32();
		if (length == 0) {
			return String();
		}
		if (length > bytes_left()) {
			read_ok = false;
			return String();
		}
		Vector<uint8_t> bytes = in->get_buffer(int64_t(length));
		int64_t text_length = 0;
		while (text_length < bytes.size() && bytes[text_length] != 0) {
			text_length++;
		}
		return String::utf8(reinterpret_cast<const char *>(bytes.ptr()), text_length);
	}
	void write_string(const String &p_text) {
		const CharString utf8 = p_text.utf8();
		write_ok = out->store_32(uint32_t(utf8.length() + 1)) && write_ok;
		write_ok = out->store_buffer(reinterpret_cast<const uint8_t *>(utf8.get_data()), uint64_t(utf8.length() + 1)) && write_ok;
	}
	void copy_string() { write_string(read_string()); }
	void copy_rest() {
		uint8_t block[4096];
		uint64_t got = 0;
		while ((got = in->get_buffer(block, sizeof(block))) > 0) {
			write_ok = out->store_buffer(block, got) && write_ok;
		}
	}
};

// The bytes write_string takes for p_text.
uint64_t stored_string_size(const String &p_text) {
	return 4 + uint64_t(p_text.utf8().length()) + 1;
}

void remove_file(const String &p_path) {
	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_RESOURCES);
	if (da.is_valid() && da->file_exists(p_path)) {
		da->remove(p_path);
	}
}

// Files of format 0 are loaded with their paths remapped and saved again.
Error resave_old_file(const String &p_path, const HashMap<String, String> &p_map) {
	WARN_PRINT(vformat("This file is old, so it can't refactor dependencies, opening and resaving '%s'.", p_path));
	Ref<Resource> res;
	{
		// The file is closed before the saver replaces it: an open file cannot be replaced
		// everywhere.
		Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
		ERR_FAIL_COND_V_MSG(f.is_null(), ERR_FILE_CANT_OPEN, vformat("Cannot open file '%s'.", p_path));
		ResourceLoaderBinary loader;
		loader.local_path = localize(p_path);
		loader.resource_path = loader.local_path;
		loader.path_remaps = p_map;
		loader.open(f);
		if (loader.load() != OK) {
			return ERR_FILE_CORRUPT;
		}
		res = loader.loaded_resource;
	}
	ERR_FAIL_COND_V(res.is_null(), ERR_FILE_CORRUPT);
	ResourceFormatSaverBinary *saver = ResourceFormatSaverBinary::get_singleton();
	ERR_FAIL_NULL_V_MSG(saver, ERR_UNAVAILABLE, vformat("Cannot resave '%s': no binary resource saver is registered.", p_path));
	return saver->save(res, p_path);
}

// Whether the file at p_path reads back as a binary resource with all its tables.
bool reads_back(const String &p_path) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return false;
	}
	ResourceLoaderBinary loader;
	loader.local_path = p_path;
	loader.resource_path = p_path;
	loader.open(f, false, true);
	return loader.error == OK && !loader.internal_resources.is_empty();
}

} // namespace

Error ResourceFormatLoaderBinary::rename_dependencies(const String &p_path, const HashMap<String, String> &p_map) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_V_MSG(f.is_null(), ERR_CANT_OPEN, vformat("Cannot open file '%s'.", p_path));
	const String temp_path = p_path + ".depren";

	DependencyCopier copy;
	uint8_t magic[4] = {};
	f->get_buffer(magic, 4);
	if (memcmp(magic, MAGIC_COMPRESSED, 4) == 0) {
		Ref<FileAccessCompressed> in;
		in.instantiate();
		const Error err = in->open_after_magic(f);
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot open file '%s'.", p_path));
		copy.in = in;
		Ref<FileAccessCompressed> out;
		out.instantiate();
		out->configure(String::utf8(MAGIC_COMPRESSED, 4), Compression::MODE_ZSTD, COMPRESSED_BLOCK_SIZE);
		Ref<FileAccess> out_access = out;
		ERR_FAIL_COND_V_MSG(out_access->reopen(temp_path, FileAccess::WRITE) != OK, ERR_FILE_CORRUPT, vformat("Cannot create file '%s.depren'.", p_path));
		copy.out = out;
	} else if (memcmp(magic, MAGIC_PLAIN, 4) == 0) {
		copy.in = f;
		copy.out = FileAccess::open(temp_path, FileAccess::WRITE);
		ERR_FAIL_COND_V_MSG(copy.out.is_null(), ERR_CANT_CREATE, vformat("Cannot create file '%s.depren'.", p_path));
		copy.write_ok = copy.out->store_buffer(reinterpret_cast<const uint8_t *>(MAGIC_PLAIN), 4);
	} else {
		ERR_FAIL_V_MSG(ERR_FILE_UNRECOGNIZED, vformat("Unrecognized binary resource file '%s'.", p_path));
	}

	// From here on a failure must not leave the partial copy behind.
	auto fail = [&](Error p_error) {
		copy.out.unref();
		copy.in.unref();
		f.unref();
		remove_file(temp_path);
		return p_error;
	};

	Ref<FileAccess> &in = copy.in;
	Ref<FileAccess> &out = copy.out;
	const bool big_endian = in->get_32() != 0;
	const bool reals_double = in->get_32() != 0;
	in->set_big_endian(big_endian);
	copy.write_ok = out->store_32(big_endian ? 1 : 0) && copy.write_ok;
	out->set_big_endian(big_endian);
	copy.write_ok = out->store_32(reals_double ? 1 : 0) && copy.write_ok;

	HeaderStart header;
	header.big_endian = big_endian;
	header.major = in->get_32();
	header.minor = in->get_32();
	header.format = in->get_32();
	if (header.format == 0) {
		fail(OK);
		return resave_old_file(p_path, p_map);
	}
	if (header.format > FORMAT_VERSION || header.major > ENGINE_VERSION_MAJOR) {
		report_unsupported(p_path, header);
		return fail(ERR_FILE_UNRECOGNIZED);
	}
	copy.write_ok = out->store_32(header.major) && out->store_32(header.minor) && out->store_32(header.format) && copy.write_ok;

	copy.copy_string(); // Resource type.
	const uint64_t metadata_position = out->get_position();
	const uint64_t import_metadata_offset = in->get_64();
	copy.write_ok = out->store_64(0) && copy.write_ok;

	const uint32_t flags = copy.copy_32();
	copy.copy_64(); // Id.
	if ((flags & FORMAT_FLAG_HAS_SCRIPT_CLASS) != 0) {
		copy.copy_string();
	}
	for (int32_t i = 0; i < RESERVED_FIELDS; i++) {
		in->get_32();
		copy.write_ok = out->store_32(0) && copy.write_ok;
	}

	const uint32_t string_count = copy.copy_32();
	if (string_count > copy.bytes_left() / 4) {
		copy.read_ok = false;
	}
	for (uint32_t i = 0; copy.read_ok && i < string_count; i++) {
		copy.copy_string();
	}

	const String folder = p_path.get_base_dir();
	const uint32_t external_count = copy.copy_32();
	const bool has_uids = (flags & FORMAT_FLAG_UIDS) != 0;
	if (external_count > copy.bytes_left() / 8) {
		copy.read_ok = false;
	}
	ResourceUID *uids = ResourceUID::get_singleton();
	for (uint32_t i = 0; copy.read_ok && i < external_count; i++) {
		const String type = copy.read_string();
		String path = copy.read_string();
		int64_t uid = ResourceUID::INVALID_ID;
		if (has_uids) {
			uid = int64_t(in->get_64());
			if (uid != ResourceUID::INVALID_ID && uids != nullptr && uids->has_id(uid)) {
				path = uids->get_id_path(uid);
			}
		}
		const bool relative = !path.begins_with("res://");
		String full_path = relative ? folder.path_join(path).simplify_path() : path;
		if (const String *renamed = p_map.getptr(full_path)) {
			full_path = *renamed;
		}
		copy.write_string(type);
		copy.write_string(relative ? folder.relative_path_to_file(full_path) : full_path);
		if (has_uids) {
			// The saver's id for the new path; a file keeps its stored id when the saver
			// knows none, so renaming never loses ids.
			const int64_t saver_uid = ResourceSaver::get_resource_id_for_path(full_path, false);
			copy.write_ok = out->store_64(uint64_t(saver_uid != ResourceUID::INVALID_ID ? saver_uid : uid)) && copy.write_ok;
		}
	}

	// The internal table is read whole first: its paths may change length when written
	// again, and the offsets it holds must account for that too.
	const uint32_t internal_count = in->get_32();
	if (internal_count > copy.bytes_left() / 12) {
		copy.read_ok = false;
	}
	Vector<ResourceLoaderBinary::IntResource> internal;
	uint64_t new_table_size = 4;
	for (uint32_t i = 0; copy.read_ok && i < internal_count; i++) {
		ResourceLoaderBinary::IntResource entry;
		entry.path = copy.read_string();
		entry.offset = in->get_64();
		new_table_size += stored_string_size(entry.path) + 8;
		internal.push_back(entry);
	}
	if (!copy.read_ok || in->eof_reached()) {
		ERR_PRINT(vformat("Premature end of file (EOF): '%s'.", p_path));
		return fail(ERR_FILE_CORRUPT);
	}
	const int64_t growth = int64_t(out->get_position() + new_table_size) - int64_t(in->get_position());
	copy.write_ok = out->store_32(internal_count) && copy.write_ok;
	for (const ResourceLoaderBinary::IntResource &entry : internal) {
		copy.write_string(entry.path);
		copy.write_ok = out->store_64(uint64_t(int64_t(entry.offset) + growth)) && copy.write_ok;
	}
	copy.copy_rest();
	// Released before the rename: an open file cannot be replaced everywhere.
	in.unref();
	f.unref();

	out->seek(metadata_position);
	// An offset of 0 means the file has no import metadata and stays 0.
	copy.write_ok = out->store_64(import_metadata_offset == 0 ? 0 : uint64_t(int64_t(import_metadata_offset) + growth)) && copy.write_ok;
	out->flush();
	copy.write_ok = copy.write_ok && out->get_error() == OK;
	out->close();
	out.unref();
	if (!copy.write_ok || !reads_back(temp_path)) {
		ERR_PRINT(vformat("Cannot write file '%s'; '%s' is left as it was.", temp_path, p_path));
		return fail(ERR_CANT_CREATE);
	}

	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_RESOURCES);
	ERR_FAIL_COND_V(da.is_null(), fail(ERR_CANT_CREATE));
	if (da->rename(temp_path, p_path) != OK) {
		// Where renaming cannot replace a file, the original has to go first; the complete
		// copy stays beside it should the second step fail.
		const Error removed = da->remove(p_path);
		const Error renamed = removed == OK ? da->rename(temp_path, p_path) : removed;
		ERR_FAIL_COND_V_MSG(renamed != OK, ERR_CANT_CREATE,
				vformat("Cannot replace '%s' with its renamed copy '%s'.", p_path, temp_path));
	}
	return OK;
}
