#include "core/string/print_string.h"

#include "core/os/handler_list.h"
#include "core/string/ustring.h"

#include <cstdio>

// The head of the handler list; the newest entry is first. Guarded by the global lock.
static PrintHandlerList *print_handler_list = nullptr;

void add_print_handler(PrintHandlerList *p_handler) {
	handler_list_add(print_handler_list, p_handler);
}

void remove_print_handler(const PrintHandlerList *p_handler) {
	handler_list_remove(print_handler_list, p_handler);
}

// Writes engine text to a C stream as UTF-8. Error output must work even when memory is
// short, so this encodes in small stack chunks instead of building a converted copy.
// Invalid code points (which a String never holds) come out as U+FFFD.
static void write_utf8(FILE *p_stream, const char32_t *p_text) {
	char chunk[256];
	size_t used = 0;
	for (const char32_t *c = p_text; *c != 0; c++) {
		if (used > sizeof(chunk) - 4) {
			fwrite(chunk, 1, used, p_stream);
			used = 0;
		}
		char32_t code = *c;
		if (code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) {
			code = 0xfffd;
		}
		if (code < 0x80) {
			chunk[used++] = char(code);
		} else if (code < 0x800) {
			chunk[used++] = char(0xc0 | (code >> 6));
			chunk[used++] = char(0x80 | (code & 0x3f));
		} else if (code < 0x10000) {
			chunk[used++] = char(0xe0 | (code >> 12));
			chunk[used++] = char(0x80 | ((code >> 6) & 0x3f));
			chunk[used++] = char(0x80 | (code & 0x3f));
		} else {
			chunk[used++] = char(0xf0 | (code >> 18));
			chunk[used++] = char(0x80 | ((code >> 12) & 0x3f));
			chunk[used++] = char(0x80 | ((code >> 6) & 0x3f));
			chunk[used++] = char(0x80 | (code & 0x3f));
		}
	}
	chunk[used++] = '\n';
	fwrite(chunk, 1, used, p_stream);
}

static void print_to_handlers(const String &p_string, bool p_error) {
	handler_list_call(print_handler_list, [&](PrintHandlerList *p_entry) {
		p_entry->printfunc(p_entry->userdata, p_string, p_error, false);
	});
}

void print_line(const String &p_string) {
	write_utf8(stdout, p_string.get_data());
	print_to_handlers(p_string, false);
}

void print_error(const String &p_string) {
	write_utf8(stderr, p_string.get_data());
	print_to_handlers(p_string, true);
}
