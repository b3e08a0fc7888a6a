// Replacing a binary resource file without ever destroying the old one.
//
// The new contents go into a temporary file in the destination's folder (the same file
// system, so that the rename is a replacement, not a copy). The file layer's flush and
// close do not report failures, and the compressed writer only writes at close, so after
// closing the temporary is read back: a plain file must have the length that was written,
// a compressed one must decompress whole to that length. Only then is it renamed over the
// destination, which on every platform we run on replaces the old file in one step.

#include "core/io/resource_format_binary_saver.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/file_access_compressed.h"
#include "core/io/resource_format_binary_codes.h"
#include "core/variant/vformat.h"

using namespace resource_format_binary;

namespace {

Ref<FileAccessCompressed> binary_saver_compressed_file() {
	Ref<FileAccessCompressed> file;
	file.instantiate();
	file->configure(String::utf8(MAGIC_COMPRESSED, 4), Compression::MODE_ZSTD, COMPRESSED_BLOCK_SIZE);
	return file;
}

// True when the closed file at p_temp holds exactly p_length bytes of content.
bool binary_saver_output_reads_back(const String &p_temp, uint64_t p_length, bool p_compressed) {
	if (!p_compressed) {
		const Ref<FileAccess> file = FileAccess::open(p_temp, FileAccess::READ);
		return file.is_valid() && file->get_length() == p_length;
	}
	const Ref<FileAccessCompressed> file = binary_saver_compressed_file();
	if (file->reopen(p_temp, FileAccess::READ) != OK || file->get_length() != p_length) {
		return false;
	}
	uint8_t chunk[COMPRESSED_BLOCK_SIZE];
	uint64_t read_total = 0;
	while (read_total < p_length) {
		const uint64_t want = MIN(uint64_t(sizeof(chunk)), p_length - read_total);
		const uint64_t got = file->get_buffer(chunk, want);
		if (got != want) {
			return false;
		}
		read_total += got;
	}
	return true;
}

// A temporary that cannot be removed is only clutter, but the user should hear of it.
void binary_saver_remove_temporary(const String &p_temp) {
	if (DirAccess::remove_absolute(p_temp) != OK) {
		WARN_PRINT(vformat("Can't remove the temporary file '%s'; it may be deleted by hand.", p_temp));
	}
}

} // namespace

String ResourceFormatSaverBinaryInstance::_temporary_path(const String &p_path, const char *p_suffix) {
	return p_path + p_suffix;
}

Ref<FileAccess> ResourceFormatSaverBinaryInstance::_open_output(const String &p_temp, bool p_compressed, Error *r_error) {
	if (!p_compressed) {
		return FileAccess::open(p_temp, FileAccess::WRITE, r_error);
	}
	Ref<FileAccessCompressed> file = binary_saver_compressed_file();
	const Error err = file->reopen(p_temp, FileAccess::WRITE);
	if (r_error != nullptr) {
		*r_error = err;
	}
	return err == OK ? Ref<FileAccess>(file) : Ref<FileAccess>();
}

void ResourceFormatSaverBinaryInstance::_discard_output(const Ref<FileAccess> &p_file, const String &p_temp) {
	if (p_file.is_valid()) {
		p_file->close();
	}
	binary_saver_remove_temporary(p_temp);
}

Error ResourceFormatSaverBinaryInstance::_replace_with_output(const Ref<FileAccess> &p_file, const String &p_temp, const String &p_path, bool p_compressed) {
	const uint64_t length = p_file->get_length();
	p_file->flush();
	const Error file_error = p_file->get_error();
	if (store_failed || (file_error != OK && file_error != ERR_FILE_EOF)) {
		_discard_output(p_file, p_temp);
		ERR_FAIL_V_MSG(ERR_CANT_CREATE, vformat("Can't write '%s': the file system refused the data. The file was left as it was.", p_path));
	}
	p_file->close();
	if (!binary_saver_output_reads_back(p_temp, length, p_compressed)) {
		binary_saver_remove_temporary(p_temp);
		ERR_FAIL_V_MSG(ERR_CANT_CREATE, vformat("Can't write '%s': the new file did not read back whole. The file was left as it was.", p_path));
	}
	const Error err = DirAccess::rename_absolute(p_temp, p_path);
	if (err != OK) {
		binary_saver_remove_temporary(p_temp);
		ERR_FAIL_V_MSG(err, vformat("Can't replace '%s' with the newly written file. The file was left as it was.", p_path));
	}
	return OK;
}
