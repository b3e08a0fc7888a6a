// Tests of FileAccess's factories, path translation, opening and static services, over the
// test host's disk accessor and a fake mounted pack: which accessor serves a path, how
// engine paths become folders, reads served from packs first, the packs' fixed attribute
// answers, whole-file reads, digests and the per-thread last-open error.

#include "core/io/file_access.h"

#include "core/io/file_access_memory.h"
#include "core/io/file_access_pack.h"
#include "core/io/resource_uid.h"
#include "core/os/os.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include "tests/test_host/empty_object_table.h"
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "tests/test_host/file_access_host.h"

namespace {

// A memory file that tells which family it was made for and shows its path fixing.
class FamilyProbe : public FileAccessMemory {
	VXCLASS(FamilyProbe, FileAccessMemory);

public:
	using FileAccess::fix_path;
	using FileAccess::get_access_type;
};

// Makes every family's accessor a FamilyProbe for its lifetime.
struct WithProbeFactories {
	WithProbeFactories() {
		for (int32_t i = 0; i < FileAccess::ACCESS_MAX; i++) {
			FileAccess::make_default<FamilyProbe>(FileAccess::AccessType(i));
		}
	}
	~WithProbeFactories() { register_test_host_file_access(); }
};

String probe_resource_path;

// Project settings that answer probe_resource_path as the resource folder.
struct WithResourcePath {
	explicit WithResourcePath(const String &p_path) {
		probe_resource_path = p_path;
		OS::ProjectSettingsAccess access;
		access.get_resource_path = [] { return probe_resource_path; };
		OS::set_project_settings_access(access);
	}
	~WithResourcePath() { OS::set_project_settings_access(OS::ProjectSettingsAccess()); }
};

Ref<FamilyProbe> probe_for(const String &p_path) {
	Ref<FileAccess> file = FileAccess::create_for_path(p_path);
	return Ref<FamilyProbe>(Object::cast_to<FamilyProbe>(file.ptr()));
}

// A file path of its own in the system's temporary folder, removed at the end.
struct TempPath {
	String path;
	explicit TempPath(const char *p_name) {
		static std::atomic<int32_t> counter(0);
		path = OS::get_singleton()->get_temp_dir() + "/vexon_file_access_" + String::num_uint64(OS::get_singleton()->get_ticks_usec()) + "_" + uitos(uint64_t(counter++)) + "_" + p_name;
	}
	~TempPath() {
		std::error_code ec;
		std::filesystem::permissions(std::filesystem::u8path(path.utf8().get_data()), std::filesystem::perms::owner_write, std::filesystem::perm_options::add, ec);
		std::filesystem::remove(std::filesystem::u8path(path.utf8().get_data()), ec);
	}
	void write(const char *p_content) const {
		Ref<FileAccess> f = FileAccess::open(path, FileAccess::WRITE);
		ASSERT_TRUE(f.is_valid());
		f->store_string(p_content);
	}
};

// A mounted pack whose files are memory blocks, listed under "res://".
class FakePackSource : public PackSource {
public:
	std::vector<uint8_t> content = { 'p', 'a', 'c', 'k' };
	int32_t opened = 0;
	bool refuse = false;

	bool try_open_pack(const String &, bool, uint64_t) override { return false; }
	Ref<FileAccess> get_file(const String &, PackedData::PackedFile *p_file) override {
		opened++;
		if (refuse) {
			return Ref<FileAccess>();
		}
		Ref<FileAccessMemory> file;
		file.instantiate();
		file->open_custom(content.data(), MIN(p_file->size, content.size()));
		return file;
	}
};

struct WithFakePack {
	PackedData packs;
	FakePackSource *source = memnew(FakePackSource);
	WithFakePack() {
		packs.add_pack_source(source);
		packs.add_path("fake.pck", "res://data/file.txt", 0, 4, nullptr, source, false, false);
	}
};

} // namespace

TEST(FileAccess, CreateForPathPicksTheFamilyByPrefix) {
	WithProbeFactories probes;
	const struct {
		const char *path;
		FileAccess::AccessType type;
	} cases[] = {
		{ "res://x", FileAccess::ACCESS_RESOURCES },
		{ "uid://abc", FileAccess::ACCESS_RESOURCES },
		{ "user://save", FileAccess::ACCESS_USERDATA },
		{ "pipe://p", FileAccess::ACCESS_PIPE },
		{ "C:/x", FileAccess::ACCESS_FILESYSTEM },
		{ "RES://x", FileAccess::ACCESS_FILESYSTEM },
	};
	for (const auto &c : cases) {
		Ref<FamilyProbe> probe = probe_for(c.path);
		ASSERT_TRUE(probe.is_valid()) << c.path;
		EXPECT_EQ(probe->get_access_type(), c.type) << c.path;
	}
}

TEST(FileAccess, CreateRefusesUnknownFamiliesAndMissingFactories) {
	ErrorCapture capture;
	EXPECT_TRUE(FileAccess::create(FileAccess::AccessType(4)).is_null());
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(FileAccess::get_create_func(FileAccess::AccessType(-1)), nullptr);
	EXPECT_NE(FileAccess::get_create_func(FileAccess::ACCESS_PIPE), nullptr);
}

TEST(FileAccess, FixPathMapsEnginePrefixesForItsOwnFamily) {
	// Without the start-up's id table first, then with the test's own.
	WithEmptyObjectTable core_objects_aside;
	WithProbeFactories probes;
	{
		// Without project settings resource paths stay as they are, slashes aside.
		EXPECT_EQ(text(probe_for("res://a\\b")->fix_path("res://a\\b")), "res://a/b");
	}
	{
		WithResourcePath settings("C:/game");
		EXPECT_EQ(text(probe_for("res://a\\b")->fix_path("res://a\\b")), "C:/game/a/b");
		EXPECT_EQ(text(probe_for("res://x")->fix_path("user://x")), "user://x");
		EXPECT_EQ(text(probe_for("uid://abc")->fix_path("uid://abc")), "uid://abc");
		EXPECT_EQ(text(probe_for("C:/x")->fix_path("res://a")), "res://a");

		// With the id table, an id stands for the path recorded for it.
		ResourceUID uids;
		uids.add_id(34, "res://tex/a.png");
		EXPECT_EQ(text(probe_for("uid://ba")->fix_path("uid://ba")), "C:/game/tex/a.png");
		ErrorCapture capture;
		EXPECT_EQ(text(probe_for("uid://bb")->fix_path("uid://bb")), "");
		EXPECT_EQ(capture.last().message, "Unrecognized UID: \"uid://bb\".");
		EXPECT_EQ(text(probe_for("C:/x")->fix_path("uid://ba")), "uid://ba"); // Not its family.
	}
	{
		WithResourcePath settings("");
		EXPECT_EQ(text(probe_for("res://a")->fix_path("res://a\\b")), "a/b");
	}
	const String user_dir = OS::get_singleton()->get_user_data_dir();
	EXPECT_EQ(probe_for("user://s")->fix_path("user://s/t"), user_dir + "/s/t");
}

TEST(FileAccess, OpenWritesAndReadsDiskFiles) {
	TempPath temp("plain.txt");
	Error err = FAILED;
	{
		Ref<FileAccess> f = FileAccess::open(temp.path, FileAccess::WRITE_READ, &err);
		ASSERT_EQ(err, OK);
		EXPECT_TRUE(f->store_line("hello"));
		EXPECT_TRUE(f->store_32(0x44434241));
		f->seek(0);
		EXPECT_EQ(text(f->get_line()), "hello");
		EXPECT_EQ(f->get_32(), 0x44434241u);
		EXPECT_FALSE(f->eof_reached());
		EXPECT_EQ(f->get_8(), 0);
		EXPECT_TRUE(f->eof_reached());
		EXPECT_EQ(f->get_length(), 10u);
		EXPECT_EQ(f->get_path(), temp.path);
	}
	EXPECT_TRUE(FileAccess::exists(temp.path));
	EXPECT_EQ(FileAccess::get_file_as_bytes(temp.path).size(), 10);
	EXPECT_EQ(text(FileAccess::get_file_as_string(temp.path)), "hello\nABCD");
	EXPECT_GT(FileAccess::get_modified_time(temp.path), 1600000000u);

	// READ_WRITE keeps the content; WRITE empties the file.
	Ref<FileAccess> rw = FileAccess::open(temp.path, FileAccess::READ_WRITE, &err);
	ASSERT_EQ(err, OK);
	EXPECT_TRUE(rw->store_8('J'));
	rw->close();
	EXPECT_EQ(text(FileAccess::get_file_as_string(temp.path).substr(0, 5)), "Jello");
	EXPECT_EQ(FileAccess::get_file_as_bytes(temp.path).size(), 10);
	EXPECT_EQ(err, OK);
	Ref<FileAccess> w = FileAccess::open(temp.path, FileAccess::WRITE);
	w->close();
	EXPECT_EQ(FileAccess::get_file_as_bytes(temp.path).size(), 0);
}

TEST(FileAccess, MissingFilesFailWithoutAnAccessor) {
	TempPath missing("missing.bin");
	Error err = OK;
	EXPECT_TRUE(FileAccess::open(missing.path, FileAccess::READ, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
	EXPECT_FALSE(FileAccess::exists(missing.path));
	EXPECT_EQ(text(FileAccess::get_md5(missing.path)), "");

	Error bytes_err = OK;
	EXPECT_TRUE(FileAccess::get_file_as_bytes(missing.path, &bytes_err).is_empty());
	EXPECT_EQ(bytes_err, ERR_FILE_NOT_FOUND);

	ErrorCapture capture;
	EXPECT_TRUE(FileAccess::get_file_as_bytes(missing.path).is_empty());
	EXPECT_EQ(capture.last().message, "Can't open file from path '" + text(missing.path) + "'.");
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: Vector<uint8_t>()");
	capture.clear();
	EXPECT_TRUE(FileAccess::get_file_as_string(missing.path).is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Can't get file as string from path '" + text(missing.path) + "'.");
}

TEST(FileAccess, DigestsReadTheWholeFileInBlocks) {
	TempPath empty("empty.bin");
	empty.write("");
	EXPECT_EQ(text(FileAccess::get_md5(empty.path)), "d41d8cd98f00b204e9800998ecf8427e");
	EXPECT_EQ(text(FileAccess::get_sha256(empty.path)), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

	// More than one 32 KiB block: every byte is fed, not just the first block.
	TempPath big("big.bin");
	{
		Ref<FileAccess> f = FileAccess::open(big.path, FileAccess::WRITE);
		ASSERT_TRUE(f.is_valid());
		for (int32_t i = 0; i < 40000; i++) {
			f->store_8('a');
		}
	}
	EXPECT_EQ(text(FileAccess::get_md5(big.path)), "15725c9aaac02fda4d458ad5416f6992");
}

TEST(FileAccess, ReadOnlyAttributeRoundTripsAndHiddenIsUnavailable) {
	TempPath temp("ro.txt");
	temp.write("x");
	EXPECT_FALSE(FileAccess::get_read_only_attribute(temp.path));
	EXPECT_EQ(FileAccess::set_read_only_attribute(temp.path, true), OK);
	EXPECT_TRUE(FileAccess::get_read_only_attribute(temp.path));
	EXPECT_EQ(FileAccess::set_read_only_attribute(temp.path, false), OK);
	EXPECT_FALSE(FileAccess::get_read_only_attribute(temp.path));
	EXPECT_TRUE(FileAccess::get_unix_permissions(temp.path).has_flag(FileAccess::UNIX_READ_OWNER));
	EXPECT_FALSE(FileAccess::get_hidden_attribute(temp.path));
	EXPECT_EQ(FileAccess::set_hidden_attribute(temp.path, true), ERR_UNAVAILABLE);
}

TEST(FileAccess, PackFilesAreReadFirstAndAnswerFixedAttributes) {
	WithFakePack pack;
	Error err = FAILED;
	Ref<FileAccess> f = FileAccess::open("res://data/file.txt", FileAccess::READ, &err);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(text(f->get_as_text()), "pack");
	// The key is taken over the simplified path.
	EXPECT_TRUE(FileAccess::open("res://data/./x/../file.txt", FileAccess::READ).is_valid());
	EXPECT_EQ(pack.source->opened, 2);

	// Writes go to the disk, where there is no such file.
	EXPECT_TRUE(FileAccess::open("res://data/file.txt", FileAccess::READ_WRITE, &err).is_null());
	EXPECT_NE(err, OK);
	EXPECT_EQ(pack.source->opened, 2);

	EXPECT_TRUE(FileAccess::exists("res://data/file.txt"));
	EXPECT_EQ(FileAccess::get_modified_time("res://data/file.txt"), 0u);
	EXPECT_EQ(int64_t(FileAccess::get_unix_permissions("res://data")), 0);
	EXPECT_EQ(FileAccess::set_read_only_attribute("res://data/file.txt", true), ERR_UNAVAILABLE);
	EXPECT_EQ(FileAccess::set_hidden_attribute("res://data", true), ERR_UNAVAILABLE);
	{
		// The digest reads in blocks larger than the file; the memory file warns of the
		// short read, as it does for every one.
		ErrorCapture capture;
		EXPECT_EQ(text(FileAccess::get_md5("res://data/file.txt")), "b484857901742afc9e9d4e9853596ce2");
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Reading less data than requested");
		EXPECT_EQ(capture.last().type, REPORT_WARNING);
	}

	// A refusing source falls through to the disk; a disabled directory is ignored.
	pack.source->refuse = true;
	EXPECT_TRUE(FileAccess::open("res://data/file.txt", FileAccess::READ, &err).is_null());
	pack.source->refuse = false;
	pack.packs.set_disabled(true);
	EXPECT_FALSE(FileAccess::exists("res://data/file.txt"));
	EXPECT_TRUE(FileAccess::open("res://data/file.txt", FileAccess::READ).is_null());
}

TEST(FileAccess, PackKeysAreTheDigestOfTheRelativePath) {
	// The digest's first eight bytes, read little-endian, are the first half of the key.
	const PackedData::PathMD5 key = PackedData::path_key("res://a/./b.txt");
	const PackedData::PathMD5 same = PackedData::path_key("a/b.txt");
	EXPECT_TRUE(key == same);
	const Vector<uint8_t> digest = String("a/b.txt").md5_buffer();
	uint64_t low = 0;
	for (int32_t i = 7; i >= 0; i--) {
		low = (low << 8) | digest[i];
	}
	EXPECT_EQ(key.a, low);
	EXPECT_FALSE(PackedData::path_key("res://a/c.txt") == key);
}

TEST(FileAccess, ScriptOpeningKeepsItsErrorPerThread) {
	TempPath missing("absent.txt");
	TempPath present("present.txt");
	present.write("ok");

	EXPECT_TRUE(FileAccess::_open(missing.path, FileAccess::READ).is_null());
	EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_NOT_FOUND);
	Error other_thread = FAILED;
	std::thread worker([&] {
		other_thread = FileAccess::get_open_error();
		FileAccess::_open(present.path, FileAccess::READ);
	});
	worker.join();
	EXPECT_EQ(other_thread, OK);
	EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_NOT_FOUND);

	EXPECT_TRUE(FileAccess::_open(present.path, FileAccess::READ).is_valid());
	EXPECT_EQ(FileAccess::get_open_error(), OK);
	EXPECT_TRUE(FileAccess::_get_file_as_bytes(missing.path).is_empty());
	EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_NOT_FOUND);

	// A plain file is not taken for a compressed one.
	EXPECT_TRUE(FileAccess::_open_compressed(present.path, FileAccess::READ).is_null());
	EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_UNRECOGNIZED);
	// A plain file is no encrypted block.
	EXPECT_TRUE(FileAccess::_open_encrypted_with_pass(present.path, FileAccess::READ, "pw").is_null());
	EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_UNRECOGNIZED);
}
