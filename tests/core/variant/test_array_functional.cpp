/*
 * Exercises the Array methods that search, filter, map, reduce, sort, shuffle and pick, many of
 * them through callables built from lambdas. A lambda goes through function(), or unary() for one
 * argument, into a FunctionCallable, whose call() counts the call and runs it, so a test can check
 * both the answer and how many calls it took. Reports are read from an ErrorCapture, which is
 * opened before the step under test and cleared, or opened anew, before the next one. The random
 * source is global, so a test that predicts an order or a draw seeds it again just before the step
 * it checks.
 */
#include "core/math/math_funcs.h"
#include "core/os/memory.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"
#include "tests/core/variant/container_test_helpers.h"
#include "tests/core/variant/variant_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using container_test::expect_last_report;
using container_test::expect_one_report;
using container_test::make_array;
using container_test::text_of;
using container_test::typed_array;

namespace {

// Takes the argument pointers, their count and the error slot. The slot already reads CALL_OK when
// a body starts, so a body touches it only to fail.
typedef std::function<Variant(const Variant **, int, Callable::CallError &)> Body;

// A callable running a test function, counting its calls.
class FunctionCallable : public CallableCustom {
	// Two callables are equal only if they are the same object, since the std::function inside has
	// no comparison of its own. The constant hash agrees with this: equal objects share a hash,
	// and unequal ones may.
	static bool equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

public:
	Body body;
	// Not owned: the counter has to outlive every copy of the callable. Being a pointer, it also
	// lets the const call() count.
	int *calls;

	uint32_t hash() const override { return 7; }
	String get_as_text() const override { return "Function"; }
	CompareEqualFunc get_equal_function() const override { return &equal; }
	CompareLessFunc get_less_function() const override { return &less; }
	bool is_valid() const override { return true; }
	ObjectID get_object() const override { return ObjectID(); }
	StringName get_method() const override { return StringName("function"); }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		(*calls)++;
		// Set before the body runs, so that an error stored by the body, as failing() does,
		// survives. Setting it afterwards would turn each failure into a success.
		r_call_error.error = Callable::CallError::CALL_OK;
		r_return_value = body(p_arguments, p_argcount, r_call_error);
	}

	FunctionCallable(Body p_body, int *p_calls) :
		body(std::move(p_body)), calls(p_calls) {}
};

// Shared by the callables whose caller passes no counter. It adds up across tests, so its value
// says nothing about one of them.
int ignored_calls = 0;

// The new object is handed to the Callable, and nothing here frees it. p_calls must stay valid for
// as long as the Callable can be called.
Callable function(Body p_body, int *p_calls = &ignored_calls) {
	return Callable(memnew(FunctionCallable(std::move(p_body), p_calls)));
}

// A one-argument callable answering f(element).
Callable unary(std::function<Variant(const Variant &)> p_f, int *p_calls = &ignored_calls) {
	// Reads the first argument without looking at the count, so it fits only methods that pass at
	// least one. The element reaches p_f by reference.
	return function([p_f](const Variant **p_args, int, Callable::CallError &) { return p_f(*p_args[0]); }, p_calls);
}

// A callable whose every call fails.
Callable failing(int *p_calls = &ignored_calls) {
	// Returns NIL as well as the error, so a method that looked only at the value would see a
	// false answer instead of a failure.
	return function([](const Variant **, int, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return Variant(); }, p_calls);
}

// Orders INT elements (and only those) by value, so the sorts are testable without the
// operator table.
Callable int_less(int *p_calls = &ignored_calls) {
	// A strict "less than", so equal elements compare false both ways. int64_t() is applied
	// unchecked to both arguments, hence the limit to INT elements.
	return function([](const Variant **p_args, int, Callable::CallError &) { return Variant(int64_t(*p_args[0]) < int64_t(*p_args[1])); }, p_calls);
}

// Builds a repeatable unsorted array without the random source: with the defaults it starts 0, 37,
// 74, 10, 47. As 101 is prime, the first 101 values are distinct and longer arrays repeat them. A
// stride of 1 with a modulo above p_count gives 0 to p_count - 1 in order.
Array int_range(int p_count, int p_stride = 37, int p_modulo = 101) {
	Array array;
	for (int i = 0; i < p_count; i++) {
		array.push_back(Variant(int64_t((i * p_stride) % p_modulo)));
	}
	return array;
}

std::vector<int64_t> ints_of(const Array &p_array) {
	std::vector<int64_t> values;
	for (int32_t i = 0; i < p_array.size(); i++) {
		values.push_back(int64_t(p_array[i]));
	}
	return values;
}

// p_returning is the return expression as the report spells it, not its value: find_custom reports
// "ret" where rfind_custom reports "-1", though both return -1. A failed ASSERT leaves only this
// helper, and the calling test goes on.
void expect_call_failure(const ErrorCapture &p_capture, const std::string &p_returning, const std::string &p_method) {
	// Only the last report: describing a custom callable may look its object up first.
	ASSERT_GE(p_capture.count(), 1u);
	EXPECT_EQ(p_capture.last().error, "Method/function failed. Returning: " + p_returning);
	const std::string message = p_capture.last().message;
	const std::string prefix = "Error calling method from '" + p_method + "': ";
	EXPECT_EQ(message.substr(0, prefix.size()), prefix);
	// At least two characters must follow the prefix, so a lone full stop does not pass as a
	// description of the failure.
	EXPECT_GT(message.size(), prefix.size() + 1);
	EXPECT_EQ(message.back(), '.');
}

} // namespace

// --- Searches ---

TEST(ArrayFunctional, FindAndRfindBounds) {
	// The two directions read a negative start differently. find(5, -1) gives -1, while rfind(2,
	// -3) starts at 5 - 3 = index 2, which holds 3, and walks down to the 2 at index 1. A start
	// past the end finds nothing with find, but rfind(5, 100) begins at the last element.
	const Array array = make_array({ 1, 2, 3, 2, 5 });
	struct Case {
		bool reverse;
		Variant value;
		int32_t from;
		int32_t expected;
	} cases[] = {
		{ false, 2, 0, 1 },
		{ false, 2, 2, 3 },
		{ false, 5, -1, -1 }, // Not counted from the end.
		{ false, 5, 9, -1 },
		{ false, 7, 0, -1 },
		{ true, 2, -1, 3 },
		{ true, 2, 2, 1 },
		{ true, 5, -1, 4 },
		{ true, 1, -100, 0 }, // Far below -size: the whole array.
		{ true, 5, 100, 4 },
		{ true, 2, -3, 1 },
	};
	ErrorCapture capture;
	for (const Case &c : cases) {
		const int32_t found = c.reverse ? array.rfind(c.value, c.from) : array.find(c.value, c.from);
		EXPECT_EQ(found, c.expected) << (c.reverse ? "rfind " : "find ") << int64_t(c.value) << " from " << c.from;
	}
	EXPECT_EQ(Array().find(1), -1);
	EXPECT_EQ(Array().rfind(1), -1);
	EXPECT_EQ(capture.count(), 0u);
}

TEST(ArrayFunctional, SearchesTreatStringAndStringNameAsOne) {
	Array array = make_array({ Variant(StringName("key")), 1, Variant(StringName("key")) });
	EXPECT_EQ(array.find(Variant("key")), 0);
	EXPECT_EQ(array.rfind(Variant("key")), 2);
	EXPECT_EQ(array.count(Variant("key")), 2);
	EXPECT_TRUE(array.has(Variant("key")));
	EXPECT_FALSE(array.has(Variant("other")));
	EXPECT_EQ(array.count(Variant(1.0)), 0); // Different types are never equal.
	array.erase(Variant("key"));			 // erase compares structurally.
	// The stored elements are StringNames and the argument is a String, so erase finds no match
	// where the searches above did, and all three elements stay.
	EXPECT_EQ(array.size(), 3);
}

TEST(ArrayFunctional, TypedSearchesConvertOrRefuse) {
	Array floats = typed_array(Variant::FLOAT);
	floats.push_back(1.0);
	floats.push_back(2.0);
	floats.push_back(2.0);
	ErrorCapture capture;
	EXPECT_EQ(floats.find(Variant(int64_t(2))), 1); // Converted to 2.0 first.
	EXPECT_EQ(floats.count(Variant(int64_t(2))), 2);
	EXPECT_EQ(capture.count(), 0u);

	struct Case {
		// Wrapped in a function so that the search runs inside the loop, after the capture was
		// cleared, and not while the table is being built.
		std::function<Variant()> run;
		// Each search has its own answer for a refused value: -1 for an index, 0 for a count and
		// false for has.
		Variant expected;
		const char *error;
	} cases[] = {
		{ [&] { return Variant(floats.find("x")); }, -1, "Condition \"!_p->typed.validate(value, \"find\")\" is true. Returning: -1" },
		{ [&] { return Variant(floats.rfind("x")); }, -1, "Condition \"!_p->typed.validate(value, \"rfind\")\" is true. Returning: -1" },
		{ [&] { return Variant(floats.count("x")); }, 0, "Condition \"!_p->typed.validate(value, \"count\")\" is true. Returning: 0" },
		{ [&] { return Variant(floats.has("x")); }, false, "Condition \"!_p->typed.validate(value, \"use 'has'\")\" is true. Returning: false" },
		{ [&] { return Variant(floats.bsearch("x")); }, -1, "Condition \"!_p->typed.validate(value, \"binary search\")\" is true. Returning: -1" },
		{ [&] { return Variant(floats.bsearch_custom("x", int_less())); }, -1,
				"Condition \"!_p->typed.validate(value, \"custom binary search\")\" is true. Returning: -1" },
	};
	for (const Case &c : cases) {
		capture.clear();
		EXPECT_TRUE(c.run().hash_compare(c.expected)) << c.error;
		ASSERT_EQ(capture.count(), 2u) << c.error; // The check's report, then the method's.
		EXPECT_EQ(capture.last().error, c.error);
	}
	// An empty array answers before checking anything.
	capture.clear();
	EXPECT_EQ(typed_array(Variant::FLOAT).find("x"), -1);
	EXPECT_EQ(capture.count(), 0u);
}

TEST(ArrayFunctional, FindCustomStopsAtFirstTrue) {
	// The search from the start asks about 1 and then 4, and stops there after two calls. The
	// counter is checked right after it because the later searches with the same callable add to
	// it.
	const Array array = make_array({ 1, 4, 6, 8 });
	int calls = 0;
	const Callable even = unary([](const Variant &v) { return Variant(int64_t(v) % 2 == 0); }, &calls);
	EXPECT_EQ(array.find_custom(even), 1);
	EXPECT_EQ(calls, 2);
	EXPECT_EQ(array.find_custom(even, 2), 2);
	EXPECT_EQ(array.find_custom(even, -1), -1);
	EXPECT_EQ(array.rfind_custom(even), 3);
	EXPECT_EQ(array.rfind_custom(unary([](const Variant &v) { return Variant(int64_t(v) < 5); })), 1);
	EXPECT_EQ(array.rfind_custom(even, -100), 3);
	EXPECT_EQ(array.find_custom(unary([](const Variant &) { return Variant(false); })), -1);
	EXPECT_EQ(Array().rfind_custom(even), -1);
}

TEST(ArrayFunctional, FindCustomRefusesNonBooleanAndFailedCalls) {
	const Array array = make_array({ 1, 2 });
	// The 1 it returns would count as true if converted, yet both searches insist on a BOOL. any
	// and all are looser and take any Variant by its truth value.
	const Callable returns_int = unary([](const Variant &) { return Variant(1); });
	ErrorCapture capture;
	EXPECT_EQ(array.find_custom(returns_int), -1);
	expect_one_report(capture, "Condition \"res.get_type() != Variant::Type::BOOL\" is true. Returning: ret",
			"Error on method from 'find_custom': Return type of callable must be boolean.");
	capture.clear();
	EXPECT_EQ(array.rfind_custom(returns_int), -1);
	expect_one_report(capture, "Condition \"res.get_type() != Variant::Type::BOOL\" is true. Returning: -1",
			"Error on method from 'rfind_custom': Return type of callable must be boolean.");

	int calls = 0;
	capture.clear();
	EXPECT_EQ(array.find_custom(failing(&calls)), -1);
	expect_call_failure(capture, "ret", "find_custom");
	capture.clear();
	EXPECT_EQ(array.rfind_custom(failing(&calls)), -1);
	expect_call_failure(capture, "-1", "rfind_custom");
	// One call from each search: the array has two elements, so carrying on after the failure
	// would have made four.
	EXPECT_EQ(calls, 2); // Nothing is retried.
}

// --- Functional methods ---

TEST(ArrayFunctional, FilterMapReduceAnyAll) {
	const Array array = make_array({ 1, 2, 3, 4 });
	const Callable even = unary([](const Variant &v) { return Variant(int64_t(v) % 2 == 0); });
	EXPECT_EQ(text_of(array.filter(even)), "[2, 4]");
	EXPECT_EQ(text_of(array.map(unary([](const Variant &v) { return Variant(int64_t(v) * 10); }))), "[10, 20, 30, 40]");
	EXPECT_EQ(text_of(array), "[1, 2, 3, 4]"); // Unchanged.

	int any_calls = 0;
	// any stops at the first true answer, here the 2 at index 1, and all at the first false one,
	// so both make two calls for four elements.
	EXPECT_TRUE(array.any(unary([](const Variant &v) { return Variant(int64_t(v) == 2); }, &any_calls)));
	EXPECT_EQ(any_calls, 2);
	// A NIL answer counts as false, just as the non-empty string given to all below counts as
	// true.
	EXPECT_FALSE(array.any(unary([](const Variant &) { return Variant(); })));
	int all_calls = 0;
	EXPECT_FALSE(array.all(unary([](const Variant &v) { return Variant(int64_t(v) < 2); }, &all_calls)));
	EXPECT_EQ(all_calls, 2);
	EXPECT_TRUE(array.all(unary([](const Variant &) { return Variant("truthy"); })));
	EXPECT_FALSE(Array().any(even));
	EXPECT_TRUE(Array().all(even));

	// reduce: a NIL accumulator starts from the first element.
	std::vector<std::pair<int64_t, int64_t>> seen;
	// Records each pair of accumulator and element. Without a start value the pairs for [1, 2, 3]
	// are (1, 2) and (3, 3), giving 6 in two calls. Starting from 10 they are (10, 1), (11, 2) and
	// (13, 3), giving 16 in three.
	const Callable sum = function([&seen](const Variant **p_args, int, Callable::CallError &) {
		seen.push_back({ int64_t(*p_args[0]), int64_t(*p_args[1]) });
		return Variant(int64_t(*p_args[0]) + int64_t(*p_args[1]));
	});
	const Array three = make_array({ 1, 2, 3 });
	EXPECT_EQ(int64_t(three.reduce(sum, Variant())), 6);
	ASSERT_EQ(seen.size(), 2u);
	EXPECT_EQ(seen[0], std::make_pair(int64_t(1), int64_t(2)));
	seen.clear();
	EXPECT_EQ(int64_t(three.reduce(sum, 10)), 16);
	EXPECT_EQ(seen.size(), 3u);
	seen.clear();
	// An empty array gives back the accumulator as it came, NIL or 5, without a call.
	EXPECT_EQ(Array().reduce(sum, Variant()).get_type(), Variant::NIL);
	EXPECT_EQ(int64_t(Array().reduce(sum, 5)), 5);
	EXPECT_TRUE(seen.empty());
}

TEST(ArrayFunctional, FilterKeepsTypeMapDropsIt) {
	Array ints = typed_array(Variant::INT);
	ints.push_back(1);
	ints.push_back(2);
	const Array none = ints.filter(unary([](const Variant &) { return Variant(false); }));
	EXPECT_TRUE(none.is_empty());
	// The element type comes from the source array and not from the kept elements, so even an
	// empty result stays typed.
	EXPECT_EQ(none.get_typed_builtin(), uint32_t(Variant::INT));
	// Turns each integer into a string, which an array typed as INT could not hold, so the result
	// has to be untyped.
	const Array mapped = ints.map(unary([](const Variant &v) { return Variant(text_of(make_array({ v })).c_str()); }));
	EXPECT_FALSE(mapped.is_typed());
	EXPECT_EQ(text_of(mapped), "[\"[1]\", \"[2]\"]");

	// Read-only arrays may be filtered, and the result is writable.
	Array read_only = make_array({ 1, 2 });
	read_only.make_read_only();
	Array kept = read_only.filter(unary([](const Variant &) { return Variant(true); }));
	EXPECT_FALSE(kept.is_read_only());
	kept.push_back(3);
	EXPECT_EQ(text_of(kept), "[1, 2, 3]");
}

TEST(ArrayFunctional, FailedCallsEndTheMethod) {
	// Typed on purpose: filter keeps the type when it succeeds, so an untyped result shows that
	// the failure path returned a new array and not a partly filled one.
	Array typed = typed_array(Variant::INT);
	typed.push_back(1);
	typed.push_back(2);
	struct Case {
		const char *method;
		const char *returning;
		std::function<Variant(const Callable &)> run;
	} cases[] = {
		{ "filter", "Array()", [&](const Callable &c) { return Variant(typed.filter(c)); } },
		{ "map", "Array()", [&](const Callable &c) { return Variant(typed.map(c)); } },
		{ "reduce", "Variant()", [&](const Callable &c) { return typed.reduce(c, 0); } },
		{ "any", "false", [&](const Callable &c) { return Variant(typed.any(c)); } },
		{ "all", "false", [&](const Callable &c) { return Variant(typed.all(c)); } },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		int calls = 0;
		const Variant result = c.run(failing(&calls));
		expect_call_failure(capture, c.returning, c.method);
		// The array holds two elements, so a count of 1 shows that the first failure ended the
		// loop. For reduce this relies on the start value 0: with NIL the first element would be
		// taken without a call.
		EXPECT_EQ(calls, 1) << c.method;
		if (result.get_type() == Variant::ARRAY) {
			const Array array = result;
			EXPECT_TRUE(array.is_empty()) << c.method;
			EXPECT_FALSE(array.is_typed()) << c.method; // A new untyped array.
		} else {
			EXPECT_FALSE(result.booleanize()) << c.method;
		}
	}
}

TEST(ArrayFunctional, CallablesThatChangeTheArrayStayInBounds) {
	Array array = int_range(8);
	// Clears the array at the first call: the loops see the new size and stop.
	const Callable clear = unary([&array](const Variant &) { array.clear(); return Variant(true); });
	// The first element, 0, was already handed over when the array was cleared, and the true
	// answer still puts it in the result.
	EXPECT_EQ(text_of(array.filter(clear)), "[0]");
	array = int_range(8);
	EXPECT_EQ(array.map(clear).size(), 1);
	array = int_range(8);
	EXPECT_EQ(array.rfind_custom(unary([&array](const Variant &) { array.clear(); return Variant(false); })), -1);
	// Grows the array while its elements are passed by value: no element is read after it
	// was moved.
	array = int_range(4);
	int calls = 0;
	// Each of the first 60 calls appends one element, taking the array from 4 to 64, and the last
	// four append nothing. Reaching 64 calls shows that the search reads the size anew at every
	// step. The limit is what makes it end.
	const Callable grow = unary([&array](const Variant &v) {
		if (array.size() < 64) {
			array.push_back(v);
		}
		return Variant(false); }, &calls);
	EXPECT_EQ(array.find_custom(grow), -1);
	EXPECT_EQ(calls, 64);

	// A comparator that clears the array during the sort: the sort works on its own copy,
	// whose result replaces what the comparator left.
	for (int n : { 5, 40 }) {
		// The two lengths lie on either side of 16, the length up to which the tests below expect
		// no report from an inconsistent comparator.
		array = int_range(n);
		const Callable clearing_less = function([&array](const Variant **p_args, int, Callable::CallError &) {
			array.clear();
			return Variant(int64_t(*p_args[0]) < int64_t(*p_args[1]));
		});
		array.sort_custom(clearing_less);
		EXPECT_EQ(array.size(), n);
		const std::vector<int64_t> values = ints_of(array);
		EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
		array = int_range(n);
		array.sort();
		// The comparator empties the array while the search is under way, so no exact index is
		// expected, only one that is not negative.
		EXPECT_GE(array.bsearch_custom(3, clearing_less), 0);
	}
}

// --- Order ---

TEST(ArrayFunctional, SortCustomSortsEverySize) {
	// Covers the empty and one-element arrays, both sides of the 16-element boundary and, from 102
	// elements up, repeated values. Equal integers cannot be told apart, so std::sort gives the
	// one valid result.
	for (int n : { 0, 1, 2, 16, 17, 100, 1000 }) {
		Array array = int_range(n, 37, 101);
		std::vector<int64_t> expected = ints_of(array);
		std::sort(expected.begin(), expected.end());
		ErrorCapture capture;
		int calls = 0;
		array.sort_custom(int_less(&calls));
		EXPECT_EQ(ints_of(array), expected) << n;
		EXPECT_EQ(capture.count(), 0u) << n;
		if (n == 1000) {
			// 1000 * log2(1000) is about 10000, so the bound leaves a factor of four, while
			// comparing every pair would take about 500000 calls.
			EXPECT_LT(calls, 40000); // O(n log n), not quadratic.
		}
	}
	// Already sorted and reversed runs stay O(n log n) through the depth limit.
	Array reversed;
	for (int i = 2000; i > 0; i--) {
		reversed.push_back(i);
	}
	int calls = 0;
	reversed.sort_custom(int_less(&calls));
	EXPECT_EQ(int64_t(reversed[0]), 1);
	EXPECT_EQ(int64_t(reversed[1999]), 2000);
	// About 22000 comparisons are expected for 2000 elements at n log n, against nearly two
	// million for every pair.
	EXPECT_LT(calls, 100000);
}

TEST(ArrayFunctional, InconsistentComparatorsKeepEveryElement) {
	struct Case {
		int size;
		const char *name;
		std::function<Variant(const Variant **)> compare;
		// True means a report must appear. False forbids one only up to 16 elements: a longer
		// array may or may not cause it, and the loop then checks just the wording.
		bool reports;
	} cases[] = {
		{ 16, "always true, small", [](const Variant **) { return Variant(true); }, false },
		{ 17, "always true", [](const Variant **) { return Variant(true); }, true },
		{ 200, "always true, large", [](const Variant **) { return Variant(true); }, true },
		{ 200, "always false", [](const Variant **) { return Variant(false); }, false },
		{ 200, "random", [](const Variant **) { return Variant(Math::rand() % 2 == 0); }, false },
		{ 200, "greater or equal", [](const Variant **a) { return Variant(int64_t(*a[0]) >= int64_t(*a[1])); }, false },
	};
	for (const Case &c : cases) {
		// Gives 0 to size - 1, all different, so an element lost or written twice changes the
		// sorted values compared below.
		Array array = int_range(c.size, 1, 1000000);
		// Makes the "random" comparator give the same answers on every run.
		Math::seed(12345);
		ErrorCapture capture;
		array.sort_custom(function([&c](const Variant **a, int, Callable::CallError &) { return c.compare(a); }));
		std::vector<int64_t> values = ints_of(array);
		std::sort(values.begin(), values.end());
		EXPECT_EQ(values, ints_of(int_range(c.size, 1, 1000000))) << c.name;
		if (c.reports) {
			ASSERT_GE(capture.count(), 1u) << c.name;
			EXPECT_EQ(capture.last().error, "bad comparison function; sorting will be broken") << c.name;
		} else if (c.size <= 16) {
			EXPECT_EQ(capture.count(), 0u) << c.name;
		}
		for (const CapturedReport &report : capture.reports()) {
			EXPECT_EQ(report.error, "bad comparison function; sorting will be broken") << c.name;
		}
	}
}

TEST(ArrayFunctional, FailingComparatorReportsEachCallAndEnds) {
	Array array = int_range(20);
	ErrorCapture capture;
	array.sort_custom(failing());
	// Each failed comparison is reported by itself, and sorting 20 elements takes at least 20 of
	// them. The sort still returns with the array at full length.
	EXPECT_GE(capture.count(), 20u);
	EXPECT_EQ(capture.last().message.substr(0, 30), "Error calling compare method: ");
	EXPECT_EQ(array.size(), 20);
}

TEST(ArrayFunctional, BsearchCustomBounds) {
	// With before set, the result is the first index whose element is not less than the value.
	// Without it, the result is the first index whose element is greater. For 2 these are 1 and 3,
	// on either side of the pair. A value above all elements gives 4, the size, so the result may
	// not be a readable index.
	const Array array = make_array({ 1, 2, 2, 3 });
	struct Case {
		int64_t value;
		bool before;
		int32_t expected;
	} cases[] = {
		{ 2, true, 1 },
		{ 2, false, 3 },
		{ 0, true, 0 },
		{ 0, false, 0 },
		{ 9, true, 4 },
		{ 3, false, 4 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(array.bsearch_custom(c.value, int_less(), c.before), c.expected) << c.value << " " << c.before;
	}
	int calls = 0;
	EXPECT_EQ(Array().bsearch_custom(2, int_less(&calls)), 0);
	EXPECT_EQ(calls, 0);
}

TEST(ArrayFunctional, ChangesRefusedOnReadOnlyArrays) {
	Array array = make_array({ 3, 1, 2 });
	array.make_read_only();
	int calls = 0;
	struct Case {
		const char *name;
		std::function<void()> run;
	} cases[] = {
		{ "sort", [&] { array.sort(); } },
		{ "sort_custom", [&] { array.sort_custom(int_less(&calls)); } },
		{ "shuffle", [&] { array.shuffle(); } },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		c.run();
		expect_one_report(capture, "Condition \"_p->read_only\" is true.", "Array is in read-only state.");
		EXPECT_EQ(text_of(array), "[3, 1, 2]") << c.name;
	}
	// The refusal comes before any comparison, so the comparator was never run.
	EXPECT_EQ(calls, 0);
	// Searches and picks are allowed.
	EXPECT_EQ(array.bsearch_custom(2, int_less(), true), 2); // Unsorted: only the walk is pinned.
	EXPECT_EQ(int64_t(make_array({ 4 }).pick_random()), 4);
}

// Until the operator table holds evaluators, no pair of values is ordered: these pin what
// holds whatever the table contains.
TEST(ArrayFunctional, OrderWithoutEvaluatorsIsSafe) {
	// Open for the whole test, so the last check also shows that comparing values without an order
	// is answered quietly.
	ErrorCapture capture;
	EXPECT_EQ(Array().min().get_type(), Variant::NIL);
	EXPECT_EQ(Array().max().get_type(), Variant::NIL);
	EXPECT_EQ(int64_t(make_array({ 7 }).max()), 7); // No comparison made.
	EXPECT_EQ(make_array({ 1, "text" }).max().get_type(), Variant::NIL);
	EXPECT_EQ(make_array({ 1, "text" }).min().get_type(), Variant::NIL);
	EXPECT_EQ(Array().bsearch(1), 0);

	// Values of types that never order (callables against arrays, say) mixed: the sort
	// stays inside the array and keeps every element.
	Array mixed;
	for (int i = 0; i < 300; i++) {
		if (i % 3 == 0) {
			// Every third number is wrapped in an array of its own. Each number from 0 to 299 is
			// still present once, so the sum at the end notices a lost or doubled element whatever
			// order the sort leaves.
			mixed.push_back(make_array({ i }));
		} else {
			mixed.push_back(i);
		}
	}
	mixed.sort();
	EXPECT_EQ(mixed.size(), 300);
	int64_t total = 0;
	for (int32_t i = 0; i < mixed.size(); i++) {
		total += mixed[i].get_type() == Variant::ARRAY ? int64_t(mixed[i].operator Array()[0]) : int64_t(mixed[i]);
	}
	EXPECT_EQ(total, 299 * 300 / 2);
	EXPECT_EQ(capture.count(), 0u);
}

// --- Randomness ---

TEST(ArrayFunctional, ShuffleAndPickRandomFollowTheGlobalSource) {
	const Array source = int_range(50, 1, 1000);
	Array a = source.duplicate();
	Array b = source.duplicate();
	Math::seed(99);
	a.shuffle();
	Math::seed(99);
	b.shuffle();
	EXPECT_EQ(ints_of(a), ints_of(b)); // Same seed, same order.
	// Holds for this seed. A shuffle may in principle give back the original order, so another
	// seed would have to be tried first.
	EXPECT_NE(ints_of(a), ints_of(source));
	std::vector<int64_t> sorted = ints_of(a);
	std::sort(sorted.begin(), sorted.end());
	EXPECT_EQ(sorted, ints_of(source));

	// The exchanges are i with rand() mod (i + 1), from the end down.
	Math::seed(5);
	std::vector<int64_t> expected = ints_of(source);
	// Repeats the exchanges on a plain vector, one draw for each i from 49 down to 1. The number
	// and order of the draws matter as much as the formula. Since i itself can be drawn, an
	// element may stay where it is.
	for (size_t i = expected.size() - 1; i >= 1; i--) {
		std::swap(expected[i], expected[Math::rand() % uint32_t(i + 1)]);
	}
	Array c = source.duplicate();
	// The loop above used up draws, so the source must go back to the same start before the real
	// shuffle.
	Math::seed(5);
	c.shuffle();
	EXPECT_EQ(ints_of(c), expected);

	Math::seed(7);
	// pick_random takes a single draw modulo the size, here 50, so seeding again with 7 makes it
	// use this very number.
	const uint32_t draw = Math::rand();
	Math::seed(7);
	EXPECT_EQ(int64_t(source.pick_random()), int64_t(source[int32_t(draw % 50)]));

	Array one = make_array({ 1 });
	one.shuffle();
	EXPECT_EQ(text_of(one), "[1]");

	ErrorCapture capture;
	EXPECT_EQ(Array().pick_random().get_type(), Variant::NIL);
	expect_one_report(capture, "Condition \"_p->array.is_empty()\" is true. Returning: Variant()", "Can't take value from empty array.");
}

TEST(ArrayFunctional, OrderThroughTheOperators) {
	for (int n : { 5, 16, 17, 300 }) {
		Array array = int_range(n);
		std::vector<int64_t> expected = ints_of(array);
		std::sort(expected.begin(), expected.end());
		array.sort();
		EXPECT_EQ(ints_of(array), expected) << n;
	}
	const Array array = make_array({ 1, 2, 2, 3 });
	EXPECT_EQ(array.bsearch(2, true), 1);
	EXPECT_EQ(array.bsearch(2, false), 3);
	Array floats = typed_array(Variant::FLOAT);
	floats.push_back(1.0);
	floats.push_back(2.0);
	floats.push_back(3.0);
	EXPECT_EQ(floats.bsearch(Variant(int64_t(2)), true), 1); // Converted to 2.0 first.

	EXPECT_EQ(int64_t(make_array({ 1, 3, 2 }).max()), 3);
	EXPECT_EQ(int64_t(make_array({ 4, 3, 9 }).min()), 3);
	// Ties keep the earlier element.
	const Variant first = make_array({ 1.0, 1, 0.5 }).max();
	EXPECT_EQ(first.get_type(), Variant::FLOAT);
	// Integers and floats order by value; a pair without an order gives no extreme.
	Array mixed = make_array({ 3, 1.5, 2, 0.5 });
	mixed.sort();
	EXPECT_EQ(text_of(mixed), "[0.5, 1.5, 2, 3]");
	// Checked with the integer first and, below, with the string first, so the answer does not
	// hang on which operand comes first.
	EXPECT_EQ(make_array({ 1, "a" }).max().get_type(), Variant::NIL);
	EXPECT_EQ(make_array({ "a", 1 }).min().get_type(), Variant::NIL);
}

TEST(ArrayFunctional, SortingNaNsKeepsEveryElement) {
	// NaN is unordered with everything, so "<" is no strict weak order here: the sort must
	// stay inside the array and lose nothing, whatever order it leaves.
	Array array;
	for (int i = 0; i < 300; i++) {
		// Every index divisible by 7, from 0 to 294, holds NaN, which makes 43 of them. The rest
		// are whole numbers below 101.
		array.push_back(i % 7 == 0 ? Variant(std::nan("")) : Variant(double((i * 37) % 101)));
	}
	array.sort();
	ASSERT_EQ(array.size(), 300);
	int nan_count = 0;
	double sum = 0;
	for (int i = 0; i < array.size(); i++) {
		const double value = double(array[i]);
		if (Math::is_nan(value)) {
			nan_count++;
		} else {
			sum += value;
		}
	}
	double expected_sum = 0;
	for (int i = 0; i < 300; i++) {
		expected_sum += i % 7 == 0 ? 0.0 : double((i * 37) % 101);
	}
	EXPECT_EQ(nan_count, 43);
	// Exact equality is sound here: sums of small whole numbers are exact in a double, so the
	// order in which they are added makes no difference.
	EXPECT_EQ(sum, expected_sum);
}
