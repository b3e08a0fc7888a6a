#pragma once
// A logger that keeps what it is given, so that tests read the exact text of prints and
// error blocks without touching the process's streams. Its records live in a shared
// Journal, since the composite or the OS layer that owns the logger may destroy it first.

#include "core/io/logger.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class RecordingLogger : public Logger {
public:
	struct Journal {
		std::mutex mutex;
		std::string ordinary;			 // All ordinary output, in order.
		std::string errors;				 // All error output, in order.
		std::vector<std::string> writes; // Every write, "E:" or "O:" in front.
		bool destroyed = false;

		std::string get_ordinary() {
			std::lock_guard<std::mutex> lock(mutex);
			return ordinary;
		}
		std::string get_errors() {
			std::lock_guard<std::mutex> lock(mutex);
			return errors;
		}
		size_t write_count() {
			std::lock_guard<std::mutex> lock(mutex);
			return writes.size();
		}
	};

	explicit RecordingLogger(std::shared_ptr<Journal> p_journal) :
		journal(std::move(p_journal)) {}
	~RecordingLogger() override { journal->destroyed = true; }

	void log_format(const char *p_format, va_list p_list, bool p_err) override {
		if (!is_output_enabled(p_err)) {
			return;
		}
		va_list measure;
		va_copy(measure, p_list);
		const int length = vsnprintf(nullptr, 0, p_format, measure);
		va_end(measure);
		std::string text(size_t(length > 0 ? length : 0) + 1, '\0');
		vsnprintf(&text[0], text.size(), p_format, p_list);
		text.pop_back();
		std::lock_guard<std::mutex> lock(journal->mutex);
		(p_err ? journal->errors : journal->ordinary) += text;
		journal->writes.push_back((p_err ? "E:" : "O:") + text);
	}

private:
	std::shared_ptr<Journal> journal;
};

// Restores the process-wide output switches and flush_on_print when the scope ends, for
// tests that turn output off.
class OutputSwitchesGuard {
	bool print_output = print_output_enabled;
	bool error_output = error_output_enabled;
	bool flush = Logger::flush_on_print;

public:
	~OutputSwitchesGuard() {
		print_output_enabled = print_output;
		error_output_enabled = error_output;
		Logger::flush_on_print = flush;
	}
};
