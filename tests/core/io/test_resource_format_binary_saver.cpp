// The binary saver's handling of files: a failed save or id change never harms the file it
// would replace, id changes touch only the id, the saver's face in the saver table, and
// files that load back as they were saved.

#include "tests/core/io/binary_saver_test_helpers.h"

#include "core/io/dir_access.h"
#include "core/math/aabb.h"
#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2i.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/string/node_path.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/core/object/script_test_helpers.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/file_access_host.h"

// Inside the helpers' namespace, so that the unity build's neighbours (which name their own
// helpers alike) cannot clash with them.
namespace binary_saver_test {

namespace {

// A disk file that refuses every write to the temporary files of a save or an id change,
// as a full disk would.
class RefusingTemporaryFile : public FileAccessTestHost {
public:
	using FileAccessTestHost::store_buffer;
	// The temporary file still opens as usual and only its writes fail, so a test reaches the
	// point where data is refused instead of stopping at the file's creation.
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override {
		// The two suffixes must match the temporary names the saver uses: ".tmp" for a save,
		// ".uidren" for an id change. If either name changed in the saver, the refusal would no
		// longer take effect. Writes to other paths go through to the test host.
		if (get_path().ends_with(".tmp") || get_path().ends_with(".uidren")) {
			return false;
		}
		return FileAccessTestHost::store_buffer(p_src, p_length);
	}
};

// Installs RefusingTemporaryFile for operating-system paths while it lives.
struct RefusingDisk {
	// The default is shared by the whole process, so an object of this type must stay in the
	// narrowest scope that needs the refusal. The destructor puts back FileAccessTestHost by name,
	// not whatever was installed before, and so relies on that host being the normal default.
	RefusingDisk() { FileAccess::make_default<RefusingTemporaryFile>(FileAccess::ACCESS_FILESYSTEM); }
	~RefusingDisk() { FileAccess::make_default<FileAccessTestHost>(FileAccess::ACCESS_FILESYSTEM); }
};

// A resource with a default extension of its own. The capital letter is deliberate test data: the
// saver is expected to list the extension in lower case.
class TestMaterialResource : public Resource {
	VXCLASS(TestMaterialResource, Resource);

public:
	String get_default_extension() const override { return "Material"; }
};

Ref<MissingResource> bag_with(const Variant &p_value) {
	Ref<MissingResource> bag = make_bag();
	bag->set("v", p_value);
	return bag;
}

// Where the id sits in a saved plain file whose type is p_type and that has no script
// class: after the magic, five words, the type, the metadata offset and the flags.
size_t uid_offset(const std::string &p_type) {
	// The type is stored as a four-byte length, its characters and a closing zero. For "Bag" this
	// gives 4 + 20 + 4 + 3 + 1 + 8 + 4 = 44, for "Resource" 49 and for "TestLeafResource" 57. The
	// flags are the four bytes just before the result.
	return 4 + 5 * 4 + 4 + p_type.size() + 1 + 8 + 4;
}

// The byte positions at which two equally long byte strings differ.
std::vector<size_t> differences(const Bytes &p_a, const Bytes &p_b) {
	// Only the common length is compared, so extra bytes at the end of one string go unnoticed.
	// Callers must check that the sizes agree first.
	std::vector<size_t> at;
	for (size_t i = 0; i < p_a.size() && i < p_b.size(); i++) {
		if (p_a[i] != p_b[i]) {
			at.push_back(i);
		}
	}
	return at;
}

} // namespace

TEST_F(BinarySaverTest, SavingReplacesTheOldFileAndLeavesNoTemporary) {
	const String path = folder.at("replace.res");
	write_test_file(path, "old contents");
	ASSERT_EQ(save(bag_with(1), path), OK);
	// The old contents are no resource file, so reading the type back shows that the new data is
	// in place.
	EXPECT_EQ(saved(path).type, "Bag");
	EXPECT_FALSE(test_path_exists(path + ".tmp"));
}

TEST_F(BinarySaverTest, AFailedSaveKeepsTheOldFileAndReportsTheError) {
	// The first two blocks share this path. The second does not write the file again, so it also
	// depends on the first having left "old contents" untouched.
	const String path = folder.at("keep.res");
	{
		SCOPED_TRACE("the disk refuses the data");
		write_test_file(path, "old contents");
		RefusingDisk disk;
		ErrorCapture capture;
		EXPECT_EQ(save(bag_with(1), path), ERR_CANT_CREATE);
		EXPECT_GE(capture.count(), 1u);
		EXPECT_EQ(read_test_file(path), "old contents");
		EXPECT_FALSE(test_path_exists(path + ".tmp"));
	}
	{
		SCOPED_TRACE("the compressed writer's data is refused at close");
		RefusingDisk disk;
		ErrorCapture capture;
		// Compressed data is buffered and reaches the disk when the file is closed, so this
		// failure comes later than the one above. The saver has to notice it before it replaces
		// the old file.
		EXPECT_EQ(save(bag_with(1), path, ResourceSaver::FLAG_COMPRESS), ERR_CANT_CREATE);
		EXPECT_EQ(read_test_file(path), "old contents");
		EXPECT_FALSE(test_path_exists(path + ".tmp"));
	}
	{
		SCOPED_TRACE("the new file cannot take the old one's place");
		const String blocked = folder.at("blocked.res");
		// A folder that is not empty stands where the file should go. The temporary file can be
		// written in full here, and only the last step, taking over the name, fails.
		make_test_dir(blocked + "/inside");
		ErrorCapture capture;
		EXPECT_NE(save(bag_with(1), blocked), OK);
		EXPECT_TRUE(test_path_exists(blocked + "/inside"));
		// The temporary file was complete by then, yet it must still be removed when the
		// replacement fails.
		EXPECT_FALSE(test_path_exists(blocked + ".tmp"));
		EXPECT_EQ(capture.last().message, "Can't replace '" + std::string(blocked.utf8().get_data()) + "' with the newly written file. The file was left as it was.");
	}
	{
		SCOPED_TRACE("the folder does not exist");
		const String nowhere = folder.at("missing/file.res");
		ErrorCapture capture;
		EXPECT_NE(save(bag_with(1), nowhere), OK);
		EXPECT_EQ(capture.last().message, "Cannot create file '" + std::string(nowhere.utf8().get_data()) + "'.");
	}
}

TEST_F(BinarySaverTest, SettingTheIdChangesOnlyItsEightBytes) {
	// All eight bytes of this id differ from each other, so a swapped byte order or a shifted
	// write shows when the id is read back.
	const int64_t uid = 0x0123456789ABCDEFll;
	const struct {
		const char *name;
		uint32_t flags;
	} cases[] = {
		{ "plain", 0 },
		{ "big-endian", ResourceSaver::FLAG_SAVE_BIG_ENDIAN },
		{ "compressed", ResourceSaver::FLAG_COMPRESS },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const String path = folder.at("uid.res");
		ASSERT_EQ(save(bag_with(String("payload")), path, c.flags), OK);
		const bool compressed = (c.flags & ResourceSaver::FLAG_COMPRESS) != 0;
		// A compressed file cannot be compared byte by byte on disk, since a small change to the
		// data can alter the compressed blocks around it. The decompressed streams are compared
		// instead.
		const Bytes before = compressed ? decompressed_bytes(path) : file_bytes(path);

		ResourceFormatSaverBinaryInstance saver;
		ASSERT_EQ(saver.set_uid(path, uid), OK);
		EXPECT_FALSE(test_path_exists(path + ".uidren"));
		const Bytes after = compressed ? decompressed_bytes(path) : file_bytes(path);
		ASSERT_EQ(after.size(), before.size());
		// The decompressed stream starts after the four-byte magic, which belongs to the
		// compressed container. For "Bag" the id is therefore at 40 there and at 44 in an
		// uncompressed file.
		const size_t at = uid_offset("Bag") - (compressed ? 4 : 0);
		const std::vector<size_t> changed = differences(before, after);
		// Besides proving that something was written, this guards front() and back(), which are
		// undefined on an empty vector.
		ASSERT_FALSE(changed.empty());
		EXPECT_GE(changed.front(), at);
		EXPECT_LT(changed.back(), at + 8);
		ByteReader r(after, at);
		// The id follows the byte order of the rest of the file, so the reader has to be switched
		// for the big-endian case.
		r.big = (c.flags & ResourceSaver::FLAG_SAVE_BIG_ENDIAN) != 0;
		EXPECT_EQ(r.u64(), uint64_t(uid));
		if (compressed) {
			const Bytes file = file_bytes(path);
			EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RSCC");
			// After the magic the container holds the compression mode at byte 4 and the block
			// size at byte 8.
			EXPECT_EQ(ByteReader(file, 4).u32(), 2u);
			EXPECT_EQ(ByteReader(file, 8).u32(), 4096u);
		}
	}
}

TEST_F(BinarySaverTest, SettingTheIdRefusesFilesItCannotRewriteAndKeepsThem) {
	// Hand-made headers: flags as given, no script class, an empty string table, then the
	// external table.
	auto header = [](uint32_t p_format_version, uint32_t p_flags, uint32_t p_external_count) {
		ByteBuilder b;
		// This is the layout uid_offset() counts through: the type's length is at byte 24, its
		// characters start at 28, the flags are at 45 and the id is at 49. The format version is
		// the fifth word after the magic.
		b.raw("RSRC").u32(0).u32(0).u32(4).u32(4).u32(p_format_version).str("Resource").u64(0).u32(p_flags).u64(0);
		for (int i = 0; i < 11; i++) {
			b.u32(0);
		}
		b.u32(0).u32(p_external_count);
		for (uint32_t i = 0; i < p_external_count; i++) {
			// Each entry holds a type and a path but no id. This is why the case with one external
			// entry is refused: adding the ids would move everything that follows.
			b.str("Resource").str("res://other.res");
		}
		b.u32(0).raw("RSRC");
		return std::string(b.bytes.begin(), b.bytes.end());
	};
	const struct {
		const char *name;
		std::string contents;
		Error expected;
	} cases[] = {
		{ "not a resource file", "PNG?....", ERR_FILE_UNRECOGNIZED },
		{ "too short for a magic", "RS", ERR_FILE_UNRECOGNIZED },
		{ "format version 0", header(0, 1, 0), ERR_UNAVAILABLE },
		{ "format version 7", header(7, 3, 0), ERR_FILE_UNRECOGNIZED },
		{ "externals without ids", header(6, 1, 1), ERR_UNAVAILABLE },
		{ "cut inside the type", header(6, 3, 0).substr(0, 30), ERR_FILE_CORRUPT },
		{ "cut inside the string table", header(6, 1, 0).substr(0, 100), ERR_FILE_CORRUPT },
	};
	// Each case expects its own error code as well as an unharmed file. The cut at 30 bytes, for
	// example, leaves just two characters of "Resource", because the characters start at byte 28,
	// while the stored length still promises the full name.
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const String path = folder.at("refused.res");
		write_test_file(path, c.contents);
		ErrorCapture capture;
		ResourceFormatSaverBinaryInstance saver;
		EXPECT_EQ(saver.set_uid(path, 42), c.expected);
		EXPECT_EQ(read_test_file(path), c.contents);
		EXPECT_FALSE(test_path_exists(path + ".uidren"));
	}

	// Without external entries there is nothing to shift: the file gains the id flag.
	const String path = folder.at("no_externals.res");
	const std::string old = header(6, 1, 0);
	write_test_file(path, old);
	ResourceFormatSaverBinaryInstance saver;
	ASSERT_EQ(saver.set_uid(path, 42), OK);
	const Bytes after = file_bytes(path);
	ASSERT_EQ(after.size(), old.size());
	// For "Resource" the flags are at 49 - 4 = 45. They go from 1 to 3, which adds the id flag,
	// the id fills bytes 49 to 56, and everything from byte 57 on has to equal the old file.
	const size_t flags_at = uid_offset("Resource") - 4;
	EXPECT_EQ(ByteReader(after, flags_at).u32(), 3u);
	EXPECT_EQ(ByteReader(after, flags_at + 4).u64(), 42u);
	EXPECT_EQ(std::string(after.begin() + flags_at + 12, after.end()), old.substr(flags_at + 12));
}

TEST_F(BinarySaverTest, AFailedIdChangeKeepsTheOldFile) {
	const String path = folder.at("uid_keep.res");
	// The save has to come before RefusingDisk is installed, because its own ".tmp" file would be
	// refused too.
	ASSERT_EQ(save(bag_with(1), path), OK);
	const std::string before = read_test_file(path);
	RefusingDisk disk;
	ErrorCapture capture;
	ResourceFormatSaverBinaryInstance saver;
	EXPECT_EQ(saver.set_uid(path, 7), ERR_CANT_CREATE);
	EXPECT_EQ(read_test_file(path), before);
	EXPECT_FALSE(test_path_exists(path + ".uidren"));
}

TEST_F(BinarySaverTest, TheSaverTakesEveryResourceUnderItsDefaultExtensionOrRes) {
	// The class must be known to ClassDB before an instance is made and saved under its class
	// name.
	ClassDB::register_class<TestMaterialResource>();
	Ref<ResourceFormatSaverBinary> saver;
	saver.instantiate();
	// Creating the saver is enough to make it the singleton; it need not be in the saver table for
	// that.
	EXPECT_EQ(ResourceFormatSaverBinary::get_singleton(), saver.ptr());
	const Ref<Resource> material = make_resource<TestMaterialResource>();
	const Ref<Resource> plain = make_resource<Resource>();
	EXPECT_TRUE(saver->recognize(material));
	List<String> extensions;
	saver->get_recognized_extensions(material, &extensions);
	// The resource's own extension comes first and "res" second. The plain resource below gets
	// "res" once, not twice.
	ASSERT_EQ(extensions.size(), 2);
	EXPECT_EQ(extensions.front()->get(), "material");
	EXPECT_EQ(extensions.back()->get(), "res");
	extensions.clear();
	saver->get_recognized_extensions(plain, &extensions);
	ASSERT_EQ(extensions.size(), 1);
	EXPECT_EQ(extensions.front()->get(), "res");

	// Through the saver table, by extension.
	ResourceSaver::add_resource_format_saver(saver);
	// The upper-case extension checks that the table matches extensions without regard to case.
	const String path = folder.at("through_table.MATERIAL");
	EXPECT_EQ(ResourceSaver::save(material, path), OK);
	// The table outlives this test, so the saver is taken out before the checks that follow;
	// otherwise later tests would find it there.
	ResourceSaver::remove_resource_format_saver(saver);
	EXPECT_EQ(saved(path).type, "TestMaterialResource");
}

TEST_F(BinarySaverTest, SavedFilesLoadBackEqualInEveryForm) {
	Dictionary values;
	values["nil"] = Variant();
	values["bool"] = true;
	values["int"] = int64_t(-5);
	// This value does not fit in 32 bits, unlike the -5 above, so a save that narrowed integers
	// would lose it.
	values["int64"] = int64_t(1) << 40;
	values["float"] = 0.5;
	// 0.5 survives being narrowed to a 32-bit float, but 0.1 does not, so the pair shows whether
	// doubles keep their full width.
	values["double"] = 0.1;
	values["string"] = String::utf8("h\xC3\xA9llo");
	values["name"] = StringName("name");
	values["vector2"] = Vector2(1, 2);
	values["vector2i"] = Vector2i(1, -2);
	values["rect2"] = Rect2(1, 2, 3, 4);
	values["rect2i"] = Rect2i(1, 2, 3, 4);
	values["vector3"] = Vector3(1, 2, 3);
	values["vector3i"] = Vector3i(1, 2, 3);
	values["vector4"] = Vector4(1, 2, 3, 4);
	values["vector4i"] = Vector4i(1, 2, 3, 4);
	values["plane"] = Plane(Vector3(0, 1, 0), 2);
	values["quaternion"] = Quaternion(0, 0, 0, 1);
	values["aabb"] = AABB(Vector3(1, 2, 3), Vector3(4, 5, 6));
	// The nine elements are all different, so exchanging rows and columns would make the
	// comparison fail.
	values["basis"] = Basis(1, 2, 3, 4, 5, 6, 7, 8, 9);
	values["transform3d"] = Transform3D(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(1, 2, 3));
	values["transform2d"] = Transform2D(Vector2(1, 2), Vector2(3, 4), Vector2(5, 6));
	values["projection"] = Projection(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16));
	values["color"] = Color(0.25, 0.5, 0.75, 1);
	values["node_path"] = NodePath("/root/a:b");
	values["relative_path"] = NodePath("x/y");
	Array array;
	array.push_back(1);
	array.push_back("two");
	values["array"] = array;
	Dictionary dict;
	dict["k"] = Vector2(1, 1);
	values["dictionary"] = dict;
	// The length is not a multiple of four. If loading misjudged where the array ends, the values
	// stored after it would be misread too.
	values["bytes"] = Vector<uint8_t>{ 1, 2, 3, 4, 5 };
	values["int32s"] = Vector<int32_t>{ -1, 2 };
	values["int64s"] = Vector<int64_t>{ int64_t(1) << 40 };
	values["float32s"] = Vector<float>{ 0.5f, -1 };
	values["float64s"] = Vector<double>{ 0.1 };
	values["strings"] = Vector<String>{ "a", "" };
	values["vector2s"] = Vector<Vector2>{ Vector2(1, 2) };
	values["vector3s"] = Vector<Vector3>{ Vector3(1, 2, 3) };
	values["colors"] = Vector<Color>{ Color(1, 0, 0, 1) };
	values["vector4s"] = Vector<Vector4>{ Vector4(1, 2, 3, 4) };

	Ref<MissingResource> bag = make_bag("SomeRemovedClass");
	List<Variant> keys;
	values.get_key_list(&keys);
	for (const Variant &key : keys) {
		bag->set(StringName(String(key)), values[key]);
	}
	// The nested resource is kept out of the values dictionary because it loads back as a new
	// object, which would not compare equal to the one saved. Its value is checked on its own
	// below.
	Ref<TestLeafResource> leaf = make_resource<TestLeafResource>();
	leaf->set_value(11);
	bag->set("leaf", obj(leaf));

	const struct {
		const char *name;
		uint32_t flags;
	} forms[] = {
		{ "plain", 0 },
		{ "big-endian", ResourceSaver::FLAG_SAVE_BIG_ENDIAN },
		{ "compressed", ResourceSaver::FLAG_COMPRESS },
	};
	for (const auto &form : forms) {
		SCOPED_TRACE(form.name);
		const String path = folder.at("round_trip.res");
		ASSERT_EQ(save(bag, path, form.flags), OK);
		ErrorCapture capture;
		Ref<Resource> loaded = load(path);
		ASSERT_TRUE(loaded.is_valid());
		// The stand-in comes back as a stand-in, for the class it stood for.
		const MissingResource *missing = Object::cast_to<MissingResource>(loaded.ptr());
		ASSERT_NE(missing, nullptr);
		EXPECT_EQ(missing->get_original_class(), "SomeRemovedClass");
		for (const Variant &key : keys) {
			SCOPED_TRACE(String(key).utf8().get_data());
			EXPECT_EQ(loaded->get(StringName(String(key))), values[key]);
		}
		const Ref<TestLeafResource> loaded_leaf = resource_in(loaded->get("leaf"));
		ASSERT_TRUE(loaded_leaf.is_valid());
		EXPECT_EQ(loaded_leaf->get_value(), 11);

		// Saved again, it is stored under the class it stands for.
		const String again = folder.at("again.res");
		ASSERT_EQ(save(loaded, again, form.flags), OK);
		SavedFile file;
		if (form.flags & ResourceSaver::FLAG_COMPRESS) {
			file.bytes = decompressed_bytes(again);
			// These bytes have no magic in front, so parsing has to start at 0.
			file.stream_start = 0;
		} else {
			file.bytes = file_bytes(again);
		}
		file.parse();
		EXPECT_EQ(file.type, "SomeRemovedClass");
		std::string record_class;
		// The resource being saved is the last internal record, after the sub-resources it refers
		// to.
		file.record(file.internals.size() - 1, &record_class);
		EXPECT_EQ(record_class, "SomeRemovedClass");
	}
}

TEST_F(BinarySaverTest, SharedSubResourcesLoadBackAsOneResource) {
	Ref<TestHolderResource> a = make_resource<TestHolderResource>();
	Ref<TestHolderResource> b = make_resource<TestHolderResource>();
	Ref<TestLeafResource> leaf = make_resource<TestLeafResource>();
	leaf->set_value(3);
	a->sub = obj(b);
	// This closes a cycle, a to b and back to a. The leaf is also reached twice, through a's items
	// and through main's table.
	b->sub = obj(a);
	a->items.push_back(obj(leaf));
	Ref<TestHolderResource> main = make_resource<TestHolderResource>();
	main->sub = obj(a);
	main->table["leaf"] = obj(leaf);
	const String path = folder.at("linked.res");
	const Error err = save(main, path);
	// References in a cycle keep each other alive, so the cycle is broken by hand. This happens
	// before the assertion on err, because a failed ASSERT returns at once and would leave both
	// objects behind.
	a->release_all();
	b->release_all();
	ASSERT_EQ(err, OK);

	ErrorCapture capture;
	const Ref<TestHolderResource> loaded = load(path);
	ASSERT_TRUE(loaded.is_valid());
	const Ref<TestHolderResource> loaded_a = resource_in(loaded->sub);
	ASSERT_TRUE(loaded_a.is_valid());
	const Ref<TestHolderResource> loaded_b = resource_in(loaded_a->sub);
	ASSERT_TRUE(loaded_b.is_valid());
	// b was stored before a, so its reference names a record not yet made: the cycle
	// stays open on loading, with a warning.
	EXPECT_EQ(loaded_b->sub.get_type(), Variant::NIL);
	EXPECT_EQ(capture.count(), 1u);
	const Ref<TestLeafResource> loaded_leaf = resource_in(loaded->table["leaf"]);
	ASSERT_TRUE(loaded_leaf.is_valid());
	EXPECT_EQ(loaded_leaf->get_value(), 3);
	// Comparing pointers, not values, proves that the leaf was stored once and is shared again
	// after loading.
	EXPECT_EQ(resource_in(loaded_a->items[0]).ptr(), loaded_leaf.ptr());
	loaded_a->release_all();
	loaded_b->release_all();
}

TEST_F(BinarySaverTest, AGlobalScriptClassIsNamedInTheHeader) {
	ClassDB::register_class<script_test::ProbeScript>();
	Ref<script_test::ProbeScript> script;
	script.instantiate();
	script->global_name = "Inventory";
	script->use_placeholders = true;
	Ref<TestLeafResource> leaf = make_resource<TestLeafResource>();
	leaf->set_script(obj(script));
	const String path = folder.at("scripted.res");
	ASSERT_EQ(save(leaf, path), OK);
	leaf->set_script(Variant());

	const Bytes bytes = file_bytes(path);
	// Reading starts at the flags, at 57 - 4 = 53, and goes on without a gap through the id and
	// the script class name.
	ByteReader r(bytes, uid_offset("TestLeafResource") - 4);
	// 11 is 8 more than the 3 seen above for a file with an id and no script class. The id itself
	// is -1, since this file was given none.
	EXPECT_EQ(r.u32(), 11u);
	EXPECT_EQ(r.u64(), uint64_t(-1));
	EXPECT_EQ(r.str(), "Inventory");
	EXPECT_EQ(saved(path).flags, 11u);
}

TEST_F(BinarySaverTest, SettingTheIdRecompressesWithTheStandardModeAndBlocks) {
	const String plain_path = folder.at("source.res");
	ASSERT_EQ(save(bag_with(String("payload")), plain_path), OK);
	const Bytes plain = file_bytes(plain_path);
	// The same stream, compressed as an older writer might have: FastLZ, small blocks.
	const String path = folder.at("fastlz.res");
	{
		Ref<FileAccessCompressed> file;
		file.instantiate();
		file->configure("RSCC", Compression::MODE_FASTLZ, 64);
		ASSERT_EQ(file->reopen(path, FileAccess::WRITE), OK);
		// The first four bytes are left out because the container writes its own magic in place of
		// the plain file's.
		ASSERT_TRUE(file->store_buffer(plain.data() + 4, plain.size() - 4));
		// Closing writes out the buffered blocks, so it must happen before set_uid() opens the
		// same path.
		file->close();
	}
	ResourceFormatSaverBinaryInstance saver;
	ASSERT_EQ(saver.set_uid(path, 5), OK);
	const Bytes file = file_bytes(path);
	EXPECT_EQ(ByteReader(file, 4).u32(), 2u);
	EXPECT_EQ(ByteReader(file, 8).u32(), 4096u);
	const Bytes stream = decompressed_bytes(path);
	ASSERT_EQ(stream.size(), plain.size() - 4);
	const std::vector<size_t> changed = differences(Bytes(plain.begin() + 4, plain.end()), stream);
	ASSERT_FALSE(changed.empty());
	// In the stream without the magic the id of a "Bag" file takes bytes 40 to 47, so the last
	// change has to lie below 44 + 4 = 48.
	EXPECT_GE(changed.front(), uid_offset("Bag") - 4);
	EXPECT_LT(changed.back(), uid_offset("Bag") + 4);
}

} // namespace binary_saver_test
