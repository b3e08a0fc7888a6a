#pragma once
// A fixture that puts the Windows OS layer in place of the test OS for one test, the way
// the program's main function makes it, and initializes it. Its console logger is taken
// out, so that reports the tests provoke on purpose (and capture) do not reach the output;
// the logger's own tests create one themselves. Initializing makes the Windows file and
// folder accessors the defaults; the test host's come back after the test.

#include "tests/test_host/dir_access_host.h"
#include "tests/test_host/file_access_host.h"
#include "tests/test_host/test_os.h"

#include "platform/windows/os_windows.h"

#include <gtest/gtest.h>

class OSWindowsTest : public testing::Test {
	WithoutOS no_test_os; // Declared first: the test OS goes before os comes.

protected:
	OS_Windows os{ nullptr };

	void SetUp() override {
		os.set_logger(nullptr);
		os.initialize();
	}
	void TearDown() override {
		os.finalize_core();
		register_test_host_file_access();
		register_test_host_dir_access();
	}
};

// RAII for a standard handle replaced during a test.
class ScopedStdHandle {
	DWORD which;
	HANDLE saved;

public:
	ScopedStdHandle(DWORD p_which, HANDLE p_handle) :
		which(p_which), saved(GetStdHandle(p_which)) { SetStdHandle(which, p_handle); }
	~ScopedStdHandle() { SetStdHandle(which, saved); }
	ScopedStdHandle(const ScopedStdHandle &) = delete;
	ScopedStdHandle &operator=(const ScopedStdHandle &) = delete;
};

// An anonymous pipe whose two ends close with it.
struct TestPipe {
	HANDLE read = nullptr;
	HANDLE write = nullptr;
	TestPipe() { CreatePipe(&read, &write, nullptr, 1 << 16); }
	~TestPipe() {
		close_write();
		if (read != nullptr) {
			CloseHandle(read);
		}
	}
	void close_write() {
		if (write != nullptr) {
			CloseHandle(write);
			write = nullptr;
		}
	}
	// Everything written so far, once the write end is closed.
	std::string drain() {
		close_write();
		std::string text;
		char buffer[4096];
		DWORD count = 0;
		while (ReadFile(read, buffer, sizeof(buffer), &count, nullptr) && count > 0) {
			text.append(buffer, count);
		}
		return text;
	}
	TestPipe(const TestPipe &) = delete;
	TestPipe &operator=(const TestPipe &) = delete;
};
