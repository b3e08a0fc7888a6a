#pragma once
// Replacing a file's contents so that a failed save never destroys the previous good file.
//
// The new bytes go into a temporary file beside the destination (the same folder, so the
// same file system, and the rename below is a replacement, not a copy); the temporary is
// flushed, checked for write errors, closed and read back for its length, and only then
// renamed over the destination. Any failure removes the temporary and leaves the
// destination as it was. The temporary's name is the destination's with ".tmp" appended.

#include "core/os/error_list.h"
#include "core/string/ustring.h"

#include <cstdint>

namespace file_access_atomic_save {

// What went wrong, for the caller's own report.
enum class Step : int32_t {
	NONE,
	OPEN,	 // The temporary could not be created; the error is the open's.
	WRITE,	 // Writing, flushing or reading back the temporary failed.
	REPLACE, // The temporary could not be renamed over the destination.
};

// Writes p_size bytes of p_data to p_path as described above. r_failed_step, when given,
// says which step failed (NONE on OK). Reports nothing: callers word their own messages.
Error save(const String &p_path, const uint8_t *p_data, uint64_t p_size, Step *r_failed_step = nullptr);

} // namespace file_access_atomic_save
