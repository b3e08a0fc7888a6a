// FileAccessWindowsPipe (see the header). The system's read and write calls take 32-bit
// counts, so longer requests go through in pieces.

#include "platform/windows/file_access_windows_pipe.h"

#include "core/os/error_macros.h"
#include "platform/windows/neutral/windows_path_rules.h"
#include "platform/windows/windows_io_internal.h"

namespace {

// The largest piece one system call moves.
constexpr uint64_t pipe_max_chunk = 0x7fffffffu;

} // namespace

// Closes whichever ends are held and nulls both, so a second call, or the destructor after
// close(), finds nothing to do.
void FileAccessWindowsPipe::_close() {
	if (fd[0] == nullptr && fd[1] == nullptr) {
		return;
	}
	// A named pipe keeps one handle in both ends; comparing them lets the close of fd[0] below be
	// the only one. Closing the handle twice could hit an unrelated object that reused its value.
	if (fd[1] != nullptr && fd[1] != fd[0]) {
		CloseHandle(fd[1]);
	}
	if (fd[0] != nullptr) {
		CloseHandle(fd[0]);
	}
	fd[0] = nullptr;
	fd[1] = nullptr;
}

FileAccessWindowsPipe::~FileAccessWindowsPipe() {
	_close();
}

Error FileAccessWindowsPipe::open_existing(void *p_read, void *p_write, bool p_blocking) {
	_close();
	path_src = String();
	fd[0] = p_read;
	fd[1] = p_write;
	// PIPE_NOWAIT is a state of each handle, so both ends are switched.
	if (!p_blocking) {
		DWORD mode = PIPE_NOWAIT;
		for (void *handle : fd) {
			if (handle != nullptr) {
				SetNamedPipeHandleState(handle, &mode, nullptr, nullptr);
			}
		}
	}
	last_error = OK;
	return OK;
}

Error FileAccessWindowsPipe::open_internal(const String &p_path, int32_t p_mode_flags) {
	(void)p_mode_flags; // A pipe is always open both ways.
	_close();
	path_src = p_path;
	path = WindowsPathRules::pipe_name(p_path);
	const Char16String name = windows_io_internal::to_utf16(path);
	// Only an existing pipe opens here, which makes this side the client. Share mode 0 keeps the
	// opened end to this handle.
	HANDLE handle = CreateFileW(windows_io_internal::wide(name), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
	if (handle == INVALID_HANDLE_VALUE) {
		// No server yet: become it. The no-wait mode makes the connect return at once.
		handle = CreateNamedPipeW(windows_io_internal::wide(name), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_NOWAIT, 1, 4096, 4096, 0, nullptr);
		if (handle == INVALID_HANDLE_VALUE) {
			last_error = ERR_FILE_CANT_OPEN;
			return last_error;
		}
		ConnectNamedPipe(handle, nullptr);
	}
	fd[0] = handle;
	fd[1] = handle;
	last_error = OK;
	return OK;
}

uint64_t FileAccessWindowsPipe::get_length() const {
	ERR_FAIL_COND_V_MSG(fd[0] == nullptr, -1, "Pipe must be opened before use.");
	DWORD buf_rem = 0;
	// Peeking leaves the bytes in the pipe, so asking for the length consumes nothing.
	ERR_FAIL_COND_V(!PeekNamedPipe(fd[0], nullptr, 0, nullptr, &buf_rem, nullptr), 0);
	return buf_rem;
}

uint64_t FileAccessWindowsPipe::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_COND_V_MSG(fd[0] == nullptr, -1, "Pipe must be opened before use.");
	ERR_FAIL_COND_V(!p_dst && p_length > 0, -1);
	uint64_t total = 0;
	bool ok = true;
	while (ok && total < p_length) {
		// A request of 3000000000 bytes goes as 2147483647 and then 852516353.
		const DWORD want = DWORD(MIN(p_length - total, pipe_max_chunk));
		DWORD count = 0;
		// A short piece ends the loop. With 30 bytes waiting on a non-blocking pipe, a request for
		// 100 returns 30 and leaves ERR_FILE_CANT_READ.
		ok = ReadFile(fd[0], p_dst + total, want, &count, nullptr) && count == want;
		total += count;
	}
	last_error = total == p_length ? OK : ERR_FILE_CANT_READ;
	return total;
}

bool FileAccessWindowsPipe::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_COND_V_MSG(fd[1] == nullptr, false, "Pipe must be opened before use.");
	ERR_FAIL_COND_V(!p_src && p_length > 0, false);
	uint64_t total = 0;
	bool ok = true;
	while (ok && total < p_length) {
		const DWORD want = DWORD(MIN(p_length - total, pipe_max_chunk));
		DWORD written = 0;
		// A partly taken piece ends the loop as a failure; the bytes counted so far have already
		// gone into the pipe and are not taken back.
		ok = WriteFile(fd[1], p_src + total, want, &written, nullptr) && written == want;
		total += written;
	}
	last_error = ok ? OK : ERR_FILE_CANT_WRITE;
	return ok;
}
