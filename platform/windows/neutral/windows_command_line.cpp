// Quoting follows the splitting rules of the Windows C run time, which every child built
// with it applies: 2n backslashes before a '"' give n backslashes and a grouping quote,
// 2n + 1 give n backslashes and a literal '"'; backslashes elsewhere are literal.

#include "platform/windows/neutral/windows_command_line.h"

namespace WindowsCommandLine {

namespace {

bool needs_quotes(const String &p_argument) {
	if (p_argument.is_empty()) {
		return true;
	}
	static const char32_t special[] = U" \t!&'()+,;=[]^`{}~|<>\"";
	for (String::Size i = 0; i < p_argument.length(); i++) {
		for (const char32_t *c = special; *c; c++) {
			if (p_argument[i] == *c) {
				return true;
			}
		}
	}
	return false;
}

// One quoted whole that the splitter reads back as a single argument without its quotes.
bool is_quoted_whole(const String &p_argument) {
	const String::Size length = p_argument.length();
	if (length < 2 || p_argument[0] != '"' || p_argument[length - 1] != '"' || p_argument[length - 2] == '\\') {
		return false;
	}
	return p_argument.substr(1, length - 2).find_char('"') == -1;
}

} // namespace

String quote_argument(const String &p_argument) {
	if (!needs_quotes(p_argument) || is_quoted_whole(p_argument)) {
		return p_argument;
	}
	String quoted = "\"";
	String::Size backslashes = 0;
	for (String::Size i = 0; i < p_argument.length(); i++) {
		const char32_t c = p_argument[i];
		if (c == '\\') {
			backslashes++;
			continue;
		}
		// Backslashes before a quote are doubled, and the quote itself escaped.
		const String::Size copies = c == '"' ? backslashes * 2 + 1 : backslashes;
		for (String::Size j = 0; j < copies; j++) {
			quoted += "\\";
		}
		backslashes = 0;
		quoted += String::chr(c);
	}
	// Backslashes before the closing quote are doubled so that it still closes.
	for (String::Size j = 0; j < backslashes * 2; j++) {
		quoted += "\\";
	}
	return quoted + "\"";
}

String build(const String &p_program, const List<String> &p_arguments) {
	String command_line = quote_argument(p_program);
	for (const String &argument : p_arguments) {
		command_line += " " + quote_argument(argument);
	}
	return command_line;
}

} // namespace WindowsCommandLine
