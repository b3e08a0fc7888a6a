#pragma once
// Loggers: the sinks that everything the engine prints ends in, ordinary lines and error
// reports alike.
//
// A Logger takes printf-style text through log_format, with a flag that tells error output
// from ordinary output; log_error turns one error report into its two-line block and writes
// it through log_format. StdLogger writes to the process's standard streams. CompositeLogger
// fans every call out to the loggers it owns; it is what the OS layer holds, so that a log
// file or a console with colours can be added beside the standard streams.
//
// Two process-wide switches decide whether ordinary output and error output are produced at
// all, and flush_on_print whether ordinary output is flushed after every message. Every
// logger reads them on every call; they are atomic, so any thread may flip them.
//
// These loggers take no lock of their own. The OS layer calls them, and adds loggers, under
// the engine-wide recursive lock, so a composite's list never changes while it is walked
// and the two lines of an error block stay together.
//
// The log file that keeps a bounded number of older copies is RotatedFileLogger
// (rotated_file_logger.h); it writes through the file layer and guards its file itself.

#include "core/os/error_macros.h"
#include "core/templates/vector.h"

#include <atomic>
#include <cstdarg>

#if defined(__clang__)
// Clang knows no gnu_printf; its printf checking accepts the same conversions.
#define VEXON_PRINTF_FORMAT(m_format_index, m_first_arg) __attribute__((format(printf, m_format_index, m_first_arg)))
#elif defined(__GNUC__)
#define VEXON_PRINTF_FORMAT(m_format_index, m_first_arg) __attribute__((format(gnu_printf, m_format_index, m_first_arg)))
#else
#define VEXON_PRINTF_FORMAT(m_format_index, m_first_arg)
#endif

// Ordinary output (print_line, print_rich, OS::print) is produced only while this is set.
extern std::atomic<bool> print_output_enabled;
// Error output (print_error, error reports, OS::printerr) is produced only while this is set.
extern std::atomic<bool> error_output_enabled;

class Logger {
public:
	// Flush ordinary output after each message. On until start-up reads the project's wish.
	static std::atomic<bool> flush_on_print;

	static void set_flush_on_print(bool p_flush) { flush_on_print = p_flush; }
	// The switch that governs output of this kind: error_output_enabled for error output,
	// print_output_enabled otherwise.
	static bool is_output_enabled(bool p_err) { return p_err ? error_output_enabled.load() : print_output_enabled.load(); }

	// Writes printf-style text; p_err marks error output.
	virtual void log_format(const char *p_format, va_list p_list, bool p_err) = 0;
	// Writes one report as "<TYPE>: <message or error>\n" and "   at: <function> (<file>:<line>)\n".
	// An unknown type is reported and printed as "ERROR". The editor-notify flag is unused.
	virtual void log_error(const char *p_function, const char *p_file, int32_t p_line, const char *p_code,
			const char *p_rationale, bool p_editor_notify = false, ErrorReportType p_type = REPORT_ERROR);
	virtual ~Logger() {}

	// log_format as error output, when error output is enabled.
	void log_format_error(const char *p_format, ...) VEXON_PRINTF_FORMAT(2, 3);
};

// Ordinary output to standard output (flushed after each message when flush_on_print is
// set), error output to standard error.
class StdLogger : public Logger {
public:
	void log_format(const char *p_format, va_list p_list, bool p_err) override;
};

// Forwards every call to each of its loggers in the order they were added, and owns them:
// its destructor destroys them in that order.
//
// Not safe for appending while another thread logs through it; the OS layer does both
// under the engine-wide lock.
class CompositeLogger : public Logger {
	Vector<Logger *> loggers;

public:
	// Takes over the given loggers.
	explicit CompositeLogger(const Vector<Logger *> &p_loggers);
	CompositeLogger(const CompositeLogger &) = delete;
	CompositeLogger &operator=(const CompositeLogger &) = delete;

	void log_format(const char *p_format, va_list p_list, bool p_err) override;
	void log_error(const char *p_function, const char *p_file, int32_t p_line, const char *p_code,
			const char *p_rationale, bool p_editor_notify = false, ErrorReportType p_type = REPORT_ERROR) override;
	// Appends a logger; the composite owns it from then on.
	void append_logger(Logger *p_logger);
	int64_t get_logger_count() const { return loggers.size(); }

	~CompositeLogger() override;
};
