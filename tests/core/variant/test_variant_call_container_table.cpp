// The registered signatures of the container, packed-array, Callable, Signal, NodePath and
// RID methods, one table per type: the names in registration order, argument types,
// defaults (value and type), result, flags and argument names. The packed arrays share
// one table written over their element and array types.

#include "core/variant/variant_call.h"

#include "tests/core/variant/variant_test_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace variant_call_container_table_test {
namespace {

using variant_test::text;

// Lies outside the type values because the registry answers NIL both for a result of any type and
// for no result. The rows need a third state to tell them apart.
constexpr int NONE = -1; // No result.
constexpr int ANY = Variant::NIL;

// One expected method. A row's place in its table matters as much as its content, since rows are
// matched to the registry by position.
struct MethodRow {
	const char *name;
	std::vector<Variant::Type> arguments;
	// An int and not a type, so that it can hold NONE as well as any Variant type.
	int result;
	const char *flags; // c const, s static, v vararg.
	// Defaults belong to the last arguments: two arguments with one default leave the first one
	// required. In a row { 0 } is a list holding the integer 0, { Variant() } a list holding one
	// NIL, and {} no defaults at all.
	std::vector<Variant> defaults;
};

// Walks the registry list and the rows side by side. A failed ASSERT leaves only this function, so
// the calling test still goes on to its next table.
void expect_table(Variant::Type p_type, const std::vector<MethodRow> &p_rows) {
	SCOPED_TRACE(text(Variant::get_type_name(p_type)));
	List<StringName> names;
	Variant::get_builtin_method_list(p_type, &names);
	// Must hold before the loop, which indexes the rows by the position of the registry name. A
	// method added without a row stops the check here.
	ASSERT_EQ(names.size(), p_rows.size());
	size_t index = 0;
	for (const StringName &name : names) {
		const MethodRow &row = p_rows[index++];
		SCOPED_TRACE(row.name);
		// Stops at the first name that differs; past an inserted or missing method, every later
		// comparison would be against the wrong row and only add noise.
		ASSERT_EQ(text(name), row.name);
		const std::string flags = row.flags;
		// Each flag is compared as present or absent, so a flag the row lacks must also be off in
		// the registry. With "cv", const and vararg must be set and static clear.
		EXPECT_EQ(Variant::is_builtin_method_const(p_type, name), flags.find('c') != std::string::npos);
		EXPECT_EQ(Variant::is_builtin_method_static(p_type, name), flags.find('s') != std::string::npos);
		EXPECT_EQ(Variant::is_builtin_method_vararg(p_type, name), flags.find('v') != std::string::npos);
		// Together these two tell the three kinds of result apart: NONE expects no result and type
		// NIL, ANY expects a result and type NIL, and anything else expects a result of that type.
		EXPECT_EQ(Variant::has_builtin_method_return_value(p_type, name), row.result != NONE);
		EXPECT_EQ(Variant::get_builtin_method_return_type(p_type, name), row.result == NONE ? Variant::NIL : Variant::Type(row.result));
		ASSERT_EQ(Variant::get_builtin_method_argument_count(p_type, name), int(row.arguments.size()));
		// The lookup gives the registry entry itself, needed for the argument names and for asking
		// about indices outside the signature. It is checked for null before its first use.
		const BuiltinMethodInfo *info = builtin_method_registry->lookup(p_type, name);
		ASSERT_NE(info, nullptr);
		for (int i = 0; i < int(row.arguments.size()); i++) {
			EXPECT_EQ(Variant::get_builtin_method_argument_type(p_type, name, i), row.arguments[size_t(i)]) << "argument " << i;
		}
		// Outside the arguments every index answers NIL.
		EXPECT_EQ(info->get_argument_type(-1), Variant::NIL);
		// The first index past the end: 2 for a method with two arguments, and 0 for one with
		// none.
		EXPECT_EQ(info->get_argument_type(int32_t(row.arguments.size())), Variant::NIL);
		const Vector<Variant> defaults = Variant::get_builtin_method_default_arguments(p_type, name);
		// The counts must match first, since the loop below indexes both lists by the row's
		// length.
		ASSERT_EQ(size_t(defaults.size()), row.defaults.size());
		for (size_t i = 0; i < row.defaults.size(); i++) {
			// The type is checked separately so that a default of the wrong type, such as 0 for
			// false, fails whatever the value comparison makes of the pair.
			EXPECT_EQ(defaults[int64_t(i)].get_type(), row.defaults[i].get_type()) << "default " << i;
			EXPECT_EQ(defaults[int64_t(i)], row.defaults[i]) << "default " << i;
		}
		// Argument names are expected for this one method only; everywhere else the list must be
		// empty, so registering a name for another method fails here.
		const bool is_rpc_id = p_type == Variant::CALLABLE && name == StringName("rpc_id");
		ASSERT_EQ(info->argument_names.size(), is_rpc_id ? 1 : 0);
		if (is_rpc_id) {
			EXPECT_EQ(info->argument_names[0], String("peer_id"));
		}
	}
}

// Short names that keep a row on one line. NIL is used in argument lists, which need a real type
// value, while ANY is the int of the same value for the result column.
const Variant::Type NIL = Variant::NIL;
const Variant::Type BOOL = Variant::BOOL;
const Variant::Type INT = Variant::INT;
const Variant::Type FLOAT = Variant::FLOAT;
const Variant::Type STRING = Variant::STRING;
const Variant::Type STRING_NAME = Variant::STRING_NAME;
const Variant::Type NODE_PATH = Variant::NODE_PATH;
const Variant::Type CALLABLE = Variant::CALLABLE;
const Variant::Type DICTIONARY = Variant::DICTIONARY;
const Variant::Type ARRAY = Variant::ARRAY;
const Variant::Type BYTES = Variant::PACKED_BYTE_ARRAY;

// The calls that take a Callable, such as filter and reduce, carry the const flag, while those
// that reorder or resize the array do not. The sample runs in the forms test check that const
// methods leave their base unchanged.
TEST(VariantCallContainerTable, ArrayMethods) {
	// The order is part of what is tested, so a new method's row goes where it is registered. In
	// slice, three defaults serve four arguments: the start is required, and the end, step and
	// deep copy flag fall back to 2147483647, 1 and false. A forward search starts at 0 by default
	// and a backward one at -1.
	expect_table(Variant::ARRAY, {
										 { "size", {}, INT, "c", {} },
										 { "is_empty", {}, BOOL, "c", {} },
										 { "clear", {}, NONE, "", {} },
										 { "hash", {}, INT, "c", {} },
										 { "assign", { ARRAY }, NONE, "", {} },
										 { "get", { INT }, ANY, "c", {} },
										 { "set", { INT, NIL }, NONE, "", {} },
										 { "push_back", { NIL }, NONE, "", {} },
										 { "push_front", { NIL }, NONE, "", {} },
										 { "append", { NIL }, NONE, "", {} },
										 { "append_array", { ARRAY }, NONE, "", {} },
										 { "resize", { INT }, INT, "", {} },
										 { "insert", { INT, NIL }, INT, "", {} },
										 { "remove_at", { INT }, NONE, "", {} },
										 { "fill", { NIL }, NONE, "", {} },
										 { "erase", { NIL }, NONE, "", {} },
										 { "front", {}, ANY, "c", {} },
										 { "back", {}, ANY, "c", {} },
										 { "pick_random", {}, ANY, "c", {} },
										 { "find", { NIL, INT }, INT, "c", { 0 } },
										 { "find_custom", { CALLABLE, INT }, INT, "c", { 0 } },
										 { "rfind", { NIL, INT }, INT, "c", { -1 } },
										 { "rfind_custom", { CALLABLE, INT }, INT, "c", { -1 } },
										 { "count", { NIL }, INT, "c", {} },
										 { "has", { NIL }, BOOL, "c", {} },
										 { "pop_back", {}, ANY, "", {} },
										 { "pop_front", {}, ANY, "", {} },
										 { "pop_at", { INT }, ANY, "", {} },
										 { "sort", {}, NONE, "", {} },
										 { "sort_custom", { CALLABLE }, NONE, "", {} },
										 { "shuffle", {}, NONE, "", {} },
										 { "bsearch", { NIL, BOOL }, INT, "c", { true } },
										 { "bsearch_custom", { NIL, CALLABLE, BOOL }, INT, "c", { true } },
										 { "reverse", {}, NONE, "", {} },
										 { "duplicate", { BOOL }, ARRAY, "c", { false } },
										 { "slice", { INT, INT, INT, BOOL }, ARRAY, "c", { 2147483647, 1, false } },
										 { "filter", { CALLABLE }, ARRAY, "c", {} },
										 { "map", { CALLABLE }, ARRAY, "c", {} },
										 { "reduce", { CALLABLE, NIL }, ANY, "c", { Variant() } },
										 { "any", { CALLABLE }, BOOL, "c", {} },
										 { "all", { CALLABLE }, BOOL, "c", {} },
										 { "max", {}, ANY, "c", {} },
										 { "min", {}, ANY, "c", {} },
										 { "is_typed", {}, BOOL, "c", {} },
										 { "is_same_typed", { ARRAY }, BOOL, "c", {} },
										 { "get_typed_builtin", {}, INT, "c", {} },
										 { "get_typed_class_name", {}, STRING_NAME, "c", {} },
										 { "get_typed_script", {}, ANY, "c", {} },
										 { "make_read_only", {}, NONE, "", {} },
										 { "is_read_only", {}, BOOL, "c", {} },
								 });
}

// Some names shared with Array have other signatures here: set and erase return a bool, where
// Array's return nothing, so rows cannot be copied between the two tables.
TEST(VariantCallContainerTable, DictionaryMethods) {
	// The default of get and get_or_add is a single NIL value, not an empty list, so both may be
	// called with the key alone. get is const and get_or_add is not, since it may add the key.
	// recursive_equal has no default for its integer, so both of its arguments are required.
	expect_table(Variant::DICTIONARY, {
											  { "size", {}, INT, "c", {} },
											  { "is_empty", {}, BOOL, "c", {} },
											  { "clear", {}, NONE, "", {} },
											  { "assign", { DICTIONARY }, NONE, "", {} },
											  { "sort", {}, NONE, "", {} },
											  { "merge", { DICTIONARY, BOOL }, NONE, "", { false } },
											  { "merged", { DICTIONARY, BOOL }, DICTIONARY, "c", { false } },
											  { "has", { NIL }, BOOL, "c", {} },
											  { "has_all", { ARRAY }, BOOL, "c", {} },
											  { "find_key", { NIL }, ANY, "c", {} },
											  { "erase", { NIL }, BOOL, "", {} },
											  { "hash", {}, INT, "c", {} },
											  { "keys", {}, ARRAY, "c", {} },
											  { "values", {}, ARRAY, "c", {} },
											  { "duplicate", { BOOL }, DICTIONARY, "c", { false } },
											  { "get", { NIL, NIL }, ANY, "c", { Variant() } },
											  { "get_or_add", { NIL, NIL }, ANY, "", { Variant() } },
											  { "set", { NIL, NIL }, BOOL, "", {} },
											  { "is_typed", {}, BOOL, "c", {} },
											  { "is_typed_key", {}, BOOL, "c", {} },
											  { "is_typed_value", {}, BOOL, "c", {} },
											  { "is_same_typed", { DICTIONARY }, BOOL, "c", {} },
											  { "is_same_typed_key", { DICTIONARY }, BOOL, "c", {} },
											  { "is_same_typed_value", { DICTIONARY }, BOOL, "c", {} },
											  { "get_typed_key_builtin", {}, INT, "c", {} },
											  { "get_typed_value_builtin", {}, INT, "c", {} },
											  { "get_typed_key_class_name", {}, STRING_NAME, "c", {} },
											  { "get_typed_value_class_name", {}, STRING_NAME, "c", {} },
											  { "get_typed_key_script", {}, ANY, "c", {} },
											  { "get_typed_value_script", {}, ANY, "c", {} },
											  { "make_read_only", {}, NONE, "", {} },
											  { "is_read_only", {}, BOOL, "c", {} },
											  { "recursive_equal", { DICTIONARY, INT }, BOOL, "c", {} },
									  });
}

// Four tables in one test: if one stops at a mismatch, those after it are still checked.
TEST(VariantCallContainerTable, CallableSignalPathAndHandleMethods) {
	// create is the only static row in these tables. The vararg rows list only their fixed
	// arguments, so call shows none and rpc_id shows just its integer. Of the vararg methods, call
	// and bind return something, while call_deferred and the two rpc methods do not.
	expect_table(Variant::CALLABLE, {
											{ "create", { NIL, STRING_NAME }, CALLABLE, "s", {} },
											{ "callv", { ARRAY }, ANY, "c", {} },
											{ "is_null", {}, BOOL, "c", {} },
											{ "is_custom", {}, BOOL, "c", {} },
											{ "is_standard", {}, BOOL, "c", {} },
											{ "is_valid", {}, BOOL, "c", {} },
											{ "get_object", {}, Variant::OBJECT, "c", {} },
											{ "get_object_id", {}, INT, "c", {} },
											{ "get_method", {}, STRING_NAME, "c", {} },
											{ "get_argument_count", {}, INT, "c", {} },
											{ "get_bound_arguments_count", {}, INT, "c", {} },
											{ "get_bound_arguments", {}, ARRAY, "c", {} },
											{ "get_unbound_arguments_count", {}, INT, "c", {} },
											{ "hash", {}, INT, "c", {} },
											{ "bindv", { ARRAY }, CALLABLE, "", {} },
											{ "unbind", { INT }, CALLABLE, "c", {} },
											{ "call", {}, ANY, "cv", {} },
											{ "call_deferred", {}, NONE, "cv", {} },
											{ "rpc", {}, NONE, "cv", {} },
											{ "rpc_id", { INT }, NONE, "cv", {} },
											{ "bind", {}, CALLABLE, "cv", {} },
									});
	// connect has one default for two arguments: the Callable is required and the integer falls
	// back to 0. It returns an integer, whereas disconnect returns nothing. emit takes any number
	// of values, so it declares none.
	expect_table(Variant::SIGNAL, {
										  { "is_null", {}, BOOL, "c", {} },
										  { "get_object", {}, Variant::OBJECT, "c", {} },
										  { "get_object_id", {}, INT, "c", {} },
										  { "get_name", {}, STRING_NAME, "c", {} },
										  { "connect", { CALLABLE, INT }, INT, "", { 0 } },
										  { "disconnect", { CALLABLE }, NONE, "", {} },
										  { "is_connected", { CALLABLE }, BOOL, "c", {} },
										  { "get_connections", {}, ARRAY, "c", {} },
										  { "has_connections", {}, BOOL, "c", {} },
										  { "emit", {}, NONE, "cv", {} },
								  });
	// Related methods are not always neighbours: hash stands between get_subname_count and
	// get_subname. Regrouping the rows would fail the name check.
	expect_table(Variant::NODE_PATH, {
											 { "is_absolute", {}, BOOL, "c", {} },
											 { "get_name_count", {}, INT, "c", {} },
											 { "get_name", { INT }, STRING_NAME, "c", {} },
											 { "get_subname_count", {}, INT, "c", {} },
											 { "hash", {}, INT, "c", {} },
											 { "get_subname", { INT }, STRING_NAME, "c", {} },
											 { "get_concatenated_names", {}, STRING_NAME, "c", {} },
											 { "get_concatenated_subnames", {}, STRING_NAME, "c", {} },
											 { "slice", { INT, INT }, NODE_PATH, "c", { 2147483647 } },
											 { "get_as_property_path", {}, NODE_PATH, "c", {} },
											 { "is_empty", {}, BOOL, "c", {} },
									 });
	expect_table(Variant::RID, {
									   { "is_valid", {}, BOOL, "c", {} },
									   { "get_id", {}, INT, "c", {} },
							   });
}

// get and set, then the block; to_byte_array only on the typed arrays.
std::vector<MethodRow> packed_common_rows(Variant::Type p_array, Variant::Type p_element) {
	// The element type serves as both argument and result: for a string array, get returns STRING
	// and set takes an INT and a STRING. Unlike in the Array table, bsearch and duplicate carry no
	// const flag here.
	std::vector<MethodRow> rows = {
		{ "get", { INT }, p_element, "c", {} },
		{ "set", { INT, p_element }, NONE, "", {} },
		{ "size", {}, INT, "c", {} },
		{ "is_empty", {}, BOOL, "c", {} },
		{ "push_back", { p_element }, BOOL, "", {} },
		{ "append", { p_element }, BOOL, "", {} },
		{ "append_array", { p_array }, NONE, "", {} },
		{ "remove_at", { INT }, NONE, "", {} },
		{ "insert", { INT, p_element }, INT, "", {} },
		{ "fill", { p_element }, NONE, "", {} },
		{ "resize", { INT }, INT, "", {} },
		{ "clear", {}, NONE, "", {} },
		{ "has", { p_element }, BOOL, "c", {} },
		{ "reverse", {}, NONE, "", {} },
		{ "slice", { INT, INT }, p_array, "c", { 2147483647 } },
		{ "to_byte_array", {}, BYTES, "c", {} },
		{ "sort", {}, NONE, "", {} },
		{ "bsearch", { p_element, BOOL }, INT, "", { true } },
		{ "duplicate", {}, p_array, "", {} },
		{ "find", { p_element, INT }, INT, "c", { 0 } },
		{ "rfind", { p_element, INT }, INT, "c", { -1 } },
		{ "count", { p_element }, INT, "c", {} },
	};
	// Counting from 0, get is row 0, slice is 14 and to_byte_array is 15, so this removes exactly
	// that row and leaves 21. The index is tied to the list above: a row added or removed before
	// it means this number has to change too.
	if (p_array == BYTES) {
		rows.erase(rows.begin() + 15);
	}
	return rows;
}

TEST(VariantCallContainerTable, TypedPackedArrayMethods) {
	// Each pair is an array type and the type its elements have as a Variant. The 32-bit and
	// 64-bit arrays share INT or FLOAT, because a Variant has a single integer type and a single
	// float type; the width shows only in the array type.
	const Variant::Type elements[][2] = {
		{ Variant::PACKED_INT32_ARRAY, INT },
		{ Variant::PACKED_INT64_ARRAY, INT },
		{ Variant::PACKED_FLOAT32_ARRAY, FLOAT },
		{ Variant::PACKED_FLOAT64_ARRAY, FLOAT },
		{ Variant::PACKED_STRING_ARRAY, STRING },
		{ Variant::PACKED_VECTOR2_ARRAY, Variant::VECTOR2 },
		{ Variant::PACKED_VECTOR3_ARRAY, Variant::VECTOR3 },
		{ Variant::PACKED_COLOR_ARRAY, Variant::COLOR },
		{ Variant::PACKED_VECTOR4_ARRAY, Variant::VECTOR4 },
	};
	// A table that stops early does not end the loop, so one run reports on every typed array.
	for (const auto &element : elements) {
		expect_table(element[0], packed_common_rows(element[0], element[1]));
	}
}

TEST(VariantCallContainerTable, PackedByteArrayMethods) {
	// Bytes are passed and returned as INT, since there is no byte type among the Variant types.
	// The shared rows come first because the byte array registers them ahead of its own.
	std::vector<MethodRow> rows = packed_common_rows(BYTES, INT);
	// The 39 methods that only byte arrays have. Where a method has two arguments and one default,
	// the first stays required: decompress needs its first integer and the second falls back to 0.
	// Every decode row is const and every encode row is not. encode_var takes any value, hence NIL
	// in the middle, and is the one encoder that returns something.
	const std::vector<MethodRow> own = {
		{ "get_string_from_ascii", {}, STRING, "c", {} },
		{ "get_string_from_utf8", {}, STRING, "c", {} },
		{ "get_string_from_utf16", {}, STRING, "c", {} },
		{ "get_string_from_utf32", {}, STRING, "c", {} },
		{ "get_string_from_wchar", {}, STRING, "c", {} },
		{ "hex_encode", {}, STRING, "c", {} },
		{ "compress", { INT }, BYTES, "c", { 0 } },
		{ "decompress", { INT, INT }, BYTES, "c", { 0 } },
		{ "decompress_dynamic", { INT, INT }, BYTES, "c", { 0 } },
		{ "decode_u8", { INT }, INT, "c", {} },
		{ "decode_s8", { INT }, INT, "c", {} },
		{ "decode_u16", { INT }, INT, "c", {} },
		{ "decode_s16", { INT }, INT, "c", {} },
		{ "decode_u32", { INT }, INT, "c", {} },
		{ "decode_s32", { INT }, INT, "c", {} },
		{ "decode_u64", { INT }, INT, "c", {} },
		{ "decode_s64", { INT }, INT, "c", {} },
		{ "decode_half", { INT }, FLOAT, "c", {} },
		{ "decode_float", { INT }, FLOAT, "c", {} },
		{ "decode_double", { INT }, FLOAT, "c", {} },
		{ "has_encoded_var", { INT, BOOL }, BOOL, "c", { false } },
		{ "decode_var", { INT, BOOL }, ANY, "c", { false } },
		{ "decode_var_size", { INT, BOOL }, INT, "c", { false } },
		{ "to_int32_array", {}, Variant::PACKED_INT32_ARRAY, "c", {} },
		{ "to_int64_array", {}, Variant::PACKED_INT64_ARRAY, "c", {} },
		{ "to_float32_array", {}, Variant::PACKED_FLOAT32_ARRAY, "c", {} },
		{ "to_float64_array", {}, Variant::PACKED_FLOAT64_ARRAY, "c", {} },
		{ "encode_u8", { INT, INT }, NONE, "", {} },
		{ "encode_s8", { INT, INT }, NONE, "", {} },
		{ "encode_u16", { INT, INT }, NONE, "", {} },
		{ "encode_s16", { INT, INT }, NONE, "", {} },
		{ "encode_u32", { INT, INT }, NONE, "", {} },
		{ "encode_s32", { INT, INT }, NONE, "", {} },
		{ "encode_u64", { INT, INT }, NONE, "", {} },
		{ "encode_s64", { INT, INT }, NONE, "", {} },
		{ "encode_half", { INT, FLOAT }, NONE, "", {} },
		{ "encode_float", { INT, FLOAT }, NONE, "", {} },
		{ "encode_double", { INT, FLOAT }, NONE, "", {} },
		{ "encode_var", { INT, NIL, BOOL }, INT, "", { false } },
	};
	// Appending gives 21 + 39 = 60 rows, the same count the forms test expects for this type.
	rows.insert(rows.end(), own.begin(), own.end());
	expect_table(BYTES, rows);
}

// Two names for one operation share the fast entries (and the UTF-16 reader all three).
TEST(VariantCallContainerTable, AliasesShareTheirEntries) {
	// A generic array and packed arrays of bytes, strings and vectors, so the sharing is checked
	// for differing kinds of element.
	const Variant::Type types[] = { Variant::ARRAY, Variant::PACKED_BYTE_ARRAY, Variant::PACKED_STRING_ARRAY, Variant::PACKED_VECTOR3_ARRAY };
	for (Variant::Type type : types) {
		// Comparing the function pointers shows that both names lead to one entry, which is
		// stronger than finding equal results. The by-name entries of this pair are not compared.
		EXPECT_EQ(Variant::get_validated_builtin_method(type, "append"), Variant::get_validated_builtin_method(type, "push_back"));
		EXPECT_EQ(Variant::get_ptr_builtin_method(type, "append"), Variant::get_ptr_builtin_method(type, "push_back"));
	}
	const BuiltinMethodInfo *utf16 = builtin_method_registry->lookup(BYTES, "get_string_from_utf16");
	const BuiltinMethodInfo *wchar = builtin_method_registry->lookup(BYTES, "get_string_from_wchar");
	// Both lookups have to succeed before the entries are read below; a null here ends the test
	// instead of crashing it.
	ASSERT_TRUE(utf16 != nullptr && wchar != nullptr);
	// Here the by-name entry is compared as well, so all three ways of calling these two names run
	// the same code.
	EXPECT_EQ(utf16->call, wchar->call);
	EXPECT_EQ(utf16->validated_call, wchar->validated_call);
	EXPECT_EQ(utf16->ptrcall, wchar->ptrcall);
	// Names of other types' tables are not found here.
	EXPECT_FALSE(Variant::has_builtin_method(BYTES, "to_byte_array"));
	// Dictionary has separate key and value versions of this query, so the plain Array name must
	// not resolve for it.
	EXPECT_FALSE(Variant::has_builtin_method(Variant::DICTIONARY, "get_typed_builtin"));
}

} // namespace
} // namespace variant_call_container_table_test
