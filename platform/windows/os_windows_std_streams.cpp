// The standard handles as the engine sees them. A GUI program's handles are null unless the
// caller passed some; a console handle is a character device whose console mode can be
// read. Standard input counts as usable from a console only behind the console wrapper,
// since a GUI program attached to its parent's console competes with the parent shell for
// every key typed there.

#include "core/variant/variant.h"
#include "platform/windows/neutral/windows_console_text.h"
#include "platform/windows/neutral/windows_paths.h"
#include "platform/windows/os_windows.h"

namespace {

OS::StdHandleType std_handle_type(DWORD p_which, bool p_input, const OS_Windows *p_os) {
	const HANDLE handle = GetStdHandle(p_which);
	if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
		return OS::STD_HANDLE_INVALID;
	}
	SetLastError(0);
	const DWORD type = GetFileType(handle);
	if (type == FILE_TYPE_UNKNOWN && GetLastError() != 0) {
		return OS::STD_HANDLE_UNKNOWN;
	}
	switch (type & ~DWORD(FILE_TYPE_REMOTE)) {
		case FILE_TYPE_DISK:
			return OS::STD_HANDLE_FILE;
		case FILE_TYPE_PIPE:
			return OS::STD_HANDLE_PIPE;
		default:
			break;
	}
	DWORD mode = 0;
	if (!GetConsoleMode(handle, &mode) && GetLastError() == ERROR_INVALID_HANDLE) {
		return OS::STD_HANDLE_UNKNOWN;
	}
	if (!p_input) {
		return OS::STD_HANDLE_CONSOLE;
	}
	return p_os->is_console_wrapper_used() ? OS::STD_HANDLE_CONSOLE : OS::STD_HANDLE_INVALID;
}

// One ReadFile of up to p_size bytes from standard input; the count read, or -1.
int64_t read_stdin_once(uint8_t *r_buffer, int64_t p_size) {
	DWORD read = 0;
	const DWORD request = DWORD(MIN(p_size, int64_t(MAXDWORD)));
	if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), r_buffer, request, &read, nullptr)) {
		return -1;
	}
	return int64_t(read);
}

} // namespace

OS::StdHandleType OS_Windows::get_stdin_type() const {
	return std_handle_type(STD_INPUT_HANDLE, true, this);
}

OS::StdHandleType OS_Windows::get_stdout_type() const {
	return std_handle_type(STD_OUTPUT_HANDLE, false, this);
}

OS::StdHandleType OS_Windows::get_stderr_type() const {
	return std_handle_type(STD_ERROR_HANDLE, false, this);
}

bool OS_Windows::is_console_wrapper_used() const {
	const String executable = get_executable_path().to_lower();
	DWORD ids[256];
	const DWORD count = GetConsoleProcessList(ids, 256);
	if (count == 0) {
		return true;
	}
	bool found_engine = false;
	bool found_wrapper = false;
	for (DWORD i = 0; i < MIN(count, DWORD(256)) && !(found_engine && found_wrapper); i++) {
		const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, ids[i]);
		if (process == nullptr) {
			continue;
		}
		WCHAR image[MAX_PATH];
		DWORD length = MAX_PATH;
		if (QueryFullProcessImageNameW(process, 0, image, &length)) {
			const String image_path = String::utf16(reinterpret_cast<const char16_t *>(image), length).replace("\\", "/").to_lower();
			if (image_path == executable) {
				found_engine = true;
			} else if (os_windows_internal::is_console_wrapper_image(image_path, executable)) {
				found_wrapper = true;
			}
		}
		CloseHandle(process);
	}
	return !found_engine || found_wrapper;
}

String OS_Windows::read_string_from_stdin(int64_t p_buffer_size) {
	if (get_stdin_type() == STD_HANDLE_INVALID || p_buffer_size <= 0) {
		return String();
	}
	Vector<uint8_t> buffer;
	buffer.resize(p_buffer_size);
	const int64_t read = read_stdin_once(buffer.ptrw(), p_buffer_size);
	if (read < 0) {
		return String();
	}
	return os_windows_internal::text_from_console_input(buffer.ptr(), read);
}

PackedByteArray OS_Windows::read_buffer_from_stdin(int64_t p_buffer_size) {
	PackedByteArray buffer;
	if (p_buffer_size <= 0) {
		return buffer;
	}
	buffer.resize(p_buffer_size);
	const int64_t read = read_stdin_once(buffer.ptrw(), p_buffer_size);
	buffer.resize(MAX(read, int64_t(0)));
	return buffer;
}
