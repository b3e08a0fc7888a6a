#pragma once
// The engine's line printer: ordinary lines, error lines and lines written in BBCode markup
// (turned into ANSI terminal sequences for the console). Each line goes first through the
// OS layer to the loggers (console, log file), then to every registered print handler,
// which is how the debugger and the editor's output panel capture printed text.
//
// print_line and print_rich print only while ordinary output is enabled, print_error only
// while error output is enabled (the switches of core/io/logger.h); when a switch is off
// the handlers are not called either. Before the OS layer exists (and after it is gone)
// the lines go straight to standard output and standard error.
//
// Thread-safe: any thread may print. The handler list is guarded by the engine-wide
// recursive lock, which is also held while the handlers run, so a handler may print again
// on the same thread.

#include "core/string/ustring.h"

class Variant;

// p_error is set for text printed with print_error; p_rich for text with markup, which the
// handler receives unconverted.
typedef void (*PrintHandlerCallback)(void *p_user_data, const String &p_string, bool p_error, bool p_rich);

// One registered print handler. The registrant owns the entry and removes it before the
// entry's storage ends.
struct PrintHandlerEntry {
	PrintHandlerCallback callback = nullptr;
	void *user_data = nullptr;
	PrintHandlerEntry *next = nullptr; // Maintained by the list.
};

// Registers an entry at the front of the list (moving it there when already listed), so
// handlers run newest first.
void add_print_handler(PrintHandlerEntry *p_handler);
// Unlinks an entry; an entry that is not listed is reported and the list left unchanged.
void remove_print_handler(const PrintHandlerEntry *p_handler);

// One line of ordinary output.
void print_line(const String &p_string);
// The text form of a value, as print_line and the script printing functions show it.
String stringify_variant(const Variant &p_variant);
// One line of ordinary output: the value's text form. A template, so that a C string or a
// name still picks the String form above.
template <typename T = void>
void print_line(const Variant &p_variant) {
	print_line(stringify_variant(p_variant));
}
// One line of error output. Carries no function, file or line, unlike the error macros.
void print_error(const String &p_string);
// One line of ordinary output in BBCode markup: [b], [i], [u], [s], [code], [indent],
// [center], [right], [url] and the [color=], [bgcolor=] and [fgcolor=] tags become terminal
// sequences; unknown tags are printed as they are.
void print_rich(const String &p_string);
inline void print_line_rich(const String &p_string) {
	print_rich(p_string);
}

// The console text that print_rich writes for a line of markup (the reset sequence at
// the end included, the line feed not).
String rich_text_to_ansi(const String &p_string);

// Whether verbose-only lines are printed ("--verbose").
bool verbose_printing_enabled();

// Prints a line only when verbose printing is on; the text is not built otherwise.
#define print_verbose(m_text)             \
	do {                                  \
		if (verbose_printing_enabled()) { \
			print_line(m_text);           \
		}                                 \
	} while (0)
