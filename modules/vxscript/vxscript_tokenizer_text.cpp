// The text tokenizer's scan loop: blanks and comments, line ends and continuations, the
// indentation levels, operators, brackets, annotations and conflict markers. Words, numbers
// and strings are in vxscript_tokenizer_literals.cpp.
//
// Indentation is measured once per line, when a line starts (`check_indent`), and turned
// into a count of pending indents or dedents that the next scans serve before the line's
// first token; the levels are a stack of widths, a tab counting four wherever it stands.
// Blank and comment lines are skipped there and never reach the parser. The newline that
// ends a line is built when the line ends and handed out by the next scan, after the side
// errors of that line end, so that the parser sees errors in source order as nearly as one
// look-ahead allows.

#include "modules/vxscript/vxscript_tokenizer.h"

#include "core/string/char_utils.h"
#include "core/variant/vformat.h"

namespace {

using Token = VXScriptTokenizer::Token;

// The characters that read as white space but are not the blanks a script may use.
bool is_foreign_white_space(char32_t p_char) {
	// The answer only picks the wording of the error in scan_operator: U+00A0 is reported by its
	// code point alone, since the character itself would print as a blank.
	return (p_char >= 0x09 && p_char <= 0x0D) || p_char == 0x20 || p_char == 0x85 || p_char == 0xA0 ||
			p_char == 0x1680 || (p_char >= 0x2000 && p_char <= 0x200B) || p_char == 0x2028 || p_char == 0x2029 ||
			p_char == 0x202F || p_char == 0x205F || p_char == 0x3000;
}

} // namespace

void VXScriptTokenizerText::set_source_code(const String &p_source_code) {
	source_text = p_source_code;
	// current_char and token_start point into the buffer of source_text, so that string must not
	// change while scanning goes on.
	source_start = source_text.get_data();
	current_char = source_start;
	token_start = source_start;
	line = 1;
	column = 1;
	position = 0;
	// Positions are 32-bit like every column and line; longer text is scanned up to there.
	length = int(MIN(source_text.length(), int64_t(INT32_MAX)));
}

// A line of -1 or less turns cursor tracking off, because build_token then leaves the cursor
// fields alone.
void VXScriptTokenizerText::set_cursor_position(int p_line, int p_column) {
	cursor_line = p_line;
	cursor_column = p_column;
}

bool VXScriptTokenizerText::is_past_cursor() const {
	// Compares the reading position, not a token. A position exactly at the cursor already counts
	// as past it.
	return line > cursor_line || (line == cursor_line && column >= cursor_column);
}

// The levels stay in force after the push. The copy brings them back at the matching pop, whatever
// was opened or closed in between.
void VXScriptTokenizerText::push_expression_indented_block() {
	indent_stack_stack.push_back(indent_stack);
}

void VXScriptTokenizerText::pop_expression_indented_block() {
	ERR_FAIL_COND(indent_stack_stack.is_empty());
	indent_stack = indent_stack_stack[indent_stack_stack.size() - 1];
	indent_stack_stack.resize(indent_stack_stack.size() - 1);
}

// Offset 0 is the next unread code point. Outside the text the result is 0, which a NUL in the
// text gives too, so loops that must tell the end apart ask is_at_end as well. The index is 64-bit
// so that an offset added to a position near INT32_MAX cannot overflow.
char32_t VXScriptTokenizerText::peek(int p_offset) const {
	const int64_t index = int64_t(position) + p_offset;
	if (index < 0 || index >= length) {
		return 0;
	}
	return source_start[index];
}

char32_t VXScriptTokenizerText::advance_char() {
	if (is_at_end()) {
		return 0;
	}
	current_char++;
	position++;
	column++;
	if (column > rightmost_column) {
		rightmost_column = column;
	}
	// Reading the last code point also ends its line, before the caller builds its token: with "a"
	// as the whole text, line is 2 and column is 1 once "a" is returned, a newline for columns 1
	// to 2 is pending and every open level is closed.
	if (is_at_end()) {
		// The last line ends here whether or not the text has a final line feed.
		start_new_line(true);
		check_indent();
	}
	// check_indent reads nothing at the end of the text, so the code point behind current_char is
	// still the one consumed above.
	return current_char[-1];
}

// An indentation token covers the indentation in front of the line's first code point.
// Columns count a tab as four, so the line start is searched for rather than computed.
void VXScriptTokenizerText::step_back_to_line_start() {
	// column - 1 is only an upper bound on the code points read: after one leading tab column is 5
	// but a single code point was consumed, and the line feed check stops the search there. At
	// column 1 nothing moves, so a dedent there has an empty source.
	const char32_t *limit = current_char - MAX(column - 1, 0);
	if (limit < source_start) {
		limit = source_start;
	}
	while (token_start > limit && token_start[-1] != '\n') {
		token_start--;
	}
}

void VXScriptTokenizerText::fill_cursor_fields(Token &r_token) const {
	// Blanks after the token count as its end. For a token at columns 3 to 6 followed by two
	// spaces, last is 8: a cursor at 4 is in the middle with position 1, one at 8 is at the end
	// with position 5.
	int last = column;
	for (int i = 0; peek(i) == ' ' || peek(i) == '\t'; i++) {
		last++;
	}
	if (start_line == line) {
		if (cursor_line == line && cursor_column >= start_column && cursor_column <= last) {
			r_token.cursor_position = cursor_column - start_column;
			if (cursor_column == start_column) {
				r_token.cursor_place = Token::CURSOR_BEGINNING;
			} else if (cursor_column >= column) {
				r_token.cursor_place = Token::CURSOR_END;
			} else {
				r_token.cursor_place = Token::CURSOR_MIDDLE;
			}
		}
		return;
	}
	// A token over several lines, such as a triple-quoted string, tests its first line, its last
	// line and those between separately, since a column means nothing without its line.
	if (cursor_line == start_line && cursor_column >= start_column) {
		r_token.cursor_position = cursor_column - start_column;
		r_token.cursor_place = cursor_column == start_column ? Token::CURSOR_BEGINNING : Token::CURSOR_MIDDLE;
	} else if (cursor_line == line && cursor_column <= last) {
		r_token.cursor_position = cursor_column - start_column;
		r_token.cursor_place = cursor_column >= column ? Token::CURSOR_END : Token::CURSOR_MIDDLE;
	} else if (cursor_line > start_line && cursor_line < line) {
		r_token.cursor_place = Token::CURSOR_MIDDLE;
	}
}

// Spans run from the start fields that scan() set to the current position, so every builder must
// be called after the token's last code point is consumed and before anything else is read.
Token VXScriptTokenizerText::build_token(Token::Type p_type) {
	Token token(p_type);
	token.start_line = start_line;
	token.end_line = line;
	token.start_column = start_column;
	token.end_column = column;
	token.leftmost_column = leftmost_column;
	token.rightmost_column = rightmost_column;
	DEV_ASSERT(token_start >= source_start && token_start <= current_char);
	token.source.copy_from_char32_range(token_start, current_char - token_start);
	if (p_type != Token::TK_ERROR && cursor_line > -1) {
		fill_cursor_fields(token);
	}
	// This is a copy: a builder that changes its token afterwards has to repeat the change here,
	// as the literal builders do. scan_operator reads last_token to tell a sign from an operator.
	last_token = token;
	return token;
}

Token VXScriptTokenizerText::build_literal_token(const Variant &p_literal) {
	Token token = build_token(Token::TK_LITERAL);
	token.literal = p_literal;
	last_token.literal = p_literal;
	return token;
}

// The token's source is the word: that copy is interned rather than another.
Token VXScriptTokenizerText::build_identifier_token() {
	Token token = build_token(Token::TK_IDENTIFIER);
	token.literal = StringName(token.source);
	last_token.literal = token.literal;
	return token;
}

Token VXScriptTokenizerText::build_error_token(const String &p_message) {
	Token token = build_token(Token::TK_ERROR);
	token.literal = p_message;
	last_token.literal = token.literal;
	return token;
}

// error_stack is served from its end, so of several errors queued before the next scan the latest
// comes out first.
void VXScriptTokenizerText::queue_error(const String &p_message) {
	error_stack.push_back(build_error_token(p_message));
}

// Only the columns are replaced. The error keeps start_line of the current token, so check_indent,
// which runs before the new token's start is recorded, sets the line itself.
void VXScriptTokenizerText::queue_error_at(const String &p_message, int p_start_column, int p_end_column) {
	Token error = build_error_token(p_message);
	error.start_column = p_start_column;
	error.leftmost_column = p_start_column;
	error.end_column = p_end_column;
	error.rightmost_column = p_end_column;
	error_stack.push_back(error);
}

void VXScriptTokenizerText::start_new_line(bool p_make_token) {
	// A continued line makes no newline where it breaks, but the end of the text ends it
	// all the same: every stream's last token is followed by a newline.
	if (p_make_token && !pending_newline && (!line_continuation || is_at_end())) {
		Token newline(Token::TK_NEWLINE);
		newline.start_line = line;
		newline.end_line = line;
		// The line's last code point is already consumed and lies at column - 1.
		newline.start_column = column - 1;
		newline.end_column = column;
		newline.leftmost_column = column - 1;
		newline.rightmost_column = column;
		pending_newline = true;
		last_token = newline;
		last_newline = newline;
	}
	// Position moves on even when no newline is made, which strings with line breaks and blank
	// lines rely on.
	line++;
	column = 1;
	leftmost_column = 1;
}

void VXScriptTokenizerText::skip_blanks() {
	// Pending levels mean that check_indent has already read this line's blanks, and the indents
	// or dedents must be served before anything more is consumed.
	if (pending_indents != 0) {
		return;
	}
	// At a line's start blanks are indentation and must be measured. Doing so again for a line
	// that starts with code changes nothing, as its levels are already closed.
	if (column == 1) {
		check_indent();
		return;
	}
	while (!is_at_end()) {
		switch (peek()) {
			case '\t':
				// advance_char adds the last column, so a tab moves column on by tab_size.
				column += tab_size - 1;
				advance_char();
				break;
			case ' ':
				advance_char();
				break;
			case '\r':
				advance_char();
				if (peek() != '\n') {
					queue_error("Stray carriage return character in source code.");
					return;
				}
				// The line feed is left for the next turn of the loop, so "\r\n" ends a line just
				// as "\n" does.
				break;
			case '\n':
				advance_char();
				start_new_line(true);
				check_indent();
				break;
			case '#':
				while (!is_at_end() && peek() != '\n') {
					advance_char();
				}
				// The comment ran to the end of the text, where advance_char has already made the
				// newline and closed the levels.
				if (is_at_end()) {
					return;
				}
				advance_char();
				start_new_line(true);
				check_indent();
				break;
			default:
				return;
		}
	}
}

String VXScriptTokenizerText::_get_indent_char_name(char32_t ch) {
	String escaped;
	escaped += ch;
	ERR_FAIL_COND_V(ch != ' ' && ch != '\t', escaped.c_escape());
	return ch == ' ' ? "space" : "tab";
}

// Reads on until a line with code is found or the text ends, so blank and comment lines change no
// level. The outcome is left in pending_indents: positive for an indent to serve, negative for
// dedents. Must be called with the line's blanks still unread.
void VXScriptTokenizerText::check_indent() {
	ERR_FAIL_COND_MSG(column != 1, "Checking tokenizer indentation in the middle of a line.");

	const auto close_all_levels = [this]() {
		// Two open levels lower the count by 2, which scan() serves as two dedents. A repeated
		// call finds the stack empty and subtracts nothing, which matters at the end of the text,
		// where advance_char has already been here.
		pending_indents -= int(indent_stack.size());
		indent_stack.clear();
	};
	if (is_at_end()) {
		close_all_levels();
		return;
	}

	for (;;) {
		const char32_t first = peek();
		if (is_at_end() || (first != ' ' && first != '\t' && first != '\r' && first != '\n' && first != '#')) {
			// Code at the line's start: every level closes, unless the line only continues
			// an expression.
			if (!line_continuation && !multiline_mode) {
				close_all_levels();
			}
			return;
		}
		if (first == '\r') {
			advance_char();
			if (peek() != '\n') {
				// Measure the line from what follows the stray character, which must not
				// become the file's indentation character.
				queue_error("Stray carriage return character in source code.");
				continue;
			}
		}
		if (peek() == '\n') {
			advance_char();
			// No newline token: the line before has made its own, and a blank line must not add
			// another.
			start_new_line(false);
			continue;
		}

		int count = 0;
		bool mixed = false;
		while (!is_at_end()) {
			const char32_t blank = peek();
			if (blank == '\t') {
				column += tab_size - 1;
				count += tab_size;
			} else if (blank == ' ') {
				count += 1;
			} else {
				break;
			}
			// A tab followed by two spaces gives a count of 6 and sets mixed, since the spaces
			// differ from the line's first blank.
			mixed = mixed || blank != first;
			advance_char();
		}
		if (is_at_end()) {
			close_all_levels();
			return;
		}
		if (peek() == '\r') {
			advance_char();
			if (peek() != '\n') {
				queue_error("Stray carriage return character in source code.");
			}
		}
		if (peek() == '\n') {
			advance_char();
			start_new_line(false);
			continue;
		}
		if (peek() == '#') {
			while (!is_at_end() && peek() != '\n') {
				advance_char();
			}
			if (is_at_end()) {
				close_all_levels();
				return;
			}
			advance_char();
			start_new_line(false);
			continue;
		}

		// Inside a continued line or in multiline mode the blanks are mere layout. Elsewhere the
		// error is queued but the line is still measured, so the block structure survives.
		if (mixed) {
			if (line_continuation) {
				return;
			}
			if (!multiline_mode) {
				queue_error_at("Mixed use of tabs and spaces for indentation.", 1, column);
				error_stack[error_stack.size() - 1].start_line = line;
			}
		}
		if (line_continuation || multiline_mode) {
			return;
		}

		// The first indented line of code settles the character for the whole text. Blank,
		// comment, continued and multiline-mode lines return or loop before this point and have no
		// say.
		if (indent_char == 0) {
			indent_char = first;
		} else if (first != indent_char) {
			queue_error_at(vformat("Used %s character for indentation instead of %s as used before in the file.",
								   _get_indent_char_name(first), _get_indent_char_name(indent_char)),
					1, column);
			error_stack[error_stack.size() - 1].start_line = line;
		}

		const int previous = indent_stack.is_empty() ? 0 : indent_stack[indent_stack.size() - 1];
		if (count == previous) {
			return;
		}
		if (count > previous) {
			// However much deeper the line is, it opens one level.
			indent_stack.push_back(count);
			pending_indents++;
			return;
		}
		// With levels 4 and 8 open, a line of width 4 removes the 8 and owes one dedent.
		while (!indent_stack.is_empty() && indent_stack[indent_stack.size() - 1] > count) {
			indent_stack.resize(indent_stack.size() - 1);
			pending_indents--;
		}
		// With levels 4 and 8 open, a line of width 6 removes the 8 and finds 4, which is an
		// error. Width 6 is then pushed so that following lines at 6 match it and do not repeat
		// the message.
		if ((indent_stack.is_empty() && count != 0) ||
				(!indent_stack.is_empty() && indent_stack[indent_stack.size() - 1] != count)) {
			queue_error_at("Unindent doesn't match the previous indentation level.", 1, column + 1);
			error_stack[error_stack.size() - 1].start_line = line;
			indent_stack.push_back(count);
		}
		return;
	}
}

Token VXScriptTokenizerText::check_conflict_marker(char32_t p_char, Token::Type p_type) {
	// The first character is behind us and the next one is the same.
	int run = 1;
	// run counts the consumed character too, hence the offset of run - 1. Seven or more in a row
	// become one marker token; a shorter run yields one two-character operator and leaves the
	// rest, so "====" is scanned as "==" twice.
	while (peek(run - 1) == p_char) {
		run++;
	}
	if (run >= 7) {
		for (int i = 1; i < run; i++) {
			advance_char();
		}
		return build_token(Token::TK_VCS_CONFLICT_MARKER);
	}
	advance_char();
	return build_token(p_type);
}

Token VXScriptTokenizerText::close_bracket(char32_t p_closing, char32_t p_opening) {
	if (!paren_stack.is_empty() && paren_stack[paren_stack.size() - 1] == p_opening) {
		paren_stack.resize(paren_stack.size() - 1);
		switch (p_closing) {
			case ')':
				return build_token(Token::TK_PARENTHESIS_CLOSE);
			case ']':
				return build_token(Token::TK_BRACKET_CLOSE);
			default:
				return build_token(Token::TK_BRACE_CLOSE);
		}
	}
	if (paren_stack.is_empty()) {
		return build_error_token(vformat("Closing \"%c\" doesn't have an opening counterpart.", p_closing));
	}
	// The unmatched opening is dropped along with the error, so after "([)" only the "(" is still
	// open.
	const char32_t innermost = paren_stack[paren_stack.size() - 1];
	paren_stack.resize(paren_stack.size() - 1);
	return build_error_token(vformat("Closing \"%c\" doesn't match the opening \"%c\".", p_closing, innermost));
}

Token VXScriptTokenizerText::scan_annotation() {
	if (is_unicode_identifier_start(peek())) {
		advance_char();
	} else {
		// The annotation token is still returned, and the error follows with the next scan.
		queue_error("Expected annotation identifier after \"@\".");
	}
	while (is_unicode_identifier_continue(peek())) {
		advance_char();
	}
	Token annotation = build_token(Token::TK_ANNOTATION);
	// The source starts at token_start, so the name keeps its "@".
	annotation.literal = StringName(annotation.source);
	last_token.literal = annotation.literal;
	return annotation;
}

// p_char is already consumed and next is still unread. Longer operators have to be tested before
// their shorter prefixes.
Token VXScriptTokenizerText::scan_operator(char32_t p_char) {
	const char32_t next = peek();
	const auto two = [this](Token::Type p_type) {
		advance_char();
		return build_token(p_type);
	};
	const auto three = [this](Token::Type p_type) {
		advance_char();
		advance_char();
		return build_token(p_type);
	};
	const bool next_is_quote = next == '"' || next == '\'';
	switch (p_char) {
		case '!':
			return next == '=' ? two(Token::TK_BANG_EQUAL) : build_token(Token::TK_BANG);
		case '"':
		case '\'':
			return scan_string();
		case '$':
			return build_token(Token::TK_DOLLAR);
		case '%':
			return next == '=' ? two(Token::TK_PERCENT_EQUAL) : build_token(Token::TK_PERCENT);
		case '&':
			if (next == '&') {
				return two(Token::TK_AMPERSAND_AMPERSAND);
			}
			if (next == '=') {
				return two(Token::TK_AMPERSAND_EQUAL);
			}
			if (next_is_quote) {
				// scan_string expects the opening quote just behind the reading position and takes
				// the prefix from token_start.
				advance_char();
				return scan_string();
			}
			return build_token(Token::TK_AMPERSAND);
		case '(':
			// paren_stack only serves the matching in close_bracket; opening a bracket does not
			// switch multiline_mode.
			paren_stack.push_back('(');
			return build_token(Token::TK_PARENTHESIS_OPEN);
		case ')':
			return close_bracket(')', '(');
		case '*':
			if (next == '=') {
				return two(Token::TK_STAR_EQUAL);
			}
			if (next == '*') {
				return peek(1) == '=' ? three(Token::TK_STAR_STAR_EQUAL) : two(Token::TK_STAR_STAR);
			}
			return build_token(Token::TK_STAR);
		case '+':
			if (next == '=') {
				return two(Token::TK_PLUS_EQUAL);
			}
			// The sign joins the number only where the previous token cannot come before a binary
			// operator; otherwise it is an operator of its own. A digit must follow directly, so
			// "+.5" is always a plus and then a number.
			if (is_digit(next) && !last_token.can_precede_binary_operator()) {
				return scan_number();
			}
			return build_token(Token::TK_PLUS);
		case ',':
			return build_token(Token::TK_COMMA);
		case '-':
			if (next == '=') {
				return two(Token::TK_MINUS_EQUAL);
			}
			if (is_digit(next) && !last_token.can_precede_binary_operator()) {
				return scan_number();
			}
			if (next == '>') {
				return two(Token::TK_FORWARD_ARROW);
			}
			return build_token(Token::TK_MINUS);
		case '.':
			// Tested before the digit, so that "1..2" gives 1, ".." and 2; scan_number likewise
			// leaves two periods in a row unread.
			if (next == '.') {
				return two(Token::TK_PERIOD_PERIOD);
			}
			if (is_digit(next)) {
				return scan_number();
			}
			return build_token(Token::TK_PERIOD);
		case '/':
			return next == '=' ? two(Token::TK_SLASH_EQUAL) : build_token(Token::TK_SLASH);
		case ':':
			return build_token(Token::TK_COLON);
		case ';':
			return build_token(Token::TK_SEMICOLON);
		case '<':
			if (next == '=') {
				return two(Token::TK_LESS_EQUAL);
			}
			if (next == '<') {
				return peek(1) == '=' ? three(Token::TK_LESS_LESS_EQUAL) : check_conflict_marker('<', Token::TK_LESS_LESS);
			}
			return build_token(Token::TK_LESS);
		case '=':
			return next == '=' ? check_conflict_marker('=', Token::TK_EQUAL_EQUAL) : build_token(Token::TK_EQUAL);
		case '>':
			if (next == '=') {
				return two(Token::TK_GREATER_EQUAL);
			}
			if (next == '>') {
				return peek(1) == '=' ? three(Token::TK_GREATER_GREATER_EQUAL) : check_conflict_marker('>', Token::TK_GREATER_GREATER);
			}
			return build_token(Token::TK_GREATER);
		case '?':
			return build_token(Token::TK_QUESTION_MARK);
		case '@':
			return scan_annotation();
		case '[':
			paren_stack.push_back('[');
			return build_token(Token::TK_BRACKET_OPEN);
		case ']':
			return close_bracket(']', '[');
		case '^':
			if (next == '=') {
				return two(Token::TK_CARET_EQUAL);
			}
			if (next_is_quote) {
				advance_char();
				return scan_string();
			}
			return build_token(Token::TK_CARET);
		case '`':
			return build_token(Token::TK_BACKTICK);
		case '{':
			paren_stack.push_back('{');
			return build_token(Token::TK_BRACE_OPEN);
		case '|':
			if (next == '|') {
				return two(Token::TK_PIPE_PIPE);
			}
			return next == '=' ? two(Token::TK_PIPE_EQUAL) : build_token(Token::TK_PIPE);
		case '}':
			return close_bracket('}', '{');
		case '~':
			return build_token(Token::TK_TILDE);
		default:
			if (is_foreign_white_space(p_char)) {
				return build_error_token(vformat("Invalid white space character U+%04X.", p_char));
			}
			return build_error_token(vformat("Invalid character \"%c\" (U+%04X).", p_char, p_char));
	}
}

Token VXScriptTokenizerText::scan() {
	// A loop rather than a new scan per backslash continuation, so that a file of nothing
	// but continued lines cannot exhaust the stack.
	for (;;) {
		// Errors queued while the last token was built go out before any more text is read.
		if (!error_stack.is_empty()) {
			Token error = error_stack[error_stack.size() - 1];
			error_stack.resize(error_stack.size() - 1);
			return error;
		}
		skip_blanks();
		if (pending_newline) {
			pending_newline = false;
			// In multiline mode the newline is dropped for good, not kept for later.
			if (!multiline_mode) {
				return last_newline;
			}
		}
		// Skipping blanks may have queued errors; going round again serves them before the next
		// token.
		if (!error_stack.is_empty()) {
			continue;
		}

		token_start = current_char;
		start_line = line;
		start_column = column;
		leftmost_column = column;
		rightmost_column = column;

		// One indent or dedent per call, its span starting at column 1. At the end of "if a:\n\tb"
		// the calls after "b" give the newline, a dedent and then the end token.
		if (pending_indents != 0) {
			start_column = 1;
			leftmost_column = 1;
			step_back_to_line_start();
			if (pending_indents > 0) {
				pending_indents--;
				return build_token(Token::TK_INDENT);
			}
			pending_indents++;
			Token dedent = build_token(Token::TK_DEDENT);
			// Widened by one column, so that a dedent to column 1 spans 1 to 2 rather than
			// nothing. last_token is set again because build_token stored it before the change.
			dedent.end_column++;
			dedent.rightmost_column++;
			last_token = dedent;
			return dedent;
		}

		if (is_at_end()) {
			return build_token(Token::TK_EOF);
		}

		const char32_t c = advance_char();
		if (c == '\\') {
			if (peek() == '\r') {
				if (peek(1) != '\n') {
					return build_error_token("Unexpected carriage return character.");
				}
				advance_char();
			}
			if (peek() != '\n') {
				return build_error_token("Expected new line after \"\\\".");
			}
			advance_char();
			line++;
			column = 1;
			leftmost_column = 1;
			// Must be set before check_indent, which then skips the blanks without touching the
			// levels.
			line_continuation = true;
			// Earlier levels were all served above, so a count other than 0 means that the line
			// feed just read ended the text and closed the levels.
			if (pending_indents == 0) {
				check_indent();
			}
			// Recorded after check_indent, which may have passed blank or comment lines, so this
			// is the line where reading resumes.
			continuation_lines.push_back(line);
			continue;
		}
		// The first code point of a real token ends the continuation, so the next line end makes a
		// newline again.
		line_continuation = false;

		if (is_digit(c)) {
			return scan_number();
		}
		// Has to come before the word test, since "r" also starts an identifier.
		if (c == 'r' && (peek() == '"' || peek() == '\'')) {
			advance_char();
			return scan_string();
		}
		if (c < 0x80 ? (is_ascii_alphabet_char(c) || c == '_') : is_unicode_identifier_start(c)) {
			return scan_word();
		}
		return scan_operator(c);
	}
}
