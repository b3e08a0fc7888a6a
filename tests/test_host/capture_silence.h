#pragma once
// What a capture takes is not also printed: while an ErrorCapture is alive the test OS
// layer's console logger writes no error report, and while a PrintCapture is alive no
// printed line. Whatever no capture takes still reaches the console, so an unexpected
// report stays visible.
//
// The holds are process-wide counters (atomics), not per thread: a report that another
// thread makes while a test captures is silenced as the capture takes it. Loggers that
// tests add themselves, and OS layers that tests create in place of the test OS, are not
// affected: they still see everything, which is what tests of the loggers need. Without an
// OS layer (WithoutOS) the engine writes straight to the standard streams, which no
// capture silences; such tests read those streams themselves.
//
// A death test's child process runs the test again up to the fatal statement: a capture
// alive there silences the report that the death test expects on standard error.

enum class CapturedOutput {
	ERROR_REPORTS, // Reports of the error macros, through the error handlers.
	PRINTED_LINES, // print_line, print_error and print_rich, through the print handlers.
};

// A capture holds silence for its lifetime; holds nest and may overlap across threads.
void hold_capture_silence(CapturedOutput p_output);
void release_capture_silence(CapturedOutput p_output);
bool is_capture_silenced(CapturedOutput p_output);
