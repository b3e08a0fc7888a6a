#pragma once
// The text value syntax: the reader (streams, tokenizer, values, section tags and key = value
// assignments) and the writer of every Variant in the form that text scenes, resources,
// configuration files and `str_to_var`/`var_to_str` use.
//
// Everything is static and keeps no state between calls: a reading lives in its stream and in
// the caller's line counter, which is what lets loaders on worker threads parse side by side.
// Streams read ahead in blocks so that per-character reading is an array access.
//
// The resource layer sits above this one, so the resource callbacks hand back a Variant, and
// Resource("path") without a callback loads through a slot that the resource layer fills.
// Only the readers of the game's own resource files ask for that load (`load_resource_paths`):
// text from elsewhere (a save file, a configuration file) names paths that stay unloaded, so
// it can neither load resources nor attach scripts. Text that comes from scripts must not
// create objects either: `allow_objects` in the parse options refuses the Object(...) and
// resource forms there.
//
// Nesting of arrays, dictionaries and objects is bounded on both sides (MAX_PARSE_DEPTH when
// reading, 100 levels when writing) so that hostile text cannot exhaust the stack.

#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/variant/variant.h"

class VariantParser {
public:
	// Deepest nesting of containers and objects the reader follows.
	static constexpr int32_t MAX_PARSE_DEPTH = 512;

	struct Stream {
	private:
		enum { READAHEAD_SIZE = 2048 };
		char32_t readahead_buffer[READAHEAD_SIZE];
		uint32_t readahead_pointer = 0;
		uint32_t readahead_filled = 0;
		bool eof = false;

	protected:
		bool readahead_enabled = true;
		virtual uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) = 0;
		virtual bool _is_eof() const = 0;

	public:
		// One pushed-back character, 0 for none; taken before anything new is read.
		char32_t saved = 0;

		char32_t get_char();
		virtual bool is_utf8() const = 0;
		bool is_eof() const;

		Stream(bool p_readahead_enabled = true) :
			readahead_enabled(p_readahead_enabled) {}
		virtual ~Stream() {}
	};

	// A stream over an open FileAccess, decoding its UTF-8 bytes. Defined in
	// variant_parser_stream_file.h, which sits with the file layer above this one.
	struct StreamFile;

	struct StreamString : public Stream {
		String source;
		int32_t pos = 0;

	protected:
		uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) override;
		bool _is_eof() const override;

	public:
		bool is_utf8() const override { return false; }
		StreamString() :
			Stream(true) {}
	};

	// Reads a resource form's arguments and its ")" after "Resource(", "ExtResource(" or
	// "SubResource(" and sets r_res.
	typedef Error (*ParseResourceFunc)(void *p_self, Stream *p_stream, Variant &r_res, int32_t &r_line, String &r_err_str);

	struct ResourceParser {
		void *userdata = nullptr;
		ParseResourceFunc resource_func = nullptr;
		ParseResourceFunc ext_resource_func = nullptr;
		ParseResourceFunc sub_resource_func = nullptr;
		// False for text from scripts: Object(...) and the resource forms fail to parse.
		bool allow_objects = true;
		// Resource("path") forms without a callback load their file (see the top).
		bool load_resource_paths = false;
	};

	// Loads the resource at p_path as Resource("path") asks (no type hint, the cache
	// reused): the resource, or NIL when none loads.
	typedef Variant (*LoadResourceFunc)(const String &p_path);
	// Filled by the resource layer when its first format loader is made: before that, no
	// file can load.
	static void set_load_resource_func(LoadResourceFunc p_func);

	enum TokenType {
		TK_CURLY_BRACKET_OPEN,
		TK_CURLY_BRACKET_CLOSE,
		TK_BRACKET_OPEN,
		TK_BRACKET_CLOSE,
		TK_PARENTHESIS_OPEN,
		TK_PARENTHESIS_CLOSE,
		TK_IDENTIFIER,
		TK_STRING,
		TK_STRING_NAME,
		TK_NUMBER,
		TK_COLOR,
		TK_COLON,
		TK_COMMA,
		TK_PERIOD,
		TK_EQUAL,
		TK_EOF,
		TK_ERROR,
		TK_MAX
	};

	struct Token {
		TokenType type = TK_EOF;
		Variant value;
	};

	struct Tag {
		String name;
		HashMap<String, Variant> fields;
	};

	static const char *token_name[TK_MAX];

	static Error get_token(Stream *p_stream, Token &r_token, int32_t &r_line, String &r_err_str);
	static Error parse_value(Token &r_token, Variant &r_value, Stream *p_stream, int32_t &r_line, String &r_err_str, ResourceParser *p_res_parser = nullptr);
	static Error parse(Stream *p_stream, Variant &r_ret, String &r_err_str, int32_t &r_err_line, ResourceParser *p_res_parser = nullptr);
	static Error parse_tag(Stream *p_stream, int32_t &r_line, String &r_err_str, Tag &r_tag, ResourceParser *p_res_parser = nullptr, bool p_simple_tag = false);
	static Error parse_tag_assign_eof(Stream *p_stream, int32_t &r_line, String &r_err_str, Tag &r_tag, String &r_assign, Variant &r_value, ResourceParser *p_res_parser = nullptr, bool p_simple_tag = false);

	// The script-facing reading of one value: objects and resources are refused. Has the
	// signature of VariantUtilityEncoding::parse_string.
	static Error parse_script_text(const String &p_string, Variant &r_value, String &r_error_text, int32_t &r_error_line);

private:
	static Error _parse_value(Token &r_token, Variant &r_value, Stream *p_stream, int32_t &r_line, String &r_err_str, ResourceParser *p_res_parser, int32_t p_depth);
	static Error _parse_array(Array &r_array, Stream *p_stream, int32_t &r_line, String &r_err_str, ResourceParser *p_res_parser, int32_t p_depth);
	static Error _parse_dictionary(Dictionary &r_dict, Stream *p_stream, int32_t &r_line, String &r_err_str, ResourceParser *p_res_parser, int32_t p_depth);
	static Error _parse_tag(Token &r_token, Stream *p_stream, int32_t &r_line, String &r_err_str, Tag &r_tag, ResourceParser *p_res_parser, bool p_simple_tag);
};

class VariantWriter {
public:
	typedef Error (*StoreTextCallback)(void *p_ud, const String &p_string);
	// The text that stands for a resource object; empty for none.
	typedef String (*ResourceTextCallback)(void *p_ud, const Variant &p_resource);

	static Error write(const Variant &p_variant, StoreTextCallback p_store_string_func, void *p_store_string_ud, ResourceTextCallback p_encode_res_func, void *p_encode_res_ud, int32_t p_recursion_count = 0, bool p_compat = true);
	static Error write_to_text(const Variant &p_variant, String &r_string, ResourceTextCallback p_encode_res_func = nullptr, void *p_encode_res_ud = nullptr, bool p_compat = true);

	// Has the signature of VariantUtilityEncoding::write_to_string.
	static Error write_script_text(const Variant &p_variant, String &r_string);
};

// The shortest decimal text that reads back as the same double; "inf", "inf_neg", "nan", "0".
String float_to_value_text(double p_value);
// "inf", "inf_neg", "nan" to their values; -1.0 for any other word.
double float_from_value_word(const String &p_word);

// The order in which dictionary keys are written.
struct DictionaryKeyOrder {
	bool operator()(const Variant &p_a, const Variant &p_b) const;
};
