#pragma once
// FileAccessCompressed: a file stored as independently compressed blocks of a fixed plain
// size, so that a reader can seek by decompressing only the block that holds the position.
//
// Layout (little-endian): a four-byte magic, the compression mode, the block size B and the
// plain size T as u32, then n = T / B + 1 compressed block sizes as u32, the blocks back to
// back, and the magic again. The last block holds T mod B bytes and is stored even when
// empty. T and the sizes are 32 bits wide, so a file holds less than 4 GiB.
//
// Writing collects the whole plain file in memory and compresses it at close; nothing reaches
// the lower file before then. Reading holds one plain and one compressed block; reading
// forward never seeks the lower file, and a seek costs at most one block's decompression.
//
// The header is outside data: block sizes and offsets are checked against the lower file, a
// block must decompress to exactly its plain size, and no read goes past a buffer whatever
// the bytes say.
//
// Threads: one thread at a time per accessor.

#include "core/io/compression.h"
#include "core/io/file_access.h"

class FileAccessCompressed : public FileAccess {
	VXCLASS(FileAccessCompressed, FileAccess);

	struct ReadBlock {
		uint64_t compressed_size = 0;
		uint64_t offset = 0; // Absolute position in the lower file.
	};

	Compression::Mode mode = Compression::MODE_ZSTD;
	uint32_t block_size = 0; // B; set by configure.
	uint8_t magic[4] = { 'V', 'C', 'M', 'P' };

	bool writing = false;
	uint64_t write_position = 0;
	uint64_t write_end = 0; // The highest position written: the future T.

	mutable bool read_eof = false;			  // A read wanted bytes past the end.
	mutable bool at_end = false;			  // The position is T; the next read sets read_eof.
	mutable Vector<uint8_t> compressed_block; // Scratch as large as the largest block.
	mutable uint32_t read_block = 0;
	uint32_t block_count = 0;
	mutable uint32_t current_block_size = 0;
	mutable uint64_t read_position = 0; // Within the current block.
	Vector<ReadBlock> blocks;
	uint64_t total_size = 0; // T.

	// The whole plain file while writing; one decompressed block while reading.
	mutable Vector<uint8_t> buffer;
	mutable Vector<uint8_t> spare_block; // Receives the next block while reading.
	Ref<FileAccess> f;

	uint32_t _plain_size_of(uint32_t p_block) const;
	// Makes p_block current, reading it from the lower file; false (and a report) when it
	// does not decompress to its size. The previous block is kept on failure.
	bool _load_block(uint32_t p_block) const;
	Error _read_header();
	void _write_file();
	void _close();

protected:
	uint64_t _get_modified_time(const String &p_file) override;
	BitField<UnixPermissionFlags> _get_unix_permissions(const String &p_file) override;
	Error _set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions) override;
	bool _get_hidden_attribute(const String &p_file) override;
	Error _set_hidden_attribute(const String &p_file, bool p_hidden) override;
	bool _get_read_only_attribute(const String &p_file) override;
	Error _set_read_only_attribute(const String &p_file, bool p_ro) override;
	Error open_internal(const String &p_path, int32_t p_mode_flags) override;

public:
	// The largest block size accepted, written or read: callers use 4,096 bytes, and a
	// header may not make a reader allocate more than this per block.
	static constexpr uint32_t MAX_BLOCK_SIZE = 16 * 1024 * 1024;

	// The magic is cut or padded with spaces to four ASCII characters.
	void configure(const String &p_magic, Compression::Mode p_mode = Compression::MODE_ZSTD, uint32_t p_block_size = 4096);
	// Reads the rest of the header and the first block from p_file, which stands just after
	// a magic its caller has checked.
	Error open_after_magic(const Ref<FileAccess> &p_file);

	bool is_open() const override { return f.is_valid(); }
	String get_path() const override;
	String get_path_absolute() const override;

	void seek(uint64_t p_position) override;
	void seek_end(int64_t p_position = 0) override;
	uint64_t get_position() const override;
	uint64_t get_length() const override;
	bool eof_reached() const override;

	using FileAccess::get_buffer;
	uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;

	Error get_error() const override { return read_eof ? ERR_FILE_EOF : OK; }
	Error resize(int64_t) override { return ERR_UNAVAILABLE; }
	void flush() override;

	using FileAccess::store_buffer;
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	void close() override { _close(); }
	bool file_exists(const String &p_name) override;

	FileAccessCompressed() {}
	~FileAccessCompressed() override;
};
