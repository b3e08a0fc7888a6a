// The utility function registry: the table of names and signatures, the call by name with
// its count checks, descriptions and signature hashes, and registration's own checks.

#include "core/object/property_info.h"
#include "core/variant/variant_utility_const.h"
#include "tests/core/variant/utility_test_helpers.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/print_capture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace variant_utility_test {
namespace {

// Exercises the table of utility functions through Variant's static lookups, without looking at
// what most of the functions compute. The first tests walk the registered names and compare them
// with the constant-call table, the per-category totals, sample signatures and fixed hashes. The
// next ones call by name, first with wrong argument counts, then with made-up arguments for nearly
// the whole table so that the call forms can be compared. The table is shared by the whole
// process, and the last test empties and refills it, so it has to leave the table full for
// whatever runs after it.
TEST(VariantUtility, EveryFunctionIsClassifiedForConstantCalls) {
	// A new utility function must be added to the constant-call table, allowed or refused.
	List<StringName> names;
	Variant::get_utility_function_list(&names);
	for (const StringName &name : names) {
		EXPECT_NE(get_utility_function_constness(name), UtilityConstness::UNCLASSIFIED) << String(name).utf8().get_data();
		// Every math function is a function of its arguments.
		if (Variant::get_utility_function_category(name) == Variant::UTILITY_MATH) {
			EXPECT_TRUE(is_utility_function_allowed_in_const_calls(name)) << String(name).utf8().get_data();
		}
	}
	// And the table names nothing that is not registered.
	EXPECT_EQ(get_utility_constness_table_size(), names.size());
	// Each registered name was found classified above and the sizes match, so checking the other
	// direction makes the two tables hold the same names, with no stale entry hidden behind an
	// equal count.
	for (int32_t i = 0; i < get_utility_constness_table_size(); i++) {
		EXPECT_TRUE(Variant::has_utility_function(get_utility_constness_table_name(i))) << get_utility_constness_table_name(i);
	}
	// An index outside the table gives nullptr instead of a name. A name the table does not know
	// counts as unclassified, and that is refused in constant calls.
	EXPECT_EQ(get_utility_constness_table_name(-1), nullptr);
	EXPECT_EQ(get_utility_function_constness("no_such_function"), UtilityConstness::UNCLASSIFIED);
	EXPECT_FALSE(is_utility_function_allowed_in_const_calls("no_such_function"));
}

TEST(VariantUtility, TheTableHoldsEveryFunctionWithItsSignature) {
	EXPECT_EQ(Variant::get_utility_function_count(), 114);
	List<StringName> names;
	Variant::get_utility_function_list(&names);
	// This stops the test on a wrong size, because front() and back() are dereferenced next and an
	// empty list has neither.
	ASSERT_EQ(names.size(), 114);
	// The list is not sorted by name, since "is_same" would then come before "sin". The first and
	// last entries pin that order.
	EXPECT_EQ(names.front()->get(), "sin");
	EXPECT_EQ(names.back()->get(), "is_same");
	// The category value is used directly as the index, so the array fits only while the
	// categories are numbered 0 to 2. A further category needs a larger array and a total of its
	// own below.
	int per_category[3] = {};
	int vararg = 0;
	int without_result = 0;
	for (const StringName &name : names) {
		per_category[Variant::get_utility_function_category(name)]++;
		vararg += Variant::is_utility_function_vararg(name) ? 1 : 0;
		without_result += Variant::has_utility_function_return_value(name) ? 0 : 1;
		// The description names as many arguments as are declared, except for vararg ones.
		const MethodInfo info = Variant::get_utility_function_info(name);
		EXPECT_EQ(info.arguments.size(), Variant::is_utility_function_vararg(name) ? 0 : Variant::get_utility_function_argument_count(name)) << String(name).utf8().get_data();
	}
	// The three totals add up to the size of the table: 78 + 8 + 28 = 114. A new function changes
	// its category total, the count of 114 in this file's tests and perhaps the two counters
	// below.
	EXPECT_EQ(per_category[Variant::UTILITY_MATH], 78);
	EXPECT_EQ(per_category[Variant::UTILITY_RANDOM], 8);
	EXPECT_EQ(per_category[Variant::UTILITY_GENERAL], 28);
	EXPECT_EQ(vararg, 12);
	EXPECT_EQ(without_result, 11);

	EXPECT_TRUE(Variant::has_utility_function("typeof"));
	// Names are stored without the leading underscore that registration accepts, so a lookup with
	// the underscore finds nothing.
	EXPECT_FALSE(Variant::has_utility_function("_typeof"));
	// One expected signature. NIL stands for "any value" here, both as an argument type and as a
	// result type, as in type_convert, which takes any value and an int.
	struct Signature {
		const char *name;
		std::vector<Variant::Type> arguments;
		Variant::Type result;
	};
	const Signature signatures[] = {
		{ "snappedi", { Variant::FLOAT, Variant::INT }, Variant::INT },
		{ "type_convert", { Variant::NIL, Variant::INT }, Variant::NIL },
		{ "lerp", { Variant::NIL, Variant::NIL, Variant::NIL }, Variant::NIL },
		{ "wrapi", { Variant::INT, Variant::INT, Variant::INT }, Variant::INT },
		{ "clampf", { Variant::FLOAT, Variant::FLOAT, Variant::FLOAT }, Variant::FLOAT },
		{ "step_decimals", { Variant::FLOAT }, Variant::INT },
		{ "rand_from_seed", { Variant::INT }, Variant::PACKED_INT64_ARRAY },
		{ "rid_from_int64", { Variant::INT }, Variant::RID },
		{ "instance_from_id", { Variant::INT }, Variant::OBJECT },
		{ "bytes_to_var", { Variant::PACKED_BYTE_ARRAY }, Variant::NIL },
		{ "var_to_bytes_with_objects", { Variant::NIL }, Variant::PACKED_BYTE_ARRAY },
		{ "str_to_var", { Variant::STRING }, Variant::NIL },
	};
	for (const Signature &s : signatures) {
		SCOPED_TRACE(s.name);
		// The count must match before the types are compared. A wrong count ends the test here, so
		// the loop does not add a mismatch for each shifted argument.
		ASSERT_EQ(Variant::get_utility_function_argument_count(s.name), int(s.arguments.size()));
		for (size_t i = 0; i < s.arguments.size(); i++) {
			EXPECT_EQ(Variant::get_utility_function_argument_type(s.name, int(i)), s.arguments[i]);
		}
		EXPECT_EQ(Variant::get_utility_function_return_type(s.name), s.result);
		EXPECT_TRUE(Variant::has_utility_function_return_value(s.name));
	}
	// sin has one argument, so index 5 and index -1 are both out of range and give NIL. That is
	// also the answer for an "any value" argument, so a caller has to check the index against the
	// count to tell them apart.
	EXPECT_EQ(Variant::get_utility_function_argument_type("sin", 5), Variant::NIL);
	EXPECT_EQ(Variant::get_utility_function_argument_type("sin", -1), Variant::NIL);
	// Vararg functions still declare a count, though their description lists no arguments. The
	// count is not a limit on calls: max takes three values elsewhere in these tests, and print
	// runs with none.
	EXPECT_EQ(Variant::get_utility_function_argument_count("max"), 2);
	EXPECT_EQ(Variant::get_utility_function_argument_count("print"), 1);
	EXPECT_EQ(Variant::get_utility_function_argument_name("inverse_lerp", 2), "weight");
	EXPECT_EQ(Variant::get_utility_function_argument_name("pow", 1), "exp");
	EXPECT_EQ(Variant::get_utility_function_argument_name("seed", 0), "base");
}

TEST(VariantUtility, DescriptionsAndHashes) {
	const MethodInfo floor = Variant::get_utility_function_info("floor");
	EXPECT_EQ(floor.name, "floor");
	// A NIL return type is ambiguous by itself. The usage flag separates floor, which may return
	// any type, from print, which returns nothing and must not carry the flag.
	EXPECT_EQ(floor.return_val.type, Variant::NIL);
	EXPECT_TRUE(floor.return_val.usage & PROPERTY_USAGE_NIL_IS_VARIANT);
	const MethodInfo print = Variant::get_utility_function_info("print");
	EXPECT_FALSE(print.return_val.usage & PROPERTY_USAGE_NIL_IS_VARIANT);
	EXPECT_EQ(print.flags, 17u);
	// An unknown name gives a description with an empty name, which is how a caller can tell that
	// the lookup failed.
	EXPECT_TRUE(Variant::get_utility_function_info("nothing").name.is_empty());

	// The hashes are written out instead of being computed again, so a change in how a hash is
	// built, or in what goes into it, fails here even if the registry still agrees with itself.
	EXPECT_EQ(Variant::get_utility_function_hash("sin"), 2140049587u);
	EXPECT_EQ(Variant::get_utility_function_hash("randomize"), 1691721052u);
	EXPECT_EQ(Variant::get_utility_function_hash("print"), 2648703342u);
	EXPECT_EQ(Variant::get_utility_function_hash("max"), 3896050336u);
	// The capture starts after the valid lookups, so the single report counted below belongs to
	// the unknown name.
	ErrorCapture errors;
	EXPECT_EQ(Variant::get_utility_function_hash("nothing"), 0u);
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Parameter \"bfi\" is null.");
}

TEST(VariantUtility, CallByNameChecksTheCount) {
	using utility_test::call;
	struct Case {
		const char *name;
		int argcount;
		Callable::CallError::Error error;
		// For a count error this is the number of arguments wanted, so sin reports 1 whether it
		// got none or two. An unknown function has no such number and reports 0.
		int32_t expected;
	};
	const Case cases[] = {
		{ "sin", 0, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, 1 },
		{ "sin", 2, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS, 1 },
		{ "nothing", 1, Callable::CallError::CALL_ERROR_INVALID_METHOD, 0 },
		{ "max", 1, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, 2 }, // max's own check
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<Variant> args(size_t(c.argcount), Variant(1));
		// The pointers refer to elements of args, so args must not grow once they have been taken.
		std::vector<const Variant *> pointers;
		for (const Variant &arg : args) {
			pointers.push_back(&arg);
		}
		Callable::CallError error;
		// 9 is a marker that a count error has to leave alone, since no single argument is at
		// fault. The unknown-function case is left out of that check below.
		error.argument = 9;
		// The starting text shows whether a refused call wrote to its result.
		Variant result = "kept";
		Variant::call_utility_function(c.name, &result, pointers.data(), c.argcount, error);
		EXPECT_EQ(error.error, c.error);
		EXPECT_EQ(error.expected, c.expected);
		if (c.error != Callable::CallError::CALL_ERROR_INVALID_METHOD) {
			EXPECT_EQ(error.argument, 9);
		}
		// Too few arguments with 2 expected matches just the max row. Its count is checked inside
		// the function, which has by then replaced the result, while the other rows are refused
		// before the function runs and must leave "kept" in place.
		if (c.error != Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS || c.expected != 2) {
			EXPECT_EQ(result, Variant("kept"));
		}
	}
	// Arguments convert leniently and never fail.
	EXPECT_DOUBLE_EQ(double(utility_test::value_of("sin", { "0.5" })), std::sin(0.5));
	// An Array has no number to offer and converts to 0.0, so the call succeeds with sin(0) = 0.
	EXPECT_EQ(utility_test::value_of("sin", { Array() }), Variant(0.0));
}

// Drops the text of printraw, which goes to the raw printer and not to the print handlers that
// PrintCapture watches.
void utility_test_raw_sink(const String &) {
}

TEST(VariantUtility, EveryFunctionAgreesInItsThreeForms) {
	// Both captures cover the whole loop, because the made-up arguments also reach the functions
	// that print or report errors.
	PrintCapture prints;
	ErrorCapture errors;
	variant_utility_internal::set_raw_printer(&utility_test_raw_sink);
	List<StringName> names;
	Variant::get_utility_function_list(&names);
	int checked = 0;
	for (const StringName &name : names) {
		const String text = name;
		// Draws and new objects differ from call to call; they have tests of their own.
		if ((Variant::get_utility_function_category(name) == Variant::UTILITY_RANDOM && text != "rand_from_seed") || text == "weakref" || text == "rid_allocate_id") {
			continue;
		}
		SCOPED_TRACE(text.utf8().get_data());
		std::vector<Variant> args;
		for (int i = 0; i < Variant::get_utility_function_argument_count(name); i++) {
			// The values differ by position, so swapped arguments in one form can show up as a
			// different result. Three ints become 3, 4, 5, three floats 0.25, 1.25, 2.25, and
			// three "any value" arguments 2, 3, 4. None of the numbers is zero, which keeps
			// divisors such as posmod's valid.
			switch (Variant::get_utility_function_argument_type(name, i)) {
				case Variant::INT:
					args.push_back(int64_t(3 + i));
					break;
				case Variant::FLOAT:
					args.push_back(0.25 + i);
					break;
				case Variant::STRING:
					args.push_back("1");
					break;
				case Variant::PACKED_BYTE_ARRAY:
					args.push_back(PackedByteArray());
					break;
				default:
					args.push_back(int64_t(2 + i));
					break;
			}
		}
		const CharString utf8 = text.utf8();
		utility_test::call(utf8.get_data(), args);
		checked++;
	}
	// The raw printer is process-wide, so the sink must be taken out again before other tests run.
	variant_utility_internal::set_raw_printer(nullptr);
	// Nine functions are skipped: seven of the eight random ones, as rand_from_seed stays in, plus
	// weakref and rid_allocate_id. That leaves 105.
	EXPECT_EQ(checked, 114 - 9);
}

// Builds a record whose argument count and number of names are set separately, so that they can
// disagree. No call functions are filled in, so such a record is meant for registrations that get
// refused.
UtilityFunctionRecord utility_test_record(int32_t p_argcount, int p_names) {
	UtilityFunctionRecord record;
	record.argcount = p_argcount;
	for (int i = 0; i < p_names; i++) {
		record.argnames.push_back("a");
	}
	record.get_arg_type = [](int32_t) { return Variant::NIL; };
	return record;
}

TEST(VariantUtility, RegistrationRefusesDuplicatesAndMiscountedNames) {
	ErrorCapture errors;
	// The leading underscore is dropped first, so "_sin" collides with the existing "sin". This
	// record declares no arguments and the real one declares one, so the count read below shows
	// which of them stayed.
	variant_utility_internal::register_utility_function("_sin", utility_test_record(0, 0));
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Condition \"utility_function_table.has(sname)\" is true.");
	EXPECT_EQ(Variant::get_utility_function_argument_count("sin"), 1); // The first stays.

	errors.clear();
	// Two arguments with one name. The record must be refused before it enters the table, so the
	// name stays unknown afterwards.
	variant_utility_internal::register_utility_function("test_miscounted", utility_test_record(2, 1));
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Condition \"argnames.size() != bfi.argcount\" is true.");
	EXPECT_EQ(errors.last().message, "Wrong number of arguments binding utility function: 'test_miscounted'.");
	EXPECT_FALSE(Variant::has_utility_function("test_miscounted"));

	// Unregistering empties the table; registering again restores it.
	Variant::unregister_utility_functions();
	EXPECT_FALSE(Variant::has_utility_function("sin"));
	EXPECT_EQ(Variant::get_validated_utility_function("sin"), nullptr);
	EXPECT_EQ(Variant::get_utility_function_count(), 0);
	// Other tests in this process use the same table, so it has to be filled again before this one
	// ends.
	Variant::register_utility_functions();
	EXPECT_EQ(Variant::get_utility_function_count(), 114);
	EXPECT_TRUE(Variant::has_utility_function("sin"));
}

} // namespace
} // namespace variant_utility_test
