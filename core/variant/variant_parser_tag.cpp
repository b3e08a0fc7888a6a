// Sections of text files: "[tag field=value ...]" headers and "key = value" assignments with
// ";" comments between them. Structured tags (scenes, resources) carry typed fields; simple
// tags (project, configuration, import and remap files) are a raw name. A reader calls
// parse_tag_assign_eof until ERR_FILE_EOF; the stream's pushed-back character hands a "[" or
// a quote over to the tokenizer.

#include "core/variant/variant_parser.h"

#include "core/os/error_macros.h"
#include "core/variant/vformat.h"

// Expects r_token to hold the "[" already read and stops just past the closing "]". In "[a.b c=1]"
// the name starts as "a", the "." and "b" extend it to "a.b", and "c", which follows no separator,
// ends the name and becomes the first field.
Error VariantParser::_parse_tag(Token &r_token, Stream *p_stream, int32_t &r_line, String &r_err_str, Tag &r_tag, ResourceParser *p_res_parser, bool p_simple_tag) {
	r_tag.fields.clear();

	if (r_token.type != TK_BRACKET_OPEN) {
		r_err_str = "Expected '['";
		return ERR_PARSE_ERROR;
	}

	if (p_simple_tag) {
		r_tag.name = String();
		String text;
		char32_t previous = 0;
		while (true) {
			const char32_t c = p_stream->get_char();
			if (p_stream->is_eof()) {
				r_err_str = "Unexpected EOF while parsing simple tag";
				return ERR_PARSE_ERROR;
			}
			// A backslash before the "]" keeps the tag open and stays in the name: "[a\]b]" gives
			// "a\]b".
			if (c == ']' && previous != '\\') {
				break;
			}
			if (c != 0) {
				text += c;
			}
			previous = c;
		}
		r_tag.name = text.strip_edges();
		return OK;
	}

	get_token(p_stream, r_token, r_line, r_err_str);
	if (r_token.type != TK_IDENTIFIER) {
		r_err_str = "Expected identifier (tag name)";
		return ERR_PARSE_ERROR;
	}
	r_tag.name = r_token.value;
	bool parsing_tag = true;

	while (true) {
		if (p_stream->is_eof()) {
			r_err_str = vformat("Unexpected EOF while parsing tag '%s'", r_tag.name);
			// Differs from ERR_FILE_EOF, so a caller looping to the end can tell a tag cut short
			// from text that ended between items.
			return ERR_FILE_CORRUPT;
		}
		get_token(p_stream, r_token, r_line, r_err_str);
		if (r_token.type == TK_BRACKET_CLOSE) {
			break;
		}
		if (parsing_tag && r_token.type == TK_PERIOD) {
			r_tag.name += ".";
			get_token(p_stream, r_token, r_line, r_err_str);
		} else if (parsing_tag && r_token.type == TK_COLON) {
			r_tag.name += ":";
			get_token(p_stream, r_token, r_line, r_err_str);
		} else {
			// Nothing sets this again within the tag, so a later "." or ":" in place of a field
			// name fails the identifier test below.
			parsing_tag = false;
		}
		if (r_token.type != TK_IDENTIFIER) {
			r_err_str = "Expected identifier";
			return ERR_PARSE_ERROR;
		}
		const String id = r_token.value;
		if (parsing_tag) {
			r_tag.name += id;
			continue;
		}
		get_token(p_stream, r_token, r_line, r_err_str);
		if (r_token.type != TK_EQUAL) {
			r_err_str = "Expected '=' after identifier";
			return ERR_PARSE_ERROR;
		}
		get_token(p_stream, r_token, r_line, r_err_str);
		Variant value;
		const Error err = parse_value(r_token, value, p_stream, r_line, r_err_str, p_res_parser);
		if (err) {
			return err;
		}
		// A field written twice keeps its last value.
		r_tag.fields[id] = value;
	}
	return OK;
}

Error VariantParser::parse_tag(Stream *p_stream, int32_t &r_line, String &r_err_str, Tag &r_tag, ResourceParser *p_res_parser, bool p_simple_tag) {
	Token token;
	get_token(p_stream, token, r_line, r_err_str);
	if (token.type == TK_EOF) {
		return ERR_FILE_EOF;
	}
	if (token.type != TK_BRACKET_OPEN) {
		r_err_str = "Expected '['";
		return ERR_PARSE_ERROR;
	}
	return _parse_tag(token, p_stream, r_line, r_err_str, r_tag, p_res_parser, p_simple_tag);
}

// Each successful call yields one item, a tag or an assignment. r_assign is emptied first, so a
// tag leaves it empty while an assignment puts its key there.
Error VariantParser::parse_tag_assign_eof(Stream *p_stream, int32_t &r_line, String &r_err_str, Tag &r_tag, String &r_assign, Variant &r_value, ResourceParser *p_res_parser, bool p_simple_tag) {
	r_assign = String();
	String what;
	while (true) {
		char32_t c;
		// The previous value may have handed back the character that ended it: after "a=5" the
		// newline waits in saved, and r_line would miss it if the stream were read first.
		if (p_stream->saved) {
			c = p_stream->saved;
			p_stream->saved = 0;
		} else {
			c = p_stream->get_char();
		}
		if (p_stream->is_eof()) {
			return ERR_FILE_EOF;
		}
		if (c == ';') {
			while (true) {
				const char32_t ch = p_stream->get_char();
				if (p_stream->is_eof()) {
					return ERR_FILE_EOF;
				}
				if (ch == '\n') {
					r_line++;
					break;
				}
			}
			continue;
		}
		// Once key text has been gathered, "[" belongs to the key: "a[0]=1" assigns to "a[0]".
		if (c == '[' && what.is_empty()) {
			p_stream->saved = '[';
			Token token;
			get_token(p_stream, token, r_line, r_err_str);
			return _parse_tag(token, p_stream, r_line, r_err_str, r_tag, p_res_parser, p_simple_tag);
		}
		// Blanks are dropped inside a bare key too, so "my key=1" assigns to "mykey"; a quoted key
		// keeps them.
		if (c <= 32) {
			if (c == '\n') {
				r_line++;
			}
			continue;
		}
		if (c == '"') {
			p_stream->saved = '"';
			Token token;
			const Error err = get_token(p_stream, token, r_line, r_err_str);
			if (err) {
				return err;
			}
			if (token.type != TK_STRING) {
				r_err_str = "Error reading quoted string";
				return ERR_INVALID_DATA;
			}
			// Replaces whatever was gathered before the quote.
			what = token.value;
			continue;
		}
		if (c == '=') {
			r_assign = what;
			Token token;
			get_token(p_stream, token, r_line, r_err_str);
			return parse_value(token, r_value, p_stream, r_line, r_err_str, p_res_parser);
		}
		what += c;
	}
}
