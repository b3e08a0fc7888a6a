// The data pack reader: finding the pack in its container (at the given offset, in the
// executable's pack section, or through the 12-byte trailer), the header checks, and the
// directory, plain or as one encrypted block.
//
// The directory is read whole and checked before the first entry is registered: a count
// that its bytes cannot hold, a path longer than what is left, or an entry whose data lies
// outside the container refuses the pack, so a damaged pack changes nothing and no later
// read can be sent past the container's end. Offsets are added only after checking that the
// sum fits in 64 bits.

#include "core/io/file_access_pack.h"

#include "core/io/file_access_encrypted.h"
#include "core/io/pack_key.h"
#include "core/os/error_macros.h"
#include "core/os/os.h"
#include "core/variant/vformat.h"

namespace {

// The smallest directory entry: length, offset, size, digest and flags with an empty path.
constexpr uint64_t PCK_ENTRY_MIN_SIZE = 4 + 8 + 8 + 16 + 4;

struct PckEntry {
	String path;
	uint64_t offset = 0; // Absolute.
	uint64_t size = 0;
	uint8_t md5[16] = {};
	uint32_t flags = 0;
};

bool pck_magic_at(const Ref<FileAccess> &p_file, uint64_t p_position) {
	p_file->seek(p_position);
	return p_file->get_32() == PACK_HEADER_MAGIC && !p_file->eof_reached();
}

// Where the pack starts when it is not at the given offset: inside the executable's pack
// section (which may start up to 7 bytes early), or before the trailer that ends the file.
bool pck_find_embedded(const Ref<FileAccess> &p_file, uint64_t &r_start) {
	const OS *os = OS::get_singleton();
	const uint64_t section = os != nullptr ? os->get_embedded_pack_offset() : 0;
	if (section != 0) {
		for (uint64_t i = 0; i < 8; i++) {
			if (section <= UINT64_MAX - i && pck_magic_at(p_file, section + i)) {
				r_start = section + i;
				return true;
			}
		}
	}
	const uint64_t end = p_file->get_length();
	if (end < 12 || !pck_magic_at(p_file, end - 4)) {
		return false;
	}
	p_file->seek(end - 12);
	const uint64_t pack_size = p_file->get_64();
	if (pack_size > end - 12 || !pck_magic_at(p_file, end - 12 - pack_size)) {
		return false;
	}
	r_start = end - 12 - pack_size;
	return true;
}

// The bytes a directory reader still holds.
uint64_t pck_left(const Ref<FileAccess> &p_dir) {
	const uint64_t length = p_dir->get_length();
	const uint64_t position = p_dir->get_position();
	return position < length ? length - position : 0;
}

// Reads and checks every entry; false (reported) at the first one that does not fit.
bool pck_read_directory(const Ref<FileAccess> &p_dir, uint32_t p_count, uint64_t p_file_base, uint64_t p_container_length, Vector<PckEntry> &r_entries) {
	ERR_FAIL_COND_V_MSG(p_count > pck_left(p_dir) / PCK_ENTRY_MIN_SIZE, false,
			vformat("The pack directory lists %d files, more than its %d bytes can hold.", p_count, pck_left(p_dir)));
	ERR_FAIL_COND_V(r_entries.resize(Vector<PckEntry>::Size(p_count)) != OK, false);
	Vector<uint8_t> path_bytes;
	for (uint32_t i = 0; i < p_count; i++) {
		PckEntry &entry = r_entries.write[i];
		const uint32_t path_length = p_dir->get_32();
		const uint64_t left = pck_left(p_dir);
		ERR_FAIL_COND_V_MSG(path_length > left || left - path_length < PCK_ENTRY_MIN_SIZE - 4, false,
				vformat("The pack directory is cut short in entry %d.", i));
		ERR_FAIL_COND_V(path_bytes.resize(Vector<uint8_t>::Size(path_length)) != OK, false);
		if (path_length > 0) {
			p_dir->get_buffer(path_bytes.ptrw(), path_length);
		}
		Vector<uint8_t>::Size text_length = 0;
		while (text_length < path_bytes.size() && path_bytes[text_length] != 0) {
			text_length++;
		}
		entry.path = String::utf8(reinterpret_cast<const char *>(path_bytes.ptr()), text_length);

		const uint64_t offset = p_dir->get_64();
		entry.size = p_dir->get_64();
		p_dir->get_buffer(entry.md5, sizeof(entry.md5));
		entry.flags = p_dir->get_32() & 0xFF;
		if (entry.flags & PACK_FILE_REMOVAL) {
			continue;
		}

		uint64_t stored = entry.size;
		if (entry.flags & PACK_FILE_ENCRYPTED) {
			const uint64_t padding = (16 - entry.size % 16) % 16;
			const bool fits = entry.size <= UINT64_MAX - padding - PACK_ENCRYPTED_HEADER_SIZE;
			stored = fits ? entry.size + padding + PACK_ENCRYPTED_HEADER_SIZE : UINT64_MAX;
		}
		const bool inside = offset <= UINT64_MAX - p_file_base && p_file_base + offset <= p_container_length && stored <= p_container_length - (p_file_base + offset);
		ERR_FAIL_COND_V_MSG(!inside, false, vformat("The pack entry '%s' lies outside the pack file.", entry.path));
		entry.offset = p_file_base + offset;
	}
	return true;
}

} // namespace

bool PackedSourcePCK::try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return false;
	}

	uint64_t start = p_offset;
	if (!pck_magic_at(f, p_offset)) {
		ERR_FAIL_COND_V_MSG(p_offset != 0, false, "Loading self-contained executable with offset not supported.");
		if (!pck_find_embedded(f, start)) {
			return false;
		}
		f->seek(start + 4);
	}
	const uint64_t container_length = f->get_length();
	ERR_FAIL_COND_V_MSG(container_length - start < PACK_HEADER_SIZE, false, vformat("The pack in '%s' is cut short in its header.", p_path));

	static_assert(PACK_FORMAT_VERSION == 2, "The texts below name the version.");
	const uint32_t version = f->get_32();
	const uint32_t ver_major = f->get_32();
	const uint32_t ver_minor = f->get_32();
	f->get_32(); // The patch version does not decide anything.
	ERR_FAIL_COND_V_MSG(version != 2, false, vformat("Pack version unsupported: %d.", version));
	if (ver_major > PACK_ENGINE_MAJOR || (ver_major == PACK_ENGINE_MAJOR && ver_minor > PACK_ENGINE_MINOR)) {
		ERR_FAIL_V_MSG(false, vformat("Pack created with a newer version of the engine: %d.%d.", ver_major, ver_minor));
	}

	const uint32_t pack_flags = f->get_32();
	uint64_t file_base = f->get_64();
	for (uint32_t i = 0; i < PACK_RESERVED_WORDS; i++) {
		f->get_32();
	}
	const int32_t file_count = int32_t(f->get_32());

	// A base relative to the pack already includes where the pack starts; otherwise it is
	// relative to the offset the caller gave (0 for a pack at the start of its file).
	const uint64_t base_origin = (pack_flags & PACK_REL_FILEBASE) ? start : p_offset;
	ERR_FAIL_COND_V_MSG(file_base > container_length || base_origin > container_length - file_base, false,
			vformat("The file base of the pack in '%s' lies outside the file.", p_path));
	file_base += base_origin;

	Ref<FileAccess> dir = f;
	if (pack_flags & PACK_DIR_ENCRYPTED) {
		Ref<FileAccessEncrypted> fae;
		fae.instantiate();
		ERR_FAIL_COND_V_MSG(fae.is_null(), false, "Can't open encrypted pack directory.");
		const Error err = fae->open_and_parse(f, get_pack_key(), FileAccessEncrypted::MODE_READ, false);
		ERR_FAIL_COND_V_MSG(err, false, "Can't open encrypted pack directory.");
		dir = fae;
	}

	Vector<PckEntry> entries;
	if (file_count > 0 && !pck_read_directory(dir, uint32_t(file_count), file_base, container_length, entries)) {
		return false;
	}

	PackedData *packs = PackedData::get_singleton();
	ERR_FAIL_NULL_V_MSG(packs, false, "Packs can only be mounted while the pack registry exists.");
	for (const PckEntry &entry : entries) {
		if (entry.flags & PACK_FILE_REMOVAL) {
			packs->remove_path(entry.path);
		} else {
			packs->add_path(p_path, entry.path, entry.offset, entry.size, entry.md5, this, p_replace_files, (entry.flags & PACK_FILE_ENCRYPTED) != 0);
		}
	}
	return true;
}

Ref<FileAccess> PackedSourcePCK::get_file(const String &p_path, PackedData::PackedFile *p_file) {
	Ref<FileAccessPack> file = memnew(FileAccessPack(p_path, *p_file));
	// A container that went missing or an entry that fails to decrypt has been reported;
	// the caller gets no accessor rather than a closed one that claims success.
	return file->is_open() ? Ref<FileAccess>(file) : Ref<FileAccess>();
}

bool PackedSourceDirectory::try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
	ERR_FAIL_COND_V_MSG(p_offset != 0, false, "Invalid PCK data. Note that loading files with a non-zero offset isn't supported with directories.");
	if (p_path != "res://") {
		return false;
	}
	add_directory(p_path, p_replace_files);
	return true;
}

void PackedSourceDirectory::add_directory(const String &p_path, bool p_replace_files) {
	Ref<DirAccess> da = DirAccess::open(p_path);
	if (da.is_null()) {
		return;
	}
	da->set_include_hidden(true);
	PackedData *packs = PackedData::get_singleton();
	ERR_FAIL_NULL(packs);
	for (const String &name : da->get_files()) {
		packs->add_path(p_path, p_path.path_join(name), 0, 0, nullptr, this, p_replace_files, false);
	}
	for (const String &name : da->get_directories()) {
		add_directory(p_path.path_join(name), p_replace_files);
	}
}

Ref<FileAccess> PackedSourceDirectory::get_file(const String &p_path, PackedData::PackedFile *) {
	Ref<FileAccess> file = FileAccess::create_for_path(p_path);
	if (file.is_null() || file->reopen(p_path, FileAccess::READ) != OK) {
		return Ref<FileAccess>();
	}
	return file;
}
