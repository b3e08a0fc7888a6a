#pragma once
// String: the engine's text, a sequence of 32-bit Unicode code points in shared
// copy-on-write storage; and CharString / Char16String, the 8-bit and UTF-16 buffers that
// conversions produce.
//
// All three keep one CowData pointer and nothing else. The empty text is the null pointer;
// a non-empty text stores its characters followed by a 0 terminator, so size() is
// length() + 1 and get_data() is always a terminated array (a static empty one when the
// text is empty). Copies are one atomic increment; the first write to a shared copy pays
// for the duplication.
//
// Valid String characters are 1 to U+10FFFF outside the surrogates U+D800..U+DFFF. Text is
// never refused for bad characters: constructions repair it (U+FFFD), report each problem
// through report_unicode_error and carry on.
//
// Not safe for concurrent use of one object; copies may live on different threads.
//
// The class is laid out in sections: storage, construction, and then the text operations.

#include "core/templates/cowdata.h"
#include "core/templates/packed_arrays.h"

class Array;
class Variant;

// ---------------------------------------------------------------------------------------
// CharStringT: 8-bit (CharString, UTF-8 or Latin-1) and UTF-16 (Char16String) text.
// ---------------------------------------------------------------------------------------

template <typename T>
class CharStringT {
	CowData<T> _cowdata;
	static constexpr T _null = 0;

public:
	typedef int64_t Size;

	// --- Storage ---

	T *ptrw() { return _cowdata.ptrw(); }
	const T *ptr() const { return _cowdata.ptr(); }
	// Element count, terminator included; 0 when empty.
	Size size() const { return _cowdata.size(); }
	// Characters before the terminator.
	Size length() const { return size() ? size() - 1 : 0; }
	bool is_empty() const { return length() == 0; }
	// Raw resize: new elements are unset; the caller writes them and the terminator.
	Error resize(Size p_size) { return _cowdata.resize(p_size); }
	void clear() { _cowdata.clear(); }

	// Fatal bounds check.
	const T &operator[](Size p_index) const { return _cowdata.get(p_index); }
	T get(Size p_index) const { return _cowdata.get(p_index); }
	void set(Size p_index, const T &p_elem) { _cowdata.set(p_index, p_elem); }

	// The terminated text; a static empty text when empty.
	const T *get_data() const { return size() ? ptr() : &_null; }
	// The same, under the name the text conversions use.
	const T *data_ptr() const { return get_data(); }

	// --- Construction ---

	// Copies a NUL-terminated text; null or empty empties. On failure (reported) the previous
	// contents stay.
	void copy_from(const T *p_cstr);
	void operator=(const T *p_cstr) { copy_from(p_cstr); }
	CharStringT &operator+=(T p_char);

	bool operator==(const CharStringT &p_right) const;
	bool operator!=(const CharStringT &p_right) const { return !(*this == p_right); }

	CharStringT() {}
	CharStringT(const T *p_cstr) { copy_from(p_cstr); }
	CharStringT(const CharStringT &p_from) = default;
	CharStringT(CharStringT &&p_from) = default;
	CharStringT &operator=(const CharStringT &p_from) = default;
	CharStringT &operator=(CharStringT &&p_from) = default;
};

typedef CharStringT<char> CharString;
typedef CharStringT<char16_t> Char16String;

// Both instances are compiled once, in ustring.cpp.
extern template class CharStringT<char>;
extern template class CharStringT<char16_t>;

// ---------------------------------------------------------------------------------------
// String
// ---------------------------------------------------------------------------------------

class String {
	CowData<char32_t> _cowdata;
	static constexpr char32_t _null = 0;

	// Sets this text to the p_length characters at p_str, each passed through p_convert
	// (char32_t from a source unit). The copy survives p_str pointing into this very text.
	template <typename C, typename Convert>
	void _copy_converted(const C *p_str, int64_t p_length, Convert p_convert);

public:
	typedef int64_t Size;

	// === Storage ======================================================================

	char32_t *ptrw() { return _cowdata.ptrw(); }
	const char32_t *ptr() const { return _cowdata.ptr(); }
	// Element count, terminator included; 0 when empty.
	Size size() const { return _cowdata.size(); }
	// Characters before the terminator (an embedded U+0000 counts).
	Size length() const { return size() ? size() - 1 : 0; }
	bool is_empty() const { return length() == 0; }
	// Raw resize: new elements are unset; the caller writes them and the terminator.
	Error resize(Size p_size) { return _cowdata.resize(p_size); }
	void clear() { _cowdata.clear(); }

	// Element access with a fatal bounds check (index names "p_index" and "size()").
	const char32_t &operator[](Size p_index) const { return _cowdata.get(p_index); }
	char32_t get(Size p_index) const { return _cowdata.get(p_index); }
	void set(Size p_index, char32_t p_char) {
		CRASH_BAD_INDEX(p_index, size());
		_cowdata.ptrw()[p_index] = p_char;
	}

	// The terminated text; a static empty text when empty.
	const char32_t *get_data() const { return size() ? ptr() : &_null; }
	// The same, under the name the text conversions use.
	const char32_t *data_ptr() const { return get_data(); }

	// Equal length and equal code points. (The full comparison family follows with the
	// other text operations.)
	bool operator==(const String &p_str) const;
	bool operator!=(const String &p_str) const { return !(*this == p_str); }

	// === Construction =================================================================

	// From Latin-1: every byte becomes the code point of the same value. Null is empty.
	String(const char *p_str);
	String &operator=(const char *p_str);
	// Sets from p_len Latin-1 bytes; an embedded 0 byte is kept as U+0000. 0 empties.
	void copy_from_latin1_span(const char *p_str, Size p_len);
	// Sets from p_len code points, checked: surrogates and values above U+10FFFF become
	// U+FFFD with a report each. 0 empties.
	void copy_from_char32_array(const char32_t *p_str, Size p_len);
	// The same for a (pointer, count) range.
	void copy_from_char32_range(const char32_t *p_str, Size p_len) { copy_from_char32_array(p_str, p_len); }
	// A one-character text; chr(0) is the empty text.
	static String chr(char32_t p_char);

	// Prints a text-conversion problem: "Unicode parsing error: <message>", or for problems
	// that replaced characters the same with the U+FFFD wording. Through print_error, so it
	// carries no function, file or line.
	static void report_unicode_error(const String &p_message, bool p_critical = false);

	String() {}
	String(const String &p_from) = default;
	String(String &&p_from) = default;
	String &operator=(const String &p_from) = default;
	String &operator=(String &&p_from) = default;

	// === Comparison, concatenation and hashing (ustring_compare.cpp) ==================
	// Three-way comparisons answer -1 (this sorts first), 0 or 1.

	// A C string is equal when its byte count equals the length and every byte, taken as a
	// signed value, equals the character: bytes 0x80-0xFF never match (C strings compared
	// with text are ASCII).
	bool operator==(const char *p_str) const;
	bool operator!=(const char *p_str) const { return !(*this == p_str); }
	// Code point order; the empty text sorts first.
	bool operator<(const String &p_str) const;
	bool operator<=(const String &p_str) const { return !(p_str < *this); }
	bool operator>(const String &p_str) const { return p_str < *this; }
	bool operator>=(const String &p_str) const { return !(*this < p_str); }

	int8_t casecmp_to(const String &p_str) const;
	// Compares through the simple upper-case mapping.
	int8_t nocasecmp_to(const String &p_str) const;
	// Runs of ASCII digits compare by value ("file2" before "file10"); leading dots first.
	int8_t naturalcasecmp_to(const String &p_str) const;
	int8_t naturalnocasecmp_to(const String &p_str) const;
	// Natural order after leading dots, then leading underscores: the order of file listings.
	int8_t filecasecmp_to(const String &p_str) const;
	int8_t filenocasecmp_to(const String &p_str) const;

	String &operator+=(const String &p_str);
	// Latin-1 bytes.
	String &operator+=(const char *p_str);
	// Checked code points, as copy_from_char32_array.
	String &operator+=(const char32_t *p_str);
	// U+0000 is refused with a report; surrogates and values above U+10FFFF append U+FFFD.
	String &operator+=(char32_t p_char);
	String operator+(const String &p_str) const;
	String operator+(char32_t p_char) const;

	// djb2 over the characters (h = h * 33 + c from 5381), 32-bit. ASCII and Latin-1 text hash
	// the same as a String and as a C string.
	uint32_t hash() const;
	uint64_t hash_64bit() const;
	static uint32_t hash(const char *p_cstr);
	static uint32_t hash(const char *p_cstr, int64_t p_len);
	static uint32_t hash(const char32_t *p_cstr);
	static uint32_t hash(const char32_t *p_cstr, int64_t p_len);

	// The character at p_idx; an index error and 0 outside the text.
	char32_t unicode_at(Size p_idx) const;

	// === Unicode conversions (ustring_unicode.cpp) ====================================
	// Damaged text is never refused. Every problem is reported once through
	// report_unicode_error and repaired (U+FFFD) or kept as stated; decoders then answer OK,
	// ERR_PARSE_ERROR (warnings only) or ERR_INVALID_DATA (characters were replaced), and a
	// null source gives ERR_INVALID_DATA without touching the text. Each conversion
	// validates and counts before it writes, so its result is allocated once.

	// Sets from UTF-8. p_len -1 reads up to the NUL; a 0 byte ends the input in any case. A
	// leading byte-order mark is skipped; p_skip_cr drops CR bytes between characters.
	// Overlong forms are decoded to their value with a warning.
	Error copy_from_utf8(const char *p_utf8, Size p_len = -1, bool p_skip_cr = false);
	// The same, under the name the file and network readers use.
	Error parse_utf8(const char *p_utf8, Size p_len = -1, bool p_skip_cr = false) { return copy_from_utf8(p_utf8, p_len, p_skip_cr); }
	// A new text decoded from UTF-8, CR kept.
	static String utf8(const char *p_utf8, Size p_len = -1);
	// Sets from UTF-16 units. A leading FEFF or FFFE picks the byte order and is skipped,
	// otherwise p_default_little_endian does. A 0 unit ends the input. Unpaired surrogates
	// are kept as their own code points (with a warning), so that system names round-trip.
	Error copy_from_utf16(const char16_t *p_utf16, Size p_len = -1, bool p_default_little_endian = true);
	// The same, under the name the file and network readers use.
	Error parse_utf16(const char16_t *p_utf16, Size p_len = -1, bool p_default_little_endian = true) { return copy_from_utf16(p_utf16, p_len, p_default_little_endian); }
	// A new text decoded from UTF-16, little-endian unless a byte-order mark says otherwise.
	static String utf16(const char16_t *p_utf16, Size p_len = -1);

	// UTF-8 bytes. Surrogates and values up to 0x7FFFFFFF are encoded in the classic bit
	// patterns (values above U+1FFFFF with a warning); larger values become U+FFFD.
	CharString utf8() const;
	// UTF-16 units. Surrogate values pass unchanged (with a warning); values above U+10FFFF
	// become U+FFFD.
	Char16String utf16() const;
	// One byte per character: ASCII, or Latin-1 with p_allow_extended; anything else becomes
	// a space, with a warning.
	CharString to_ascii(bool p_allow_extended = false) const;
	// The same, under the name the font and locale code uses.
	CharString ascii(bool p_allow_extended = false) const { return to_ascii(p_allow_extended); }

	// Appends NUL-terminated UTF-16 text (the Windows calls' encoding), decoded as copy_from_utf16.
	String &operator+=(const char16_t *p_str);

	// === Paths (ustring_path.cpp) =====================================================
	// Pure text operations on paths: resource ("res://"), user ("user://") and other scheme
	// paths, drive paths, network shares and relative paths. '/' and '\' both separate
	// unless an operation says otherwise. Nothing touches the file system or reports.

	// The part after the last separator (the whole text when there is none).
	String get_file() const;
	// The text after the last '.' of the file part; empty when the file part has no '.'.
	String get_extension() const;
	// The path without its extension and the '.' before it.
	String get_basename() const;
	// The directory part, keeping the root ("res://", "/", "C:/", "//server/share/").
	String get_base_dir() const;
	// The two joined by one '/' (kept as they are when either already has one there).
	String path_join(const String &p_file) const;
	// True for rooted paths: a leading separator, or ":/" or ":\" anywhere (schemes,
	// drives). Allocates nothing.
	bool is_absolute_path() const;
	bool is_relative_path() const { return !is_absolute_path(); }
	// A "res://" path that names no sub-resource ("::").
	bool is_resource_file() const;
	// Begins with two separators of the same kind: a network share.
	bool is_unc_path() const;
	// '\' turned to '/', doubled separators, "." and resolvable ".." segments removed; the
	// scheme, drive or root is kept as written.
	String simplify_path() const;
	// The relative path from this directory to the directory p_target, ending in '/'
	// ("./" for the same one); p_target unchanged when the two share no root.
	String relative_path_to(const String &p_target) const;
	// The relative path from this directory to the file p_file; p_file unchanged when the
	// two share no root.
	String relative_path_to_file(const String &p_file) const;

	// === Searching and matching (ustring_search.cpp) ==================================
	// Positions count characters from 0. Searches answer -1 when nothing is found, and
	// out-of-range starts never report. The "n" forms fold both sides through the simple
	// lower-case mapping. C-string forms take ASCII text; a null pointer finds nothing.

	// First occurrence at or after p_from. The empty text is never found.
	Size find(const String &p_str, Size p_from = 0) const;
	Size find(const char *p_str, Size p_from = 0) const;
	Size find_char(char32_t p_char, Size p_from = 0) const;
	// Earliest position at or after p_from where one of p_keys occurs (at one position the
	// first listed key wins; an empty key matches at once). The key's index goes to r_key.
	Size find_any_of(const PackedStringArray &p_keys, Size p_from = 0, Size *r_key = nullptr) const;
	Size findn(const String &p_str, Size p_from = 0) const;
	Size findn(const char *p_str, Size p_from = 0) const;
	// Last occurrence that begins at or before p_from; a negative or too large start
	// searches from the last possible place.
	Size rfind(const String &p_str, Size p_from = -1) const;
	Size rfind(const char *p_str, Size p_from = -1) const;
	Size rfindn(const String &p_str, Size p_from = -1) const;
	Size rfindn(const char *p_str, Size p_from = -1) const;
	// Last p_char at or before p_from. A negative start counts back from the terminator, so
	// -1 (and any start out of range) searches the whole text and -2 starts at its last character.
	Size rfind_char(char32_t p_char, Size p_from = -1) const;
	// Occurrences in [p_from, p_to), without overlap ("aaa" holds one "aa"); p_to 0 is the end.
	Size count(const String &p_str, Size p_from = 0, Size p_to = 0) const;
	Size countn(const String &p_str, Size p_from = 0, Size p_to = 0) const;
	bool contains(const String &p_str) const { return find(p_str) != -1; }
	bool contains(const char *p_str) const { return find(p_str) != -1; }
	bool containsn(const String &p_str) const { return findn(p_str) != -1; }
	bool contains_char(char32_t p_char) const { return find_char(p_char) != -1; }
	bool begins_with(const String &p_str) const;
	bool begins_with(const char *p_str) const;
	bool ends_with(const String &p_str) const;
	bool ends_with(const char *p_str) const;
	// True when this text's characters occur in p_text in the same order, gaps allowed.
	bool is_subsequence_of(const String &p_text) const;
	bool is_subsequence_ofn(const String &p_text) const;
	// Wildcard match of the whole text: '*' matches any run of characters, '?' any one
	// character but '.'. The empty text and the empty pattern match nothing. matchn folds
	// through the upper-case mapping. Time grows with text x pattern length, never worse.
	bool match(const String &p_pattern) const;
	bool matchn(const String &p_pattern) const;
	// The texts of every two neighbouring characters, in order.
	PackedStringArray bigrams() const;
	// Dice coefficient of the two texts' bigrams: 1 for equal texts, 0 when either has
	// fewer than two characters.
	float similarity(const String &p_text) const;
	// The word at p_pos, as the text editor selects it: the run of non-blank characters of
	// the same kind (punctuation or not) around it. False, with nothing written, on a blank.
	bool get_word_bounds(Size p_pos, Size &r_start, Size &r_end) const;

	// === Slicing, splitting and joining (ustring_split.cpp) ===========================
	// Results that cover the whole text share its buffer. Out-of-range positions, counts
	// and slice indices give empty results, never reports. Delimiters are found left to
	// right (right to left for rsplit) without overlap.

	// p_chars characters from p_from; -1, or a count past the end, runs to the end.
	String substr(Size p_from, Size p_chars = -1) const;
	// The first p_count characters; a negative count drops that many from the end instead.
	String left(Size p_count) const;
	// The last p_count characters; a negative count drops that many from the start instead.
	String right(Size p_count) const;
	// Piece p_slice of the text cut at p_splitter, found without cutting the others. A text
	// that holds no delimiter is returned whole for every index.
	String get_slice(const String &p_splitter, Size p_slice) const;
	String get_slice(const char *p_splitter, Size p_slice) const;
	// Piece p_slice of the text cut at every p_splitter character; empty past the last.
	String get_slicec(char32_t p_splitter, Size p_slice) const;
	// 1 + the occurrences of p_splitter; 0 for an empty text or delimiter.
	Size get_slice_count(const String &p_splitter) const;
	Size get_slice_count(const char *p_splitter) const;
	// The pieces between delimiters; an empty delimiter cuts single characters. With
	// p_maxsplit > 0 at most that many cuts are made and the last piece holds the rest. The
	// empty text gives one empty piece (none without p_allow_empty).
	PackedStringArray split(const String &p_splitter = String(), bool p_allow_empty = true, Size p_maxsplit = 0) const;
	PackedStringArray split(const char *p_splitter, bool p_allow_empty = true, Size p_maxsplit = 0) const;
	// As split, cutting from the right: with a maximum, the first piece holds the rest.
	PackedStringArray rsplit(const String &p_splitter = String(), bool p_allow_empty = true, Size p_maxsplit = 0) const;
	PackedStringArray rsplit(const char *p_splitter, bool p_allow_empty = true, Size p_maxsplit = 0) const;
	// The pieces read as floats (as to_float does); an empty piece reads 0 and an empty
	// delimiter never cuts.
	PackedFloat64Array split_floats(const String &p_splitter, bool p_allow_empty = true) const;
	// The same, cutting at whichever delimiter comes first (at one place the first listed);
	// empty delimiters are ignored. Stored as 32-bit floats.
	PackedFloat32Array split_floats_any_of(const PackedStringArray &p_splitters, bool p_allow_empty = true) const;
	// The pieces read as integers (sign, then digits up to the first other character),
	// truncated to 32 bits.
	PackedInt32Array split_ints(const String &p_splitter, bool p_allow_empty = true) const;
	// The parts with this text between every two neighbours, built in one allocation.
	String join(const PackedStringArray &p_parts) const;

	// === Editing (ustring_edit.cpp) ===================================================
	// Each returns an edited copy, or this text itself (sharing its buffer) when nothing
	// changes. Results whose size is known in advance are allocated once. Blanks are the
	// codes up to 32.

	// Without p_chars characters from p_pos. A negative position or count is reported and
	// gives the empty text.
	String erase(Size p_pos, Size p_chars = 1) const;
	// p_str inserted before p_pos (appended when p_pos is past the end); a negative
	// position changes nothing.
	String insert(Size p_pos, const String &p_str) const;
	// p_count copies, filled by doubling block copies. A negative count is reported and
	// gives the empty text.
	String repeat(Size p_count) const;
	// Every occurrence of p_key, found left to right without overlap, replaced by p_with.
	String replace(const String &p_key, const String &p_with) const;
	// C-string key; p_with is Latin-1 (null is empty).
	String replace(const char *p_key, const char *p_with) const;
	// The same, finding p_key case-insensitively.
	String replacen(const String &p_key, const String &p_with) const;
	// Only the first occurrence replaced.
	String replace_first(const String &p_key, const String &p_with) const;
	String replace_first(const char *p_key, const char *p_with) const;
	String trim_prefix(const String &p_prefix) const;
	String trim_prefix(const char *p_prefix) const;
	String trim_suffix(const String &p_suffix) const;
	String trim_suffix(const char *p_suffix) const;
	// Without the blanks at the chosen ends (U+00A0 and other Unicode spaces stay).
	String strip_edges(bool p_left = true, bool p_right = true) const;
	// Without the leading (lstrip) or trailing (rstrip) characters that occur in p_chars.
	String lstrip(const String &p_chars) const;
	String rstrip(const String &p_chars) const;
	// Without the control characters (codes below 32).
	String strip_escapes() const;
	// p_pad repeated (p_min_length - length) times in front (lpad) or behind (rpad). The pad
	// is repeated whole, so a longer pad overshoots; an empty pad changes nothing.
	String lpad(Size p_min_length, const String &p_pad = String(" ")) const;
	String rpad(Size p_min_length, const String &p_pad = String(" ")) const;
	// p_prefix in front of every line that is not empty.
	String indent(const String &p_prefix) const;
	// Without the indentation of the first line that holds text, removed from every line as
	// far as the line agrees with it; lines of blanks come out empty.
	String dedent() const;
	// The code points in reverse order.
	String reverse() const;
	// Without the enclosing pair of double or single quotes, when there is one.
	String unquote() const;

	// === Case conversion and name validation (ustring_case.cpp) =======================
	// Case mappings are the simple one-to-one mappings of char_utils.h, applied per code
	// point; unchanged text is returned sharing its buffer. The checks print nothing.

	String to_upper() const;
	String to_lower() const;
	// Lower case with '_' at word boundaries: "HTMLParser" is "html_parser", "Vector2D"
	// "vector_2d", "abc123def" "abc_123_def".
	String camelcase_to_underscore() const;
	// Words split at case changes, digits and '_', joined by single spaces, each starting in
	// upper case: "camelCase" is "Camel Case", "__a__b__" is "A B".
	String capitalize() const;
	// capitalize without the spaces, then the first character in lower case ("helloWorld").
	String to_camel_case() const;
	// capitalize without the spaces ("HelloWorld").
	String to_pascal_case() const;
	// camelcase_to_underscore with spaces turned into '_' and other blanks stripped at the
	// edges ("hello_world").
	String to_snake_case() const;
	// Not empty, no leading digit, only A-Z, a-z, 0-9 and '_'.
	bool is_valid_ascii_identifier() const;
	// The older name of is_valid_ascii_identifier, kept for scripts: the same check.
	bool is_valid_identifier() const;
	// An identifier-start character (XID_Start or '_') followed by identifier-continue ones.
	bool is_valid_unicode_identifier() const;
	// The text made a Unicode identifier: '_' in front of a bad first character, '_' in
	// place of every bad character; "_" for the empty text.
	String validate_unicode_identifier() const;
	// Not empty, no blank at either edge, none of : / \ ? * " | % < >.
	bool is_valid_filename() const;
	// Blanks stripped at the edges, the reserved file-name characters replaced by '_'.
	String validate_filename() const;
	// Each of . : @ / " % replaced by '_'.
	String validate_node_name() const;
	// An optional '#' and exactly 3, 4, 6 or 8 hexadecimal digits.
	bool is_valid_html_color() const;
	// Dotted IPv4 (four numbers up to 255) or IPv6 (groups up to FFFF, an embedded IPv4
	// address allowed); the number and placement of empty IPv6 groups is not checked.
	bool is_valid_ip_address() const;

	// === Escapes, quoting and URLs (ustring_escape.cpp) ===============================
	// Text that needs no escaping is returned sharing its buffer.

	// A C-like literal body: backslash, BEL, BS, FF, LF, CR, TAB, VT, apostrophe and double
	// quote escaped with a backslash.
	String c_escape() const;
	// Only the backslash and the double quote escaped; line breaks and tabs stay.
	String c_escape_multiline() const;
	// The inverse of c_escape, read left to right: "\\" is one backslash, so "\\n" stays
	// a backslash and an 'n'. Other escapes are kept as they are.
	String c_unescape() const;
	// A JSON string body: backslash and double quote escaped, the control characters below
	// U+0020 as \b \f \n \r \t or \u00XX.
	String json_escape() const;
	// & < > as entities, and with p_escape_quotes the apostrophe and the double quote too.
	String xml_escape(bool p_escape_quotes = false) const;
	// The five named entities and numeric references (&#65; &#x41;) back to characters;
	// malformed references stay as text. A reference to a surrogate or a value above
	// U+10FFFF is reported and becomes U+FFFD.
	String xml_unescape() const;
	// UTF-8 bytes outside A-Z a-z 0-9 - . _ ~ as %XX.
	String uri_encode() const;
	// %XX (either case) to bytes and '+' to a space, then read as UTF-8; a '%' without two
	// hexadecimal digits stays.
	String uri_decode() const;
	// A config-file key: unchanged when it is printable ASCII without spaces, '"', ';', '=',
	// '[' and ']'; otherwise in double quotes with backslashes and quotes escaped.
	String property_name_encode() const;
	// p_quote, the text, p_quote.
	String quote(const String &p_quote = "\"") const;
	// Begins and ends with a double quote, or with an apostrophe (one such character counts).
	bool is_quoted() const;
	// Splits "scheme://user@host:port/path#fragment". The scheme keeps its "://" and, like the
	// host, is lower-cased; a bracketed host is an IPv6 literal. ERR_INVALID_PARAMETER for an
	// empty host, an unclosed bracket, more than one ':' after the host, or a port that is not
	// 1 to 65535; outputs already filled keep their values.
	Error parse_url(String &r_scheme, String &r_host, int &r_port, String &r_path, String &r_fragment) const;

	// === Hex, digests and byte buffers (ustring_hex.cpp) ==============================
	// Byte results are PackedByteArray values without a terminator;
	// multi-byte units are in the machine's byte order (little-endian on every target).

	// Two lower-case hexadecimal digits per byte, the high nibble first.
	static String hex_encode_buffer(const uint8_t *p_buffer, int p_len);
	// The bytes of pairs of hexadecimal digits (either case); an odd length or a bad
	// character is reported and gives an empty array.
	PackedByteArray hex_decode() const;
	// The hexadecimal text of a 16-byte MD5 digest.
	static String md5(const uint8_t *p_md5);
	// Digests of the text's UTF-8 bytes, as hexadecimal text or as bytes.
	String md5_text() const;
	String sha1_text() const;
	String sha256_text() const;
	PackedByteArray md5_buffer() const;
	PackedByteArray sha1_buffer() const;
	PackedByteArray sha256_buffer() const;
	// One byte per character; characters above U+007F are reported and become spaces.
	PackedByteArray to_ascii_buffer() const;
	PackedByteArray to_utf8_buffer() const;
	// UTF-16 units, two bytes each (surrogate pairs above U+FFFF).
	PackedByteArray to_utf16_buffer() const;
	// The same as to_utf16_buffer: the platform's wide character is UTF-16.
	PackedByteArray to_wchar_buffer() const;
	// The characters, four bytes each.
	PackedByteArray to_utf32_buffer() const;

	// === sprintf and format (their bodies read Variants: core/variant/string_format.cpp) ===

	// Fills a printf-like format with p_values in order: flags '+', '-', '0', 'u'
	// (unsigned), a width and a '.' precision (either may be '*', taken from the values),
	// and the conversions d o x X f v (vectors) s c and "%%". Never prints but for the
	// warning about '0' with '-'; a bad format or argument list answers the error's text
	// instead of the result. *r_error (may be null) tells which it is.
	String sprintf(const Array &p_values, bool *r_error) const;
	// Every placeholder filled: p_placeholder with its '_' replaced by an Array index (or the
	// first of a [key, value] pair), a Dictionary key or an Object property name, stands for
	// the matching value as text. A placeholder without '_' takes the Array's values in turn.
	String format(const Variant &p_values, const String &p_placeholder = "{_}") const;

	// === Numbers to text (ustring_number_format.cpp) ==================================
	// Text forms are ASCII and independent of the C library's locale and build: the same on
	// every platform the engine runs on.

	// Fixed-point text with p_decimals decimals (at most 32), trailing zeros removed but one
	// kept after the point ("2.0"). -1 chooses 14 decimals, one fewer per digit of the
	// integer part beyond the first; from 1e15 up the C library's default of six is used
	// before the zeros go. NaN is "nan", the infinities "inf" and "-inf".
	static String num(double p_num, int p_decimals = -1);
	// Digits in p_base (2 to 36; else a report and the empty text), letters in lower case
	// unless p_capitalize_hex.
	static String num_int64(int64_t p_num, int p_base = 10, bool p_capitalize_hex = false);
	static String num_uint64(uint64_t p_num, int p_base = 10, bool p_capitalize_hex = false);
	// The text form of a Variant float: integral values as integers (with ".0" when
	// p_trailing), others with as many decimals as the type carries.
	static String num_real(double p_num, bool p_trailing = true);
	// The same judged in 32-bit precision (the components of vectors and other aggregates).
	static String num_real(float p_num, bool p_trailing = true);
	// Six significant digits, trailing zeros removed, exponent form below 1e-4 and from 1e6.
	static String num_scientific(double p_num);
	// Characters of the decimal text of p_num, sign included.
	static int num_characters(int64_t p_num);
	static String num_int64_base10(int64_t p_num) { return num_int64(p_num, 10, false); }
	// A byte count as "<n> B" up to 1024, else with two, one or no decimals and a binary unit
	// ("1.50 KiB", "123.5 MiB", "1024 KiB").
	static String humanize_size(uint64_t p_size);
	// The digits after the point cut or zero-filled to exactly p_digits; 0 or less drops the
	// point and the decimals.
	String pad_decimals(int p_digits) const;
	// Zeros inserted before the integer digits until there are p_digits of them; a sign or
	// other leading text stays in front ("-5.2" to 3 is "-005.2").
	String pad_zeros(int p_digits) const;

	// === Text to numbers (ustring_number_parse.cpp) ===================================
	// Locale-free: the decimal separator is '.', and only ASCII '0'-'9' are digits. Integer
	// overflow is reported and clamps to the 64-bit range.

	// Reads the text before the first '.', skipping everything but digits; each '-' met before
	// the first non-zero digit flips the sign ("1,000" is 1000, "0-5" is -5).
	int64_t to_int() const;
	// Reads an optional sign and the digits after it, skipping what precedes the sign or first
	// digit and stopping at the first other character. p_len -1 reads up to the NUL. With
	// p_clamp an overflow clamps silently.
	static int64_t to_int(const char32_t *p_str, int p_len = -1, bool p_clamp = false);
	// built_in_strtod over the text; 0 for the empty text.
	double to_float() const;
	static double to_float(const char32_t *p_str, const char32_t **r_end = nullptr);
	// Optional '-', optional "0x"/"0X", hexadecimal digits; a bad character is reported and
	// gives 0.
	int64_t hex_to_int() const;
	// Optional '-', optional "0b"/"0B", binary digits; a bad character gives 0 silently.
	int64_t bin_to_int() const;
	// An optional sign and at least one digit, nothing else.
	bool is_valid_int() const;
	// Digits with at most one point and an optional exponent; a mantissa digit is required.
	bool is_valid_float() const;
	// An optional sign, "0x" (lower case) when p_with_prefix, and hexadecimal digits.
	bool is_valid_hex_number(bool p_with_prefix) const;
	// An optional '-', digits and at most one '.' (no digit required).
	bool is_numeric() const;
};

bool operator==(const char *p_chr, const String &p_str);
bool operator!=(const char *p_chr, const String &p_str);
String operator+(const char *p_chr, const String &p_str);
String operator+(char32_t p_chr, const String &p_str);

// === Free functions of the text operations, grouped as the sections above ==============

// --- Unicode conversions ---

// --- Paths ---

// --- Searching and matching ---

// --- Slicing, splitting and joining ---

// --- Editing ---

// --- Case conversion and name validation ---

// --- Escapes, quoting and URLs ---

// --- Hex, digests and byte buffers ---

// --- Numbers to text ---

// Decimal text of an unsigned value.
String uitos(uint64_t p_val);
// String::num with automatic decimals.
String rtos(double p_val);

// --- Text to numbers ---

// The engine's own locale-free string-to-double: skips spaces, tabs and line feeds, reads
// a sign, digits with an optional point and an optional exponent (warning "Exponent too
// high" when it passes +-511), and gives the nearest double, ties to even, the same on
// every platform. r_end receives the end of what was read (the start of the text when no
// digit was found).
double built_in_strtod(const char32_t *p_string, const char32_t **r_end = nullptr);
// The same reading no character at or past p_end (one there reads as the end of the text):
// a number inside a longer text, read in place.
double built_in_strtod(const char32_t *p_string, const char32_t *p_end, const char32_t **r_end);

// One pointer per value, so that String is passed and stored by value everywhere.
static_assert(sizeof(String) == 8, "String holds exactly one pointer");
