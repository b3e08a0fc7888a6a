// The String forms of the error reports. They live with String rather than with the report
// machinery so that core/os needs nothing of the text classes: the header only declares
// them against a forward-declared String. Each converts its text to UTF-8 and hands it on.

#include "core/os/error_macros.h"
#include "core/string/ustring.h"

void err_print_error(const char *p_function, const char *p_file, int32_t p_line, const char *p_error,
		const String &p_message, bool p_editor_notify, ErrorReportType p_type) {
	err_print_error(p_function, p_file, p_line, p_error, p_message.utf8().get_data(), p_editor_notify, p_type);
}

void err_print_error(const char *p_function, const char *p_file, int32_t p_line, const String &p_error,
		bool p_editor_notify, ErrorReportType p_type) {
	err_print_error_no_message(p_function, p_file, p_line, p_error.utf8().get_data(), p_editor_notify, p_type);
}

void err_print_index_error(const char *p_function, const char *p_file, int32_t p_line, int64_t p_index,
		int64_t p_size, const char *p_index_str, const char *p_size_str, const String &p_message,
		bool p_editor_notify, bool p_fatal) {
	err_print_index_error(p_function, p_file, p_line, p_index, p_size, p_index_str, p_size_str,
			p_message.utf8().get_data(), p_editor_notify, p_fatal);
}
