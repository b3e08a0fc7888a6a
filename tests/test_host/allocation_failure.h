#pragma once
// For tests that ask for a size no heap has, on purpose. Told to return null instead of
// aborting (as the test runner tells it), the host build's address sanitizer still writes
// a warning line to standard error for every such request, and the engine's own report of
// the failure is what the test asserts. While this scope lives, standard error is held:
// the sanitizer's warnings are dropped and everything else is written out again when the
// scope ends, so an unexpected line is never lost. Not nestable with another capture of
// standard error. Without the sanitizer (the Windows build) nothing is dropped.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

class ExpectedAllocationFailures {
public:
	ExpectedAllocationFailures() { testing::internal::CaptureStderr(); }
	~ExpectedAllocationFailures() {
		std::istringstream held(testing::internal::GetCapturedStderr());
		std::string line;
		while (std::getline(held, line)) {
			if (!is_sanitizer_warning(line)) {
				fprintf(stderr, "%s\n", line.c_str());
			}
		}
	}
	ExpectedAllocationFailures(const ExpectedAllocationFailures &) = delete;
	ExpectedAllocationFailures &operator=(const ExpectedAllocationFailures &) = delete;

private:
	// "==<pid>==WARNING: AddressSanitizer failed to allocate 0x<size> bytes"
	static bool is_sanitizer_warning(const std::string &p_line) {
		if (p_line.rfind("==", 0) != 0) {
			return false;
		}
		static const std::string warning = "WARNING: AddressSanitizer failed to allocate ";
		const size_t pid_end = p_line.find("==", 2);
		return pid_end != std::string::npos && p_line.compare(pid_end + 2, warning.size(), warning) == 0;
	}
};
