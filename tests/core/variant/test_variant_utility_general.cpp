// The random, text, printing, encoding and object-identity utility functions, each family in
// the three call forms (utility_test::call), with their outputs captured.

#include "core/object/object.h"
#include "core/object/object_db.h"
#include "core/object/ref_counted.h"
#include "core/os/os.h"
#include "tests/core/variant/encoding_test_helpers.h"
#include "tests/core/variant/utility_test_helpers.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/print_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace variant_utility_general_test {
namespace {

using utility_test::value_of;

// --- Random numbers ---------------------------------------------------------------------------

// The draws of one function after seeding with p_seed, by name, validated and by pointer.
std::vector<int64_t> general_test_draws(const char *p_name, std::vector<Variant> p_args, int p_form) {
	const StringName name(p_name);
	// Each form reads its arguments differently: by name and validated take pointers to Variants,
	// while the pointer form takes bare int64_t values. Since everything is turned into int64_t,
	// the helper suits functions with integer arguments and an integer result.
	std::vector<const Variant *> pointers;
	std::vector<const void *> bare;
	std::vector<int64_t> ints;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
		ints.push_back(int64_t(arg));
	}
	// The addresses are taken in a second loop, after ints is complete. Taken while it was still
	// growing, they could be left dangling when the vector moves its storage.
	for (const int64_t &value : ints) {
		bare.push_back(&value);
	}
	// value_of runs seed in all three forms. Each run sets the same seed, so the draws below still
	// begin at the start of the sequence.
	value_of("seed", { 12345 });
	std::vector<int64_t> draws;
	for (int i = 0; i < 8; i++) {
		if (p_form == 0) {
			Callable::CallError error;
			Variant result;
			Variant::call_utility_function(name, &result, pointers.data(), int(pointers.size()), error);
			draws.push_back(int64_t(result));
		} else if (p_form == 1) {
			// The validated call is handed a result that already holds an int, while the call by
			// name above starts from an empty Variant.
			Variant result = int64_t(0);
			Variant::get_validated_utility_function(name)(&result, pointers.data(), int(pointers.size()));
			draws.push_back(int64_t(result));
		} else {
			int64_t result = 0;
			Variant::get_ptr_utility_function(name)(&result, bare.data(), int(bare.size()));
			draws.push_back(result);
		}
	}
	return draws;
}

TEST(VariantUtilityGeneral, RandomSequencesRepeatAfterSeedInEveryForm) {
	// The sequence drawn by name is the reference. The other two forms must reproduce it, and so
	// must a second run by name, which shows that seeding restarts the sequence.
	const std::vector<int64_t> randi = general_test_draws("randi", {}, 0);
	EXPECT_EQ(general_test_draws("randi", {}, 1), randi);
	EXPECT_EQ(general_test_draws("randi", {}, 2), randi);
	EXPECT_EQ(general_test_draws("randi", {}, 0), randi);
	// rand_from_seed uses a generator of its own, seeded like the global one.
	EXPECT_EQ(value_of("rand_from_seed", { 12345 }), Variant(PackedInt64Array({ randi[0], 12345 })));

	// The bounds are given high to low here. The sequence must be the same as with low to high,
	// not merely stay within the same limits.
	const std::vector<int64_t> range = general_test_draws("randi_range", { 10, -10 }, 0);
	EXPECT_EQ(general_test_draws("randi_range", { 10, -10 }, 2), range);
	EXPECT_EQ(general_test_draws("randi_range", { -10, 10 }, 1), range); // Either order.
	for (int64_t value : range) {
		EXPECT_TRUE(value >= -10 && value <= 10);
	}
	// The full 32-bit range is one draw of every 32-bit value, not a span wrapped to 2.
	const std::vector<int64_t> full = general_test_draws("randi_range", { INT32_MIN, INT32_MAX }, 0);
	// The expected value is the plain draw shifted up from the lowest int: a draw of 0 gives
	// INT32_MIN, and a draw of 5 gives 0x80000005, which is -2147483643 as an int32_t.
	for (size_t i = 0; i < full.size(); i++) {
		EXPECT_EQ(full[i], int64_t(int32_t(uint32_t(randi[i]) + 0x80000000u)));
	}
	// The bounds are cut to 32 bits, so 2^32 + 7 becomes 7. Both ends are then 7, and so is each
	// of the eight draws.
	EXPECT_EQ(general_test_draws("randi_range", { (int64_t(1) << 32) + 7, 7 }, 0), std::vector<int64_t>(8, 7));

	value_of("seed", { 1 });
	// The float draws are made by name alone, because running three forms in a row would draw
	// three different numbers that cannot be compared.
	const double f = double(utility_test::value_by_name("randf", {}));
	EXPECT_TRUE(f >= 0.0 && f <= 1.0);
	// Going through float and back loses nothing, so the draw carries no more than single
	// precision although it is returned as a double.
	EXPECT_EQ(double(float(f)), f); // Single precision.
	const double r = double(utility_test::value_by_name("randf_range", { 2.0, 3.0 }));
	EXPECT_TRUE(r >= 2.0 && r <= 3.0);
	EXPECT_TRUE(Math::is_finite(double(utility_test::value_by_name("randfn", { 0.0, 1.0 }))));
	// There is no result to compare here. The global generator is left in a state that cannot be
	// predicted, so later tests have to seed it themselves.
	value_of("randomize", {});
}

TEST(VariantUtilityGeneral, ConcurrentDrawsTakeTheSequenceWithoutTearing) {
	const int per_thread = 200;
	// The 800 numbers are first drawn on one thread as the reference. The same seed is then set
	// again, so the four threads share out exactly that stretch of the sequence.
	Math::seed(99);
	std::vector<uint32_t> expected;
	for (int i = 0; i < 4 * per_thread; i++) {
		expected.push_back(Math::rand());
	}
	Math::seed(99);
	const Variant::ValidatedUtilityCall randi = Variant::get_validated_utility_function("randi");
	std::vector<uint32_t> drawn[4];
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		// The index t is captured by value because the loop goes on changing it. Each thread
		// appends to its own vector, so the generator is the one thing the threads contend for.
		threads.emplace_back([&, t]() {
			for (int i = 0; i < per_thread; i++) {
				Variant result = int64_t(0);
				randi(&result, nullptr, 0);
				drawn[t].push_back(uint32_t(int64_t(result)));
			}
		});
	}
	// The vectors may be read only after every thread has ended.
	for (std::thread &thread : threads) {
		thread.join();
	}
	std::vector<uint32_t> all;
	for (const std::vector<uint32_t> &part : drawn) {
		all.insert(all.end(), part.begin(), part.end());
	}
	// Which thread gets which number depends on scheduling, so both lists are sorted before they
	// are compared. A number lost or handed out twice would still make them differ.
	std::sort(all.begin(), all.end());
	std::sort(expected.begin(), expected.end());
	EXPECT_EQ(all, expected);
}

// --- Types and text ---------------------------------------------------------------------------

TEST(VariantUtilityGeneral, TypesAndText) {
	EXPECT_EQ(value_of("typeof", { Vector2() }), Variant(int64_t(Variant::VECTOR2)));
	EXPECT_EQ(value_of("type_convert", { "12", Variant::INT }), Variant(int64_t(12)));
	EXPECT_EQ(value_of("type_convert", { 0.0, Variant::BOOL }), Variant(false));
	EXPECT_EQ(value_of("type_convert", { Vector2i(1, 2), Variant::VECTOR2 }), Variant(Vector2(1, 2)));
	EXPECT_EQ(value_of("type_convert", { 5, Variant::NIL }).get_type(), Variant::NIL);
	// 40 is not a type, so the value comes back unconverted. NIL in the line above is a valid
	// target and does clear the value.
	EXPECT_EQ(value_of("type_convert", { 5, 40 }), Variant(5));
	EXPECT_EQ(value_of("str", { "a", 1, Array() }), Variant("a1[]"));
	EXPECT_EQ(value_of("error_string", { 0 }), Variant("OK"));
	// 48 is the last valid code, and 49 and -1 are the nearest values outside the range. The code
	// is cut to 32 bits before the lookup, so 2^32 below becomes 0 and reads "OK".
	EXPECT_EQ(value_of("error_string", { 48 }), Variant("Printer on fire"));
	EXPECT_EQ(value_of("error_string", { 49 }), Variant("(invalid error code)"));
	EXPECT_EQ(value_of("error_string", { -1 }), Variant("(invalid error code)"));
	EXPECT_EQ(value_of("error_string", { int64_t(1) << 32 }), Variant("OK"));
	EXPECT_EQ(value_of("type_string", { 38 }), Variant("PackedVector4Array"));

	// str needs at least one argument. call is used instead of value_of because the error is
	// wanted along with the value, which is an empty String and not nil.
	const utility_test::Outcome empty = utility_test::call("str", {});
	EXPECT_EQ(empty.error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(empty.error.expected, 1);
	EXPECT_EQ(empty.value, Variant(String()));

	// Created only now, so that the reports from the invalid conversion to type 40 above are not
	// counted.
	ErrorCapture errors;
	EXPECT_EQ(value_of("type_string", { -1 }), Variant("<invalid type>"));
	ASSERT_EQ(errors.count(), 3u); // Once per form.
	EXPECT_EQ(errors.last().error, "Index (int)p_type = -1 is out of bounds ((int)Variant::VARIANT_MAX = 39).");
	EXPECT_EQ(errors.last().message, "Invalid type argument to type_string(), use the TYPE_* constants.");
	errors.clear();
	// VARIANT_MAX is 39, the first number past the last type, so this tests the edge of the range.
	// type_convert puts its text in the report's error field, while type_string has it in the
	// message field.
	EXPECT_EQ(value_of("type_convert", { 5, Variant::VARIANT_MAX }), Variant(5));
	ASSERT_EQ(errors.count(), 3u);
	EXPECT_EQ(errors.last().error, "Invalid type argument to type_convert(), use the TYPE_* constants. Returning the unconverted Variant.");
}

// --- Printing ---------------------------------------------------------------------------------

std::u32string general_test_text(const char *p_text) {
	// Captured prints hold std::u32string, so the expected text is converted to match.
	return std::u32string(String(p_text).get_data());
}

// The raw printer is installed as a plain function, so its output has to be collected in a
// variable outside the test. Text is appended, which lets the three call forms add up.
String general_test_raw_output;
void general_test_raw_printer(const String &p_text) {
	general_test_raw_output += p_text;
}

TEST(VariantUtilityGeneral, PrintingReachesThePrintersAndReports) {
	PrintCapture prints;
	struct Case {
		const char *name;
		const char *text;
		bool error;
		bool rich;
	};
	// Every row prints the same two values, so the texts differ by separator alone: none, a space
	// or a tab. The two flags tell the error and rich variants from plain print.
	const Case cases[] = {
		{ "print", "a1", false, false },
		{ "prints", "a 1", false, false },
		{ "printt", "a\t1", false, false },
		{ "printerr", "a1", true, false },
		{ "print_rich", "a1", false, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		prints.clear();
		value_of(c.name, { "a", 1 });
		ASSERT_EQ(prints.count(), 3u); // Once per form.
		EXPECT_EQ(prints.last().text, general_test_text(c.text));
		EXPECT_EQ(prints.last().error, c.error);
		EXPECT_EQ(prints.last().rich, c.rich);
	}
	prints.clear();
	// With no arguments print still prints, giving an empty text.
	value_of("print", {});
	EXPECT_EQ(prints.last().text, std::u32string());

	// print_verbose converts nothing while verbose output is off.
	prints.clear();
	value_of("print_verbose", { "v" });
	EXPECT_EQ(prints.count(), 0u);
	// The verbose setting belongs to the whole process and is switched off again below. Standard
	// output is captured meanwhile and its text dropped, as the count of prints is what matters
	// here.
	OS::get_singleton()->set_stdout_verbose(true);
	testing::internal::CaptureStdout();
	value_of("print_verbose", { "v" });
	testing::internal::GetCapturedStdout();
	OS::get_singleton()->set_stdout_verbose(false);
	EXPECT_EQ(prints.count(), 3u);

	// printraw adds no line end and reaches no print handler.
	prints.clear();
	variant_utility_internal::set_raw_printer(&general_test_raw_printer);
	general_test_raw_output = String();
	utility_test::call("printraw", { "x" });
	variant_utility_internal::set_raw_printer(nullptr);
	// One x for each of the three forms. A line end or a separator would show up between them.
	EXPECT_EQ(general_test_raw_output, "xxx");
	EXPECT_EQ(prints.count(), 0u);

	ErrorCapture errors;
	value_of("push_error", { "bad ", 42 });
	ASSERT_EQ(errors.count(), 3u);
	EXPECT_EQ(errors.last().error, "bad 42");
	// The function name and line are literals, so the origin that push_error and push_warning put
	// in their reports must stay fixed. The two reports differ in origin and type.
	EXPECT_EQ(errors.last().function, "VariantUtilityFunctions::push_error");
	EXPECT_EQ(errors.last().line, 1098);
	EXPECT_EQ(errors.last().type, REPORT_ERROR);
	errors.clear();
	value_of("push_warning", { "bad ", 42 });
	EXPECT_EQ(errors.last().function, "VariantUtilityFunctions::push_warning");
	EXPECT_EQ(errors.last().line, 1118);
	EXPECT_EQ(errors.last().type, REPORT_WARNING);
	errors.clear();
	// Without arguments the call is refused, and no empty error is reported.
	const utility_test::Outcome none = utility_test::call("push_error", {});
	EXPECT_EQ(none.error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(none.error.expected, 1);
	EXPECT_EQ(errors.count(), 0u);
}

// --- Encodings ----------------------------------------------------------------------------------

std::vector<bool> general_test_object_flags;

Error general_test_encode(const Variant &p_variant, uint8_t *r_buffer, int32_t &r_len, bool p_full_objects, int32_t) {
	general_test_object_flags.push_back(p_full_objects);
	r_len = 1;
	if (r_buffer != nullptr) {
		r_buffer[0] = uint8_t(p_variant.get_type());
	}
	return OK;
}

Error general_test_decode(Variant &r_variant, const uint8_t *p_buffer, int32_t p_len, int32_t *, bool p_allow_objects, int32_t) {
	general_test_object_flags.push_back(p_allow_objects);
	// This macro reports an error as well as returning, and the empty-array case at the end of the
	// test counts those reports.
	ERR_FAIL_COND_V(p_len < 1, ERR_INVALID_DATA);
	r_variant = int64_t(p_buffer[0]);
	return OK;
}

TEST(VariantUtilityGeneral, EncodingsWaitForTheirLayerAndKeepObjectsApart) {
	// This has to come before the first call, which must find no encoding installed.
	WithoutVariantEncodings without_encodings;
	ErrorCapture errors;
	EXPECT_EQ(value_of("var_to_bytes", { 5 }), Variant(PackedByteArray()));
	EXPECT_EQ(value_of("bytes_to_var", { PackedByteArray() }).get_type(), Variant::NIL);
	EXPECT_EQ(value_of("var_to_str", { 5 }), Variant(String()));
	EXPECT_EQ(value_of("str_to_var", { "5" }).get_type(), Variant::NIL);
	// Four functions in three forms give twelve reports. The binary functions ran first and the
	// text ones last, so the first and last reports show both messages.
	ASSERT_EQ(errors.count(), 12u);
	EXPECT_EQ(errors.last().message, "The text Variant encoding is not available in this build.");
	EXPECT_EQ(errors.reports()[0].message, "The binary Variant encoding is not available in this build.");

	VariantUtilityEncoding encoding;
	encoding.encode_variant = &general_test_encode;
	encoding.decode_variant = &general_test_decode;
	variant_utility_internal::set_encoding(encoding);
	// Cleared so that the entries come from the four calls below alone. Their order matters: 6
	// false and 6 true from encoding, then 3 false and 3 true from decoding, 18 in all.
	general_test_object_flags.clear();
	PackedByteArray expected_bytes;
	expected_bytes.push_back(uint8_t(Variant::VECTOR2));
	EXPECT_EQ(value_of("var_to_bytes", { Vector2() }), Variant(expected_bytes));
	EXPECT_EQ(value_of("var_to_bytes_with_objects", { Vector2() }), Variant(expected_bytes));
	EXPECT_EQ(value_of("bytes_to_var", { expected_bytes }), Variant(int64_t(Variant::VECTOR2)));
	EXPECT_EQ(value_of("bytes_to_var_with_objects", { expected_bytes }), Variant(int64_t(Variant::VECTOR2)));
	// Two passes per encoding, one per decoding, in three forms each: only the
	// _with_objects functions ask for full objects.
	const std::vector<bool> flags = { false, false, false, false, false, false, true, true, true, true, true, true, false, false, false, true, true, true };
	EXPECT_EQ(general_test_object_flags, flags);
	errors.clear();
	EXPECT_EQ(value_of("bytes_to_var", { PackedByteArray() }).get_type(), Variant::NIL);
	EXPECT_EQ(errors.count(), 3u); // The decoder's own report.
}

// --- Objects and identity -----------------------------------------------------------------------

TEST(VariantUtilityGeneral, ObjectIdentityAndHashing) {
	Object *object = memnew(Object);
	// The id is read while the object is alive, because it is needed again after the object has
	// been deleted.
	const int64_t id = int64_t(uint64_t(object->get_instance_id()));
	EXPECT_EQ(value_of("instance_from_id", { id }).get_live_object(), object);
	EXPECT_EQ(value_of("is_instance_id_valid", { id }), Variant(true));
	EXPECT_EQ(value_of("is_instance_id_valid", { 0 }), Variant(false));
	EXPECT_EQ(value_of("is_instance_valid", { object }), Variant(true));
	EXPECT_EQ(value_of("is_instance_valid", { 5 }), Variant(false));
	const Variant weak = utility_test::value_by_name("weakref", { object });
	ASSERT_NE(weak.get_live_object(), nullptr);
	EXPECT_EQ(Object::cast_to<WeakRef>(weak.get_live_object())->get_ref().get_live_object(), object);
	// A plain Object is not reference counted, so this Variant does not keep it alive. After the
	// delete it refers to a dead object, which is_instance_valid has to recognize.
	const Variant held = object;
	memdelete(object);
	EXPECT_EQ(value_of("is_instance_valid", { held }), Variant(false));
	EXPECT_EQ(Object::cast_to<WeakRef>(weak.get_live_object())->get_ref().get_type(), Variant::NIL);
	// A dead id gives a Variant that is still of type OBJECT but holds no object. The weak
	// reference above differs, as its get_ref gives plain nil.
	EXPECT_EQ(value_of("instance_from_id", { id }).get_type(), Variant::OBJECT);
	EXPECT_EQ(value_of("instance_from_id", { id }).get_live_object(), nullptr);

	const utility_test::Outcome wrong = utility_test::call("weakref", { 5 }); // nil in every form
	EXPECT_EQ(wrong.error.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(wrong.error.expected, Variant::OBJECT);
	EXPECT_EQ(wrong.value.get_type(), Variant::NIL);
	// Nil is accepted where 5 was refused, and the result is a real WeakRef object.
	EXPECT_NE(utility_test::value_by_name("weakref", { Variant() }).get_live_object(), nullptr);

	EXPECT_EQ(value_of("hash", { "text" }), Variant(int64_t(Variant("text").hash())));
	// The hash has to be widened as an unsigned number. A 32-bit hash with its top bit set would
	// come out negative if it were widened as a signed one.
	EXPECT_GE(int64_t(value_of("hash", { 0.5 })), 0);
	// Each call hands out a new and larger id, so the function is called by name alone and the two
	// results are compared with each other.
	const int64_t first = int64_t(utility_test::value_by_name("rid_allocate_id", {}));
	EXPECT_GT(int64_t(utility_test::value_by_name("rid_allocate_id", {})), first);
	EXPECT_EQ(value_of("rid_from_int64", { 77 }), Variant(::RID::from_uint64(77)));
	// Copies of an Array share one storage, so passing it twice gives the same array. Two
	// separately made empty arrays hold equal contents and still are not the same.
	const Array array;
	EXPECT_EQ(value_of("is_same", { array, array }), Variant(true));
	EXPECT_EQ(value_of("is_same", { Array(), Array() }), Variant(false));
	EXPECT_EQ(value_of("is_same", { 1, 1.0 }), Variant(false));
	// NaN does not equal itself in C++, but is_same counts two NaN values as the same. An int and
	// a float of equal value, as in the line above, are not.
	EXPECT_EQ(value_of("is_same", { NAN, NAN }), Variant(true));
}

} // namespace
} // namespace variant_utility_general_test
