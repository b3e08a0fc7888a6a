#pragma once
// RotatedFileLogger: the log file of one run, with a bounded number of dated copies of the
// runs before it.
//
// The file is started afresh once, when the logger is made: the previous run's file is
// copied to "<name><date and time>.<extension>" beside it, the oldest copies beyond the
// limit are removed, and the file is truncated. There is no rotation while the program
// runs. Terminal colour sequences are cut out of every message, so the file reads as plain
// text. Everything goes through FileAccess and DirAccess, so the log may live under
// "user://" like any other user file.
//
// Threads: prints and error reports arrive from any thread, so one lock (recursive, since
// an error report may print again from inside a write) covers every write and each
// two-line error block; lines from different threads never mix within a line.

#include "core/io/file_access.h"
#include "core/io/logger.h"
#include "core/os/mutex.h"

class RotatedFileLogger : public Logger {
	String log_path;		   // Simplified at construction.
	int32_t max_log_files = 1; // Files kept, the current one included; at least 1.
	Ref<FileAccess> file;	   // Empty when the log file could not be opened.
	Mutex write_lock;		   // Guards file and the order of its writes.

	void start_new_file();
	// Removes the oldest dated copies beyond max_log_files - 1.
	void prune_backups();

public:
	RotatedFileLogger(const String &p_base_path, int32_t p_max_log_files);
	RotatedFileLogger(const RotatedFileLogger &) = delete;
	RotatedFileLogger &operator=(const RotatedFileLogger &) = delete;

	void log_format(const char *p_format, va_list p_list, bool p_err) override;
	void log_error(const char *p_function, const char *p_file, int32_t p_line, const char *p_code,
			const char *p_rationale, bool p_editor_notify = false, ErrorReportType p_type = REPORT_ERROR) override;

	~RotatedFileLogger() override;
};

// p_text without its terminal colour sequences: the escape character, "[", any run of
// digits and semicolons, and one letter.
String strip_terminal_colour_sequences(const String &p_text);
