// The script cache: one script object and one parse per path, compiled once even when
// scripts refer to each other, failures that cache nothing or an empty shell as they should,
// entries that follow renames and teardown, and a shutdown that leaves nothing behind.

#include "tests/modules/vxscript/vxscript_cache_test_helpers.h"

#include "modules/vxscript/vxscript_tokenizer_buffer.h"

#include "core/object/worker_thread_pool.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/print_capture.h"

#include <thread>
#include <vector>

using namespace vxscript_cache_test;

namespace {

const char *const SCRIPT_A = "extends Object\nvar a = 1\nfunc f():\n\treturn a\n";
const char *const SCRIPT_B = "extends Object\nvar b = 2\n";

// An analyser whose stages are counted per path and may raise other paths' references,
// the way the real one raises those of base scripts.
struct StageLog {
	HashMap<String, int32_t> inheritance;
	HashMap<String, String> raises; // Path → the path its inheritance step raises.
	Error inheritance_result = OK;
};

StageLog &stage_log() {
	static StageLog log;
	return log;
}

class CountingAnalyzer : public VXScriptCacheAnalyzer {
	String path;

public:
	explicit CountingAnalyzer(const String &p_path) :
		path(p_path) {}
	Error solve_inheritance() override {
		stage_log().inheritance[path] = stage_log().inheritance.has(path) ? stage_log().inheritance[path] + 1 : 1;
		if (const String *other = stage_log().raises.getptr(path)) {
			Error err = OK;
			// Held past this step, as a parser holds the references it asked for.
			const Ref<VXScriptParserRef> ref = VXScriptCache::get_parser_ref(*other, VXScriptParserRef::INHERITANCE_DONE, err, path);
			if (err != OK) {
				return err;
			}
		}
		return stage_log().inheritance_result;
	}
	Error solve_interface() override { return OK; }
	Error solve_bodies() override { return OK; }
};

VXScriptCacheAnalyzer *make_counting_analyzer(VXScriptParser *, VXScriptParserRef *p_ref) {
	return memnew(CountingAnalyzer(p_ref->get_script_path()));
}

class VXScriptCacheTest : public CacheTest {
protected:
	void SetUp() override {
		CacheTest::SetUp();
		stage_log() = StageLog();
	}
};

} // namespace

TEST_F(VXScriptCacheTest, CompilesAPathOnceAndReloadsTheSameObjectFromDisk) {
	write("a.vx", SCRIPT_A);
	Error err = FAILED;
	const Ref<VXScript> first = VXScriptCache::get_compiled_script("res://a.vx", err);
	ASSERT_TRUE(first.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_TRUE(first->is_valid());
	EXPECT_EQ(first->get_path(), "res://a.vx");
	EXPECT_TRUE(VXScriptCache::is_compiled("res://a.vx"));
	EXPECT_FALSE(VXScriptCache::is_declared("res://a.vx"));

	// Without reading the file again: it is gone, and the object is the same.
	remove("a.vx");
	EXPECT_EQ(VXScriptCache::get_compiled_script("res://a.vx", err), first);
	EXPECT_EQ(VXScriptCache::get_declared_script("res://a.vx", err), first);
	EXPECT_EQ(compiles("res://a.vx"), 1);

	write("a.vx", SCRIPT_B);
	EXPECT_EQ(VXScriptCache::get_compiled_script("res://a.vx", err, String(), true), first);
	EXPECT_EQ(err, OK);
	EXPECT_EQ(first->get_source_code(), SCRIPT_B);
	EXPECT_EQ(compiles("res://a.vx"), 2);
}

TEST_F(VXScriptCacheTest, ScriptsThatReferToEachOtherAreDeclaredThenCompiledOnceEach) {
	write("a.vx", SCRIPT_A);
	write("b.vx", SCRIPT_B);
	write("c.vx", SCRIPT_B);
	compile_log().depends_on["res://a.vx"] = { "res://b.vx" };
	compile_log().depends_on["res://b.vx"] = { "res://a.vx", "res://c.vx" };
	compile_log().depends_on["res://c.vx"] = { "res://c.vx" };

	Error err = FAILED;
	const Ref<VXScript> a = VXScriptCache::get_compiled_script("res://a.vx", err);
	EXPECT_EQ(err, OK);
	for (const char *path : { "res://a.vx", "res://b.vx", "res://c.vx" }) {
		SCOPED_TRACE(path);
		EXPECT_EQ(compiles(path), 1);
		EXPECT_TRUE(VXScriptCache::is_compiled(path));
		EXPECT_FALSE(VXScriptCache::is_declared(path));
		EXPECT_TRUE(VXScriptCache::find_script(path)->is_valid());
	}
	// The object b's compilation was handed is the one a's compilation declared.
	EXPECT_EQ(VXScriptCache::find_script("res://a.vx"), a);
	EXPECT_FALSE(VXScriptCache::has_dependency("res://a.vx", "res://b.vx"));
}

TEST_F(VXScriptCacheTest, ADependencyThatFailsIsReportedToTheOwnerWhichStaysCompiled) {
	write("a.vx", SCRIPT_A);
	write("broken.vx", "func (:\n");
	compile_log().depends_on["res://a.vx"] = { "res://broken.vx" };

	ErrorCapture errors;
	Error err = FAILED;
	const Ref<VXScript> a = VXScriptCache::get_compiled_script("res://a.vx", err);
	EXPECT_EQ(err, OK);
	EXPECT_EQ(compile_log().dependency_error, ERR_PARSE_ERROR);
	EXPECT_TRUE(VXScriptCache::is_compiled("res://a.vx"));
	// The broken one is still known, as a declared empty shell others can name.
	EXPECT_TRUE(VXScriptCache::is_declared("res://broken.vx"));
	EXPECT_FALSE(VXScriptCache::find_script("res://broken.vx")->is_valid());
	EXPECT_GE(errors.count(), 1u);
}

TEST_F(VXScriptCacheTest, FilesThatCannotBeReadCacheNothing) {
	write("empty.vxc", "");
	write("bad_utf8.vx", "var x = \"\xC3\x28\"\n");
	struct Case {
		const char *path;
		Error error;
		const char *message; // Empty: no report expected.
	};
	const Case cases[] = {
		{ "res://missing.vx", ERR_FILE_NOT_FOUND, "Attempt to open script 'res://missing.vx' resulted in error 'File not found'." },
		{ "res://empty.vxc", ERR_FILE_CANT_READ, "" },
		{ "res://bad_utf8.vx", ERR_INVALID_DATA, "Script 'res://bad_utf8.vx' contains invalid unicode (UTF-8), so it was not loaded. Please ensure that scripts are saved in valid UTF-8 unicode." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.path);
		ErrorCapture errors;
		PrintCapture decoding_reports;
		Error err = OK;
		EXPECT_TRUE(VXScriptCache::get_declared_script(c.path, err).is_null());
		EXPECT_EQ(err, c.error);
		EXPECT_TRUE(VXScriptCache::get_compiled_script(c.path, err).is_null());
		EXPECT_EQ(err, c.error);
		EXPECT_TRUE(VXScriptCache::find_script(c.path).is_null());
		if (c.message[0] != '\0') {
			ASSERT_GE(errors.count(), 1u);
			EXPECT_EQ(errors.reports()[0].message, c.message);
		}
	}
}

TEST_F(VXScriptCacheTest, AScriptThatFailsToParseIsDeclaredAsAnEmptyShell) {
	write("broken.vx", "extends Object\nvar = \n");
	VXScriptCache::shell_builder = [](VXScript *, VXScriptParser *, bool) { ADD_FAILURE() << "no shell for a failed parse"; };
	Error err = OK;
	const Ref<VXScript> script = VXScriptCache::get_declared_script("res://broken.vx", err);
	ASSERT_TRUE(script.is_valid());
	EXPECT_EQ(err, ERR_PARSE_ERROR);
	EXPECT_TRUE(VXScriptCache::is_declared("res://broken.vx"));

	// A good one gets its shell built from its parse, with state kept.
	write("a.vx", "class_name Shelled\nextends Object\n");
	VXScriptCache::shell_builder = [](VXScript *p_script, VXScriptParser *p_parser, bool p_keep_state) {
		EXPECT_TRUE(p_keep_state);
		ASSERT_NE(p_parser->get_tree()->identifier, nullptr);
		p_script->global_name = p_parser->get_tree()->identifier->name;
	};
	EXPECT_EQ(VXScriptCache::get_declared_script("res://a.vx", err)->get_global_name(), StringName("Shelled"));
	EXPECT_EQ(err, OK);
}

TEST_F(VXScriptCacheTest, ParserReferencesAreSharedAndRaisedOnlyAsFarAsAsked) {
	write("a.vx", SCRIPT_A);
	VXScriptParserRef::analyzer_factory = &make_counting_analyzer;
	Error err = FAILED;
	Ref<VXScriptParserRef> ref = VXScriptCache::get_parser_ref("res://a.vx", VXScriptParserRef::SYNTAX_DONE, err);
	ASSERT_TRUE(ref.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(ref->get_status(), VXScriptParserRef::SYNTAX_DONE);
	EXPECT_EQ(ref->get_source_digest(), String(SCRIPT_A).hash());
	EXPECT_FALSE(stage_log().inheritance.has("res://a.vx"));

	EXPECT_EQ(VXScriptCache::get_parser_ref("res://a.vx", VXScriptParserRef::INHERITANCE_DONE, err), ref);
	EXPECT_EQ(err, OK);
	// At or below the stage reached: nothing runs again.
	EXPECT_EQ(ref->raise_status(VXScriptParserRef::INHERITANCE_DONE), OK);
	EXPECT_EQ(ref->raise_status(VXScriptParserRef::EMPTY), OK);
	EXPECT_EQ(stage_log().inheritance["res://a.vx"], 1);
	EXPECT_EQ(ref->raise_status(VXScriptParserRef::BODY_DONE), OK);
	EXPECT_EQ(ref->get_status(), VXScriptParserRef::BODY_DONE);

	// Nobody holds it any more: it leaves the map by itself.
	ref.unref();
	EXPECT_FALSE(VXScriptCache::has_parser_ref("res://a.vx"));
	const Ref<VXScriptParserRef> again = VXScriptCache::get_parser_ref("res://a.vx", VXScriptParserRef::EMPTY, err);
	EXPECT_EQ(again->get_status(), VXScriptParserRef::EMPTY);
}

TEST_F(VXScriptCacheTest, AFailedStepIsKeptAndNeverRetried) {
	write("broken.vx", "func (:\n");
	write("a.vx", SCRIPT_A);
	VXScriptParserRef::analyzer_factory = &make_counting_analyzer;
	Error err = OK;

	// A parse failure stops the raise before the analyser is ever made.
	const Ref<VXScriptParserRef> broken = VXScriptCache::get_parser_ref("res://broken.vx", VXScriptParserRef::INHERITANCE_DONE, err);
	ASSERT_TRUE(broken.is_valid());
	EXPECT_EQ(err, ERR_PARSE_ERROR);
	EXPECT_FALSE(stage_log().inheritance.has("res://broken.vx"));
	EXPECT_EQ(broken->raise_status(VXScriptParserRef::INHERITANCE_DONE), ERR_PARSE_ERROR);

	stage_log().inheritance_result = ERR_CYCLIC_LINK;
	const Ref<VXScriptParserRef> a = VXScriptCache::get_parser_ref("res://a.vx", VXScriptParserRef::INHERITANCE_DONE, err);
	EXPECT_EQ(err, ERR_CYCLIC_LINK);
	stage_log().inheritance_result = OK;
	EXPECT_EQ(a->raise_status(VXScriptParserRef::BODY_DONE), ERR_CYCLIC_LINK);
	EXPECT_EQ(stage_log().inheritance["res://a.vx"], 1);

	// Without an analyser nothing past parsing can be reached.
	VXScriptParserRef::analyzer_factory = nullptr;
	a->discard();
	EXPECT_EQ(a->raise_status(VXScriptParserRef::SYNTAX_DONE), OK);
	EXPECT_EQ(a->raise_status(VXScriptParserRef::INHERITANCE_DONE), ERR_UNAVAILABLE);

	EXPECT_TRUE(VXScriptCache::get_parser_ref("res://missing.vx", VXScriptParserRef::EMPTY, err).is_null());
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
}

TEST_F(VXScriptCacheTest, ReferencesRaisingEachOtherInACycleEndAfterOneStepEach) {
	write("a.vx", SCRIPT_A);
	write("b.vx", SCRIPT_B);
	VXScriptParserRef::analyzer_factory = &make_counting_analyzer;
	stage_log().raises["res://a.vx"] = "res://b.vx";
	stage_log().raises["res://b.vx"] = "res://a.vx";

	Error err = FAILED;
	const Ref<VXScriptParserRef> a = VXScriptCache::get_parser_ref("res://a.vx", VXScriptParserRef::INHERITANCE_DONE, err);
	EXPECT_EQ(err, OK);
	EXPECT_EQ(stage_log().inheritance["res://a.vx"], 1);
	EXPECT_EQ(stage_log().inheritance["res://b.vx"], 1);
	EXPECT_TRUE(VXScriptCache::has_dependency("res://a.vx", "res://b.vx"));
	EXPECT_TRUE(VXScriptCache::has_dependency("res://b.vx", "res://a.vx"));
}

TEST_F(VXScriptCacheTest, ChangedCodeDropsItsParseAndThoseOfItsDependents) {
	write("a.vx", SCRIPT_A);
	write("b.vx", SCRIPT_B);
	Error err = FAILED;
	const Ref<VXScript> a = VXScriptCache::get_compiled_script("res://a.vx", err);
	// b's parser asked for a's parse; a reload of a with the same code keeps both.
	const Ref<VXScriptParserRef> a_parse = VXScriptCache::get_parser_ref("res://a.vx", VXScriptParserRef::SYNTAX_DONE, err, "res://b.vx");
	const Ref<VXScriptParserRef> b_parse = VXScriptCache::get_parser_ref("res://b.vx", VXScriptParserRef::SYNTAX_DONE, err);
	ASSERT_EQ(a->reload(true), OK);
	EXPECT_FALSE(a_parse->is_detached());
	EXPECT_EQ(VXScriptCache::get_parser_ref("res://a.vx", VXScriptParserRef::EMPTY, err), a_parse);

	a->set_source_code(String(SCRIPT_A) + "var more\n");
	ASSERT_EQ(a->reload(true), OK);
	EXPECT_TRUE(a_parse->is_detached());
	EXPECT_TRUE(b_parse->is_detached());
	// Holders keep using theirs; the next request parses the new code.
	EXPECT_EQ(a_parse->get_status(), VXScriptParserRef::SYNTAX_DONE);
	write("a.vx", String(a->get_source_code()).utf8().get_data());
	const Ref<VXScriptParserRef> fresh = VXScriptCache::get_parser_ref("res://a.vx", VXScriptParserRef::SYNTAX_DONE, err);
	EXPECT_NE(fresh, a_parse);
	EXPECT_EQ(fresh->get_source_digest(), a->get_source_code().hash());
	EXPECT_NE(VXScriptCache::get_parser_ref("res://b.vx", VXScriptParserRef::EMPTY, err), b_parse);
}

TEST_F(VXScriptCacheTest, ACompiledFormBehindARemapIsReadAsATokenStreamUnderTheSourcePath) {
	const Vector<uint8_t> bytes = VXScriptTokenizerBuffer::parse_code_string(SCRIPT_A, VXScriptTokenizerBuffer::COMPRESS_NONE);
	ASSERT_FALSE(bytes.is_empty());
	write("a.vxc", std::string(reinterpret_cast<const char *>(bytes.ptr()), size_t(bytes.size())));
	write("a.vx.remap", "[remap]\n\npath=\"res://a.vxc\"\n");

	Error err = FAILED;
	const Ref<VXScript> script = VXScriptCache::get_compiled_script("res://a.vx", err);
	ASSERT_TRUE(script.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(script->token_stream, bytes);
	EXPECT_TRUE(VXScriptCache::is_compiled("res://a.vx"));
	EXPECT_TRUE(VXScriptCache::find_script("res://a.vxc").is_null());

	const Ref<VXScriptParserRef> parse = VXScriptCache::get_parser_ref("res://a.vx", VXScriptParserRef::SYNTAX_DONE, err);
	EXPECT_EQ(err, OK);
	EXPECT_EQ(parse->get_source_digest(), VXScriptCache::token_stream_digest(bytes));
	// The script's own digest of its bytes matches, so a reload keeps the parse.
	ASSERT_EQ(script->reload(true), OK);
	EXPECT_FALSE(parse->is_detached());
}

TEST_F(VXScriptCacheTest, EntriesFollowARenameAndGoWhenForgotten) {
	write("a.vx", SCRIPT_A);
	Error err = FAILED;
	const Ref<VXScript> script = VXScriptCache::get_compiled_script("res://a.vx", err);
	const Ref<VXScriptParserRef> parse = VXScriptCache::get_parser_ref("res://a.vx", VXScriptParserRef::SYNTAX_DONE, err);

	script->set_path("res://moved.vx", true);
	EXPECT_TRUE(VXScriptCache::is_compiled("res://moved.vx"));
	EXPECT_FALSE(VXScriptCache::is_compiled("res://a.vx"));
	EXPECT_EQ(VXScriptCache::find_script("res://moved.vx"), script);
	EXPECT_TRUE(parse->is_detached());
	// Forgetting the old path discards the detached parse that was still held.
	VXScriptCache::forget_script("res://a.vx");
	EXPECT_EQ(parse->get_status(), VXScriptParserRef::EMPTY);
	EXPECT_EQ(VXScriptCache::find_script("res://moved.vx"), script);

	// A first path moves no script entry.
	Ref<VXScript> fresh;
	fresh.instantiate();
	fresh->set_path("res://fresh.vx");
	EXPECT_TRUE(VXScriptCache::find_script("res://fresh.vx").is_null());

	write("moved.vx", SCRIPT_A);
	const Ref<VXScriptParserRef> current = VXScriptCache::get_parser_ref("res://moved.vx", VXScriptParserRef::SYNTAX_DONE, err);
	VXScriptCache::forget_script("res://moved.vx");
	EXPECT_TRUE(VXScriptCache::find_script("res://moved.vx").is_null());
	EXPECT_FALSE(VXScriptCache::has_parser_ref("res://moved.vx"));
	EXPECT_EQ(current->get_status(), VXScriptParserRef::EMPTY);
}

TEST_F(VXScriptCacheTest, TearingAScriptDownForgetsTheScriptsItTakesWithIt) {
	write("a.vx", SCRIPT_A);
	write("b.vx", SCRIPT_B);
	Error err = FAILED;
	const Ref<VXScript> a = VXScriptCache::get_compiled_script("res://a.vx", err);
	const Ref<VXScript> b = VXScriptCache::get_compiled_script("res://b.vx", err);
	a->constants.insert(StringName("B"), Variant(b.ptr()));
	a->clear();
	EXPECT_FALSE(VXScriptCache::is_compiled("res://b.vx"));
	EXPECT_TRUE(VXScriptCache::is_compiled("res://a.vx"));
}

TEST_F(VXScriptCacheTest, StaticScriptsAreKeptByNameAndOnlyWhenCompiled) {
	write("a.vx", SCRIPT_A);
	Error err = FAILED;
	Ref<VXScript> script = VXScriptCache::get_compiled_script("res://a.vx", err);
	script->fully_qualified_name = "res://a.vx";
	{
		ErrorCapture errors;
		VXScriptCache::add_static_script(Ref<VXScript>());
		Ref<VXScript> uncompiled;
		uncompiled.instantiate();
		uncompiled->fully_qualified_name = "res://u.vx";
		VXScriptCache::add_static_script(uncompiled);
		ASSERT_EQ(errors.count(), 2u);
		EXPECT_EQ(errors.reports()[0].error, "Condition \"p_script.is_null()\" is true.");
		EXPECT_EQ(errors.reports()[0].message, "Trying to cache empty script as static.");
		EXPECT_EQ(errors.reports()[1].error, "Condition \"!p_script->is_valid()\" is true.");
		EXPECT_EQ(errors.reports()[1].message, "Trying to cache non-compiled script as static.");
		EXPECT_FALSE(VXScriptCache::has_static_script("res://u.vx"));
	}
	VXScriptCache::add_static_script(script);
	EXPECT_TRUE(VXScriptCache::has_static_script("res://a.vx"));

	// Shut down: later forgets and renames do nothing, and the static script lives on
	// until the cache itself goes.
	const ObjectID id = script->get_instance_id();
	VXScriptCache::clear_all();
	EXPECT_TRUE(VXScriptCache::find_script("res://a.vx").is_null());
	script.unref();
	EXPECT_NE(ObjectDB::get_instance(id), nullptr);
	VXScriptCache::rename_script("res://a.vx", "res://b.vx");
	VXScriptCache::forget_script("res://a.vx");
	EXPECT_TRUE(VXScriptCache::has_static_script("res://a.vx"));
	memdelete(cache);
	cache = nullptr;
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
}

TEST_F(VXScriptCacheTest, AParseOutlivingTheCacheTouchesNothingWhenReleased) {
	write("a.vx", SCRIPT_A);
	Error err = FAILED;
	Ref<VXScriptParserRef> parse = VXScriptCache::get_parser_ref("res://a.vx", VXScriptParserRef::SYNTAX_DONE, err);
	Ref<VXScript> script = VXScriptCache::get_compiled_script("res://a.vx", err);
	memdelete(cache);
	cache = nullptr;
	// Discarded by the shutdown, released afterwards; the script is torn down without a cache.
	EXPECT_EQ(parse->get_status(), VXScriptParserRef::EMPTY);
	parse.unref();
	script.unref();
	EXPECT_FALSE(VXScriptCache::has_parser_ref("res://a.vx"));
	EXPECT_TRUE(VXScriptCache::find_script("res://a.vx").is_null());
}

TEST_F(VXScriptCacheTest, ThreadsAskingForOnePathShareOneCompiledScript) {
	write("a.vx", SCRIPT_A);
	constexpr int THREADS = 6;
	std::vector<std::thread> threads;
	VXScript *seen[THREADS] = {};
	std::atomic<int> failures{ 0 };
	for (int i = 0; i < THREADS; i++) {
		threads.emplace_back([i, &seen, &failures]() {
			Error err = FAILED;
			const Ref<VXScript> script = VXScriptCache::get_compiled_script("res://a.vx", err);
			if (err != OK) {
				failures++;
			}
			seen[i] = script.ptr();
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(failures.load(), 0);
	for (int i = 1; i < THREADS; i++) {
		EXPECT_EQ(seen[i], seen[0]);
	}
	EXPECT_EQ(compiles("res://a.vx"), 1);
}

namespace {

struct PoolLoad {
	String path;
	Error error = FAILED;
};

void load_on_pool(void *p_userdata) {
	PoolLoad *load = static_cast<PoolLoad *>(p_userdata);
	VXScriptCache::get_compiled_script(load->path, load->error);
}

// Two pool threads: one compiles a and, holding the cache, waits for the other's task,
// which needs the cache to load b.
struct WaitingLoads {
	WorkerThreadPool *pool = nullptr;
	std::atomic<WorkerThreadPool::TaskID> b_task{ WorkerThreadPool::INVALID_TASK_ID };
	std::atomic<bool> b_started{ false };
	std::atomic<bool> a_holds_cache{ false };
	PoolLoad a{ "res://a.vx" };
	PoolLoad b{ "res://b.vx" };
};

WaitingLoads *waiting_loads = nullptr;

void wait_until(const std::atomic<bool> &p_flag) {
	while (!p_flag.load()) {
		std::this_thread::yield();
	}
}

void load_b_once_a_holds_the_cache(void *) {
	waiting_loads->b_started = true;
	wait_until(waiting_loads->a_holds_cache);
	load_on_pool(&waiting_loads->b);
}

Error waiting_compiler(VXScript *p_script, bool p_keep_state, String &r_error, int32_t &r_line) {
	if (p_script->path == "res://a.vx") {
		wait_until(waiting_loads->b_started);
		while (waiting_loads->b_task.load() == WorkerThreadPool::INVALID_TASK_ID) {
			std::this_thread::yield();
		}
		waiting_loads->a_holds_cache = true;
		// The other task is already running, so this thread cannot run it itself: it sleeps,
		// and only the released hold lets the other thread into the cache.
		waiting_loads->pool->wait_for_task_completion(waiting_loads->b_task.load());
	}
	return parsing_compiler(p_script, p_keep_state, r_error, r_line);
}

} // namespace

TEST_F(VXScriptCacheTest, ACompileWaitingInTheWorkerPoolLetsOtherThreadsUseTheCache) {
	write("a.vx", SCRIPT_A);
	write("b.vx", SCRIPT_B);
	WaitingLoads loads;
	waiting_loads = &loads;
	loads.pool = memnew(WorkerThreadPool);
	loads.pool->init(2);
	VXScript::compiler = &waiting_compiler;

	// Threaded resource loads compile on pool threads; only those does the pool let sleep
	// with their hold released.
	// High priority: the pool runs only one low-priority task at a time with two threads.
	const WorkerThreadPool::TaskID a_task = loads.pool->add_native_task(&load_on_pool, &loads.a, true);
	loads.b_task = loads.pool->add_native_task(&load_b_once_a_holds_the_cache, nullptr, true);
	loads.pool->wait_for_task_completion(a_task);
	EXPECT_EQ(loads.a.error, OK);
	EXPECT_EQ(loads.b.error, OK);
	EXPECT_TRUE(VXScriptCache::is_compiled("res://a.vx"));
	EXPECT_TRUE(VXScriptCache::is_compiled("res://b.vx"));

	loads.pool->leave_script_languages();
	memdelete(loads.pool);
	waiting_loads = nullptr;
}
