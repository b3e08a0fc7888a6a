#pragma once
// Plain printing of engine text: to the process's output streams as UTF-8, then to every
// registered print handler (the debugger and the editor's output panel register one).
//
// Today the plain line and the error forms exist; the rich form arrives with the rest of the
// printing services.
//
// Thread-safe: the handler list is guarded by the engine-wide recursive lock, which is also
// held while the handlers run, so a handler may print again on the same thread.

class String;

// p_error is set for text printed with print_error; p_rich for text with colour markup.
typedef void (*PrintHandlerFunc)(void *p_userdata, const String &p_string, bool p_error, bool p_rich);

// One registered print handler. The registrant owns the entry and removes it before the
// entry's storage ends.
struct PrintHandlerList {
	PrintHandlerFunc printfunc = nullptr;
	void *userdata = nullptr;
	PrintHandlerList *next = nullptr; // Maintained by the list.
};

// Registers an entry at the front of the list (moving it there when already listed).
void add_print_handler(PrintHandlerList *p_handler);
// Unlinks an entry; an entry that is not listed leaves the list unchanged.
void remove_print_handler(const PrintHandlerList *p_handler);

// Writes the text and a line feed to standard output, then hands it to every print handler
// with the error flag clear.
void print_line(const String &p_string);
// Writes the text and a line feed to standard error, then hands it to every print handler
// with the error flag set. Carries no function, file or line, unlike the error macros.
void print_error(const String &p_string);
