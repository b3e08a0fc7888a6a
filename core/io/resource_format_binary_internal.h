#pragma once
// Steps of reading a binary resource file that the loader and the format loader's header
// queries share: recognizing the magic and opening the stream behind it, and the first
// header words that decide the byte order and whether this engine can read the file.

#include "core/io/file_access.h"

namespace resource_format_binary {

struct HeaderStart {
	bool big_endian = false;
	uint32_t major = 0;
	uint32_t minor = 0;
	uint32_t format = 0;
};

// Reads the magic from p_file and returns the stream the rest of the file is read from:
// p_file itself for a plain file, a block-compressed reader over it for a compressed one.
// Null with r_error ERR_FILE_UNRECOGNIZED for another magic, or the compressed reader's
// error. Reports nothing.
Ref<FileAccess> open_stream(const Ref<FileAccess> &p_file, Error &r_error);
// Reads the byte-order, reals and version words and sets the stream's byte order; false
// when the versions are newer than this engine reads. Reports nothing.
bool read_header_start(const Ref<FileAccess> &p_stream, HeaderStart &r_header);
// The refusal of a file whose versions read_header_start turned down.
void report_unsupported(const String &p_path, const HeaderStart &p_header);
// The project-local form of a path, or the path itself before the project settings exist.
String localize(const String &p_path);

} // namespace resource_format_binary
