/*
 * Tests NodePath from parsing to the operations that derive new paths: slices, relative paths,
 * property paths and collapsing. Most tests build paths from short texts and compare the text form
 * of the result, while an ErrorCapture pins how many errors are reported and how they are worded.
 * Copies of a path share one record, which has visible effects: allocation counts taken before and
 * after show that copying is free and that nothing leaks, prepend_dot shows through in every copy,
 * and collapsed must leave the shared record untouched.
 */
#include "core/string/node_path.h"

#include "core/os/memory.h"
#include "tests/core/string/string_test_helpers.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Turns the names into standard strings, so that a failed comparison prints them.
std::vector<std::string> texts(const Vector<StringName> &p_names) {
	std::vector<std::string> out;
	for (const StringName &name : p_names) {
		out.push_back(text(name));
	}
	return out;
}

struct ParseCase {
	const char *input;
	// Empty means neither names, sub-names nor a leading slash: "/" has no names and still is not
	// empty.
	bool empty;
	bool absolute;
	std::vector<std::string> names;
	std::vector<std::string> subnames;
	// The path converted back to text, which may be tidier than the input: "a//b/" comes back as
	// "a/b".
	const char *text_form;
};

} // namespace

TEST(NodePath, ParsesNamesSubnamesAndAbsolute) {
	// Empty names between slashes are dropped, and a single colon at the end is ignored. The first
	// colon ends the names, after which a slash is an ordinary character: "a:b/c" has the name "a"
	// and the sub-name "b/c". Dots and spaces are kept as they are.
	const ParseCase cases[] = {
		{ "", true, false, {}, {}, "" },
		{ ":", true, false, {}, {}, "" },
		{ "/", false, true, {}, {}, "/" },
		{ "a//b/", false, false, { "a", "b" }, {}, "a/b" },
		{ "//a", false, true, { "a" }, {}, "/a" },
		{ "a:", false, false, { "a" }, {}, "a" },
		{ "a:b/c", false, false, { "a" }, { "b/c" }, "a:b/c" },
		{ ":x", false, false, {}, { "x" }, ":x" },
		{ "Player/Sprite:modulate:a", false, false, { "Player", "Sprite" }, { "modulate", "a" }, "Player/Sprite:modulate:a" },
		{ "/root/./..:x", false, true, { "root", ".", ".." }, { "x" }, "/root/./..:x" },
		{ " a b /c", false, false, { " a b ", "c" }, {}, " a b /c" },
	};
	for (const ParseCase &c : cases) {
		SCOPED_TRACE(c.input);
		// Must exist before the path is built, since parsing is what would report.
		ErrorCapture capture;
		const NodePath path(c.input);
		EXPECT_EQ(capture.count(), 0u);
		EXPECT_EQ(path.is_empty(), c.empty);
		EXPECT_EQ(path.is_absolute(), c.absolute);
		EXPECT_EQ(texts(path.get_names()), c.names);
		EXPECT_EQ(texts(path.get_subnames()), c.subnames);
		EXPECT_EQ(path.get_name_count(), int32_t(c.names.size()));
		EXPECT_EQ(path.get_subname_count(), int32_t(c.subnames.size()));
		EXPECT_EQ(text(path), c.text_form);
		// The text form parses back to an equal path.
		EXPECT_EQ(NodePath(String(path)), path);
	}
}

TEST(NodePath, NamesKeepEveryCharacterUnchanged) {
	// Unpaired surrogates come from UTF-16 text, which keeps them; values past U+10FFFF and
	// U+0000 only from text built in place. None is replaced, and none is reported.
	const char32_t high = 0xd800;
	const char32_t low = 0xdfff;
	const char32_t beyond = 0x110000;
	// The explicit string is needed: adding a char32_t to a bare literal would move a pointer, not
	// append a character.
	const std::u32string first_name = std::u32string(U"a") + high + U"b";
	const std::u32string second_name(1, beyond);
	// The zero is added as a character, because inside a literal it would end the text at that
	// point.
	const std::u32string subname = std::u32string(1, low) + char32_t(0) + U"c";
	const std::u32string raw = U"/" + first_name + U"/" + second_name + U":" + subname;
	ErrorCapture capture;
	// raw_string stores the values unchecked; an ordinary construction from text could replace
	// them before the parser saw them.
	const NodePath path(string_test::raw_string(raw));
	ASSERT_EQ(path.get_name_count(), 2);
	ASSERT_EQ(path.get_subname_count(), 1);
	const String first = path.get_name(0);
	const String second = path.get_name(1);
	const String sub = path.get_subname(0);
	EXPECT_EQ(first, string_test::raw_string(first_name));
	EXPECT_EQ(second, string_test::raw_string(second_name));
	EXPECT_EQ(sub, string_test::raw_string(subname));
	EXPECT_EQ(capture.count(), 0u);
}

TEST(NodePath, EmptySubnameMakesTheTextInvalid) {
	// One colon at the end is accepted, but a second leaves an empty sub-name: "a:b:" would parse,
	// "a:b::" does not. The whole path is then empty, not just cut short, and one report quotes
	// the full input.
	for (const char *input : { "a::b", "a:b::", "::" }) {
		SCOPED_TRACE(input);
		ErrorCapture capture;
		const NodePath path(input);
		EXPECT_TRUE(path.is_empty());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Method/function failed.");
		EXPECT_EQ(capture.last().message, std::string("Invalid NodePath '") + input + "'.");
	}
}

TEST(NodePath, EmptyPathAnswersEveryQuery) {
	ErrorCapture capture;
	const NodePath empty;
	EXPECT_EQ(empty.hash(), 0u);
	EXPECT_EQ(empty, NodePath(""));
	EXPECT_NE(empty, NodePath("/"));
	EXPECT_TRUE(empty.get_as_property_path().is_empty());
	EXPECT_TRUE(empty.collapsed().is_empty());
	EXPECT_TRUE(empty.slice(0).is_empty());
	// The queries so far have a natural answer for an empty path and stay silent. The three below
	// need the record, which an empty path does not have, so each reports once and returns an
	// empty name.
	EXPECT_EQ(capture.count(), 0u);

	EXPECT_TRUE(empty.get_name(0).is_empty());
	EXPECT_TRUE(empty.get_concatenated_names().is_empty());
	EXPECT_TRUE(empty.get_concatenated_subnames().is_empty());
	ASSERT_EQ(capture.count(), 3u);
	for (const CapturedReport &report : capture.reports()) {
		EXPECT_EQ(report.error, "Parameter \"data\" is null.");
	}
}

TEST(NodePath, NameIndexOutOfRange) {
	const NodePath path("a/b:c");
	EXPECT_EQ(path.get_name(1), StringName("b"));
	EXPECT_EQ(path.get_subname(0), StringName("c"));

	ErrorCapture capture;
	// A negative index is an error here and does not count from the end, as it does in slice.
	EXPECT_TRUE(path.get_name(-1).is_empty());
	// The messages name the parameter and the record's fields, so these checks depend on those
	// names as well as on the bounds.
	EXPECT_EQ(capture.last().error, "Index p_idx = -1 is out of bounds (data->path.size() = 2).");
	EXPECT_TRUE(path.get_name(2).is_empty());
	EXPECT_EQ(capture.last().error, "Index p_idx = 2 is out of bounds (data->path.size() = 2).");
	EXPECT_TRUE(path.get_subname(1).is_empty());
	EXPECT_EQ(capture.last().error, "Index p_idx = 1 is out of bounds (data->subpath.size() = 1).");
}

TEST(NodePath, EqualityAndHash) {
	const NodePath a("a/b:c"), same("a/b:c");
	EXPECT_EQ(a, same);
	EXPECT_EQ(a.hash(), same.hash());
	// Names and sub-names are folded together with XOR. Paths that differ only in order or in
	// where the colon stands can therefore share a hash, and equality has to tell them apart.
	EXPECT_EQ(a.hash(), StringName("a").hash() ^ StringName("b").hash() ^ StringName("c").hash());

	// The hash ignores order; equality does not.
	const NodePath ab("a/b"), ba("b/a");
	EXPECT_EQ(ab.hash(), ba.hash());
	EXPECT_NE(ab, ba);

	// An absolute twin differs, and its hash only in the lowest bit.
	const NodePath absolute("/a/b");
	EXPECT_NE(ab, absolute);
	EXPECT_EQ(ab.hash() ^ absolute.hash(), 1u);

	// Names against sub-names of the same text are different paths.
	EXPECT_NE(NodePath("a"), NodePath(":a"));
	EXPECT_NE(NodePath("a:b"), NodePath("a:c"));
	// The checks with EXPECT_NE only see != return true; this one covers false.
	EXPECT_FALSE(NodePath("a:b") != NodePath("a:b"));
}

TEST(NodePath, CopiesShareOneRecord) {
	const int64_t before = Memory::get_alloc_count();
	{
		NodePath original("a/b:c");
		// Taken once the record exists, so that the comparison below measures the copies alone.
		const int64_t with_one = Memory::get_alloc_count();
		NodePath copy(original);
		NodePath assigned;
		assigned = original;
		// Self-assignment must keep hold of the record; otherwise the comparison with copy below
		// would fail.
		assigned = assigned;
		EXPECT_EQ(Memory::get_alloc_count(), with_one);
		// Gives up this handle only. The record lives on for the other two, so copy can still be
		// read.
		original.release_data();
		EXPECT_TRUE(original.is_empty());
		EXPECT_EQ(text(copy), "a/b:c");
		EXPECT_EQ(copy, assigned);
	}
	// All handles have left the inner block by now, so a record that was never freed would show as
	// a higher count.
	EXPECT_EQ(Memory::get_alloc_count(), before);
}

TEST(NodePath, ConstructedFromNameLists) {
	Vector<StringName> names;
	names.push_back(StringName("x"));
	Vector<StringName> subnames;
	subnames.push_back(StringName("y"));
	const Vector<StringName> none;
	// Covers the constructors with and without sub-names. Empty lists give an empty path only when
	// the path is not absolute; with the flag set they give "/".
	const struct {
		NodePath path;
		bool empty;
		bool absolute;
		int32_t name_count;
		int32_t subname_count;
	} cases[] = {
		{ NodePath(none, none, false), true, false, 0, 0 },
		{ NodePath(none, none, true), false, true, 0, 0 },
		{ NodePath(none, subnames, false), false, false, 0, 1 },
		{ NodePath(names, subnames, true), false, true, 1, 1 },
		{ NodePath(none, false), true, false, 0, 0 },
		{ NodePath(none, true), false, true, 0, 0 },
		{ NodePath(names, false), false, false, 1, 0 },
	};
	for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
		SCOPED_TRACE(i);
		EXPECT_EQ(cases[i].path.is_empty(), cases[i].empty);
		EXPECT_EQ(cases[i].path.is_absolute(), cases[i].absolute);
		EXPECT_EQ(cases[i].path.get_name_count(), cases[i].name_count);
		EXPECT_EQ(cases[i].path.get_subname_count(), cases[i].subname_count);
	}
	EXPECT_EQ(text(NodePath(none, true)), "/");
	// A path built from lists must equal the one parsed from the matching text.
	EXPECT_EQ(NodePath(names, subnames, true), NodePath("/x:y"));
	EXPECT_EQ(NodePath(names, false), NodePath("x"));
	EXPECT_EQ(NodePath(none, subnames, false), NodePath(":y"));
}

TEST(NodePath, NameListsAreSharedNotCopied) {
	Vector<StringName> names;
	names.push_back(StringName("a"));
	names.push_back(StringName("b"));
	// Counted after the list is filled, so its buffer and names are not charged to the path.
	const int64_t before = Memory::get_alloc_count();
	{
		// One record, and no copy of the names' buffer.
		const NodePath path(names, true);
		EXPECT_EQ(Memory::get_alloc_count(), before + 1);
		// Copying the empty path touches nothing.
		const NodePath empty;
		const NodePath copy(empty);
		EXPECT_TRUE(copy.is_empty());
		EXPECT_EQ(Memory::get_alloc_count(), before + 1);
		EXPECT_EQ(text(path), "/a/b");
	}
	EXPECT_EQ(Memory::get_alloc_count(), before);
}

TEST(NodePath, ConcatenatedNames) {
	const NodePath path("/root/a/b:c:d");
	// The leading slash is not part of the joined names, even though the path is absolute.
	EXPECT_EQ(path.get_concatenated_names(), StringName("root/a/b"));
	EXPECT_EQ(path.get_concatenated_subnames(), StringName("c:d"));
	// Cached: asking again gives the same interned name.
	EXPECT_EQ(path.get_concatenated_names(), StringName("root/a/b"));
	EXPECT_TRUE(NodePath(":x").get_concatenated_names().is_empty());
	EXPECT_TRUE(NodePath("x").get_concatenated_subnames().is_empty());
}

TEST(NodePath, PropertyPath) {
	const NodePath property = NodePath("/root/a:b").get_as_property_path();
	EXPECT_TRUE(property.get_names().is_empty());
	EXPECT_FALSE(property.is_absolute());
	// The names are joined into the first sub-name and the leading slash is lost. The outer
	// parentheses keep the macro from splitting its arguments at the comma inside the braces.
	EXPECT_EQ(texts(property.get_subnames()), (std::vector<std::string>{ "root/a", "b" }));
	EXPECT_EQ(text(property), ":root/a:b");
	// A path without names is its own property path.
	const NodePath only_subnames(":x");
	EXPECT_EQ(only_subnames.get_as_property_path(), only_subnames);
}

TEST(NodePath, RelativePath) {
	// Only "root" is shared. The two names left in the source, "a" and "b", become two "..",
	// followed by the target's remaining name and its sub-names.
	EXPECT_EQ(text(NodePath("/root/a/b").rel_path_to(NodePath("/root/c:x"))), "../../c:x");
	EXPECT_EQ(text(NodePath("/root/a").rel_path_to(NodePath("/root/a"))), ".");
	// The source's sub-names play no part, and a target below the source needs no "..".
	EXPECT_EQ(text(NodePath("/root:p").rel_path_to(NodePath("/root/a/b"))), "a/b");
	EXPECT_FALSE(NodePath("/a").rel_path_to(NodePath("/b")).is_absolute());

	ErrorCapture capture;
	EXPECT_TRUE(NodePath("a").rel_path_to(NodePath("/b")).is_empty());
	EXPECT_EQ(capture.last().error, "Condition \"!is_absolute()\" is true. Returning: NodePath()");
	EXPECT_TRUE(NodePath().rel_path_to(NodePath("/b")).is_empty());
	EXPECT_EQ(capture.last().error, "Condition \"!is_absolute()\" is true. Returning: NodePath()");
	EXPECT_TRUE(NodePath("/a").rel_path_to(NodePath("b")).is_empty());
	EXPECT_EQ(capture.last().error, "Condition \"!p_np.is_absolute()\" is true. Returning: NodePath()");
	// Three calls, three reports: the empty path fails as not absolute and adds no report about
	// its missing record.
	EXPECT_EQ(capture.count(), 3u);
}

TEST(NodePath, Slice) {
	struct SliceCase {
		const char *path;
		int32_t begin;
		int32_t end;
		const char *expected;
	};
	// Indices run through the names and on into the sub-names, with the end left out; negative
	// ones count from the back and values out of range are clamped. In "a/b:c:d", 1 to -1 means 1
	// to 3, which gives "b:c". The leading slash survives only when the slice starts at the
	// beginning.
	const SliceCase cases[] = {
		{ "/a/b:c", 0, INT32_MAX, "/a/b:c" },
		{ "/a/b:c", 1, INT32_MAX, "b:c" },
		{ "a/b:c", -1, INT32_MAX, ":c" },
		{ "a/b:c:d", 1, -1, "b:c" },
		{ "a/b:c:d", 2, 3, ":c" },
		{ "a/b", -100, 100, "a/b" },
		{ "a/b", 1, 1, "" },
	};
	ErrorCapture capture;
	for (const SliceCase &c : cases) {
		SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.begin) + ".." + std::to_string(c.end));
		EXPECT_EQ(text(NodePath(c.path).slice(c.begin, c.end)), c.expected);
	}
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_TRUE(NodePath("/a/b:c").slice(0, INT32_MAX).is_absolute());

	// An inverted range reports once per inverted part and yields nothing there.
	EXPECT_TRUE(NodePath("a/b").slice(2, 1).is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"begin > end\" is true. Returning: result");
	// Resets the count for the next call. There 3 to 0 is inverted both in the single name and in
	// the two sub-names, hence two reports; "a/b" has no sub-names and gave one.
	capture.clear();
	EXPECT_TRUE(NodePath("a:b:c").slice(3, 0).is_empty());
	EXPECT_EQ(capture.count(), 2u);
}

TEST(NodePath, CollapsedLeavesTheOriginalAlone) {
	const struct {
		const char *path;
		const char *expected;
	} cases[] = {
		{ "a/./b", "a/b" },
		{ "a/..", "." },
		{ "a/b/../..", "." },
		{ ".", "." },
		{ "../a", "../a" },
		{ "./..", ".." },
		{ "/a/..", "/." },
		{ "a/../b/./c:x", "b/c:x" },
		{ "../../a/..", "../.." },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.path);
		const NodePath original(c.path);
		const NodePath copy = original;
		const NodePath collapsed = original.collapsed();
		EXPECT_EQ(text(collapsed), c.expected);
		// A hash carried over from the uncollapsed names would fail here.
		EXPECT_EQ(collapsed.hash(), NodePath(c.expected).hash());
		// The original and its copy share a record, so collapsing in place would alter both texts.
		EXPECT_EQ(text(original), c.path);
		EXPECT_EQ(text(copy), c.path);
	}
}

TEST(NodePath, PrependDotChangesEveryCopy) {
	NodePath path("a/b:c");
	const NodePath copy = path;
	const uint32_t old_hash = path.hash();
	// Asks for the joined names before the change, so that a stale cached value would be noticed
	// afterwards.
	EXPECT_EQ(path.get_concatenated_names(), StringName("a/b"));
	path.prepend_dot();
	EXPECT_EQ(text(copy), "./a/b:c");
	EXPECT_EQ(copy.get_concatenated_names(), StringName("./a/b"));
	// The stored hash has to follow the change, and with XOR that means mixing in the hash of the
	// new name.
	EXPECT_EQ(copy.hash(), old_hash ^ StringName(".").hash());
	path.prepend_dot(); // Already there.
	EXPECT_EQ(text(copy), "./a/b:c");

	NodePath no_names(":x");
	// Without names there is nothing to put a dot before, so the path stays as it is.
	no_names.prepend_dot();
	EXPECT_EQ(text(no_names), ":x");
}

TEST(NodePath, CopiesOnManyThreads) {
	// Threads take and drop handles of one record at once; the counts must come out even.
	const int64_t before = Memory::get_alloc_count();
	{
		NodePath shared("x/y:z");
		std::atomic<bool> go(false);
		std::vector<std::thread> threads;
		for (int t = 0; t < 4; t++) {
			threads.emplace_back([&shared, &go]() {
				// Each thread spins until the flag is set, so that all four copy at the same time
				// instead of one after another.
				while (!go.load()) {
				}
				for (int i = 0; i < 2000; i++) {
					NodePath copy(shared);
					EXPECT_EQ(copy.get_name_count(), 2);
				}
			});
		}
		go.store(true);
		for (std::thread &thread : threads) {
			// The threads hold references to shared and go, so they must finish before the block
			// ends and destroys both.
			thread.join();
		}
	}
	EXPECT_EQ(Memory::get_alloc_count(), before);
}
