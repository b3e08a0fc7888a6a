/*
 * Registers small recording languages with the static ScriptServer and checks what the server
 * calls, in which order and on which thread. The languages write init and finish into a journal
 * shared within a test and keep the ids of threads that enter and exit. The language table, the
 * ready state, the thread mark and the global classes belong to the process and not to a fixture,
 * so TearDown has to undo them in a fixed order. The tests before the server part need no
 * registration and work on the language base and on completion options directly.
 */
#include "core/object/script_language.h"

#include "core/object/class_db.h"
#include "core/os/thread.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

// The script language base (its defaults and the completion options' characteristics) and
// the script server (the language table, initialisation and the per-thread notifications,
// the global class table), through a language that records what the server asks of it.

namespace {

// A language that answers only what every language must, and records the server's calls.
class RecordingLanguage : public ScriptLanguage {
	VXCLASS(RecordingLanguage, ScriptLanguage);

public:
	// These three are the keys the server compares when it looks for duplicates, so a test builds
	// a clash by repeating one of them.
	String name;
	String type;
	String extension;
	// Stays null for languages made outside the fixture, and note() then records nothing.
	std::vector<std::string> *journal = nullptr; // Shared by the languages of one test.
	// Guards the two lists of ids, because the enter and exit notifications arrive on the thread
	// they are about. Mutable so that it can be locked from const code.
	mutable std::mutex lock;
	std::vector<Thread::ID> entered; // Ids of the threads that entered, in order.
	std::vector<Thread::ID> exited;

	// Prefixes the event with the language's name, as in "A:init", so one journal shows the order
	// across several languages.
	void note(const char *p_event) {
		if (journal != nullptr) {
			journal->push_back(text(name) + ":" + p_event);
		}
	}

	String get_name() const override { return name; }
	void init() override { note("init"); }
	String get_type() const override { return type; }
	String get_extension() const override { return extension; }
	void finish() override { note("finish"); }
	void thread_enter() override {
		std::lock_guard<std::mutex> guard(lock);
		// Records the calling thread, which tells whether the notification ran on the new thread
		// itself or on the one that started it.
		entered.push_back(Thread::get_caller_id());
	}
	void thread_exit() override {
		std::lock_guard<std::mutex> guard(lock);
		exited.push_back(Thread::get_caller_id());
	}

	// From here on the methods give empty or fixed answers. They are there because the base leaves
	// them to the language, and the tests do not depend on their results.
	void get_reserved_words(List<String> *) const override {}
	bool is_control_flow_keyword(const String &) const override { return false; }
	void get_comment_delimiters(List<String> *) const override {}
	void get_doc_comment_delimiters(List<String> *) const override {}
	void get_string_delimiters(List<String> *) const override {}
	bool validate(const String &, const String &, List<String> *, List<ValidationError> *, List<ValidationWarning> *, HashSet<int32_t> *) const override { return true; }
	Script *create_script() const override { return nullptr; }
	bool has_named_classes() const override { return false; }
	bool supports_builtin_mode() const override { return false; }
	int32_t find_function(const String &, const String &) const override { return -1; }
	String make_function(const String &, const String &, const PackedStringArray &) const override { return String(); }
	void auto_indent_code(String &, int32_t, int32_t) const override {}
	void add_global_constant(const StringName &, const Variant &) override {}
	String debug_get_error() const override { return String(); }
	int32_t debug_get_stack_level_count() const override { return 0; }
	int32_t debug_get_stack_level_line(int32_t) const override { return 0; }
	String debug_get_stack_level_function(int32_t) const override { return String(); }
	String debug_get_stack_level_source(int32_t) const override { return String(); }
	void debug_get_stack_level_locals(int32_t, List<String> *, List<Variant> *, int32_t, int32_t) override {}
	void debug_get_stack_level_members(int32_t, List<String> *, List<Variant> *, int32_t, int32_t) override {}
	void debug_get_globals(List<String> *, List<Variant> *, int32_t, int32_t) override {}
	String debug_parse_stack_level_expression(int32_t, const String &, int32_t, int32_t) override { return String(); }
	void reload_all_scripts() override {}
	void reload_scripts(const Array &, bool) override {}
	void reload_tool_script(const Ref<Script> &, bool) override {}
	void get_recognized_extensions(List<String> *) const override {}
	void get_public_functions(List<MethodInfo> *) const override {}
	void get_public_constants(List<Pair<String, Variant>> *) const override {}
	void get_public_annotations(List<MethodInfo> *) const override {}
	void profiling_start() override {}
	void profiling_stop() override {}
	void profiling_set_save_native_calls(bool) override {}
	int32_t profiling_get_accumulated_data(ProfilingInfo *, int32_t) override { return 0; }
	int32_t profiling_get_frame_data(ProfilingInfo *, int32_t) override { return 0; }

	RecordingLanguage() {}
	// The texts are copied into String members, so the caller's character arrays may be temporary.
	RecordingLanguage(const char *p_name, const char *p_type, const char *p_extension) :
		name(p_name), type(p_type), extension(p_extension) {}
};

// Copies an engine array into a vector, which GoogleTest can compare with a literal and print when
// a check fails. The elements are converted to integers one by one.
std::vector<int64_t> integers(const Array &p_array) {
	std::vector<int64_t> result;
	for (int32_t i = 0; i < p_array.size(); i++) {
		result.push_back(int64_t(p_array[i]));
	}
	return result;
}

} // namespace

// --- The language base ---------------------------------------------------------------------

TEST(ScriptLanguage, DefaultsAnswerServicesNotOffered) {
	RecordingLanguage language("Recording", "RecordingScript", "rec");
	EXPECT_TRUE(language.get_built_in_templates("Node").is_empty());
	EXPECT_FALSE(language.is_using_templates());
	EXPECT_TRUE(language.validate_path("res://any.rec").is_empty());
	EXPECT_FALSE(language.supports_documentation());
	EXPECT_FALSE(language.can_inherit_from_file());
	EXPECT_TRUE(language.can_make_function());
	EXPECT_FALSE(language.overrides_external_editor());
	EXPECT_EQ(language.preferred_file_name_casing(), ScriptLanguage::SCRIPT_NAME_CASING_SNAKE_CASE);
	EXPECT_EQ(language.debug_get_stack_level_instance(0), nullptr);
	EXPECT_TRUE(language.debug_get_current_stack_info().is_empty());
	EXPECT_FALSE(language.handles_global_class_type("RecordingScript"));

	// Completion is refused without touching the outputs.
	List<ScriptLanguage::CodeCompletionOption> options;
	// An option already in the list makes an unwanted clear or append visible, just as the preset
	// values of force and hint do for the other two outputs.
	options.push_back(ScriptLanguage::CodeCompletionOption("keep", ScriptLanguage::CODE_COMPLETION_KIND_CLASS));
	bool force = true;
	String hint = "hint";
	EXPECT_EQ(language.complete_code("code", "res://a.rec", nullptr, &options, force, hint), ERR_UNAVAILABLE);
	EXPECT_EQ(options.size(), 1);
	EXPECT_TRUE(force);
	EXPECT_EQ(text(hint), "hint");

	// No global class, and the outputs stay as they were.
	String base = "unchanged";
	// The base text and the tool flag start with values the call would have to overwrite if it
	// wrote a default.
	bool is_tool = true;
	// Outputs the caller does not want may be null, as the two in the middle are.
	EXPECT_TRUE(language.get_global_class_name("res://a.rec", &base, nullptr, nullptr, &is_tool).is_empty());
	EXPECT_EQ(text(base), "unchanged");
	EXPECT_TRUE(is_tool);
}

TEST(ScriptLanguage, NameCasingIsAnEnumOfTheClass) {
	RecordingLanguage language;
	language.initialize();
	// The names are listed in the order of their values, so the index serves as the expected
	// value: SCRIPT_NAME_CASING_PASCAL_CASE at index 1 must be 1.
	const char *const names[] = { "SCRIPT_NAME_CASING_AUTO", "SCRIPT_NAME_CASING_PASCAL_CASE", "SCRIPT_NAME_CASING_SNAKE_CASE", "SCRIPT_NAME_CASING_KEBAB_CASE" };
	for (int64_t value = 0; value < 4; value++) {
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("ScriptLanguage", names[value], &found), value);
		EXPECT_TRUE(found);
		EXPECT_EQ(text(ClassDB::get_integer_constant_enum("ScriptLanguage", names[value])), "ScriptNameCasing");
	}
	EXPECT_EQ(text(ClassDB::get_parent_class("RecordingLanguage")), "ScriptLanguage");
}

// --- Completion characteristics ------------------------------------------------------------

TEST(ScriptLanguage, CompletionCharacteristics) {
	// A matched stretch of the displayed text: where it starts and how many characters it covers.
	typedef Pair<int32_t, int32_t> Run;
	struct Case {
		const char *display;
		const char *base;
		std::vector<Run> matches;
		// With typed text and a match the answer has five numbers: how many runs there are, 0 if
		// the first run starts the text or else 1, the characters that differ in case, the
		// location, and the start of the first run. For "aFoo" and "Fo" with a run at 1 that is 1,
		// 1, 0, 7, 1.
		std::vector<int64_t> expected; // With location 7.
	};
	const Case cases[] = {
		// Only the location without typed text, even before anything matched: the cached
		// matches start as (-1, -1), so the first request computes.
		{ "Foo", "", {}, { 7 } },
		{ "Foo", "", { Run(0, 2) }, { 7 } },
		// One run at the start, one case difference (F against f).
		{ "Foo", "fo", { Run(0, 2) }, { 1, 0, 1, 7, 0 } },
		{ "aFoo", "Fo", { Run(1, 2) }, { 1, 1, 0, 7, 1 } },
		// One cursor into the typed text runs across the runs.
		{ "foo_Bar", "fb", { Run(0, 1), Run(4, 1) }, { 2, 0, 1, 7, 0 } },
		// Runs beyond the display or the typed text count only as far as both go.
		{ "ab", "AB", { Run(0, 5) }, { 1, 0, 2, 7, 0 } },
		{ "abcd", "A", { Run(0, 4) }, { 1, 0, 1, 7, 0 } },
		// Nothing matched: the count and the location.
		{ "Foo", "x", {}, { 0, 7 } },
	};
	for (const Case &c : cases) {
		// A new option for each case, because answers are cached per option and one case could
		// otherwise receive the result of another.
		ScriptLanguage::CodeCompletionOption option(c.display, ScriptLanguage::CODE_COMPLETION_KIND_FUNCTION, 7);
		for (const Run &run : c.matches) {
			option.matches.push_back(run);
		}
		// For "foo_Bar" and "fb" the two runs compare f with f and then B with b: two runs and one
		// case difference. For "ab" and "AB" the run claims five characters, but the comparison
		// ends after two, both differing in case.
		const Array result = option.get_option_characteristics(c.base);
		EXPECT_EQ(integers(result), c.expected) << c.display << " / " << c.base;
		// The array is typed as integers whichever path filled it, including the one that returns
		// the location alone.
		EXPECT_EQ(result.get_typed_builtin(), uint32_t(Variant::INT));
	}
}

TEST(ScriptLanguage, CompletionCharacteristicsAreCachedUntilTheMatchesChange) {
	ScriptLanguage::CodeCompletionOption option("Foo", ScriptLanguage::CODE_COMPLETION_KIND_CLASS);
	// No location was given, so the option takes the default one, which is the 1024 in the answers
	// below.
	EXPECT_EQ(option.location, int32_t(ScriptLanguage::LOCATION_OTHER));
	option.matches.push_back(Pair<int32_t, int32_t>(0, 2));
	EXPECT_EQ(integers(option.get_option_characteristics("fo")), (std::vector<int64_t>{ 1, 0, 1, 1024, 0 }));

	// Unchanged matches: the cached answer stands, whatever the typed text.
	ErrorCapture capture;
	// A fresh computation for "Fo" would count no case difference. The 1 left over from "fo" shows
	// that the cache is keyed on the matches and ignores the typed text, so a caller that changes
	// the text must also change the matches or clear the cache.
	EXPECT_EQ(integers(option.get_option_characteristics("Fo")), (std::vector<int64_t>{ 1, 0, 1, 1024, 0 }));
	EXPECT_EQ(integers(option.get_option_cached_characteristics()), (std::vector<int64_t>{ 1, 0, 1, 1024, 0 }));
	EXPECT_EQ(capture.count(), 0u);

	// A copy keeps its own answer when the original recomputes.
	ScriptLanguage::CodeCompletionOption copy = option;
	// Shortening the run from two characters to one makes the matches differ from the cached ones,
	// so the stored answer is now out of date for the original while the copy keeps its own.
	option.matches.write[0] = Pair<int32_t, int32_t>(0, 1);
	// Stale: the old answer, with a warning.
	EXPECT_EQ(integers(option.get_option_cached_characteristics()), (std::vector<int64_t>{ 1, 0, 1, 1024, 0 }));
	// Reading the cache does not recompute: it returns what it has and warns, and the request for
	// the characteristics further down brings it up to date.
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Characteristics are not up to date.");
	EXPECT_EQ(capture.last().type, REPORT_WARNING);
	EXPECT_FALSE(capture.last().editor_notify);
	// Now it is computed again: the run covers just the F, which equals the typed F, so the case
	// count drops from 1 to 0.
	EXPECT_EQ(integers(option.get_option_characteristics("Fo")), (std::vector<int64_t>{ 1, 0, 0, 1024, 0 }));
	EXPECT_EQ(integers(copy.get_option_cached_characteristics()), (std::vector<int64_t>{ 1, 0, 1, 1024, 0 }));

	option.clear_characteristics();
	EXPECT_TRUE(option.get_option_cached_characteristics().is_empty());
	// Clearing empties the array but keeps its element type, so later results are still typed as
	// integers.
	EXPECT_EQ(option.cached_characteristics.get_typed_builtin(), uint32_t(Variant::INT));
}

// --- The script server -----------------------------------------------------------------------

namespace {

// Makes languages for a test and puts the static server back into its empty state afterwards, so
// that tests can run in any order.
class ScriptServerTest : public testing::Test {
protected:
	// The languages hold a pointer to this vector and write "finish" into it while TearDown
	// finalises them, so it has to last until then.
	std::vector<std::string> journal;
	std::vector<RecordingLanguage *> languages; // Owned; they outlive the table entries.

	// Creates a language wired to the journal but does not register it; a test does that itself
	// and checks the result. The fixture keeps ownership, so the pointer must not be deleted by
	// the test.
	RecordingLanguage *make(const char *p_name, const char *p_type, const char *p_extension) {
		languages.push_back(memnew(RecordingLanguage(p_name, p_type, p_extension)));
		languages.back()->journal = &journal;
		return languages.back();
	}

	void TearDown() override {
		// Leave this thread unmarked, no class declared and no language registered.
		ScriptServer::thread_exit();
		// The thread leaves first, while the languages can still be notified, and finalising comes
		// before unregistering, so that languages still in the table receive their finish call.
		ScriptServer::finalize_languages();
		// Taking index 0 repeatedly works because unregistering moves the last entry into the gap.
		// With a rising index, that moved entry would be skipped.
		while (ScriptServer::get_language_count() > 0) {
			ScriptServer::unregister_language(ScriptServer::get_language(0));
		}
		// Deleted after the table is empty, since the server holds plain pointers to them.
		for (RecordingLanguage *language : languages) {
			memdelete(language);
		}
	}

	// The registered names in table order, for comparing the whole table at once.
	std::vector<std::string> table() const {
		std::vector<std::string> names;
		for (int32_t i = 0; i < ScriptServer::get_language_count(); i++) {
			names.push_back(text(ScriptServer::get_language(i)->get_name()));
		}
		return names;
	}

	// One entry in the form initialize_languages takes its lists, with each key filled in. A test
	// that wants an incomplete entry erases a key afterwards.
	static Dictionary global_class(const char *p_class, const char *p_base, const char *p_path, bool p_is_tool = false) {
		Dictionary entry;
		entry["class"] = p_class;
		entry["base"] = p_base;
		entry["language"] = "Recording";
		entry["path"] = p_path;
		entry["is_abstract"] = false;
		entry["is_tool"] = p_is_tool;
		entry["icon"] = "";
		return entry;
	}

	// The names in the order the server gives them, so a comparison checks the order as well as
	// the contents.
	static std::vector<std::string> class_list() {
		List<StringName> names;
		ScriptServer::get_global_class_list(&names);
		std::vector<std::string> result;
		for (const StringName &name : names) {
			result.push_back(text(name));
		}
		return result;
	}
};

} // namespace

TEST_F(ScriptServerTest, RegistrationRefusesNullDuplicatesAndASeventeenthLanguage) {
	ErrorCapture capture;
	EXPECT_EQ(ScriptServer::register_language(nullptr), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().error, "Parameter \"p_language\" is null.");

	ASSERT_EQ(ScriptServer::register_language(make("First", "FirstScript", "first")), OK);
	// Extension before name before type: every clash below differs from "first" in all
	// three but the one named, except the first, which clashes in all three.
	struct Clash {
		// Held by value: these languages are refused and so do not enter the table, which makes it
		// harmless for them to end with the test.
		RecordingLanguage language;
		const char *condition;
		const char *message;
	};
	Clash clashes[] = {
		{ RecordingLanguage("First", "FirstScript", "first"), "Condition \"other_language->get_extension() == p_language->get_extension()\" is true. Returning: ERR_ALREADY_EXISTS", "A script language with extension 'first' is already registered." },
		{ RecordingLanguage("Other", "OtherScript", "first"), "Condition \"other_language->get_extension() == p_language->get_extension()\" is true. Returning: ERR_ALREADY_EXISTS", "A script language with extension 'first' is already registered." },
		{ RecordingLanguage("First", "OtherScript", "other"), "Condition \"other_language->get_name() == p_language->get_name()\" is true. Returning: ERR_ALREADY_EXISTS", "A script language with name 'First' is already registered." },
		{ RecordingLanguage("Other", "FirstScript", "other"), "Condition \"other_language->get_type() == p_language->get_type()\" is true. Returning: ERR_ALREADY_EXISTS", "A script language with type 'FirstScript' is already registered." },
	};
	for (Clash &clash : clashes) {
		// Cleared for each clash so that the count of one shows the server stops at the first
		// matching key instead of reporting several.
		capture.clear();
		EXPECT_EQ(ScriptServer::register_language(&clash.language), ERR_ALREADY_EXISTS);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, clash.condition);
		EXPECT_EQ(capture.last().message, clash.message);
	}
	// None of the refused languages left a trace in the table.
	EXPECT_EQ(table(), (std::vector<std::string>{ "First" }));

	// Makes MAX_LANGUAGES further languages. Together with "First" that is one more than the table
	// holds, so the last one is left over for the refusal.
	for (int32_t i = 0; i <= ScriptServer::MAX_LANGUAGES - 1; i++) {
		const std::string id = std::to_string(i);
		make(("L" + id).c_str(), ("T" + id).c_str(), ("e" + id).c_str());
	}
	// Index 0 is "First", which is registered already. Indices 1 to MAX_LANGUAGES - 1 fill the
	// remaining places, leaving languages.back() outside.
	for (int32_t i = 1; i < ScriptServer::MAX_LANGUAGES; i++) {
		EXPECT_EQ(ScriptServer::register_language(languages[i]), OK);
	}
	EXPECT_EQ(ScriptServer::get_language_count(), ScriptServer::MAX_LANGUAGES);
	capture.clear();
	// This language clashes with none of the others, so the full table is the one reason left to
	// refuse it.
	EXPECT_EQ(ScriptServer::register_language(languages.back()), ERR_UNAVAILABLE);
	EXPECT_EQ(capture.last().error, "Condition \"_language_count >= MAX_LANGUAGES\" is true. Returning: ERR_UNAVAILABLE");
	EXPECT_EQ(capture.last().message, "Script languages limit has been reach, cannot register more.");
	EXPECT_EQ(ScriptServer::get_language_count(), ScriptServer::MAX_LANGUAGES);
}

// Starting from A, B, C, removing A puts C into the first place and gives C, B. Table order is
// therefore not registration order once something has been removed, and code that walks the table
// must not rely on it.
TEST_F(ScriptServerTest, UnregisteringMovesTheLastLanguageIntoTheGap) {
	RecordingLanguage *a = make("A", "AScript", "a");
	for (RecordingLanguage *language : { a, make("B", "BScript", "b"), make("C", "CScript", "c") }) {
		ASSERT_EQ(ScriptServer::register_language(language), OK);
	}
	EXPECT_EQ(ScriptServer::unregister_language(a), OK);
	EXPECT_EQ(table(), (std::vector<std::string>{ "C", "B" }));
	// The second removal finds nothing, returns an error code and leaves the order alone.
	EXPECT_EQ(ScriptServer::unregister_language(a), ERR_DOES_NOT_EXIST);
	EXPECT_EQ(table(), (std::vector<std::string>{ "C", "B" }));

	ErrorCapture capture;
	// The two indices just outside the valid range of 0 to 1, one on either side. Both give null
	// and a report.
	for (int32_t index : { -1, 2 }) {
		capture.clear();
		EXPECT_EQ(ScriptServer::get_language(index), nullptr);
		EXPECT_EQ(capture.last().error, "Index p_idx = " + std::to_string(index) + " is out of bounds (_language_count = 2).");
	}
}

TEST_F(ScriptServerTest, LanguagesAreInitialisedAndFinishedInTableOrder) {
	// B is registered before A, so the expected journal tells table order from alphabetical order.
	ASSERT_EQ(ScriptServer::register_language(make("B", "BScript", "b")), OK);
	ASSERT_EQ(ScriptServer::register_language(make("A", "AScript", "a")), OK);
	EXPECT_FALSE(ScriptServer::are_languages_initialized());
	ScriptServer::initialize_languages();
	EXPECT_TRUE(ScriptServer::are_languages_initialized());
	ScriptServer::finalize_languages();
	EXPECT_FALSE(ScriptServer::are_languages_initialized());
	// Finishing runs in the same direction as initialising and not in reverse: B comes first both
	// times.
	EXPECT_EQ(journal, (std::vector<std::string>{ "B:init", "A:init", "B:finish", "A:finish" }));
}

TEST_F(ScriptServerTest, ThreadsEnterOnceAndOnlyOnceTheLanguagesAreReady) {
	RecordingLanguage &a = *make("A", "AScript", "a");
	RecordingLanguage &b = *make("B", "BScript", "b");
	ASSERT_EQ(ScriptServer::register_language(&a), OK);
	ASSERT_EQ(ScriptServer::register_language(&b), OK);
	const Thread::ID self = Thread::get_caller_id();

	// Before initialisation nothing is delivered and the thread stays unmarked.
	ScriptServer::thread_enter();
	// An exit with no matching enter is also ignored, so the lists stay empty.
	ScriptServer::thread_exit();
	EXPECT_TRUE(a.entered.empty());
	EXPECT_TRUE(a.exited.empty());

	ScriptServer::initialize_languages();
	ScriptServer::thread_enter();
	// The thread is marked by the first call, so the repeated one delivers nothing. The two exits
	// below work the same way: the first removes the mark and the second finds none.
	ScriptServer::thread_enter();
	EXPECT_EQ(a.entered, std::vector<Thread::ID>{ self });
	EXPECT_EQ(b.entered, std::vector<Thread::ID>{ self });
	ScriptServer::thread_exit();
	ScriptServer::thread_exit();
	EXPECT_EQ(a.exited, std::vector<Thread::ID>{ self });
	EXPECT_EQ(b.exited, std::vector<Thread::ID>{ self });

	// Threads started through Thread enter before their body runs and exit after it.
	struct Probe {
		// Carries the language into the thread and the two counts back out.
		RecordingLanguage *language;
		size_t entered_during_body = 0;
		size_t exited_during_body = 0;
	} probe{ &a };
	Thread thread;
	// The body has no captures and receives the probe through the void pointer, because start()
	// takes a plain function and an argument.
	const Thread::ID id = thread.start([](void *p_probe) {
		Probe *probe = static_cast<Probe *>(p_probe);
		// The lists are read under the same lock the notifications take, since they are shared
		// between threads.
		std::lock_guard<std::mutex> guard(probe->language->lock);
		probe->entered_during_body = probe->language->entered.size();
		probe->exited_during_body = probe->language->exited.size();
	},
			&probe);
	// A thread that failed to start would have no body and no notifications, so the test stops
	// here instead of comparing counts.
	ASSERT_NE(id, Thread::UNASSIGNED_ID);
	// Joining has to come before the checks: the exit notification arrives after the body, and the
	// probe and the lists are read below without a lock.
	thread.wait_to_finish();
	// Two entries, this thread's and the new one's, so the enter call came before the body.
	EXPECT_EQ(probe.entered_during_body, 2u);
	// One exit, left by this thread earlier: the new thread's own exit had not happened yet.
	EXPECT_EQ(probe.exited_during_body, 1u);
	EXPECT_EQ(a.entered, (std::vector<Thread::ID>{ self, id }));
	EXPECT_EQ(a.exited, (std::vector<Thread::ID>{ self, id }));
	EXPECT_EQ(b.exited, (std::vector<Thread::ID>{ self, id }));
}

TEST_F(ScriptServerTest, GlobalClassesLoadFromBothListsAndGoAtFinalisation) {
	Array legacy;
	legacy.push_back(global_class("Player", "Node", "res://player.rec"));
	Dictionary incomplete = global_class("Enemy", "Node", "res://enemy.rec");
	// Without one of its keys the entry for "Enemy" is skipped, and silently, as the error count
	// of 0 below shows.
	incomplete.erase("is_tool");
	legacy.push_back(incomplete);
	Array list;
	// The same class again, added once.
	list.push_back(global_class("Player", "Node", "res://player.rec", true));
	list.push_back(global_class("Boss", "Player", "res://boss.rec"));
	ErrorCapture capture;
	// No language is registered in this test, so the classes load from the two lists whether or
	// not their language is in the table.
	ScriptServer::initialize_languages(legacy, list);
	EXPECT_EQ(capture.count(), 0u);
	// "Player" was added first but "Boss" is listed first: the list is sorted by name, not by
	// insertion.
	EXPECT_EQ(class_list(), (std::vector<std::string>{ "Boss", "Player" }));
	EXPECT_FALSE(ScriptServer::is_global_class("Enemy"));
	EXPECT_EQ(text(ScriptServer::get_global_class_path("Boss")), "res://boss.rec");
	// The chain is followed past script classes: "Boss" is based on "Player", which is based on
	// "Node", the first name that is no global class.
	EXPECT_EQ(text(ScriptServer::get_global_class_native_base("Boss")), "Node");

	// Adding a known name again updates its entry, here the path, instead of being refused as a
	// duplicate.
	ScriptServer::add_global_class("Player", "Node", "Recording", "res://moved.rec", false, false);
	EXPECT_EQ(text(ScriptServer::get_global_class_path("Player")), "res://moved.rec");

	ScriptServer::finalize_languages();
	EXPECT_FALSE(ScriptServer::is_global_class("Player"));
	EXPECT_FALSE(ScriptServer::is_global_class("Boss"));
	EXPECT_TRUE(class_list().empty());
}

TEST_F(ScriptServerTest, GlobalClassChainsAndCycles) {
	ScriptServer::add_global_class("B", "Node", "Recording", "res://b.rec", false, false);
	// A is based on the global class B, so its native base has to be found through B and comes out
	// as "Node".
	ScriptServer::add_global_class("A", "B", "Recording", "res://a.rec", true, false);
	EXPECT_EQ(text(ScriptServer::get_global_class_native_base("A")), "Node");
	EXPECT_EQ(class_list(), (std::vector<std::string>{ "A", "B" }));

	ErrorCapture capture;
	// The condition has two halves and the two calls below each trip one. "C" based on itself
	// meets the first. "Node" based on "A" meets the second, because the chain from A through B
	// already ends in "Node".
	const char *cycle = "Condition \"p_class == p_base || (global_classes.has(p_base) && get_global_class_native_base(p_base) == p_class)\" is true.";
	ScriptServer::add_global_class("C", "C", "Recording", "res://c.rec", false, false);
	EXPECT_EQ(capture.last().error, cycle);
	EXPECT_EQ(capture.last().message, "Cyclic inheritance in script class.");
	// B's chain of global bases ends in B itself, through A.
	ScriptServer::add_global_class("Node", "A", "Recording", "res://node.rec", false, false);
	EXPECT_EQ(capture.last().error, cycle);
	// A refused class is not added at all, so it cannot be found afterwards.
	EXPECT_FALSE(ScriptServer::is_global_class("C"));
	EXPECT_FALSE(ScriptServer::is_global_class("Node"));

	// Unknown names give empty answers, reported.
	capture.clear();
	EXPECT_TRUE(ScriptServer::get_global_class_path("Missing").is_empty());
	EXPECT_EQ(capture.last().error, "Condition \"!global_classes.has(p_class)\" is true. Returning: String()");
	EXPECT_TRUE(ScriptServer::get_global_class_native_base("Missing").is_empty());
	// Two lookups of a missing class, two reports: unlike missing virtuals in script extensions,
	// these are not limited to one.
	EXPECT_EQ(capture.count(), 2u);

	// The check sees the chain as it stands, so an update can close a loop: B based on A
	// while A is based on B. Walking it stops and reports.
	ScriptServer::add_global_class("B", "A", "Recording", "res://b.rec", false, false);
	// The update above was accepted because A's native base was still "Node" when it was checked,
	// which is not B. Cleared here so that the last report belongs to the walk below.
	capture.clear();
	// A leads to B and B back to A, so there is no native base to return. The answer is empty, and
	// callers have to be ready for that even with a class that exists.
	EXPECT_TRUE(ScriptServer::get_global_class_native_base("A").is_empty());
	EXPECT_EQ(capture.last().message, "Cyclic inheritance in script class 'A'.");
}
