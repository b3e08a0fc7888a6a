#include "core/os/error_macros.h"

#include "core/os/handler_list.h"
#include "core/os/os.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

// The head of the handler list; the newest entry is first. Guarded by the global lock.
static ErrorHandlerEntry *error_handler_list = nullptr;

void add_error_handler(ErrorHandlerEntry *p_handler) {
	handler_list_add(error_handler_list, p_handler);
}

void remove_error_handler(const ErrorHandlerEntry *p_handler) {
	handler_list_remove(error_handler_list, p_handler);
}

void err_print_error(const char *p_function, const char *p_file, int32_t p_line, const char *p_error,
		const char *p_message, bool p_editor_notify, ErrorReportType p_type) {
	// The OS layer's loggers print the report; until the OS layer exists (and after it is
	// gone) it goes straight to standard error. Under the lock, so that the OS layer cannot
	// go away between the test and the call.
	_global_lock();
	OS *os = OS::get_singleton();
	if (os != nullptr) {
		os->print_error(p_function, p_file, p_line, p_error, p_message, p_editor_notify, p_type);
	} else {
		const bool has_message = p_message != nullptr && p_message[0] != '\0';
		fprintf(stderr, "ERROR: %s\n   at: %s (%s:%i)\n", has_message ? p_message : p_error, p_function, p_file,
				static_cast<int>(p_line));
	}
	_global_unlock();

	handler_list_call(error_handler_list, [&](ErrorHandlerEntry *p_entry) {
		p_entry->errfunc(p_entry->userdata, p_function, p_file, p_line, p_error, p_message, p_editor_notify, p_type);
	});
}

void err_print_error_no_message(const char *p_function, const char *p_file, int32_t p_line,
		const char *p_error, bool p_editor_notify, ErrorReportType p_type) {
	err_print_error(p_function, p_file, p_line, p_error, "", p_editor_notify, p_type);
}

void err_print_index_error(const char *p_function, const char *p_file, int32_t p_line, int64_t p_index,
		int64_t p_size, const char *p_index_str, const char *p_size_str, const char *p_message,
		bool p_editor_notify, bool p_fatal) {
	// Built only on failure. The text is usually short; long expressions get a heap buffer
	// rather than being cut.
	static const char *format = "%sIndex %s = %" PRId64 " is out of bounds (%s = %" PRId64 ").";
	const char *prefix = p_fatal ? "FATAL: " : "";
	char stack_buffer[512];
	char *text = stack_buffer;
	int length = snprintf(stack_buffer, sizeof(stack_buffer), format, prefix, p_index_str, p_index, p_size_str, p_size);
	if (length >= static_cast<int>(sizeof(stack_buffer))) {
		text = static_cast<char *>(malloc(static_cast<size_t>(length) + 1));
		if (text == nullptr) {
			text = stack_buffer; // Out of memory: report the cut text rather than nothing.
		} else {
			snprintf(text, static_cast<size_t>(length) + 1, format, prefix, p_index_str, p_index, p_size_str, p_size);
		}
	}
	err_print_error(p_function, p_file, p_line, text, p_message, p_editor_notify, REPORT_ERROR);
	if (text != stack_buffer) {
		free(text);
	}
}

void err_flush_stdout() {
	fflush(stdout);
}
