// FileAccessZip: one zip member read through a minizip handle of its own.
//
// minizip reads a member forwards only. A seek forwards decompresses and discards up to the
// target in small pieces; a seek backwards reopens the member (which restarts its
// decompression from the first byte) and then goes forwards. Stored members take the same
// road: minizip keeps its read state private, and a restart is cheap without inflation.
// Reads are handed to minizip in pieces that its unsigned count can hold; a member that
// fails to decompress ends the read with what came before, never with a negative count.

#include "core/io/file_access_zip.h"

#include "core/os/error_macros.h"

namespace {

constexpr uint32_t ZIP_SEEK_PIECE = 512;
constexpr uint64_t ZIP_READ_PIECE = 1u << 30;

// Moves the open member of p_file to p_target in its plain bytes, stopping at its end.
int zip_member_seek(unzFile p_file, uint64_t p_target) {
	if (p_file == nullptr) {
		return UNZ_PARAMERROR;
	}
	if (p_target < unztell64(p_file)) {
		unzCloseCurrentFile(p_file);
		const int err = unzOpenCurrentFile(p_file);
		if (err != UNZ_OK) {
			return err;
		}
	}
	uint8_t discard[ZIP_SEEK_PIECE];
	uint64_t position = unztell64(p_file);
	while (position < p_target) {
		const uint64_t piece = MIN(uint64_t(ZIP_SEEK_PIECE), p_target - position);
		const int got = unzReadCurrentFile(p_file, discard, unsigned(piece));
		if (got <= 0) {
			return got;
		}
		position += uint64_t(got);
	}
	return UNZ_OK;
}

} // namespace

FileAccessZip::FileAccessZip(const String &p_path, const PackedData::PackedFile &p_file) {
	(void)p_file;
	open_internal(p_path, FileAccess::READ);
}

void FileAccessZip::_close() {
	if (zfile == nullptr) {
		return;
	}
	ZipArchive *arch = ZipArchive::get_singleton();
	ERR_FAIL_NULL(arch);
	arch->close_handle(zfile);
	zfile = nullptr;
}

Error FileAccessZip::open_internal(const String &p_path, int32_t p_mode_flags) {
	_close();
	ERR_FAIL_COND_V(p_mode_flags & FileAccess::WRITE, FAILED);
	ZipArchive *arch = ZipArchive::get_singleton();
	ERR_FAIL_NULL_V(arch, FAILED);
	zfile = arch->get_file_handle(p_path);
	ERR_FAIL_NULL_V(zfile, FAILED);
	const int err = unzGetCurrentFileInfo64(zfile, &file_info, nullptr, 0, nullptr, 0, nullptr, 0);
	if (err != UNZ_OK) {
		_close();
		ERR_FAIL_COND_V(err != (0), FAILED);
	}
	at_eof = false;
	return OK;
}

void FileAccessZip::seek(uint64_t p_position) {
	ERR_FAIL_NULL(zfile);
	zip_member_seek(zfile, p_position);
	at_eof = false;
}

void FileAccessZip::seek_end(int64_t p_position) {
	ERR_FAIL_NULL(zfile);
	seek(get_length() + uint64_t(p_position));
}

uint64_t FileAccessZip::get_position() const {
	ERR_FAIL_NULL_V(zfile, 0);
	return unztell64(zfile);
}

uint64_t FileAccessZip::get_length() const {
	ERR_FAIL_NULL_V(zfile, 0);
	return file_info.uncompressed_size;
}

bool FileAccessZip::eof_reached() const {
	ERR_FAIL_NULL_V(zfile, true);
	return at_eof;
}

uint64_t FileAccessZip::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_COND_V(!p_dst && p_length > 0, -1);
	ERR_FAIL_NULL_V(zfile, -1);

	at_eof = unzeof(zfile) != 0;
	if (at_eof) {
		return 0;
	}
	uint64_t total = 0;
	while (total < p_length) {
		const uint64_t piece = MIN(ZIP_READ_PIECE, p_length - total);
		const int read = unzReadCurrentFile(zfile, p_dst + total, unsigned(piece));
		// A damaged member ends here: handing minizip's negative code on as a count would
		// send the caller's position past everything it holds.
		if (read < 0) {
			at_eof = true;
			ERR_FAIL_COND_V(read < 0, total);
		}
		total += uint64_t(read);
		if (uint64_t(read) < piece) {
			at_eof = true;
			break;
		}
	}
	return total;
}

Error FileAccessZip::get_error() const {
	if (zfile == nullptr) {
		return ERR_UNCONFIGURED;
	}
	return eof_reached() ? ERR_FILE_EOF : OK;
}

void FileAccessZip::flush() {
	ERR_FAIL();
}

bool FileAccessZip::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	(void)p_src;
	(void)p_length;
	ERR_FAIL_V(false);
}
