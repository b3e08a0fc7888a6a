#pragma once
// Captures error reports through a registered error handler, so that tests assert on the
// reports themselves instead of scraping standard error. Registered for the capture's
// lifetime; thread-safe, so reports from other threads are captured too. While any capture
// is alive the test OS layer prints no report (capture_silence.h): a test that provokes an
// error on purpose takes it here and keeps the run quiet.

#include "core/os/error_macros.h"

#include <mutex>
#include <string>
#include <vector>

struct CapturedReport {
	std::string function;
	std::string file;
	int32_t line = 0;
	std::string error;
	std::string message;
	bool message_is_null = false; // The reporter passed a null message pointer.
	bool editor_notify = false;
	ErrorReportType type = REPORT_ERROR;
};

class ErrorCapture {
public:
	ErrorCapture();
	~ErrorCapture();
	ErrorCapture(const ErrorCapture &) = delete;
	ErrorCapture &operator=(const ErrorCapture &) = delete;

	std::vector<CapturedReport> reports() const;
	size_t count() const;
	// The newest report; an empty report when there is none.
	CapturedReport last() const;
	void clear();

private:
	static void handle(void *p_userdata, const char *p_function, const char *p_file, int32_t p_line,
			const char *p_error, const char *p_message, bool p_editor_notify, ErrorReportType p_type);

	ErrorHandlerEntry entry;
	mutable std::mutex mutex;
	std::vector<CapturedReport> captured;
};
