// Tests of FileAccessCompressed: files written and read back in every mode at the sizes
// where the block arithmetic turns (empty, inside one block, exactly one block, several),
// end-of-file and seeking at those edges, the magics, the refusals at open, and headers and
// blocks damaged in the ways a reader of outside data must survive.

#include "core/io/file_access_compressed.h"
#include "core/io/file_access_memory.h"
#include "tests/core/io/compression_test_helpers.h"
#include "tests/core/io/dir_access_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace compression_test_helpers;

namespace {

// Small enough that a few kilobytes span several blocks: 3 * 4096 + 17 = 12305 bytes take four.
constexpr uint32_t TEST_BLOCK = 4096;

// Configures an accessor without opening it. The mode and block size given here matter for
// writing; a reader takes them from the file's header, and of these settings needs just the magic
// to match.
Ref<FileAccessCompressed> compressed_file(Compression::Mode p_mode, const String &p_magic = "VCMP") {
	Ref<FileAccessCompressed> file;
	file.instantiate();
	file->configure(p_magic, p_mode, TEST_BLOCK);
	return file;
}

// Returns void because the ASSERT macros need that. A failed ASSERT leaves this helper but not the
// calling test. The file is closed before returning, so callers find it finished on disk.
void write_compressed(const String &p_path, Compression::Mode p_mode, const std::vector<uint8_t> &p_plain) {
	Ref<FileAccessCompressed> file = compressed_file(p_mode);
	ASSERT_EQ(file->reopen(p_path, FileAccess::WRITE), OK);
	ASSERT_TRUE(file->store_buffer(p_plain.data(), p_plain.size()));
	file->close();
}

std::vector<uint8_t> file_bytes(const String &p_path) {
	const std::string text = read_test_file(p_path);
	return std::vector<uint8_t>(text.begin(), text.end());
}

// Assembles the value byte by byte, so the result does not depend on the host's byte order. The
// casts come before the shifts because a byte would otherwise be promoted to a signed int, which
// << 24 can overflow. The caller must make sure that four bytes exist at p_at.
uint32_t le32(const std::vector<uint8_t> &p_bytes, size_t p_at) {
	return uint32_t(p_bytes[p_at]) | uint32_t(p_bytes[p_at + 1]) << 8 | uint32_t(p_bytes[p_at + 2]) << 16 | uint32_t(p_bytes[p_at + 3]) << 24;
}

void put32(std::vector<uint8_t> &r_bytes, size_t p_at, uint32_t p_value) {
	for (int32_t i = 0; i < 4; i++) {
		// at() throws on an offset outside the vector, so a wrong offset in a test stops it
		// instead of writing over other memory.
		r_bytes.at(p_at + i) = uint8_t(p_value >> (8 * i));
	}
}

// A compressed file held in memory, read through open_after_magic as the resource loader
// does after checking the magic itself.
struct MemoryCompressed {
	// Declared before the accessors and so destroyed after them: lower is opened on this vector's
	// data pointer, and the vector must not be resized once the constructor has run.
	std::vector<uint8_t> bytes;
	Ref<FileAccessMemory> lower;
	Ref<FileAccessCompressed> file;

	explicit MemoryCompressed(std::vector<uint8_t> p_bytes) :
		bytes(std::move(p_bytes)) {
		lower.instantiate();
		lower->open_custom(bytes.data(), bytes.size());
		// open_after_magic expects the four magic bytes to be consumed already, so reading starts
		// at the mode field, offset 4.
		lower->seek(4);
		file.instantiate();
	}
	// Kept apart from the constructor so that a test can start capturing errors in between and
	// check the returned code.
	Error open() { return file->open_after_magic(lower); }
};

} // namespace

TEST(FileAccessCompressed, RoundTripsAtEveryBlockEdgeInEveryWritableMode) {
	ScratchFolder folder;
	// Brotli is left out because it cannot be written; a test further down reads it from a
	// hand-made file.
	const Compression::Mode modes[] = { Compression::MODE_FASTLZ, Compression::MODE_DEFLATE, Compression::MODE_ZSTD, Compression::MODE_GZIP };
	for (Compression::Mode mode : modes) {
		// These give 1, 1, 2 and 4 blocks. At exactly 4096 bytes the second block is empty.
		for (size_t length : { size_t(0), size_t(100), size_t(TEST_BLOCK), size_t(3 * TEST_BLOCK + 17) }) {
			SCOPED_TRACE(testing::Message() << "mode " << mode << ", " << length << " bytes");
			const String path = folder.at("file.bin");
			const std::vector<uint8_t> plain = mixed_bytes(length);
			write_compressed(path, mode, plain);

			const std::vector<uint8_t> raw = file_bytes(path);
			// The smallest file has a 16-byte header, one 4-byte table entry and the 4-byte
			// closing magic, 24 in all. Stopping here when it is shorter keeps the fixed offsets
			// below inside the vector.
			ASSERT_GE(raw.size(), 24u);
			EXPECT_EQ(std::string(raw.begin(), raw.begin() + 4), "VCMP");
			EXPECT_EQ(std::string(raw.end() - 4, raw.end()), "VCMP");
			EXPECT_EQ(le32(raw, 4), uint32_t(mode));
			EXPECT_EQ(le32(raw, 8), TEST_BLOCK);
			EXPECT_EQ(le32(raw, 12), uint32_t(length));
			// n = T / B + 1: an exact multiple keeps an empty last block.
			const size_t count = length / TEST_BLOCK + 1;
			// Header, table of compressed block sizes and closing magic; the loop adds the blocks
			// themselves. For 12305 bytes the count is 12305 / 4096 + 1 = 4, so the fixed part is
			// 16 + 16 + 4 = 36 bytes.
			uint64_t stored = 16 + 4 * count + 4;
			for (size_t i = 0; i < count; i++) {
				stored += le32(raw, 16 + 4 * i);
			}
			// Equality shows that the blocks lie end to end, with no gap or surplus bytes in the
			// file.
			EXPECT_EQ(stored, raw.size());

			Ref<FileAccessCompressed> file = compressed_file(mode);
			ASSERT_EQ(file->reopen(path, FileAccess::READ), OK);
			EXPECT_EQ(file->get_length(), length);
			std::vector<uint8_t> back(length);
			EXPECT_EQ(file->get_buffer(back.data(), length), length);
			EXPECT_EQ(back, plain);
			// Stopping exactly at the end is no overrun; the next read is.
			EXPECT_FALSE(file->eof_reached());
			EXPECT_EQ(file->get_position(), length);
			uint8_t extra = 0;
			EXPECT_EQ(file->get_buffer(&extra, 1), 0u);
			EXPECT_TRUE(file->eof_reached());
			EXPECT_EQ(file->get_error(), ERR_FILE_EOF);
		}
	}
}

TEST(FileAccessCompressed, ReadsPastTheEndStopAtTheEnd) {
	ScratchFolder folder;
	const String path = folder.at("short.bin");
	const std::vector<uint8_t> plain = mixed_bytes(TEST_BLOCK + 10);
	write_compressed(path, Compression::MODE_ZSTD, plain);
	Ref<FileAccessCompressed> file = compressed_file(Compression::MODE_ZSTD);
	ASSERT_EQ(file->reopen(path, FileAccess::READ), OK);
	std::vector<uint8_t> back(plain.size() + 50);
	// Asks for 4156 bytes where 4106 exist. The read takes the whole first block and the 10 bytes
	// of the second, then returns the short count instead of failing.
	EXPECT_EQ(file->get_buffer(back.data(), back.size()), plain.size());
	EXPECT_TRUE(file->eof_reached());
	// The 50 bytes after the returned count did not come from the file and must not take part in
	// the comparison.
	back.resize(plain.size());
	EXPECT_EQ(back, plain);
}

TEST(FileAccessCompressed, SeeksAcrossBlocksAndRefusesPastTheEnd) {
	ScratchFolder folder;
	const String path = folder.at("seek.bin");
	const std::vector<uint8_t> plain = mixed_bytes(5 * TEST_BLOCK + 123);
	write_compressed(path, Compression::MODE_DEFLATE, plain);
	Ref<FileAccessCompressed> file = compressed_file(Compression::MODE_DEFLATE);
	ASSERT_EQ(file->reopen(path, FileAccess::READ), OK);

	// The order forces jumps both ways: 12293 is in block 3, 10 goes back to block 0, 4095 is the
	// last byte of block 0 so the pair straddles two blocks, 20480 starts the last block, and 0
	// returns to the first.
	for (uint64_t position : { uint64_t(3 * TEST_BLOCK + 5), uint64_t(10), uint64_t(TEST_BLOCK - 1), uint64_t(5 * TEST_BLOCK), uint64_t(0) }) {
		SCOPED_TRACE(testing::Message() << "position " << position);
		file->seek(position);
		EXPECT_EQ(file->get_position(), position);
		uint8_t pair[2] = {};
		EXPECT_EQ(file->get_buffer(pair, 2), 2u);
		EXPECT_EQ(pair[0], plain[position]);
		EXPECT_EQ(pair[1], plain[position + 1]);
	}

	// Seeking to the end reads nothing and sets end-of-file; beyond it is refused.
	file->seek(plain.size());
	EXPECT_EQ(file->get_position(), plain.size());
	uint8_t byte = 0;
	EXPECT_EQ(file->get_buffer(&byte, 1), 0u);
	EXPECT_TRUE(file->eof_reached());
	// A seek to a valid position must clear the end-of-file state left by the failed read.
	file->seek(7);
	EXPECT_FALSE(file->eof_reached());
	{
		ErrorCapture capture;
		// 20604 is one more than the 20603 plain bytes. The refused seek has to leave the position
		// at 7.
		file->seek(plain.size() + 1);
		EXPECT_EQ(capture.last().error, "Condition \"p_position > read_total\" is true.");
	}
	EXPECT_EQ(file->get_position(), 7u);
	file->seek_end(-3);
	EXPECT_EQ(file->get_position(), plain.size() - 3);
}

TEST(FileAccessCompressed, WritingSeeksWithinWhatWasWritten) {
	ScratchFolder folder;
	const String path = folder.at("patched.bin");
	Ref<FileAccessCompressed> file = compressed_file(Compression::MODE_FASTLZ);
	ASSERT_EQ(file->reopen(path, FileAccess::WRITE), OK);
	const std::vector<uint8_t> plain = mixed_bytes(1000);
	file->store_buffer(plain.data(), plain.size());
	// Goes back into data already stored; store_32 then replaces bytes 10 to 13, and the length
	// must stay 1000.
	file->seek(10);
	file->store_32(0xdeadbeef);
	{
		ErrorCapture capture;
		// While writing, the bound is the furthest byte written, 1000, and not the total a reader
		// takes from the header.
		file->seek(1001);
		EXPECT_EQ(capture.last().error, "Condition \"p_position > write_max\" is true.");
		// The wrong direction answers with the largest uint64_t, even for zero bytes, which keeps
		// it apart from the 0 of a read at the end.
		EXPECT_EQ(file->get_buffer(nullptr, 0), uint64_t(-1));
		EXPECT_EQ(capture.last().message, "File has not been opened in read mode.");
	}
	EXPECT_EQ(file->get_length(), 1000u);
	file->close();

	Ref<FileAccessCompressed> reader = compressed_file(Compression::MODE_FASTLZ);
	ASSERT_EQ(reader->reopen(path, FileAccess::READ), OK);
	reader->seek(10);
	EXPECT_EQ(reader->get_32(), 0xdeadbeefu);
	ErrorCapture capture;
	EXPECT_FALSE(reader->store_8(1));
	EXPECT_EQ(capture.last().message, "File has not been opened in write mode.");
}

TEST(FileAccessCompressed, MagicsAndTheStaticOpener) {
	ScratchFolder folder;
	const String path = folder.at("vcpf.bin");
	const std::vector<uint8_t> plain = mixed_bytes(5000);
	{
		// Starts as a failure, so the check for OK passes just when the opener really sets it.
		Error err = FAILED;
		Ref<FileAccess> file = FileAccess::open_compressed(path, FileAccess::WRITE, FileAccess::COMPRESSION_GZIP, &err);
		ASSERT_EQ(err, OK);
		file->store_buffer(plain.data(), plain.size());
	}
	// The static opener has a magic of its own, which is why the reader configured with VCMP is
	// refused below.
	EXPECT_EQ(read_test_file(path).substr(0, 4), "VCPF");
	Ref<FileAccess> file = FileAccess::open_compressed(path, FileAccess::READ, FileAccess::COMPRESSION_FASTLZ);
	ASSERT_TRUE(file.is_valid());
	EXPECT_EQ(file->get_buffer(int64_t(plain.size())).size(), int64_t(plain.size()));
	// The mode comes from the header; only the magic must match.
	EXPECT_EQ(compressed_file(Compression::MODE_GZIP)->reopen(path, FileAccess::READ), ERR_FILE_UNRECOGNIZED);

	const String short_magic = folder.at("ab.bin");
	Ref<FileAccessCompressed> writer = compressed_file(Compression::MODE_ZSTD, "AB");
	ASSERT_EQ(writer->reopen(short_magic, FileAccess::WRITE), OK);
	// Closing with nothing stored still leaves a valid file with header and magics.
	writer->close();
	// A magic shorter than four characters is filled up with spaces, and a reader given the same
	// short magic has to arrive at the same four bytes.
	EXPECT_EQ(read_test_file(short_magic).substr(0, 4), "AB  ");
	EXPECT_EQ(compressed_file(Compression::MODE_ZSTD, "ABCDEF")->reopen(short_magic, FileAccess::READ), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(compressed_file(Compression::MODE_ZSTD, "AB")->reopen(short_magic, FileAccess::READ), OK);
}

TEST(FileAccessCompressed, RefusesAtOpenWhatCouldOnlyComeOutCorrupt) {
	ScratchFolder folder;
	const String path = folder.at("kept.bin");
	// Known content, read back after the refusals to prove that they left the file alone.
	write_test_file(path, "keep me");
	ErrorCapture capture;
	// Brotli can only be read: the existing file is not even truncated.
	EXPECT_EQ(compressed_file(Compression::MODE_BROTLI)->reopen(path, FileAccess::WRITE), ERR_UNAVAILABLE);
	EXPECT_EQ(capture.last().message, "Can't write compressed file '" + std::string(path.utf8().get_data()) + "' in compression mode 4: that mode cannot compress (Brotli is read-only).");
	Ref<FileAccessCompressed> unconfigured;
	unconfigured.instantiate();
	EXPECT_EQ(unconfigured->reopen(path, FileAccess::WRITE), ERR_UNCONFIGURED);
	// Reading and writing at once is refused; a compressed file is opened for one direction.
	EXPECT_EQ(compressed_file(Compression::MODE_ZSTD)->reopen(path, FileAccess::READ_WRITE), ERR_UNAVAILABLE);
	EXPECT_EQ(read_test_file(path), "keep me");
	// One report for each of the three refused opens.
	EXPECT_EQ(capture.count(), 3u);

	// An accessor that never opened answers every operation with the same complaint.
	capture.clear();
	EXPECT_EQ(unconfigured->get_position(), 0u);
	EXPECT_EQ(capture.last().message, "File must be opened before use.");
	EXPECT_FALSE(unconfigured->is_open());
}

TEST(FileAccessCompressed, ReadsBrotliBlocks) {
	// Nobody writes Brotli files, so this one is laid out by hand: one block.
	const std::vector<uint8_t> stream = brotli_stream();
	const std::string text = brotli_plain_text();
	std::vector<uint8_t> bytes = { 'V', 'C', 'M', 'P' };
	// Room for the 16-byte header and a table of one entry. The text must be shorter than a block,
	// because the reader derives the table length as size / 4096 + 1.
	bytes.resize(20);
	put32(bytes, 4, uint32_t(Compression::MODE_BROTLI));
	put32(bytes, 8, TEST_BLOCK);
	put32(bytes, 12, uint32_t(text.size()));
	// The table entry holds the compressed size, while the field at 12 holds the plain size.
	put32(bytes, 16, uint32_t(stream.size()));
	bytes.insert(bytes.end(), stream.begin(), stream.end());
	bytes.insert(bytes.end(), { 'V', 'C', 'M', 'P' });
	MemoryCompressed file(bytes);
	ASSERT_EQ(file.open(), OK);
	std::vector<uint8_t> back(text.size());
	EXPECT_EQ(file.file->get_buffer(back.data(), back.size()), text.size());
	EXPECT_EQ(std::string(back.begin(), back.end()), text);
}

TEST(FileAccessCompressed, DamagedFilesAreRefusedNotTrusted) {
	ScratchFolder folder;
	const String path = folder.at("good.bin");
	write_compressed(path, Compression::MODE_ZSTD, mixed_bytes(3 * TEST_BLOCK + 5));
	const std::vector<uint8_t> good = file_bytes(path);
	// 12293 plain bytes make four blocks, so the table takes 16 bytes and the first block starts
	// at 32.
	const size_t first_block = 16 + 4 * 4;

	struct Damage {
		const char *what;
		std::function<void(std::vector<uint8_t> &)> apply;
	};
	// Offsets follow the header: mode at 4, block size at 8, plain size at 12, table from 16, so
	// 20 is the second block's size. A plain size of 0xffffffff would need 1048576 table entries.
	// Cutting at 14 ends inside the plain size, and cutting at 22 inside the second entry.
	const Damage damages[] = {
		{ "block size 0", [](std::vector<uint8_t> &r) { put32(r, 8, 0); } },
		{ "block size beyond the limit", [](std::vector<uint8_t> &r) { put32(r, 8, 0x80000000u); } },
		{ "plain size that needs more blocks than the table holds", [](std::vector<uint8_t> &r) { put32(r, 12, 0xffffffffu); } },
		{ "block that ends past the file", [](std::vector<uint8_t> &r) { put32(r, 20, 0x7fffffffu); } },
		{ "garbled first block", [=](std::vector<uint8_t> &r) { r[first_block] ^= 0x55; } },
		{ "unknown mode", [](std::vector<uint8_t> &r) { put32(r, 4, 77); } },
		{ "Brotli mode over Zstandard data", [](std::vector<uint8_t> &r) { put32(r, 4, 4); } },
		{ "header cut short", [](std::vector<uint8_t> &r) { r.resize(14); } },
		{ "table cut short", [](std::vector<uint8_t> &r) { r.resize(22); } },
	};
	for (const Damage &damage : damages) {
		SCOPED_TRACE(damage.what);
		// A fresh copy for each case, so that damages do not add up.
		std::vector<uint8_t> bytes = good;
		damage.apply(bytes);
		MemoryCompressed file(bytes);
		ErrorCapture capture;
		// The garbled first block is refused here too, which shows that opening already
		// decompresses block 0.
		EXPECT_EQ(file.open(), ERR_FILE_CORRUPT);
		EXPECT_FALSE(file.file->is_open());
		EXPECT_GE(capture.count(), 1u);
	}

	{
		std::vector<uint8_t> bytes = good;
		put32(bytes, 8, 0);
		MemoryCompressed file(bytes);
		ErrorCapture capture;
		file.open();
		EXPECT_EQ(capture.last().message, "Can't open compressed file '' with block size 0, it is corrupted.");
	}

	// A later block that fails is found when reading or seeking reaches it; the position
	// and the block already read stay as they were.
	std::vector<uint8_t> bytes = good;
	// The first table entry is the compressed size of block 0, so adding it to that block's start
	// gives the start of block 1.
	const size_t second_block = first_block + le32(good, 16);
	bytes[second_block] ^= 0x55;
	MemoryCompressed file(bytes);
	ASSERT_EQ(file.open(), OK);
	file.file->seek(100);
	ErrorCapture capture;
	// Position 4196 lies in block 1, which has to be decompressed before the seek can take effect.
	file.file->seek(TEST_BLOCK + 100);
	EXPECT_EQ(capture.last().message, "Compressed file is corrupt.");
	EXPECT_EQ(file.file->get_position(), 100u);
	std::vector<uint8_t> back(2 * TEST_BLOCK);
	// The 3996 bytes left in block 0 are intact, but the request runs into block 1, so the whole
	// read reports failure and not a short count.
	EXPECT_EQ(file.file->get_buffer(back.data(), back.size()), uint64_t(-1));
	file.file->seek(5);
	// Block 0 still reads after both failures. The comparison relies on mixed_bytes giving the
	// same leading bytes for any length.
	EXPECT_EQ(file.file->get_8(), mixed_bytes(10)[5]);
}
