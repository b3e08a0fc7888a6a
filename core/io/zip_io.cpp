// The minizip file tables. See zip_io.h for why there are two.
//
// minizip hands sizes as uLong, which is 32 bits on Windows: reads and writes are bounded
// by what that type carries, and seeks take the full 64-bit target.

#include "core/io/zip_io.h"

#include "core/os/error_macros.h"
#include "core/os/memory.h"

namespace {

// The target of a minizip seek, from its origin.
uint64_t zip_seek_target(const Ref<FileAccess> &p_file, ZPOS64_T p_offset, int p_origin) {
	// With the set origin neither branch applies and the offset is already absolute. For a
	// 1000-byte file, an offset of 0 from the end gives 1000, and an offset of 20 from position
	// 300 gives 320.
	uint64_t target = p_offset;
	if (p_origin == ZLIB_FILEFUNC_SEEK_CUR) {
		target += p_file->get_position();
	} else if (p_origin == ZLIB_FILEFUNC_SEEK_END) {
		target += p_file->get_length();
	}
	return target;
}

// --- The archive table: the stream is a heap-held Ref<FileAccess>. ---

voidpf vexon_open(voidpf p_opaque, const void *p_filename, int p_mode) {
	(void)p_opaque;
	// Any mode carrying the write bit is refused before the file is touched, so this table cannot
	// create or change an archive.
	if (p_mode & ZLIB_FILEFUNC_MODE_WRITE) {
		return nullptr;
	}
	Ref<FileAccess> f = FileAccess::open(String::utf8(static_cast<const char *>(p_filename)), FileAccess::READ);
	// A pack may answer with an accessor that failed to open; minizip must not read it.
	if (f.is_valid() && !f->is_open()) {
		// Dropping the reference turns an unopened accessor into a null one, so the single check
		// below covers both failures.
		f.unref();
	}
	ERR_FAIL_COND_V(f.is_null(), nullptr);
	// minizip keeps only a raw pointer, which cannot hold a reference count. This heap copy keeps
	// the accessor alive until vexon_close deletes it.
	return memnew(Ref<FileAccess>(f));
}

uLong vexon_read(voidpf p_opaque, voidpf p_stream, void *p_buf, uLong p_size) {
	(void)p_opaque;
	Ref<FileAccess> *f = static_cast<Ref<FileAccess> *>(p_stream);
	return uLong((*f)->get_buffer(static_cast<uint8_t *>(p_buf), p_size));
}

uLong vexon_write(voidpf, voidpf, const void *, uLong) {
	// Zero bytes written is less than minizip asked for, which it takes as a failed write.
	return 0;
}

ZPOS64_T vexon_tell(voidpf p_opaque, voidpf p_stream) {
	(void)p_opaque;
	return (*static_cast<Ref<FileAccess> *>(p_stream))->get_position();
}

long vexon_seek(voidpf p_opaque, voidpf p_stream, ZPOS64_T p_offset, int p_origin) {
	(void)p_opaque;
	Ref<FileAccess> &f = *static_cast<Ref<FileAccess> *>(p_stream);
	f->seek(zip_seek_target(f, p_offset, p_origin));
	return 0;
}

int vexon_close(voidpf p_opaque, voidpf p_stream) {
	(void)p_opaque;
	// Deletes the holder made in vexon_open and with it that reference to the accessor. The stream
	// pointer is dangling from here on.
	memdelete(static_cast<Ref<FileAccess> *>(p_stream));
	return 0;
}

int vexon_testerror(voidpf p_opaque, voidpf p_stream) {
	(void)p_opaque;
	return (*static_cast<Ref<FileAccess> *>(p_stream))->get_error() != OK ? 1 : 0;
}

// --- The "zipio" table: the opaque pointer is the caller's Ref<FileAccess>. ---

voidpf zipio_open(voidpf p_opaque, const void *p_filename, int p_mode) {
	Ref<FileAccess> *fa = static_cast<Ref<FileAccess> *>(p_opaque);
	ERR_FAIL_NULL_V(fa, nullptr);
	int32_t flags = FileAccess::READ;
	// Creation is tested first because minizip's create mode also carries the read and write bits
	// and would otherwise match the next branch.
	if (p_mode & ZLIB_FILEFUNC_MODE_CREATE) {
		// The read-write test compares against the whole mask: read is 1 and write is 2, so a
		// read-only mode masked with 3 is non-zero but not equal to 3.
		flags = FileAccess::WRITE_READ;
	} else if ((p_mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READWRITEFILTER) {
		flags = FileAccess::READ_WRITE;
	} else if (p_mode & ZLIB_FILEFUNC_MODE_WRITE) {
		flags = FileAccess::WRITE;
	}
	*fa = FileAccess::open(String::utf8(static_cast<const char *>(p_filename)), flags);
	// The stream handed back is the opaque pointer itself, so the functions below ignore p_stream
	// and go through the holder. One holder therefore serves one open file at a time: a second
	// open replaces its accessor.
	return fa->is_valid() ? p_opaque : nullptr;
}

uLong zipio_read(voidpf p_opaque, voidpf p_stream, void *p_buf, uLong p_size) {
	(void)p_stream;
	Ref<FileAccess> *fa = static_cast<Ref<FileAccess> *>(p_opaque);
	ERR_FAIL_NULL_V(fa, 0);
	// The holder is empty before an open, after a failed one and after zipio_close; such a read
	// yields no bytes.
	ERR_FAIL_COND_V(fa->is_null(), 0);
	return uLong((*fa)->get_buffer(static_cast<uint8_t *>(p_buf), p_size));
}

uLong zipio_write(voidpf p_opaque, voidpf p_stream, const void *p_buf, uLong p_size) {
	(void)p_stream;
	Ref<FileAccess> *fa = static_cast<Ref<FileAccess> *>(p_opaque);
	ERR_FAIL_NULL_V(fa, 0);
	ERR_FAIL_COND_V(fa->is_null(), 0);
	(*fa)->store_buffer(static_cast<const uint8_t *>(p_buf), p_size);
	return p_size;
}

ZPOS64_T zipio_tell(voidpf p_opaque, voidpf p_stream) {
	(void)p_stream;
	Ref<FileAccess> *fa = static_cast<Ref<FileAccess> *>(p_opaque);
	ERR_FAIL_NULL_V(fa, 0);
	ERR_FAIL_COND_V(fa->is_null(), 0);
	return (*fa)->get_position();
}

long zipio_seek(voidpf p_opaque, voidpf p_stream, ZPOS64_T p_offset, int p_origin) {
	(void)p_stream;
	Ref<FileAccess> *fa = static_cast<Ref<FileAccess> *>(p_opaque);
	ERR_FAIL_NULL_V(fa, 0);
	ERR_FAIL_COND_V(fa->is_null(), 0);
	(*fa)->seek(zip_seek_target(*fa, p_offset, p_origin));
	return 0;
}

int zipio_close(voidpf p_opaque, voidpf p_stream) {
	(void)p_stream;
	Ref<FileAccess> *fa = static_cast<Ref<FileAccess> *>(p_opaque);
	ERR_FAIL_NULL_V(fa, 0);
	ERR_FAIL_COND_V(fa->is_null(), 0);
	// Only the reference is released. The holder belongs to the caller and is left empty, unlike
	// the archive table's holder, which is deleted on close.
	fa->unref();
	return 0;
}

int zipio_testerror(voidpf p_opaque, voidpf p_stream) {
	(void)p_stream;
	Ref<FileAccess> *fa = static_cast<Ref<FileAccess> *>(p_opaque);
	// A missing holder counts as a stream error, while an empty one is reported but returns 0.
	ERR_FAIL_NULL_V(fa, 1);
	ERR_FAIL_COND_V(fa->is_null(), 0);
	return (*fa)->get_error() != OK ? 1 : 0;
}

} // namespace

zlib_filefunc64_def zip_archive_io() {
	zlib_filefunc64_def io = {};
	io.zopen64_file = vexon_open;
	io.zread_file = vexon_read;
	io.zwrite_file = vexon_write;
	io.ztell64_file = vexon_tell;
	io.zseek64_file = vexon_seek;
	io.zclose_file = vexon_close;
	io.zerror_file = vexon_testerror;
	// All state sits in each stream's own holder, so one table can serve several open archives.
	io.opaque = nullptr;
	return io;
}

zlib_filefunc64_def zipio_create_io(Ref<FileAccess> *p_data) {
	zlib_filefunc64_def io = {};
	io.zopen64_file = zipio_open;
	io.zread_file = zipio_read;
	io.zwrite_file = zipio_write;
	io.ztell64_file = zipio_tell;
	io.zseek64_file = zipio_seek;
	io.zclose_file = zipio_close;
	io.zerror_file = zipio_testerror;
	// Only the address is stored, so copies of this table all work on the same holder.
	io.opaque = p_data;
	return io;
}
