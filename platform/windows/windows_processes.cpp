// WindowsProcesses (see the header). The command line comes from WindowsCommandLine, whose
// quoting keeps every argument one argument for the child.
//
// The output of execute() is handed on line by line as far as the reads allow: each read
// of up to 4096 bytes passes on everything up to its last newline and carries the rest
// over, so that a reader sharing the output text under the output lock sees whole lines.

#include "platform/windows/windows_processes.h"

#include "core/os/error_macros.h"
#include "core/templates/hash_map.h"
#include "core/variant/dictionary.h"
#include "platform/windows/file_access_windows_pipe.h"
#include "platform/windows/neutral/windows_command_line.h"
#include "platform/windows/neutral/windows_path_rules.h"
#include "platform/windows/windows_io_internal.h"

#include <cstring>
#include <vector>

using windows_io_internal::to_utf16;
using windows_io_internal::wide;

struct WindowsProcesses::Child {
	PROCESS_INFORMATION pi = {};
	bool is_running = true;
	int32_t exit_code = -1;
};

struct WindowsProcesses::Table {
	HashMap<int64_t, Child> children;
};

namespace {

constexpr DWORD process_read_chunk = 4096;

// The program path in its native long form (when absolute), then the quoted arguments.
String process_command_line(const String &p_path, const List<String> &p_arguments) {
	String program = p_path;
	if (program.is_absolute_path()) {
		program = WindowsPathRules::to_native(program, String(), false);
	}
	return WindowsCommandLine::build(program, p_arguments);
}

// The child's working folder: the process's, in its short form when it is too long for the
// folder field of a new process.
Char16String process_working_dir() {
	const Char16String current = to_utf16(windows_io_internal::process_current_dir());
	if (current.length() < 258) {
		return current;
	}
	const DWORD size = GetShortPathNameW(wide(current), nullptr, 0);
	if (size == 0) {
		return current;
	}
	std::vector<wchar_t> buffer(size_t(size) + 1, 0);
	if (GetShortPathNameW(wide(current), buffer.data(), DWORD(buffer.size())) == 0) {
		return current;
	}
	return to_utf16(windows_io_internal::from_wide(buffer.data()));
}

// The handle list of a child: the only inheritable handles it receives.
class ProcessHandleList {
	std::vector<uint8_t> storage;
	HANDLE handles[3] = {};
	bool initialized = false;

public:
	LPPROC_THREAD_ATTRIBUTE_LIST list() { return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data()); }

	bool init(const HANDLE *p_handles, int p_count) {
		SIZE_T size = 0;
		InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
		storage.resize(size);
		if (size == 0 || !InitializeProcThreadAttributeList(list(), 1, 0, &size)) {
			return false;
		}
		initialized = true;
		memcpy(handles, p_handles, sizeof(HANDLE) * size_t(p_count));
		return UpdateProcThreadAttribute(list(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles, sizeof(HANDLE) * size_t(p_count), nullptr, nullptr);
	}
	~ProcessHandleList() {
		if (initialized) {
			DeleteProcThreadAttributeList(list());
		}
	}
};

void process_close_handles(HANDLE *p_handles, int p_count) {
	for (int i = 0; i < p_count; i++) {
		if (p_handles[i] != nullptr) {
			CloseHandle(p_handles[i]);
			p_handles[i] = nullptr;
		}
	}
}

// One chunk of child output, in the system's ANSI code page (UTF-8 when that gives nothing).
void process_append_output(const char *p_bytes, size_t p_size, String *r_pipe, Mutex *p_pipe_mutex) {
	String text;
	const int wide_length = MultiByteToWideChar(CP_ACP, 0, p_bytes, int(p_size), nullptr, 0);
	if (wide_length > 0) {
		std::vector<wchar_t> converted(size_t(wide_length), 0);
		MultiByteToWideChar(CP_ACP, 0, p_bytes, int(p_size), converted.data(), wide_length);
		text = String::utf16(reinterpret_cast<const char16_t *>(converted.data()), wide_length);
	} else {
		text = String::utf8(p_bytes, int64_t(p_size));
	}
	if (p_pipe_mutex != nullptr) {
		p_pipe_mutex->lock();
	}
	*r_pipe += text;
	if (p_pipe_mutex != nullptr) {
		p_pipe_mutex->unlock();
	}
}

void process_read_output(HANDLE p_read, String *r_pipe, Mutex *p_pipe_mutex) {
	std::vector<char> buffer;
	size_t carried = 0;
	for (;;) {
		buffer.resize(carried + process_read_chunk);
		DWORD read = 0;
		if (!ReadFile(p_read, buffer.data() + carried, process_read_chunk, &read, nullptr) || read == 0) {
			break;
		}
		const size_t end = carried + read;
		size_t line_end = 0; // Just past the last newline of the new bytes; 0 when none.
		for (size_t i = end; i > carried; i--) {
			if (buffer[i - 1] == '\n') {
				line_end = i;
				break;
			}
		}
		if (line_end == 0) {
			carried = end;
			continue;
		}
		process_append_output(buffer.data(), line_end, r_pipe, p_pipe_mutex);
		memmove(buffer.data(), buffer.data() + line_end, end - line_end);
		carried = end - line_end;
	}
	if (carried > 0) {
		process_append_output(buffer.data(), carried, r_pipe, p_pipe_mutex);
	}
}

// The pipes of execute_with_pipe; whatever is still held when it goes is closed.
struct ProcessPipes {
	HANDLE pipe_in[2] = {};
	HANDLE pipe_out[2] = {};
	HANDLE pipe_err[2] = {};
	~ProcessPipes() {
		process_close_handles(pipe_in, 2);
		process_close_handles(pipe_out, 2);
		process_close_handles(pipe_err, 2);
	}
};

} // namespace

WindowsProcesses::WindowsProcesses() {
	table = memnew(Table);
	Child self;
	self.pi.hProcess = GetCurrentProcess(); // A pseudo-handle: never closed.
	self.pi.dwProcessId = GetCurrentProcessId();
	table->children.insert(int64_t(GetCurrentProcessId()), self);
}

WindowsProcesses::~WindowsProcesses() {
	MutexLock guard(lock);
	for (auto &entry : table->children) {
		if (entry.key != int64_t(GetCurrentProcessId())) {
			process_close_handles(&entry.value.pi.hProcess, 1);
			process_close_handles(&entry.value.pi.hThread, 1);
		}
	}
	memdelete(table);
	table = nullptr;
}

Error WindowsProcesses::execute(const String &p_path, const List<String> &p_arguments, String *r_pipe, int32_t *r_exitcode,
		bool p_read_stderr, Mutex *p_pipe_mutex, bool p_open_console) {
	const String command = process_command_line(p_path, p_arguments);
	STARTUPINFOEXW si = {};
	si.StartupInfo.cb = sizeof(STARTUPINFOEXW);
	const bool use_pipe = r_pipe != nullptr;
	HANDLE pipe[2] = {};
	ProcessHandleList handle_list;
	if (use_pipe) {
		SECURITY_ATTRIBUTES sa = { sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE };
		ERR_FAIL_COND_V(!CreatePipe(&pipe[0], &pipe[1], &sa, 0), ERR_CANT_FORK);
		si.StartupInfo.dwFlags |= STARTF_USESTDHANDLES;
		si.StartupInfo.hStdOutput = pipe[1];
		si.StartupInfo.hStdError = p_read_stderr ? pipe[1] : nullptr;
		si.StartupInfo.hStdInput = nullptr;
		// Our read end stays ours: a child holding it would keep the pipe from ending.
		if (!SetHandleInformation(pipe[0], HANDLE_FLAG_INHERIT, 0) || !handle_list.init(&pipe[1], 1)) {
			process_close_handles(pipe, 2);
			ERR_FAIL_V(ERR_CANT_FORK);
		}
		si.lpAttributeList = handle_list.list();
	}
	DWORD flags = NORMAL_PRIORITY_CLASS | (p_open_console ? CREATE_NEW_CONSOLE : CREATE_NO_WINDOW);
	if (use_pipe) {
		flags |= EXTENDED_STARTUPINFO_PRESENT;
	}
	Char16String command_utf16 = to_utf16(command);
	const Char16String working_dir = process_working_dir();
	PROCESS_INFORMATION pi = {};
	const BOOL ret = CreateProcessW(nullptr, reinterpret_cast<wchar_t *>(command_utf16.ptrw()), nullptr, nullptr, use_pipe, flags,
			nullptr, wide(working_dir), &si.StartupInfo, &pi);
	if (ret == 0) {
		process_close_handles(pipe, 2);
	}
	ERR_FAIL_COND_V_MSG(ret == 0, ERR_CANT_FORK, "Could not create child process: " + command);

	if (use_pipe) {
		// Only the child may write now, so the reads end when it closes its output.
		process_close_handles(&pipe[1], 1);
		process_read_output(pipe[0], r_pipe, p_pipe_mutex);
		process_close_handles(&pipe[0], 1);
	}
	WaitForSingleObject(pi.hProcess, INFINITE);
	if (r_exitcode != nullptr) {
		DWORD code = 0;
		GetExitCodeProcess(pi.hProcess, &code);
		*r_exitcode = int32_t(code);
	}
	CloseHandle(pi.hProcess);
	CloseHandle(pi.hThread);
	return OK;
}

Error WindowsProcesses::create_process(const String &p_path, const List<String> &p_arguments, OS::ProcessID *r_child_id, bool p_open_console) {
	const String command = process_command_line(p_path, p_arguments);
	STARTUPINFOW si = {};
	si.cb = sizeof(STARTUPINFOW);
	const DWORD flags = NORMAL_PRIORITY_CLASS | (p_open_console ? CREATE_NEW_CONSOLE : CREATE_NO_WINDOW);
	Char16String command_utf16 = to_utf16(command);
	const Char16String working_dir = process_working_dir();
	PROCESS_INFORMATION pi = {};
	const BOOL ret = CreateProcessW(nullptr, reinterpret_cast<wchar_t *>(command_utf16.ptrw()), nullptr, nullptr, false, flags,
			nullptr, wide(working_dir), &si, &pi);
	ERR_FAIL_COND_V_MSG(ret == 0, ERR_CANT_FORK, "Could not create child process: " + command);
	if (r_child_id != nullptr) {
		*r_child_id = OS::ProcessID(pi.dwProcessId);
	}
	Child child;
	child.pi = pi;
	MutexLock guard(lock);
	table->children.insert(int64_t(pi.dwProcessId), child);
	return OK;
}

Dictionary WindowsProcesses::execute_with_pipe(const String &p_path, const List<String> &p_arguments, bool p_blocking) {
	Dictionary ret;
	const String command = process_command_line(p_path, p_arguments);
	SECURITY_ATTRIBUTES sa = { sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE };
	ProcessPipes pipes;
	HANDLE(&pipe_in)
	[2] = pipes.pipe_in;
	HANDLE(&pipe_out)
	[2] = pipes.pipe_out;
	HANDLE(&pipe_err)
	[2] = pipes.pipe_err;
	ERR_FAIL_COND_V(!CreatePipe(&pipe_in[0], &pipe_in[1], &sa, 0), ret);
	if (!CreatePipe(&pipe_out[0], &pipe_out[1], &sa, 0) || !CreatePipe(&pipe_err[0], &pipe_err[1], &sa, 0)) {
		ERR_FAIL_V(ret);
	}
	ERR_FAIL_COND_V(!SetHandleInformation(pipe_err[0], 0x00000001, 0), ret);
	// The parent's ends of the other two pipes stay the parent's as well: a child holding
	// the write end of its own input would never see that input end.
	if (!SetHandleInformation(pipe_in[1], HANDLE_FLAG_INHERIT, 0) || !SetHandleInformation(pipe_out[0], HANDLE_FLAG_INHERIT, 0)) {
		ERR_FAIL_V(ret);
	}

	STARTUPINFOEXW si = {};
	si.StartupInfo.cb = sizeof(STARTUPINFOEXW);
	si.StartupInfo.dwFlags |= STARTF_USESTDHANDLES;
	si.StartupInfo.hStdInput = pipe_in[0];
	si.StartupInfo.hStdOutput = pipe_out[1];
	si.StartupInfo.hStdError = pipe_err[1];
	const HANDLE inherited[3] = { pipe_in[0], pipe_out[1], pipe_err[1] };
	ProcessHandleList handle_list;
	if (!handle_list.init(inherited, 3)) {
		ERR_FAIL_V(ret);
	}
	si.lpAttributeList = handle_list.list();

	Char16String command_utf16 = to_utf16(command);
	const Char16String working_dir = process_working_dir();
	PROCESS_INFORMATION pi = {};
	const DWORD flags = CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT | NORMAL_PRIORITY_CLASS;
	if (!CreateProcessW(nullptr, reinterpret_cast<wchar_t *>(command_utf16.ptrw()), nullptr, nullptr, true, flags, nullptr,
				wide(working_dir), &si.StartupInfo, &pi)) {
		ERR_FAIL_V_MSG(ret, "Could not create child process: " + command);
	}
	// The child's ends are the child's now.
	process_close_handles(&pipe_in[0], 1);
	process_close_handles(&pipe_out[1], 1);
	process_close_handles(&pipe_err[1], 1);
	{
		Child child;
		child.pi = pi;
		MutexLock guard(lock);
		table->children.insert(int64_t(pi.dwProcessId), child);
	}

	Ref<FileAccessWindowsPipe> main_pipe;
	main_pipe.instantiate();
	main_pipe->open_existing(pipe_out[0], pipe_in[1], p_blocking);
	Ref<FileAccessWindowsPipe> err_pipe;
	err_pipe.instantiate();
	err_pipe->open_existing(pipe_err[0], nullptr, p_blocking);
	// The pipe objects own these ends from here on.
	pipe_out[0] = nullptr;
	pipe_in[1] = nullptr;
	pipe_err[0] = nullptr;

	ret["stdio"] = Variant(main_pipe.ptr());
	ret["stderr"] = Variant(err_pipe.ptr());
	ret["pid"] = int64_t(pi.dwProcessId);
	return ret;
}

Error WindowsProcesses::kill(const OS::ProcessID &p_pid) {
	MutexLock guard(lock);
	HANDLE process = nullptr;
	HANDLE thread = nullptr;
	Child *child = table->children.getptr(int64_t(p_pid));
	if (child != nullptr) {
		process = child->pi.hProcess;
		thread = child->pi.hThread;
		table->children.erase(int64_t(p_pid));
	} else {
		process = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(p_pid));
	}
	if (process == nullptr) {
		return FAILED;
	}
	const BOOL terminated = TerminateProcess(process, 0);
	if (process != GetCurrentProcess()) {
		CloseHandle(process);
	}
	if (thread != nullptr) {
		CloseHandle(thread);
	}
	return terminated ? OK : FAILED;
}

bool WindowsProcesses::is_process_running(const OS::ProcessID &p_pid) const {
	MutexLock guard(lock);
	Child *child = table->children.getptr(int64_t(p_pid));
	if (child == nullptr || !child->is_running) {
		return false;
	}
	DWORD code = 0;
	if (!GetExitCodeProcess(child->pi.hProcess, &code)) {
		return false;
	}
	if (code == STILL_ACTIVE) {
		return true;
	}
	child->is_running = false;
	child->exit_code = int32_t(code);
	return false;
}

int32_t WindowsProcesses::get_process_exit_code(const OS::ProcessID &p_pid) const {
	MutexLock guard(lock);
	Child *child = table->children.getptr(int64_t(p_pid));
	if (child == nullptr) {
		return -1;
	}
	if (!child->is_running) {
		return child->exit_code;
	}
	DWORD code = 0;
	if (!GetExitCodeProcess(child->pi.hProcess, &code) || code == STILL_ACTIVE) {
		return -1;
	}
	child->is_running = false;
	child->exit_code = int32_t(code);
	return child->exit_code;
}
