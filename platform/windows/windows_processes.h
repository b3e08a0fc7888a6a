#pragma once
// The child processes of the engine on Windows: running a program to completion while
// collecting its output, starting one detached or with pipes to its standard streams, and
// asking about or ending the ones started. OS_Windows owns one WindowsProcesses and hands
// its process operations to it, so that they can be tested apart from the whole OS layer.
//
// Children started without waiting are kept in a table by process id, with their process
// and thread handles, until kill() removes them or the table goes (which closes the handles
// left). A child's exit is noticed only when is_process_running or get_process_exit_code
// asks. The table starts with the running process itself.
//
// Each child inherits exactly the pipe ends it uses: the parent's ends are never
// inheritable, and the inheritable ones are named in the child's handle list, so that
// children started at the same time from several threads never hold each other's pipes
// open.
//
// Threads: the table is guarded by one recursive mutex, held around every access and the
// system calls made for it. execute() takes no lock of its own; its output lock, when
// given, is held around each append to the output text.

#include "core/os/error_list.h"
#include "core/os/mutex.h"
#include "core/os/os.h"
#include "core/string/ustring.h"
#include "core/templates/list.h"

class Dictionary;

class WindowsProcesses {
	struct Child; // Process information, running flag and exit code of one entry.
	struct Table;

	Table *table = nullptr;
	Mutex lock;

public:
	// Runs a program and waits for it; see OS::execute.
	static Error execute(const String &p_path, const List<String> &p_arguments, String *r_pipe, int32_t *r_exitcode,
			bool p_read_stderr, Mutex *p_pipe_mutex, bool p_open_console);
	// Starts a program with pipes to its standard streams: "stdio", "stderr" and "pid", or an
	// empty Dictionary on failure.
	Dictionary execute_with_pipe(const String &p_path, const List<String> &p_arguments, bool p_blocking);
	Error create_process(const String &p_path, const List<String> &p_arguments, OS::ProcessID *r_child_id, bool p_open_console);
	// Ends a child of the table (removing it) or any other process the caller may end.
	Error kill(const OS::ProcessID &p_pid);
	bool is_process_running(const OS::ProcessID &p_pid) const;
	// The exit code once the process ended; -1 while it runs or when it is unknown.
	int32_t get_process_exit_code(const OS::ProcessID &p_pid) const;

	WindowsProcesses();
	~WindowsProcesses();
	WindowsProcesses(const WindowsProcesses &) = delete;
	WindowsProcesses &operator=(const WindowsProcesses &) = delete;
};
