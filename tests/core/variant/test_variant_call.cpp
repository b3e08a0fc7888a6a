// The built-in method registry and its call paths: registration (duplicates, growth, order),
// the queries and their reports, the signature hash, the descriptions and method lists, the
// calls by name with their errors, the refusal of too few arguments in every path, objects
// reached through their ids, the default-argument templates, and VariantCallable.

#include "core/variant/variant_call.h"

#include "core/object/property_info.h"
#include "tests/core/variant/callable_test_helpers.h"
#include "tests/core/variant/container_test_helpers.h"
#include "tests/core/variant/variant_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace variant_call_test {

using container_test::make_array;
using variant_test::text;

// Installs a registry of its own for one test (methods the engine does not have: mutating,
// vararg, untyped results), and puts the engine's back afterwards.
class ScopedRegistry {
	// Borrowed, not owned: it holds whatever registry was global when the scope began, and the
	// destructor hands that pointer back. Scopes that nest therefore unwind correctly as long as
	// they end in reverse order, as locals do.
	BuiltinMethodRegistry *saved;

public:
	// Owned by the scope and empty until a test registers something. While it is installed the
	// engine's own methods can't be looked up, so tests that need both query String's real methods
	// first and open the scope afterwards.
	BuiltinMethodRegistry *registry = memnew(BuiltinMethodRegistry);

	ScopedRegistry() :
			saved(builtin_method_registry) {
		// The swap is global, so registrations, queries and calls by name made after this point
		// use the new registry. A BuiltinMethodInfo pointer taken before it still points into the
		// saved one.
		builtin_method_registry = registry;
	}
	~ScopedRegistry() {
		// Restored before the delete, so the global does not point at a freed registry at any
		// moment.
		builtin_method_registry = saved;
		memdelete(registry);
	}
};

// Bodies of the test methods.
String two_ints(int64_t p_a, int64_t p_b) {
	// Both numbers appear in the text in argument order, so swapped arguments would show in the
	// result.
	return String::num_int64(p_a) + "," + String::num_int64(p_b);
}

// The declared result is a Variant, so the method is registered with return type NIL although it
// does produce a value. The tests use it to tell an untyped result from no result at all. An empty
// array answers NIL.
Variant first_or_nil(const Array &p_array) {
	return p_array.is_empty() ? Variant() : p_array[0];
}

// A void helper that takes its base by non-const reference, so it stands for methods that change
// the base and produce nothing. On an empty array it does nothing, as there is no element 0 to
// replace.
void set_first(Array &p_array, const Variant &p_value) {
	if (!p_array.is_empty()) {
		p_array[0] = p_value;
	}
}

// Three parameters, the last two with defaults in the tests: records what arrived.
String describe_three(const Array &, int32_t p_a, const String &p_b, bool p_c) {
	// The joined text shows which value each parameter ended up with, whether passed, converted or
	// filled from a default. p_a is only 32 bits wide while an INT Variant holds 64, which exposes
	// the narrowing: 4294967301 is 2^32 + 5 and arrives as 5.
	return String::num_int64(p_a) + "|" + p_b + "|" + (p_c ? "true" : "false");
}

// A const vararg method without result or declared arguments: answers with its count.
struct VarargProbe {
	// The base and the defaults are ignored, and there is no lower limit on the count, so zero
	// arguments succeed too. It writes a result at run time even though has_return_type() says
	// there is none; the tests use that value to see how many arguments came through.
	static void call(Variant *, const Variant **, int p_argcount, Variant &r_ret, const Vector<Variant> &, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		r_ret = p_argcount;
	}
	// This entry and the next do nothing, because the tests run this method only by name, which
	// goes through call.
	static void validated_call(Variant *, const Variant **, int, Variant *) {}
	static void ptrcall(void *, const void **, void *, int) {}
	// Chooses the table the method is registered in, which is why the queries below look for
	// count_arguments under ARRAY.
	static Variant::Type get_base_type() { return Variant::ARRAY; }
	static constexpr bool is_const() { return true; }
	static constexpr bool is_static() { return false; }
	static constexpr bool is_vararg() { return true; }
	// Together with the NIL below this describes a method without a result. first_or_nil also
	// reports NIL but does have a result, so the return type alone can't tell the two apart.
	static constexpr bool has_return_type() { return false; }
	static Variant::Type get_return_type() { return Variant::NIL; }
	static int32_t get_argument_count() { return 0; }
	// Reads as a function without parameters that returns a pointer to a function from int32_t to
	// Variant::Type. The empty type list gives an instance that knows no argument, in keeping with
	// the count of 0 above.
	static Variant::Type (*get_argument_type_function())(int32_t) { return &builtin_method_argument_type<>; }
};

using TwoInts = BuiltinStaticMethod<Variant::STRING, &two_ints>;
using FirstOrNil = BuiltinMethod<BuiltinBaseValue<Array>, &first_or_nil>;
using SetFirst = BuiltinMethodBody<BuiltinBaseValue<Array>, decltype(&set_first), &set_first, 0>;
using PushBack = BuiltinMethod<BuiltinBaseValue<Array>, &Array::push_back>;
using DescribeThree = BuiltinMethod<BuiltinBaseValue<Array>, &describe_three>;

// Registers the test methods into the scoped registry.
void register_test_methods() {
	// Needs a ScopedRegistry in place, since it writes into whichever registry is global. two_ints
	// goes to the STRING table and the other five to ARRAY. An empty defaults list means a caller
	// must pass each declared argument.
	register_builtin_method<TwoInts>("two_ints", Vector<String>(), Vector<Variant>());
	register_builtin_method<FirstOrNil>("first_or_nil", Vector<String>(), Vector<Variant>());
	register_builtin_method<SetFirst>("set_first", Vector<String>(), Vector<Variant>());
	register_builtin_method<PushBack>("push_back", Vector<String>(), Vector<Variant>());
	register_builtin_method<VarargProbe>("count_arguments", Vector<String>(), Vector<Variant>());
	// Defaults belong to the last parameters, in order: with three parameters and two entries, "b"
	// goes to the second and true to the third. The first has none, so one argument is the least a
	// call may pass.
	Vector<Variant> defaults;
	defaults.push_back("b");
	defaults.push_back(true);
	register_builtin_method<DescribeThree>("describe_three", Vector<String>(), defaults);
}

// Keeps what a call wrote to its two outputs side by side, so a test can check that a refused call
// set the error and left the result as it was.
struct CallResult {
	Variant result;
	Callable::CallError error;
};

// p_base is a copy, so a call can replace the Variant here without the caller seeing it, while an
// Array or object behind it is still the caller's. p_result_before seeds the result: with 42 in
// it, a result left alone can be told from one set to NIL.
CallResult call(Variant p_base, const StringName &p_method, std::initializer_list<Variant> p_args, const Variant &p_result_before = Variant()) {
	// The arguments are copied into a vector that no longer grows before their addresses are
	// taken. Adding elements later could move them and leave the collected pointers dangling.
	std::vector<Variant> args(p_args);
	std::vector<const Variant *> pointers;
	for (const Variant &arg : args) {
		pointers.push_back(&arg);
	}
	CallResult outcome;
	outcome.result = p_result_before;
	p_base.callp(p_method, pointers.data(), int(pointers.size()), outcome.result, outcome.error);
	return outcome;
}

// The counterpart of call() for a type without a value. The result is seeded in the same way, so
// refusals can be checked for leaving it untouched.
CallResult call_static(Variant::Type p_type, const StringName &p_method, std::initializer_list<Variant> p_args, const Variant &p_result_before = Variant()) {
	std::vector<Variant> args(p_args);
	std::vector<const Variant *> pointers;
	for (const Variant &arg : args) {
		pointers.push_back(&arg);
	}
	CallResult outcome;
	outcome.result = p_result_before;
	Variant::call_static_by_name(p_type, p_method, pointers.data(), int(pointers.size()), outcome.result, outcome.error);
	return outcome;
}

// For calls that are meant to succeed. The error check is an EXPECT, so a failing call is recorded
// but the function still returns, with whatever the result holds then.
Variant call_callable(const Callable &p_callable, std::initializer_list<Variant> p_args) {
	std::vector<Variant> args(p_args);
	std::vector<const Variant *> pointers;
	for (const Variant &arg : args) {
		pointers.push_back(&arg);
	}
	Variant result;
	Callable::CallError error;
	p_callable.callp(pointers.data(), int(pointers.size()), result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	return result;
}

// Keeps the order of the list, since several tests compare registration order. Plain strings let
// gtest compare whole vectors and print the differences.
std::vector<std::string> names_of(const List<StringName> &p_names) {
	std::vector<std::string> names;
	for (const StringName &name : p_names) {
		names.push_back(text(name));
	}
	return names;
}

// ---------------------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------------------

TEST(VariantCallRegistry, TheEngineRegistersTheTextMethodsInTheirOrder) {
	// The gap of six between the two counts is the static methods, which only STRING has: 109 - 6
	// = 103.
	EXPECT_EQ(Variant::get_builtin_method_count(Variant::STRING), 109);
	EXPECT_EQ(Variant::get_builtin_method_count(Variant::STRING_NAME), 103);
	for (Variant::Type type : { Variant::NIL, Variant::BOOL, Variant::INT, Variant::FLOAT, Variant::OBJECT }) {
		// Valid types without methods answer 0. A type code out of range answers -1 instead, as
		// the bad-type test shows.
		EXPECT_EQ(Variant::get_builtin_method_count(type), 0);
	}

	List<StringName> string_methods;
	Variant::get_builtin_method_list(Variant::STRING, &string_methods);
	const std::vector<std::string> strings = names_of(string_methods);
	// An ASSERT, because the fixed indices and the iterator arithmetic below would read out of
	// bounds in a shorter list.
	ASSERT_EQ(strings.size(), 109u);
	EXPECT_EQ(strings.front(), "casecmp_to");
	EXPECT_EQ(strings[6], "length");
	EXPECT_EQ(strings[54], "hash");
	EXPECT_EQ(strings[80], "is_valid_identifier");
	EXPECT_EQ(strings[102], "to_wchar_buffer");
	// Indices 0 to 102 are the 103 methods that work on a value; the six statics follow from index
	// 103 to the end.
	const std::vector<std::string> statics(strings.begin() + 103, strings.end());
	EXPECT_EQ(statics, (std::vector<std::string>{ "num_scientific", "num", "num_int64", "num_uint64", "chr", "humanize_size" }));

	// StringName: String's order without the statics, and hash moved to the end.
	List<StringName> name_methods;
	Variant::get_builtin_method_list(Variant::STRING_NAME, &name_methods);
	std::vector<std::string> expected_names;
	for (const std::string &name : strings) {
		// Drops seven names from String's 109, the six statics and hash, which leaves 102. Adding
		// hash again at the end gives the 103 that StringName has. A new static String method has
		// to be added to this condition, or the comparison below fails.
		if (name != "hash" && name != "num_scientific" && name != "num" && name != "num_int64" && name != "num_uint64" && name != "chr" &&
				name != "humanize_size") {
			expected_names.push_back(name);
		}
	}
	expected_names.push_back("hash");
	EXPECT_EQ(names_of(name_methods), expected_names);
	EXPECT_EQ(expected_names[1], "nocasecmp_to");

	// Both text tables grew past 64 slots; the others stayed.
	EXPECT_EQ(builtin_method_registry->builtin_method_info[Variant::STRING].get_capacity(), 128u);
	EXPECT_EQ(builtin_method_registry->builtin_method_info[Variant::STRING_NAME].get_capacity(), 128u);
	// 64 slots is the capacity a table has before its first growth, so this one has stayed below
	// the limit that the growth test pins down.
	EXPECT_EQ(builtin_method_registry->builtin_method_info[Variant::VECTOR2].get_capacity(), 64u);
}

TEST(VariantCallRegistry, ASecondRegistrationOfANameIsReportedAndIgnored) {
	ScopedRegistry scope;
	register_builtin_method<TwoInts>("probe", Vector<String>(), Vector<Variant>());
	// Capturing starts after the first registration, so the count covers only the repeated one.
	ErrorCapture capture;
	Vector<Variant> defaults;
	defaults.push_back(1);
	// The repeat carries a default that the first registration lacked. That makes the two
	// distinguishable: the empty defaults checked further down prove that the first record was
	// kept and not overwritten or merged.
	register_builtin_method<TwoInts>("probe", Vector<String>(), defaults);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"builtin_method_info[T::get_base_type()].has(name)\" is true.");
	EXPECT_EQ(capture.last().function, "register_builtin_method");

	// FirstOrNil is an Array method: the same name for another type is no duplicate.
	capture.clear();
	register_builtin_method<FirstOrNil>("probe", Vector<String>(), Vector<Variant>());
	// A second repeat for STRING. The capture was cleared before the ARRAY registration, so a
	// count of exactly 1 shows that this line reported and the ARRAY one did not.
	register_builtin_method<TwoInts>("probe", Vector<String>(), defaults);
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_TRUE(Variant::is_builtin_method_static(Variant::STRING, "probe"));
	EXPECT_TRUE(Variant::get_builtin_method_default_arguments(Variant::STRING, "probe").is_empty());
	EXPECT_EQ(Variant::get_builtin_method_count(Variant::STRING), 1);
	EXPECT_EQ(Variant::get_builtin_method_count(Variant::ARRAY), 1);
	// NIL is the return type of first_or_nil, whereas two_ints would answer STRING. The two
	// records named probe are thus separate, each in the table of its own type.
	EXPECT_EQ(Variant::get_builtin_method_return_type(Variant::ARRAY, "probe"), Variant::NIL);
}

TEST(VariantCallRegistry, ATableGrowsBeforeItsFiftyEighthMethodAndKeepsEveryoneFindable) {
	ScopedRegistry scope;
	// Static storage keeps the characters behind each c_str() alive after the test returns, and
	// clearing lets a repeated run start from nothing. The 120 names are complete before the first
	// pointer is taken, as a growing vector would move its strings.
	static std::vector<std::string> names;
	names.clear();
	for (int i = 0; i < 120; i++) {
		names.push_back("method_" + std::to_string(i));
	}
	// A reference to the table object itself, so it goes on showing the current capacity after the
	// table has grown.
	const BuiltinMethodTable &table = scope.registry->builtin_method_info[Variant::STRING];
	for (int i = 0; i < 57; i++) {
		register_builtin_method<TwoInts>(names[size_t(i)].c_str(), Vector<String>(), Vector<Variant>());
	}
	// 57 methods still fit in 64 slots; the next registration is the one that doubles the table.
	EXPECT_EQ(table.get_capacity(), 64u);
	register_builtin_method<TwoInts>(names[57].c_str(), Vector<String>(), Vector<Variant>());
	EXPECT_EQ(table.get_capacity(), 128u);
	for (int i = 58; i < 120; i++) {
		register_builtin_method<TwoInts>(names[size_t(i)].c_str(), Vector<String>(), Vector<Variant>());
	}
	// 120 methods would fit in 128 slots by number, yet the table has doubled again: it grows
	// before it is full, so that free slots remain. String's 109 methods stay under that second
	// limit, which is why its table has 128.
	EXPECT_EQ(table.get_capacity(), 256u);
	List<StringName> listed;
	Variant::get_builtin_method_list(Variant::STRING, &listed);
	const std::vector<std::string> expected(names.begin(), names.end());
	// The listing follows registration order, not slot order, and two growths have not disturbed
	// it.
	EXPECT_EQ(names_of(listed), expected);
	for (const std::string &name : names) {
		EXPECT_TRUE(Variant::has_builtin_method(Variant::STRING, StringName(name.c_str()))) << name;
	}
	// One past the last registered name, method_119. A lookup of an absent name must still come to
	// an end and answer false in a table that has been rebuilt twice.
	EXPECT_FALSE(Variant::has_builtin_method(Variant::STRING, "method_120"));
}

// ---------------------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------------------

TEST(VariantCallQueries, ABadTypeIsReportedAndAnswersTheNeutralValue) {
	ErrorCapture capture;
	// 39 equals VARIANT_MAX and is the first code out of range; -1 below tests the lower end. Both
	// must be caught before the code is used to index the tables.
	EXPECT_FALSE(Variant::has_builtin_method(Variant::Type(39), "length"));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).");
	EXPECT_FALSE(Variant::has_builtin_method(Variant::Type(-1), "length"));
	EXPECT_EQ(capture.last().error, "Index p_type = -1 is out of bounds (Variant::VARIANT_MAX = 39).");

	capture.clear();
	// Nine queries follow, each with the same bad type, and each must add exactly one report,
	// hence the 9 at the end. A new query added here raises that number.
	EXPECT_EQ(Variant::get_validated_builtin_method(Variant::VARIANT_MAX, "length"), nullptr);
	EXPECT_EQ(Variant::get_ptr_builtin_method(Variant::VARIANT_MAX, "length"), nullptr);
	EXPECT_EQ(Variant::get_builtin_method_argument_count(Variant::VARIANT_MAX, "length"), 0);
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::VARIANT_MAX, "length", 0), Variant::NIL);
	EXPECT_EQ(Variant::get_builtin_method_return_type(Variant::VARIANT_MAX, "length"), Variant::NIL);
	EXPECT_FALSE(Variant::is_builtin_method_vararg(Variant::VARIANT_MAX, "length"));
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::VARIANT_MAX, "length"), 0u);
	EXPECT_EQ(Variant::get_builtin_method_info(Variant::VARIANT_MAX, "length").name, String());
	// -1 and not 0, so a caller can tell a bad type from a valid type that has no methods.
	EXPECT_EQ(Variant::get_builtin_method_count(Variant::VARIANT_MAX), -1);
	EXPECT_EQ(capture.count(), 9u);
}

TEST(VariantCallQueries, AnUnknownNameIsReportedAsANullMethodExceptByHas) {
	ErrorCapture capture;
	// has_builtin_method is the one query meant for asking whether a name exists, so a miss is an
	// ordinary answer and reports nothing. The second line relies on num being a static of STRING
	// only, and the third on INT having no methods.
	EXPECT_FALSE(Variant::has_builtin_method(Variant::STRING, "no_such_method"));
	EXPECT_FALSE(Variant::has_builtin_method(Variant::STRING_NAME, "num"));
	EXPECT_FALSE(Variant::has_builtin_method(Variant::INT, "length"));
	EXPECT_EQ(capture.count(), 0u);

	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::STRING, "no_such_method"), 0u);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Parameter \"method\" is null.");
	EXPECT_EQ(Variant::get_validated_builtin_method(Variant::STRING, "no_such_method"), nullptr);
	EXPECT_EQ(Variant::get_ptr_builtin_method(Variant::STRING, "no_such_method"), nullptr);
	EXPECT_EQ(Variant::get_builtin_method_argument_count(Variant::STRING, "no_such_method"), 0);
	EXPECT_EQ(Variant::get_builtin_method_return_type(Variant::STRING, "no_such_method"), Variant::NIL);

	// The description of an unknown method is a blank MethodInfo. A caller can recognise it by its
	// empty name, since the flags and the return value look like those of an ordinary method.
	const MethodInfo empty = Variant::get_builtin_method_info(Variant::STRING, "no_such_method");
	EXPECT_EQ(empty.name, String());
	EXPECT_EQ(empty.flags, uint32_t(METHOD_FLAG_NORMAL));
	EXPECT_TRUE(empty.arguments.is_empty());
	EXPECT_EQ(empty.return_val.type, Variant::NIL);
	EXPECT_EQ(empty.return_val.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	// The six are the five queries above and the description, with one report each.
	EXPECT_EQ(capture.count(), 6u);
}

TEST(VariantCallQueries, SignaturesOfTheTextMethods) {
	EXPECT_EQ(Variant::get_builtin_method_argument_count(Variant::STRING, "split"), 3);
	EXPECT_EQ(Variant::get_builtin_method_argument_count(Variant::STRING_NAME, "split"), 3);
	EXPECT_EQ(Variant::get_builtin_method_argument_count(Variant::STRING, "num_int64"), 3);
	EXPECT_EQ(Variant::get_builtin_method_argument_count(Variant::STRING_NAME, "to_wchar_buffer"), 0);
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::STRING_NAME, "lpad", 0), Variant::INT);
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::STRING_NAME, "lpad", 1), Variant::STRING);
	// NIL as an argument type means that a value of any type is accepted, because the parameter is
	// declared as a Variant.
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::STRING, "format", 0), Variant::NIL);
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::STRING, "format", 1), Variant::STRING);
	EXPECT_EQ(Variant::get_builtin_method_return_type(Variant::STRING, "split"), Variant::PACKED_STRING_ARRAY);
	EXPECT_EQ(Variant::get_builtin_method_return_type(Variant::STRING, "similarity"), Variant::FLOAT);
	// A method on a StringName gives back a String here, not another StringName.
	EXPECT_EQ(Variant::get_builtin_method_return_type(Variant::STRING_NAME, "to_upper"), Variant::STRING);
	EXPECT_EQ(Variant::get_builtin_method_return_type(Variant::STRING, "split_floats"), Variant::PACKED_FLOAT64_ARRAY);

	ErrorCapture capture;
	// lpad has two arguments, so 0 and 1 are the valid indices. The public query checks the index
	// and reports it, unlike the function stored in the record, which is tested below.
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::STRING_NAME, "lpad", 2), Variant::NIL);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Index p_argument = 2 is out of bounds (method->argument_count = 2).");
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::STRING, "find", -1), Variant::NIL);
	EXPECT_EQ(capture.count(), 2u);

	// The record's own function answers NIL beyond the list, negative indices included.
	const BuiltinMethodInfo *find = builtin_method_registry->lookup(Variant::STRING, "find");
	ASSERT_NE(find, nullptr);
	EXPECT_EQ(find->get_argument_type(0), Variant::STRING);
	EXPECT_EQ(find->get_argument_type(2), Variant::NIL);
	EXPECT_EQ(find->get_argument_type(-1), Variant::NIL);
	// One function per list of types, shared across methods and types.
	EXPECT_EQ(find->get_argument_type, builtin_method_registry->lookup(Variant::STRING_NAME, "rfindn")->get_argument_type);
	// length and to_upper return different types but both take no arguments. They share the
	// function because it depends on the argument list alone.
	EXPECT_EQ(builtin_method_registry->lookup(Variant::STRING, "length")->get_argument_type, builtin_method_registry->lookup(Variant::STRING, "to_upper")->get_argument_type);

	// Flags, defaults and names of the records.
	int statics = 0;
	for (Variant::Type type : { Variant::STRING, Variant::STRING_NAME }) {
		List<StringName> methods;
		Variant::get_builtin_method_list(type, &methods);
		for (const StringName &name : methods) {
			const BuiltinMethodInfo *method = builtin_method_registry->lookup(type, name);
			ASSERT_NE(method, nullptr);
			EXPECT_TRUE(method->has_return_type) << text(name);
			EXPECT_FALSE(method->is_vararg) << text(name);
			// Exactly one of the two holds for each engine text method: it is either const on a
			// value or static. A text method that changed its base would fail here.
			EXPECT_NE(method->is_const, method->is_static) << text(name);
			EXPECT_NE(method->return_type, Variant::NIL) << text(name);
			EXPECT_TRUE(method->argument_names.is_empty()) << text(name);
			// Counts over both types, and the total must still be 6, because StringName
			// contributes none.
			statics += method->is_static ? 1 : 0;
		}
	}
	EXPECT_EQ(statics, 6);
	const Vector<Variant> count_defaults = Variant::get_builtin_method_default_arguments(Variant::STRING, "count");
	ASSERT_EQ(count_defaults.size(), 2);
	// Two defaults for three parameters, so these belong to the second and third, and count can be
	// called with one argument.
	EXPECT_EQ(count_defaults[0], Variant(int64_t(0)));
	EXPECT_EQ(count_defaults[1], Variant(int64_t(0)));
	const Vector<Variant> split_defaults = Variant::get_builtin_method_default_arguments(Variant::STRING_NAME, "split");
	ASSERT_EQ(split_defaults.size(), 3);
	// The default stays a String even though the method is registered for STRING_NAME.
	EXPECT_EQ(split_defaults[0].get_type(), Variant::STRING);
	EXPECT_EQ(split_defaults[0], Variant(""));
	EXPECT_EQ(split_defaults[1], Variant(true));
	EXPECT_EQ(split_defaults[2], Variant(int64_t(0)));
	EXPECT_EQ(Variant::get_builtin_method_default_arguments(Variant::STRING, "rfind")[0], Variant(int64_t(-1)));
	EXPECT_EQ(Variant::get_builtin_method_default_arguments(Variant::STRING, "lpad")[0], Variant(" "));
	EXPECT_EQ(Variant::get_builtin_method_default_arguments(Variant::STRING, "num_int64").size(), 2);
	EXPECT_TRUE(Variant::get_builtin_method_default_arguments(Variant::STRING, "length").is_empty());

	// The older identifier check shares the ASCII check's fast entries.
	EXPECT_EQ(Variant::get_validated_builtin_method(Variant::STRING, "is_valid_identifier"), Variant::get_validated_builtin_method(Variant::STRING, "is_valid_ascii_identifier"));
	EXPECT_EQ(Variant::get_ptr_builtin_method(Variant::STRING, "is_valid_identifier"), Variant::get_ptr_builtin_method(Variant::STRING, "is_valid_ascii_identifier"));
	EXPECT_EQ(Variant::get_ptr_builtin_method(Variant::STRING_NAME, "is_valid_identifier"), Variant::get_ptr_builtin_method(Variant::STRING_NAME, "is_valid_ascii_identifier"));
	EXPECT_EQ(builtin_method_registry->lookup(Variant::STRING_NAME, "is_valid_identifier")->call, builtin_method_registry->lookup(Variant::STRING_NAME, "is_valid_ascii_identifier")->call);
	// The exception among these comparisons: for STRING the two names share the validated and
	// pointer entries, yet each has a call entry of its own. For STRING_NAME the call entry is
	// shared as well.
	EXPECT_NE(builtin_method_registry->lookup(Variant::STRING, "is_valid_identifier")->call, builtin_method_registry->lookup(Variant::STRING, "is_valid_ascii_identifier")->call);
}

TEST(VariantCallQueries, TheSignatureHashIsReproducedBitForBit) {
	// A const method returning an int without arguments.
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::STRING, "length"), 0xBD229528u);
	// The same value as for STRING, so the base type takes no part in the hash. The next line
	// shows the same for the name: hash and length have equal signatures.
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::STRING_NAME, "length"), 0xBD229528u);
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::STRING, "hash"), 0xBD229528u);

	// Opened only after the engine's methods were hashed, since length can't be found once the
	// scoped registry is in place.
	ScopedRegistry scope;
	register_test_methods();
	// A const vararg method without a result and without declared arguments.
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::ARRAY, "count_arguments"), 0xC3E13985u);
	// A static method returning a String with two int arguments.
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::STRING, "two_ints"), 0x2D88D5EDu);
	// Names, defaults and entries take no part.
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::ARRAY, "first_or_nil"), Variant::get_builtin_method_hash(Variant::ARRAY, "first_or_nil"));
}

TEST(VariantCallQueries, DescriptionsOfMethods) {
	const MethodInfo substr = Variant::get_builtin_method_info(Variant::STRING, "substr");
	EXPECT_EQ(substr.name, String("substr"));
	EXPECT_EQ(substr.flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_CONST));
	ASSERT_EQ(substr.arguments.size(), 2);
	// The engine's methods are registered without argument names, so the description numbers them
	// from one: arg1, arg2.
	int i = 1;
	for (const PropertyInfo &argument : substr.arguments) {
		EXPECT_EQ(argument.name, "arg" + String::num_int64(i++));
		EXPECT_EQ(argument.type, Variant::INT);
		EXPECT_EQ(argument.usage, 6u);
	}
	ASSERT_EQ(substr.default_arguments.size(), 1);
	// The single default belongs to the second of the two parameters, so substr needs at least one
	// argument.
	EXPECT_EQ(substr.default_arguments[0], Variant(int64_t(-1)));
	EXPECT_EQ(substr.return_val.type, Variant::STRING);
	EXPECT_EQ(substr.return_val.usage, 6u);

	const MethodInfo format = Variant::get_builtin_method_info(Variant::STRING, "format");
	// The first argument of format accepts any type and so has type NIL. The extra bit 0x20000 on
	// top of 6 marks this; first_or_nil's result below carries it too, while set_first, which
	// returns nothing, has plain 6.
	EXPECT_EQ(format.arguments.front()->get().usage, 0x20006u);

	const MethodInfo num = Variant::get_builtin_method_info(Variant::STRING, "num");
	EXPECT_EQ(num.flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_STATIC));

	ScopedRegistry scope;
	register_test_methods();
	const MethodInfo untyped = Variant::get_builtin_method_info(Variant::ARRAY, "first_or_nil");
	EXPECT_EQ(untyped.return_val.type, Variant::NIL);
	EXPECT_EQ(untyped.return_val.usage, 0x20006u);
	const MethodInfo nothing = Variant::get_builtin_method_info(Variant::ARRAY, "set_first");
	EXPECT_EQ(nothing.return_val.type, Variant::NIL);
	EXPECT_EQ(nothing.return_val.usage, 6u);
	// Neither const nor static: set_first changes its base, and the absence of the const flag is
	// what makes the const call path turn such methods away.
	EXPECT_EQ(nothing.flags, uint32_t(METHOD_FLAG_NORMAL));
	const MethodInfo vararg = Variant::get_builtin_method_info(Variant::ARRAY, "count_arguments");
	EXPECT_EQ(vararg.flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_CONST | METHOD_FLAG_VARARG));
	EXPECT_TRUE(vararg.arguments.is_empty());
	EXPECT_TRUE(Variant::is_builtin_method_vararg(Variant::ARRAY, "count_arguments"));
	// A vararg method declares no argument: every index is out of range.
	ErrorCapture capture;
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::ARRAY, "count_arguments", 0), Variant::NIL);
	EXPECT_EQ(capture.count(), 1u);
}

TEST(VariantCallQueries, MethodListsOfValues) {
	List<MethodInfo> string_methods;
	Variant("text").get_method_list(&string_methods);
	ASSERT_EQ(string_methods.size(), 109);
	EXPECT_EQ(string_methods.front()->get().name, String("casecmp_to"));
	EXPECT_EQ(string_methods.back()->get().name, String("humanize_size"));
	// The static methods are part of a value's list as well, and come last because they were
	// registered last.
	EXPECT_EQ(string_methods.back()->get().flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_STATIC));

	List<MethodInfo> name_methods;
	Variant(StringName("name")).get_method_list(&name_methods);
	ASSERT_EQ(name_methods.size(), 103);
	EXPECT_EQ(name_methods.back()->get().name, String("hash"));

	List<MethodInfo> none;
	// Both calls append to the same list, so one check at the end covers an INT and a NIL.
	Variant(5).get_method_list(&none);
	Variant().get_method_list(&none);
	EXPECT_TRUE(none.is_empty());

	EXPECT_TRUE(Variant("text").has_method("length"));
	// Statics count as methods of a String value, in line with call() being able to run them.
	// StringName has no statics, so the same name is absent there.
	EXPECT_TRUE(Variant("text").has_method("num"));
	EXPECT_FALSE(Variant(StringName("n")).has_method("num"));
	EXPECT_FALSE(Variant(5).has_method("length"));
}

TEST(VariantCallQueries, ObjectsAnswerForThemselvesWhileTheyLive) {
	callable_test::RecordingObject *object = memnew(callable_test::RecordingObject);
	// The Variant does not keep this object alive: the test deletes it below while value still
	// refers to it.
	const Variant value = object;
	EXPECT_TRUE(value.has_method("take_three"));
	EXPECT_FALSE(value.has_method("length"));
	List<MethodInfo> methods;
	value.get_method_list(&methods);
	bool listed = false;
	for (const MethodInfo &method : methods) {
		listed = listed || method.name == "take_three";
	}
	EXPECT_TRUE(listed);

	memdelete(object);
	EXPECT_FALSE(value.has_method("take_three"));
	// A fresh list, so that the entries collected while the object lived can't hide what the
	// second query adds.
	List<MethodInfo> after;
	value.get_method_list(&after);
	EXPECT_TRUE(after.is_empty());
}

// ---------------------------------------------------------------------------------------
// Calls and their errors
// ---------------------------------------------------------------------------------------

TEST(VariantCallErrors, AnUnknownNameLeavesTheResultAlone) {
	// 42 is a value the call would not produce, so finding it afterwards proves that the result
	// was not written, not even with NIL.
	const CallResult unknown = call("abc", "no_such_method", {}, 42);
	EXPECT_EQ(unknown.error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	EXPECT_EQ(unknown.result, Variant(42));
	EXPECT_EQ(call(5, "length", {}, 42).error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	EXPECT_EQ(call_static(Variant::STRING, "no_such_method", {}, 42).result, Variant(42));
	EXPECT_EQ(call_static(Variant::STRING, "no_such_method", {}).error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);

	// Success resets a record that held an error.
	Variant base = "abc";
	Variant result;
	Callable::CallError error;
	// Starts from a failed state on purpose. A caller that reuses one error record must not see
	// the old error after a call that worked.
	error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	base.callp("length", nullptr, 0, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(result, Variant(3));
}

TEST(VariantCallErrors, StaticAndConstPathsRefuseWhatTheyMayNotRun) {
	// A method that is not static, through the static path.
	const CallResult not_static = call_static(Variant::STRING, "length", {}, 42);
	// The method exists, but there is no value to run it on, so the error speaks of a missing
	// instance and not of an unknown method.
	EXPECT_EQ(not_static.error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_EQ(not_static.result, Variant(42));

	// A static method on a value ignores the value.
	const CallResult on_value = call("ignored", "num_int64", { 255, 16 });
	// 255 in base 16 is "ff"; the third argument is left out and its default gives lower case. The
	// next call passes true for it and gets "FF".
	EXPECT_EQ(on_value.error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(on_value.result, Variant("ff"));
	EXPECT_EQ(call_static(Variant::STRING, "num_int64", { 255, 16, true }).result, Variant("FF"));

	// The static path checks its type code.
	ErrorCapture capture;
	// The first code past the end, a negative one and one far outside. Each gives the caller an
	// invalid-method error and also one report, three in total.
	for (int type : { 39, -1, 1000 }) {
		const CallResult bad = call_static(Variant::Type(type), "num", { 1.0 }, 42);
		EXPECT_EQ(bad.error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
		EXPECT_EQ(bad.result, Variant(42));
	}
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports()[0].error, "Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).");

	// The const path runs const methods and refuses the others, base untouched.
	const Variant text_value = "abc";
	Variant result = 42;
	Callable::CallError error;
	text_value.call_const_by_name("to_upper", nullptr, 0, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(result, Variant("ABC"));

	// to_upper had to be called before this point, as the scoped registry holds only the test
	// methods.
	ScopedRegistry scope;
	register_test_methods();
	const Variant array = make_array({ 1, 2 });
	const Variant element = 3;
	const Variant *args[] = { &element };
	result = 42;
	// push_back takes a valid argument here, so only its missing const flag can stop the call. The
	// size checked below shows that the refusal came before the method ran.
	array.call_const_by_name("push_back", args, 1, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
	EXPECT_EQ(result, Variant(42));
	EXPECT_EQ(array.operator Array().size(), 2);
	array.call_const_by_name("first_or_nil", nullptr, 0, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	// The same error record and result are used again after the refusal, and the successful call
	// replaces both.
	EXPECT_EQ(result, Variant(1));
}

TEST(VariantCallErrors, TooFewArgumentsAreRefusedInEveryPath) {
	// substr takes (from, chars = -1): at least one argument.
	const CallResult by_name = call("abcdef", "substr", {}, 42);
	EXPECT_EQ(by_name.error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	// expected is the full number of parameters, not the smallest number allowed: substr would
	// accept one argument, but the error says 2.
	EXPECT_EQ(by_name.error.expected, 2);
	EXPECT_EQ(by_name.result, Variant(42));
	EXPECT_EQ(call("abcdef", "substr", { 2 }).result, Variant("cdef"));

	const CallResult by_name_text = call(StringName("abc"), "replace", { "a" }, 42);
	EXPECT_EQ(by_name_text.error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	// replace has no defaults here, so one argument out of two is too few and the least allowed
	// equals the full count.
	EXPECT_EQ(by_name_text.error.expected, 2);
	EXPECT_EQ(by_name_text.result, Variant(42));

	const CallResult static_call = call_static(Variant::STRING, "num", {}, 42);
	EXPECT_EQ(static_call.error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(static_call.error.expected, 2);
	EXPECT_EQ(static_call.result, Variant(42));

	Variant result = 42;
	Callable::CallError error;
	const Variant text_value = "abc";
	text_value.call_const_by_name("lpad", nullptr, 0, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(result, Variant(42));

	// The generic entries refuse by themselves, for callers that run a record directly.
	for (Variant::Type type : { Variant::STRING, Variant::STRING_NAME }) {
		// count has three parameters and two defaults, so it needs at least one argument. Running
		// the record's own entry skips the lookup by name, so the refusal must come from the
		// entry.
		const BuiltinMethodInfo *count = builtin_method_registry->lookup(type, "count");
		Variant base = type == Variant::STRING ? Variant("banana") : Variant(StringName("banana"));
		Callable::CallError entry_error;
		result = 42;
		count->call(&base, nullptr, 0, result, count->default_arguments, entry_error);
		EXPECT_EQ(entry_error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
		EXPECT_EQ(entry_error.expected, 3);
		EXPECT_EQ(result, Variant(42));
		// Even with no defaults handed in.
		const Variant what = "a";
		const Variant *one[] = { &what };
		// The least number of arguments depends on the defaults passed in, not on those in the
		// record. With an empty list it is 3 - 0 = 3, so one argument is refused, where with the
		// two defaults it would be 3 - 2 = 1.
		count->call(&base, one, 1, result, Vector<Variant>(), entry_error);
		EXPECT_EQ(entry_error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
		EXPECT_EQ(result, Variant(42));
		// Cleared first, so the check below does not depend on whether the entry itself wipes the
		// refusal left by the previous call.
		entry_error = Callable::CallError();
		count->call(&base, one, 1, result, count->default_arguments, entry_error);
		EXPECT_EQ(entry_error.error, Callable::CallError::CALL_OK);
		// "banana" contains "a" three times, and the two defaults of 0 fill in the arguments that
		// were left out.
		EXPECT_EQ(result, Variant(3));
	}
	const BuiltinMethodInfo *num = builtin_method_registry->lookup(Variant::STRING, "num");
	Callable::CallError entry_error;
	result = 42;
	// A static method has no base, so null is passed for it. The argument array is null too, which
	// means the count must be checked before an argument is read.
	num->call(nullptr, nullptr, 0, result, num->default_arguments, entry_error);
	EXPECT_EQ(entry_error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(result, Variant(42));

	// A vararg method takes any count.
	ScopedRegistry scope;
	register_test_methods();
	EXPECT_EQ(call(make_array({}), "count_arguments", {}).result, Variant(0));
	EXPECT_EQ(call(make_array({}), "count_arguments", { 1, 2, 3 }).result, Variant(3));
}

TEST(VariantCallErrors, AnObjectIsReachedThroughItsId) {
	callable_test::RecordingObject *object = memnew(callable_test::RecordingObject);
	Variant value = object;
	const CallResult live = call(value, "take_three", { 1, 2, 3 });
	EXPECT_EQ(live.error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(live.result, Variant(6));
	ASSERT_EQ(object->calls.size(), 1u);

	Variant result = 42;
	Callable::CallError error;
	// No arguments are passed, yet the error is about the missing const flag, so that check comes
	// ahead of the object's own handling of the call.
	value.call_const_by_name("take_three", nullptr, 0, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);

	// Freed elsewhere: the Variant keeps the stale pointer, which is never followed.
	memdelete(object);
	const CallResult freed = call(value, "take_three", { 1, 2, 3 }, 42);
	EXPECT_EQ(freed.error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_EQ(freed.result, Variant(42));
	result = 42;
	value.call_const_by_name("take_three", nullptr, 0, result, error);
	// The same call that was refused as not const while the object lived now reports a missing
	// instance: whether the object exists is settled first.
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_EQ(result, Variant(42));

	// An OBJECT Variant without an object.
	const CallResult null_object = call(Variant(static_cast<Object *>(nullptr)), "anything", {});
	EXPECT_EQ(null_object.error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);

	// "free" through the Variant deletes the object; the next call finds nothing.
	Object *plain = memnew(Object);
	// Taken while the object is alive, because plain is a dangling pointer once "free" has run.
	// The id remains usable for asking ObjectDB afterwards.
	const ObjectID id = plain->get_instance_id();
	Variant plain_value = plain;
	EXPECT_EQ(call(plain_value, "free", {}).error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	EXPECT_EQ(call(plain_value, "free", {}).error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
}

// ---------------------------------------------------------------------------------------
// Default-argument templates
// ---------------------------------------------------------------------------------------

TEST(VariantCallTemplates, DefaultsFillTheMissingTrailingArguments) {
	ScopedRegistry scope;
	register_test_methods();
	const Variant array = make_array({});
	// (int, String = "b", bool = true): entry k of the defaults belongs to parameter 3 - 2 + k.
	EXPECT_EQ(call(array, "describe_three", { 7 }).result, Variant("7|b|true"));
	EXPECT_EQ(call(array, "describe_three", { 7, "x" }).result, Variant("7|x|true"));
	EXPECT_EQ(call(array, "describe_three", { 7, "x", false }).result, Variant("7|x|false"));
	// Surplus arguments are ignored and never converted.
	const CallResult surplus = call(array, "describe_three", { 7, "x", false, Vector2(1, 2), "more" });
	// The Vector2 and the extra text match no parameter. The call still succeeds, since only the
	// first three arguments are read.
	EXPECT_EQ(surplus.error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(surplus.result, Variant("7|x|false"));
	// Lenient conversions: a text to an int, a float truncated, an Array to a String.
	EXPECT_EQ(call(array, "describe_three", { "42" }).result, Variant("42|b|true"));
	// Truncation goes toward zero, so 3.9 becomes 3 and -3.9 on the next line becomes -3 and not
	// -4. That line also turns the int 5 into the text "5" and 0 into false.
	EXPECT_EQ(call(array, "describe_three", { 3.9 }).result, Variant("3|b|true"));
	EXPECT_EQ(call(array, "describe_three", { -3.9, 5, 0 }).result, Variant("-3|5|false"));
	// An INT keeps its low 32 bits for a 32-bit parameter.
	EXPECT_EQ(call(array, "describe_three", { int64_t(4294967301) }).result, Variant("5|b|true"));
	// Three parameters less two defaults leave one argument that must be passed, so an empty call
	// is refused.
	EXPECT_EQ(call(array, "describe_three", {}).error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
}

TEST(VariantCallTemplates, ResultsAndMutatingMethods) {
	ScopedRegistry scope;
	register_test_methods();
	Variant array = make_array({ 1, 2 });
	// A second Variant on the same array body. It is not passed to a call, so a change that shows
	// through it proves that the shared body was altered and not a private copy.
	const Variant shared = array;

	// A member without a result sets the result to NIL and changes the base in place (the
	// body is shared).
	const Variant element = 3;
	const Variant *one[] = { &element };
	Variant result = 42;
	Callable::CallError error;
	array.callp("push_back", one, 1, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(result.get_type(), Variant::NIL);
	EXPECT_EQ(shared.operator Array().size(), 3);

	// A helper without a result leaves the result as it was.
	result = 5;
	array.callp("set_first", one, 1, result, error);
	EXPECT_EQ(result, Variant(5));
	// The array was 1, 2, 3 after the push and is now 3, 2, 3. The value 3 in front is what the
	// next calls read back.
	EXPECT_EQ(shared.operator Array()[0], Variant(3));

	// A result of any type is moved in whole; an Array the result held is dropped.
	result = make_array({ "old" });
	array.callp("first_or_nil", nullptr, 0, result, error);
	EXPECT_EQ(result, Variant(3));
	// Here the result is the same Variant as the base. The element has to be taken out before the
	// base is overwritten, or the call would read from an array it had just released.
	array.callp("first_or_nil", nullptr, 0, array, error);
	EXPECT_EQ(array, Variant(3));

	// The fast entries of the same methods.
	Variant other = make_array({ 1 });
	Variant any = "before";
	// The fast entries have no error record, so the caller must pass suitable arguments itself.
	// Whatever the result Variant held before, a String here, is replaced by the returned value.
	Variant::get_validated_builtin_method(Variant::ARRAY, "first_or_nil")(&other, nullptr, 0, &any);
	EXPECT_EQ(any, Variant(1));
	// push_back has no result, so the result pointer may be null. The array now holds 1, 3.
	Variant::get_validated_builtin_method(Variant::ARRAY, "push_back")(&other, one, 1, nullptr);
	// The pointer entry works on the bare Array inside the Variant, and its last two parameters
	// are swapped: result first, then count. The parameter of push_back is itself a Variant, so
	// the pointers to Variants can be passed as they are.
	Variant::get_ptr_builtin_method(Variant::ARRAY, "push_back")(VariantInternal::get_array(&other), reinterpret_cast<const void **>(one), nullptr, 1);
	EXPECT_EQ(other.operator Array().size(), 3);
	const Variant *one_more[] = { &any };
	Variant::get_ptr_builtin_method(Variant::ARRAY, "set_first")(VariantInternal::get_array(&other), reinterpret_cast<const void **>(one_more), nullptr, 1);
	EXPECT_EQ(other.operator Array()[0], Variant(1));
	// The method returns a Variant, so the raw result pointer must point at a Variant that has
	// already been constructed.
	Variant::get_ptr_builtin_method(Variant::ARRAY, "first_or_nil")(VariantInternal::get_array(&other), nullptr, &any, 0);
	EXPECT_EQ(any, Variant(1));
}

TEST(VariantCallTemplates, TheFormsCanBeCalledDirectly) {
	const String text_value = "abcdef";
	// Read from the engine's registry, which is in force here as this test opens no scope. It
	// holds one entry, -1, for the second parameter of substr.
	const Vector<Variant> defaults = Variant::get_builtin_method_default_arguments(Variant::STRING, "substr");
	const Variant from = 2;
	const Variant *args[] = { &from };
	Variant result;
	Callable::CallError error;
	invoke_member_with_defaults_ret(&text_value, &String::substr, args, 1, result, error, defaults);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(result, Variant("cdef"));
	// The argument array is still the same but the count is 0, and only the count matters: the
	// call is refused although a usable pointer is there.
	invoke_member_with_defaults_ret(&text_value, &String::substr, args, 0, result, error, defaults);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);

	error = Callable::CallError();
	const Variant number = 255;
	const Variant *number_args[] = { &number };
	Vector<Variant> num_defaults;
	num_defaults.push_back(16);
	num_defaults.push_back(true);
	// One argument is passed and two are filled in: 255, base 16 and true give "FF". The static
	// form takes no base pointer.
	invoke_static_with_defaults_ret(&String::num_int64, number_args, 1, result, error, num_defaults);
	EXPECT_EQ(result, Variant("FF"));

	Array array = make_array({ 1 });
	const Variant value = "first";
	const Variant *value_args[] = { &value };
	// The next call has no result parameter at all, so the 9 must still be there afterwards.
	result = 9;
	// The order of the last parameters differs between the forms: helper forms take the defaults
	// before the error, while member and static forms take the error first.
	invoke_helper_with_defaults(&array, &set_first, value_args, 1, Vector<Variant>(), error);
	EXPECT_EQ(array[0], Variant("first"));
	EXPECT_EQ(result, Variant(9));
	invoke_helper_with_defaults_ret(&array, &first_or_nil, nullptr, 0, result, Vector<Variant>(), error);
	EXPECT_EQ(result, Variant("first"));
	invoke_member_with_defaults(&array, &Array::push_back, value_args, 1, error, Vector<Variant>());
	EXPECT_EQ(array.size(), 2);
}

// ---------------------------------------------------------------------------------------
// VariantCallable
// ---------------------------------------------------------------------------------------

TEST(VariantCallCallable, ValueCallablesCallBuiltInMethods) {
	const Callable length = Callable::create(Variant("abc"), "length");
	EXPECT_TRUE(length.is_valid());
	// Starts as false, so finding it true shows that the query wrote it. An argument count of 0
	// alone would not tell length from a method that does not exist.
	bool valid = false;
	EXPECT_EQ(length.get_argument_count(&valid), 0);
	EXPECT_TRUE(valid);
	Variant result;
	Callable::CallError error;
	length.callp(nullptr, 0, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(result, Variant(3));

	const Callable substr = Callable::create(Variant("abcdef"), "substr");
	// Parameters with a default are counted as well, so this answers 2 although one argument is
	// enough, as the call below shows.
	EXPECT_EQ(substr.get_argument_count(&valid), 2);
	const Variant from = 4;
	const Variant *args[] = { &from };
	substr.callp(args, 1, result, error);
	EXPECT_EQ(result, Variant("ef"));
	result = 42;
	// The refusal passes through the callable unchanged, and the caller's 42 survives.
	substr.callp(nullptr, 0, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(result, Variant(42));

	// Static methods through a value, and StringName values.
	EXPECT_EQ(call_callable(Callable::create(Variant("x"), "num_int64"), { 255, 2 }), Variant("11111111"));
	EXPECT_EQ(call_callable(Callable::create(Variant(StringName("Name")), "to_upper"), {}), Variant("NAME"));

	// The method takes part in equality: two methods of the same value differ.
	EXPECT_NE(Callable::create(Variant("abc"), "length"), Callable::create(Variant("abc"), "hash"));
	// The two callables are created separately, so equality goes by the stored value and the
	// method name, not by identity.
	EXPECT_EQ(Callable::create(Variant("abc"), "length"), Callable::create(Variant("abc"), "length"));
	EXPECT_NE(Callable::create(Variant("abc"), "length"), Callable::create(Variant("abc"), "to_upper"));

	// A name the type does not have: not valid, nothing reported.
	ErrorCapture capture;
	const Callable missing = Callable::create(Variant("abc"), "no_such_method");
	EXPECT_FALSE(missing.is_valid());
	// valid was left true by the earlier query, so false below shows that the failing query sets
	// it and does not merely leave it alone.
	EXPECT_EQ(missing.get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);
	EXPECT_EQ(capture.count(), 0u);
}

TEST(VariantCallCallable, CallsRunOnACopyOfTheStoredValue) {
	ScopedRegistry scope;
	register_test_methods();
	// Kept outside the callable as a witness: the Variant stored in it holds another handle to the
	// same array body.
	Array array = make_array({ 1 });
	const Callable push = Callable::create(Variant(array), "push_back");
	// call_callable checks that the call succeeded, and the result is dropped since push_back
	// gives none. push was declared after the scope, so it is destroyed before the registry it
	// looks its method up in.
	call_callable(push, { 2 });
	// The copy shares the array's body, so the push shows; the stored Variant is the same.
	EXPECT_EQ(array.size(), 2);
}

} // namespace variant_call_test
