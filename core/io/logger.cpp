/*
 * Filters, words and routes the engine's printed text. An error report enters through log_error,
 * which picks a type word and passes two formatted lines through log_format_error to the virtual
 * log_format, where a subclass writes them. Both output switches start on and are tested at every
 * level, so a call made directly on an inner logger is filtered too. The composite hands log_error
 * on whole, so each inner logger builds its own block.
 */
#include "core/io/logger.h"

#include "core/os/memory.h"

#include <cstdio>

std::atomic<bool> print_output_enabled(true);
std::atomic<bool> error_output_enabled(true);

std::atomic<bool> Logger::flush_on_print(true);

void Logger::log_error(const char *p_function, const char *p_file, int32_t p_line, const char *p_code,
		const char *p_rationale, bool p_editor_notify, ErrorReportType p_type) {
	(void)p_editor_notify;
	if (!error_output_enabled) {
		return;
	}

	const char *type_word = "ERROR";
	switch (p_type) {
		case REPORT_ERROR:
			type_word = "ERROR";
			break;
		case REPORT_WARNING:
			type_word = "WARNING";
			break;
		case REPORT_SCRIPT_ERROR:
			type_word = "SCRIPT ERROR";
			break;
		case REPORT_SHADER_ERROR:
			type_word = "SHADER ERROR";
			break;
		default:
			// ERR_PRINT raises a report of its own; the report in hand is still written afterwards
			// with the word set at the top.
			ERR_PRINT("Unknown error type");
			break;
	}

	// A null or empty rationale falls back to p_code; the pointer is tested before its first
	// character is read.
	const char *details = (p_rationale != nullptr && p_rationale[0] != '\0') ? p_rationale : p_code;
	log_format_error("%s: %s\n", type_word, details);
	log_format_error("   at: %s (%s:%i)\n", p_function, p_file, static_cast<int>(p_line));
}

void Logger::log_format_error(const char *p_format, ...) {
	if (!error_output_enabled) {
		return;
	}
	va_list list;
	va_start(list, p_format);
	log_format(p_format, list, true);
	va_end(list);
}

void StdLogger::log_format(const char *p_format, va_list p_list, bool p_err) {
	if (!is_output_enabled(p_err)) {
		return;
	}
	if (p_err) {
		vfprintf(stderr, p_format, p_list);
	} else {
		vfprintf(stdout, p_format, p_list);
		if (flush_on_print) {
			fflush(stdout);
		}
	}
}

CompositeLogger::CompositeLogger(const Vector<Logger *> &p_loggers) :
	loggers(p_loggers) {}

void CompositeLogger::log_format(const char *p_format, va_list p_list, bool p_err) {
	if (!is_output_enabled(p_err)) {
		return;
	}
	for (int64_t i = 0; i < loggers.size(); i++) {
		// Each logger consumes its own copy, positioned at the first argument.
		va_list list;
		va_copy(list, p_list);
		loggers[i]->log_format(p_format, list, p_err);
		va_end(list);
	}
}

void CompositeLogger::log_error(const char *p_function, const char *p_file, int32_t p_line, const char *p_code,
		const char *p_rationale, bool p_editor_notify, ErrorReportType p_type) {
	if (!error_output_enabled) {
		return;
	}
	for (int64_t i = 0; i < loggers.size(); i++) {
		loggers[i]->log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, p_type);
	}
}

void CompositeLogger::append_logger(Logger *p_logger) {
	ERR_FAIL_NULL(p_logger);
	loggers.push_back(p_logger);
}

CompositeLogger::~CompositeLogger() {
	for (int64_t i = 0; i < loggers.size(); i++) {
		// Each entry is deleted once, so a logger must be in the list only once and must not be
		// deleted elsewhere.
		memdelete(loggers[i]);
	}
}
