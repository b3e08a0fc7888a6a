#pragma once
// JSON: reads JSON text into Variants and writes Variants back as JSON text, and converts
// any Variant to and from a JSON-safe form (only Dictionary, untyped Array, String, numbers,
// bool and null) so that values of every type survive a trip through JSON text.
//
// The reader is a hand-written tokenizer and recursive-descent parser over the code points of
// a String. It never reads past the text's terminating NUL and bounds its recursion with a
// nesting limit, so hostile text ends in an error message, never in a crash. Every number is
// read as a 64-bit float, as JSON has only one number type. Failures are returned with the
// message and the line (counted from 0) kept in the object, not printed.
//
// The writer walks the value recursively, bounded by the same nesting limit, and keeps the
// containers on the current path in a list so that a container that holds itself is written
// as a marker string instead of recursing forever.
//
// JSON is a resource, so that ".json" files load as one and a scene or resource that embeds
// a JSON object stores its data (the "data" property). Setting the data drops the kept text,
// which a saver would otherwise write in place of the new data.
//
// Threads: a JSON object belongs to one thread at a time; the static operations keep no state.

#include "core/io/resource.h"
#include "core/variant/variant.h"

class JSON : public Resource {
	VXCLASS(JSON, Resource);

public:
	// The nesting limit of the reader, the writer and the native conversions.
	static constexpr int32_t MAX_RECURSION_DEPTH = 1024;

	enum TokenType {
		TK_CURLY_BRACKET_OPEN,
		TK_CURLY_BRACKET_CLOSE,
		TK_BRACKET_OPEN,
		TK_BRACKET_CLOSE,
		TK_IDENTIFIER,
		TK_STRING,
		TK_NUMBER,
		TK_COLON,
		TK_COMMA,
		TK_EOF,
		TK_MAX
	};

	struct Token {
		TokenType type = TK_EOF;
		Variant value; // The text of strings, the number of numbers.
		// Where an identifier's letters sit in the text: its String is only made for the
		// error message of a word that is no literal.
		int32_t word_start = 0;
		int32_t word_length = 0;
	};

	// The text of one stringify as it grows (json_stringify.cpp).
	struct StringifyBuffer;

private:
	String text; // The source of the last parse asked to keep it.
	Variant data;
	String err_str;
	int32_t err_line = 0;

	static const char *tk_name[TK_MAX];

	// The position, line and scratch buffers of one parse (json_parse.cpp).
	struct ParseState;

	static Error _get_token(ParseState &r_state, Token &r_token);
	static Error _read_string(ParseState &r_state, Token &r_token);
	static Error _parse_value(ParseState &r_state, Variant &r_value, Token &r_token, int32_t p_depth);
	static Error _parse_array(ParseState &r_state, Array &r_array, int32_t p_depth);
	static Error _parse_object(ParseState &r_state, Dictionary &r_object, int32_t p_depth);
	static Error _parse_string(const String &p_json, Variant &r_ret, String &r_err_str, int32_t &r_err_line);
	static void _stringify(StringifyBuffer &r_out, const Variant &p_var, const String &p_indent, int32_t p_cur_indent, bool p_sort_keys, bool p_full_precision);
	static void _stringify_array(StringifyBuffer &r_out, const Array &p_array, const String &p_indent, int32_t p_cur_indent, bool p_sort_keys, bool p_full_precision);
	static void _stringify_dictionary(StringifyBuffer &r_out, const Dictionary &p_dict, const String &p_indent, int32_t p_cur_indent, bool p_sort_keys, bool p_full_precision);

	static Variant _from_native(const Variant &p_variant, bool p_full_objects, int32_t p_depth);
	static Variant _from_native_object(const Variant &p_variant, bool p_full_objects, int32_t p_depth);
	static Variant _to_native(const Variant &p_json, bool p_allow_objects, int32_t p_depth);
	static Variant _to_native_object(const Dictionary &p_dict, const String &p_class, bool p_allow_objects, int32_t p_depth);

protected:
	static void _bind_methods();

public:
	// Parses the text into the data; p_keep_text stores the text (also when the parse fails).
	// OK, ERR_PARSE_ERROR, or ERR_OUT_OF_MEMORY for nesting beyond the limit.
	Error parse(const String &p_json_text, bool p_keep_text = false);
	// The parsed value, or NIL with the failure reported.
	static Variant parse_string(const String &p_json_text);
	// p_indent empty writes everything on one line; p_full_precision writes 17 significant
	// digits instead of 14.
	static String stringify(const Variant &p_var, const String &p_indent = "", bool p_sort_keys = true, bool p_full_precision = false);

	Variant get_data() const { return data; }
	// Also forgets the kept text, which no longer describes the data.
	void set_data(const Variant &p_data);
	String get_parsed_text() const { return text; }
	int32_t get_error_line() const { return err_line; }
	String get_error_message() const { return err_str; }

	// Any value in a form built only of what JSON text can hold; objects only with
	// p_full_objects.
	static Variant from_native(const Variant &p_variant, bool p_full_objects = false);
	// The value that from_native made the JSON-safe form from; objects only with
	// p_allow_objects.
	static Variant to_native(const Variant &p_json, bool p_allow_objects = false);
};
