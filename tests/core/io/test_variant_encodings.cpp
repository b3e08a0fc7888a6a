// The start-up installer hands the encodings to the Variant layer's script utilities and
// to PackedByteArray's methods; the test main runs it, as start-up will.

#include "core/io/variant_encodings.h"

#include "core/object/object_db.h"
#include "core/variant/variant.h"
#include "core/variant/variant_utility.h"
#include "tests/core/variant/variant_call_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

namespace variant_encodings_test {
namespace {

using namespace variant_call_test_helpers;

// Calls a script utility by name, passing an array of argument pointers. The pointers refer into
// p_args, so p_args has to live until the call returns. A failed call is recorded with EXPECT,
// because gtest's ASSERT macros cannot be used in a function that returns a value.
Variant utility(const StringName &p_name, const std::vector<Variant> &p_args) {
	std::vector<const Variant *> pointers = pointers_to(p_args);
	Variant result;
	Callable::CallError error;
	Variant::call_utility_function(p_name, &result, pointers.data(), int(pointers.size()), error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << text(p_name);
	return result;
}

TEST(VariantEncodings, ScriptUtilitiesAndByteArraysReachBothEncodings) {
	Dictionary dictionary;
	dictionary["k"] = 1.25;
	Array array;
	array.push_back(Vector2(0.5, 0));
	array.push_back("text");
	array.push_back(dictionary);
	const Variant value = array;
	const Variant bytes = utility("var_to_bytes", { value });
	// The type is asserted first, since both decoders below need a byte array to work on.
	ASSERT_EQ(bytes.get_type(), Variant::PACKED_BYTE_ARRAY);
	EXPECT_EQ(utility("bytes_to_var", { bytes }), value);
	Variant packed = bytes;
	// Offset 0 starts at the first byte, so the whole array is decoded again.
	EXPECT_EQ(call_ok(packed, "decode_var", { 0 }), value);

	const Variant text = utility("var_to_str", { value });
	ASSERT_EQ(text.get_type(), Variant::STRING);
	EXPECT_NE(String(text).find("Vector2(0.5, 0)"), -1) << ::text(String(text));
	EXPECT_EQ(utility("str_to_var", { text }), value);
}

TEST(VariantEncodings, TextFromScriptsNeverMakesObjects) {
	// Taken before the parse: an object that was made and kept would raise the count, which a NIL
	// result alone would not show.
	const int objects = ObjectDB::get_instance_count();
	ErrorCapture capture; // Whatever the parser reports about the refused form.
	EXPECT_EQ(utility("str_to_var", { "Object(RefCounted, \"script\": null)" }).get_type(), Variant::NIL);
	EXPECT_EQ(ObjectDB::get_instance_count(), objects);
}

} // namespace
} // namespace variant_encodings_test
