// Tests of the pack writer: the layout it writes (alignment, path padding, the stored size
// of encrypted entries), its refusals with their texts, the verbose progress lines, a source
// that shrinks before the flush, and a call through the script binding with its defaults.

#include "core/io/pck_packer.h"

#include "core/object/class_db.h"
#include "core/variant/variant.h"
#include "core/variant/vformat.h"
#include "tests/core/io/pack_test_helpers.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/print_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

using namespace pack_test_helpers;

namespace {

// The directory's entries as the writer laid them out: path field length, offset, size.
struct WrittenEntry {
	uint32_t path_field = 0;
	uint64_t offset = 0;
	uint64_t size = 0;
};

// Works only on a pack whose directory is not encrypted. Each entry is a 4-byte path length, the
// padded path and 36 more bytes, of which the first 16 are the offset and size. A path field of 8
// thus makes an entry of 48 bytes, and a wrong step would misread the entries after it. Offsets
// are relative to r_file_base, not to the start of the pack.
std::vector<WrittenEntry> plain_directory(const std::vector<uint8_t> &p_pack, uint64_t &r_file_base) {
	r_file_base = get_64(p_pack, 24);
	// Just the two low bytes of the count are read, which holds for directories of fewer than
	// 65536 entries. The path length is read the same way.
	const uint32_t count = uint32_t(p_pack[96]) | uint32_t(p_pack[97]) << 8;
	std::vector<WrittenEntry> entries;
	size_t at = 100;
	for (uint32_t i = 0; i < count; i++) {
		WrittenEntry entry;
		entry.path_field = uint32_t(p_pack[at]) | uint32_t(p_pack[at + 1]) << 8;
		at += 4 + entry.path_field;
		entry.offset = get_64(p_pack, at);
		entry.size = get_64(p_pack, at + 8);
		at += 8 + 8 + 16 + 4;
		entries.push_back(entry);
	}
	return entries;
}

} // namespace

TEST(PCKPacker, LaysOutAlignedEntries) {
	PackFolder folder;
	const std::vector<PackItem> items = { { "abcde", "12345", true }, { "res://f.txt", "xyz" }, { "gone", "", false, true } };
	const struct {
		int32_t alignment;
		uint64_t second_offset;
	} cases[] = {
		{ 32, 64 }, // 5 encrypted bytes are 16 + 40 = 56 stored, padded to 64.
		{ 1, 56 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.alignment);
		const std::vector<uint8_t> pack = read_bytes(folder.pack("layout.pck", items, false, c.alignment));
		uint64_t file_base = 0;
		const std::vector<WrittenEntry> entries = plain_directory(pack, file_base);
		ASSERT_EQ(entries.size(), 3u);
		EXPECT_EQ(file_base % uint64_t(c.alignment), 0u);
		EXPECT_EQ(entries[0].path_field, 8u); // Five bytes and three zeros.
		EXPECT_EQ(entries[0].offset, 0u);
		// The directory keeps the length of the original content, while the 56 bytes it takes up
		// when encrypted show only in the next entry's offset.
		EXPECT_EQ(entries[0].size, 5u);
		EXPECT_EQ(entries[1].offset, c.second_offset);
		// "xyz" takes 3 bytes without padding and 32 with it, so the removal's offset is 56 + 3 =
		// 59 or 64 + 32 = 96.
		EXPECT_EQ(entries[2].offset, c.second_offset + (c.alignment == 1 ? 3u : 32u));
		EXPECT_EQ(entries[2].size, 0u);
		// The data ends where the last entry's padding does: removals add nothing.
		EXPECT_EQ(pack.size(), file_base + entries[2].offset);
		if (c.alignment == 1) {
			EXPECT_EQ(std::string(pack.begin() + long(file_base + 56), pack.begin() + long(file_base + 59)), "xyz");
		}
	}
}

TEST(PCKPacker, RefusesWithItsTexts) {
	PackFolder folder;
	Ref<PCKPacker> packer;
	packer.instantiate();
	ErrorCapture errors;
	const String good_key = engine_key_text();
	// Each row breaks one thing: the bad keys come with a valid alignment, and a null key stands
	// for the good one so that only the alignment can be refused. The second key begins with g,
	// which is no hexadecimal digit, and gets the same text as the short one.
	const struct {
		const char *key;
		int32_t alignment;
		const char *message;
	} starts[] = {
		{ "abc", 32, "Invalid Encryption Key (must be 64 characters long)." },
		{ "g000000000000000000000000000000000000000000000000000000000000000", 32, "Invalid Encryption Key (must be 64 characters long)." },
		{ nullptr, 0, "Invalid alignment, must be greater then 0." },
		{ nullptr, -4, "Invalid alignment, must be greater then 0." },
	};
	for (const auto &c : starts) {
		SCOPED_TRACE(c.message);
		EXPECT_EQ(packer->pck_start(folder.at("x.pck"), c.alignment, c.key ? String(c.key) : good_key), ERR_CANT_CREATE);
		EXPECT_EQ(errors.last().message, c.message);
	}
	const String unwritable = folder.at("no/such/folder/x.pck");
	EXPECT_EQ(packer->pck_start(unwritable, 32, good_key), ERR_CANT_CREATE);
	EXPECT_EQ(errors.last().message, text(vformat("Can't open file to write: '%s'.", unwritable)));

	// Idle: nothing started, or flushed already.
	for (int32_t round = 0; round < 2; round++) {
		errors.clear();
		EXPECT_EQ(packer->add_file("a", folder.at("a"), false), ERR_INVALID_PARAMETER);
		EXPECT_EQ(packer->add_file_removal("a"), ERR_INVALID_PARAMETER);
		EXPECT_EQ(packer->flush(), ERR_INVALID_PARAMETER);
		EXPECT_EQ(errors.count(), 3u);
		EXPECT_EQ(errors.last().message, "File must be opened before use.");
		ASSERT_EQ(packer->pck_start(folder.at("x.pck"), 32, good_key), OK);
		// A source that cannot be opened fails only its own call. The pack stays open, so the
		// flush after it still succeeds and returns the packer to idle for the next round.
		EXPECT_EQ(packer->add_file("a", folder.at("absent"), false), ERR_FILE_CANT_OPEN);
		EXPECT_EQ(packer->flush(), OK);
	}
}

TEST(PCKPacker, PrintsProgressAndSurvivesAShrunkSource) {
	PackFolder folder;
	const String source = folder.at("big.txt");
	write_bytes(source, text_of("0123456789"));
	write_bytes(folder.at("small.txt"), text_of("s"));
	Ref<PCKPacker> packer;
	packer.instantiate();
	ASSERT_EQ(packer->pck_start(folder.at("p.pck"), 32, engine_key_text()), OK);
	// The size of 10 bytes is taken at this point, while the content is read at the flush. The
	// file must therefore be rewritten between the two calls for the sizes to disagree.
	ASSERT_EQ(packer->add_file("big.txt", source), OK);
	ASSERT_EQ(packer->add_file("small.txt", folder.at("small.txt")), OK);
	ASSERT_EQ(packer->add_file_removal("old.txt"), OK);
	write_bytes(source, text_of("0123")); // Shrinks after it was added.

	PrintCapture printed;
	ErrorCapture errors;
	ASSERT_EQ(packer->flush(true), OK);
	// Two lines are printed for three entries, yet the total in each line counts the removal too:
	// the first is 1 of 3, or 33 percent.
	ASSERT_EQ(printed.count(), 2u);
	const String expected = vformat("[1/3 - 33%%] PCKPacker flush: %s -> big.txt", source);
	EXPECT_EQ(printed.printed()[0].text, std::u32string(expected.get_data()));
	EXPECT_NE(errors.last().error.find("padded with zeros"), std::string::npos);

	PackRegistry registry;
	ASSERT_EQ(registry.packs.add_pack(folder.at("p.pck"), false, 0), OK);
	// The length is given explicitly because a string built from the literal alone would stop at
	// the first zero. The 4 bytes left in the source and 6 zeros make up the 10 recorded, so the
	// small file behind it keeps its place.
	EXPECT_EQ(read_through_engine("res://big.txt"), std::string("0123\0\0\0\0\0\0", 10));
	EXPECT_EQ(read_through_engine("res://small.txt"), "s");
}

TEST(PCKPacker, ScriptBindingUsesItsDefaults) {
	// Calls by name go through ClassDB, so the class must be registered before the first callp.
	ClassDB::register_class<PCKPacker>();
	PackFolder folder;
	write_bytes(folder.at("s.txt"), text_of("script"));
	Ref<PCKPacker> packer;
	packer.instantiate();
	Variant self(packer.ptr());
	Callable::CallError error;
	Variant result;
	const Variant path = folder.at("script.pck");
	// Only the path is passed, which leaves the alignment and the key to the defaults of the
	// binding. add_file and flush below likewise omit their last arguments.
	const Variant *start_args[] = { &path };
	self.callp("pck_start", start_args, 1, result, error);
	ASSERT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(result, Variant(OK));
	const Variant target = "s.txt", source = folder.at("s.txt");
	const Variant *add_args[] = { &target, &source };
	self.callp("add_file", add_args, 2, result, error);
	EXPECT_EQ(result, Variant(OK));
	self.callp("flush", nullptr, 0, result, error);
	EXPECT_EQ(result, Variant(OK));

	// Alignment 32 by default.
	uint64_t file_base = 0;
	// The returned entries are not needed; the call is made for the file base it writes to its
	// second argument.
	plain_directory(read_bytes(folder.at("script.pck")), file_base);
	EXPECT_EQ(file_base % 32, 0u);
}
