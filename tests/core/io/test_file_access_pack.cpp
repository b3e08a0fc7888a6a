// Tests of mounting data packs and reading them back: packs written by the engine's writer
// (plain and encrypted, at the start of a file, at an offset and behind a trailer) serve
// their files and folders through "res://"; later packs replace and remove earlier files;
// the header checks give their texts; damaged directories are refused whole; pack files
// keep to their entry's bytes; pack folders list and navigate.

#include "core/io/file_access_pack.h"

#include "core/io/dir_access.h"
#include "core/variant/vformat.h"
#include "tests/core/io/pack_test_helpers.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

using namespace pack_test_helpers;

namespace {

const std::vector<PackItem> SAMPLE = {
	{ "res://a.txt", "alpha" },
	{ "dir/b.txt", "0123456789abcdef" }, // Exactly one cipher block.
	{ "dir/sub/c.txt", "see" },
	{ "dir/empty.txt", "" },
};

// Gives the names in the order the folder lists them, with "/" after folders. A folder that can't
// be opened gives the single name "<null>", so a failed open never looks like an empty folder.
std::vector<std::string> listing(const String &p_path) {
	std::vector<std::string> names;
	Ref<DirAccess> da = DirAccess::open(p_path);
	if (da.is_null()) {
		return { "<null>" };
	}
	da->list_dir_begin();
	for (String name = da->get_next(); !name.is_empty(); name = da->get_next()) {
		// current_is_dir() speaks of the entry get_next() returned last, so it has to be asked
		// before the loop advances.
		names.push_back(text(name) + (da->current_is_dir() ? "/" : ""));
	}
	return names;
}

// The pack's bytes after a prefix of p_prefix junk bytes.
std::vector<uint8_t> with_prefix(const std::vector<uint8_t> &p_pack, size_t p_prefix) {
	std::vector<uint8_t> bytes(p_prefix, 0xAB);
	bytes.insert(bytes.end(), p_pack.begin(), p_pack.end());
	return bytes;
}

} // namespace

TEST(PackMount, WrittenPacksServeFilesAndFoldersThroughResources) {
	// Encryption of the contents and of the directory are separate switches, so all four
	// combinations are mounted and must look the same to a reader.
	const struct {
		const char *name;
		bool encrypt_files;
		bool encrypt_directory;
	} cases[] = {
		{ "plain", false, false },
		{ "encrypted files", true, false },
		{ "encrypted directory", false, true },
		{ "both encrypted", true, true },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		PackFolder folder;
		// A copy, because the encrypt flag is changed per case and SAMPLE is shared with other
		// tests.
		std::vector<PackItem> items = SAMPLE;
		for (PackItem &item : items) {
			item.encrypt = c.encrypt_files;
		}
		const String pack = folder.pack("game.pck", items, c.encrypt_directory);
		PackRegistry registry;
		ASSERT_TRUE(registry.packs.load_resource_pack(pack, true, 0));

		for (const PackItem &item : items) {
			const String path = "res://" + String::utf8(item.target.c_str()).trim_prefix("res://");
			EXPECT_EQ(read_through_engine(path), item.content) << item.target;
			Ref<FileAccess> file = FileAccess::open(path, FileAccess::READ);
			ASSERT_TRUE(file.is_valid());
			// The length is that of the content, not of the padded cipher text: "alpha" stays 5
			// when encrypted, though a cipher block is 16 bytes.
			EXPECT_EQ(file->get_length(), item.content.size());
		}
		// The path is simplified before the lookup: "dir/./sub/../b.txt" becomes "dir/b.txt".
		EXPECT_TRUE(FileAccess::exists("res://dir/./sub/../b.txt"));
		EXPECT_EQ(read_through_engine("res://missing.txt"), "<null>");

		// Folders before files, no "." or ".."; the file set keeps registration order.
		EXPECT_EQ(listing("res://"), std::vector<std::string>({ "dir/", "a.txt" }));
		EXPECT_EQ(listing("res://dir"), std::vector<std::string>({ "sub/", "b.txt", "empty.txt" }));
		EXPECT_EQ(listing("res://dir/sub"), std::vector<std::string>({ "c.txt" }));
	}
}

TEST(PackMount, PacksAreFoundAtAnOffsetAndBehindATrailer) {
	PackFolder folder;
	const std::vector<uint8_t> pack = read_bytes(folder.pack("plain.pck", SAMPLE));

	// Appended at an offset the caller names: the writer's base counts from there.
	const String at_offset = folder.at("offset.bin");
	write_bytes(at_offset, with_prefix(pack, 1000));
	{
		PackRegistry registry;
		// The pack's first byte is at 1000 exactly, behind junk bytes 0 to 999.
		ASSERT_EQ(registry.packs.add_pack(at_offset, false, 1000), OK);
		EXPECT_EQ(read_through_engine("res://dir/sub/c.txt"), "see");
	}

	// Behind a trailer, found from the end; the base is marked relative to the pack.
	std::vector<uint8_t> relative = pack;
	// The flag goes into byte 20 of the header, ahead of the file base at byte 24. It is set in a
	// copy, so the pack read above stays as written.
	relative[20] |= PACK_REL_FILEBASE;
	std::vector<uint8_t> trailed = with_prefix(relative, 777);
	// The trailer is 12 bytes: the pack's length in 8, then the magic in 4. The start is found by
	// going back over both: for a pack of L bytes the file has 777 + L + 12, and taking off 12 and
	// L leaves 777.
	trailed.resize(trailed.size() + 12);
	put_64(trailed, trailed.size() - 12, relative.size());
	put_32(trailed, trailed.size() - 4, PACK_HEADER_MAGIC);
	const String trailer_path = folder.at("trailer.bin");
	write_bytes(trailer_path, trailed);
	{
		PackRegistry registry;
		ASSERT_EQ(registry.packs.add_pack(trailer_path, false, 0), OK);
		EXPECT_EQ(read_through_engine("res://a.txt"), "alpha");
	}

	// A trailer whose length points before the file's start is no pack.
	put_64(trailed, trailed.size() - 12, trailed.size());
	write_bytes(trailer_path, trailed);
	{
		PackRegistry registry;
		ErrorCapture errors;
		EXPECT_EQ(registry.packs.add_pack(trailer_path, false, 0), ERR_FILE_UNRECOGNIZED);
		EXPECT_EQ(errors.count(), 0u);
	}

	// An offset without the magic is refused without looking elsewhere.
	{
		PackRegistry registry;
		ErrorCapture errors;
		// 999 is one byte short of the pack, so the check there starts on a junk byte.
		EXPECT_EQ(registry.packs.add_pack(at_offset, false, 999), ERR_FILE_UNRECOGNIZED);
		EXPECT_EQ(errors.last().message, "Loading self-contained executable with offset not supported.");
		EXPECT_FALSE(registry.packs.has_path("a.txt"));
	}
}

TEST(PackMount, LaterPacksReplaceAndRemoveEarlierFiles) {
	PackFolder folder;
	const String first = folder.pack("first.pck", { { "a.txt", "one" }, { "keep/b.txt", "bee" }, { "c.txt", "sea" } });
	// The fourth value of an item marks a removal. "keep/b.txt" removes a file of the first pack;
	// "never/there.txt" names one that no pack holds.
	const String second = folder.pack("second.pck", {
															{ "a.txt", "two" },
															{ "keep/b.txt", "", false, true },
															{ "never/there.txt", "", false, true },
													});

	// The replace flag decides just the clash over "a.txt": the first pack's "one" stays without
	// it, and "two" takes over with it.
	for (const bool replace : { false, true }) {
		SCOPED_TRACE(replace ? "replace" : "keep");
		PackRegistry registry;
		ASSERT_EQ(registry.packs.add_pack(first, false, 0), OK);
		ASSERT_EQ(registry.packs.add_pack(second, replace, 0), OK);
		EXPECT_EQ(read_through_engine("res://a.txt"), replace ? "two" : "one");
		// Removals apply either way; their folders stay.
		EXPECT_FALSE(registry.packs.has_path("res://keep/b.txt"));
		EXPECT_TRUE(registry.packs.has_directory("res://keep"));
		// Removing an unknown path must not create the folders on the way to it.
		EXPECT_FALSE(registry.packs.has_directory("res://never"));
		EXPECT_EQ(read_through_engine("res://c.txt"), "sea");
	}
}

TEST(PackMount, HeaderChecksGiveTheirTexts) {
	PackFolder folder;
	const std::vector<uint8_t> good = read_bytes(folder.pack("good.pck", SAMPLE));
	// The engine counts as 4.4 here. Major is compared before minor, so 3.9 is accepted although 9
	// is above 4, while 4.5 and 5.0 are refused.
	const struct {
		uint32_t version, major, minor;
		const char *message; // Empty: accepted.
	} cases[] = {
		{ 1, 4, 4, "Pack version unsupported: 1." },
		{ 3, 4, 4, "Pack version unsupported: 3." },
		{ 2, 4, 5, "Pack created with a newer version of the engine: 4.5." },
		{ 2, 5, 0, "Pack created with a newer version of the engine: 5.0." },
		{ 2, 3, 9, "" },
		{ 2, 4, 4, "" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.message);
		std::vector<uint8_t> bytes = good;
		// The header holds the pack version at byte 4, the engine's major version at 8 and its
		// minor at 12. The rest stays valid, so a refusal comes from these three alone.
		put_32(bytes, 4, c.version);
		put_32(bytes, 8, c.major);
		put_32(bytes, 12, c.minor);
		const String path = folder.at("versioned.pck");
		write_bytes(path, bytes);
		PackRegistry registry;
		ErrorCapture errors;
		const bool accepted = std::string(c.message).empty();
		EXPECT_EQ(registry.packs.add_pack(path, false, 0), accepted ? OK : ERR_FILE_UNRECOGNIZED);
		// A refused pack must leave no paths behind, so acceptance and has_path() have to agree.
		EXPECT_EQ(registry.packs.has_path("a.txt"), accepted);
		if (!accepted) {
			EXPECT_EQ(errors.last().message, c.message);
		}
	}

	// Not a pack at all, and a missing file, are refused quietly.
	write_bytes(folder.at("text.txt"), text_of("just some text that is long enough to have an end"));
	PackRegistry registry;
	ErrorCapture errors;
	EXPECT_EQ(registry.packs.add_pack(folder.at("text.txt"), false, 0), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(registry.packs.add_pack(folder.at("absent.pck"), false, 0), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(errors.count(), 0u);
}

TEST(PackMount, DamagedDirectoriesAreRefusedWhole) {
	PackFolder folder;
	// One file "a.txt" (5 bytes, path written as 8) and one "b.txt" after it.
	const std::vector<uint8_t> good = read_bytes(folder.pack("good.pck", { { "a.txt", "alpha" }, { "b.txt", "bravo" } }, false, 1));
	// Byte positions in the written pack: the file count at 96, then the first entry. Its path
	// length takes 4 bytes and the padded path 8, so OFFSET is 112 and SIZE 120; 8 bytes of size
	// and 16 more put FLAGS at 144. A different path length for the first file would move all but
	// COUNT and LENGTH.
	constexpr size_t COUNT = 96, FIRST = 100, LENGTH = FIRST, OFFSET = FIRST + 4 + 8, SIZE = OFFSET + 8, FLAGS = SIZE + 8 + 16;
	const uint64_t file_length = good.size();
	// Each case overwrites one field at a byte position, 8 bytes if wide and 4 if not. Two values
	// are picked to wrap: an offset of UINT64_MAX - 2 plus the size 5 gives 2, and a size of
	// UINT64_MAX - 3 rounded up to a 16-byte cipher block gives 0. Both sums would look as if they
	// fit in the file.
	const struct {
		const char *name;
		size_t at;
		uint64_t value;
		bool wide;
		const char *message;
	} cases[] = {
		{ "count beyond the directory", COUNT, 1000000, false, "The pack directory lists 1000000 files" },
		{ "path length beyond the file", LENGTH, 0xFFFFFFF0u, false, "The pack directory is cut short in entry 0." },
		{ "offset beyond the file", OFFSET, file_length, true, "The pack entry 'a.txt' lies outside the pack file." },
		{ "offset that wraps", OFFSET, UINT64_MAX - 2, true, "The pack entry 'a.txt' lies outside the pack file." },
		{ "size beyond the file", SIZE, file_length, true, "The pack entry 'a.txt' lies outside the pack file." },
		{ "encrypted size that wraps", SIZE, UINT64_MAX - 3, true, "The pack entry 'a.txt' lies outside the pack file." },
		{ "file base beyond the file", 24, file_length + 1, true, "The file base of the pack" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// Starting from the good bytes each time keeps the damage of one case out of the next.
		std::vector<uint8_t> bytes = good;
		if (c.wide) {
			put_64(bytes, c.at, c.value);
		} else {
			put_32(bytes, c.at, uint32_t(c.value));
		}
		// The size is rounded up to whole cipher blocks just for encrypted entries, so this case
		// needs the flag as well. It is picked by its name: renaming the case in the table without
		// changing this line would drop the flag.
		if (std::string(c.name) == "encrypted size that wraps") {
			bytes[FLAGS] |= PACK_FILE_ENCRYPTED;
		}
		const String path = folder.at("damaged.pck");
		write_bytes(path, bytes);
		PackRegistry registry;
		ErrorCapture errors;
		EXPECT_EQ(registry.packs.add_pack(path, false, 0), ERR_FILE_UNRECOGNIZED);
		// A search instead of a comparison, because some of the table's messages are just the
		// beginning of the full text.
		EXPECT_NE(errors.last().message.find(c.message), std::string::npos) << errors.last().message;
		EXPECT_FALSE(registry.packs.has_path("a.txt"));
		// The entry of "b.txt" is intact, so its absence shows that good entries of a damaged
		// directory are not salvaged.
		EXPECT_FALSE(registry.packs.has_path("b.txt"));
	}

	// A header cut short is refused, not read as zeros.
	std::vector<uint8_t> cut(good.begin(), good.begin() + 60);
	write_bytes(folder.at("cut.pck"), cut);
	PackRegistry registry;
	ErrorCapture errors;
	EXPECT_EQ(registry.packs.add_pack(folder.at("cut.pck"), false, 0), ERR_FILE_UNRECOGNIZED);
	EXPECT_NE(errors.last().message.find("cut short in its header"), std::string::npos);
}

TEST(PackMount, AWrongKeyGivesNoData) {
	Vector<uint8_t> other = get_pack_key();
	// Changing one byte with a nonzero XOR is certain to give a key unlike the engine's.
	other.set(0, uint8_t(other[0] ^ 0x5A));
	// The packer takes its key as hexadecimal text, not as bytes.
	const String other_key = String::hex_encode_buffer(other.ptr(), other.size());

	PackFolder folder;
	// Writes a pack holding one encrypted file under the other key. With an encrypted directory
	// the mount itself must fail; with a plain one the failure moves to opening the file. The
	// checks are EXPECT_ and not ASSERT_, because a failing ASSERT_ returns without a value and
	// this lambda has to return the path.
	const auto write_with_other_key = [&](const String &p_name, bool p_encrypt_directory) {
		Ref<PCKPacker> packer;
		packer.instantiate();
		write_bytes(folder.at("secret.txt"), text_of("secret"));
		EXPECT_EQ(packer->pck_start(folder.at(p_name), 32, other_key, p_encrypt_directory), OK);
		EXPECT_EQ(packer->add_file("secret.txt", folder.at("secret.txt"), true), OK);
		EXPECT_EQ(packer->flush(), OK);
		return folder.at(p_name);
	};

	{
		PackRegistry registry;
		ErrorCapture errors;
		EXPECT_EQ(registry.packs.add_pack(write_with_other_key("dir.pck", true), false, 0), ERR_FILE_UNRECOGNIZED);
		// The first report is read by index below, so the test must stop here if there are too
		// few. The decryption reports first, on the digest, and the pack reader adds its own
		// report after it.
		ASSERT_GE(errors.count(), 2u);
		EXPECT_NE(errors.reports()[0].message.find("The MD5 sum of the decrypted file does not match"), std::string::npos);
		EXPECT_EQ(errors.last().message, "Can't open encrypted pack directory.");
	}
	{
		const String pack = write_with_other_key("entry.pck", false);
		PackRegistry registry;
		// The directory is readable without a key, so mounting succeeds and nothing has gone wrong
		// yet.
		ASSERT_EQ(registry.packs.add_pack(pack, false, 0), OK);
		ErrorCapture errors;
		EXPECT_EQ(read_through_engine("res://secret.txt"), "<null>");
		EXPECT_EQ(errors.last().message, text(vformat("Can't open encrypted pack-referenced file '%s'.", pack)));
	}
}

TEST(PackFile, ReadsKeepToTheEntry) {
	PackFolder folder;
	// Both kinds must act alike, so one body checks them against the same numbers.
	for (const bool encrypted : { false, true }) {
		SCOPED_TRACE(encrypted ? "encrypted" : "plain");
		// Alignment 1 puts the entries back to back.
		const String pack = folder.pack("edges.pck", { { "x.bin", "0123456789", encrypted }, { "y.bin", "NEXT", encrypted } }, false, 1);
		PackRegistry registry;
		ASSERT_EQ(registry.packs.add_pack(pack, false, 0), OK);
		Ref<FileAccess> file = FileAccess::open("res://x.bin", FileAccess::READ);
		ASSERT_TRUE(file.is_valid());

		uint8_t buffer[32] = {};
		file->seek(6);
		// Four of the 10 bytes remain after position 6. In the plain pack the "NEXT" of the second
		// entry follows directly, so a read that ran on would return its letters.
		EXPECT_EQ(file->get_buffer(buffer, sizeof(buffer)), 4u);
		EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), 4), "6789");
		EXPECT_TRUE(file->eof_reached());
		EXPECT_EQ(file->get_error(), ERR_FILE_EOF);
		EXPECT_EQ(file->get_buffer(buffer, 1), 0u);

		// Seeking clears the end state left by the short read. Position 10, the length itself,
		// does not count as past the end, but 11 does.
		file->seek(10);
		EXPECT_FALSE(file->eof_reached());
		file->seek(11);
		EXPECT_TRUE(file->eof_reached());
		EXPECT_EQ(file->get_buffer(buffer, 1), 0u);
		// Position plus length would wrap to 0 here and must still read nothing.
		file->seek(UINT64_MAX);
		EXPECT_EQ(file->get_buffer(buffer, 1), 0u);

		file->seek_end(0);
		EXPECT_EQ(file->get_position(), 10u);
		// Three back from the length 10 is position 7, where "789" starts.
		file->seek_end(-3);
		EXPECT_EQ(file->get_buffer(buffer, 3), 3u);
		EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), 3), "789");

		ErrorCapture errors;
		EXPECT_FALSE(file->store_8(1));
		EXPECT_EQ(file->resize(0), ERR_UNAVAILABLE);
		EXPECT_GE(errors.count(), 1u);
		file->close();
		EXPECT_FALSE(file->is_open());
		// A closed file answers UINT64_MAX, not the 0 of a read at the end, so a caller can tell
		// the two apart.
		EXPECT_EQ(file->get_buffer(buffer, 1), UINT64_MAX);
		EXPECT_EQ(errors.last().message, "File must be opened before use.");
	}
}

TEST(PackDir, NavigatesThePackedTree) {
	PackFolder folder;
	const String pack = folder.pack("tree.pck", { { "a/b/deep.txt", "d" }, { "top.txt", "t" } });
	PackRegistry registry;
	ASSERT_TRUE(registry.packs.load_resource_pack(pack, false, 0));
	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_RESOURCES);
	ASSERT_TRUE(da.is_valid());
	EXPECT_EQ(da->get_filesystem_type(), "PCK");
	EXPECT_EQ(da->get_current_dir(), "res://");
	EXPECT_EQ(da->change_dir(".."), ERR_INVALID_PARAMETER);

	// A backslash separates folders just as a slash does.
	EXPECT_EQ(da->change_dir("a\\b"), OK);
	EXPECT_EQ(da->get_current_dir(), "res://a/b");
	EXPECT_TRUE(da->file_exists("deep.txt"));
	EXPECT_TRUE(da->file_exists("res://top.txt"));
	EXPECT_FALSE(da->file_exists("res://nowhere/top.txt"));
	EXPECT_TRUE(da->dir_exists("res://"));
	EXPECT_TRUE(da->dir_exists("/a"));
	EXPECT_FALSE(da->dir_exists("c"));
	EXPECT_EQ(da->change_dir("missing"), ERR_INVALID_PARAMETER);
	// A failed change leaves the current folder as it was.
	EXPECT_EQ(da->get_current_dir(), "res://a/b");
	EXPECT_EQ(da->change_dir(".."), OK);
	EXPECT_EQ(da->get_current_dir(), "res://a");
	EXPECT_EQ(da->change_dir("../../.."), OK); // Stays at the root.
	EXPECT_EQ(da->get_current_dir(), "res://");

	// Packed folders are read-only: creating, removing and renaming are refused, even for a file
	// that exists.
	EXPECT_EQ(da->make_dir("new"), ERR_UNAVAILABLE);
	EXPECT_EQ(da->remove("top.txt"), ERR_UNAVAILABLE);
	EXPECT_EQ(da->rename("top.txt", "x.txt"), ERR_UNAVAILABLE);
}

TEST(PackMount, LoadingRefusesTheResourceRootAndADisabledRegistry) {
	PackFolder folder;
	const String pack = folder.pack("p.pck", SAMPLE);
	PackRegistry registry;
	EXPECT_FALSE(registry.packs.load_resource_pack("res://", false, 0));
	registry.packs.set_disabled(true);
	EXPECT_FALSE(registry.packs.load_resource_pack(pack, false, 0));
	registry.packs.set_disabled(false);
	EXPECT_FALSE(registry.packs.load_resource_pack(folder.at("absent.pck"), false, 0));
	// The same pack loads once the registry is enabled again, so the refusal above came from the
	// switch and not from the pack, and the failed loads did no lasting harm.
	EXPECT_TRUE(registry.packs.load_resource_pack(pack, false, 0));
}
