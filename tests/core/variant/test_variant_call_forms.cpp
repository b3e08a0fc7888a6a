// The three call forms of every registered built-in method agree: the call by name
// (Variant::callp, or Variant::call_static_by_name for a static method), the validated entry
// and the pointer entry give the same result and the same reports, leave the base as it
// was, and a StringName base gives what a String base of the same text gives.

#include "core/variant/variant_call.h"

#include "tests/core/variant/container_test_helpers.h"
#include "tests/core/variant/variant_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace variant_call_forms_test {

using variant_test::text;

std::vector<const Variant *> pointers_to(const std::vector<Variant> &p_args) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	return pointers;
}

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

// A Variant of a type holding its default value, ready to receive a result in place.
Variant result_of_type(Variant::Type p_type) {
	if (p_type == Variant::NIL) {
		return "held before";
	}
	Variant result;
	Callable::CallError ce;
	Variant::construct(p_type, result, nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	return result;
}

struct Outcome {
	Variant result;
	size_t reports = 0;
};

Outcome call_by_name(Variant::Type p_type, const Variant &p_base, const StringName &p_method, const std::vector<Variant> &p_args) {
	ErrorCapture capture;
	Outcome outcome;
	std::vector<const Variant *> pointers = pointers_to(p_args);
	Callable::CallError ce;
	if (Variant::is_builtin_method_static(p_type, p_method)) {
		Variant::call_static_by_name(p_type, p_method, pointers.data(), int(pointers.size()), outcome.result, ce);
	} else {
		Variant base = p_base;
		base.callp(p_method, pointers.data(), int(pointers.size()), outcome.result, ce);
		EXPECT_TRUE(base.hash_compare(p_base)) << "the call changed its base";
	}
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	outcome.reports = capture.count();
	return outcome;
}

Outcome call_validated(Variant::Type p_type, const Variant &p_base, const StringName &p_method, const std::vector<Variant> &p_args) {
	Outcome outcome;
	outcome.result = result_of_type(Variant::get_builtin_method_return_type(p_type, p_method));
	ErrorCapture capture;
	std::vector<const Variant *> pointers = pointers_to(p_args);
	Variant base = p_base;
	Variant::get_validated_builtin_method(p_type, p_method)(&base, pointers.data(), int(pointers.size()), &outcome.result);
	EXPECT_TRUE(base.hash_compare(p_base)) << "the validated entry changed its base";
	outcome.reports = capture.count();
	return outcome;
}

Outcome call_pointer(Variant::Type p_type, const Variant &p_base, const StringName &p_method, const std::vector<Variant> &p_args) {
	Outcome outcome;
	const Variant::Type return_type = Variant::get_builtin_method_return_type(p_type, p_method);
	outcome.result = result_of_type(return_type);
	std::vector<const void *> raw;
	for (size_t i = 0; i < p_args.size(); i++) {
		const bool any = Variant::get_builtin_method_argument_type(p_type, p_method, int(i)) == Variant::NIL;
		raw.push_back(any ? static_cast<const void *>(&p_args[i]) : VariantInternal::get_opaque_pointer(&p_args[i]));
	}
	void *result = return_type == Variant::NIL ? static_cast<void *>(&outcome.result) : VariantInternal::get_opaque_pointer(&outcome.result);
	ErrorCapture capture;
	Variant base = p_base;
	void *raw_base = Variant::is_builtin_method_static(p_type, p_method) ? nullptr : VariantInternal::get_opaque_pointer(&base);
	Variant::get_ptr_builtin_method(p_type, p_method)(raw_base, raw.data(), result, int(raw.size()));
	EXPECT_TRUE(base.hash_compare(p_base)) << "the pointer entry changed its base";
	outcome.reports = capture.count();
	return outcome;
}

bool same_value(const Variant &p_a, const Variant &p_b) {
	return p_a.get_type() == p_b.get_type() && p_a.hash_compare(p_b);
}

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
				const Outcome by_name = call_by_name(type, base, method, args);
				const Outcome validated = call_validated(type, base, method, args);
				const Outcome pointer = call_pointer(type, base, method, args);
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
					const Outcome as_string = call_by_name(Variant::STRING, String::utf8(base_text), method, args);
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

} // namespace variant_call_forms_test
