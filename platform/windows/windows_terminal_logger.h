#pragma once
// WindowsTerminalLogger: the logger the Windows OS layer installs. It writes every message
// as UTF-8 with "\r\n" line endings straight to the standard output or error handle, one
// WriteFile per message so that lines of two threads do not interleave, and colours error
// reports with console text attributes when standard output is a console. Attributes, not
// escape sequences: they work on every console, whether or not virtual-terminal processing
// could be switched on.
//
// Stateless; any thread may call it. The colour changes of one report are separate console
// calls, so two threads' reports may swap colours, never text.

#include "core/io/logger.h"

class WindowsTerminalLogger : public StdLogger {
public:
	void log_format(const char *p_format, va_list p_list, bool p_err) override;
	void log_error(const char *p_function, const char *p_file, int32_t p_line, const char *p_code,
			const char *p_rationale, bool p_editor_notify = false, ErrorReportType p_type = REPORT_ERROR) override;
};
