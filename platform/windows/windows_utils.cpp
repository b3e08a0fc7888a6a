// Rewriting the symbol-file path inside a library is a debugging aid for hot-reloading
// native extensions; this build ships without it and says so once per run.

#include "platform/windows/windows_utils.h"

#include "core/os/error_macros.h"

#include <atomic>

namespace {
std::atomic<bool> pdb_warning_pending{ true };
} // namespace

Error WindowsUtils::copy_and_rename_pdb(const String &p_dll_path) {
	(void)p_dll_path;
	if (pdb_warning_pending.exchange(false)) {
		WARN_PRINT("Renaming PDB files is only available in debug builds. If your libraries use PDB files, then the original ones will be used.");
	}
	return ERR_SKIP;
}
