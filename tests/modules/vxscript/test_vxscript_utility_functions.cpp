// The language's utility functions on plain values, as one table of name, arguments and the
// result or error they give; then the registry's records (the encodings the analyzer reads),
// its failures, and the texts that go through translation or print.

#include "modules/vxscript/vxscript_utility_functions.h"

#include "modules/vxscript/register_types.h"
#include "modules/vxscript/vxscript_language.h"

#include "core/math/color.h"
#include "core/math/vector2.h"
#include "core/string/translation.h"
#include "core/string/translation_server.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/modules/vxscript/vxscript_utility_test_helpers.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/print_capture.h"
#include "tests/test_host/text_helpers.h"

using namespace vxscript_test;

namespace {

// Builds an untyped Array with INT elements, the same form that range gives.
Array ints(std::initializer_list<int64_t> p_values) {
	Array array;
	for (int64_t value : p_values) {
		array.push_back(value);
	}
	return array;
}

// One call and what it should leave behind. A function that fails puts its message in the result,
// so expected holds either the value or the failure text. The defaults describe a call that
// succeeds.
struct UtilityCase {
	const char *name;
	std::vector<Variant> args;
	Variant expected;
	Callable::CallError::Error error = Callable::CallError::CALL_OK;
	// Index of the argument at fault, counted from 0: range(0, 10, 0) gives 2, the step. Compared
	// only when the error is CALL_ERROR_INVALID_ARGUMENT.
	int32_t argument = 0;
	// A Variant::Type kept as an integer. It is INT for the zero step of range, and NIL for the
	// refusals of len and is_instance_of.
	int32_t expected_type = 0;
};

using VXScriptUtilityFunctionsTest = UtilityRegistryTest;

} // namespace

TEST_F(VXScriptUtilityFunctionsTest, ValueFunctionsGiveTheirResultOrError) {
	const auto invalid_argument = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
	const auto invalid_method = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	// Only the size matters to len, so the elements are never set.
	PackedInt32Array packed;
	packed.resize(3);
	Dictionary one_entry;
	one_entry["k"] = 1;
	// Every call starts with this as its result, so a row that expects it back shows that the
	// function wrote nothing. range does this with no arguments or with four, and leaves the error
	// at CALL_OK too.
	const Variant untouched = String("untouched");

	// The end of a range is left out: 10 down by 3 gives 10, 7, 4, 1 and stops because the next
	// value, -2, is past 0. A step as large as the span gives only the start, since the next value
	// is the end itself. Float bounds are cut to integers, 2.9 to 2. Color8 divides by 255 without
	// clamping, so 510 gives 2, -255 gives -1 and 51 gives 0.2. len counts characters, not bytes:
	// the accented word takes six bytes in UTF-8 but has length 5.
	const std::vector<UtilityCase> cases = {
		{ "range", { 3 }, ints({ 0, 1, 2 }) },
		{ "range", { 0 }, Array() },
		{ "range", { -3 }, Array() },
		{ "range", { 2.9 }, ints({ 0, 1 }) },
		{ "range", { String("3") }, ints({ 0, 1, 2 }) },
		{ "range", { 2, 5 }, ints({ 2, 3, 4 }) },
		{ "range", { 5, 2 }, Array() },
		{ "range", { 0, 10, 3 }, ints({ 0, 3, 6, 9 }) },
		{ "range", { 10, 0, -3 }, ints({ 10, 7, 4, 1 }) },
		{ "range", { 0, 10, -1 }, Array() },
		{ "range", { 5, 5, -1 }, Array() },
		{ "range", { 0, 2147483647, 2147483647 }, ints({ 0 }) },
		{ "range", { 0, 10, 0 }, String("Step argument is zero!"), invalid_argument, 2, Variant::INT },
		// The span does not fit in 32 bits: refused as an array too large to make.
		{ "range", { -2147483647 - 1, 2147483647 }, String("Cannot resize array."), invalid_method },
		{ "range", {}, untouched },
		{ "range", { 1, 2, 3, 4 }, untouched },
		{ "char", { 65 }, String("A") },
		{ "char", { 0 }, String() },
		{ "char", { 0x1F600 }, String::chr(0x1F600) },
		{ "Color8", { 255, 0, 0 }, Color(1, 0, 0, 1) },
		{ "Color8", { 0, 0, 0, 0 }, Color(0, 0, 0, 0) },
		{ "Color8", { 510, -255, 51, 255 }, Color(2, -1, 0.2f, 1) },
		{ "len", { String::utf8("h\xC3\xA9llo") }, 5 },
		{ "len", { StringName("name") }, 4 },
		{ "len", { one_entry }, 1 },
		{ "len", { ints({ 1, 2 }) }, 2 },
		{ "len", { packed }, 3 },
		{ "len", { 5 }, String("Value of type 'int' can't provide a length."), invalid_argument, 0, Variant::NIL },
		{ "len", { Variant() }, String("Value of type 'Nil' can't provide a length."), invalid_argument, 0, Variant::NIL },
		{ "len", { NodePath("a/b") }, String("Value of type 'NodePath' can't provide a length."), invalid_argument, 0, Variant::NIL },
		{ "convert", { String("12"), int(Variant::INT) }, 12 },
		{ "convert", { StringName("name"), int(Variant::STRING) }, String("name") },
		{ "convert", { Vector2(1, 2), int(Variant::INT) }, untouched, invalid_method },
		{ "is_instance_of", { 1, int(Variant::INT) }, true },
		{ "is_instance_of", { 1.0, int(Variant::INT) }, false },
		{ "is_instance_of", { 1, 99 }, false },
		{ "is_instance_of", { 1, String("int") }, String("Invalid type argument for is_instance_of(), should be a TYPE_* constant, a class or a script."), invalid_argument, 1, Variant::NIL },
		{ "type_exists", { StringName("NoSuchClass") }, false },
		{ "type_exists", { 5 }, false },
	};

	for (const UtilityCase &c : cases) {
		const UtilityOutcome outcome = call_utility(c.name, c.args, untouched);
		// Names repeat in the table, so the row's index is needed to find the one that failed.
		const std::string label = std::string(c.name) + " case " + std::to_string(&c - cases.data());
		// The type is printed next to the value because values of different types can have the
		// same text, such as the int 12 and the string "12".
		EXPECT_TRUE(outcome.result.hash_compare(c.expected)) << label << ": " << text(outcome.result.operator String()) << " (" << text(Variant::get_type_name(outcome.result.get_type())) << ")";
		EXPECT_EQ(outcome.error.error, c.error) << label;
		// The other outcomes are judged by their error code and result alone.
		if (c.error == invalid_argument) {
			EXPECT_EQ(outcome.error.argument, c.argument) << label;
			EXPECT_EQ(outcome.error.expected, c.expected_type) << label;
		}
	}
}

TEST_F(VXScriptUtilityFunctionsTest, RangeGivesAnUntypedArrayOfInts) {
	// The bounds become 1 and 4, which gives 1, 2, 3. The elements are INT even though the first
	// bound was passed as a float.
	const Array result = call_utility("range", { 1.5, 4 }).result;
	EXPECT_FALSE(result.is_typed());
	ASSERT_EQ(result.size(), 3);
	EXPECT_EQ(result[0].get_type(), Variant::INT);
}

TEST_F(VXScriptUtilityFunctionsTest, ConvertWithAnUnknownTypeReportsAndLeavesTheResult) {
	ErrorCapture errors;
	// 99 is not a Variant type. The failure shows only as an error report: the call error stays
	// CALL_OK and the result keeps its starting value, so a caller that looks only at the call
	// error doesn't notice it.
	const UtilityOutcome outcome = call_utility("convert", { 1, 99 }, String("kept"));
	EXPECT_EQ(errors.count(), 1u);
	EXPECT_EQ(text(outcome.result), "kept");
	EXPECT_EQ(outcome.error.error, Callable::CallError::CALL_OK);
}

TEST_F(VXScriptUtilityFunctionsTest, TypeExistsAsksTheClassDatabase) {
	// type_exists answers from ClassDB, so the class has to be registered before the calls. The
	// name may be a StringName or a plain String.
	ClassDB::register_class<Object>();
	EXPECT_TRUE(call_utility("type_exists", { StringName("Object") }).result.operator bool());
	EXPECT_TRUE(call_utility("type_exists", { String("Object") }).result.operator bool());
}

TEST_F(VXScriptUtilityFunctionsTest, CharReplacesInvalidCodePointsAndReportsThem) {
	const struct {
		int64_t code;
		// Part of the printed message. The code point appears as 32-bit hexadecimal, so -1 is
		// shown as ffffffff.
		const char *report;
	} cases[] = {
		{ 0xD800, "Unpaired surrogate (d800)" },
		{ -1, "Invalid unicode codepoint (ffffffff)" },
		{ 0x110000, "Invalid unicode codepoint (110000)" },
	};
	for (const auto &c : cases) {
		// A new capture for each row, so the count of 1 below belongs to this code point alone.
		// The message is printed; the call itself still succeeds and gives U+FFFD.
		PrintCapture prints;
		const UtilityOutcome outcome = call_utility("char", { c.code });
		EXPECT_EQ(outcome.result.operator String(), String::chr(0xFFFD)) << c.code;
		EXPECT_EQ(outcome.error.error, Callable::CallError::CALL_OK);
		ASSERT_EQ(prints.count(), 1u) << c.code;
		const std::u32string printed_text = prints.last().text;
		String printed;
		// The captured text is UTF-32. It is copied into a String with its length given, so that
		// contains() can search it.
		printed.copy_from_char32_range(printed_text.data(), String::Size(printed_text.size()));
		EXPECT_TRUE(printed.contains(c.report)) << text(printed);
	}
}

TEST_F(VXScriptUtilityFunctionsTest, FailureTextsGoThroughTheProjectTranslation) {
	// The server is never handed to call_utility(), so the functions find it through global state.
	// It has to outlive the calls below.
	TranslationServer server;
	server.set_locale("fr");
	Ref<Translation> french;
	french.instantiate();
	french->set_locale("fr");
	french->add_message("Step argument is zero!", "Le pas est nul !");
	// The key is the message with its %s still in place: the text is translated first and the type
	// name is filled in afterwards. One entry therefore serves every type, and the name 'float'
	// appears unchanged in the French text.
	french->add_message("Value of type '%s' can't provide a length.", "Une valeur de type '%s' n'a pas de longueur.");
	server.add_translation(french);

	EXPECT_EQ(text(call_utility("range", { 0, 3, 0 }).result), "Le pas est nul !");
	EXPECT_EQ(text(call_utility("len", { 1.5 }).result), "Une valeur de type 'float' n'a pas de longueur.");
}

// --- The registry -------------------------------------------------------------------------

TEST_F(VXScriptUtilityFunctionsTest, RecordsCarryTheEncodingsTheAnalyzerReads) {
	List<StringName> names;
	VXScriptUtilityFunctions::get_function_list(&names);
	std::vector<std::string> listed;
	for (const StringName &name : names) {
		listed.push_back(text(name));
	}
	// This is the order of registration, so adding, removing or moving a function changes this
	// list.
	const std::vector<std::string> order = { "convert", "type_exists", "char", "range", "load", "inst_to_dict", "dict_to_inst", "Color8", "print_debug", "print_stack", "get_stack", "len", "is_instance_of" };
	EXPECT_EQ(listed, order);

	// The flag tells "any value" apart from "no value", as both have the type NIL. convert uses it
	// for its first argument and for its return value.
	const uint32_t variant_usage = PROPERTY_USAGE_NIL_IS_VARIANT;
	const MethodInfo convert = VXScriptUtilityFunctions::get_function_info("convert");
	EXPECT_EQ(text(convert.name), "convert");
	EXPECT_EQ(convert.flags, uint32_t(METHOD_FLAG_NORMAL));
	ASSERT_EQ(convert.arguments.size(), 2);
	EXPECT_EQ(convert.arguments.front()->get().type, Variant::NIL);
	EXPECT_EQ(convert.arguments.front()->get().usage, variant_usage);
	EXPECT_EQ(text(convert.arguments.front()->get().name), "what");
	const PropertyInfo &type = convert.arguments.back()->get();
	EXPECT_EQ(type.type, Variant::INT);
	// An enum argument is an INT with this usage flag, and class_name then holds the name of the
	// enum.
	EXPECT_EQ(type.usage, uint32_t(PROPERTY_USAGE_CLASS_IS_ENUM));
	EXPECT_EQ(text(type.class_name), "Variant.Type");
	EXPECT_EQ(convert.return_val.type, Variant::NIL);
	EXPECT_EQ(convert.return_val.usage, variant_usage);

	const MethodInfo range = VXScriptUtilityFunctions::get_function_info("range");
	// range takes one to three arguments but declares none. The VARARG flag is what lets them
	// through, and it is why the argument count checked further down is 0.
	EXPECT_EQ(range.flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_VARARG));
	EXPECT_TRUE(range.arguments.is_empty());
	EXPECT_EQ(range.return_val.type, Variant::ARRAY);

	const MethodInfo load = VXScriptUtilityFunctions::get_function_info("load");
	// The type alone says only "some object"; the class is given twice, in the hint string and in
	// class_name.
	EXPECT_EQ(load.return_val.type, Variant::OBJECT);
	EXPECT_EQ(load.return_val.hint, PROPERTY_HINT_RESOURCE_TYPE);
	EXPECT_EQ(text(load.return_val.hint_string), "Resource");
	EXPECT_EQ(text(load.return_val.class_name), "Resource");

	// A void return is NIL without NIL_IS_VARIANT, so a call whose value is used is refused.
	const MethodInfo print_debug = VXScriptUtilityFunctions::get_function_info("print_debug");
	EXPECT_EQ(print_debug.return_val.type, Variant::NIL);
	EXPECT_EQ(print_debug.return_val.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	EXPECT_EQ(print_debug.flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_VARARG));

	const MethodInfo color8 = VXScriptUtilityFunctions::get_function_info("Color8");
	EXPECT_EQ(color8.arguments.size(), 4);
	// Defaults belong to the last parameters, so this one is the alpha: Color8(255, 0, 0) is
	// opaque red. Four parameters less one default make three the smallest number of arguments.
	ASSERT_EQ(color8.default_arguments.size(), 1);
	EXPECT_EQ(color8.default_arguments[0], Variant(255));

	// These are declared parameters, those with a default included, so Color8 has 4 although three
	// arguments are enough. Vararg functions give 0.
	const std::pair<const char *, int32_t> counts[] = { { "range", 0 }, { "print_debug", 0 }, { "Color8", 4 }, { "len", 1 }, { "get_stack", 0 } };
	for (const auto &c : counts) {
		EXPECT_EQ(VXScriptUtilityFunctions::get_function_argument_count(c.first), c.second) << c.first;
	}
	// This list and the next together cover all 13 functions, so a new function belongs in one of
	// them as well as in the order above.
	for (const char *constant : { "convert", "type_exists", "char", "Color8", "len", "is_instance_of" }) {
		EXPECT_TRUE(VXScriptUtilityFunctions::is_function_constant(constant)) << constant;
	}
	for (const char *not_constant : { "range", "load", "inst_to_dict", "dict_to_inst", "print_debug", "print_stack", "get_stack" }) {
		EXPECT_FALSE(VXScriptUtilityFunctions::is_function_constant(not_constant)) << not_constant;
	}
}

TEST_F(VXScriptUtilityFunctionsTest, LookupsOfUnknownNamesReport) {
	// "print" is one of the engine's utility functions, not the language's.
	ErrorCapture errors;
	// function_exists() is the quiet way to ask. The four lookups after it each report once and
	// then fall back to null, 0, false or an empty record. The 0 is also a real answer, for range
	// as an example, so the count alone can't show that a name is unknown.
	EXPECT_FALSE(VXScriptUtilityFunctions::function_exists("print"));
	EXPECT_EQ(errors.count(), 0u);
	EXPECT_EQ(VXScriptUtilityFunctions::get_function("print"), nullptr);
	EXPECT_EQ(VXScriptUtilityFunctions::get_function_argument_count("print"), 0);
	EXPECT_FALSE(VXScriptUtilityFunctions::is_function_constant("print"));
	EXPECT_TRUE(VXScriptUtilityFunctions::get_function_info("print").name.is_empty());
	ASSERT_EQ(errors.count(), 4u);
	for (const CapturedReport &report : errors.reports()) {
		EXPECT_EQ(report.error, "Parameter \"info\" is null.");
	}
}

TEST_F(VXScriptUtilityFunctionsTest, ADuplicateNameKeepsTheFirstEntry) {
	const VXScriptUtilityFunctions::UtilityFunctionPtr first = VXScriptUtilityFunctions::get_function("len");
	ErrorCapture errors;
	// Differs from the first entry in both the function and the constant flag, so the checks below
	// would notice if either were replaced.
	VXScriptUtilityFunctions::_register_function("len", MethodInfo("len"), vxscript_utility_internal::range, false);
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Condition \"utility_function_table.has(p_name)\" is true.");
	EXPECT_EQ(VXScriptUtilityFunctions::get_function("len"), first);
	EXPECT_TRUE(VXScriptUtilityFunctions::is_function_constant("len"));
	List<StringName> names;
	VXScriptUtilityFunctions::get_function_list(&names);
	// The refused name is not listed a second time either.
	EXPECT_EQ(names.size(), 13);
}

TEST_F(VXScriptUtilityFunctionsTest, UnregisteringEmptiesTheRegistryForTheNextStart) {
	VXScriptUtilityFunctions::unregister_functions();
	EXPECT_FALSE(VXScriptUtilityFunctions::function_exists("len"));
	List<StringName> names;
	VXScriptUtilityFunctions::get_function_list(&names);
	EXPECT_TRUE(names.is_empty());
	{
		// The capture has its own block, so it ends before the functions are registered again.
		ErrorCapture errors;
		EXPECT_EQ(VXScriptUtilityFunctions::get_function("len"), nullptr);
		EXPECT_EQ(errors.last().error, "Parameter \"info\" is null.");
	}
	// Filling the registry again after it was emptied is what a second start in the same process
	// does.
	VXScriptUtilityFunctions::register_functions();
	EXPECT_TRUE(VXScriptUtilityFunctions::function_exists("len"));
}

// --- Module start and end ---------------------------------------------------------------------

TEST(VXScriptUtilityRegistration, TheModuleFillsTheRegistryAndTheLanguageListsIt) {
	// This test has no fixture: the module's own start at the SERVERS level is what fills the
	// registry here.
	initialize_vxscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
	EXPECT_TRUE(VXScriptUtilityFunctions::function_exists("len"));
	List<MethodInfo> public_functions;
	VXScriptLanguage::get_singleton()->get_public_functions(&public_functions);
	std::vector<std::string> listed;
	for (const MethodInfo &info : public_functions) {
		listed.push_back(text(info.name));
	}
	// The registry's functions come first, in registration order.
	ASSERT_GE(listed.size(), 13u);
	// Checks the first and last of the registry's 13 names. Other public functions may follow
	// them, which is why the size check above is only a lower bound.
	EXPECT_EQ(listed[0], "convert");
	EXPECT_EQ(listed[12], "is_instance_of");
	// Takes the same level as the start, and empties the registry, so the lookup below finds
	// nothing.
	uninitialize_vxscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);

	ErrorCapture errors;
	EXPECT_EQ(VXScriptUtilityFunctions::get_function("len"), nullptr);
	EXPECT_EQ(errors.last().error, "Parameter \"info\" is null.");
}
