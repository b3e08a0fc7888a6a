// A script language supplied from outside: answers given by an attached script or a fake
// extension, turned into the engine's records (templates, completion options, stack frames,
// variables, constants, global classes, validation results, code lookups), the profiling
// buffer, the language's registration with the script server and its script face.

#include "core/object/script_language_extension.h"

#include "core/object/class_db.h"
#include "tests/core/object/vx_extension_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

using namespace vx_test;
using script_test::ProbeScript;

namespace {

// Entries are assigned in order, so a key given twice keeps its last value.
Dictionary dict(std::initializer_list<std::pair<Variant, Variant>> p_entries) {
	Dictionary d;
	for (const auto &entry : p_entries) {
		d[entry.first] = entry.second;
	}
	return d;
}

Array array(std::initializer_list<Variant> p_values) {
	Array a;
	for (const Variant &value : p_values) {
		a.push_back(value);
	}
	return a;
}

// Copies the list into standard strings, so one comparison checks content, order and duplicates
// together.
std::vector<std::string> texts(const List<String> &p_list) {
	std::vector<std::string> out;
	for (const String &s : p_list) {
		out.push_back(text(s));
	}
	return out;
}

// Each test gets a fresh language. Answers reach it in two ways: answer() attaches a script, while
// scope.attach() connects a FakeExtension whose overrides read raw argument pointers and write to
// a raw return slot.
class ScriptLanguageExtensionTest : public ::testing::Test {
protected:
	ExtensionScope scope;
	ErrorCapture quiet; // The reports the tests provoke stay off the output.
	ScriptLanguageExtension *language = nullptr;

	void SetUp() override {
		rearm_reports<ScriptLanguageExtension>();
		language = memnew(ScriptLanguageExtension);
	}
	// GoogleTest runs this before the fixture's members are destroyed, so the language is deleted
	// while scope and quiet still exist.
	void TearDown() override { memdelete(language); }

	// The new script replaces the one set before, so a second call in the same test must list
	// again every method that still needs an answer.
	void answer(const std::map<std::string, Variant> &p_answers) { language->set_script(answering_script(p_answers)); }
};

TEST_F(ScriptLanguageExtensionTest, NothingImplementedGivesTheDefaults) {
	ErrorCapture capture;
	List<String> words;
	// The list starts with an entry, so the check below shows both that nothing was added and that
	// the list wasn't cleared.
	words.push_back("kept");
	language->get_reserved_words(&words);
	language->get_doc_comment_delimiters(&words);
	EXPECT_EQ(texts(words), std::vector<std::string>{ "kept" });
	EXPECT_EQ(capture.count(), 1u); // Only the required one.

	// Both start at values a reset would change, so the checks can tell an untouched output from
	// one overwritten with a default.
	bool force = true;
	String hint = "hint";
	EXPECT_EQ(language->complete_code("code", "res://a", nullptr, nullptr, force, hint), ERR_UNAVAILABLE);
	EXPECT_TRUE(force);
	EXPECT_EQ(text(hint), "hint");
	// Unlike the hint above, this argument is overwritten by the result: with no implementation
	// the answer is empty, and the caller's "x" is lost.
	String code = "x";
	language->auto_indent_code(code, 0, 1);
	EXPECT_EQ(text(code), "");
	EXPECT_EQ(language->find_function("f", "code"), 0);
	EXPECT_EQ(language->create_script(), nullptr);
	EXPECT_EQ(language->preferred_file_name_casing(), ScriptLanguage::SCRIPT_NAME_CASING_SNAKE_CASE);
	EXPECT_EQ(language->open_in_external_editor(Ref<Script>(), 1, 1), OK);
	EXPECT_TRUE(language->get_built_in_templates("Node").is_empty());
}

TEST_F(ScriptLanguageExtensionTest, ListsAreAppendedAsTheyStand) {
	// One answer is a packed string array and the other a plain array; both forms must be
	// accepted.
	PackedStringArray words;
	words.push_back("if");
	words.push_back("if");
	answer({ { "_get_reserved_words", words }, { "_get_string_delimiters", array({ "\" \"", "' '" }) } });
	List<String> list;
	list.push_back("else");
	// Both calls fill the same list, which already holds "else". Each one appends, and the
	// repeated "if" stays, since nothing is merged or sorted.
	language->get_reserved_words(&list);
	language->get_string_delimiters(&list);
	EXPECT_EQ(texts(list), (std::vector<std::string>{ "else", "if", "if", "\" \"", "' '" }));
}

TEST_F(ScriptLanguageExtensionTest, TemplatesLackingAKeyAreSkippedWithAReport) {
	// Types are mixed on purpose: the number 3 for "inherit" must arrive as the text "3", and the
	// text "7" for "id" as the number 7.
	const Dictionary full = dict({ { "inherit", 3 }, { "name", "N" }, { "description", "D" }, { "content", "C" }, { "id", "7" }, { "origin", 2 } });
	// Keys are checked in turn and the first one missing ends that template. The second entry has
	// "inherit" and so fails at "name"; the empty one already fails at "inherit". That gives two
	// reports and one surviving template.
	answer({ { "_get_built_in_templates", array({ full, dict({ { "inherit", "Node" } }), Dictionary() }) } });
	ErrorCapture capture;
	const Vector<ScriptLanguage::ScriptTemplate> templates = language->get_built_in_templates("Node");
	ASSERT_EQ(templates.size(), 1);
	EXPECT_EQ(text(templates[0].inherit), "3");
	EXPECT_EQ(text(templates[0].content), "C");
	EXPECT_EQ(templates[0].id, 7);
	EXPECT_EQ(templates[0].origin, 2);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"!d.has(\"name\")\" is true. Continuing.");
	EXPECT_EQ(capture.reports()[0].function, "ScriptLanguageExtension::get_built_in_templates");
	EXPECT_EQ(capture.reports()[1].error, "Condition \"!d.has(\"inherit\")\" is true. Continuing.");
}

TEST_F(ScriptLanguageExtensionTest, CompletionAnswers) {
	// Supplies an object of the wrong kind for "icon". The handle keeps it alive while the option
	// dictionaries refer to it.
	Ref<RefCounted> not_a_resource;
	not_a_resource.instantiate();
	const Dictionary option = dict({ { "kind", 1 }, { "display", "foo" }, { "insert_text", "foo()" }, { "font_color", Color(1, 0, 0) },
			{ "icon", Variant(static_cast<Object *>(not_a_resource.ptr())) }, { "default_value", 4 }, { "location", 256 } });
	// A copy, so that "matches" isn't added to the plain option, which the cases also use by
	// itself.
	Dictionary odd = option.duplicate();
	odd["matches"] = array({ 1, 2, 3 });
	Dictionary even = option.duplicate();
	// The flat list is read two by two: 0, 3, 5, 2 becomes the pairs (0, 3) and (5, 2). The three
	// numbers in the odd option can't be paired, so that whole option is dropped.
	even["matches"] = array({ 0, 3, 5, 2 });
	// One answer and what must come of it. Before each call force is false and the hint is
	// "untouched", so those values in a row mean the output wasn't written or, for force, was
	// answered as false.
	struct Case {
		Dictionary answer;
		bool pass_options;
		Error result;
		size_t reports;
		size_t options;
		bool force;
		const char *hint;
	};
	// The rows follow the order of reading. Without "result" the call ends silently. "force" is
	// stored before "call_hint" is checked, so the fourth row fails yet leaves force true. The
	// sixth passes error 7 on and takes two of its four options, reporting the odd one and the
	// empty one. The last offers an option but passes no list, which is neither an error nor a
	// report.
	const Case cases[] = {
		{ Dictionary(), true, ERR_UNAVAILABLE, 0, 0, false, "untouched" },
		{ dict({ { "options", array({ option }) } }), true, ERR_UNAVAILABLE, 0, 0, false, "untouched" },
		{ dict({ { "result", 0 } }), true, ERR_UNAVAILABLE, 1, 0, false, "untouched" },
		{ dict({ { "result", 0 }, { "force", true } }), true, ERR_UNAVAILABLE, 1, 0, true, "untouched" },
		{ dict({ { "result", 0 }, { "force", true }, { "call_hint", "f(a)" } }), true, OK, 0, 0, true, "f(a)" },
		{ dict({ { "result", 7 }, { "force", 0 }, { "call_hint", 3 }, { "options", array({ option, odd, even, dict({}) }) } }), true, Error(7), 2, 2, false, "3" },
		{ dict({ { "result", 0 }, { "force", 1 }, { "call_hint", "" }, { "options", array({ option }) } }), false, OK, 0, 0, true, "" },
	};
	for (const Case &c : cases) {
		answer({ { "_complete_code", c.answer } });
		List<ScriptLanguage::CodeCompletionOption> options;
		bool force = false;
		String hint = "untouched";
		ErrorCapture capture;
		EXPECT_EQ(language->complete_code("code", "res://a", nullptr, c.pass_options ? &options : nullptr, force, hint), c.result);
		EXPECT_EQ(capture.count(), c.reports);
		EXPECT_EQ(size_t(options.size()), c.options);
		EXPECT_EQ(force, c.force);
		EXPECT_EQ(text(hint), c.hint);
		// Just the sixth row yields two options: the plain one first, then the even one, as the
		// odd one between them was skipped.
		if (c.options == 2) {
			const ScriptLanguage::CodeCompletionOption &first = options.front()->get();
			EXPECT_EQ(first.kind, ScriptLanguage::CODE_COMPLETION_KIND_FUNCTION);
			EXPECT_EQ(text(first.insert_text), "foo()");
			EXPECT_EQ(first.font_color, Color(1, 0, 0));
			EXPECT_TRUE(first.icon.is_null()); // Not a Resource.
			EXPECT_EQ(int64_t(first.default_value), 4);
			EXPECT_EQ(first.location, 256);
			const ScriptLanguage::CodeCompletionOption &second = options.back()->get();
			ASSERT_EQ(second.matches.size(), 2);
			EXPECT_EQ(second.matches[0].first, 0);
			EXPECT_EQ(second.matches[0].second, 3);
			EXPECT_EQ(second.matches[1].first, 5);
			// Reports come in the order of the options: the odd match list first, then the empty
			// dictionary, which fails at its first required key.
			EXPECT_EQ(capture.reports()[0].error, "Condition \"matches.size() & 1\" is true. Continuing.");
			EXPECT_EQ(capture.reports()[1].error, "Condition \"!op.has(\"kind\")\" is true. Continuing.");
		}
	}
}

TEST_F(ScriptLanguageExtensionTest, CreateScriptKeepsANewScriptAliveAndRefusesOtherObjects) {
	Ref<ProbeScript> made;
	made.instantiate();
	// The script's answer is the only holder besides this test's handle, dropped below.
	Object *made_ptr = made.ptr();
	answer({ { "_create_script", Variant(made_ptr) } });
	made.unref();
	Script *script = language->create_script();
	ASSERT_EQ(script, made_ptr);
	// The result is a raw pointer, so the test takes its own reference before the second answer()
	// replaces the script that holds the object.
	Ref<Script> held(script);
	EXPECT_TRUE(held.is_valid());

	// This object is reference counted but no script; the result must be null, not a pointer cast
	// to the wrong type.
	Ref<RefCounted> other;
	other.instantiate();
	answer({ { "_create_script", Variant(static_cast<Object *>(other.ptr())) } });
	EXPECT_EQ(language->create_script(), nullptr);
}

TEST_F(ScriptLanguageExtensionTest, StackFramesLackingAKeyAreSkipped) {
	// The middle frame lacks "func". The first has a number for its file and text for its line,
	// which must be converted to "5" and 12.
	answer({ { "_debug_get_current_stack_info", array({ dict({ { "file", 5 }, { "func", "a" }, { "line", "12" } }), dict({ { "file", "f" }, { "line", 1 } }), dict({ { "file", "g" }, { "func", "c" }, { "line", 3 } }) }) } });
	ErrorCapture capture;
	const Vector<ScriptLanguage::StackInfo> frames = language->debug_get_current_stack_info();
	ASSERT_EQ(frames.size(), 2);
	EXPECT_EQ(text(frames[0].file), "5");
	EXPECT_EQ(frames[0].line, 12);
	// The second frame kept is the third one answered: a skipped frame leaves no empty slot
	// behind.
	EXPECT_EQ(text(frames[1].func), "c");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"!d.has(\"func\")\" is true. Continuing.");
	EXPECT_EQ(capture.last().function, "ScriptLanguageExtension::debug_get_current_stack_info");
}

TEST_F(ScriptLanguageExtensionTest, VariablesAreAppendedIndependently) {
	List<String> names;
	List<Variant> values;
	names.push_back("old");
	// The three answers differ in what they hold: nothing, values without names, then both.
	// Globals keep their names under "globals".
	answer({ { "_debug_get_stack_level_locals", Dictionary() }, { "_debug_get_stack_level_members", dict({ { "values", array({ 1, 2 }) } }) },
			{ "_debug_get_globals", dict({ { "globals", array({ "g" }) }, { "values", array({ 3 }) } }) } });
	language->debug_get_stack_level_locals(0, &names, &values);
	EXPECT_EQ(texts(names), std::vector<std::string>{ "old" });
	EXPECT_TRUE(values.is_empty());
	// Two values arrive without names, so the lists may differ in length afterwards; callers can't
	// assume that entries pair up by position.
	language->debug_get_stack_level_members(0, &names, &values);
	EXPECT_EQ(texts(names), std::vector<std::string>{ "old" });
	EXPECT_EQ(values.size(), 2);
	// Either list may be null, and the other is still filled. Values go from 2 to 3 here, and the
	// next call adds just the name "g".
	language->debug_get_globals(nullptr, &values);
	EXPECT_EQ(values.size(), 3);
	language->debug_get_globals(&names, nullptr);
	EXPECT_EQ(texts(names), (std::vector<std::string>{ "old", "g" }));
}

TEST_F(ScriptLanguageExtensionTest, PublicConstantsAreReadByIndex) {
	struct Case {
		Dictionary answer;
		int32_t pairs;
		const char *report;
	};
	// Entries are looked up under the keys 0, 1 and so on, not by walking the dictionary. In the
	// first case key 0 gives a pair and key 1 lacks "value". In the second the sole key is "A", so
	// the lookup at 0 finds no entry and "name" is reported missing.
	const Case cases[] = {
		{ dict({ { 0, dict({ { "name", "A" }, { "value", 1 } }) }, { 1, dict({ { "name", "B" } }) } }), 1, "Condition \"!d.has(\"value\")\" is true. Continuing." },
		{ dict({ { "A", 1 } }), 0, "Condition \"!d.has(\"name\")\" is true. Continuing." },
	};
	for (const Case &c : cases) {
		answer({ { "_get_public_constants", c.answer } });
		ErrorCapture capture;
		List<Pair<String, Variant>> constants;
		language->get_public_constants(&constants);
		// This must stop the test on a mismatch, since front() is dereferenced just below.
		ASSERT_EQ(constants.size(), c.pairs);
		if (c.pairs == 1) {
			EXPECT_EQ(text(constants.front()->get().first), "A");
			EXPECT_EQ(int64_t(constants.front()->get().second), 1);
		}
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, c.report);
	}
}

TEST_F(ScriptLanguageExtensionTest, GlobalClassNameFillsOnlyWhatTheAnswerHolds) {
	// The answer leaves out the base type, the icon and the abstract flag. The variables for these
	// start with recognisable values, and is_abstract starts true so that a reset to false would
	// show.
	answer({ { "_get_global_class_name", dict({ { "name", "Foo" }, { "is_tool", 1 } }) } });
	String base = "base", icon = "icon";
	bool is_abstract = true, is_tool = false;
	EXPECT_EQ(text(language->get_global_class_name("res://a", &base, &icon, &is_abstract, &is_tool)), "Foo");
	EXPECT_EQ(text(base), "base");
	EXPECT_EQ(text(icon), "icon");
	EXPECT_TRUE(is_abstract);
	EXPECT_TRUE(is_tool);

	// Without "name" the rest of the answer is ignored: "Node" is present but base keeps its old
	// text, and the returned name is empty.
	answer({ { "_get_global_class_name", dict({ { "base_type", "Node" } }) } });
	EXPECT_EQ(text(language->get_global_class_name("res://a", &base)), "");
	EXPECT_EQ(text(base), "base");
}

TEST_F(ScriptLanguageExtensionTest, StackLevelInstancesComeOnlyFromNativeCode) {
	// A script can supply just a number here, and a number must not be turned into a pointer: the
	// result is null, with one report.
	answer({ { "_debug_get_stack_level_instance", int64_t(0x1234) } });
	ErrorCapture capture;
	EXPECT_EQ(language->debug_get_stack_level_instance(0), nullptr);
	EXPECT_EQ(capture.count(), 1u);

	// The script has to go first, because an attached script answers ahead of the extension, as
	// the profiling test also relies on.
	language->set_script(Variant());
	// Static, so the lambda can use it without a capture. Its address is merely compared, never
	// used as a script instance.
	static int marker;
	FakeExtension extension;
	extension.overrides["_debug_get_stack_level_instance"] = [](void *, const void *const *, void *r_ret) { *static_cast<void **>(r_ret) = &marker; };
	scope.attach(language, &extension);
	EXPECT_EQ(static_cast<void *>(language->debug_get_stack_level_instance(0)), static_cast<void *>(&marker));
}

TEST_F(ScriptLanguageExtensionTest, CodeLookupFillsEveryFieldOnceResultAndTypeArePresent) {
	Ref<ProbeScript> script;
	script.instantiate();
	ScriptLanguage::LookupResult result;
	// Leftovers from an earlier lookup, used to see when the record is written: a refused answer
	// must leave them, an accepted one must replace them.
	result.class_name = "earlier";
	result.location = 9;

	ErrorCapture capture;
	answer({ { "_lookup_code", dict({ { "result", 0 } }) } });
	EXPECT_EQ(language->lookup_code("c", "s", "p", nullptr, result), ERR_UNAVAILABLE);
	EXPECT_EQ(text(result.class_name), "earlier");
	EXPECT_EQ(capture.last().error, "Condition \"!ret.has(\"type\")\" is true. Returning: ERR_UNAVAILABLE");
	answer({ { "_lookup_code", dict({ { "type", 1 } }) } });
	EXPECT_EQ(language->lookup_code("c", "s", "p", nullptr, result), ERR_UNAVAILABLE);
	EXPECT_EQ(capture.last().error, "Condition \"!ret.has(\"result\")\" is true. Returning: ERR_UNAVAILABLE");
	EXPECT_EQ(capture.last().function, "ScriptLanguageExtension::lookup_code");

	// Both required keys are present, so fields without an answer are reset too: the class name
	// becomes empty, the location -1 and the script null.
	answer({ { "_lookup_code", dict({ { "result", 0 }, { "type", 1 } }) } });
	EXPECT_EQ(language->lookup_code("c", "s", "p", nullptr, result), OK);
	EXPECT_EQ(result.type, 1);
	EXPECT_EQ(text(result.class_name), "");
	EXPECT_EQ(result.location, -1);
	EXPECT_TRUE(result.script.is_null());

	// Each value is converted to its field's type: "2" becomes 2, 2.9 is cut to 2, and "no" counts
	// as true because it is a non-empty text. Result 7 is returned as ERR_FILE_NOT_FOUND with the
	// record still filled.
	answer({ { "_lookup_code", dict({ { "result", 7 }, { "type", "2" }, { "class_name", "Node" }, { "is_deprecated", "no" }, { "is_bitfield", 0 }, { "location", 2.9 }, { "script", Variant(static_cast<Object *>(script.ptr())) } }) } });
	EXPECT_EQ(language->lookup_code("c", "s", "p", nullptr, result), ERR_FILE_NOT_FOUND);
	EXPECT_EQ(result.type, 2);
	EXPECT_EQ(text(result.class_name), "Node");
	EXPECT_TRUE(result.is_deprecated);
	EXPECT_FALSE(result.is_bitfield);
	EXPECT_EQ(result.location, 2);
	EXPECT_EQ(result.script.ptr(), script.ptr());
}

TEST_F(ScriptLanguageExtensionTest, ValidationFillsOnlyTheContainersGiven) {
	// There is no "path" here. That key is optional, so the error is accepted with an empty path.
	const Dictionary good_error = dict({ { "line", 3 }, { "column", 5 }, { "message", "bad" } });
	// All that is missing is "string_code", which is enough to drop the warning.
	const Dictionary warning = dict({ { "start_line", 1 }, { "end_line", 2 }, { "leftmost_column", 3 }, { "rightmost_column", 4 }, { "code", 5 }, { "message", "w" } });
	answer({ { "_validate", dict({ { "valid", false }, { "functions", array({ "a", "b" }) }, { "safe_lines", array({ 4, 4, 9 }) }, { "errors", array({ dict({ { "line", 1 }, { "message", "m" } }), dict({ { "column", 1 } }), good_error }) }, { "warnings", array({ warning }) } }) } });
	List<String> functions;
	functions.push_back("x");
	functions.push_back("y");
	List<ScriptLanguage::ValidationError> errors;
	List<ScriptLanguage::ValidationWarning> warnings;
	HashSet<int32_t> safe_lines;
	ErrorCapture capture;
	EXPECT_FALSE(language->validate("code", "res://a", &functions, &errors, &warnings, &safe_lines));
	EXPECT_EQ(texts(functions), (std::vector<std::string>{ "x", "y", "a", "b" }));
	ASSERT_EQ(errors.size(), 1);
	EXPECT_EQ(text(errors.front()->get().path), "");
	EXPECT_EQ(errors.front()->get().line, 3);
	EXPECT_EQ(errors.front()->get().column, 5);
	EXPECT_TRUE(warnings.is_empty());
	EXPECT_EQ(safe_lines.size(), 2u);
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"!err.has(\"column\")\" is true. Continuing.");
	EXPECT_EQ(capture.reports()[1].error, "Condition \"!err.has(\"line\")\" is true. Continuing.");
	EXPECT_EQ(capture.reports()[2].error, "Condition \"!warn.has(\"string_code\")\" is true. Continuing.");
	EXPECT_EQ(capture.reports()[2].function, "ScriptLanguageExtension::validate");

	// Without a list nothing is read or reported; without "valid" nothing is filled.
	capture.clear();
	EXPECT_FALSE(language->validate("code", "res://a", nullptr, nullptr, nullptr, nullptr));
	EXPECT_EQ(capture.count(), 0u);
	answer({ { "_validate", dict({ { "errors", array({ good_error }) } }) }, { "_validate_path", 5 } });
	// The list still holds the error from the first call, and validate() appends without clearing,
	// so the check below needs it empty.
	errors.clear();
	EXPECT_FALSE(language->validate("code", "res://a", nullptr, &errors));
	EXPECT_TRUE(errors.is_empty());
	EXPECT_EQ(text(language->validate_path("res://a")), "5");
}

TEST_F(ScriptLanguageExtensionTest, WantedFlagsFollowTheContainersGiven) {
	FakeExtension extension;
	extension.overrides["_validate"] = [](void *, const void *const *p_args, void *r_ret) {
		String flags;
		// Arguments 0 and 1 are the code and the path; 2 to 5 say whether functions, errors,
		// warnings and safe lines are wanted.
		for (int i = 2; i < 6; i++) {
			flags += arg<uint8_t>(p_args, i) ? "1" : "0";
		}
		Dictionary &reply = *static_cast<Dictionary *>(r_ret);
		reply["valid"] = true;
		// The flags seen by the extension travel back as a function name, so the test can read
		// them from the list it passed. Functions and safe lines given, errors and warnings null,
		// makes "1001".
		PackedStringArray functions;
		functions.push_back(flags);
		reply["functions"] = functions;
	};
	scope.attach(language, &extension);
	List<String> functions;
	HashSet<int32_t> safe_lines;
	EXPECT_TRUE(language->validate("code", "res://a", &functions, nullptr, nullptr, &safe_lines));
	EXPECT_EQ(texts(functions), std::vector<std::string>{ "1001" });
}

TEST_F(ScriptLanguageExtensionTest, TemplatesAndFunctionStubs) {
	Ref<ProbeScript> made;
	made.instantiate();
	Ref<RefCounted> other;
	other.instantiate();
	answer({ { "_make_template", Variant(static_cast<Object *>(made.ptr())) }, { "_make_function", Variant() } });
	// Counted after answer() has stored its own reference, so the difference below is exactly the
	// one held by the returned handle.
	const int32_t before = made->get_reference_count();
	const Ref<Script> result = language->make_template("t", "C", "Node");
	EXPECT_EQ(result.ptr(), made.ptr());
	EXPECT_EQ(made->get_reference_count(), before + 1);
	EXPECT_EQ(text(language->make_function("C", "f", PackedStringArray())), "<null>");

	// An object that is no script gives a null handle, while a number offered as function text is
	// simply converted to "7".
	answer({ { "_make_template", Variant(static_cast<Object *>(other.ptr())) }, { "_make_function", 7 } });
	EXPECT_TRUE(language->make_template("t", "C", "Node").is_null());
	EXPECT_EQ(text(language->make_function("C", "f", PackedStringArray())), "7");
}

// Records written by a fake extension, 40 bytes apart.
void fill_two_records(void *, const void *const *p_args, void *r_ret) {
	// The first argument is the caller's own buffer and the second its capacity in records. The
	// data is written in place, and just the number of records is returned.
	ScriptLanguage::ProfilingInfo *records = arg<ScriptLanguage::ProfilingInfo *>(p_args, 0);
	EXPECT_EQ(arg<int64_t>(p_args, 1), 8);
	records[0].call_count = 11;
	records[1].call_count = 22;
	*static_cast<int64_t *>(r_ret) = 2;
}

TEST_F(ScriptLanguageExtensionTest, ProfilingCountsStayWithinTheBuffer) {
	ScriptLanguage::ProfilingInfo records[8];
	FakeExtension extension;
	extension.overrides["_profiling_get_frame_data"] = &fill_two_records;
	// Claims one record more than the buffer has room for. The count must be cut to 8 and
	// reported, or a caller would read past the end.
	extension.overrides["_profiling_get_accumulated_data"] = [](void *, const void *const *, void *r_ret) { *static_cast<int64_t *>(r_ret) = 9; };
	scope.attach(language, &extension);
	EXPECT_EQ(language->profiling_get_frame_data(records, 8), 2);
	EXPECT_EQ(records[1].call_count, 22u);
	// The extension writes by its own idea of the record size, so both sides must agree on this
	// distance or every record after the first lands in the wrong place.
	EXPECT_EQ(reinterpret_cast<uint8_t *>(&records[1]) - reinterpret_cast<uint8_t *>(&records[0]), 40);

	ErrorCapture capture;
	EXPECT_EQ(language->profiling_get_accumulated_data(records, 8), 8);
	EXPECT_EQ(capture.count(), 1u);

	// The script now answers in place of the extension still attached. -4 is raised to 0, and
	// "3.9" becomes 3, which a buffer of no records then cuts to 0.
	language->set_script(answering_script({ { "_profiling_get_accumulated_data", -4 }, { "_profiling_get_frame_data", "3.9" } }));
	EXPECT_EQ(language->profiling_get_accumulated_data(records, 8), 0);
	EXPECT_EQ(language->profiling_get_frame_data(records, 0), 0);
	EXPECT_EQ(language->profiling_get_frame_data(records, 8), 3);
}

TEST_F(ScriptLanguageExtensionTest, CapabilityAnswersPassThroughUnchecked) {
	FakeExtension extension;
	extension.overrides["_preferred_file_name_casing"] = [](void *, const void *const *, void *r_ret) { *static_cast<int64_t *>(r_ret) = 7; };
	extension.overrides["_open_in_external_editor"] = [](void *, const void *const *p_args, void *r_ret) {
		// A null script is handed over as a null handle, and the column -1 arrives as it is.
		EXPECT_TRUE(arg<Ref<Script>>(p_args, 0).is_null());
		EXPECT_EQ(arg<int64_t>(p_args, 2), -1);
		*static_cast<int64_t *>(r_ret) = ERR_BUSY;
	};
	scope.attach(language, &extension);
	// Compared as a number because the extension's 7 is passed on without being matched against
	// the enumerators.
	EXPECT_EQ(int32_t(language->preferred_file_name_casing()), 7);
	EXPECT_EQ(language->open_in_external_editor(Ref<Script>(), 2, -1), ERR_BUSY);
}

// The class an extension registers for its language: nothing of its own, every operation
// answered through the forwarders.
class ExtLanguage : public ScriptLanguageExtension {
	// Gives the class its own name in the engine, which the report on the missing method below
	// must show instead of the base class name.
	VXCLASS(ExtLanguage, ScriptLanguageExtension);
};

// A language as an extension would supply it, registered with the script server.
TEST_F(ScriptLanguageExtensionTest, ALanguageFromAnExtensionRegistersAndRunsThroughTheServer) {
	// The fixture's plain language gives way to the derived one in the same member, so TearDown()
	// deletes the new object.
	memdelete(language);
	language = memnew(ExtLanguage);
	FakeExtension extension;
	// Static, so the lambdas can reach it without captures. It outlives a single run, hence the
	// clear() before use.
	static std::vector<std::string> calls;
	calls.clear();
	// The return slot already holds a String, which the override assigns to.
	extension.overrides["_get_name"] = [](void *, const void *const *, void *r_ret) { *static_cast<String *>(r_ret) = "ExtLang"; };
	extension.overrides["_get_type"] = [](void *, const void *const *, void *r_ret) { *static_cast<String *>(r_ret) = "ExtScript"; };
	extension.overrides["_get_extension"] = [](void *, const void *const *, void *r_ret) { *static_cast<String *>(r_ret) = "ext"; };
	extension.overrides["_init"] = [](void *, const void *const *, void *r_ret) {
		// A method without a result gets no return slot, so an override must not write through the
		// pointer here.
		EXPECT_EQ(r_ret, nullptr);
		calls.push_back("init");
	};
	extension.overrides["_finish"] = [](void *, const void *const *, void *) { calls.push_back("finish"); };
	extension.overrides["_frame"] = [](void *, const void *const *, void *) { calls.push_back("frame"); };
	scope.attach(language, &extension);

	ASSERT_EQ(ScriptServer::register_language(language), OK);
	ScriptServer::initialize_languages();
	// The server may hold other languages as well, so the loop looks for this one and runs a frame
	// on it alone.
	for (int32_t i = 0; i < ScriptServer::get_language_count(); i++) {
		if (ScriptServer::get_language(i) == language) {
			ScriptServer::get_language(i)->frame();
		}
	}
	// Its answers reach the engine's callers; what it does not implement is reported under
	// its own class name.
	EXPECT_EQ(text(language->get_extension()), "ext");
	ErrorCapture capture;
	EXPECT_FALSE(language->supports_builtin_mode());
	EXPECT_EQ(capture.last().error, "Required virtual method ExtLanguage::_supports_builtin_mode must be overridden before calling.");
	// Finalizing comes before unregistering because it is what calls _finish. Unregistering must
	// in turn come before TearDown() deletes the object, or the server would keep a pointer to a
	// deleted language.
	ScriptServer::finalize_languages();
	EXPECT_EQ(ScriptServer::unregister_language(language), OK);
	EXPECT_EQ(calls, (std::vector<std::string>{ "init", "frame", "finish" }));
}

TEST(ScriptLanguageExtensionClass, BindsItsThreeEnums) {
	ClassDB::register_class<ScriptLanguageExtension>(true);
	EXPECT_TRUE(ClassDB::is_virtual("ScriptLanguageExtension"));
	List<StringName> enums;
	ClassDB::get_enum_list("ScriptLanguageExtension", &enums, true);
	EXPECT_EQ(enums.size(), 3);
	struct Case {
		const char *enum_name;
		int32_t count;
	};
	// Adding or removing a bound constant changes these totals. CODE_COMPLETION_KIND_MAX is bound
	// too and counts among the eleven, so a new kind moves both this total and the value 10
	// checked below.
	for (const Case &c : { Case{ "LookupResultType", 12 }, Case{ "CodeCompletionLocation", 4 }, Case{ "CodeCompletionKind", 11 } }) {
		List<StringName> constants;
		ClassDB::get_enum_constants("ScriptLanguageExtension", c.enum_name, &constants, true);
		EXPECT_EQ(constants.size(), c.count) << c.enum_name;
		EXPECT_FALSE(ClassDB::is_enum_bitfield("ScriptLanguageExtension", c.enum_name, true));
	}
	// Extensions answer with plain integers, such as "kind" 1 for a function in the completion
	// test, so these values have to stay fixed as well as the names.
	EXPECT_EQ(ClassDB::get_integer_constant("ScriptLanguageExtension", "LOOKUP_RESULT_CLASS_METHOD"), 4);
	EXPECT_EQ(ClassDB::get_integer_constant("ScriptLanguageExtension", "LOCATION_PARENT_MASK"), 256);
	EXPECT_EQ(ClassDB::get_integer_constant("ScriptLanguageExtension", "CODE_COMPLETION_KIND_MAX"), 10);
}

} // namespace
