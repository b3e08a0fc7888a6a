// Tests of zip archives mounted as packs: archives written here with minizip's writer (through
// the engine's own "zipio" table) mount by extension and serve members and folders through
// "res://"; members read, seek backwards and end like files; archives inside data packs
// mount too, and one that replaces its own path is refused; a later archive replaces members only when asked; refusals give their texts.

#include "core/io/file_access_zip.h"

#include "core/io/dir_access.h"
#include "core/io/zip_io.h"
#include "tests/core/io/pack_test_helpers.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>

using namespace pack_test_helpers;

namespace {

// A name ending in "/" stands for a folder entry, which the reading loops skip. Members written
// with two fields leave stored at false and so go in deflated.
struct ZipMember {
	std::string name;
	std::string content;
	bool stored = false; // Written without compression.
};

// A text long enough to span several of the reader's seek pieces, and not all alike.
std::string zip_long_text() {
	std::string text;
	// The terms run 0, 919, 838 and so on. As 7919 shares no factor with 1000, all 1000 remainders
	// appear before the list repeats, giving 3890 bytes per round and 11670 in all. The largest
	// product, 2999 * 7919, still fits in 32 bits.
	for (int32_t i = 0; i < 3000; i++) {
		text += std::to_string(i * 7919 % 1000) + ",";
	}
	return text;
}

// Each entry covers a case of its own: a stored member, a folder entry, a long deflated member, a
// member whose folder "dir/sub/" has no entry, and a member of no bytes.
const std::vector<ZipMember> ZIP_SAMPLE = {
	{ "a.txt", "alpha", true },
	{ "dir/", "" },
	{ "dir/b.txt", zip_long_text() },
	{ "dir/sub/c.txt", "see" },
	{ "dir/empty.txt", "" },
};

// Writes the members as a zip archive at p_path through the engine's file access.
void write_zip(const String &p_path, const std::vector<ZipMember> &p_members) {
	// The io table is given this holder's address, so it has to stay in scope until zipClose is
	// done.
	Ref<FileAccess> holder;
	zlib_filefunc64_def io = zipio_create_io(&holder);
	// The temporary UTF-8 buffer lives until the end of this statement, which is long enough for
	// the open call.
	zipFile zip = zipOpen2_64(p_path.utf8().get_data(), APPEND_STATUS_CREATE, nullptr, &io);
	// A failed ASSERT leaves only this helper, not the calling test; the test then goes on and
	// fails later, when it mounts or reads the archive.
	ASSERT_NE(zip, nullptr);
	for (const ZipMember &member : p_members) {
		zip_fileinfo info = {};
		// Method 0 stores the bytes as they are, and then the compression level has no effect.
		ASSERT_EQ(zipOpenNewFileInZip(zip, member.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
						  member.stored ? 0 : Z_DEFLATED, Z_DEFAULT_COMPRESSION),
				ZIP_OK);
		// Folder entries and empty members also pass through here, with a length of zero.
		ASSERT_EQ(zipWriteInFileInZip(zip, member.content.data(), unsigned(member.content.size())), ZIP_OK);
		ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
	}
	// Closing writes the central directory, the index by which a reader finds the members; an
	// archive left open could not be mounted.
	ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// A pack registry with the zip source as its second source, as start-up will set it up.
struct ZipRegistry : PackRegistry {
	// The base is built before this body runs, so packs is ready to take the source. The archive
	// object is a shared singleton, while the registry is made anew for each use.
	ZipRegistry() { packs.add_pack_source(ZipArchive::get_singleton()); }
};

// Lists names in the order the folder gives them, without sorting, so the expected lists also fix
// that order. The "<null>" entry tells a folder that did not open from one that is empty.
std::vector<std::string> zip_listing(const String &p_path) {
	std::vector<std::string> names;
	Ref<DirAccess> da = DirAccess::open(p_path);
	if (da.is_null()) {
		return { "<null>" };
	}
	da->list_dir_begin();
	for (String name = da->get_next(); !name.is_empty(); name = da->get_next()) {
		// current_is_dir() speaks of the entry get_next() has just returned, so it must be asked
		// before the next step.
		names.push_back(text(name) + (da->current_is_dir() ? "/" : ""));
	}
	return names;
}

// Returns just the bytes that were delivered, so a short read shows as a shorter string. It needs
// an open file: a closed accessor returns uint64_t(-1) as its count, and resize() would throw on
// that.
std::string zip_read(const Ref<FileAccess> &p_file, uint64_t p_length) {
	std::string bytes(p_length, '\0');
	const uint64_t got = p_file->get_buffer(reinterpret_cast<uint8_t *>(bytes.data()), p_length);
	bytes.resize(got);
	return bytes;
}

} // namespace

TEST(ZipPack, ArchivesMountByExtensionAndServeMembersAndFolders) {
	// The upper-case name shows that the extension is matched without regard to case.
	for (const char *name : { "data.zip", "data.ZIP", "data.pcz" }) {
		SCOPED_TRACE(name);
		PackFolder folder;
		const String path = folder.at(name);
		write_zip(path, ZIP_SAMPLE);
		ZipRegistry registry;
		ASSERT_TRUE(registry.packs.load_resource_pack(path, true, 0));

		for (const ZipMember &member : ZIP_SAMPLE) {
			if (member.name.back() == '/') {
				continue;
			}
			const String res = "res://" + String::utf8(member.name.c_str());
			// The empty member must read as "", which differs from the "<null>" that a missing
			// path gives below.
			EXPECT_EQ(read_through_engine(res), member.content) << member.name;
			Ref<FileAccess> file = FileAccess::open(res, FileAccess::READ);
			ASSERT_TRUE(file.is_valid());
			// The length is that of the unpacked content, so the long deflated member gives 11670
			// and not its packed size.
			EXPECT_EQ(file->get_length(), member.content.size());
		}
		EXPECT_EQ(zip_listing("res://"), (std::vector<std::string>{ "dir/", "a.txt" }));
		// "sub/" is listed although the archive has no entry for it; the path of "dir/sub/c.txt"
		// is enough to create the folder.
		EXPECT_EQ(zip_listing("res://dir"), (std::vector<std::string>{ "sub/", "b.txt", "empty.txt" }));
		EXPECT_EQ(read_through_engine("res://missing.txt"), "<null>");
	}
}

TEST(ZipPack, MembersSeekBackwardsAndEndLikeFiles) {
	PackFolder folder;
	const String path = folder.at("data.zip");
	const std::string long_text = zip_long_text();
	// The same text is held both ways, so the checks below have to give equal results whether the
	// bytes are copied or inflated.
	write_zip(path, { { "stored.txt", long_text, true }, { "deflated.txt", long_text, false } });
	ZipRegistry registry;
	ASSERT_TRUE(registry.packs.load_resource_pack(path, true, 0));

	for (const char *member : { "res://stored.txt", "res://deflated.txt" }) {
		SCOPED_TRACE(member);
		Ref<FileAccess> file = FileAccess::open(member, FileAccess::READ);
		ASSERT_TRUE(file.is_valid());
		file->seek(5000);
		EXPECT_EQ(file->get_position(), 5000u);
		EXPECT_EQ(zip_read(file, 100), long_text.substr(5000, 100));
		file->seek(1234); // Backwards: the member restarts.
		EXPECT_EQ(zip_read(file, 100), long_text.substr(1234, 100));

		// This lands at 11670 - 10 = 11660. The read asks for 64 bytes, gets the last 10, and by
		// running past the end sets the end flag.
		file->seek_end(-10);
		EXPECT_EQ(zip_read(file, 64), long_text.substr(long_text.size() - 10));
		EXPECT_TRUE(file->eof_reached());
		EXPECT_EQ(file->get_error(), ERR_FILE_EOF);
		EXPECT_EQ(zip_read(file, 64), "");

		// Seeking clears the end flag, and the full read then shows that the member can be used
		// again from its start.
		file->seek(0);
		EXPECT_FALSE(file->eof_reached());
		EXPECT_EQ(zip_read(file, long_text.size()), long_text);
	}
}

TEST(ZipPack, ArchivesInsideDataPacksMount) {
	PackFolder folder;
	const String zip = folder.at("inner.zip");
	write_zip(zip, ZIP_SAMPLE);
	const std::vector<uint8_t> zip_bytes = read_bytes(zip);
	// The string is built from a pair of iterators because the archive holds zero bytes, at which
	// a C string would be cut.
	const String pack = folder.pack("game.pck", { { "inner.zip", std::string(zip_bytes.begin(), zip_bytes.end()) } });

	ZipRegistry registry;
	ASSERT_TRUE(registry.packs.load_resource_pack(pack, false, 0));
	ASSERT_TRUE(registry.packs.load_resource_pack("res://inner.zip", false, 0));
	EXPECT_EQ(read_through_engine("res://dir/sub/c.txt"), "see");
	EXPECT_EQ(read_through_engine("res://dir/b.txt"), zip_long_text());
}

TEST(ZipPack, AnArchiveThatReplacesItsOwnPathIsRefusedNotRecursed) {
	PackFolder folder;
	const String zip = folder.at("inner.zip");
	// The member named "inner.zip" is the trap: it has the same path as the archive will have
	// inside the pack.
	write_zip(zip, { { "inner.zip", "not the archive any more" }, { "x.txt", "x" } });
	const std::vector<uint8_t> zip_bytes = read_bytes(zip);
	const String pack = folder.pack("game.pck", { { "inner.zip", std::string(zip_bytes.begin(), zip_bytes.end()) } });

	ZipRegistry registry;
	ASSERT_TRUE(registry.packs.load_resource_pack(pack, false, 0));
	ASSERT_TRUE(registry.packs.load_resource_pack("res://inner.zip", true, 0));
	ErrorCapture errors;
	// The result is "" and not "<null>", so the path is known to the registry but yields no bytes.
	EXPECT_EQ(read_through_engine("res://x.txt"), "");
	EXPECT_NE(errors.reports().at(0).message.find("it lies inside itself"), std::string::npos);
}

TEST(ZipPack, LaterArchivesReplaceMembersOnlyWhenAsked) {
	for (const bool replace : { false, true }) {
		SCOPED_TRACE(replace ? "replace" : "keep");
		PackFolder folder;
		const String first = folder.at("first.zip");
		const String second = folder.at("second.zip");
		write_zip(first, { { "same.txt", "first" } });
		write_zip(second, { { "same.txt", "second" }, { "new.txt", "new" } });
		ZipRegistry registry;
		ASSERT_TRUE(registry.packs.load_resource_pack(first, true, 0));
		// The flag of the later load decides who wins a shared path. The first load passes true as
		// well, but has nothing to replace.
		ASSERT_TRUE(registry.packs.load_resource_pack(second, replace, 0));
		EXPECT_EQ(read_through_engine("res://same.txt"), replace ? "second" : "first");
		// A path that only the second archive has is added in both cases.
		EXPECT_EQ(read_through_engine("res://new.txt"), "new");
	}
}

TEST(ZipPack, RefusalsGiveTheirTexts) {
	PackFolder folder;
	const String zip = folder.at("data.zip");
	write_zip(zip, ZIP_SAMPLE);
	const String renamed = folder.at("data.pck");
	write_bytes(renamed, read_bytes(zip));
	const String junk = folder.at("junk.zip");
	write_bytes(junk, text_of("this is not an archive"));

	ZipRegistry registry;
	// The source is called directly, so the answers and texts are its own and not those of the
	// registry.
	ZipArchive *archive = ZipArchive::get_singleton();
	{
		ErrorCapture errors;
		// The bytes are a valid archive, but the extension is not one of its own. It declines
		// without an error, unlike the two refusals below.
		EXPECT_FALSE(archive->try_open_pack(renamed, true, 0));
		EXPECT_EQ(errors.count(), 0u);
	}
	{
		ErrorCapture errors;
		// The same file mounts at offset 0 in other tests, so the offset alone causes this
		// refusal.
		EXPECT_FALSE(archive->try_open_pack(zip, true, 16));
		EXPECT_EQ(errors.last().message, "Invalid PCK data. Note that loading files with a non-zero offset isn't supported with ZIP archives.");
	}
	{
		ErrorCapture errors;
		// Here the extension fits, so the source does try to open the file and fails on its
		// content.
		EXPECT_FALSE(archive->try_open_pack(junk, true, 0));
		EXPECT_EQ(errors.last().error, "Parameter \"zfile\" is null.");
	}
}

TEST(ZipPack, MisspelledMembersAndWritesGiveClosedOrRefusingAccessors) {
	PackFolder folder;
	const String zip = folder.at("data.zip");
	write_zip(zip, ZIP_SAMPLE);
	ZipRegistry registry;
	ASSERT_TRUE(registry.packs.load_resource_pack(zip, true, 0));

	ErrorCapture errors;
	// The registry normalizes this to res://a.txt; the archive keeps stored names only.
	Ref<FileAccess> file = FileAccess::open("res://dir/../a.txt", FileAccess::READ);
	// The reference is valid although nothing was opened, so a caller has to ask is_open() or
	// get_error() as well.
	ASSERT_TRUE(file.is_valid());
	EXPECT_NE(errors.reports().at(0).message.find("File 'res://dir/../a.txt' doesn't exist."), std::string::npos);
	EXPECT_FALSE(file->is_open());
	EXPECT_EQ(file->get_error(), ERR_UNCONFIGURED);
	uint8_t byte = 0;
	// A read on the closed accessor returns the largest 64-bit value, not 0, which would look like
	// the end of a file.
	EXPECT_EQ(file->get_buffer(&byte, 1), uint64_t(-1));
	EXPECT_EQ(errors.last().error, "Parameter \"zfile\" is null.");

	Ref<FileAccess> member = FileAccess::open("res://a.txt", FileAccess::READ);
	ASSERT_TRUE(member.is_valid());
	// Both ways of changing a member are turned down, and the last read shows its content is as
	// before.
	EXPECT_FALSE(member->store_8('x'));
	EXPECT_EQ(member->resize(0), ERR_UNAVAILABLE);
	EXPECT_EQ(read_through_engine("res://a.txt"), "alpha");
}
