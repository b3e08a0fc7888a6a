// Messages are formatted into a stack buffer first and into a heap buffer only when they do
// not fit, since nearly all lines are short. The text is then decoded and encoded again so
// that line endings can be made "\r\n", which the console and Windows tools expect.
//
// An error report on a console draws its title, message and location in three colours set
// on the standard output's console while the text itself goes to standard error, the
// stream errors belong to; both are the same console when nothing is redirected.

#include "platform/windows/windows_terminal_logger.h"

#include "core/os/memory.h"
#include "core/os/os.h"
#include "platform/windows/neutral/windows_console_text.h"

#include <windows.h>

#include <cstdio>

void WindowsTerminalLogger::log_format(const char *p_format, va_list p_list, bool p_err) {
	if (!is_output_enabled(p_err)) {
		return;
	}
	const int buffer_size = 1024;
	char stack_buffer[buffer_size];
	char *buffer = stack_buffer;
	va_list list_copy;
	va_copy(list_copy, p_list);
	const int length = vsnprintf(stack_buffer, buffer_size, p_format, p_list);
	if (length < 0) {
		va_end(list_copy);
		return;
	}
	if (length >= buffer_size) {
		buffer = static_cast<char *>(Memory::alloc_static(size_t(length) + 1));
		if (buffer == nullptr) {
			va_end(list_copy);
			return;
		}
		vsnprintf(buffer, size_t(length) + 1, p_format, list_copy);
	}
	va_end(list_copy);

	const CharString text = os_windows_internal::to_console_line_endings(String::utf8(buffer, length)).utf8();
	if (buffer != stack_buffer) {
		Memory::free_static(buffer);
	}
	if (text.length() > 0) {
		DWORD written = 0;
		WriteFile(GetStdHandle(p_err ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE), text.get_data(), DWORD(text.length()), &written, nullptr);
	}
}

void WindowsTerminalLogger::log_error(const char *p_function, const char *p_file, int32_t p_line, const char *p_code,
		const char *p_rationale, bool p_editor_notify, ErrorReportType p_type) {
	if (!is_output_enabled(true)) {
		return;
	}
	const HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
	const OS *os = OS::get_singleton();
	if (os == nullptr || os->get_stdout_type() != OS::STD_HANDLE_CONSOLE || console == nullptr || console == INVALID_HANDLE_VALUE) {
		StdLogger::log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, p_type);
		return;
	}

	CONSOLE_SCREEN_BUFFER_INFO info = {};
	GetConsoleScreenBufferInfo(console, &info);
	const WORD saved_attributes = info.wAttributes;
	const os_windows_internal::ConsoleErrorStyle style = os_windows_internal::console_error_style(p_type, saved_attributes);
	const bool has_rationale = p_rationale != nullptr && p_rationale[0] != '\0';

	SetConsoleTextAttribute(console, style.title_attributes);
	log_format_error("%s", style.title);
	SetConsoleTextAttribute(console, style.message_attributes);
	log_format_error(" %s\n", has_rationale ? p_rationale : (p_code != nullptr ? p_code : ""));
	SetConsoleTextAttribute(console, os_windows_internal::CONSOLE_LOCATION_ATTRIBUTES);
	log_format_error("%s", style.location_prefix);
	if (has_rationale) {
		log_format_error("(%s:%i)\n", p_file, int(p_line));
	} else {
		log_format_error("%s (%s:%i)\n", p_function, p_file, int(p_line));
	}
	SetConsoleTextAttribute(console, saved_attributes);
}
