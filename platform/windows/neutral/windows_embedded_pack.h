#pragma once
// Finding a data pack embedded in the executable: the pack is a section named "pck" of
// the PE file, and its raw data's file offset is where the pack's magic begins.

#include "core/object/ref_counted.h"
#include "core/string/ustring.h"

class FileAccess;

#include <cstdint>

namespace os_windows_internal {

// The file offset of the "pck" section of the PE file at p_path; 0 when the file cannot be
// read, is not a PE file, or has no such section.
uint64_t embedded_pack_offset(const String &p_path);
// The same for a PE file already open for reading.
uint64_t embedded_pack_offset(const Ref<FileAccess> &p_file);

} // namespace os_windows_internal
