// The text value parser: one value from the token stream. A recursive descent over the forms
// the writer produces (literals, number words, math and packed-array constructors with their
// older names, arrays, dictionaries, typed containers, objects and resource references).
// Numbers inside constructors are gathered into a vector of the element kind and copied once.
//
// Recursion follows the nesting of the text, so it is bounded by MAX_PARSE_DEPTH: deeper text
// fails to parse instead of running the stack out. Script-facing text (allow_objects false)
// may not instantiate classes or name resources.

#include "core/variant/variant_parser.h"

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/os/mutex.h"
#include "core/string/node_path.h"
#include "core/templates/local_vector.h"
#include "core/templates/rid.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_internal.h"
#include "core/variant/vformat.h"

#include <atomic>
#include <cmath>
#include <mutex>

namespace {

// Null until set_load_resource_func is called. Atomic, so it can be set on one thread while
// another parses.
std::atomic<VariantParser::LoadResourceFunc> vp_val_load_resource{ nullptr };

// The message and code are more than a report: vp_val_container_type compares both to recognise a
// bare "Resource" type.
Error vp_val_fail(String &r_err_str, const String &p_message, Error p_code = ERR_PARSE_ERROR) {
	r_err_str = p_message;
	return p_code;
}

// Reads "(" and a list of numbers (or of the number words) up to ")".
template <typename T>
Error vp_val_parse_construct(VariantParser::Stream *p_stream, LocalVector<T> &r_construct, int32_t &r_line, String &r_err_str, const char *p_expected = "Expected float in constructor") {
	VariantParser::Token token;
	VariantParser::get_token(p_stream, token, r_line, r_err_str);
	if (token.type != VariantParser::TK_PARENTHESIS_OPEN) {
		return vp_val_fail(r_err_str, "Expected '(' in constructor");
	}
	VariantParser::get_token(p_stream, token, r_line, r_err_str);
	// An empty list succeeds here. Packed arrays accept it as an empty array, while the math
	// constructors refuse it through their count check.
	if (token.type == VariantParser::TK_PARENTHESIS_CLOSE) {
		return OK;
	}
	while (true) {
		if (token.type == VariantParser::TK_NUMBER) {
			r_construct.push_back(T(token.value));
		} else if (token.type == VariantParser::TK_IDENTIFIER) {
			const double word = float_from_value_word(String(token.value));
			// -1.0 is the answer taken to mean an unknown word. A NaN result passes this test,
			// since NaN compares equal to nothing.
			if (word == -1.0) {
				return vp_val_fail(r_err_str, p_expected);
			}
			r_construct.push_back(T(Variant(word)));
		} else {
			return vp_val_fail(r_err_str, p_expected);
		}
		VariantParser::get_token(p_stream, token, r_line, r_err_str);
		if (token.type == VariantParser::TK_PARENTHESIS_CLOSE) {
			return OK;
		}
		if (token.type != VariantParser::TK_COMMA) {
			return vp_val_fail(r_err_str, "Expected ',' or ')' in constructor");
		}
		// The loop expects a number next, so a trailing comma as in "(1, 2,)" is refused, unlike
		// in arrays, dictionaries and string lists.
		VariantParser::get_token(p_stream, token, r_line, r_err_str);
	}
}

// A packed array of numbers written as its constructor's number list.
template <typename T>
Error vp_val_parse_packed_numbers(VariantParser::Stream *p_stream, Variant &r_value, int32_t &r_line, String &r_err_str) {
	LocalVector<T> numbers;
	const Error err = vp_val_parse_construct<T>(p_stream, numbers, r_line, r_err_str);
	if (err) {
		return err;
	}
	// Built only after the whole list has parsed, so a failure leaves r_value as it was.
	Vector<T> array;
	for (uint32_t i = 0; i < numbers.size(); i++) {
		array.push_back(numbers[i]);
	}
	r_value = array;
	return OK;
}

// The byte kind keeps the low 8 bits of the integer value (a float is truncated first).
struct VpValByte {
	uint8_t value = 0;
	VpValByte() {}
	// For example 300 keeps 44 and -1 becomes 255.
	explicit VpValByte(const Variant &p_v) :
		value(uint8_t(int64_t(p_v))) {}
};

int32_t vp_val_b64_value(char32_t p_c) {
	if (p_c >= 'A' && p_c <= 'Z') {
		return int32_t(p_c - 'A');
	}
	if (p_c >= 'a' && p_c <= 'z') {
		return int32_t(p_c - 'a' + 26);
	}
	if (p_c >= '0' && p_c <= '9') {
		return int32_t(p_c - '0' + 52);
	}
	if (p_c == '+') {
		return 62;
	}
	if (p_c == '/') {
		return 63;
	}
	return -1;
}

// Base64 with "=" padding; refuses any other character and padding inside the text.
bool vp_val_b64_decode(const String &p_text, PackedByteArray &r_bytes) {
	// acc collects six bits per character and gives up a byte whenever eight are ready. "TWE="
	// brings 19, 22 and 4: after two characters there are 12 bits, giving 77 and leaving 4; the
	// third makes 10, giving 97 and leaving 2, which are dropped.
	const char32_t *s = p_text.ptr();
	const int64_t len = p_text.length();
	r_bytes.clear();
	uint32_t acc = 0;
	int32_t bits = 0;
	int64_t pad = 0;
	for (int64_t i = 0; i < len; i++) {
		if (s[i] == '=') {
			pad++;
			continue;
		}
		// A character after padding means the "=" stood inside the text.
		if (pad) {
			return false;
		}
		const int32_t v = vp_val_b64_value(s[i]);
		if (v < 0) {
			return false;
		}
		acc = (acc << 6) | uint32_t(v);
		bits += 6;
		if (bits >= 8) {
			bits -= 8;
			r_bytes.push_back(uint8_t(acc >> bits));
			// Clears the bits already written out, so acc holds just the ones still waiting.
			acc &= (1u << bits) - 1;
		}
	}
	// The length counts the padding, so text without its "=" is refused, and empty text decodes to
	// no bytes. On failure r_bytes may hold a partial result, which the caller discards.
	return pad <= 2 && (len % 4) == 0;
}

// The type names (bool .. PackedVector4Array) to their numbers, built once.
const HashMap<String, Variant::Type> &vp_val_type_names() {
	static HashMap<String, Variant::Type> names;
	static std::once_flag once;
	// Concurrent first callers wait here until the table is filled; afterwards it is just read, so
	// lookups take no lock.
	std::call_once(once, []() {
		// Starts at 1 to leave out NIL, which stands for an untyped side in VpValContainerType.
		for (int32_t i = 1; i < Variant::VARIANT_MAX; i++) {
			names.insert(Variant::get_type_name(Variant::Type(i)), Variant::Type(i));
		}
	});
	return names;
}

} // namespace

namespace {

// One side of a typed container: the element type of an array, or the key or value type of a
// dictionary.
struct VpValContainerType {
	// NIL means untyped, so the side accepts values of any type.
	Variant::Type type = Variant::NIL;
	// Filled in when type is OBJECT.
	StringName class_name;
	Variant script; // The Script of a script-typed side; NIL for none.
};

} // namespace

// Resolves a container's element type from its identifier. r_token_read says whether the
// token after the type was consumed (a "Resource" taken back as a class name).
static Error vp_val_container_type(VariantParser::Token &r_token, VariantParser::Stream *p_stream, int32_t &r_line, String &r_err_str, VariantParser::ResourceParser *p_res_parser, VariantParser::TokenType p_end, VpValContainerType &r_type, bool &r_token_read);

void VariantParser::set_load_resource_func(LoadResourceFunc p_func) {
	vp_val_load_resource.store(p_func);
}

// The caller must already have read the value's first token into r_token. Depth counting starts
// from 0 here, so nested values have to go through _parse_value instead.
Error VariantParser::parse_value(Token &r_token, Variant &r_value, Stream *p_stream, int32_t &r_line, String &r_err_str, ResourceParser *p_res_parser) {
	return _parse_value(r_token, r_value, p_stream, r_line, r_err_str, p_res_parser, 0);
}

// p_end is the token that closes this side: a comma for a dictionary key, "]" for a dictionary
// value or an array element. When r_token_read comes back true the caller must not read that token
// again.
static Error vp_val_container_type(VariantParser::Token &r_token, VariantParser::Stream *p_stream, int32_t &r_line, String &r_err_str, VariantParser::ResourceParser *p_res_parser, VariantParser::TokenType p_end, VpValContainerType &r_type, bool &r_token_read) {
	r_token_read = false;
	// Copied because parse_value below reads the next token into r_token.
	const String id = r_token.value;
	const HashMap<String, Variant::Type> &names = vp_val_type_names();
	if (const Variant::Type *type = names.getptr(id)) {
		r_type.type = *type;
		return OK;
	}
	if (id == "Resource" || id == "SubResource" || id == "ExtResource") {
		Variant res;
		const Error err = VariantParser::parse_value(r_token, res, p_stream, r_line, r_err_str, p_res_parser);
		if (err) {
			// In "Array[Resource]" the attempt to read a resource finds "]" where "(" should be.
			// That exact failure, with the closing token in hand, means the word was the class
			// name, so the error text is cleared and the token reported as consumed. SubResource
			// and ExtResource have no such reading.
			if (id == "Resource" && err == ERR_PARSE_ERROR && r_err_str == "Expected '('" && r_token.type == p_end) {
				r_err_str = String();
				r_type.type = Variant::OBJECT;
				r_type.class_name = "Resource";
				r_token_read = true;
				return OK;
			}
			return err;
		}
		// A valid script types the side with its instances' class; anything else leaves it
		// untyped.
		Object *script = res.get_type() == Variant::OBJECT ? res.get_live_object() : nullptr;
		// The hooks pointer may be null, in which case a script cannot be checked and the side
		// stays untyped.
		const Object::ScriptHooks *hooks = Object::get_script_hooks();
		if (script != nullptr && script->is_class("Script") && hooks != nullptr && hooks->is_valid(script)) {
			r_type.type = Variant::OBJECT;
			r_type.class_name = hooks->get_instance_base_type(script);
			r_type.script = res;
		}
		return OK;
	}
	// A name that is neither a built-in type nor a known class is no error: the side stays NIL and
	// the container is read as untyped on that side.
	if (ClassDB::class_exists(id)) {
		r_type.type = Variant::OBJECT;
		r_type.class_name = id;
	}
	return OK;
}

// r_token holds the value's first token, and the rest is read from p_stream. Punctuation and
// literals are settled by token type, then identifiers are compared with each known form in turn.
// The resource forms overwrite r_token; the others read into a local token.
Error VariantParser::_parse_value(Token &r_token, Variant &r_value, Stream *p_stream, int32_t &r_line, String &r_err_str, ResourceParser *p_res_parser, int32_t p_depth) {
	// Arrays, dictionaries and object properties each add one level. In "[[1]]" the outer array is
	// at depth 0, the inner one at 1 and the number at 2.
	if (p_depth > MAX_PARSE_DEPTH) {
		return vp_val_fail(r_err_str, "Nesting too deep");
	}
	switch (r_token.type) {
		case TK_CURLY_BRACKET_OPEN: {
			// Filled apart from r_value, so a dictionary that fails halfway does not reach the
			// caller.
			Dictionary d;
			const Error err = _parse_dictionary(d, p_stream, r_line, r_err_str, p_res_parser, p_depth + 1);
			if (err) {
				return err;
			}
			r_value = d;
			return OK;
		}
		case TK_BRACKET_OPEN: {
			Array a;
			const Error err = _parse_array(a, p_stream, r_line, r_err_str, p_res_parser, p_depth + 1);
			if (err) {
				return err;
			}
			r_value = a;
			return OK;
		}
		case TK_STRING:
		case TK_STRING_NAME:
		case TK_NUMBER:
		case TK_COLOR:
			r_value = r_token.value;
			return OK;
		case TK_IDENTIFIER:
			break;
		default:
			return vp_val_fail(r_err_str, vformat("Expected value, got '%s'", String(token_name[r_token.type])));
	}

	// A copy, since the resource branch reads over r_token and still needs the word afterwards to
	// choose its callback.
	const String id = r_token.value;
	Token token;

	if (id == "true") {
		r_value = true;
		return OK;
	}
	if (id == "false") {
		r_value = false;
		return OK;
	}
	if (id == "null" || id == "nil") {
		r_value = Variant();
		return OK;
	}
	if (id == "inf") {
		r_value = INFINITY;
		return OK;
	}
	// A leading "-" would send get_token into its number branch, so negative infinity is a single
	// word of its own.
	if (id == "inf_neg") {
		r_value = -INFINITY;
		return OK;
	}
	if (id == "nan") {
		r_value = NAN;
		return OK;
	}

	// The math constructors: name, element count, and how the numbers fill the value.
	struct MathForm {
		const char *name;
		// An older name read as the same form, or null.
		const char *alias;
		// The exact number of arguments; both fewer and more are refused.
		int32_t count;
		// Chooses which vector the numbers are gathered in: n as int32_t when true, r as real_t
		// otherwise.
		bool integer;
	};
	// The position in this table is the case number in the switch below. Inserting or moving a row
	// means renumbering the cases, and a row added at the end would be built as a Color unless it
	// gets a case.
	static const MathForm MATH_FORMS[] = {
		{ "Vector2", nullptr, 2, false },
		{ "Vector2i", nullptr, 2, true },
		{ "Rect2", nullptr, 4, false },
		{ "Rect2i", nullptr, 4, true },
		{ "Vector3", nullptr, 3, false },
		{ "Vector3i", nullptr, 3, true },
		{ "Vector4", nullptr, 4, false },
		{ "Vector4i", nullptr, 4, true },
		{ "Transform2D", "Matrix32", 6, false },
		{ "Plane", nullptr, 4, false },
		{ "Quaternion", "Quat", 4, false },
		{ "AABB", "Rect3", 6, false },
		{ "Basis", "Matrix3", 9, false },
		{ "Transform3D", "Transform", 12, false },
		{ "Projection", nullptr, 16, false },
		{ "Color", nullptr, 4, false },
	};
	for (int32_t f = 0; f < int32_t(sizeof(MATH_FORMS) / sizeof(MATH_FORMS[0])); f++) {
		const MathForm &form = MATH_FORMS[f];
		if (id != form.name && !(form.alias && id == form.alias)) {
			continue;
		}
		LocalVector<real_t> r;
		LocalVector<int32_t> n;
		const Error err = form.integer ? vp_val_parse_construct<int32_t>(p_stream, n, r_line, r_err_str) : vp_val_parse_construct<real_t>(p_stream, r, r_line, r_err_str);
		if (err) {
			return err;
		}
		// Has to come before the switch, whose cases index the numbers without checking how many
		// there are.
		if (int32_t(form.integer ? n.size() : r.size()) != form.count) {
			return vp_val_fail(r_err_str, vformat("Expected %d arguments for constructor", form.count));
		}
		switch (f) {
			case 0:
				r_value = Vector2(r[0], r[1]);
				break;
			case 1:
				r_value = Vector2i(n[0], n[1]);
				break;
			case 2:
				r_value = Rect2(r[0], r[1], r[2], r[3]);
				break;
			case 3:
				r_value = Rect2i(n[0], n[1], n[2], n[3]);
				break;
			case 4:
				r_value = Vector3(r[0], r[1], r[2]);
				break;
			case 5:
				r_value = Vector3i(n[0], n[1], n[2]);
				break;
			case 6:
				r_value = Vector4(r[0], r[1], r[2], r[3]);
				break;
			case 7:
				r_value = Vector4i(n[0], n[1], n[2], n[3]);
				break;
			// The numbers come in pairs, one per column, the third pair being the origin.
			case 8: {
				Transform2D t;
				t.columns[0] = Vector2(r[0], r[1]);
				t.columns[1] = Vector2(r[2], r[3]);
				t.columns[2] = Vector2(r[4], r[5]);
				r_value = t;
			} break;
			case 9:
				r_value = Plane(r[0], r[1], r[2], r[3]);
				break;
			case 10:
				r_value = Quaternion(r[0], r[1], r[2], r[3]);
				break;
			case 11:
				r_value = AABB(Vector3(r[0], r[1], r[2]), Vector3(r[3], r[4], r[5]));
				break;
			case 12:
			// Both forms begin with nine numbers taken row by row, so r[3] to r[5] are the second
			// row. Transform3D adds its origin as r[9] to r[11].
			case 13: {
				Basis b;
				for (int32_t i = 0; i < 3; i++) {
					b.rows[i] = Vector3(r[i * 3], r[i * 3 + 1], r[i * 3 + 2]);
				}
				if (f == 12) {
					r_value = b;
				} else {
					r_value = Transform3D(b, Vector3(r[9], r[10], r[11]));
				}
			} break;
			// Filled by columns, unlike Basis: r[4] to r[7] make the second column.
			case 14: {
				Projection p;
				for (int32_t i = 0; i < 4; i++) {
					p.columns[i] = Vector4(r[i * 4], r[i * 4 + 1], r[i * 4 + 2], r[i * 4 + 3]);
				}
				r_value = p;
			} break;
			// Index 15, Color. Alpha must be written out, as the count is fixed at four.
			default:
				r_value = Color(r[0], r[1], r[2], r[3]);
				break;
		}
		return OK;
	}

	if (id == "NodePath") {
		get_token(p_stream, token, r_line, r_err_str);
		if (token.type != TK_PARENTHESIS_OPEN) {
			return vp_val_fail(r_err_str, "Expected '('");
		}
		get_token(p_stream, token, r_line, r_err_str);
		if (token.type != TK_STRING) {
			return vp_val_fail(r_err_str, "Expected string as argument for NodePath()");
		}
		// Assigned before the ")" is checked, so r_value can change even when the call fails;
		// callers must go by the returned error.
		r_value = NodePath(String(token.value));
		get_token(p_stream, token, r_line, r_err_str);
		if (token.type != TK_PARENTHESIS_CLOSE) {
			return vp_val_fail(r_err_str, "Expected ')'");
		}
		return OK;
	}
	// "RID()" is the empty one; otherwise the number is the id itself.
	if (id == "RID") {
		get_token(p_stream, token, r_line, r_err_str);
		if (token.type != TK_PARENTHESIS_OPEN) {
			return vp_val_fail(r_err_str, "Expected '('");
		}
		get_token(p_stream, token, r_line, r_err_str);
		if (token.type == TK_PARENTHESIS_CLOSE) {
			r_value = RID();
			return OK;
		}
		if (token.type != TK_NUMBER) {
			return vp_val_fail(r_err_str, "Expected number as argument or ')'");
		}
		// Passing through int64_t keeps the bit pattern, so an id written as a negative number
		// gets its high bit back.
		r_value = RID::from_uint64(uint64_t(int64_t(token.value)));
		get_token(p_stream, token, r_line, r_err_str);
		if (token.type != TK_PARENTHESIS_CLOSE) {
			return vp_val_fail(r_err_str, "Expected ')'");
		}
		return OK;
	}
	// Text can express just the empty value of these two, so anything between the parentheses is
	// refused.
	if (id == "Signal" || id == "Callable") {
		get_token(p_stream, token, r_line, r_err_str);
		if (token.type != TK_PARENTHESIS_OPEN) {
			return vp_val_fail(r_err_str, "Expected '('");
		}
		get_token(p_stream, token, r_line, r_err_str);
		if (token.type != TK_PARENTHESIS_CLOSE) {
			return vp_val_fail(r_err_str, "Expected ')'");
		}
		r_value = id == "Signal" ? Variant(Signal()) : Variant(Callable());
		return OK;
	}
	if (id == "Object") {
		// Tested before the class name is read, so refused text creates no object. With no
		// ResourceParser at all, objects are allowed.
		if (p_res_parser && !p_res_parser->allow_objects) {
			return vp_val_fail(r_err_str, "Objects are not allowed in this text");
		}
		get_token(p_stream, token, r_line, r_err_str);
		if (token.type != TK_PARENTHESIS_OPEN) {
			return vp_val_fail(r_err_str, "Expected '('");
		}
		get_token(p_stream, token, r_line, r_err_str);
		if (token.type != TK_IDENTIFIER) {
			return vp_val_fail(r_err_str, "Expected identifier with type of object");
		}
		const String type = token.value;
		Object *obj = ClassDB::instantiate(type);
		if (!obj) {
			return vp_val_fail(r_err_str, vformat("Can't instantiate Object() of type '%s'", type));
		}
		// A counted object is released by this reference on failure; a plain one is freed below.
		Ref<RefCounted> keep = Object::cast_to<RefCounted>(obj);
		// From here on a failure is stored in err and leaves the loop instead of returning, so
		// that the cleanup after it can free the object.
		Error err = OK;
		get_token(p_stream, token, r_line, r_err_str);
		if (token.type != TK_COMMA) {
			err = vp_val_fail(r_err_str, "Expected ',' after object type");
		}
		// The loop alternates between a quoted property name with its ":" and a value. The comma
		// after the type is required even without properties, and a trailing comma is accepted:
		// "Object(Node,)" and "Object(Node, \"a\": 1,)" both fit the grammar.
		bool at_key = true;
		bool need_comma = false;
		String key;
		while (err == OK) {
			if (p_stream->is_eof()) {
				err = vp_val_fail(r_err_str, "Unexpected EOF while parsing Object()", ERR_FILE_CORRUPT);
				break;
			}
			err = get_token(p_stream, token, r_line, r_err_str);
			if (err) {
				break;
			}
			if (at_key) {
				if (token.type == TK_PARENTHESIS_CLOSE) {
					// keep lets go only when the block is left, after r_value has been given the
					// object.
					r_value = obj;
					return OK;
				}
				// The comma takes a round of its own, after which the next token may be a name or
				// the closing ")".
				if (need_comma) {
					if (token.type != TK_COMMA) {
						err = vp_val_fail(r_err_str, "Expected ',' or ')' after property");
						break;
					}
					need_comma = false;
					continue;
				}
				if (token.type != TK_STRING) {
					err = vp_val_fail(r_err_str, "Expected property name as string");
					break;
				}
				key = token.value;
				get_token(p_stream, token, r_line, r_err_str);
				if (token.type != TK_COLON) {
					err = vp_val_fail(r_err_str, "Expected ':'");
					break;
				}
				at_key = false;
			} else {
				Variant v;
				err = _parse_value(token, v, p_stream, r_line, r_err_str, p_res_parser, p_depth + 1);
				if (err) {
					break;
				}
				// Properties are set as they are read, in text order, so setters may already have
				// run on an object that a later error discards. Whether the property exists is not
				// checked.
				obj->set(StringName(key), v);
				need_comma = true;
				at_key = true;
			}
		}
		// keep is null when the object is not reference counted, and then nothing else owns it
		// yet.
		if (keep.is_null()) {
			memdelete(obj);
		}
		return err;
	}
	if (id == "Resource" || id == "SubResource" || id == "ExtResource") {
		// The token is read into the caller's variable: a typed container takes a failed
		// "Resource" back as a class name when that token closes the type.
		get_token(p_stream, r_token, r_line, r_err_str);
		// This test stays ahead of the permission test below. "Array[Resource]" names a class
		// without loading anything, and with the order reversed it would fail in text that refuses
		// resources.
		if (r_token.type != TK_PARENTHESIS_OPEN) {
			// vp_val_container_type compares this message word for word, so changing it here alone
			// would break "Array[Resource]".
			return vp_val_fail(r_err_str, "Expected '('");
		}
		if (p_res_parser && !p_res_parser->allow_objects) {
			return vp_val_fail(r_err_str, "Resources are not allowed in this text");
		}
		ParseResourceFunc func = nullptr;
		if (p_res_parser) {
			// Stays null when the reader set no callback for this word, and the argument is then
			// read as a path below.
			func = id == "Resource" ? p_res_parser->resource_func : (id == "ExtResource" ? p_res_parser->ext_resource_func : p_res_parser->sub_resource_func);
		}
		if (func) {
			Variant res;
			// The callback starts just after the "(" and has to read through the closing ")",
			// since nothing more is read here when it returns.
			const Error err = func(p_res_parser->userdata, p_stream, res, r_line, r_err_str);
			if (id == "ExtResource") {
				// An external file that is missing or cannot be opened does not stop the parse;
				// the value becomes whatever the callback left in res, null if it set nothing.
				if (err != OK && err != ERR_FILE_NOT_FOUND && err != ERR_FILE_CANT_OPEN && err != ERR_CANT_OPEN) {
					return err;
				}
			} else if (err) {
				return err;
			}
			r_value = res;
			return OK;
		}
		get_token(p_stream, token, r_line, r_err_str);
		if (token.type != TK_STRING) {
			return vp_val_fail(r_err_str, "Expected string as argument for Resource()");
		}
		const String path = token.value;
		// Loaded once into a local, so the pointer tested below is the one that gets called.
		const LoadResourceFunc load = vp_val_load_resource.load();
		Variant res;
		// Loading by path needs all three: a ResourceParser, its load_resource_paths flag and a
		// registered loader. Without them res stays null and the check below reports the failure.
		if (p_res_parser && p_res_parser->load_resource_paths && load) {
			res = load(path);
		}
		// Text that may not load resources fails as a path that does not load.
		if (res.get_type() != Variant::OBJECT) {
			return vp_val_fail(r_err_str, "Can't load resource at path: " + path);
		}
		get_token(p_stream, token, r_line, r_err_str);
		if (token.type != TK_PARENTHESIS_CLOSE) {
			return vp_val_fail(r_err_str, "Expected ')'");
		}
		r_value = res;
		return OK;
	}
	// Reads "Dictionary[K, V]({ ... })": both types first, then the entries as an ordinary
	// dictionary, which is finally assigned to one carrying the types.
	if (id == "Dictionary") {
		get_token(p_stream, token, r_line, r_err_str);
		if (token.type != TK_BRACKET_OPEN) {
			return vp_val_fail(r_err_str, "Expected '['");
		}
		get_token(p_stream, token, r_line, r_err_str);
		if (token.type != TK_IDENTIFIER) {
			return vp_val_fail(r_err_str, "Expected type identifier for key");
		}
		VpValContainerType key_type;
		bool read = false;
		Error err = vp_val_container_type(token, p_stream, r_line, r_err_str, p_res_parser, TK_COMMA, key_type, read);
		if (err) {
			return err;
		}
		// When read is true the comma was already consumed while resolving a bare "Resource" key
		// type.
		if (!read) {
			get_token(p_stream, token, r_line, r_err_str);
			if (token.type != TK_COMMA) {
				return vp_val_fail(r_err_str, "Expected ',' after key type");
			}
		}
		get_token(p_stream, token, r_line, r_err_str);
		if (token.type != TK_IDENTIFIER) {
			return vp_val_fail(r_err_str, "Expected type identifier for value");
		}
		VpValContainerType value_type;
		// read can be reused for the second side because the call resets it at its start.
		err = vp_val_container_type(token, p_stream, r_line, r_err_str, p_res_parser, TK_BRACKET_CLOSE, value_type, read);
		if (err) {
			return err;
		}
		if (!read) {
			get_token(p_stream, token, r_line, r_err_str);
			if (token.type != TK_BRACKET_CLOSE) {
				return vp_val_fail(r_err_str, "Expected ']'");
			}
		}
		get_token(p_stream, token, r_line, r_err_str);
		if (token.type != TK_PARENTHESIS_OPEN) {
			return vp_val_fail(r_err_str, "Expected '('");
		}
		get_token(p_stream, token, r_line, r_err_str);
		if (token.type != TK_CURLY_BRACKET_OPEN) {
			return vp_val_fail(r_err_str, "Expected '{'");
		}
		Dictionary values;
		err = _parse_dictionary(values, p_stream, r_line, r_err_str, p_res_parser, p_depth + 1);
		if (err) {
			return err;
		}
		get_token(p_stream, token, r_line, r_err_str);
		if (token.type != TK_PARENTHESIS_CLOSE) {
			return vp_val_fail(r_err_str, "Expected ')'");
		}
		Dictionary dict;
		// One typed side is enough; the other is passed on as NIL and stays open to any type. The
		// types are set while dict is still empty, so the entries come in under them.
		if (key_type.type != Variant::NIL || value_type.type != Variant::NIL) {
			dict.set_typed(key_type.type, key_type.class_name, key_type.script, value_type.type, value_type.class_name, value_type.script);
		}
		dict.assign(values);
		r_value = dict;
		return OK;
	}
	// The same scheme as Dictionary with a single type: "Array[int]([1, 2])" reads the type, then
	// the inner list, and assigns the list to a typed array.
	if (id == "Array") {
		get_token(p_stream, token, r_line, r_err_str);
		if (token.type != TK_BRACKET_OPEN) {
			return vp_val_fail(r_err_str, "Expected '['");
		}
		get_token(p_stream, token, r_line, r_err_str);
		if (token.type != TK_IDENTIFIER) {
			return vp_val_fail(r_err_str, "Expected type identifier");
		}
		VpValContainerType type;
		bool read = false;
		Error err = vp_val_container_type(token, p_stream, r_line, r_err_str, p_res_parser, TK_BRACKET_CLOSE, type, read);
		if (err) {
			return err;
		}
		if (!read) {
			get_token(p_stream, token, r_line, r_err_str);
			if (token.type != TK_BRACKET_CLOSE) {
				return vp_val_fail(r_err_str, "Expected ']'");
			}
		}
		get_token(p_stream, token, r_line, r_err_str);
		if (token.type != TK_PARENTHESIS_OPEN) {
			return vp_val_fail(r_err_str, "Expected '('");
		}
		get_token(p_stream, token, r_line, r_err_str);
		if (token.type != TK_BRACKET_OPEN) {
			return vp_val_fail(r_err_str, "Expected '['");
		}
		Array values;
		err = _parse_array(values, p_stream, r_line, r_err_str, p_res_parser, p_depth + 1);
		if (err) {
			return err;
		}
		get_token(p_stream, token, r_line, r_err_str);
		if (token.type != TK_PARENTHESIS_CLOSE) {
			return vp_val_fail(r_err_str, "Expected ')'");
		}
		Array array;
		// An untyped result skips set_typed and becomes a plain array.
		if (type.type != Variant::NIL) {
			array.set_typed(uint32_t(type.type), type.class_name, type.script);
		}
		array.assign(values);
		r_value = array;
		return OK;
	}

	// Packed arrays, with the names older files use.
	const auto is_one_of = [&id](std::initializer_list<const char *> p_names) {
		for (const char *name : p_names) {
			if (id == name) {
				return true;
			}
		}
		return false;
	};
	// Takes either one base64 string or a list of numbers. The first token has to be read to tell
	// them apart, so the list loop below starts with a token in hand and cannot use
	// vp_val_parse_construct, which reads its own "(".
	if (is_one_of({ "PackedByteArray", "PoolByteArray", "ByteArray" })) {
		get_token(p_stream, token, r_line, r_err_str);
		if (token.type != TK_PARENTHESIS_OPEN) {
			return vp_val_fail(r_err_str, "Expected '(' in constructor");
		}
		get_token(p_stream, token, r_line, r_err_str);
		PackedByteArray bytes;
		if (token.type == TK_PARENTHESIS_CLOSE) {
			r_value = bytes;
			return OK;
		}
		if (token.type == TK_STRING) {
			if (!vp_val_b64_decode(String(token.value), bytes)) {
				return vp_val_fail(r_err_str, "Invalid base64-encoded string");
			}
			get_token(p_stream, token, r_line, r_err_str);
			if (token.type != TK_PARENTHESIS_CLOSE) {
				return vp_val_fail(r_err_str, "Expected ')' in constructor");
			}
			r_value = bytes;
			return OK;
		}
		if (token.type != TK_NUMBER && token.type != TK_IDENTIFIER) {
			return vp_val_fail(r_err_str, "Expected base64 string, or list of numbers in constructor");
		}
		// Push the first element's token back in front of the list reader.
		LocalVector<VpValByte> list;
		while (true) {
			if (token.type == TK_NUMBER) {
				list.push_back(VpValByte(token.value));
			} else if (token.type == TK_IDENTIFIER && float_from_value_word(String(token.value)) != -1.0) {
				// Number words are accepted in a byte list too and go through the same narrowing
				// as numbers.
				list.push_back(VpValByte(Variant(float_from_value_word(String(token.value)))));
			} else {
				return vp_val_fail(r_err_str, "Expected number in constructor");
			}
			get_token(p_stream, token, r_line, r_err_str);
			if (token.type == TK_PARENTHESIS_CLOSE) {
				break;
			}
			if (token.type != TK_COMMA) {
				return vp_val_fail(r_err_str, "Expected ',' or ')' in constructor");
			}
			get_token(p_stream, token, r_line, r_err_str);
		}
		// Sized once from the finished list, then filled by index.
		bytes.resize(int64_t(list.size()));
		for (uint32_t i = 0; i < list.size(); i++) {
			bytes.set(int64_t(i), list[i].value);
		}
		r_value = bytes;
		return OK;
	}
	if (is_one_of({ "PackedStringArray", "PoolStringArray", "StringArray" })) {
		get_token(p_stream, token, r_line, r_err_str);
		if (token.type != TK_PARENTHESIS_OPEN) {
			return vp_val_fail(r_err_str, "Expected '('");
		}
		PackedStringArray strings;
		// The ")" is tested at the top of each round as well as after a string, so both "()" and a
		// trailing comma are accepted.
		while (true) {
			get_token(p_stream, token, r_line, r_err_str);
			if (token.type == TK_PARENTHESIS_CLOSE) {
				break;
			}
			// Plain quoted strings only; a string name token is refused.
			if (token.type != TK_STRING) {
				return vp_val_fail(r_err_str, "Expected string");
			}
			strings.push_back(token.value);
			get_token(p_stream, token, r_line, r_err_str);
			if (token.type == TK_PARENTHESIS_CLOSE) {
				break;
			}
			if (token.type != TK_COMMA) {
				return vp_val_fail(r_err_str, "Expected ',' or ')'");
			}
		}
		r_value = strings;
		return OK;
	}
	// The older names without a width are read as 32-bit integers.
	if (is_one_of({ "PackedInt32Array", "PackedIntArray", "PoolIntArray", "IntArray" })) {
		return vp_val_parse_packed_numbers<int32_t>(p_stream, r_value, r_line, r_err_str);
	}
	if (id == "PackedInt64Array") {
		return vp_val_parse_packed_numbers<int64_t>(p_stream, r_value, r_line, r_err_str);
	}
	// The older names without a width are read as 32-bit floats.
	if (is_one_of({ "PackedFloat32Array", "PackedRealArray", "PoolRealArray", "FloatArray" })) {
		return vp_val_parse_packed_numbers<float>(p_stream, r_value, r_line, r_err_str);
	}
	if (id == "PackedFloat64Array") {
		return vp_val_parse_packed_numbers<double>(p_stream, r_value, r_line, r_err_str);
	}
	const bool vec2 = is_one_of({ "PackedVector2Array", "PoolVector2Array", "Vector2Array" });
	const bool vec3 = is_one_of({ "PackedVector3Array", "PoolVector3Array", "Vector3Array" });
	const bool vec4 = is_one_of({ "PackedVector4Array", "PoolVector4Array", "Vector4Array" });
	const bool col = is_one_of({ "PackedColorArray", "PoolColorArray", "ColorArray" });
	// The elements are written as one flat number list without inner parentheses, so the numbers
	// are gathered first and then cut into groups.
	if (vec2 || vec3 || vec4 || col) {
		LocalVector<real_t> n;
		const Error err = vp_val_parse_construct<real_t>(p_stream, n, r_line, r_err_str);
		if (err) {
			return err;
		}
		const uint32_t group = vec2 ? 2 : (vec3 ? 3 : 4);
		// The division rounds down, so numbers that do not fill a last group are left out: five
		// numbers in a PackedVector2Array give two vectors.
		const uint32_t count = n.size() / group;
		if (vec2) {
			PackedVector2Array a;
			for (uint32_t i = 0; i < count; i++) {
				a.push_back(Vector2(n[i * 2], n[i * 2 + 1]));
			}
			r_value = a;
		} else if (vec3) {
			PackedVector3Array a;
			for (uint32_t i = 0; i < count; i++) {
				a.push_back(Vector3(n[i * 3], n[i * 3 + 1], n[i * 3 + 2]));
			}
			r_value = a;
		} else if (vec4) {
			PackedVector4Array a;
			for (uint32_t i = 0; i < count; i++) {
				a.push_back(Vector4(n[i * 4], n[i * 4 + 1], n[i * 4 + 2], n[i * 4 + 3]));
			}
			r_value = a;
		} else {
			PackedColorArray a;
			for (uint32_t i = 0; i < count; i++) {
				a.push_back(Color(n[i * 4], n[i * 4 + 1], n[i * 4 + 2], n[i * 4 + 3]));
			}
			r_value = a;
		}
		return OK;
	}

	// A misspelt or unsupported type name ends up here, having matched none of the forms above.
	return vp_val_fail(r_err_str, vformat("Unexpected identifier '%s'", id));
}

// Starts after the "[" and consumes the "]". p_depth already counts this array, so it is passed to
// the elements unchanged. Empty lists and a trailing comma are accepted: "[1, 2,]" has two
// elements. On failure r_array keeps what was read so far, and the callers here discard it.
Error VariantParser::_parse_array(Array &r_array, Stream *p_stream, int32_t &r_line, String &r_err_str, ResourceParser *p_res_parser, int32_t p_depth) {
	Token token;
	bool need_comma = false;
	while (true) {
		// Tested before reading, so that text cut off inside the array gives ERR_FILE_CORRUPT; the
		// TK_EOF token would otherwise be reported as a parse error for a missing value.
		if (p_stream->is_eof()) {
			return vp_val_fail(r_err_str, "Unexpected EOF while parsing array", ERR_FILE_CORRUPT);
		}
		const Error err = get_token(p_stream, token, r_line, r_err_str);
		if (err) {
			return err;
		}
		if (token.type == TK_BRACKET_CLOSE) {
			return OK;
		}
		if (need_comma) {
			if (token.type != TK_COMMA) {
				return vp_val_fail(r_err_str, "Expected ','");
			}
			need_comma = false;
			continue;
		}
		Variant v;
		const Error verr = _parse_value(token, v, p_stream, r_line, r_err_str, p_res_parser, p_depth);
		if (verr) {
			return verr;
		}
		r_array.push_back(v);
		need_comma = true;
	}
}

// Starts after the "{" and consumes the "}". Rounds alternate between a key with its ":" and a
// value, with the comma taking a round of its own, so a trailing comma is accepted. p_depth
// already counts this dictionary.
Error VariantParser::_parse_dictionary(Dictionary &r_dict, Stream *p_stream, int32_t &r_line, String &r_err_str, ResourceParser *p_res_parser, int32_t p_depth) {
	Token token;
	bool at_key = true;
	bool need_comma = false;
	// Declared outside the loop because the key is read in one round and used in the next.
	Variant key;
	while (true) {
		if (p_stream->is_eof()) {
			return vp_val_fail(r_err_str, "Unexpected EOF while parsing dictionary", ERR_FILE_CORRUPT);
		}
		Error err = get_token(p_stream, token, r_line, r_err_str);
		if (err) {
			return err;
		}
		if (at_key) {
			if (token.type == TK_CURLY_BRACKET_CLOSE) {
				return OK;
			}
			if (need_comma) {
				if (token.type != TK_COMMA) {
					return vp_val_fail(r_err_str, "Expected '}' or ','");
				}
				need_comma = false;
				continue;
			}
			// A key can be any value the parser knows, not just a string.
			err = _parse_value(token, key, p_stream, r_line, r_err_str, p_res_parser, p_depth);
			if (err) {
				return err;
			}
			get_token(p_stream, token, r_line, r_err_str);
			if (token.type != TK_COLON) {
				return vp_val_fail(r_err_str, "Expected ':'");
			}
			at_key = false;
		} else {
			Variant v;
			err = _parse_value(token, v, p_stream, r_line, r_err_str, p_res_parser, p_depth);
			// A value reporting missing dependencies does not fail the dictionary: its key is kept
			// with whatever v holds, which is null when the resource branch returned before
			// assigning it. Arrays make no such exception.
			if (err && err != ERR_FILE_MISSING_DEPENDENCIES) {
				return err;
			}
			// A key written twice keeps its last value.
			r_dict[key] = v;
			need_comma = true;
			at_key = true;
		}
	}
}

// Reads a single value and leaves the rest of the stream alone, so "1 2" gives 1. Blank text
// returns ERR_FILE_EOF without an error message. Lines are counted up from whatever r_err_line
// holds on entry.
Error VariantParser::parse(Stream *p_stream, Variant &r_ret, String &r_err_str, int32_t &r_err_line, ResourceParser *p_res_parser) {
	Token token;
	const Error err = get_token(p_stream, token, r_err_line, r_err_str);
	if (err) {
		return err;
	}
	if (token.type == TK_EOF) {
		return ERR_FILE_EOF;
	}
	return parse_value(token, r_ret, p_stream, r_err_line, r_err_str, p_res_parser);
}

Error VariantParser::parse_script_text(const String &p_string, Variant &r_value, String &r_error_text, int32_t &r_error_line) {
	StreamString stream;
	stream.source = p_string;
	// Needed just to carry the refusal, since a null ResourceParser would let objects be created.
	ResourceParser refuse_objects;
	refuse_objects.allow_objects = false;
	// Lines are counted from zero, so an error on the first line reports 0.
	r_error_line = 0;
	return parse(&stream, r_value, r_error_text, r_error_line, &refuse_objects);
}
