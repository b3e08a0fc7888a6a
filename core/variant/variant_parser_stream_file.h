#pragma once
// The text value reader's stream over a FileAccess, for loaders of sectioned text files
// (configuration files, text resources, sidecars) that read straight from the file.
//
// The tokenizer works on code points, so this stream decodes the file's UTF-8 itself: bytes
// are read in blocks and a sequence cut by the end of a block is carried over to the next
// one. Malformed bytes become U+FFFD rather than failing the read, as for any text file. In
// line with the engine's other text readers, a leading byte-order mark is skipped and
// carriage returns are dropped, so files edited on any system read alike.
//
// The file is held by reference and read from where it stands; the stream never closes it.
// This header sits with the file layer (tools/layers.txt), above the rest of the reader.

#include "core/io/file_access.h"
#include "core/variant/variant_parser.h"

struct VariantParser::StreamFile : public VariantParser::Stream {
	Ref<FileAccess> f;

private:
	// The bytes of a sequence that a block cut short, taken before the next block.
	uint8_t carry[4] = {};
	uint32_t carry_count = 0;
	bool at_start = true; // The byte-order mark is only looked for before the first character.
	// A read found no character left. Kept here rather than asked of the file, as accessors
	// differ on whether reading the last byte already counts as the end.
	bool ended = false;

protected:
	uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) override;
	bool _is_eof() const override;

public:
	// Characters arrive decoded, not as UTF-8 bytes.
	bool is_utf8() const override { return false; }

	StreamFile(bool p_readahead_enabled = true) :
		Stream(p_readahead_enabled) {}
};
