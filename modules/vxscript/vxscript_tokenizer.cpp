// Token kinds: their display names, the predicates the parser asks of them, and the keyword
// spellings.
//
// Keywords are found in a table of spellings: a word is looked up only when it is 2 to 10
// ASCII code points long, so long or non-ASCII words cost one comparison of the length, and
// a candidate is compared in full only when its first letter and length match. The table is
// small enough that this pass beats building any index at start.

#include "modules/vxscript/vxscript_tokenizer.h"

#include "core/variant/vformat.h"

namespace {

using Token = VXScriptTokenizer::Token;

const char *const token_names[] = {
	"Empty", // TK_EMPTY
	// Basic
	"Annotation", // TK_ANNOTATION
	"Identifier", // TK_IDENTIFIER
	"Literal",	  // TK_LITERAL
	// Comparison
	"<",  // TK_LESS
	"<=", // TK_LESS_EQUAL
	">",  // TK_GREATER
	">=", // TK_GREATER_EQUAL
	"==", // TK_EQUAL_EQUAL
	"!=", // TK_BANG_EQUAL
	// Logical
	"and", // TK_AND
	"or",  // TK_OR
	"not", // TK_NOT
	"&&",  // TK_AMPERSAND_AMPERSAND
	"||",  // TK_PIPE_PIPE
	"!",   // TK_BANG
	// Bitwise
	"&",  // TK_AMPERSAND
	"|",  // TK_PIPE
	"~",  // TK_TILDE
	"^",  // TK_CARET
	"<<", // TK_LESS_LESS
	">>", // TK_GREATER_GREATER
	// Arithmetic
	"+",  // TK_PLUS
	"-",  // TK_MINUS
	"*",  // TK_STAR
	"**", // TK_STAR_STAR
	"/",  // TK_SLASH
	"%",  // TK_PERCENT
	// Assignment
	"=",   // TK_EQUAL
	"+=",  // TK_PLUS_EQUAL
	"-=",  // TK_MINUS_EQUAL
	"*=",  // TK_STAR_EQUAL
	"**=", // TK_STAR_STAR_EQUAL
	"/=",  // TK_SLASH_EQUAL
	"%=",  // TK_PERCENT_EQUAL
	"<<=", // TK_LESS_LESS_EQUAL
	">>=", // TK_GREATER_GREATER_EQUAL
	"&=",  // TK_AMPERSAND_EQUAL
	"|=",  // TK_PIPE_EQUAL
	"^=",  // TK_CARET_EQUAL
	// Control flow
	"if",		// TK_IF
	"elif",		// TK_ELIF
	"else",		// TK_ELSE
	"for",		// TK_FOR
	"while",	// TK_WHILE
	"break",	// TK_BREAK
	"continue", // TK_CONTINUE
	"pass",		// TK_PASS
	"return",	// TK_RETURN
	"match",	// TK_MATCH
	"when",		// TK_WHEN
	// Keywords
	"as",		  // TK_AS
	"assert",	  // TK_ASSERT
	"await",	  // TK_AWAIT
	"breakpoint", // TK_BREAKPOINT
	"class",	  // TK_CLASS
	"class_name", // TK_CLASS_NAME
	"const",	  // TK_CONST
	"enum",		  // TK_ENUM
	"extends",	  // TK_EXTENDS
	"func",		  // TK_FUNC
	"in",		  // TK_IN
	"is",		  // TK_IS
	"namespace",  // TK_NAMESPACE
	"preload",	  // TK_PRELOAD
	"self",		  // TK_SELF
	"signal",	  // TK_SIGNAL
	"static",	  // TK_STATIC
	"super",	  // TK_SUPER
	"trait",	  // TK_TRAIT
	"var",		  // TK_VAR
	"void",		  // TK_VOID
	"yield",	  // TK_YIELD
	// Punctuation
	"[",  // TK_BRACKET_OPEN
	"]",  // TK_BRACKET_CLOSE
	"{",  // TK_BRACE_OPEN
	"}",  // TK_BRACE_CLOSE
	"(",  // TK_PARENTHESIS_OPEN
	")",  // TK_PARENTHESIS_CLOSE
	",",  // TK_COMMA
	";",  // TK_SEMICOLON
	".",  // TK_PERIOD
	"..", // TK_PERIOD_PERIOD
	":",  // TK_COLON
	"$",  // TK_DOLLAR
	"->", // TK_FORWARD_ARROW
	"_",  // TK_UNDERSCORE
	// Whitespace
	"Newline", // TK_NEWLINE
	"Indent",  // TK_INDENT
	"Dedent",  // TK_DEDENT
	// Constants
	"PI",  // TK_CONST_PI
	"TAU", // TK_CONST_TAU
	"INF", // TK_CONST_INF
	"NaN", // TK_CONST_NAN
	// Special
	"VCS conflict marker", // TK_VCS_CONFLICT_MARKER
	"`",				   // TK_BACKTICK
	"?",				   // TK_QUESTION_MARK
	// Errors
	"Error", // TK_ERROR
	// End of file
	"End of file", // TK_EOF
};
static_assert(sizeof(token_names) / sizeof(token_names[0]) == size_t(Token::TK_MAX), "One display name per token kind.");

struct KeywordSpelling {
	const char *text;
	int length;
	Token::Type type;
};

// The reserved words, and the three literal words as TK_LITERAL.
const KeywordSpelling keyword_spellings[] = {
	{ "as", 2, Token::TK_AS },
	{ "if", 2, Token::TK_IF },
	{ "in", 2, Token::TK_IN },
	{ "is", 2, Token::TK_IS },
	{ "or", 2, Token::TK_OR },
	{ "PI", 2, Token::TK_CONST_PI },
	{ "and", 3, Token::TK_AND },
	{ "for", 3, Token::TK_FOR },
	{ "not", 3, Token::TK_NOT },
	{ "var", 3, Token::TK_VAR },
	{ "INF", 3, Token::TK_CONST_INF },
	{ "NAN", 3, Token::TK_CONST_NAN },
	{ "TAU", 3, Token::TK_CONST_TAU },
	{ "elif", 4, Token::TK_ELIF },
	{ "else", 4, Token::TK_ELSE },
	{ "enum", 4, Token::TK_ENUM },
	{ "func", 4, Token::TK_FUNC },
	{ "pass", 4, Token::TK_PASS },
	{ "self", 4, Token::TK_SELF },
	{ "void", 4, Token::TK_VOID },
	{ "when", 4, Token::TK_WHEN },
	{ "null", 4, Token::TK_LITERAL },
	{ "true", 4, Token::TK_LITERAL },
	{ "await", 5, Token::TK_AWAIT },
	{ "break", 5, Token::TK_BREAK },
	{ "class", 5, Token::TK_CLASS },
	{ "const", 5, Token::TK_CONST },
	{ "match", 5, Token::TK_MATCH },
	{ "super", 5, Token::TK_SUPER },
	{ "trait", 5, Token::TK_TRAIT },
	{ "while", 5, Token::TK_WHILE },
	{ "yield", 5, Token::TK_YIELD },
	{ "false", 5, Token::TK_LITERAL },
	{ "assert", 6, Token::TK_ASSERT },
	{ "return", 6, Token::TK_RETURN },
	{ "signal", 6, Token::TK_SIGNAL },
	{ "static", 6, Token::TK_STATIC },
	{ "extends", 7, Token::TK_EXTENDS },
	{ "preload", 7, Token::TK_PRELOAD },
	{ "continue", 8, Token::TK_CONTINUE },
	{ "namespace", 9, Token::TK_NAMESPACE },
	{ "breakpoint", 10, Token::TK_BREAKPOINT },
	{ "class_name", 10, Token::TK_CLASS_NAME },
};

constexpr int KEYWORD_MIN_LENGTH = 2;
constexpr int KEYWORD_MAX_LENGTH = 10;

bool spelling_matches(const KeywordSpelling &p_spelling, const char32_t *p_word, int p_length) {
	if (p_spelling.length != p_length) {
		return false;
	}
	for (int i = 0; i < p_length; i++) {
		if (char32_t(uint8_t(p_spelling.text[i])) != p_word[i]) {
			return false;
		}
	}
	return true;
}

} // namespace

const char *VXScriptTokenizer::get_token_name(Token::Type p_type) {
	if (p_type < 0 || p_type >= Token::TK_MAX) {
		return "<error>";
	}
	return token_names[p_type];
}

const char *VXScriptTokenizer::Token::get_name() const {
	ERR_FAIL_INDEX_V_MSG(type, TK_MAX, "<error>", "Using token type out of the enum.");
	return token_names[type];
}

String VXScriptTokenizer::Token::describe() const {
	if (type == TK_IDENTIFIER) {
		return vformat("identifier \"%s\"", source);
	}
	return vformat("\"%s\"", get_name());
}

bool VXScriptTokenizer::Token::is_identifier() const {
	switch (type) {
		case TK_IDENTIFIER:
		case TK_MATCH:
		case TK_WHEN:
		case TK_CONST_PI:
		case TK_CONST_TAU:
		case TK_CONST_INF:
		case TK_CONST_NAN:
			return true;
		default:
			return false;
	}
}

bool VXScriptTokenizer::Token::is_node_name() const {
	if (type >= TK_IF && type <= TK_YIELD) {
		return true;
	}
	switch (type) {
		case TK_IDENTIFIER:
		case TK_AND:
		case TK_OR:
		case TK_NOT:
		case TK_UNDERSCORE:
		case TK_CONST_PI:
		case TK_CONST_TAU:
		case TK_CONST_INF:
		case TK_CONST_NAN:
			return true;
		default:
			return false;
	}
}

bool VXScriptTokenizer::Token::can_precede_binary_operator() const {
	switch (type) {
		case TK_IDENTIFIER:
		case TK_LITERAL:
		case TK_SELF:
		case TK_BRACKET_CLOSE:
		case TK_BRACE_CLOSE:
		case TK_PARENTHESIS_CLOSE:
		case TK_CONST_PI:
		case TK_CONST_TAU:
		case TK_CONST_INF:
		case TK_CONST_NAN:
			return true;
		default:
			return false;
	}
}

VXScriptTokenizer::Token::Type vxscript_tokenizer_internal::find_keyword(const char32_t *p_word, int p_length) {
	if (p_length == 1 && p_word[0] == '_') {
		return Token::TK_UNDERSCORE;
	}
	if (p_length < KEYWORD_MIN_LENGTH || p_length > KEYWORD_MAX_LENGTH) {
		return Token::TK_IDENTIFIER;
	}
	for (int i = 0; i < p_length; i++) {
		if (p_word[i] >= 0x80) {
			return Token::TK_IDENTIFIER;
		}
	}
	for (const KeywordSpelling &spelling : keyword_spellings) {
		if (char32_t(uint8_t(spelling.text[0])) == p_word[0] && spelling_matches(spelling, p_word, p_length)) {
			return spelling.type;
		}
	}
	return Token::TK_IDENTIFIER;
}
