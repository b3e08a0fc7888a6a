#pragma once
// The script language's tokens and its two tokenizers' common face.
//
// A parse pulls `Token` records from a `VXScriptTokenizer` one `scan` at a time and never
// asks where they came from: `VXScriptTokenizerText` scans source text, and
// `VXScriptTokenizerBuffer` (vxscript_tokenizer_buffer.h) serves the token stream stored in
// a compiled script. Both end every stream the same way (a final newline, one dedent per
// open indentation level, then end-of-file forever) and report problems as error tokens in
// the stream, so that the parser has one error path and scanning never stops.
//
// The numeric values of Token::Type are written into compiled scripts: they are a file
// format, and a new kind may only be added before TK_MAX.
//
// The text tokenizer works in place over the source's code points, with at most two code
// points of look-ahead; its state is only touched by the one thread that parses.

#include "core/templates/local_vector.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

class VXScriptTokenizer {
public:
	struct Token {
		enum Type : int32_t {
			TK_EMPTY,
			// Basic
			TK_ANNOTATION,
			TK_IDENTIFIER,
			TK_LITERAL,
			// Comparison
			TK_LESS,
			TK_LESS_EQUAL,
			TK_GREATER,
			TK_GREATER_EQUAL,
			TK_EQUAL_EQUAL,
			TK_BANG_EQUAL,
			// Logical
			TK_AND,
			TK_OR,
			TK_NOT,
			TK_AMPERSAND_AMPERSAND,
			TK_PIPE_PIPE,
			TK_BANG,
			// Bitwise
			TK_AMPERSAND,
			TK_PIPE,
			TK_TILDE,
			TK_CARET,
			TK_LESS_LESS,
			TK_GREATER_GREATER,
			// Arithmetic
			TK_PLUS,
			TK_MINUS,
			TK_STAR,
			TK_STAR_STAR,
			TK_SLASH,
			TK_PERCENT,
			// Assignment
			TK_EQUAL,
			TK_PLUS_EQUAL,
			TK_MINUS_EQUAL,
			TK_STAR_EQUAL,
			TK_STAR_STAR_EQUAL,
			TK_SLASH_EQUAL,
			TK_PERCENT_EQUAL,
			TK_LESS_LESS_EQUAL,
			TK_GREATER_GREATER_EQUAL,
			TK_AMPERSAND_EQUAL,
			TK_PIPE_EQUAL,
			TK_CARET_EQUAL,
			// Control flow
			TK_IF,
			TK_ELIF,
			TK_ELSE,
			TK_FOR,
			TK_WHILE,
			TK_BREAK,
			TK_CONTINUE,
			TK_PASS,
			TK_RETURN,
			TK_MATCH,
			TK_WHEN,
			// Keywords
			TK_AS,
			TK_ASSERT,
			TK_AWAIT,
			TK_BREAKPOINT,
			TK_CLASS,
			TK_CLASS_NAME,
			TK_CONST,
			TK_ENUM,
			TK_EXTENDS,
			TK_FUNC,
			TK_IN,
			TK_IS,
			TK_NAMESPACE,
			TK_PRELOAD,
			TK_SELF,
			TK_SIGNAL,
			TK_STATIC,
			TK_SUPER,
			TK_TRAIT,
			TK_VAR,
			TK_VOID,
			TK_YIELD,
			// Punctuation
			TK_BRACKET_OPEN,
			TK_BRACKET_CLOSE,
			TK_BRACE_OPEN,
			TK_BRACE_CLOSE,
			TK_PARENTHESIS_OPEN,
			TK_PARENTHESIS_CLOSE,
			TK_COMMA,
			TK_SEMICOLON,
			TK_PERIOD,
			TK_PERIOD_PERIOD,
			TK_COLON,
			TK_DOLLAR,
			TK_FORWARD_ARROW,
			TK_UNDERSCORE,
			// Whitespace
			TK_NEWLINE,
			TK_INDENT,
			TK_DEDENT,
			// Constants
			TK_CONST_PI,
			TK_CONST_TAU,
			TK_CONST_INF,
			TK_CONST_NAN,
			// Special
			TK_VCS_CONFLICT_MARKER,
			TK_BACKTICK,
			TK_QUESTION_MARK,
			// Errors
			TK_ERROR,
			// End of file
			TK_EOF,
			TK_MAX
		};

		// Where an editing cursor lies relative to the token (text tokenizer with a cursor only).
		enum CursorPlace : int32_t {
			CURSOR_NONE,
			CURSOR_BEGINNING,
			CURSOR_MIDDLE,
			CURSOR_END,
		};

		Type type = TK_EMPTY;
		Variant literal; // The value, the message of an error, or the word as written.
		int32_t start_line = 0;
		int32_t end_line = 0; // Differs from start_line only for strings spanning lines.
		int32_t start_column = 0;
		int32_t end_column = 0;		 // Just past the last character.
		int32_t leftmost_column = 0; // 1 when the token spans lines.
		int32_t rightmost_column = 0;
		int32_t cursor_position = -1; // Cursor offset from start_column, when it is in the token.
		CursorPlace cursor_place = CURSOR_NONE;
		String source; // The text the token was scanned from; empty from compiled scripts.

		// The kind's display name, a static string; "<error>" (reported) out of the enum.
		const char *get_name() const;
		// The token as parser messages quote it.
		String describe() const;
		// Kinds the parser accepts where it expects a name.
		bool is_identifier() const;
		// Kinds that may name a member after "." or a node in a node path.
		bool is_node_name() const;
		// Kinds after which "+" or "-" is a binary operator rather than a number's sign.
		bool can_precede_binary_operator() const;

		Token() = default;
		explicit Token(Type p_type) :
			type(p_type) {}
	};

	// The display name of a kind, without the range report of Token::get_name.
	static const char *get_token_name(Token::Type p_type);

	virtual int get_cursor_line() const = 0;
	virtual int get_cursor_column() const = 0;
	virtual void set_cursor_position(int p_line, int p_column) = 0;
	// Set by the parser while inside brackets: line ends then make no newline or indentation.
	virtual void set_multiline_mode(bool p_state) = 0;
	virtual bool is_past_cursor() const = 0;
	// Save and restore the indentation levels around a block that opens inside an expression.
	virtual void push_expression_indented_block() = 0;
	virtual void pop_expression_indented_block() = 0;
	virtual bool is_text() = 0;
	virtual Token scan() = 0;

	virtual ~VXScriptTokenizer() {}
};

// The tokenizer of script source text. Errors found while deciding the current token come
// back as that scan's error token; errors found on the side (indentation, stray carriage
// returns, bad escapes in a literal that still has a value) wait on a stack and come out of
// the next scans, newest first.
class VXScriptTokenizerText : public VXScriptTokenizer {
	String source_text;
	const char32_t *source_start = nullptr;
	const char32_t *current_char = nullptr;
	int line = -1;
	int column = -1;
	int cursor_line = -1;
	int cursor_column = -1;
	int tab_size = 4;

	// The token being scanned.
	const char32_t *token_start = nullptr;
	int start_line = 0;
	int start_column = 0;
	int leftmost_column = 0;
	int rightmost_column = 0;

	bool line_continuation = false; // This line was reached through a backslash.
	bool multiline_mode = false;
	LocalVector<Token> error_stack; // Served from the back.
	bool pending_newline = false;
	Token last_token;
	Token last_newline;
	int pending_indents = 0; // Positive: indents to serve; negative: dedents.
	LocalVector<int> indent_stack;
	LocalVector<LocalVector<int>> indent_stack_stack;
	LocalVector<char32_t> paren_stack;
	char32_t indent_char = 0; // Space or tab, once the file first indents.
	int position = 0;
	int length = 0;
	Vector<int> continuation_lines;

	char32_t peek(int p_offset = 0) const;
	bool is_at_end() const { return position >= length; }
	char32_t advance_char();
	void step_back_to_line_start();

	Token build_token(Token::Type p_type);
	Token build_literal_token(const Variant &p_literal);
	Token build_identifier_token(); // Its literal is the interned source.
	Token build_error_token(const String &p_message);
	void queue_error(const String &p_message);
	void queue_error_at(const String &p_message, int p_start_column, int p_end_column);
	void start_new_line(bool p_make_token);
	void fill_cursor_fields(Token &r_token) const;

	void skip_blanks();
	void check_indent();
	String _get_indent_char_name(char32_t p_char);
	Token check_conflict_marker(char32_t p_char, Token::Type p_type);
	Token close_bracket(char32_t p_closing, char32_t p_opening);
	Token scan_annotation();
	Token scan_word();
	Token scan_number();
	Token scan_string();
	Token scan_operator(char32_t p_char);

public:
	// Takes the text to scan; once, on a fresh tokenizer.
	void set_source_code(const String &p_source_code);
	// The lines on which code resumed after each backslash continuation.
	const Vector<int> &get_continuation_lines() const { return continuation_lines; }

	int get_cursor_line() const override { return cursor_line; }
	int get_cursor_column() const override { return cursor_column; }
	void set_cursor_position(int p_line, int p_column) override;
	void set_multiline_mode(bool p_state) override { multiline_mode = p_state; }
	bool is_past_cursor() const override;
	void push_expression_indented_block() override;
	void pop_expression_indented_block() override;
	bool is_text() override { return true; }
	Token scan() override;
};

namespace vxscript_tokenizer_internal {

// The keyword, literal word or underscore kind of a scanned word, TK_IDENTIFIER for any
// other word. Only ASCII words of 2 to 10 code points (and "_") are looked up.
VXScriptTokenizer::Token::Type find_keyword(const char32_t *p_word, int p_length);

// Bidirectional formatting characters that could make a string read differently than it is.
constexpr bool is_invisible_direction_control(char32_t p_char) {
	return p_char == 0x200E || p_char == 0x200F || (p_char >= 0x202A && p_char <= 0x202E) ||
			(p_char >= 0x2066 && p_char <= 0x2069);
}

} // namespace vxscript_tokenizer_internal
