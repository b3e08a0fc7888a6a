#pragma once
// What every fuzz target shares: bringing the engine up once per process, a property check
// that stops the run with a stack, and a reader that splits an input into the options and
// payload of the code under test.
//
// Targets run under libFuzzer (tools/fuzz.sh) or under the replay main of the host build, so
// nothing here may depend on either: start-up happens on a target's first input, behind a
// static flag, because neither driver calls anything else of the target first.
//
// The engine's reports (bad UTF-8, integer overflow, ...) are expected on fuzzed input and
// would drown the fuzzer's own output and slow it down, so start-up turns error output off.
// Set VEXON_FUZZ_VERBOSE=1 to see them while looking at one input.

#include <cstddef>
#include <cstdint>

// Marks the calling thread as the main thread and creates a quiet OS layer. Safe to call on
// every input: only the first call does anything. Targets that read Variants or names call
// StringName::setup() and Variant::register_types() after it, once, behind their own flag.
void fuzz_start_engine();

// Prints the failed property with its place and aborts, which both drivers report as a crash
// of the input being run.
[[noreturn]] void fuzz_check_failed(const char *p_condition, const char *p_file, int p_line);

#define FUZZ_CHECK(m_cond)                                  \
	do {                                                    \
		if (!(m_cond)) {                                    \
			fuzz_check_failed(#m_cond, __FILE__, __LINE__); \
		}                                                   \
	} while (0)

// Takes an input apart from the front: option bytes first, the rest as payload. Past the end
// it answers zeros, so a short input still selects something.
class FuzzInput {
	const uint8_t *data;
	size_t size;

public:
	FuzzInput(const uint8_t *p_data, size_t p_size) :
		data(p_data), size(p_size) {}

	uint8_t take_byte() {
		if (size == 0) {
			return 0;
		}
		size--;
		return *data++;
	}
	// What is left; the pointer stays inside the driver's buffer, which ends exactly there.
	const uint8_t *rest() const { return data; }
	size_t rest_size() const { return size; }
};
