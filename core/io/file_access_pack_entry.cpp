// FileAccessPack: one pack entry read as a file of its own. The container is opened once
// per accessor and read sequentially from the entry's offset; an encrypted entry is
// decrypted whole by a FileAccessEncrypted laid over the container, after which positions
// are those of the plain bytes.
//
// Positions are checked against the entry's size before anything is added to them, so a
// seek far past the end cannot wrap a sum back inside the entry.

#include "core/io/file_access_pack.h"

#include "core/io/file_access_encrypted.h"
#include "core/io/pack_key.h"
#include "core/os/error_macros.h"
#include "core/variant/vformat.h"

FileAccessPack::FileAccessPack(const String &p_path, const PackedData::PackedFile &p_file) :
	pf(p_file) {
	(void)p_path;
	f = FileAccess::open(pf.pack, FileAccess::READ);
	ERR_FAIL_COND_MSG(f.is_null(), vformat("Can't open pack-referenced file '%s'.", String(pf.pack)));
	f->seek(pf.offset);
	off = pf.offset;

	if (pf.encrypted) {
		Ref<FileAccessEncrypted> fae;
		fae.instantiate();
		if (fae.is_null()) {
			f.unref();
			ERR_FAIL_MSG(vformat("Can't open encrypted pack-referenced file '%s'.", String(pf.pack)));
		}
		const Error err = fae->open_and_parse(f, get_pack_key(), FileAccessEncrypted::MODE_READ, false);
		if (err != OK) {
			f.unref();
			ERR_FAIL_MSG(vformat("Can't open encrypted pack-referenced file '%s'.", String(pf.pack)));
		}
		// The block's own length is authoritative for what can be read.
		if (fae->get_length() != pf.size) {
			f.unref();
			ERR_FAIL_MSG(vformat("Can't open encrypted pack-referenced file '%s'.", String(pf.pack)));
		}
		f = fae;
		off = 0;
	}
	pos = 0;
	eof = false;
}

Error FileAccessPack::open_internal(const String &, int32_t) {
	ERR_FAIL_V_MSG(ERR_UNAVAILABLE, "Can't open pack-referenced file.");
}

bool FileAccessPack::is_open() const {
	return f.is_valid() && f->is_open();
}

void FileAccessPack::seek(uint64_t p_position) {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");
	eof = p_position > pf.size;
	// Past the end nothing is read, so the container need not follow there.
	f->seek(off + MIN(p_position, pf.size));
	pos = p_position;
}

void FileAccessPack::seek_end(int64_t p_position) {
	seek(pf.size + uint64_t(p_position));
}

uint64_t FileAccessPack::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_COND_V_MSG(f.is_null(), -1, "File must be opened before use.");
	ERR_FAIL_COND_V(!p_dst && p_length > 0, -1);
	if (eof) {
		return 0;
	}
	uint64_t to_read = p_length;
	if (to_read > pf.size - pos) {
		eof = true;
		to_read = pf.size - pos;
	}
	if (to_read == 0) {
		return 0;
	}
	const uint64_t got = f->get_buffer(p_dst, to_read);
	// A container that shrank since it was mounted ends the entry where its bytes end.
	if (got != to_read) {
		eof = true;
		const uint64_t delivered = got > to_read ? 0 : got;
		pos += delivered;
		return delivered;
	}
	pos += to_read;
	return to_read;
}

void FileAccessPack::set_big_endian(bool p_big_endian) {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");
	FileAccess::set_big_endian(p_big_endian);
	f->set_big_endian(p_big_endian);
}

void FileAccessPack::flush() {
	ERR_FAIL();
}

bool FileAccessPack::store_buffer(const uint8_t *, uint64_t) {
	ERR_FAIL_V(false);
}
