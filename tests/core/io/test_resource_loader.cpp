// Tests of the format loader base and the synchronous side of ResourceLoader: the registry,
// loads with their cache modes, type hints and failures, local paths, the queries, nested
// overrides, and the three remaps.

#include "core/io/resource_loader.h"

#include "core/io/resource_uid.h"
#include "tests/core/io/resource_loader_test_helpers.h"
#include "tests/test_host/error_capture.h"

using namespace resource_loader_test;

namespace {

// A loader that only lists extensions, to see the base class's defaults.
class ExtensionOnlyLoader : public ResourceFormatLoader {
	VXCLASS(ExtensionOnlyLoader, ResourceFormatLoader);

public:
	// The extension is listed in upper case while the paths below use lower and mixed case, so a
	// match needs both sides compared without regard to case.
	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back("PNG"); }
	bool handles_type(const String &p_type) const override { return p_type == "Texture"; }
};

} // namespace

// recognize_path is inherited unchanged, so every answer here is built by the base class from the
// two overrides above.
TEST(ResourceFormatLoader, RecognizesByExtensionIgnoringCaseAndType) {
	Ref<ExtensionOnlyLoader> png;
	png.instantiate();
	struct Case {
		const char *path;
		const char *type;
		bool recognized;
	};
	// Only the text after the last dot of the file name counts: "a.png.import" has the extension
	// "import", and in "dir.png/file" the dot belongs to the directory.
	const Case cases[] = {
		{ "res://a.png", "", true },
		{ "res://a.PnG", "", true },
		{ "res://a.png", "Texture", true },
		{ "res://a.png", "Mesh", false }, // A type it does not handle finds no extension.
		{ "res://a.png.import", "", false },
		{ "res://dir.png/file", "", false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(png->recognize_path(c.path, c.type), c.recognized) << c.path << " " << c.type;
	}
}

// The base class is used directly, with no override and no script, so each answer is the one a
// loader inherits for an operation it leaves out.
TEST(ResourceFormatLoader, DefaultsAnswerQuietlyExceptLoad) {
	Ref<ResourceFormatLoader> base;
	base.instantiate();
	HashSet<StringName> classes;
	base->get_classes_used("res://nothing.res", &classes);
	EXPECT_TRUE(classes.is_empty());
	EXPECT_EQ(base->get_resource_type("res://nothing.res"), "");
	EXPECT_EQ(base->get_resource_uid("res://nothing.res"), ResourceUID::INVALID_ID);
	EXPECT_FALSE(base->has_uid_override());
	EXPECT_EQ(base->rename_dependencies("res://nothing.res", HashMap<String, String>()), OK);

	// The capture starts after the queries above, so the count of 1 below belongs to load alone.
	ErrorCapture capture;
	// The preset is not a value load would plausibly write, so finding it again at the end shows
	// that r_error was left untouched.
	Error err = ERR_BUG;
	EXPECT_TRUE(base->load("res://nothing.res", "", &err).is_null());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "ResourceFormatLoader::load");
	EXPECT_EQ(capture.last().message, "Failed to load resource 'res://nothing.res'. ResourceFormatLoader::load was not implemented for this resource type.");
	EXPECT_EQ(err, ERR_BUG); // Left as it was.
}

TEST(ResourceFormatLoader, ClassRegistersTheFiveCacheModes) {
	// The lookups below read ClassDB, so the class has to be registered before them.
	ClassDB::register_class<ResourceFormatLoader>();
	EXPECT_EQ(ClassDB::get_parent_class("ResourceFormatLoader"), "RefCounted");
	List<String> constants;
	ClassDB::get_integer_constant_list("ResourceFormatLoader", &constants, true);
	EXPECT_EQ(constants.size(), 5);
	// A lookup of an unknown name would also return a number, so valid starts false and the lookup
	// itself has to turn it true.
	bool valid = false;
	EXPECT_EQ(ClassDB::get_integer_constant("ResourceFormatLoader", "CACHE_MODE_REPLACE_DEEP", &valid), 4);
	EXPECT_TRUE(valid);
}

TEST_F(ResourceLoaderTest, RegistryKeepsTrialOrderAndRefusesMisuse) {
	Ref<TestFormatLoader> front;
	front.instantiate();
	// The fixture's own loader is already registered, so adding at the front has to shift it from
	// index 0 to index 1. The order matters because loads try the loaders from index 0 upwards.
	ResourceLoader::add_resource_format_loader(front, true);
	EXPECT_EQ(ResourceLoaderTestAccess::loader_at(0), front);
	EXPECT_EQ(ResourceLoaderTestAccess::loader_at(1), loader);

	ErrorCapture capture;
	ResourceLoader::add_resource_format_loader(Ref<ResourceFormatLoader>());
	EXPECT_EQ(capture.last().error, "Condition \"p_format_loader.is_null()\" is true.");
	Ref<TestFormatLoader> stranger;
	stranger.instantiate();
	// The stranger was never added, so the search runs off the end of the registry and the removal
	// is refused.
	ResourceLoader::remove_resource_format_loader(stranger);
	EXPECT_EQ(capture.last().error, "Condition \"i >= loader_count\" is true.");

	// The same loader is added again and again. The registry does not look for duplicates here, so
	// each call raises the count by one until the table is full; a refusal of duplicates would
	// make this loop endless.
	while (ResourceLoader::get_loader_count() < ResourceLoader::MAX_LOADERS) {
		ResourceLoader::add_resource_format_loader(stranger);
	}
	// The capture is emptied so that last() can only come from the one add that exceeds the limit.
	capture.clear();
	ResourceLoader::add_resource_format_loader(stranger);
	EXPECT_EQ(capture.last().error, "Condition \"loader_count >= MAX_LOADERS\" is true.");
	EXPECT_EQ(ResourceLoader::get_loader_count(), ResourceLoader::MAX_LOADERS);

	// Loads read the registry without a lock: other threads may not change it.
	std::thread other([&] { ResourceLoader::remove_resource_format_loader(front); });
	// The join comes before the checks, so the other thread has reported its error and ended by
	// the time last() and the registry are read.
	other.join();
	EXPECT_EQ(capture.last().message, "Resource format loaders can only be removed on the main thread.");
	EXPECT_EQ(ResourceLoaderTestAccess::loader_at(0), front);
}

// Two loaders recognize the same path. The one in front begins the load but yields nothing, and
// the load must then pass to the next one without reporting a failure to the caller.
TEST_F(ResourceLoaderTest, LoadsThroughTheFirstLoaderThatGivesAResource) {
	write("a.testres", "value 5\n");
	Ref<TestFormatLoader> quitter;
	quitter.instantiate();
	quitter->name = "quitter";
	quitter->give_up = true;
	ResourceLoader::add_resource_format_loader(quitter, true);

	Error err = ERR_BUG;
	Ref<Resource> res = ResourceLoader::load("a.testres", "", ResourceFormatLoader::CACHE_MODE_REUSE, &err);
	ASSERT_TRUE(res.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(int64_t(res->get("value")), 5);
	EXPECT_EQ(res->get_path(), "res://a.testres");
	EXPECT_TRUE(ResourceCache::has("res://a.testres"));
	const std::vector<std::string> log = load_log().get();
	// The size is asserted before log[0] and log[1] are read. It is a lower bound because further
	// entries, such as the end of the load, may follow.
	ASSERT_GE(log.size(), 2u);
	EXPECT_EQ(log[0], "quitter:begin:res://a.testres");
	EXPECT_EQ(log[1], "first:begin:res://a.testres");
}

TEST_F(ResourceLoaderTest, FailuresSayWhyAndKeepTheLoadersCode) {
	// The file exists, but its text makes the loader fail with code 7, which is
	// ERR_FILE_NOT_FOUND. The caller must receive that code and not a general one.
	write("broken.testres", "fail 7\n");
	ErrorCapture capture;
	Error err = OK;
	EXPECT_TRUE(ResourceLoader::load("res://broken.testres", "", ResourceFormatLoader::CACHE_MODE_REUSE, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
	EXPECT_EQ(capture.last().function, "ResourceLoader::_load");
	EXPECT_EQ(capture.last().message, "Failed loading resource: res://broken.testres. Make sure resources have been imported by opening the project in the editor at least once.");

	// A type no loader handles: nothing recognizes the path.
	write("a.testres", "value 1\n");
	EXPECT_TRUE(ResourceLoader::load("res://a.testres", "Texture", ResourceFormatLoader::CACHE_MODE_REUSE, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(capture.last().message, "No loader found for resource: res://a.testres (expected type: Texture)");
	// The same file loads with a type the loader does handle, so the refusal above came from the
	// type hint and not from the file.
	EXPECT_TRUE(ResourceLoader::load("res://a.testres", "TestLeafResource", ResourceFormatLoader::CACHE_MODE_REUSE, &err).is_valid());

	EXPECT_TRUE(ResourceLoader::load("res://a.other", "", ResourceFormatLoader::CACHE_MODE_REUSE, &err).is_null());
	// This file was never written, yet the code is ERR_FILE_UNRECOGNIZED: with no loader for the
	// extension, the load ends before a missing file could matter.
	EXPECT_EQ(err, ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(capture.last().message, "No loader found for resource: res://a.other (expected type: )");
}

TEST_F(ResourceLoaderTest, CacheModesDecideSharingAndFiling) {
	write("a.testres", "value 1\n");
	// This reference is held to the end of the test, because each mode is judged by whether it
	// gives back this very object.
	Ref<Resource> first = ResourceLoader::load("res://a.testres");
	ASSERT_TRUE(first.is_valid());
	// The file changes while the resource stays cached, so the value tells where a result came
	// from: 1 is the cached object, 2 a fresh read.
	write("a.testres", "value 2\n");

	EXPECT_EQ(ResourceLoader::load("res://a.testres"), first); // CACHE_MODE_REUSE
	EXPECT_EQ(int64_t(first->get("value")), 1);

	// The file names no dependency, so the plain and the deep variant must behave alike here.
	for (ResourceFormatLoader::CacheMode mode : { ResourceFormatLoader::CACHE_MODE_IGNORE, ResourceFormatLoader::CACHE_MODE_IGNORE_DEEP }) {
		Ref<Resource> fresh = ResourceLoader::load("res://a.testres", "", mode);
		ASSERT_TRUE(fresh.is_valid());
		EXPECT_NE(fresh, first);
		EXPECT_EQ(int64_t(fresh->get("value")), 2);
		EXPECT_EQ(fresh->get_path(), "res://a.testres"); // The path, but not the cache entry.
		// The fresh resource must not take over the entry, or later loads that reuse the cache
		// would stop sharing the first object.
		EXPECT_EQ(ResourceCache::get_ref("res://a.testres"), first);
	}

	write("a.testres", "value 3\n");
	// Replacing keeps the object and renews its contents: the pointer equals first, and the value
	// goes from 1 to 3.
	Ref<Resource> replaced = ResourceLoader::load("res://a.testres", "", ResourceFormatLoader::CACHE_MODE_REPLACE);
	EXPECT_EQ(replaced, first); // Existing holders see the reloaded data.
	EXPECT_EQ(int64_t(first->get("value")), 3);
	// A new value is written again so that the deep mode cannot pass on the data left by the plain
	// one.
	write("a.testres", "value 4\n");
	EXPECT_EQ(ResourceLoader::load("res://a.testres", "", ResourceFormatLoader::CACHE_MODE_REPLACE_DEEP), first);
	EXPECT_EQ(int64_t(first->get("value")), 4);
}

// A dependency is loaded while its owner's load is still running, so the end of the leaf is logged
// before the end of the user. The second half turns that nesting into a cycle.
TEST_F(ResourceLoaderTest, DependenciesLoadFirstAndCyclesAreRefused) {
	write("user.testres", "class TestHolderResource\ndep res://leaf.testres\n");
	write("leaf.testres", "value 9\n");
	Ref<Resource> user = ResourceLoader::load("res://user.testres");
	ASSERT_TRUE(user.is_valid());
	const Array items = user->get("items");
	ASSERT_EQ(items.size(), 1);
	// The object pointers are compared, so the holder must contain the cached leaf itself and not
	// an equal copy.
	EXPECT_EQ(items[0].get_live_object(), ResourceCache::get_ref("res://leaf.testres").ptr());
	EXPECT_LT(load_log().index_of("first:end:res://leaf.testres"), load_log().index_of("first:end:res://user.testres"));

	// a needs b needs a: the inner load of a is refused, not waited for.
	write("a.testres", "dep res://b.testres\n");
	write("b.testres", "dep res://a.testres\n");
	ErrorCapture capture;
	// The outer load still succeeds: b goes without its dependency on a and finishes, and then a
	// finishes with b.
	EXPECT_TRUE(ResourceLoader::load("res://a.testres").is_valid());
	// The log stores the result of a dependency as a number after its path, so the expected entry
	// is built from the value of ERR_BUSY.
	EXPECT_GE(load_log().index_of("dep:res://a.testres:" + std::to_string(int(ERR_BUSY))), 0);
}

TEST_F(ResourceLoaderTest, LocalPathsAndQueries) {
	ResourceUID uids;
	uids.add_id(34, "res://by_id.testres");
	struct Case {
		const char *path;
		const char *local;
	};
	const Case cases[] = {
		{ "a/b.tres", "res://a/b.tres" },
		{ "a/../b.tres", "res://b.tres" },
		{ "uid://ba", "res://by_id.testres" },
		{ "res://c.tres", "res://c.tres" },
		{ "/abs/d.tres", "/abs/d.tres" }, // Stays until the project settings localize it.
	};
	for (const Case &c : cases) {
		EXPECT_EQ(ResourceLoader::_resolve_local_path(c.path), c.local) << c.path;
	}

	// The file is written only now, as resolving the paths above needs just their text and the id
	// table. The queries from here on look at files.
	write("by_id.testres", "class TestHolderResource\ndep res://x.testres\n");
	EXPECT_TRUE(ResourceLoader::exists("uid://ba"));
	EXPECT_FALSE(ResourceLoader::exists("res://missing.testres"));
	// The type is taken from the "class" line of the file, which is reached through the id. In the
	// next check no loader knows the extension, and the answer is an empty string.
	EXPECT_EQ(ResourceLoader::get_resource_type("uid://ba"), "TestHolderResource");
	EXPECT_EQ(ResourceLoader::get_resource_type("res://missing.other"), "");

	// Every recognizing loader adds its dependencies.
	Ref<TestFormatLoader> second;
	// This is a second loader of the same class that recognizes the same files; its name is what
	// tells its answers apart.
	second.instantiate();
	second->name = "second";
	ResourceLoader::add_resource_format_loader(second);
	List<String> deps;
	ResourceLoader::get_dependencies("res://by_id.testres", &deps);
	// Both loaders report the same dependency and the answers are not merged, so there are two
	// entries, in registry order.
	ASSERT_EQ(deps.size(), 2);
	EXPECT_EQ(deps.front()->get(), "first:res://x.testres");
	EXPECT_EQ(deps.back()->get(), "second:res://x.testres");

	List<String> extensions;
	ResourceLoader::get_recognized_extensions_for_type("TestLeafResource", &extensions);
	EXPECT_EQ(extensions.size(), 2); // Duplicates stay.

	// A cached resource exists whatever the files say.
	Ref<Resource> held = memnew(TestLeafResource);
	// Setting the path files the resource in the cache. No file of that name is ever written, so
	// only the cache can make it exist.
	held->set_path("res://only_in_cache.testres");
	EXPECT_TRUE(ResourceLoader::exists("res://only_in_cache.testres"));

	// The id of a resource comes from its ".uid" file, and ResourceUID asks the loader.
	write("by_id.testres.uid", "uid://ba\n");
	EXPECT_EQ(ResourceLoader::get_resource_uid("res://by_id.testres"), 34);
	EXPECT_EQ(ResourceUID::path_to_uid("res://by_id.testres"), "uid://ba");
	// No ".uid" file was written for this path, so no id is found and the path comes back
	// unchanged.
	EXPECT_EQ(ResourceUID::path_to_uid("res://x.testres"), "res://x.testres");
}

TEST_F(ResourceLoaderTest, ListsWhatTheLoadersRecognize) {
	// Five entries give three names. "b.testres" and its ".import" file count once, "c.testres" is
	// known only from its ".remap" file, "notes.txt" has no loader, and the subdirectory is named
	// with a slash but not entered.
	write("dir/b.testres", "");
	write("dir/b.testres.import", "");
	write("dir/c.testres.remap", "");
	write("dir/notes.txt", "");
	write("dir/sub/x.testres", "");
	const PackedStringArray listed = ResourceLoader::list_directory("res://dir");
	ASSERT_EQ(listed.size(), 3);
	EXPECT_EQ(listed[0], "b.testres");
	EXPECT_EQ(listed[1], "c.testres");
	EXPECT_EQ(listed[2], "sub/");
	// A directory that does not exist gives an empty list.
	EXPECT_TRUE(ResourceLoader::list_directory("res://nowhere").is_empty());
}

TEST_F(ResourceLoaderTest, RefOverridesLiveOnlyInsideLoads) {
	ErrorCapture capture;
	// No load is running on this thread, so its nesting depth is 0 and there is no outer load
	// whose override could be used.
	EXPECT_TRUE(ResourceLoader::ensure_resource_ref_override_for_outer_load("res://x.testres", "TestLeafResource").is_null());
	EXPECT_EQ(capture.last().error, "Condition \"load_nesting == 0\" is true. Returning: Ref<Resource>()");
}

// --- Remaps ---------------------------------------------------------------------------------

namespace {
String test_locale_de_de() {
	return "de_DE";
}
// This is a locale name that the remap code rejects as invalid, for the last step of the
// translation test.
String test_locale_bad() {
	return "d";
}
Array make_array(std::initializer_list<Variant> p_values) {
	Array array;
	for (const Variant &value : p_values) {
		array.push_back(value);
	}
	return array;
}
// Scores a pair of locales: "de_DE" with "de_DE" gives 10, "de_DE" with "de" gives 5 because the
// part before "_" is the same, and "de_DE" with "fr" gives 0.
int32_t test_compare_locales(const String &p_a, const String &p_b) {
	if (p_a == p_b) {
		return 10;
	}
	return p_a.get_slice("_", 0) == p_b.get_slice("_", 0) ? 5 : 0;
}
} // namespace

TEST_F(ResourceLoaderTest, PathRemapTableComesFromTheSettings) {
	// The setting is a flat list read in pairs of source and target: a goes to b, then a goes to
	// c.
	TestSettings::values()["path_remap/remapped_paths"] = PackedStringArray({ "res://a.testres", "res://b.testres", "res://a.testres", "res://c.testres" });
	ResourceLoader::load_path_remaps();
	EXPECT_EQ(ResourceLoader::remap_path("res://a.testres"), "res://c.testres"); // The later pair wins.

	// The table is emptied first; otherwise the entry from a to c could still answer for a in the
	// check below.
	ResourceLoader::clear_remapped_paths();
	TestSettings::values()["path_remap/remapped_paths"] = PackedStringArray({ "res://a.testres", "res://b.testres", "res://x" });
	ErrorCapture capture;
	ResourceLoader::load_path_remaps();
	EXPECT_EQ(capture.last().error, "Condition \"rc & 1\" is true.");
	EXPECT_EQ(capture.last().function, "ResourceLoader::load_path_remaps");
	// Three entries are an odd count, so the whole list is refused and even the complete pair from
	// a to b is not applied.
	EXPECT_EQ(ResourceLoader::remap_path("res://a.testres"), "res://a.testres");

	// The loader reads the remapped file and files it under the path asked for.
	ResourceLoader::clear_remapped_paths();
	TestSettings::values()["path_remap/remapped_paths"] = PackedStringArray({ "res://a.testres", "res://b.testres" });
	ResourceLoader::load_path_remaps();
	// Only the target file is written, so the value 12 can come from nowhere but the remapped
	// file.
	write("b.testres", "value 12\n");
	Ref<Resource> res = ResourceLoader::load("res://a.testres");
	ASSERT_TRUE(res.is_valid());
	EXPECT_EQ(int64_t(res->get("value")), 12);
	EXPECT_EQ(res->get_path(), "res://a.testres");
	// The log entry names the file that is read, then "<" and the path that was asked for.
	EXPECT_EQ(load_log().get()[0], "first:begin:res://b.testres<res://a.testres");
}

TEST_F(ResourceLoaderTest, RemapFilesNameTheRealFile) {
	struct Case {
		const char *text;
		const char *result;
	};
	// The path counts only if it is the first assignment and stands under "[remap]" or under no
	// section at all. In the other rows the original path is returned.
	const Case cases[] = {
		{ "[remap]\n\npath=\"res://real.testres\"\n", "res://real.testres" },
		{ "path=\"res://real.testres\"\n", "res://real.testres" },
		{ "[remap]\nother=1\npath=\"res://real.testres\"\n", "res://a.testres" },
		{ "[other]\npath=\"res://real.testres\"\n", "res://a.testres" },
		{ "", "res://a.testres" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(ResourceLoader::_remap_from_text("res://a.testres", c.text), c.result) << c.text;
	}
	ErrorCapture capture;
	// An assignment without a value is a parse error. It is reported once, and the path stays as
	// it was.
	EXPECT_EQ(ResourceLoader::_remap_from_text("res://a.testres", "[remap]\npath=\n"), "res://a.testres");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "ResourceLoader::_path_remap");
	// A search for the prefix at position 0 only is a "starts with" test, which leaves the line
	// number and reason after it open.
	EXPECT_EQ(capture.last().error.rfind("Parse error: res://a.testres.remap:", 0), 0u) << capture.last().error;

	// Through the file, also for a "uid://" path without a table entry.
	ResourceUID uids;
	uids.add_id(34, "res://a.testres");
	write("a.testres.remap", "[remap]\n\npath=\"res://real.testres\"\n");
	EXPECT_EQ(ResourceLoader::remap_path("res://a.testres"), "res://real.testres");
	// The id is first turned into its path, and then the ".remap" file beside that path is read.
	EXPECT_EQ(ResourceLoader::remap_path("uid://ba"), "res://real.testres");
}

TEST_F(ResourceLoaderTest, TranslationRemapsPickTheBestLocale) {
	// The two candidates hold different values, so a later load shows which of them was picked.
	write("a_de.testres", "value 1\n");
	write("a_de_de.testres", "value 2\n");
	Dictionary remaps;
	remaps["res://a.testres"] = make_array({ "res://a_de.testres:de", "no colon here", "res://a_de_de.testres: de_DE " });
	remaps["res://b.testres"] = make_array({ "res://b_fr.testres:fr" });
	remaps["res://c.testres"] = make_array({ "res://c_de.testres:de" });
	TestSettings::values()["internationalization/locale/translation_remaps"] = remaps;
	ResourceLoader::load_locale_remaps();

	// Without a translation server no translation remap applies.
	bool translated = true;
	EXPECT_EQ(ResourceLoader::_path_remap("res://a.testres", &translated), "res://a.testres");
	EXPECT_FALSE(translated);

	ResourceLoader::set_locale_functions(&test_locale_de_de, &test_compare_locales);
	// For "de_DE" the first entry scores 5 and the last one 10, so the exact match wins although
	// it comes later.
	EXPECT_EQ(ResourceLoader::_path_remap("res://a.testres", &translated), "res://a_de_de.testres");
	EXPECT_TRUE(translated);
	ErrorCapture capture;
	// No entry matches (score 0): the path stays, is still flagged, and must exist.
	EXPECT_EQ(ResourceLoader::_path_remap("res://b.testres", &translated), "res://b.testres");
	EXPECT_TRUE(translated);
	// The file b.testres was never written, and as no entry was chosen, the missing path and the
	// fallback are the same.
	EXPECT_EQ(capture.last().error, "Translation remap 'res://b.testres' does not exist. Falling back to 'res://b.testres'.");

	// The "de" entry scores 5 and is chosen, but its file is missing, so the original path is used
	// and the error names both.
	EXPECT_EQ(ResourceLoader::_path_remap("res://c.testres"), "res://c.testres");
	EXPECT_EQ(capture.last().error, "Translation remap 'res://c_de.testres' does not exist. Falling back to 'res://c.testres'.");
	// An ".import" file beside the target is enough for it to count as existing; c_de.testres
	// itself is still absent.
	write("c_de.testres.import", "");
	EXPECT_EQ(ResourceLoader::_path_remap("res://c.testres"), "res://c_de.testres");

	// A resource loaded through a translation remap is listed for reloads.
	Ref<Resource> res = ResourceLoader::load("res://a.testres");
	ASSERT_TRUE(res.is_valid());
	EXPECT_EQ(int64_t(res->get("value")), 2);
	write("a_de_de.testres", "value 3\n");
	// The reload works on the object already held: the value of res goes from 2 to 3 without a new
	// load call.
	ResourceLoader::reload_locale_remapped();
	EXPECT_EQ(int64_t(res->get("value")), 3);

	ResourceLoader::set_locale_functions(&test_locale_bad, &test_compare_locales);
	capture.clear();
	// With an invalid locale no entry is compared, and the path is returned as given after the
	// error.
	EXPECT_EQ(ResourceLoader::_path_remap("res://a.testres"), "res://a.testres");
	EXPECT_EQ(capture.last().message, "Could not remap path 'res://a.testres' for translation as configured locale 'd' is invalid.");
}
