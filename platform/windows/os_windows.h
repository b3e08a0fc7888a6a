#pragma once
// OS_Windows: the engine's operating-system layer on Windows.
//
// Only the child-process operations are declared here so far; the rest of the class (its
// lifecycle and the other services) joins it with the Windows layer's start-up.

#include "core/os/os.h"
#include "platform/windows/windows_processes.h"

class OS_Windows : public OS {
	// Child processes (os_windows_process.cpp).
	// --- begin child processes ---
	WindowsProcesses processes; // The children started without waiting, and their answers.

public:
	Error execute(const String &p_path, const List<String> &p_arguments, String *r_pipe = nullptr, int32_t *r_exitcode = nullptr,
			bool p_read_stderr = false, Mutex *p_pipe_mutex = nullptr, bool p_open_console = false) override;
	Dictionary execute_with_pipe(const String &p_path, const List<String> &p_arguments, bool p_blocking = true) override;
	Error create_process(const String &p_path, const List<String> &p_arguments, ProcessID *r_child_id = nullptr,
			bool p_open_console = false) override;
	Error kill(const ProcessID &p_pid) override;
	int32_t get_process_id() const override;
	bool is_process_running(const ProcessID &p_pid) const override;
	int32_t get_process_exit_code(const ProcessID &p_pid) const override;
	// --- end child processes ---
};
