// The three call forms of every registered built-in method agree: the call by name
// (Variant::callp, or Variant::call_static_by_name for a static method), the validated entry
// and the pointer entry give the same result and the same reports, leave the base as it
// was, and a StringName base gives what a String base of the same text gives.

#include "core/variant/variant_call.h"

#include "tests/core/variant/container_test_helpers.h"
#include "tests/core/variant/variant_call_test_helpers.h"
#include "tests/core/variant/variant_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace variant_call_forms_test {
namespace {

using variant_test::text;
using namespace variant_call_test_helpers;

// A value of a declared argument type; p_index varies the values between arguments. INT
// arguments lie above 2^32 so that the low 32 bits (small numbers) are what 32-bit
// parameters see in every form, while 64-bit ones see the whole number.
Variant sample_argument(Variant::Type p_type, int p_index) {
	switch (p_type) {
		case Variant::NIL:
			return container_test::make_array({ "x", 7 });
		case Variant::BOOL:
			return p_index % 2 == 0;
		case Variant::INT:
			return int64_t(4294967296) + 2 + p_index;
		case Variant::FLOAT:
			return 2.5 + p_index;
		case Variant::STRING:
			return p_index == 0 ? "l" : (p_index == 1 ? "o" : "/");
		case Variant::PACKED_STRING_ARRAY:
			return PackedStringArray({ "a", "b", "c" });
		default:
			ADD_FAILURE() << "no sample of type " << text(Variant::get_type_name(p_type));
			return Variant();
	}
}

// The bases the methods run on: plain text, paths, numbers, escapes, non-ASCII text and
// the empty text.
const char *const base_texts[] = {
	"Hello, World",
	"res://folder/file.tar.gz",
	"0x1F",
	"  12.5e3,7,,-2  ",
	"{0} and {1}",
	"a\\tb\"<&>'",
	"",
};

TEST(VariantCallForms, EveryTextMethodGivesTheSameResultByNameValidatedAndByPointer) {
	int visited = 0;
	const Variant::Type types[] = { Variant::STRING, Variant::STRING_NAME };
	for (Variant::Type type : types) {
		List<StringName> methods;
		Variant::get_builtin_method_list(type, &methods);
		for (const StringName &method : methods) {
			SCOPED_TRACE(text(Variant::get_type_name(type)) + "." + text(method));
			visited++;
			std::vector<Variant> args;
			for (int i = 0; i < Variant::get_builtin_method_argument_count(type, method); i++) {
				args.push_back(sample_argument(Variant::get_builtin_method_argument_type(type, method, i), i));
			}
			for (const char *base_text : base_texts) {
				SCOPED_TRACE(std::string("base \"") + base_text + "\"");
				const Variant base = type == Variant::STRING ? Variant(String::utf8(base_text)) : Variant(StringName(String::utf8(base_text)));
				const CallOutcome by_name = call_by_name(type, base, method, args);
				const CallOutcome validated = call_validated(type, base, method, args);
				const CallOutcome pointer = call_pointer(type, base, method, args);
				const Variant::Type return_type = Variant::get_builtin_method_return_type(type, method);
				if (return_type != Variant::NIL) {
					EXPECT_EQ(by_name.result.get_type(), return_type);
				}
				EXPECT_TRUE(same_value(validated.result, by_name.result)) << text(validated.result) << " is not " << text(by_name.result);
				EXPECT_TRUE(same_value(pointer.result, by_name.result)) << text(pointer.result) << " is not " << text(by_name.result);
				EXPECT_EQ(validated.reports, by_name.reports);
				EXPECT_EQ(pointer.reports, by_name.reports);

				// StringName's methods are String's on the name's text (its hash aside).
				if (type == Variant::STRING_NAME && method != StringName("hash")) {
					const CallOutcome as_string = call_by_name(Variant::STRING, String::utf8(base_text), method, args);
					EXPECT_TRUE(same_value(by_name.result, as_string.result)) << text(by_name.result) << " is not " << text(as_string.result);
				}
			}
		}
	}
	EXPECT_EQ(visited, 109 + 103);
}

// Names made from a static C text are widened byte by byte in every form: 0xE9 is one
// character, code 233.
TEST(VariantCallForms, AStaticNameIsReadByteByByteInEveryForm) {
	static const char latin1_text[] = "caf\xE9 na\xEFve";
	const Variant base = StringName(StaticCString::create(latin1_text));
	const std::vector<Variant> at = { int64_t(3) };
	EXPECT_EQ(call_by_name(Variant::STRING_NAME, base, "unicode_at", at).result, Variant(int64_t(233)));
	EXPECT_EQ(call_validated(Variant::STRING_NAME, base, "unicode_at", at).result, Variant(int64_t(233)));
	EXPECT_EQ(call_pointer(Variant::STRING_NAME, base, "unicode_at", at).result, Variant(int64_t(233)));
	EXPECT_EQ(call_pointer(Variant::STRING_NAME, base, "length", {}).result, Variant(int64_t(10)));
	EXPECT_EQ(call_validated(Variant::STRING_NAME, base, "to_upper", {}).result, Variant(String::utf8("CAF\u00C9 NA\u00CFVE")));
}

// The validated entries write in place: a BOOL result changes the first payload byte only,
// and a String result that shared its text with another Variant leaves that one alone.
TEST(VariantCallForms, ValidatedEntriesWriteInPlace) {
	Variant base = "abc";
	const Variant prefix = "ab";
	const Variant *args[] = { &prefix };
	Variant flag = false;
	*VariantInternal::get_int(&flag) = int64_t(0x0102030405060700);
	Variant::get_validated_builtin_method(Variant::STRING, "begins_with")(&base, args, 1, &flag);
	EXPECT_EQ(uint64_t(*VariantInternal::get_int(&flag)), uint64_t(0x0102030405060701));
	EXPECT_TRUE(*VariantInternal::get_bool(&flag));

	const Variant other = "shared text";
	Variant result = other;
	Variant::get_validated_builtin_method(Variant::STRING, "to_upper")(&base, nullptr, 0, &result);
	EXPECT_EQ(result, Variant("ABC"));
	EXPECT_EQ(other, Variant("shared text"));

	// A packed result goes into the result's own holder: Variants sharing the holder see it.
	Variant bytes = PackedByteArray();
	const Variant holder_copy = bytes;
	Variant::get_validated_builtin_method(Variant::STRING, "to_utf8_buffer")(&base, nullptr, 0, &bytes);
	EXPECT_EQ(bytes, Variant(PackedByteArray({ 'a', 'b', 'c' })));
	EXPECT_EQ(holder_copy, bytes);
}

} // namespace
} // namespace variant_call_forms_test
