// Child processes are not built yet: every operation answers that it is unavailable.
// os_windows_process.cpp replaces this file.

#include "platform/windows/os_windows.h"

#include "core/variant/dictionary.h"

Error OS_Windows::execute(const String &, const List<String> &, String *, int32_t *, bool, Mutex *, bool) {
	return ERR_UNAVAILABLE;
}

Dictionary OS_Windows::execute_with_pipe(const String &, const List<String> &, bool) {
	return Dictionary();
}

Error OS_Windows::create_process(const String &, const List<String> &, ProcessID *, bool) {
	return ERR_UNAVAILABLE;
}

Error OS_Windows::kill(const ProcessID &) {
	return ERR_UNAVAILABLE;
}

int32_t OS_Windows::get_process_id() const {
	return int32_t(GetCurrentProcessId());
}

bool OS_Windows::is_process_running(const ProcessID &) const {
	return false;
}

int32_t OS_Windows::get_process_exit_code(const ProcessID &) const {
	return -1;
}
