// The child-process operations of OS_Windows. The work is WindowsProcesses's, which the
// Windows tests exercise on its own; OS_Windows owns one and answers through it.

#include "platform/windows/os_windows.h"

#include "core/variant/dictionary.h"

#include <windows.h>

// Goes through a static call, so unlike the operations below it neither reads nor changes
// `processes`.
Error OS_Windows::execute(const String &p_path, const List<String> &p_arguments, String *r_pipe, int32_t *r_exitcode,
		bool p_read_stderr, Mutex *p_pipe_mutex, bool p_open_console) {
	return WindowsProcesses::execute(p_path, p_arguments, r_pipe, r_exitcode, p_read_stderr, p_pipe_mutex, p_open_console);
}

// This call, create_process(), kill() and the two status queries all work on the same `processes`
// object, so what one of them records there is what the others see.
Dictionary OS_Windows::execute_with_pipe(const String &p_path, const List<String> &p_arguments, bool p_blocking) {
	return processes.execute_with_pipe(p_path, p_arguments, p_blocking);
}

Error OS_Windows::create_process(const String &p_path, const List<String> &p_arguments, ProcessID *r_child_id, bool p_open_console) {
	return processes.create_process(p_path, p_arguments, r_child_id, p_open_console);
}

Error OS_Windows::kill(const ProcessID &p_pid) {
	return processes.kill(p_pid);
}

// Asks Windows directly, without `processes`. The unsigned system id is converted to the engine's
// signed type.
int32_t OS_Windows::get_process_id() const {
	return int32_t(GetCurrentProcessId());
}

bool OS_Windows::is_process_running(const ProcessID &p_pid) const {
	return processes.is_process_running(p_pid);
}

int32_t OS_Windows::get_process_exit_code(const ProcessID &p_pid) const {
	return processes.get_process_exit_code(p_pid);
}
