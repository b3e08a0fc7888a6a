// ResourceSaver's table and save walk, and ResourceFormatSaver's defaults.

#include "core/io/resource_saver.h"

#include "tests/core/io/resource_saver_test_helpers.h"
#include "tests/core/io/resource_test_helpers.h"
#include "tests/test_host/error_capture.h"

using namespace resource_saver_test;

namespace {

TEST_F(ResourceSaverTest, TableKeepsOrderAndHoldsAtMost64Savers) {
	add_saver("b");
	add_saver("c");
	// The second argument puts the saver at the front. Since added keeps the order of adding, "a"
	// is added[2] but takes index 0, and "b" and "c" move to 1 and 2.
	add_saver("a", true);
	ASSERT_EQ(ResourceSaver::get_saver_count(), 3);
	EXPECT_EQ(ResourceSaver::get_saver(0).ptr(), added[2].ptr());
	EXPECT_EQ(ResourceSaver::get_saver(1).ptr(), added[0].ptr());
	EXPECT_EQ(ResourceSaver::get_saver(2).ptr(), added[1].ptr());

	// A front saver is tried before all that were added earlier.
	EXPECT_EQ(ResourceSaver::save(make_resource<Resource>(), "res://x.res"), OK);
	// The first successful save ends the walk, so "b" and "c" are not even asked. A save entry
	// holds the saver's name, the path and the flags.
	EXPECT_EQ(log, (std::vector<std::string>{ "a:recognize", "a:save res://x.res 0" }));

	// Three savers are already in the table, so 61 fillers bring it to exactly 64 and the next one
	// is refused.
	for (int32_t i = 3; i < ResourceSaver::MAX_SAVERS; i++) {
		add_saver("filler");
	}
	EXPECT_EQ(ResourceSaver::get_saver_count(), 64);
	ErrorCapture capture;
	add_saver("one too many");
	EXPECT_EQ(ResourceSaver::get_saver_count(), 64);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_NE(capture.last().error.find("saver_count >= MAX_SAVERS"), std::string::npos);

	// Removing closes the gap; a saver that is not in the table is refused.
	ResourceSaver::remove_resource_format_saver(added[0]);
	EXPECT_EQ(ResourceSaver::get_saver_count(), 63);
	// The order was "a", "b", "c"; with "b" taken out, "c" moves from index 2 to 1 and the order
	// of the rest is kept.
	EXPECT_EQ(ResourceSaver::get_saver(1).ptr(), added[1].ptr());
	ResourceSaver::remove_resource_format_saver(added[0]);
	// The search for the saver ran to the end of the table without a match, which is the condition
	// reported. The count is still 63 afterwards.
	EXPECT_NE(capture.last().error.find("i >= saver_count"), std::string::npos);
	ResourceSaver::add_resource_format_saver(Ref<ResourceFormatSaver>());
	EXPECT_EQ(capture.last().message, "It's not a reference to a valid ResourceFormatSaver object.");
	EXPECT_EQ(ResourceSaver::get_saver_count(), 63);
}

TEST_F(ResourceSaverTest, SaveFallsBackToTheNextAcceptingSaver) {
	// Each saver stands for one outcome in the walk: "picky" refuses the resource, "text" refuses
	// the path, "failing" accepts both but cannot write, and "last" succeeds.
	Ref<LoggingSaver> picky = add_saver("picky");
	picky->recognizes = false;
	Ref<LoggingSaver> text_only = add_saver("text");
	text_only->extensions = { "tres" };
	Ref<LoggingSaver> failing = add_saver("failing");
	failing->result = ERR_FILE_CANT_WRITE;
	Ref<LoggingSaver> last = add_saver("last");
	const Ref<Resource> resource = make_resource<Resource>();

	EXPECT_EQ(ResourceSaver::save(resource, "res://x.res", ResourceSaver::FLAG_COMPRESS), OK);
	// "text" accepts the resource but has no save entry, because "tres" does not match the path's
	// "res". The error from "failing" is dropped once "last" succeeds. The 32 is FLAG_COMPRESS,
	// handed to each saver unchanged.
	EXPECT_EQ(log, (std::vector<std::string>{ "picky:recognize", "text:recognize", "failing:recognize", "failing:save res://x.res 32", "last:recognize", "last:save res://x.res 32" }));

	// All accepting savers fail: the last one's error.
	last->result = ERR_FILE_NO_PERMISSION;
	EXPECT_EQ(ResourceSaver::save(resource, "res://x.res"), ERR_FILE_NO_PERMISSION);
	// None accepts the path, or none the resource.
	EXPECT_EQ(ResourceSaver::save(resource, "res://x.png"), ERR_FILE_UNRECOGNIZED);
	for (const Ref<LoggingSaver> &saver : added) {
		saver->recognizes = false;
	}
	log.clear();
	EXPECT_EQ(ResourceSaver::save(resource, "res://x.res"), ERR_FILE_UNRECOGNIZED);
	// Four entries for four savers: each was asked about the resource once and none went on to
	// save.
	EXPECT_EQ(log.size(), 4u);
}

TEST_F(ResourceSaverTest, EmptyPathMeansTheResourcesOwnPath) {
	add_saver("only");
	const Ref<Resource> resource = make_resource<Resource>();
	ErrorCapture capture;
	// The resource has no path of its own yet, so nothing is left to fall back on. The error comes
	// before any saver is asked, which the empty log confirms.
	EXPECT_EQ(ResourceSaver::save(resource, ""), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().message, "Can't save resource to empty path. Provide non-empty path or a Resource with non-empty resource_path.");
	EXPECT_TRUE(log.empty());
	EXPECT_EQ(ResourceSaver::save(Ref<Resource>(), "res://x.res"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().message, "Can't save empty resource to path 'res://x.res'.");

	resource->set_path("res://own.res");
	// With the path argument left out, the resource's own path is used and is what the saver
	// receives.
	EXPECT_EQ(ResourceSaver::save(resource), OK);
	EXPECT_EQ(log.back(), "only:save res://own.res 0");
}

TEST_F(ResourceSaverTest, DefaultPathTestComparesTheExtensionInAnyCase) {
	struct Case {
		const char *path;
		std::vector<std::string> extensions;
		bool accepted;
	};
	// The extension is what follows the last dot of the file name. In "dir.res/file" the only dot
	// belongs to the folder, so the extension is empty and "res" does not match. An empty
	// extension is matched only by a saver that lists "", as the two "noext" cases show.
	const Case cases[] = {
		{ "res://a.res", { "tres", "res" }, true },
		{ "res://a.RES", { "res" }, true },
		{ "res://a.tres", { "res" }, false },
		{ "res://noext", { "res" }, false },
		{ "res://noext", { "" }, true },
		{ "res://dir.res/file", { "res" }, false },
		{ "res://dir.x\\file.res", { "res" }, true },
	};
	Ref<LoggingSaver> saver;
	saver.instantiate();
	const Ref<Resource> resource = make_resource<Resource>();
	for (const Case &c : cases) {
		// The saver is asked directly and is not in the table, so only its own path test decides.
		saver->extensions = c.extensions;
		EXPECT_EQ(saver->recognize_path(resource, c.path), c.accepted) << c.path;
	}
}

TEST_F(ResourceSaverTest, ChangePathShowsTheTargetPathOnlyWhileSaving) {
	Ref<LoggingSaver> failing = add_saver("failing");
	failing->result = ERR_FILE_CANT_WRITE;
	Ref<LoggingSaver> last = add_saver("last");
	const Ref<Resource> resource = make_resource<Resource>();
	resource->set_path("res://old.res");

	EXPECT_EQ(ResourceSaver::save(resource, "res://new.res", ResourceSaver::FLAG_CHANGE_PATH), OK);
	// The target path is shown to every saver that is tried, including the second one after the
	// first has failed.
	EXPECT_EQ(text(failing->path_seen), "res://new.res");
	EXPECT_EQ(text(last->path_seen), "res://new.res");
	// The old path is put back after a successful save too, so the flag does not move the resource
	// for good.
	EXPECT_EQ(text(resource->get_path()), "res://old.res");

	// A failed save leaves the resource where it was, not at a file that was never written.
	last->result = ERR_FILE_CANT_WRITE;
	EXPECT_EQ(ResourceSaver::save(resource, "res://new.res", ResourceSaver::FLAG_CHANGE_PATH), ERR_FILE_CANT_WRITE);
	EXPECT_EQ(text(resource->get_path()), "res://old.res");

	// Without the flag the saver sees the path the resource has.
	last->result = OK;
	EXPECT_EQ(ResourceSaver::save(resource, "res://new.res"), OK);
	EXPECT_EQ(text(last->path_seen), "res://old.res");
}

TEST_F(ResourceSaverTest, RecognizedExtensionsComeFromEverySaverInOrder) {
	add_saver("a")->extensions = { "res", "tres" };
	add_saver("b")->extensions = { "res" };
	List<String> extensions;
	ResourceSaver::get_recognized_extensions(make_resource<Resource>(), &extensions);
	std::vector<std::string> got;
	for (const String &e : extensions) {
		got.push_back(text(e));
	}
	// The lists are joined without removing duplicates: "res" appears twice because both savers
	// name it. Callers that need unique extensions have to filter them.
	EXPECT_EQ(got, (std::vector<std::string>{ "res", "tres", "res" }));

	ErrorCapture capture;
	ResourceSaver::get_recognized_extensions(Ref<Resource>(), &extensions);
	EXPECT_EQ(capture.last().message, "It's not a reference to a valid Resource object.");
	// The refused call leaves the list as it was, with the three entries from before.
	EXPECT_EQ(extensions.size(), 3);

	// -1 is the invalid id; these savers supply none, whichever value the second argument has.
	EXPECT_EQ(ResourceSaver::get_resource_id_for_path("res://a.res", true), -1);
	EXPECT_EQ(ResourceSaver::get_resource_id_for_path("", false), -1);
}

TEST_F(ResourceSaverTest, BaseSaverWithoutOverridesAcceptsNothing) {
	Ref<ResourceFormatSaver> bare;
	bare.instantiate();
	const Ref<Resource> resource = make_resource<Resource>();
	EXPECT_FALSE(bare->recognize(resource));
	// The default path test goes through the saver's extensions. The base saver lists none, so no
	// path can match.
	EXPECT_FALSE(bare->recognize_path(resource, "res://a.res"));
	// A save without an implementation has its own error, while set_uid answers that the file is
	// not recognized. Callers that test for one of them must not expect the other.
	EXPECT_EQ(bare->save(resource, "res://a.res", 0), ERR_METHOD_NOT_FOUND);
	EXPECT_EQ(bare->set_uid("res://a.res", 5), ERR_FILE_UNRECOGNIZED);
	List<String> extensions;
	bare->get_recognized_extensions(resource, &extensions);
	EXPECT_TRUE(extensions.is_empty());
}

} // namespace
