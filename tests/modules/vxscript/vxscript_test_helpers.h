#pragma once
// Shared by the tokenizer tests: running a tokenizer to its end, and tokens as plain text so
// that GoogleTest prints a whole stream when it differs.

#include "modules/vxscript/vxscript_tokenizer.h"

#include "tests/test_host/text_helpers.h"

#include <string>
#include <vector>

using VXToken = VXScriptTokenizer::Token;

// Text written as code points, for the cases that hold non-ASCII or control characters.
inline String str32(const char32_t *p_text) {
	int64_t length = 0;
	while (p_text[length] != 0) {
		length++;
	}
	String out;
	out.copy_from_char32_range(p_text, length);
	return out;
}

// Every token up to and including the first end-of-file (bounded, should a tokenizer loop).
inline std::vector<VXToken> scan_all(VXScriptTokenizer &r_tokenizer) {
	std::vector<VXToken> tokens;
	for (int i = 0; i < 100000; i++) {
		tokens.push_back(r_tokenizer.scan());
		if (tokens.back().type == VXToken::TK_EOF) {
			break;
		}
	}
	return tokens;
}

inline std::vector<VXToken> scan_text(const String &p_source) {
	VXScriptTokenizerText tokenizer;
	tokenizer.set_source_code(p_source);
	return scan_all(tokenizer);
}

// A token as "Name" or "Name(literal)", the literal shown for kinds whose value matters.
inline std::string token_text(const VXToken &p_token) {
	std::string out = p_token.get_name();
	switch (p_token.type) {
		case VXToken::TK_IDENTIFIER:
		case VXToken::TK_ANNOTATION:
		case VXToken::TK_ERROR:
			out += "(" + text(p_token.literal) + ")";
			break;
		case VXToken::TK_LITERAL:
			out += "(" + text(Variant::get_type_name(p_token.literal.get_type())) + " " + text(p_token.literal) + ")";
			break;
		default:
			break;
	}
	return out;
}

inline std::vector<std::string> token_texts(const std::vector<VXToken> &p_tokens) {
	std::vector<std::string> out;
	for (const VXToken &token : p_tokens) {
		out.push_back(token_text(token));
	}
	return out;
}

inline std::vector<std::string> scan_texts(const String &p_source) {
	return token_texts(scan_text(p_source));
}
