#pragma once
// FastLZ: our own codec for the small LZ77 block format of the same name, written from the
// format's description. A block is a run of instructions (literal runs and back references)
// with no header, length or checksum: the container keeps the compressed and plain sizes.
// The top three bits of the first byte say which of the two levels wrote it: level 1 reaches
// 8,192 bytes back with matches of at most 264 bytes; level 2 adds open-ended match lengths
// and distances up to 73,727 bytes, which pays off on larger inputs.
//
// The compressor is the greedy single-probe hash search of the current reference release,
// so its output is byte-for-byte what that release writes: 3-byte hashes into a table of
// 8,192 positions, the first two and the last five input bytes always literal, and inputs
// of 16 bytes or fewer stored as one literal run.
//
// The decoder checks every field against both buffers before it touches them: whatever the
// bytes, it never reads past the input nor writes past the output, and answers -1 instead.
//
// Threads: stateless; the compressor keeps its hash table on the stack.

#include <cstdint>

namespace FastLZ {

// Bytes of output that compressing p_length bytes can need at most: one run byte for every
// 32 literals, since no match instruction is longer than the bytes it replaces.
int64_t get_max_compressed_size(int64_t p_length);

// Compresses p_length bytes at level 1 or 2 into p_dst, which holds at least
// get_max_compressed_size(p_length) bytes; answers the compressed size (0 for no input) or
// -1 for another level.
int64_t compress_level(int32_t p_level, const uint8_t *p_src, int64_t p_length, uint8_t *p_dst);

// Level 1 below 65,536 bytes of input, level 2 from there on.
int64_t compress(const uint8_t *p_src, int64_t p_length, uint8_t *p_dst);

// Decodes one block of p_length bytes into at most p_capacity bytes; answers the plain size,
// or -1 when the block is malformed, truncated or would not fit.
int64_t decompress(const uint8_t *p_src, int64_t p_length, uint8_t *p_dst, int64_t p_capacity);

} // namespace FastLZ
