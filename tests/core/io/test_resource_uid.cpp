// Tests of ResourceUID: the text form both ways, new ids, the table with its reports, the
// singleton rule, and the id cache reader over well-formed and damaged files.

#include "core/io/resource_uid.h"

#include "core/io/file_access.h"
#include "core/io/file_access_memory.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "tests/test_host/error_capture.h"

#include "tests/test_host/empty_object_table.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using ID = ResourceUID::ID;

// An id cache file built byte by byte, little-endian as the format is.
class UidCacheBytes {
public:
	Vector<uint8_t> bytes;

	UidCacheBytes &u32(uint32_t p_value) {
		for (int i = 0; i < 4; i++) {
			// Takes the lowest byte first, so 34 becomes the bytes 22 00 00 00 in hexadecimal.
			bytes.push_back(uint8_t(p_value >> (8 * i)));
		}
		return *this;
	}
	UidCacheBytes &u64(uint64_t p_value) {
		for (int i = 0; i < 8; i++) {
			bytes.push_back(uint8_t(p_value >> (8 * i)));
		}
		return *this;
	}
	// Appends the bare bytes with no length and no terminator. That lets a test announce a length
	// that differs from what follows.
	UidCacheBytes &text(const std::string &p_text) {
		for (char c : p_text) {
			bytes.push_back(uint8_t(c));
		}
		return *this;
	}
	UidCacheBytes &entry(ID p_id, const std::string &p_path) {
		return u64(uint64_t(p_id)).u32(uint32_t(p_path.size())).text(p_path);
	}
};

class ResourceUIDTest : public testing::Test {
protected:
	// The start-up's id map steps aside, so that the test's map is the singleton.
	WithEmptyObjectTable core_objects_aside;
	// Must stay below core_objects_aside. Members are built in order of declaration, and the
	// constructor takes the singleton only when none is set; destruction runs in reverse, so this
	// map goes before the start-up's map returns.
	ResourceUID uids;

	Error load(const UidCacheBytes &p_file, bool p_reset) {
		Ref<FileAccessMemory> f;
		f.instantiate();
		// An EXPECT is used because the ASSERT macros return without a value, which does not
		// compile in a function that returns an Error.
		EXPECT_EQ(f->open_custom(p_file.bytes.ptr(), uint64_t(p_file.bytes.size())), OK);
		return uids.load_from_file(f, p_reset);
	}
	// The UTF-8 buffer is a temporary, so the text is copied into a std::string before the buffer
	// goes.
	std::string path_of(ID p_id) { return uids.get_id_path(p_id).utf8().get_data(); }
};

TEST(ResourceUIDText, IdsAndTextsConvertBothWays) {
	WithEmptyObjectTable core_objects_aside;
	ResourceUID uids;
	struct Case {
		ID id;
		const char *text;
	};
	// Ids are written in base 34 with the highest digit first: 'a' to 'y' are 0 to 24 and '0' to
	// '8' are 25 to 33. So 1000 = 29 * 34 + 14 gives '4' and 'o', and 34 = 1 * 34 + 0 gives "ba".
	const Case written[] = {
		{ 0, "uid://a" },
		{ 25, "uid://0" },
		{ 33, "uid://8" },
		{ 34, "uid://ba" },
		{ 1000, "uid://4o" },
		{ INT64_MAX, "uid://d4n4ub6itg400" },
		{ -1, "uid://<invalid>" },
		{ INT64_MIN, "uid://<invalid>" },
	};
	for (const Case &c : written) {
		EXPECT_EQ(uids.id_to_text(c.id), String(c.text)) << c.id;
		// All negative ids share one text, which reads back as -1, so INT64_MIN could not make the
		// round trip.
		if (c.id >= 0) {
			EXPECT_EQ(uids.text_to_id(String(c.text)), c.id) << c.text;
		}
	}

	// What the reader accepts beyond what the writer makes, and what it refuses.
	const Case read[] = {
		{ 0, "uid://" },
		{ 25, "uid://z" },
		{ 34, "uid://9" },
		{ -1, "uid://<invalid>" },
		{ -1, "res://icon.png" },
		{ -1, "UID://ba" },
		{ -1, "uid://bA" },
		{ -1, "uid://b-a" },
		{ -1, "" },
		// Fourteen digits overflow 64 bits; the wrapped value had its sign bit set.
		{ 914071329646854143, "uid://88888888888888" },
		{ 9122145642523687967, "uid://bbbbbbbbbbbbbbbbbbbb" },
	};
	// The reader also takes 'z' as 25, the same as '0', and '9' as 34, so "9" equals "ba". No
	// digits at all give 0. Fourteen times '8' is 34^14 - 1, which wraps to 10137443366501629951;
	// with the top bit cleared, 914071329646854143 remains, so an overlong text does not turn into
	// a negative id.
	for (const Case &c : read) {
		EXPECT_EQ(uids.text_to_id(String(c.text)), c.id) << c.text;
	}
}

TEST_F(ResourceUIDTest, CreatedIdsAreValidFreeAndNotRegistered) {
	ErrorCapture capture;
	const ID first = uids.create_id();
	const ID second = uids.create_id();
	EXPECT_GE(first, 0);
	EXPECT_GE(second, 0);
	EXPECT_NE(first, second);
	// create_id only hands out a number. The caller has to pass it to add_id before the table
	// knows it.
	EXPECT_FALSE(uids.has_id(first));
	EXPECT_FALSE(uids.has_id(second));
	EXPECT_EQ(capture.count(), 0u);
}

TEST_F(ResourceUIDTest, TableOperationsReportMisuseAndKeepTheirState) {
	ErrorCapture capture;
	uids.add_id(34, "res://first.png");
	// add_id refuses an id that is already taken and keeps the first path. Changing a path is the
	// job of set_id, which in turn refuses an id that is not there.
	uids.add_id(34, "res://second.png");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"unique_ids.has(p_id)\" is true.");
	EXPECT_EQ(path_of(34), "res://first.png");

	uids.set_id(34, String::utf8("res://ünïcode.png"));
	EXPECT_EQ(path_of(34), "res://ünïcode.png");
	uids.set_id(35, "res://nowhere.png");
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().error, "Condition \"!unique_ids.has(p_id)\" is true.");
	EXPECT_FALSE(uids.has_id(35));

	uids.remove_id(34);
	EXPECT_FALSE(uids.has_id(34));
	EXPECT_EQ(capture.count(), 2u);
	uids.remove_id(34);
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.last().error, "Condition \"!unique_ids.has(p_id)\" is true.");

	EXPECT_EQ(uids.get_id_path(34), String());
	ASSERT_EQ(capture.count(), 4u);
	EXPECT_EQ(capture.last().error, "Condition \"!cache\" is true. Returning: String()");
	EXPECT_EQ(capture.last().message, "Unrecognized UID: \"uid://ba\".");

	// The invalid id is caught before the lookup, which is why its message differs from the one
	// for an unknown id.
	EXPECT_EQ(uids.get_id_path(ResourceUID::INVALID_ID), String());
	ASSERT_EQ(capture.count(), 5u);
	EXPECT_EQ(capture.last().error, "Condition \"p_id == INVALID_ID\" is true. Returning: String()");
	EXPECT_EQ(capture.last().message, "Invalid UID.");

	// An empty path is a path like any other.
	uids.add_id(7, "");
	// get_id_path returns an empty string both for this entry and for an unknown id. has_id tells
	// them apart, and the unchanged report count shows that the entry was found.
	EXPECT_TRUE(uids.has_id(7));
	EXPECT_EQ(path_of(7), "");
	EXPECT_EQ(capture.count(), 5u);
}

TEST_F(ResourceUIDTest, SecondInstanceReportsAndDrawsNoIds) {
	EXPECT_EQ(ResourceUID::get_singleton(), &uids);
	ErrorCapture capture;
	{
		ResourceUID second;
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"singleton != nullptr\" is true.");
		EXPECT_EQ(ResourceUID::get_singleton(), &uids);
		// The refused instance cannot draw ids: the call reports an error and returns INVALID_ID,
		// so callers have to check the result.
		EXPECT_EQ(second.create_id(), ResourceUID::INVALID_ID);
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.last().error, "Condition \"err != OK\" is true. Returning: INVALID_ID");
	}
	// The second instance is destroyed by now. Its destructor must leave the singleton alone,
	// because it never held it.
	EXPECT_EQ(ResourceUID::get_singleton(), &uids);
}

TEST_F(ResourceUIDTest, PathHelpersResolveIdTextsThroughTheSingleton) {
	uids.add_id(34, "res://ball.png");
	EXPECT_EQ(ResourceUID::ensure_path("uid://ba"), "res://ball.png");
	EXPECT_EQ(ResourceUID::ensure_path("res://other.png"), "res://other.png");
	EXPECT_EQ(ResourceUID::uid_to_path("uid://ba"), "res://ball.png");
	// Id 34 is registered for this path, yet the path comes back unchanged: path_to_uid does not
	// search the table for it here.
	EXPECT_EQ(ResourceUID::path_to_uid("res://ball.png"), "res://ball.png");

	ErrorCapture capture;
	// uid_to_path does not test the prefix: a plain path is an invalid id.
	EXPECT_EQ(ResourceUID::uid_to_path("res://ball.png"), String());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Invalid UID.");
}

TEST(ResourceUIDScript, ScriptsSeeTheMethodsAndTheConstant) {
	WithEmptyObjectTable core_objects_aside;
	ResourceUID uids;
	ClassDB::register_class<ResourceUID>();
	bool valid = false;
	// The valid flag shows that the constant was really found; the number alone could not prove
	// it.
	EXPECT_EQ(ClassDB::get_integer_constant("ResourceUID", "INVALID_ID", &valid), -1);
	EXPECT_TRUE(valid);

	Callable::CallError error;
	const Variant id = int64_t(1000);
	// The call takes pointers to the arguments, so id has to stay alive until it returns.
	const Variant *args[] = { &id };
	EXPECT_EQ(String(uids.callp("id_to_text", args, 1, error)), "uid://4o");
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	for (const char *name : { "text_to_id", "create_id", "has_id", "add_id", "set_id", "get_id_path", "remove_id" }) {
		EXPECT_TRUE(ClassDB::has_method("ResourceUID", name)) << name;
	}
}

// --- The cache file ---------------------------------------------------------------------

TEST_F(ResourceUIDTest, CacheWithNoEntriesLoadsNothing) {
	uids.add_id(5, "res://old.png");
	EXPECT_EQ(load(UidCacheBytes().u32(0), false), OK);
	EXPECT_TRUE(uids.has_id(5));
	// With reset, even a file of zero entries empties the table. Without it, the load above left
	// id 5 in place.
	EXPECT_EQ(load(UidCacheBytes().u32(0), true), OK);
	EXPECT_FALSE(uids.has_id(5));
}

TEST_F(ResourceUIDTest, CacheMergesIntoTheTableWithoutClearing) {
	uids.add_id(1, "res://old_one.png");
	uids.add_id(2, "res://two.png");
	UidCacheBytes file;
	// Covers the three ways an entry can meet the table: id 1 is already there and takes the
	// file's path, id 3 is new, and id 4 has a path of length zero and is registered all the same.
	// Id 2 is missing from the file and stays.
	file.u32(3).entry(1, "res://new_one.png").entry(3, "res://three.png").entry(4, "");
	ASSERT_EQ(load(file, false), OK);
	EXPECT_EQ(path_of(1), "res://new_one.png");
	EXPECT_EQ(path_of(2), "res://two.png");
	EXPECT_EQ(path_of(3), "res://three.png");
	EXPECT_TRUE(uids.has_id(4));
	EXPECT_EQ(path_of(4), "");
}

// Damaged files: the complete entries before the damage stay registered, the load says
// ERR_FILE_CORRUPT, and nothing is allocated for bytes the file does not have.
TEST_F(ResourceUIDTest, DamagedCacheKeepsTheCompleteEntries) {
	struct Case {
		const char *name;
		UidCacheBytes file;
		const char *report;
	};
	// Each file starts with a whole entry for id 1 and then breaks. The first announces 13 path
	// bytes but has 8. The third announces 0x7FFFFFFE, which passes the limit, with 13 bytes left.
	// The last has the id and one of the four length bytes. A cut inside a path is reported by a
	// condition, a missing entry by the number of entries read.
	Case cases[] = {
		{ "last path cut short",
				UidCacheBytes().u32(2).entry(1, "res://one.png").u64(2).u32(13).text("res://tw"),
				"Condition \"rl != len\" is true. Returning: ERR_FILE_CORRUPT" },
		{ "length beyond the buffer limit",
				UidCacheBytes().u32(2).entry(1, "res://one.png").u64(2).u32(0xFFFFFFFF).text("res://two.png"),
				"Condition \"c.cs.size() != len + 1\" is true. Returning: ERR_FILE_CORRUPT" },
		{ "length within the limit but beyond the file",
				UidCacheBytes().u32(2).entry(1, "res://one.png").u64(2).u32(0x7FFFFFFE).text("res://two.png"),
				"Condition \"rl != len\" is true. Returning: ERR_FILE_CORRUPT" },
		{ "count beyond the entries",
				UidCacheBytes().u32(0xFFFFFFFF).entry(1, "res://one.png"),
				"ends after 1 of its 4294967295 entries." },
		{ "entry header cut short",
				UidCacheBytes().u32(2).entry(1, "res://one.png").u64(2).text("\x01"),
				"ends after 1 of its 2 entries." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		// The cases share one table, so reset is needed: otherwise id 1 could be left over from
		// the case before and hide a failure to register it.
		EXPECT_EQ(load(c.file, true), ERR_FILE_CORRUPT);
		ASSERT_EQ(capture.count(), 1u);
		// Some cases are known by the failed condition and others by the message, so both are
		// joined and searched together.
		const std::string report = capture.last().error + " " + capture.last().message;
		EXPECT_NE(report.find(c.report), std::string::npos) << report;
		EXPECT_EQ(path_of(1), "res://one.png");
		EXPECT_FALSE(uids.has_id(2));
	}
}

// Through the project's own cache file on disk.
class ResourceUIDCacheFileTest : public ResourceUIDTest {
protected:
	// The settings access belongs to the whole process. It is kept here so that TearDown can give
	// it back to later tests.
	OS::ProjectSettingsAccess saved_settings;
	// The settings are plain function pointers that cannot carry the fixture, so the folder and
	// the flag below have to be static.
	static std::filesystem::path &project_folder() {
		static std::filesystem::path folder;
		return folder;
	}
	static bool hidden_data_folder;

	static String resource_path() { return String::utf8(project_folder().generic_u8string().c_str()); }
	static bool setting_bool(const String &p_name) {
		// Only the one setting that names the hidden folder can be true, and only while the flag
		// is set; every other name gets false.
		return hidden_data_folder && p_name == "application/config/use_hidden_project_data_directory";
	}

	void SetUp() override {
		saved_settings = OS::get_project_settings_access();
		// The fixture's address in the name helps to keep the folders of separate runs apart.
		project_folder() = std::filesystem::temp_directory_path() / ("vexon_uid_test_" + std::to_string(uintptr_t(this)));
		std::filesystem::create_directories(project_folder());
		OS::ProjectSettingsAccess settings;
		settings.get_resource_path = &resource_path;
		settings.get_setting_bool = &setting_bool;
		OS::set_project_settings_access(settings);
		hidden_data_folder = false;
	}
	void TearDown() override {
		OS::set_project_settings_access(saved_settings);
		std::error_code ec;
		// The overload with an error code does not throw, so a folder that cannot be removed does
		// not fail the test.
		std::filesystem::remove_all(project_folder(), ec);
	}
	void write_cache(const char *p_folder, const UidCacheBytes &p_file) {
		std::filesystem::create_directories(project_folder() / p_folder);
		// Binary mode keeps the bytes as they are; in text mode some platforms would expand a byte
		// of value 10 into two.
		std::ofstream out(project_folder() / p_folder / "uid_cache.bin", std::ios::binary);
		out.write(reinterpret_cast<const char *>(p_file.bytes.ptr()), std::streamsize(p_file.bytes.size()));
	}
};
bool ResourceUIDCacheFileTest::hidden_data_folder = false;

TEST_F(ResourceUIDCacheFileTest, CacheFileLiesInTheProjectDataFolder) {
	EXPECT_EQ(ResourceUID::get_cache_file(), "res://vexon/uid_cache.bin");
	// The flag takes effect at the next call, so the path is worked out anew and not remembered
	// from the call above.
	hidden_data_folder = true;
	EXPECT_EQ(ResourceUID::get_cache_file(), "res://.vexon/uid_cache.bin");

	// The flag is still set, so the file has to lie in ".vexon" for load_from_cache to find it.
	write_cache(".vexon", UidCacheBytes().u32(1).entry(34, "res://ball.png"));
	ASSERT_EQ(uids.load_from_cache(true), OK);
	EXPECT_EQ(ResourceUID::ensure_path("uid://ba"), "res://ball.png");
}

TEST_F(ResourceUIDCacheFileTest, MissingCacheFileKeepsTheTable) {
	uids.add_id(5, "res://kept.png");
	// Reset is requested, yet id 5 survives: the table is cleared only once the file has been
	// opened, so a missing cache loses nothing.
	EXPECT_EQ(uids.load_from_cache(true), ERR_CANT_OPEN);
	EXPECT_TRUE(uids.has_id(5));
}

} // namespace
