#include "core/string/print_string.h"

#include "core/io/logger.h"
#include "core/math/color.h"
#include "core/math/math_funcs.h"
#include "core/os/handler_list.h"
#include "core/os/os.h"
#include "core/string/ustring.h"

#include <cstdio>

// The head of the handler list; the newest entry is first. Guarded by the global lock.
static PrintHandlerEntry *print_handler_list = nullptr;

void add_print_handler(PrintHandlerEntry *p_handler) {
	handler_list_add(print_handler_list, p_handler);
}

void remove_print_handler(const PrintHandlerEntry *p_handler) {
	const PrintHandlerEntry *l = handler_list_remove(print_handler_list, p_handler);
	ERR_FAIL_NULL(l);
}

// Writes engine text and a line feed to a C stream as UTF-8, for the time before the OS
// layer exists and after it is gone. Error output must work even when memory is short, so
// this encodes in small stack chunks instead of building a converted copy. Invalid code
// points (which a String never holds) come out as U+FFFD.
static void write_utf8_line(FILE *p_stream, const char32_t *p_text) {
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

// The console phase: the line through the OS layer's loggers, or straight to the C
// streams while there is no OS layer. Under the lock, so that the OS layer cannot go away
// between the test and the call.
static void write_line(const String &p_string, bool p_error) {
	_global_lock();
	OS *os = OS::get_singleton();
	if (os != nullptr) {
		const CharString utf8 = p_string.utf8();
		if (p_error) {
			os->printerr("%s\n", utf8.get_data());
		} else {
			os->print("%s\n", utf8.get_data());
		}
	} else {
		write_utf8_line(p_error ? stderr : stdout, p_string.get_data());
	}
	_global_unlock();
}

static void print_to_handlers(const String &p_string, bool p_error, bool p_rich) {
	handler_list_call(print_handler_list, [&](PrintHandlerEntry *p_entry) {
		p_entry->callback(p_entry->user_data, p_string, p_error, p_rich);
	});
}

void print_line(const String &p_string) {
	if (!print_output_enabled) {
		return;
	}
	write_line(p_string, false);
	print_to_handlers(p_string, false, false);
}

void print_error(const String &p_string) {
	if (!error_output_enabled) {
		return;
	}
	write_line(p_string, true);
	print_to_handlers(p_string, true, false);
}

// --- Rich text ---

namespace {

// The terminal colours of the named colours, as foreground and background codes.
struct RichColour {
	const char *name;
	const char *foreground;
	const char *background;
};

const RichColour rich_colours[] = {
	{ "black", "30", "40" },
	{ "red", "91", "101" },
	{ "green", "92", "102" },
	{ "lime", "92", "102" },
	{ "yellow", "93", "103" },
	{ "blue", "94", "104" },
	{ "magenta", "95", "105" },
	{ "pink", "38;5;218", "48;5;218" },
	{ "purple", "38;5;98", "48;5;98" },
	{ "cyan", "96", "106" },
	{ "white", "97", "107" },
	{ "orange", "38;5;208", "48;5;208" },
	{ "gray", "90", "100" },
};

enum ColourPlace {
	COLOUR_FOREGROUND,
	COLOUR_BACKGROUND,
	COLOUR_BOTH,
};

String ansi(const String &p_codes) {
	return "\x1b[" + p_codes + "m";
}

// The codes of a colour text: a named terminal colour, else a true colour read as an HTML
// code or one of the engine's named colours (opaque black when it is neither).
String colour_codes(const String &p_colour, ColourPlace p_place) {
	for (const RichColour &colour : rich_colours) {
		if (p_colour == colour.name) {
			const String foreground = colour.foreground;
			const String background = colour.background;
			switch (p_place) {
				case COLOUR_FOREGROUND:
					return foreground;
				case COLOUR_BACKGROUND:
					return background;
				case COLOUR_BOTH:
					return foreground + ";" + background;
			}
		}
	}

	const Color c = Color::from_string(p_colour, Color());
	// Each channel scaled in single precision and truncated toward zero.
	const String rgb = String::num_int64(Math::float_to_int32(c.r * 255.0f)) + ";" +
			String::num_int64(Math::float_to_int32(c.g * 255.0f)) + ";" +
			String::num_int64(Math::float_to_int32(c.b * 255.0f));
	switch (p_place) {
		case COLOUR_FOREGROUND:
			return "38;2;" + rgb;
		case COLOUR_BACKGROUND:
			return "48;2;" + rgb;
		case COLOUR_BOTH:
			break;
	}
	return "38;2;" + rgb + ";48;2;" + rgb;
}

// What one tag (the text between the brackets) becomes on the console.
String tag_to_ansi(const String &p_tag) {
	struct FixedTag {
		const char *tag;
		const char *text;
	};
	static const FixedTag fixed_tags[] = {
		{ "b", "\x1b[1m" },
		{ "/b", "\x1b[22m" },
		{ "i", "\x1b[3m" },
		{ "/i", "\x1b[23m" },
		{ "u", "\x1b[4m" },
		{ "/u", "\x1b[24m" },
		{ "s", "\x1b[9m" },
		{ "/s", "\x1b[29m" },
		{ "indent", "    " },
		{ "/indent", "" },
		{ "code", "\x1b[2m" },
		{ "/code", "\x1b[22m" },
		{ "url", "" },
		{ "/url", "" },
		{ "center", "\n\t\t\t" },
		// Like the other layout tags, its closing form has nothing to undo on a console.
		{ "/center", "" },
		{ "right", "\n\t\t\t\t\t\t" },
		{ "/right", "" },
		{ "/color", "\x1b[39m" },
		{ "/bgcolor", "\x1b[49m" },
		{ "/fgcolor", "\x1b[39;49m" },
	};
	for (const FixedTag &fixed : fixed_tags) {
		if (p_tag == fixed.tag) {
			return fixed.text;
		}
	}
	if (p_tag.begins_with("color=")) {
		return ansi(colour_codes(p_tag.substr(6), COLOUR_FOREGROUND));
	}
	if (p_tag.begins_with("bgcolor=")) {
		return ansi(colour_codes(p_tag.substr(8), COLOUR_BACKGROUND));
	}
	if (p_tag.begins_with("fgcolor=")) {
		return ansi(colour_codes(p_tag.substr(8), COLOUR_BOTH));
	}
	// Not markup: printed as it was written.
	return "[" + p_tag + "]";
}

} // namespace

String rich_text_to_ansi(const String &p_string) {
	const String::Size length = p_string.length();
	String output;
	String::Size position = 0;
	while (position <= length) {
		String::Size open = p_string.find_char('[', position);
		if (open < 0) {
			open = length;
		}
		const String plain = p_string.substr(position, open - position);
		if (open == length) {
			output += plain;
			break;
		}
		const String::Size close = p_string.find_char(']', open + 1);
		if (close < 0) {
			// An unclosed bracket: the rest is plain text.
			output += plain;
			output += p_string.substr(open);
			break;
		}
		output += plain;
		output += tag_to_ansi(p_string.substr(open + 1, close - open - 1));
		position = close + 1;
	}
	output += "\x1b[0m";
	return output;
}

void print_rich(const String &p_string) {
	if (!print_output_enabled) {
		return;
	}
	write_line(rich_text_to_ansi(p_string), false);
	// Handlers get the markup: one that shows rich text interprets it itself.
	print_to_handlers(p_string, false, true);
}

bool verbose_printing_enabled() {
	const OS *os = OS::get_singleton();
	return os != nullptr && os->is_stdout_verbose();
}
