#pragma once
// Captures what is printed through the print handlers (print_error and its siblings), so
// that tests assert on printed text such as the text-conversion reports. Registered for the
// capture's lifetime; thread-safe. While any capture is alive the test OS layer writes none
// of these lines to the console (capture_silence.h).

#include "core/string/print_string.h"
#include "core/string/ustring.h"
#include "tests/test_host/capture_silence.h"

#include <mutex>
#include <string>
#include <vector>

class PrintCapture {
public:
	struct Printed {
		std::u32string text;
		bool error = false;
		bool rich = false;
	};

	PrintCapture() {
		entry.callback = &PrintCapture::handle;
		entry.user_data = this;
		add_print_handler(&entry);
		hold_capture_silence(CapturedOutput::PRINTED_LINES);
	}
	~PrintCapture() {
		release_capture_silence(CapturedOutput::PRINTED_LINES);
		remove_print_handler(&entry);
	}
	PrintCapture(const PrintCapture &) = delete;
	PrintCapture &operator=(const PrintCapture &) = delete;

	std::vector<Printed> printed() const {
		std::lock_guard<std::mutex> lock(mutex);
		return captured;
	}
	size_t count() const {
		std::lock_guard<std::mutex> lock(mutex);
		return captured.size();
	}
	// The newest print; empty when there is none.
	Printed last() const {
		std::lock_guard<std::mutex> lock(mutex);
		return captured.empty() ? Printed() : captured.back();
	}
	void clear() {
		std::lock_guard<std::mutex> lock(mutex);
		captured.clear();
	}

private:
	static void handle(void *p_userdata, const String &p_string, bool p_error, bool p_rich) {
		PrintCapture *self = static_cast<PrintCapture *>(p_userdata);
		std::lock_guard<std::mutex> lock(self->mutex);
		self->captured.push_back({ std::u32string(p_string.get_data(), size_t(p_string.length())), p_error, p_rich });
	}

	PrintHandlerEntry entry;
	mutable std::mutex mutex;
	std::vector<Printed> captured;
};
