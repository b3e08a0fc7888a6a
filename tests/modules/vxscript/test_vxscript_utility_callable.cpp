// Utility functions used as values: which function a name resolves to (the language's before
// the engine's), calls through the Callable with checked argument counts, identity by name,
// and the invalid callable an unknown name gives.

#include "modules/vxscript/vxscript_utility_callable.h"

#include "tests/modules/vxscript/vxscript_utility_test_helpers.h"

#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

using namespace vxscript_test;

namespace {

using VXScriptUtilityCallableTest = UtilityRegistryTest;

// The pointers refer to the elements of the initializer list, which the caller keeps alive for the
// whole call, so no argument is copied. callp() wants an array of pointers and a count, and an
// empty list gives a count of 0.
Variant call_with(const Callable &p_callable, std::initializer_list<Variant> p_args, Callable::CallError &r_error) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	Variant result;
	p_callable.callp(pointers.data(), int(pointers.size()), result, r_error);
	return result;
}

// Ignores its arguments and leaves the error alone, so a result of 7 can only mean that this
// function was the one called.
void answer_seven(Variant *r_ret, const Variant **, int, Callable::CallError &) {
	*r_ret = 7;
}

} // namespace

TEST_F(VXScriptUtilityCallableTest, NamesResolveToTheLanguageOrTheEngine) {
	const Callable len(memnew(VXScriptUtilityCallable("len")));
	const Callable absi(memnew(VXScriptUtilityCallable("absi")));
	EXPECT_EQ(text(String(len)), "@VXScript::len (Callable)");
	EXPECT_EQ(text(String(absi)), "@GlobalScope::absi (Callable)");
	EXPECT_TRUE(len.is_valid());
	// A utility has no object behind it, so the callable is valid even though its object is null.
	EXPECT_EQ(len.get_object(), nullptr);
	EXPECT_EQ(text(len.get_method()), "len");

	Callable::CallError ce;
	EXPECT_EQ(call_with(len, { String("four") }, ce), Variant(4));
	EXPECT_EQ(call_with(absi, { -3 }, ce), Variant(3));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	// A language function's failure comes back on both channels.
	EXPECT_EQ(text(call_with(len, { 1 }, ce)), "Value of type 'int' can't provide a length.");
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);

	// Starts as false so that the first true has to come from get_argument_count().
	bool valid = false;
	EXPECT_EQ(len.get_custom()->get_argument_count(valid), 1);
	EXPECT_TRUE(valid);
	EXPECT_EQ(absi.get_custom()->get_argument_count(valid), 1);
	EXPECT_TRUE(valid);

	// The same name is the same callable; a utility is never sent to peers.
	EXPECT_EQ(len, Callable(memnew(VXScriptUtilityCallable("len"))));
	EXPECT_NE(len, absi);
	// Clears the CALL_ERROR_INVALID_ARGUMENT left by len(1), so the error read below is the one
	// rpc() sets.
	ce.error = Callable::CallError::CALL_OK;
	EXPECT_EQ(len.get_custom()->rpc(0, nullptr, 0, ce), ERR_UNCONFIGURED);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
}

TEST_F(VXScriptUtilityCallableTest, TheLanguageFunctionWinsOverAnEngineOneOfTheSameName) {
	// Has to come before the callable is made, because the name is looked up in the constructor.
	// The MethodInfo declares no arguments, so the empty call below passes the count check, while
	// the engine's absi takes one argument.
	VXScriptUtilityFunctions::_register_function("absi", MethodInfo("absi"), answer_seven, false);
	const Callable absi(memnew(VXScriptUtilityCallable("absi")));
	EXPECT_EQ(text(String(absi)), "@VXScript::absi (Callable)");
	Callable::CallError ce;
	EXPECT_EQ(call_with(absi, {}, ce), Variant(7));
}

TEST_F(VXScriptUtilityCallableTest, ArgumentCountsAreCheckedBeforeALanguageFunctionReadsThem) {
	const Callable len(memnew(VXScriptUtilityCallable("len")));
	const Callable color8(memnew(VXScriptUtilityCallable("Color8")));
	// range declares no arguments but is vararg, so the three passed below are not too many.
	const Callable range(memnew(VXScriptUtilityCallable("range")));
	const struct {
		const Callable &callable;
		// The lists are written inside the braces that initialize cases, so their elements live as
		// long as cases does.
		std::initializer_list<Variant> args;
		Callable::CallError::Error error;
		// The limit that was broken: the minimum for too few arguments, the maximum for too many.
		// Color8 has four parameters and the last has a default, so two arguments report 3 and
		// five report 4. The rows that succeed don't compare it.
		int32_t expected;
	} cases[] = {
		{ len, {}, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, 1 },
		{ len, { 1, 2 }, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS, 1 },
		{ color8, { 1, 2 }, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, 3 },
		{ color8, { 1, 2, 3, 4, 5 }, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS, 4 },
		{ color8, { 255, 0, 0 }, Callable::CallError::CALL_OK, 0 },
		{ range, { 1, 2, 3 }, Callable::CallError::CALL_OK, 0 },
	};
	for (const auto &c : cases) {
		Callable::CallError ce;
		call_with(c.callable, c.args, ce);
		// The pointer difference is the row's index in the table, printed when a check fails.
		EXPECT_EQ(ce.error, c.error) << (&c - cases);
		if (c.error != Callable::CallError::CALL_OK) {
			EXPECT_EQ(ce.expected, c.expected) << (&c - cases);
		}
	}
}

TEST_F(VXScriptUtilityCallableTest, AnUnknownNameIsReportedOnceAndStaysInvalid) {
	// Made before the callable, because the unknown name is reported while the callable is
	// constructed.
	ErrorCapture errors;
	const Callable unknown(memnew(VXScriptUtilityCallable("no_such_function")));
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Unknown utility function \"no_such_function\".");
	EXPECT_FALSE(unknown.is_valid());
	EXPECT_EQ(text(String(unknown)), "<invalid scope>::no_such_function (Callable)");
	// Starts as true, so the false below has to come from the call.
	bool valid = true;
	EXPECT_EQ(unknown.get_custom()->get_argument_count(valid), 0);
	EXPECT_FALSE(valid);

	// A Callable refuses an invalid target before calling it; the callable itself answers
	// with the text.
	Callable::CallError ce;
	call_with(unknown, { 1 }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	Variant result;
	unknown.get_custom()->call(nullptr, 0, result, ce);
	EXPECT_EQ(text(result), "Trying to call invalid utility function \"no_such_function\".");
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	// Still the one report from the constructor: the text, the argument count and both failed
	// calls added none.
	EXPECT_EQ(errors.count(), 1u);

	// Registering the name later does not revive it: the lookup is not repeated.
	VXScriptUtilityFunctions::_register_function("no_such_function", MethodInfo("no_such_function"), answer_seven, false);
	EXPECT_FALSE(unknown.is_valid());
}
