#pragma once
// Smaz: the short-string codec that stored compact translation tables use for their texts.
//
// A stream is a run of one-byte codes with no header, length or end marker: codes 0-253 stand
// for fixed entries of a codebook of common English fragments (1 to 7 bytes each), 254 is
// followed by one verbatim byte, 255 by a count N and then N + 1 verbatim bytes. The caller
// keeps the compressed and plain sizes.
//
// The decoder checks every code against both buffers before it copies: whatever the bytes,
// it never reads past the input nor writes past the output, and answers -1 instead (a
// verbatim code cut off by the end of the input is malformed, not read beyond).
//
// The compressor is the format's greedy longest match with no look-ahead, so its output is
// byte-for-byte what the format's reference writes: runs of unmatched bytes go out as 254
// (one byte) or 255 (2 to 256 bytes).
//
// Threads: stateless.

#include <cstdint>

namespace Smaz {

// Bytes of output that compressing p_length bytes can need at most (a lone unmatched byte
// costs two).
int64_t get_max_compressed_size(int64_t p_length);

// Compresses p_length bytes into p_dst, which holds at least get_max_compressed_size bytes;
// answers the compressed size.
int64_t compress(const uint8_t *p_src, int64_t p_length, uint8_t *p_dst);

// Decodes p_length bytes into at most p_capacity bytes; answers the plain size, or -1 when
// the stream is truncated or would not fit.
int64_t decompress(const uint8_t *p_src, int64_t p_length, uint8_t *p_dst, int64_t p_capacity);

} // namespace Smaz
