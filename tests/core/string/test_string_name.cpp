#include "core/string/string_name.h"

#include "core/core_constants.h"
#include "core/core_string_names.h"
#include "core/os/memory.h"
#include "core/register_core_types.h"
#include "tests/core/string/string_test_helpers.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/print_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using string_test::text_of;

namespace {
// What holds names for the whole run (the core tables and objects) steps aside while a
// test stops the name table, and comes back afterwards.
class CoreNamesAside {
public:
	CoreNamesAside() {
		_free_core_objects();
		clear_global_constants();
		CoreStringNames::free();
	}
	~CoreNamesAside() {
		CoreStringNames::create();
		fill_global_constants();
		_create_core_objects();
	}
};

// Stops the table for one test and brings it back afterwards; the test's names must be
// gone by then.
class StringNameRestart {
	CoreNamesAside core_names_aside;

public:
	StringNameRestart() { StringName::shutdown(); }
	~StringNameRestart() {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
	}
};
} // namespace

TEST(StringName, EveryFormOfOneTextIsOneEntry) {
	// A name made static must live until shutdown; this one dies with the test, which is
	// reported once its last holder lets go.
	ErrorCapture capture;
	{
		static const char static_text[] = "node_name";
		const StringName from_cstr("node_name");
		const StringName from_string(String("node_name"));
		const StringName from_static(StaticCString::create(static_text));
		const StringName created = StringName::create_static(static_text, true);
		EXPECT_NE(from_cstr.data_unique_pointer(), nullptr);
		EXPECT_EQ(from_cstr.data_unique_pointer(), from_string.data_unique_pointer());
		EXPECT_EQ(from_cstr, from_static);
		EXPECT_EQ(from_cstr, created);
		EXPECT_EQ(from_cstr.hash(), String("node_name").hash());
		EXPECT_NE(from_cstr, StringName("node_Name"));

		// Latin-1 text lands on one entry whether it came as bytes or as characters.
		String latin1;
		latin1 += char32_t(0xE9);
		latin1 += "t";
		latin1 += char32_t(0xE9);
		EXPECT_EQ(StringName("\xE9t\xE9"), StringName(latin1));
		EXPECT_EQ(StringName(StaticCString::create("\xE9t\xE9")), StringName(latin1));
		EXPECT_EQ(String(StringName("\xE9t\xE9")), latin1);

		// Text comparisons, both ways round.
		EXPECT_TRUE(from_static == String("node_name"));
		EXPECT_TRUE(String("node_name") == from_string);
		EXPECT_TRUE(from_static == "node_name");
		EXPECT_TRUE("node_name" == from_string);
		EXPECT_TRUE(from_string != "node");
		EXPECT_TRUE(String("node") != from_static);
		EXPECT_EQ(String(from_static), "node_name");
		EXPECT_EQ(String(from_string), "node_name");
	}
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "BUG: Unreferenced static string to 0: node_name");
}

TEST(StringName, EmptyName) {
	ErrorCapture capture;
	const StringName names[] = { StringName(), StringName(""), StringName(String()), StringName::create_static(""),
		StringName(static_cast<const char *>(nullptr)) };
	for (const StringName &name : names) {
		EXPECT_TRUE(name.is_empty());
		EXPECT_EQ(name.data_unique_pointer(), nullptr);
		EXPECT_EQ(name.hash(), 5381u);
		EXPECT_TRUE(name == String());
		EXPECT_TRUE(name == "");
		EXPECT_FALSE(name == "a");
		EXPECT_EQ(String(name), String());
	}
	EXPECT_EQ(StringName::empty_hash(), 5381u);
	EXPECT_EQ(capture.count(), 0u);

	// An empty static C string is a mistake of the caller.
	const StringName bad(StaticCString::create(""));
	EXPECT_TRUE(bad.is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"!p_static_string.ptr || !p_static_string.ptr[0]\" is true.");
}

TEST(StringName, EntryLivesWhileReferenced) {
	const int64_t before = Memory::get_alloc_count();
	{
		StringName first("transient");
		EXPECT_GT(Memory::get_alloc_count(), before);
		StringName copy(first);
		StringName assigned;
		assigned = first;
		StringName moved(std::move(copy));
		EXPECT_TRUE(copy.is_empty());
		EXPECT_EQ(moved, first);
		EXPECT_EQ(assigned, first);
		first.unref();
		EXPECT_TRUE(first.is_empty());
		EXPECT_EQ(moved, StringName(String("transient"))); // Still the same entry.
	}
	EXPECT_EQ(Memory::get_alloc_count(), before);

	// A static reference keeps the entry when the other references go.
	ErrorCapture capture;
	StringName constant("constant", true);
	const void *entry = constant.data_unique_pointer();
	{
		StringName user("constant");
		EXPECT_EQ(user.data_unique_pointer(), entry);
	}
	EXPECT_EQ(StringName("constant").data_unique_pointer(), entry);
	EXPECT_EQ(capture.count(), 0u);

	// Releasing the last reference of a static name is a bug of its owner, reported; the
	// entry goes all the same.
	constant.unref();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "BUG: Unreferenced static string to 0: constant");
	EXPECT_EQ(Memory::get_alloc_count(), before);
}

TEST(StringName, NothingWorksOutsideSetupAndShutdown) {
	ErrorCapture capture;
	StringName::setup();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"configured\" is true.");

	StringNameRestart restart;
	capture.clear();
	StringName from_cstr("early");
	StringName from_string(String("early"));
	StringName copy(from_cstr);
	EXPECT_TRUE(from_cstr.is_empty());
	EXPECT_TRUE(from_string.is_empty());
	from_string.unref();
	ASSERT_EQ(capture.count(), 4u);
	for (const CapturedReport &report : capture.reports()) {
		EXPECT_EQ(report.error, "Condition \"!configured\" is true.");
	}
}

TEST(StringName, ShutdownReportsOrphans) {
	CoreNamesAside core_names_aside;
	const int64_t before = Memory::get_alloc_count();
	std::optional<StringName> orphan(StringName("orphan_name"));
	std::optional<StringName> mixed_static(StringName("mixed_name", true));
	std::optional<StringName> mixed_user(StringName(String("mixed_name")));
	std::optional<StringName> constant(StringName("static_name", true));

	PrintCapture prints;
	ErrorCapture errors;
	StringName::shutdown(true);
	EXPECT_EQ(Memory::get_alloc_count(), before); // Every entry is freed.
	// The values still alive are inert: destroying them touches nothing.
	orphan.reset();
	mixed_static.reset();
	mixed_user.reset();
	constant.reset();
	StringName::setup();

	EXPECT_EQ(errors.count(), 0u);
	std::vector<std::u32string> lines;
	for (const PrintCapture::Printed &printed : prints.printed()) {
		EXPECT_FALSE(printed.error);
		lines.push_back(printed.text);
	}
	ASSERT_EQ(lines.size(), 3u);
	// Bucket order decides the order of the orphan lines; the count comes last.
	const std::u32string orphan_line = text_of("Orphan StringName: orphan_name (static: 0, total: 1)");
	const std::u32string mixed_line = text_of("Orphan StringName: mixed_name (static: 1, total: 2)");
	EXPECT_TRUE((lines[0] == orphan_line && lines[1] == mixed_line) || (lines[0] == mixed_line && lines[1] == orphan_line));
	EXPECT_EQ(lines[2], text_of("StringName: 2 unclaimed string names at exit."));

	// Without verbose output nothing is printed.
	prints.clear();
	std::optional<StringName> quiet(StringName("quiet_orphan"));
	StringName::shutdown(false);
	quiet.reset();
	StringName::setup();
	EXPECT_EQ(prints.count(), 0u);
	EXPECT_EQ(Memory::get_alloc_count(), before);
}

TEST(StringName, SetStaticOnceAgreesAcrossThreads) {
	StringName target;
	std::vector<std::thread> threads;
	std::vector<const void *> seen(8, nullptr);
	for (int i = 0; i < 8; i++) {
		threads.emplace_back([&target, &seen, i]() {
			StringName::set_static_once(target, "lazy_constant");
			seen[size_t(i)] = target.data_unique_pointer();
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	ASSERT_NE(seen[0], nullptr);
	for (const void *entry : seen) {
		EXPECT_EQ(entry, seen[0]);
	}
	StringName::set_static_once(target, "other_text"); // Already set: left alone.
	EXPECT_EQ(target, StringName("lazy_constant"));
	EXPECT_EQ(target.hash(), String("lazy_constant").hash());
	// The owner drops its static name before shutdown, which is reported as a bug.
	ErrorCapture capture;
	target.unref();
	EXPECT_EQ(capture.count(), 1u);
}

// Names of one text are made and dropped from many threads at once, so that counts reach
// 0 while other threads look the text up: every name must still be a working entry of the
// right text (the address sanitizer watches the entries' memory), and nothing may be left.
TEST(StringName, ReleaseRacingReinternYieldsValidEntries) {
	const String text("contended_name");
	const int64_t before = Memory::get_alloc_count();
	std::atomic<int> failures(0);
	std::vector<std::thread> threads;
	for (int t = 0; t < 8; t++) {
		threads.emplace_back([&text, &failures, t]() {
			for (int i = 0; i < 20000; i++) {
				const StringName first = (i + t) % 2 ? StringName(text) : StringName("contended_name");
				const StringName second(String("contended_name"));
				// While first holds its entry, a second lookup must find that very entry.
				if (first != second || !(first == text) || first.hash() != text.hash() || String(second) != text) {
					failures.fetch_add(1);
				}
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(failures.load(), 0);
	EXPECT_EQ(Memory::get_alloc_count(), before);
}

TEST(StringName, ConstantIsInternedOnceAndFollowsTableRestarts) {
	static const StringNameConstant constant("constant_name");
	const uint32_t generation = StringName::table_generation();
	const StringName &first = constant.get();
	EXPECT_EQ(first, StringName("constant_name"));
	EXPECT_EQ(&constant.get(), &first);
	EXPECT_EQ(StringName::table_generation(), generation);
	{
		StringNameRestart restart;
		// No table: the empty name, and the generation has moved on.
		EXPECT_NE(StringName::table_generation(), generation);
		EXPECT_TRUE(constant.get().is_empty());
	}
	// The restarted table has the constant again, as a static name.
	EXPECT_NE(StringName::table_generation(), generation);
	EXPECT_EQ(constant.get(), StringName("constant_name"));
	EXPECT_EQ(text_of(String(constant.get())), text_of("constant_name"));
}
