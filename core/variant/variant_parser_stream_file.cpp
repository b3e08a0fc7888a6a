// Decoding of the file stream: UTF-8 bytes to code points, block by block, with a sequence
// cut by a block's end carried to the next read (see the header for the design).

#include "core/variant/variant_parser_stream_file.h"

#include "core/os/error_macros.h"

#include <cstring>

namespace {

constexpr uint32_t VP_FILE_READ_BLOCK = 2048;

// The length of the sequence a lead byte opens; 0 for a byte that cannot open one.
uint32_t vp_file_sequence_length(uint8_t p_lead) {
	if (p_lead < 0x80) {
		return 1;
	}
	if (p_lead >= 0xC2 && p_lead <= 0xDF) {
		return 2;
	}
	if (p_lead >= 0xE0 && p_lead <= 0xEF) {
		return 3;
	}
	if (p_lead >= 0xF0 && p_lead <= 0xF4) {
		return 4;
	}
	return 0;
}

// The code point of a complete sequence of p_length bytes, or 0 when it is malformed
// (a bad continuation byte, an overlong form, a surrogate or a value past U+10FFFF).
char32_t vp_file_decode(const uint8_t *p_bytes, uint32_t p_length) {
	if (p_length == 1) {
		return p_bytes[0];
	}
	for (uint32_t i = 1; i < p_length; i++) {
		if ((p_bytes[i] & 0xC0) != 0x80) {
			return 0;
		}
	}
	const uint8_t lead = p_bytes[0];
	const uint8_t second = p_bytes[1];
	if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
		return 0;
	}
	char32_t code = lead & (0x7F >> p_length);
	for (uint32_t i = 1; i < p_length; i++) {
		code = (code << 6) | (p_bytes[i] & 0x3F);
	}
	return code;
}

} // namespace

uint32_t VariantParser::StreamFile::_read_buffer(char32_t *p_buffer, uint32_t p_num_chars) {
	ERR_FAIL_COND_V(p_num_chars == 0, 0);
	ERR_FAIL_NULL_V(p_buffer, 0);
	ERR_FAIL_COND_V_MSG(f.is_null(), 0, "The file stream has no file to read.");

	uint8_t bytes[VP_FILE_READ_BLOCK + sizeof(carry)];
	uint32_t out = 0;
	while (out == 0) {
		uint32_t have = carry_count;
		memcpy(bytes, carry, carry_count);
		carry_count = 0;
		// Never more bytes than characters asked for, so that every decoded character fits;
		// at least one, so that a carried partial sequence can complete.
		uint32_t want = p_num_chars > have ? p_num_chars - have : 1;
		want = MIN(want, VP_FILE_READ_BLOCK);
		// Never past the end either: some accessors warn about a short read.
		const uint64_t length = f->get_length();
		const uint64_t position = f->get_position();
		const uint64_t left = length > position ? length - position : 0;
		uint64_t got = left == 0 ? 0 : f->get_buffer(bytes + have, MIN(uint64_t(want), left));
		if (got > want) {
			got = 0; // A failed read answers -1; there is nothing more to take from this file.
		}
		const bool exhausted = got < want;
		have += uint32_t(got);

		uint32_t i = 0;
		while (i < have && out < p_num_chars) {
			uint32_t length = vp_file_sequence_length(bytes[i]);
			if (length > 1 && i + length > have && !exhausted) {
				break; // The rest of this sequence is in the next block.
			}
			char32_t c = 0;
			if (length != 0 && i + length <= have) {
				c = vp_file_decode(bytes + i, length);
			}
			if (c == 0 && (length != 1)) {
				c = 0xFFFD;
				length = 1; // Resynchronise on the next byte.
			}
			i += length;
			if (at_start) {
				at_start = false;
				if (c == 0xFEFF) {
					continue;
				}
			}
			if (c == '\r') {
				continue;
			}
			p_buffer[out++] = c;
		}
		DEV_ASSERT(have - i <= sizeof(carry));
		carry_count = have - i;
		memcpy(carry, bytes + i, carry_count);
		if (exhausted && carry_count == 0) {
			break;
		}
	}
	ended = out == 0;
	if (out < p_num_chars) {
		// The terminator stops a reader that looks one past the count.
		p_buffer[out] = 0;
	}
	return out;
}

bool VariantParser::StreamFile::_is_eof() const {
	return f.is_null() || ended;
}
