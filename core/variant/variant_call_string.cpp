// The built-in methods of String and StringName, and the first registration group, which
// records them: 109 String methods (103 const, 6 static) and 103 StringName methods, each
// StringName method right after the String method of the same name, the six static ones
// after to_wchar_buffer, and StringName's own hash last of all.
//
// The bodies are String's own operations. Where the script-facing signature differs from
// the C++ one (positions, counts and sizes are 32-bit for scripts, 64-bit in String), a
// small function below stands between: an INT argument keeps its low 32 bits and a 32-bit
// result widens with its sign in all three call forms. A StringName method is the String
// method of the same name applied to a temporary String of the name's text; every text
// result is a STRING, never a STRING_NAME.

#include "core/variant/variant_call.h"

namespace {

// ---------------------------------------------------------------------------------------
// Bodies whose signature differs from String's own
// ---------------------------------------------------------------------------------------

// The number of characters: the stored size less the terminator, on 32 bits.
int32_t string_length(const String &p_self) {
	return int32_t(p_self.length());
}

// Going through string_length keeps this answer in step with the "length" method: both judge the
// same 32-bit count, so a change to one changes the other.
bool string_is_empty(const String &p_self) {
	return string_length(p_self) == 0;
}

// p_from is a zero-based position and p_chars a count, not an end position: "hello" with 1 and 3
// gives "ell". A p_chars of -1 takes the rest of the text, "ello".
String string_substr(const String &p_self, int32_t p_from, int32_t p_chars) {
	return p_self.substr(p_from, p_chars);
}

// Slices are numbered from zero: "a/b/c" split at "/" gives "b" for slice 1. An index past the
// last slice gives an empty text, so callers bound their loop with string_get_slice_count.
String string_get_slice(const String &p_self, const String &p_splitter, int32_t p_slice) {
	return p_self.get_slice(p_splitter, p_slice);
}

// The splitter is a character code.
String string_get_slicec(const String &p_self, int32_t p_splitter, int32_t p_slice) {
	// Scripts have no character type, so the code arrives as a signed INT and is reinterpreted
	// here as unsigned. Code 47 is "/", so slice 1 of "a/b/c" is again "b".
	return p_self.get_slicec(char32_t(p_splitter), p_slice);
}

// The count is one more than the number of splitters met: "a,b,c" split at "," gives 3, with valid
// slice indices 0 to 2. An empty text has 0 slices.
int32_t string_get_slice_count(const String &p_self, const String &p_splitter) {
	return int32_t(p_self.get_slice_count(p_splitter));
}

// The result is a zero-based position, or -1 when nothing matches. Narrowing to 32 bits keeps -1
// intact, and string_contains relies on that same value from String.
int32_t string_find(const String &p_self, const String &p_what, int32_t p_from) {
	return int32_t(p_self.find(p_what, p_from));
}

// The trailing n marks the variant that ignores case, here and in countn, rfindn and containsn.
// Apart from that, it follows the same position and -1 rules as string_find.
int32_t string_findn(const String &p_self, const String &p_what, int32_t p_from) {
	return int32_t(p_self.findn(p_what, p_from));
}

// A p_to of 0 stands for the end of the text, so 0 and 0 cover all of it. "an" occurs twice in
// "banana"; with p_from 2 only "nana" is searched and the result is 1. Matches do not overlap.
int32_t string_count(const String &p_self, const String &p_what, int32_t p_from, int32_t p_to) {
	return int32_t(p_self.count(p_what, p_from, p_to));
}

int32_t string_countn(const String &p_self, const String &p_what, int32_t p_from, int32_t p_to) {
	return int32_t(p_self.countn(p_what, p_from, p_to));
}

// The search runs backwards from p_from, and -1 there means the end of the text. The result is
// still counted from the front, so "an" in "banana" is found at 3.
int32_t string_rfind(const String &p_self, const String &p_what, int32_t p_from) {
	return int32_t(p_self.rfind(p_what, p_from));
}

int32_t string_rfindn(const String &p_self, const String &p_what, int32_t p_from) {
	return int32_t(p_self.rfindn(p_what, p_from));
}

// The template parameter of bind_text_method takes the address of exactly one function, which an
// overloaded member cannot supply by name alone. A wrapper with String parameters, like this one,
// settles which overload is bound.
bool string_begins_with(const String &p_self, const String &p_text) {
	return p_self.begins_with(p_text);
}

bool string_ends_with(const String &p_self, const String &p_text) {
	return p_self.ends_with(p_text);
}

// The receiver is const, as in the other editing wrappers here: the changed text is a new String
// and the script's own value stays as it was.
String string_replace(const String &p_self, const String &p_key, const String &p_with) {
	return p_self.replace(p_key, p_with);
}

String string_repeat(const String &p_self, int32_t p_count) {
	return p_self.repeat(p_count);
}

// p_what goes in before the character at p_position: "abef" with "cd" at 2 becomes "abcdef".
// string_erase with 2 and 2 undoes it.
String string_insert(const String &p_self, int32_t p_position, const String &p_what) {
	return p_self.insert(p_position, p_what);
}

String string_erase(const String &p_self, int32_t p_position, int32_t p_chars) {
	return p_self.erase(p_position, p_chars);
}

// p_maxsplit limits the cuts, not the pieces, and 0 means no limit. "a,b,c" with a limit of 1 is
// cut at the first comma into "a" and "b,c". When p_allow_empty is false, empty pieces are left
// out.
PackedStringArray string_split(const String &p_self, const String &p_delimiter, bool p_allow_empty, int32_t p_maxsplit) {
	return p_self.split(p_delimiter, p_allow_empty, p_maxsplit);
}

// This differs from string_split only when p_maxsplit is above 0, because cuts are counted from
// the right: "a,b,c" with a limit of 1 gives "a,b" and "c". The pieces still come back in reading
// order.
PackedStringArray string_rsplit(const String &p_self, const String &p_delimiter, bool p_allow_empty, int32_t p_maxsplit) {
	return p_self.rsplit(p_delimiter, p_allow_empty, p_maxsplit);
}

// A negative length counts characters to drop from the far end, so -1 on "hello" gives "hell".
// This is why p_length must stay signed.
String string_left(const String &p_self, int32_t p_length) {
	return p_self.left(p_length);
}

// The mirror of string_left: 2 on "hello" gives "lo", while -2 drops the first two characters and
// gives "llo".
String string_right(const String &p_self, int32_t p_length) {
	return p_self.right(p_length);
}

// The code point, never negative.
uint32_t string_unicode_at(const String &p_self, int32_t p_at) {
	return uint32_t(p_self.unicode_at(p_at));
}

// The return type must stay unsigned. A hash with its top bit set, such as 0xFFFFFFFF, has to
// reach scripts as 4294967295; as int32_t it would widen to -1.
uint32_t string_hash(const String &p_self) {
	return p_self.hash();
}

// The test is against -1 and not against 0 because a match at the very start is position 0 and
// counts as found.
bool string_contains(const String &p_self, const String &p_what) {
	return p_self.find(p_what) != -1;
}

bool string_containsn(const String &p_self, const String &p_what) {
	return p_self.findn(p_what) != -1;
}

// Unlike the positions and counts above, the parsed number keeps all 64 bits. String also has
// static to_int overloads that take raw characters, so this wrapper picks out the member without
// arguments.
int64_t string_to_int(const String &p_self) {
	return p_self.to_int();
}

double string_to_float(const String &p_self) {
	return p_self.to_float();
}

// p_min_length is a minimum and never shortens: "7" padded to 3 with "0" becomes "007", while a
// text already that long comes back unchanged.
String string_lpad(const String &p_self, int32_t p_min_length, const String &p_character) {
	return p_self.lpad(p_min_length, p_character);
}

String string_rpad(const String &p_self, int32_t p_min_length, const String &p_character) {
	return p_self.rpad(p_min_length, p_character);
}

// The prefix is removed at most once, so trimming "a" from "aab" leaves "ab". A text that does not
// begin with it comes back unchanged.
String string_trim_prefix(const String &p_self, const String &p_prefix) {
	return p_self.trim_prefix(p_prefix);
}

String string_trim_suffix(const String &p_self, const String &p_suffix) {
	return p_self.trim_suffix(p_suffix);
}

// The character of a code (32-bit for scripts).
String string_chr(int32_t p_code) {
	// There is no p_self, so this has to be bound with bind_string_static. Code 65 gives "A".
	return String::chr(char32_t(p_code));
}

// The hash stored with the name (5381 for the empty name), never negative.
uint32_t string_name_hash(const StringName &p_self) {
	// This takes the StringName itself rather than its text, so it needs a different base from the
	// other StringName methods and cannot go through bind_text_method.
	return p_self.hash();
}

// ---------------------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------------------

using StringBase = BuiltinBaseValue<String>;
using StringNameTextBase = BuiltinBaseStringNameText;

// The values belong to the last parameters, in declaration order. One value for substr fills
// p_chars and leaves p_from required; three values for split cover all its parameters. Literals in
// the braces become Variants of their own type, so write true rather than 1 for a bool parameter.
Vector<Variant> defaults(std::initializer_list<Variant> p_values) {
	Vector<Variant> values;
	for (const Variant &value : p_values) {
		values.push_back(value);
	}
	return values;
}

// One method of both text types: String's, then StringName's of the same name and body.
template <auto F>
void bind_text_method(const char *p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
	// F is part of the type, so each bound function gets its own BuiltinMethod class with the call
	// target fixed at compile time. Both registrations share one name and one default list, so an
	// edit to either reaches String and StringName together.
	register_builtin_method<BuiltinMethod<StringBase, F>>(p_name, Vector<String>(), p_defaults);
	register_builtin_method<BuiltinMethod<StringNameTextBase, F>>(p_name, Vector<String>(), p_defaults);
}

// A static method of String alone.
template <auto F>
void bind_string_static(const char *p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
	// The owning type is passed as Variant::STRING because a static function has no receiver from
	// which it could be derived.
	register_builtin_method<BuiltinStaticMethod<Variant::STRING, F>>(p_name, Vector<String>(), p_defaults);
}

} // namespace

// Each bind_text_method call adds two methods, so a new line here extends StringName as well as
// String. Members bound directly, without a wrapper, expose String's own signature to scripts.
void variant_call_internal::register_string_methods() {
	// The comparisons return a negative, zero or positive result for less, equal or greater. The
	// natural variants compare runs of digits as numbers, placing "a2" before "a10", where
	// casecmp_to places it after.
	bind_text_method<&String::casecmp_to>("casecmp_to");
	bind_text_method<&String::nocasecmp_to>("nocasecmp_to");
	bind_text_method<&String::naturalcasecmp_to>("naturalcasecmp_to");
	bind_text_method<&String::naturalnocasecmp_to>("naturalnocasecmp_to");
	bind_text_method<&String::filecasecmp_to>("filecasecmp_to");
	bind_text_method<&String::filenocasecmp_to>("filenocasecmp_to");
	bind_text_method<&string_length>("length");
	// With only p_from given, p_chars is -1 and the rest of the text is returned.
	bind_text_method<&string_substr>("substr", defaults({ -1 }));
	bind_text_method<&string_get_slice>("get_slice");
	bind_text_method<&string_get_slicec>("get_slicec");
	bind_text_method<&string_get_slice_count>("get_slice_count");
	bind_text_method<&string_find>("find", defaults({ 0 }));
	bind_text_method<&string_findn>("findn", defaults({ 0 }));
	bind_text_method<&string_count>("count", defaults({ 0, 0 }));
	bind_text_method<&string_countn>("countn", defaults({ 0, 0 }));
	// The default differs from find's 0 because a backward search starts at the end; 0 here would
	// only test a match at the first character.
	bind_text_method<&string_rfind>("rfind", defaults({ -1 }));
	bind_text_method<&string_rfindn>("rfindn", defaults({ -1 }));
	bind_text_method<&String::match>("match");
	bind_text_method<&String::matchn>("matchn");
	bind_text_method<&string_begins_with>("begins_with");
	bind_text_method<&string_ends_with>("ends_with");
	bind_text_method<&String::is_subsequence_of>("is_subsequence_of");
	bind_text_method<&String::is_subsequence_ofn>("is_subsequence_ofn");
	bind_text_method<&String::bigrams>("bigrams");
	bind_text_method<&String::similarity>("similarity");
	// The default is a placeholder pattern in which the underscore stands for the key: the key
	// "name" replaces "{name}" in the text.
	bind_text_method<&String::format>("format", defaults({ "{_}" }));
	bind_text_method<&string_replace>("replace");
	bind_text_method<&String::replacen>("replacen");
	bind_text_method<&string_repeat>("repeat");
	bind_text_method<&String::reverse>("reverse");
	bind_text_method<&string_insert>("insert");
	bind_text_method<&string_erase>("erase", defaults({ 1 }));
	bind_text_method<&String::capitalize>("capitalize");
	bind_text_method<&String::to_camel_case>("to_camel_case");
	bind_text_method<&String::to_pascal_case>("to_pascal_case");
	bind_text_method<&String::to_snake_case>("to_snake_case");
	bind_text_method<&string_split>("split", defaults({ "", true, 0 }));
	bind_text_method<&string_rsplit>("rsplit", defaults({ "", true, 0 }));
	bind_text_method<&String::split_floats>("split_floats", defaults({ true }));
	bind_text_method<&String::join>("join");
	bind_text_method<&String::to_upper>("to_upper");
	bind_text_method<&String::to_lower>("to_lower");
	bind_text_method<&string_left>("left");
	bind_text_method<&string_right>("right");
	// The two flags are the left and the right edge, so by default both are stripped.
	bind_text_method<&String::strip_edges>("strip_edges", defaults({ true, true }));
	bind_text_method<&String::strip_escapes>("strip_escapes");
	bind_text_method<&String::lstrip>("lstrip");
	bind_text_method<&String::rstrip>("rstrip");
	bind_text_method<&String::get_extension>("get_extension");
	bind_text_method<&String::get_basename>("get_basename");
	bind_text_method<&String::path_join>("path_join");
	bind_text_method<&string_unicode_at>("unicode_at");
	bind_text_method<&String::indent>("indent");
	bind_text_method<&String::dedent>("dedent");
	// StringName's hash is the stored one: registered last, below.
	register_builtin_method<BuiltinMethod<StringBase, &string_hash>>("hash", Vector<String>(), Vector<Variant>());
	// The _text methods give the digest as hexadecimal and the _buffer methods give its raw bytes,
	// so the text has twice the length: 32 characters against 16 bytes for MD5, and 64 against 32
	// for SHA-256.
	bind_text_method<&String::md5_text>("md5_text");
	bind_text_method<&String::sha1_text>("sha1_text");
	bind_text_method<&String::sha256_text>("sha256_text");
	bind_text_method<&String::md5_buffer>("md5_buffer");
	bind_text_method<&String::sha1_buffer>("sha1_buffer");
	bind_text_method<&String::sha256_buffer>("sha256_buffer");
	bind_text_method<&string_is_empty>("is_empty");
	bind_text_method<&string_contains>("contains");
	bind_text_method<&string_containsn>("containsn");
	bind_text_method<&String::is_absolute_path>("is_absolute_path");
	bind_text_method<&String::is_relative_path>("is_relative_path");
	bind_text_method<&String::simplify_path>("simplify_path");
	bind_text_method<&String::get_base_dir>("get_base_dir");
	bind_text_method<&String::get_file>("get_file");
	// By default quotation marks are left alone, which suits element text. A value placed inside
	// an attribute needs true.
	bind_text_method<&String::xml_escape>("xml_escape", defaults({ false }));
	bind_text_method<&String::xml_unescape>("xml_unescape");
	bind_text_method<&String::uri_encode>("uri_encode");
	bind_text_method<&String::uri_decode>("uri_decode");
	bind_text_method<&String::c_escape>("c_escape");
	bind_text_method<&String::c_unescape>("c_unescape");
	bind_text_method<&String::json_escape>("json_escape");
	bind_text_method<&String::validate_node_name>("validate_node_name");
	bind_text_method<&String::validate_filename>("validate_filename");
	bind_text_method<&String::is_valid_ascii_identifier>("is_valid_ascii_identifier");
	bind_text_method<&String::is_valid_unicode_identifier>("is_valid_unicode_identifier");
	// The older name of the ASCII check. String's generic entry calls its own operation
	// (which forwards); the fast entries are the ASCII check's. StringName's takes all three.
	using AsciiIdentifier = BuiltinMethod<StringBase, &String::is_valid_ascii_identifier>;
	// Sharing is sound only while both checks have the same signature and give the same answer. If
	// is_valid_identifier stopped forwarding, the same text could be judged differently depending
	// on whether a call took the generic or a fast entry.
	register_builtin_method<BuiltinMethodSharingFastEntries<BuiltinMethod<StringBase, &String::is_valid_identifier>, AsciiIdentifier>>(
			"is_valid_identifier", Vector<String>(), Vector<Variant>());
	// Registered by hand because the two types need different method classes under this name. It
	// stays directly after String's entry to keep the pairing that bind_text_method gives
	// elsewhere.
	register_builtin_method<BuiltinMethod<StringNameTextBase, &String::is_valid_ascii_identifier>>("is_valid_identifier", Vector<String>(), Vector<Variant>());
	bind_text_method<&String::is_valid_int>("is_valid_int");
	bind_text_method<&String::is_valid_float>("is_valid_float");
	// The flag says whether a 0x prefix is expected: "1F" passes by default, while "0x1F" passes
	// only with true.
	bind_text_method<&String::is_valid_hex_number>("is_valid_hex_number", defaults({ false }));
	bind_text_method<&String::is_valid_html_color>("is_valid_html_color");
	bind_text_method<&String::is_valid_ip_address>("is_valid_ip_address");
	bind_text_method<&String::is_valid_filename>("is_valid_filename");
	bind_text_method<&string_to_int>("to_int");
	bind_text_method<&string_to_float>("to_float");
	bind_text_method<&String::hex_to_int>("hex_to_int");
	bind_text_method<&String::bin_to_int>("bin_to_int");
	bind_text_method<&string_lpad>("lpad", defaults({ " " }));
	bind_text_method<&string_rpad>("rpad", defaults({ " " }));
	// pad_decimals fixes the digits after the point, cutting or adding as needed: "3.14159" with 2
	// gives "3.14". pad_zeros sets a minimum before the point: "7" with 3 gives "007".
	bind_text_method<&String::pad_decimals>("pad_decimals");
	bind_text_method<&String::pad_zeros>("pad_zeros");
	bind_text_method<&string_trim_prefix>("trim_prefix");
	bind_text_method<&string_trim_suffix>("trim_suffix");
	// The encodings differ in bytes per character: "A" takes 1 byte in UTF-8, 2 in UTF-16 and 4 in
	// UTF-32. to_wchar_buffer follows the platform's wchar_t, so its bytes are not portable
	// between Windows and other systems.
	bind_text_method<&String::to_ascii_buffer>("to_ascii_buffer");
	bind_text_method<&String::to_utf8_buffer>("to_utf8_buffer");
	bind_text_method<&String::to_utf16_buffer>("to_utf16_buffer");
	bind_text_method<&String::to_utf32_buffer>("to_utf32_buffer");
	bind_text_method<&String::hex_decode>("hex_decode");
	bind_text_method<&String::to_wchar_buffer>("to_wchar_buffer");

	bind_string_static<&String::num_scientific>("num_scientific");
	// A decimals value of -1 lets String choose the number of digits itself.
	bind_string_static<&String::num>("num", defaults({ -1 }));
	// The defaults are base 10 and lowercase digits. 255 in base 16 gives "ff", or "FF" when the
	// last argument is true.
	bind_string_static<&String::num_int64>("num_int64", defaults({ 10, false }));
	bind_string_static<&String::num_uint64>("num_uint64", defaults({ 10, false }));
	bind_string_static<&string_chr>("chr");
	bind_string_static<&String::humanize_size>("humanize_size");

	// BuiltinBaseValue hands over the StringName itself, so no temporary String is built and the
	// stored hash is read directly.
	register_builtin_method<BuiltinMethod<BuiltinBaseValue<StringName>, &string_name_hash>>("hash", Vector<String>(), Vector<Variant>());
}
