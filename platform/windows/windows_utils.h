#pragma once
// Small helpers of the Windows layer that belong to no OS operation.

#include "core/os/error_list.h"
#include "core/string/ustring.h"

class WindowsUtils {
public:
	// Gives a library's temporary copy its own debug-symbol file, so that a debugger can
	// hold the copy's symbols while the original is rebuilt. Release builds keep the
	// original symbols: the first call warns once, and every call answers ERR_SKIP.
	static Error copy_and_rename_pdb(const String &p_dll_path);
};
