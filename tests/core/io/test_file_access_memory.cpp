// Tests of FileAccessMemory: reads and writes stay inside the caller's block whatever the
// position, short transfers warn or fail after moving what fits, a closed accessor reports
// instead of touching memory, and paths find only registered blocks.

#include "core/io/file_access_memory.h"

#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A block of 8 bytes inside a larger guard area, so that any stray copy shows.
struct GuardedBlock {
	// The block is area[4] to area[11]; area[0..3] and area[12..15] are the guards. No test here
	// stores the byte 0xEE, so an overrun changes a guard.
	std::vector<uint8_t> area = std::vector<uint8_t>(16, 0xEE);
	Ref<FileAccessMemory> file;
	GuardedBlock() {
		for (uint8_t i = 0; i < 8; i++) {
			area[4 + i] = i;
		}
		file.instantiate();
		// The accessor gets a raw pointer into the vector, so area must not be resized while file
		// is in use. Tests can then look for stored bytes directly in area.
		file->open_custom(area.data() + 4, 8);
	}
	bool guards_intact() const {
		for (size_t i = 0; i < 4; i++) {
			// One index covers both sides: i = 3 checks area[3] and area[15].
			if (area[i] != 0xEE || area[12 + i] != 0xEE) {
				return false;
			}
		}
		return true;
	}
};

} // namespace

TEST(FileAccessMemory, ShortReadsWarnOnceAndReachTheEnd) {
	GuardedBlock block;
	block.file->seek(4);
	ErrorCapture capture;
	uint8_t out[10] = {};
	// Four of the 8 bytes remain after position 4, so asking for 10 gives the bytes 4, 5, 6 and 7.
	EXPECT_EQ(block.file->get_buffer(out, 10), 4u);
	EXPECT_EQ(out[0], 4);
	EXPECT_EQ(out[3], 7);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().type, REPORT_WARNING);
	EXPECT_EQ(capture.last().error, "Reading less data than requested");
	EXPECT_TRUE(block.file->eof_reached());
	EXPECT_EQ(block.file->get_error(), ERR_FILE_EOF);
	EXPECT_EQ(block.file->get_buffer(out, 0), 0u);
}

TEST(FileAccessMemory, ShortWritesFailAfterWritingWhatFits) {
	GuardedBlock block;
	block.file->seek(4);
	ErrorCapture capture;
	const uint8_t src[10] = { 9, 9, 9, 9, 9, 9, 9, 9, 9, 9 };
	EXPECT_FALSE(block.file->store_buffer(src, 10));
	EXPECT_EQ(capture.last().error, "Condition \"write < p_length\" is true. Returning: false");
	EXPECT_EQ(capture.last().message, "Writing less data than requested.");
	EXPECT_EQ(block.file->get_position(), 8u);
	// area[11] is the block's last byte (4 + 7), so the nines that fit were stored before the call
	// failed.
	EXPECT_EQ(block.area[11], 9);
	EXPECT_TRUE(block.guards_intact());
	EXPECT_EQ(block.file->resize(16), ERR_UNAVAILABLE);
}

TEST(FileAccessMemory, NothingOutsideTheBlockIsTouchedAfterSeeksPastTheEnd) {
	GuardedBlock block;
	ErrorCapture capture;
	for (int64_t offset : { int64_t(0), int64_t(3), int64_t(1) << 40 }) {
		block.file->seek_end(offset);
		uint8_t out[4] = { 1, 1, 1, 1 };
		EXPECT_EQ(block.file->get_buffer(out, 4), 0u);
		EXPECT_EQ(out[0], 1);
		EXPECT_FALSE(block.file->store_32(0x12345678));
	}
	// Adding a length of 1 to the largest position wraps to 0, which would pass a plain "position
	// + length" bounds check.
	block.file->seek(~uint64_t(0));
	EXPECT_EQ(block.file->get_8(), 0);
	EXPECT_FALSE(block.file->store_8(1));
	EXPECT_TRUE(block.guards_intact());
}

TEST(FileAccessMemory, ClosedAccessorsReportInsteadOfTouchingMemory) {
	Ref<FileAccessMemory> file;
	file.instantiate();
	EXPECT_FALSE(file->is_open());
	ErrorCapture capture;
	uint8_t out[2];
	EXPECT_EQ(file->get_buffer(out, 2), ~uint64_t(0));
	EXPECT_EQ(capture.last().error, "Parameter \"data\" is null.");
	EXPECT_EQ(file->get_buffer(nullptr, 2), ~uint64_t(0));
	file->seek(3);
	EXPECT_EQ(file->get_position(), 0u);
	EXPECT_EQ(file->get_length(), 0u);
	// Two reads, the seek, the position and the length report once each, so the null destination
	// adds no report of its own.
	EXPECT_EQ(capture.count(), 5u);

	static const uint8_t one = 7;
	EXPECT_EQ(file->open_custom(&one, 0), OK);
	EXPECT_TRUE(file->is_open());
	EXPECT_EQ(file->get_length(), 0u);
	file->close();
	// A block of length 0 counts as open, and close() does not change that.
	EXPECT_TRUE(file->is_open());
}

TEST(FileAccessMemory, PathsFindOnlyRegisteredBlocks) {
	Ref<FileAccessMemory> file;
	file.instantiate();
	{
		ErrorCapture capture;
		// The table of blocks is still null here, so this test relies on no earlier test in the
		// process leaving blocks registered.
		EXPECT_EQ(file->reopen("mem://a", FileAccess::READ), ERR_FILE_NOT_FOUND);
		EXPECT_EQ(capture.last().error, "Parameter \"files\" is null.");
		EXPECT_FALSE(file->file_exists("mem://a"));
	}
	Vector<uint8_t> bytes;
	bytes.push_back('h');
	bytes.push_back('i');
	FileAccessMemory::register_file("mem://a", bytes);
	EXPECT_TRUE(file->file_exists("mem://a"));
	EXPECT_EQ(file->reopen("mem://a", FileAccess::READ), OK);
	EXPECT_EQ(file->get_16(), 'h' | ('i' << 8));
	{
		ErrorCapture capture;
		EXPECT_EQ(file->reopen("mem://b", FileAccess::READ), ERR_FILE_NOT_FOUND);
		EXPECT_EQ(capture.last().message, "Can't find file 'mem://b'.");
	}
	// The accessor goes first, so that none opened on a registered block is left when cleanup()
	// runs.
	file.unref();
	FileAccessMemory::cleanup();
}
