#include "tests/test_host/error_capture.h"

#include "tests/test_host/capture_silence.h"

ErrorCapture::ErrorCapture() {
	entry.errfunc = &ErrorCapture::handle;
	entry.userdata = this;
	// Listening before going quiet, and speaking again before no longer listening: a report
	// from another thread near either edge is printed, captured or both. (The engine writes a
	// report before it calls the handlers, so one written just before the release and handled
	// just after it is missed; tests join their threads before a capture ends.)
	add_error_handler(&entry);
	hold_capture_silence(CapturedOutput::ERROR_REPORTS);
}

ErrorCapture::~ErrorCapture() {
	release_capture_silence(CapturedOutput::ERROR_REPORTS);
	remove_error_handler(&entry);
}

void ErrorCapture::handle(void *p_userdata, const char *p_function, const char *p_file, int32_t p_line,
		const char *p_error, const char *p_message, bool p_editor_notify, ErrorReportType p_type) {
	ErrorCapture *self = static_cast<ErrorCapture *>(p_userdata);
	CapturedReport report;
	report.function = p_function ? p_function : "";
	report.file = p_file ? p_file : "";
	report.line = p_line;
	report.error = p_error ? p_error : "";
	report.message = p_message ? p_message : "";
	report.message_is_null = p_message == nullptr;
	report.editor_notify = p_editor_notify;
	report.type = p_type;
	std::lock_guard<std::mutex> lock(self->mutex);
	self->captured.push_back(report);
}

std::vector<CapturedReport> ErrorCapture::reports() const {
	std::lock_guard<std::mutex> lock(mutex);
	return captured;
}

size_t ErrorCapture::count() const {
	std::lock_guard<std::mutex> lock(mutex);
	return captured.size();
}

CapturedReport ErrorCapture::last() const {
	std::lock_guard<std::mutex> lock(mutex);
	return captured.empty() ? CapturedReport() : captured.back();
}

void ErrorCapture::clear() {
	std::lock_guard<std::mutex> lock(mutex);
	captured.clear();
}
