// Tests of turning binary resource files into resources (sub-resources, external resources,
// the cache modes, unknown classes, typed containers) and of the format loader's queries
// and dependency renaming.

#include "core/io/resource_format_binary.h"

#include "core/io/compression.h"
#include "core/io/file_access_compressed.h"
#include "core/io/missing_resource.h"
#include "core/io/resource_format_binary_saver.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/variant/array.h"

#include "tests/core/io/resource_binary_test_helpers.h"
#include "tests/core/io/resource_loader_test_helpers.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace resource_binary_test {

// A resource with an Array property typed to int.
class BinaryTypedHolder : public Resource {
	// Stands for a script or engine class whose property accepts one element type, while the file
	// holds a plain array.
	VXCLASS(BinaryTypedHolder, Resource);

protected:
	static void _bind_methods() {
		ClassDB::bind_method("set_numbers", &BinaryTypedHolder::set_numbers);
		ClassDB::bind_method("get_numbers", &BinaryTypedHolder::get_numbers);
		// The property info says ARRAY and no element type, so the type can be found only by
		// looking at the array the object holds.
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::ARRAY, "numbers"), "set_numbers", "get_numbers");
	}

public:
	Array numbers;
	// Does no typing of its own, so the typing the test finds afterwards was settled by the loader
	// before it called the setter.
	void set_numbers(const Array &p_numbers) { numbers = p_numbers; }
	Array get_numbers() const { return numbers; }
	// A new object starts with an empty array typed to int, which is where the loader can learn
	// the element type.
	BinaryTypedHolder() { numbers.set_typed(Variant::INT, StringName(), Variant()); }
};

// Fixture for loading whole files and for the queries and renaming of the format loader. It
// differs from a plain loader fixture in registering the classes that records name, because a
// record's object is created from its class name.
class ResourceBinaryLoaderTest : public resource_loader_test::ResourceLoaderTest {
protected:
	Ref<ResourceFormatLoaderBinary> binary;

	void SetUp() override {
		ResourceLoaderTest::SetUp();
		ClassDB::register_class<ResourceFormatLoaderBinary>();
		ClassDB::register_class<MissingResource>();
		ClassDB::register_class<BinaryTypedHolder>();
		ClassDB::add_resource_base_extension("res", "Resource");
		binary.instantiate();
		ResourceLoader::add_resource_format_loader(binary, true);
	}
	// These settings belong to ResourceLoader as a whole and would carry over into later tests, so
	// they go back to their defaults even when a test changed none of them.
	void TearDown() override {
		ResourceLoader::set_abort_on_missing_resources(true);
		ResourceLoader::set_create_missing_resources_if_class_unavailable(false);
		ResourceLoader::set_dependency_error_notify_func(nullptr);
		ResourceLoaderTest::TearDown();
	}
	void write_bytes(const std::string &p_name, const std::vector<uint8_t> &p_bytes) {
		write(p_name, std::string(p_bytes.begin(), p_bytes.end()));
	}
	std::string read_file(const std::string &p_name) {
		std::ifstream in(resource_loader_test::TestSettings::folder() / p_name, std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}
	// Used mostly to see that renaming leaves no ".depren" file behind.
	bool file_exists(const std::string &p_name) { return std::filesystem::exists(resource_loader_test::TestSettings::folder() / p_name); }
};

// Keeps the order of the list, so comparing the result checks the order of the entries as well as
// their text.
static std::vector<std::string> texts(const List<String> &p_list) {
	std::vector<std::string> out;
	for (const String &item : p_list) {
		out.push_back(text(item));
	}
	return out;
}

static Bytes int_value(int32_t p_value) {
	// The cast keeps the bits of a negative number, so -1 is written as 0xFFFFFFFF and reads back
	// as -1.
	return Bytes().u32(VARIANT_INT).u32(uint32_t(p_value));
}

// "res://main.res": a leaf sub-resource "a" of value 5, and a holder whose "sub" is that leaf,
// whose "always" is the external leaf.testres and whose "items" are both again.
static FileBuilder holder_file() {
	FileBuilder file;
	// The first external gets index 0. Internal references count records separately, so index 0
	// there means the leaf "a".
	file.externals.push_back(External{ "TestLeafResource", "res://leaf.testres" });
	// A record must come before those that refer to it, and the main resource comes last, so the
	// leaf is added first.
	file.records.push_back(Record{ "local://a", "TestLeafResource", { Property{ file.name("value"), int_value(5).data } } });
	Bytes items;
	items.u32(VARIANT_ARRAY).u32(2);
	// The external leaf is element 0 and the internal one element 1; the tests below rely on this
	// order.
	items.u32(VARIANT_OBJECT).u32(OBJECT_EXTERNAL_RESOURCE_INDEX).u32(0);
	items.u32(VARIANT_OBJECT).u32(OBJECT_INTERNAL_RESOURCE).u32(0);
	file.records.push_back(Record{ "res://main.res", "TestHolderResource",
			{ Property{ file.name("sub"), Bytes().u32(VARIANT_OBJECT).u32(OBJECT_INTERNAL_RESOURCE).u32(0).data },
					Property{ file.name("always"), Bytes().u32(VARIANT_OBJECT).u32(OBJECT_EXTERNAL_RESOURCE_INDEX).u32(0).data },
					Property{ file.name("items"), items.data } } });
	return file;
}

// The basic path through the loader: externals are loaded from their own files, records become
// objects in file order, and the last one is returned. Identity is compared by pointer, to show
// that two references to one entry give one object and not two equal ones.
TEST_F(ResourceBinaryLoaderTest, LoadsSubResourcesAndExternalResources) {
	write("leaf.testres", "value 3\n");
	write_bytes("main.res", holder_file().build());
	std::atomic<float> progress{ 0.0f };
	Error err = FAILED;
	Ref<Resource> res = binary->load("res://main.res", "", &err, false, &progress, ResourceFormatLoader::CACHE_MODE_REUSE);
	ASSERT_EQ(err, OK);
	// Progress has to reach exactly 1 when the load ends, whatever steps it took on the way.
	EXPECT_EQ(progress.load(), 1.0f);
	TestHolderResource *holder = Object::cast_to<TestHolderResource>(res.ptr());
	ASSERT_NE(holder, nullptr);
	EXPECT_EQ(text(holder->get_path()), "res://main.res");

	TestLeafResource *sub = Object::cast_to<TestLeafResource>(holder->sub.operator Object *());
	ASSERT_NE(sub, nullptr);
	EXPECT_EQ(sub->value, 5);
	EXPECT_EQ(text(sub->get_path()), "res://main.res::a");
	EXPECT_EQ(text(sub->get_scene_unique_id()), "a");

	ASSERT_EQ(holder->items.size(), 2);
	TestLeafResource *external = Object::cast_to<TestLeafResource>(holder->items[0].operator Object *());
	ASSERT_NE(external, nullptr);
	EXPECT_EQ(external->value, 3);
	EXPECT_EQ(text(external->get_path()), "res://leaf.testres");
	// "sub" and the second item both name record 0, so they must be the same object.
	EXPECT_EQ(holder->items[1].operator Object *(), sub);
	EXPECT_EQ(holder->always.operator Object *(), external);

	// With sub-threads the external resources load on the pool while the records are read.
	Ref<Resource> threaded = binary->load("res://main.res", "", &err, true, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_EQ(err, OK);
	// The value was read from leaf.testres, so the load on the pool had finished before the
	// property was used.
	EXPECT_EQ(int64_t(Object::cast_to<TestLeafResource>(threaded->get("always").operator Object *())->value), 3);
}

// One file is loaded in several modes, with different resources in the cache beforehand. What
// changes is which objects are taken from the cache, which are filled again, and how far the mode
// reaches.
TEST_F(ResourceBinaryLoaderTest, CacheModesReuseReplaceOrIgnoreCachedResources) {
	write("leaf.testres", "value 3\n");
	write_bytes("main.res", holder_file().build());

	// Reuse: a cached sub-resource is taken as it is and its record skipped.
	{
		Ref<TestLeafResource> cached;
		cached.instantiate();
		cached->value = 42;
		// This is the path that the loader will give to the sub-resource, so the object is found
		// in the cache when the record's turn comes.
		cached->set_path("res://main.res::a");
		Ref<Resource> res = binary->load("res://main.res", "", nullptr, false, nullptr, ResourceFormatLoader::CACHE_MODE_REUSE);
		ASSERT_TRUE(res.is_valid());
		EXPECT_EQ(Object::cast_to<TestHolderResource>(res.ptr())->sub.operator Object *(), cached.ptr());
		// The file says 5, so 42 shows that the record was not applied to the cached object.
		EXPECT_EQ(cached->value, 42);
	}

	// Replace: a cached resource of the same class is reset and filled again in place.
	Ref<TestHolderResource> main;
	main.instantiate();
	main->set_path("res://main.res");
	Ref<Resource> replaced = binary->load("res://main.res", "", nullptr, false, nullptr, ResourceFormatLoader::CACHE_MODE_REPLACE);
	// Whoever already holds the resource sees the new content, because the object stays the same.
	EXPECT_EQ(replaced.ptr(), main.ptr());
	// One reset clears the old state before the new properties are set; otherwise values the file
	// does not mention would survive.
	EXPECT_EQ(main->resets, 1);
	EXPECT_EQ(main->items.size(), 2);

	// Ignore: new objects that know their paths but are not in the cache.
	Ref<Resource> ignored = binary->load("res://main.res", "", nullptr, false, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_TRUE(ignored.is_valid());
	// Ignoring also means leaving the cache alone: the new object has the path, but a lookup still
	// finds the earlier one.
	EXPECT_NE(ignored.ptr(), main.ptr());
	EXPECT_EQ(text(ignored->get_path()), "res://main.res");
	EXPECT_EQ(ResourceCache::get_ref("res://main.res").ptr(), main.ptr());
	main->release_all();

	// The deep modes reach the external resources too: a cached one is not reused.
	Ref<Resource> cached_leaf = ResourceLoader::load("res://leaf.testres");
	ASSERT_TRUE(cached_leaf.is_valid());
	Ref<Resource> shallow = binary->load("res://main.res", "", nullptr, false, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE);
	// The plain mode covers the file's own resources and stops there, so the external leaf still
	// comes from the cache.
	EXPECT_EQ(shallow->get("always").operator Object *(), cached_leaf.ptr());
	Ref<Resource> deep = binary->load("res://main.res", "", nullptr, false, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE_DEEP);
	ASSERT_TRUE(deep.is_valid());
	EXPECT_NE(deep->get("always").operator Object *(), cached_leaf.ptr());
	// The fresh object has the value from the file, so it was loaded and is not an empty
	// replacement.
	EXPECT_EQ(int64_t(Object::cast_to<TestLeafResource>(deep->get("always").operator Object *())->value), 3);
}

// Three outcomes for an external resource that cannot be had: the load fails, the load goes on and
// reports it, or the reference itself is wrong and the value becomes nil.
TEST_F(ResourceBinaryLoaderTest, MissingAndBrokenExternalResources) {
	// No leaf.testres: by default the load fails.
	write_bytes("main.res", holder_file().build());
	{
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(binary->load("res://main.res", "", &err).is_null());
		EXPECT_EQ(err, ERR_FILE_MISSING_DEPENDENCIES);
		EXPECT_EQ(capture.last().error, "Can't load dependency: 'res://leaf.testres'.");
	}

	// Without aborting, the load goes on with nothing in its place and tells the listener.
	ResourceLoader::set_abort_on_missing_resources(false);
	// Static, because a lambda passed as a plain function pointer cannot capture; it must be
	// cleared below since it outlives a single run of the test.
	static std::vector<std::string> reported;
	reported.clear();
	ResourceLoader::set_dependency_error_notify_func([](const String &p_path, const String &p_dependency, const String &p_type) {
		reported.push_back(text(p_path) + " " + text(p_dependency) + " " + text(p_type));
	});
	{
		ErrorCapture capture;
		Ref<Resource> res = binary->load("res://main.res", "", nullptr, false, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE);
		ASSERT_TRUE(res.is_valid());
		EXPECT_EQ(res->get("always").get_type(), Variant::NIL);
		ASSERT_FALSE(reported.empty());
		// The three parts are the file being loaded, the dependency it lacks and the type noted
		// for it in the table.
		EXPECT_EQ(reported.back(), "res://main.res res://leaf.testres TestLeafResource");
	}

	// An index past the external table is a warning and a nil value.
	FileBuilder file = holder_file();
	// Property 1 is "always". The file has one external, with index 0, so index 1 is the first one
	// out of range.
	file.records.back().properties[1].value = Bytes().u32(VARIANT_OBJECT).u32(OBJECT_EXTERNAL_RESOURCE_INDEX).u32(1).data;
	write_bytes("broken.res", file.build());
	// With the leaf present the external table loads without trouble, so the bad index is the one
	// thing left to report.
	write("leaf.testres", "value 3\n");
	ErrorCapture capture;
	Ref<Resource> res = binary->load("res://broken.res");
	ASSERT_TRUE(res.is_valid());
	EXPECT_EQ(res->get("always").get_type(), Variant::NIL);
	EXPECT_EQ(capture.last().error, "Broken external resource! (index out of size)");
	// A warning and not an error, which fits the load going on and returning a resource.
	EXPECT_EQ(capture.last().type, REPORT_WARNING);
}

TEST_F(ResourceBinaryLoaderTest, UnknownClassesFailOrBecomeMissingResources) {
	FileBuilder file;
	file.type = "TestHolderResource";
	// No class of this name is registered, so the loader cannot create the object for record 0, on
	// which the main record depends.
	file.records.push_back(Record{ "local://m", "FutureThing", { Property{ file.name("power"), int_value(9).data } } });
	file.records.push_back(Record{ "res://m.res", "TestHolderResource", { Property{ file.name("sub"), Bytes().u32(VARIANT_OBJECT).u32(OBJECT_INTERNAL_RESOURCE).u32(0).data } } });
	write_bytes("m.res", file.build());
	{
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(binary->load("res://m.res", "", &err).is_null());
		// By default one unknown class fails the whole file, although the main resource's own
		// class is known.
		EXPECT_EQ(err, ERR_FILE_CORRUPT);
		EXPECT_EQ(capture.last().message, "'res://m.res': Resource of unrecognized type in file: 'FutureThing'.");
	}

	// From here on the loader puts a MissingResource in place of an object whose class it cannot
	// create, so the data can be kept.
	ResourceLoader::set_create_missing_resources_if_class_unavailable(true);
	ErrorCapture capture;
	Error err = FAILED;
	Ref<Resource> res = binary->load("res://m.res", "", &err, false, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_EQ(err, OK);
	// The stand-in is kept aside in metadata, not assigned to the property.
	EXPECT_EQ(res->get("sub").get_type(), Variant::NIL);
	const Dictionary missing = res->get_meta("_missing_resources");
	MissingResource *stand_in = Object::cast_to<MissingResource>(missing["sub"].operator Object *());
	ASSERT_NE(stand_in, nullptr);
	EXPECT_EQ(text(stand_in->get_original_class()), "FutureThing");
	EXPECT_FALSE(stand_in->is_recording_properties());
	EXPECT_EQ(int64_t(stand_in->get("power")), 9);
}

// The file stores two integers in an array without an element type. The loader has to convert it
// to the type of the property's present array before assigning it.
TEST_F(ResourceBinaryLoaderTest, PlainArraysBecomeTheTypedArraysOfTheirProperties) {
	FileBuilder file;
	file.type = "BinaryTypedHolder";
	file.records.push_back(Record{ "res://t.res", "BinaryTypedHolder",
			{ Property{ file.name("numbers"), Bytes().u32(VARIANT_ARRAY).u32(2).u32(VARIANT_INT).u32(1).u32(VARIANT_INT).u32(2).data } } });
	write_bytes("t.res", file.build());
	Ref<Resource> res = binary->load("res://t.res");
	ASSERT_TRUE(res.is_valid());
	const Array numbers = res->get("numbers");
	// Two checks: the typing was taken over, and no element was lost in the conversion.
	EXPECT_EQ(numbers.get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(numbers.size(), 2);
}

// Questions that are answered from the header and the tables. The files named in the external
// table do not exist here, so an answer that needed to load them would fail.
TEST_F(ResourceBinaryLoaderTest, AnswersHeaderAndTableQueries) {
	ResourceUID uids;
	const int64_t leaf_id = 1234567;
	FileBuilder file = holder_file();
	file.uid = 777;
	file.type = "OldHolder";
	// The flag tells the reader that a script class name is stored in the header, so it must be
	// set together with the name.
	file.flags |= FORMAT_FLAG_HAS_SCRIPT_CLASS;
	file.script_class = "MyHolder";
	// The three externals cover the forms a dependency can take: path and type, path with type and
	// id, and a path alone.
	file.externals.push_back(External{ "TestLeafResource", "res://with_id.testres", uint64_t(leaf_id) });
	file.externals.push_back(External{ "", "res://untyped.testres" });
	write_bytes("main.res", file.build());
	// The same bytes under another extension, so a different answer for the id can come only from
	// the name.
	write_bytes("main.bin", file.build());
	ClassDB::add_compatibility_class("OldHolder", "TestHolderResource");

	// The header says "OldHolder"; the compatibility entry turns it into the present class name.
	EXPECT_EQ(text(binary->get_resource_type("res://main.res")), "TestHolderResource");
	EXPECT_EQ(text(binary->get_resource_script_class("res://main.res")), "MyHolder");
	EXPECT_EQ(binary->get_resource_uid("res://main.res"), 777);
	// Only files with a resource extension are asked for an id.
	EXPECT_EQ(binary->get_resource_uid("res://main.bin"), -1);
	// A file that cannot be opened gives an empty type.
	EXPECT_EQ(text(binary->get_resource_type("res://absent.res")), "");

	List<String> plain;
	binary->get_dependencies("res://main.res", &plain, false);
	List<String> typed;
	binary->get_dependencies("res://main.res", &typed, true);
	// The expected text is made from the id here, so the test does not depend on how ids are
	// spelled.
	const String id_text = uids.id_to_text(leaf_id);
	// An entry with an id has three fields, id, type and path. Without types the middle field
	// stays but is empty, which gives four colons in a row.
	EXPECT_EQ(texts(plain), (std::vector<std::string>{ "res://leaf.testres", text(id_text) + "::::res://with_id.testres", "res://untyped.testres" }));
	// With types, an entry without an id puts its type after the path. An entry that has no type
	// in the file is a bare path in both lists.
	EXPECT_EQ(texts(typed), (std::vector<std::string>{ "res://leaf.testres::TestLeafResource", text(id_text) + "::TestLeafResource::res://with_id.testres", "res://untyped.testres" }));

	HashSet<StringName> classes;
	binary->get_classes_used("res://main.res", &classes);
	// The leaf class occurs in a record and in the external table but counts once, and the old
	// name from the header is not in the set.
	EXPECT_EQ(classes.size(), 2u);
	EXPECT_TRUE(classes.has("TestLeafResource"));
	EXPECT_TRUE(classes.has("TestHolderResource"));

	ClassDB::add_resource_base_extension("TRES2", "TestLeafResource");
	List<String> extensions;
	binary->get_recognized_extensions(&extensions);
	// Extensions come out in lower case although "TRES2" was registered in capitals.
	EXPECT_EQ(texts(extensions), (std::vector<std::string>{ "res", "tres2" }));
	List<String> for_leaf;
	binary->get_recognized_extensions_for_type("TestLeafResource", &for_leaf);
	// A class also gets the extensions registered for its base classes, so "res" from Resource is
	// in the list of the leaf.
	EXPECT_EQ(texts(for_leaf), (std::vector<std::string>{ "res", "tres2" }));
	List<String> for_extension;
	binary->get_recognized_extensions_for_type("VXExtension", &for_extension);
	// This name gets no extension, not even the "res" that was registered for Resource.
	EXPECT_TRUE(for_extension.is_empty());
}

TEST_F(ResourceBinaryLoaderTest, RenamesDependenciesKeepingRelativePathsAndMovingOffsets) {
	FileBuilder file = holder_file();
	file.externals[0].path = "leaf.testres"; // Relative to the file's folder.
	file.import_metadata_offset = 0;
	write_bytes("d/main.res", file.build());
	write("d/sub/longer_leaf_name.testres", "value 8\n");

	HashMap<String, String> map;
	map["res://d/leaf.testres"] = "res://d/sub/longer_leaf_name.testres";
	ASSERT_EQ(binary->rename_dependencies("res://d/main.res", map), OK);
	// The new content is written beside the original under this name and then takes its place, so
	// a finished renaming leaves no such file.
	EXPECT_FALSE(file_exists("d/main.res.depren"));

	List<String> deps;
	binary->get_dependencies("res://d/main.res", &deps);
	// Still relative, and 16 characters longer than before (28 instead of 12), so what follows the
	// external table moves and the stored offsets must move with it.
	EXPECT_EQ(texts(deps), (std::vector<std::string>{ "sub/longer_leaf_name.testres" }));
	// The records moved with the longer table and still read.
	Ref<Resource> res = binary->load("res://d/main.res");
	ASSERT_TRUE(res.is_valid());
	// The value comes from a record behind the external table, so an offset left at its old value
	// would not lead to it.
	EXPECT_EQ(int64_t(Object::cast_to<TestLeafResource>(res->get("sub").operator Object *())->get("value")), 5);
	const Array items = res->get("items");
	EXPECT_EQ(int64_t(Object::cast_to<TestLeafResource>(items[0].operator Object *())->value), 8);
}

TEST_F(ResourceBinaryLoaderTest, RenamingACompressedFileWritesACompressedFile) {
	Ref<FileAccessCompressed> out;
	out.instantiate();
	out->configure("RSCC", Compression::MODE_ZSTD, 4096);
	Ref<FileAccess> access = out;
	// The stream is written here without a plain magic, as body(true) supplies it, because the
	// compressed container has a magic of its own.
	ASSERT_EQ(access->reopen("res://c.res", FileAccess::WRITE), OK);
	const std::vector<uint8_t> body = holder_file().body(true);
	out->store_buffer(body.data(), body.size());
	out->close();
	write("other.testres", "value 6\n");

	HashMap<String, String> map;
	map["res://leaf.testres"] = "res://other.testres";
	ASSERT_EQ(binary->rename_dependencies("res://c.res", map), OK);
	// The copy has to be compressed like its source; the load below then shows that the offsets
	// still fit the unpacked stream.
	EXPECT_EQ(read_file("c.res").substr(0, 4), "RSCC");
	Ref<Resource> res = binary->load("res://c.res");
	ASSERT_TRUE(res.is_valid());
	const Array items = res->get("items");
	EXPECT_EQ(text(Object::cast_to<Resource>(items[0].operator Object *())->get_path()), "res://other.testres");
}

TEST_F(ResourceBinaryLoaderTest, FailedRenamingLeavesTheOriginalUntouched) {
	std::vector<uint8_t> bytes = holder_file().build();
	// The header and the external table are still complete, so renaming gets well into its work
	// before it runs out of data. That makes the clean-up of a half-written copy part of the test.
	bytes.resize(190); // Inside the internal table.
	write_bytes("cut.res", bytes);
	const std::string before = read_file("cut.res");
	ErrorCapture capture;
	HashMap<String, String> map;
	map["res://leaf.testres"] = "res://other.testres";
	EXPECT_EQ(binary->rename_dependencies("res://cut.res", map), ERR_FILE_CORRUPT);
	// Compared byte for byte, since the original may be replaced only after the copy is complete.
	EXPECT_EQ(read_file("cut.res"), before);
	EXPECT_FALSE(file_exists("cut.res.depren"));

	write("foreign.res", "not a resource");
	EXPECT_EQ(binary->rename_dependencies("res://foreign.res", map), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(capture.last().message, "Unrecognized binary resource file 'res://foreign.res'.");
	// Renaming reports a file it cannot open as ERR_CANT_OPEN, unlike loading, which uses
	// ERR_FILE_CANT_OPEN.
	EXPECT_EQ(binary->rename_dependencies("res://absent.res", map), ERR_CANT_OPEN);
}

TEST_F(ResourceBinaryLoaderTest, OldestFormatIsRenamedByLoadingAndSavingAgain) {
	// Renaming this format ends in a save, so a binary saver has to exist for the length of the
	// test.
	Ref<ResourceFormatSaverBinary> saver;
	saver.instantiate();
	FileBuilder file = holder_file();
	// Format 0 cannot be patched in place: the loader reads the whole resource with the map
	// applied and writes it out again in the present format.
	file.format = 0;
	write_bytes("old.res", file.build());
	// Unlike the patching of newer files, this way really loads the resource, so its dependencies
	// have to be there.
	write("leaf.testres", "value 3\n");
	write("other.testres", "value 6\n");

	ErrorCapture capture;
	HashMap<String, String> map;
	map["res://leaf.testres"] = "res://other.testres";
	ASSERT_EQ(binary->rename_dependencies("res://old.res", map), OK);
	// The notice is the first report, made before the resource is opened and saved.
	EXPECT_EQ(capture.reports()[0].error, "This file is old, so it can't refactor dependencies, opening and resaving 'res://old.res'.");
	EXPECT_FALSE(file_exists("old.res.depren"));

	List<String> deps;
	binary->get_dependencies("res://old.res", &deps);
	EXPECT_EQ(texts(deps), (std::vector<std::string>{ "res://other.testres" }));
	Ref<Resource> res = binary->load("res://old.res", "", nullptr, false, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_TRUE(res.is_valid());
	// 6 is the value in other.testres and 3 the one in leaf.testres, so the saved file does refer
	// to the new path.
	EXPECT_EQ(int64_t(Object::cast_to<TestLeafResource>(res->get("always").operator Object *())->value), 6);
}

} // namespace resource_binary_test
