// KTX container reading, written from the two container layouts. KTX 1: a 64-byte header
// (with an endianness word that tells whether every later word is byte-swapped), key/value
// data, then per level a 32-bit image size and the level's images, each level padded to 4
// bytes. KTX 2: an 80-byte header with an index of the descriptor, key/value and global
// data, then a level index of 64-bit offsets and lengths, the levels anywhere in the file
// and optionally supercompressed.
//
// Everything the tables say is checked against the file's length with 64-bit arithmetic
// that cannot wrap before a level is read, and a level inflates to exactly its stated
// size or is refused; no byte of a level is left unset.

#include "modules/ktx/ktx_container.h"

#include "core/io/compression.h"
#include "core/os/error_macros.h"
#include "core/templates/vector.h"

#include <zstd.h>

#include <cstring>

namespace ktx_internal {

namespace {

constexpr uint8_t KTX1_IDENTIFIER[12] = { 0xab, 'K', 'T', 'X', ' ', '1', '1', 0xbb, '\r', '\n', 0x1a, '\n' };
constexpr uint8_t KTX2_IDENTIFIER[12] = { 0xab, 'K', 'T', 'X', ' ', '2', '0', 0xbb, '\r', '\n', 0x1a, '\n' };
constexpr uint32_t KTX1_ENDIAN_REF = 0x04030201;
constexpr uint32_t KTX1_ENDIAN_REF_REV = 0x01020304;
constexpr uint64_t KTX1_HEADER_SIZE = 64;
constexpr uint64_t KTX2_HEADER_SIZE = 80;
constexpr uint64_t KTX2_LEVEL_ENTRY_SIZE = 24;
// The descriptor's total size word and the basic block's 24-byte header.
constexpr uint64_t KTX2_DFD_MIN_SIZE = 28;
constexpr uint64_t KTX2_DFD_SAMPLE_SIZE = 16;

uint32_t ktx_swap32(uint32_t p_value) {
	return (p_value >> 24) | ((p_value >> 8) & 0xff00) | ((p_value << 8) & 0xff0000) | (p_value << 24);
}

uint32_t ktx_le32(const uint8_t *p) {
	return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint64_t ktx_le64(const uint8_t *p) {
	return uint64_t(ktx_le32(p)) | (uint64_t(ktx_le32(p + 4)) << 32);
}

// Whether [p_offset, p_offset + p_size) lies within p_length bytes.
bool ktx_within(uint64_t p_offset, uint64_t p_size, uint64_t p_length) {
	return p_offset <= p_length && p_size <= p_length - p_offset;
}

// The most levels a texture of these sides can have: down to 1x1x1.
uint32_t ktx_max_levels(uint32_t p_width, uint32_t p_height, uint32_t p_depth) {
	uint32_t largest = MAX(p_width, MAX(p_height, p_depth));
	uint32_t levels = 1;
	while (largest > 1) {
		largest >>= 1;
		levels++;
	}
	return levels;
}

// Dimensions, faces and levels, checked alike for both versions.
Error ktx_check_shape(KTXContainer &r_c, uint32_t p_stored_levels) {
	if (r_c.width == 0 || (r_c.depth > 0 && r_c.height == 0)) {
		return ERR_FILE_CORRUPT;
	}
	r_c.dimensions = r_c.depth > 0 ? 3 : (r_c.height > 0 ? 2 : 1);
	if (r_c.faces != 1 && r_c.faces != 6) {
		return ERR_FILE_CORRUPT;
	}
	// No levels stored means one: the engine does not build the rest.
	r_c.level_count = MAX(p_stored_levels, 1u);
	if (r_c.level_count > ktx_max_levels(r_c.width, r_c.height, r_c.depth)) {
		return ERR_FILE_CORRUPT;
	}
	return OK;
}

Error ktx1_read(const Ref<FileAccess> &p_file, uint64_t p_start, uint64_t p_length, KTXContainer &r_c) {
	uint8_t header[KTX1_HEADER_SIZE];
	if (p_length < KTX1_HEADER_SIZE || p_file->get_buffer(header, KTX1_HEADER_SIZE) != KTX1_HEADER_SIZE) {
		return ERR_FILE_CORRUPT;
	}
	const uint32_t endianness = ktx_le32(header + 12);
	if (endianness != KTX1_ENDIAN_REF && endianness != KTX1_ENDIAN_REF_REV) {
		return ERR_FILE_CORRUPT;
	}
	r_c.swap_endian = endianness == KTX1_ENDIAN_REF_REV;
	const bool swap = r_c.swap_endian;
	auto word = [&header, swap](int32_t p_index) {
		const uint32_t value = ktx_le32(header + 12 + p_index * 4);
		return swap ? ktx_swap32(value) : value;
	};
	const uint32_t gl_type = word(1);
	r_c.gl_type_size = word(2);
	const uint32_t gl_format = word(3);
	r_c.gl_internal_format = word(4);
	r_c.width = word(6);
	r_c.height = word(7);
	r_c.depth = word(8);
	const uint32_t array_elements = word(9);
	r_c.faces = word(10);
	const uint32_t stored_levels = word(11);
	const uint32_t key_value_bytes = word(12);

	if (r_c.gl_type_size != 1 && r_c.gl_type_size != 2 && r_c.gl_type_size != 4) {
		return ERR_FILE_CORRUPT;
	}
	// Compressed data has neither a type nor a format; uncompressed data has both.
	if ((gl_type == 0) != (gl_format == 0)) {
		return ERR_FILE_CORRUPT;
	}
	r_c.is_array = array_elements > 0;
	Error err = ktx_check_shape(r_c, stored_levels);
	if (err != OK) {
		return err;
	}

	uint64_t pos = KTX1_HEADER_SIZE;
	if (!ktx_within(pos, key_value_bytes, p_length)) {
		return ERR_FILE_CORRUPT;
	}
	pos += key_value_bytes;
	// The six faces of a cube map that is no array are stored one by one, each padded.
	const bool separate_faces = r_c.faces == 6 && !r_c.is_array;
	for (uint32_t i = 0; i < r_c.level_count; i++) {
		uint8_t size_bytes[4];
		if (!ktx_within(pos, 4, p_length)) {
			return ERR_FILE_CORRUPT;
		}
		p_file->seek(p_start + pos);
		if (p_file->get_buffer(size_bytes, 4) != 4) {
			return ERR_FILE_CORRUPT;
		}
		const uint32_t image_size = swap ? ktx_swap32(ktx_le32(size_bytes)) : ktx_le32(size_bytes);
		pos += 4;
		const uint64_t face_stride = separate_faces ? (uint64_t(image_size) + 3) & ~uint64_t(3) : image_size;
		const uint64_t level_bytes = face_stride * (separate_faces ? 6 : 1);
		if (!ktx_within(pos, level_bytes, p_length)) {
			return ERR_FILE_CORRUPT;
		}
		r_c.levels[i].offset = pos;
		r_c.levels[i].stored_size = image_size;
		r_c.levels[i].size = image_size;
		// Each level is padded to 4 bytes; the last one's padding may be missing.
		pos = (pos + level_bytes + 3) & ~uint64_t(3);
	}
	return OK;
}

Error ktx2_read(const Ref<FileAccess> &p_file, uint64_t p_start, uint64_t p_length, KTXContainer &r_c) {
	uint8_t header[KTX2_HEADER_SIZE];
	if (p_length < KTX2_HEADER_SIZE || p_file->get_buffer(header, KTX2_HEADER_SIZE) != KTX2_HEADER_SIZE) {
		return ERR_FILE_CORRUPT;
	}
	r_c.vk_format = ktx_le32(header + 12);
	r_c.width = ktx_le32(header + 20);
	r_c.height = ktx_le32(header + 24);
	r_c.depth = ktx_le32(header + 28);
	const uint32_t layer_count = ktx_le32(header + 32);
	r_c.faces = ktx_le32(header + 36);
	const uint32_t stored_levels = ktx_le32(header + 40);
	r_c.supercompression = ktx_le32(header + 44);
	const uint32_t dfd_offset = ktx_le32(header + 48);
	const uint32_t dfd_length = ktx_le32(header + 52);

	if (r_c.supercompression > KTX2_SUPERCOMPRESSION_ZLIB) {
		return ERR_FILE_CORRUPT;
	}
	// Basis data has no format of its own; every other payload has one.
	if (r_c.supercompression == KTX2_SUPERCOMPRESSION_BASISLZ && r_c.vk_format != 0) {
		return ERR_FILE_CORRUPT;
	}
	r_c.is_array = layer_count > 0;
	Error err = ktx_check_shape(r_c, stored_levels);
	if (err != OK) {
		return err;
	}

	const uint64_t index_size = uint64_t(r_c.level_count) * KTX2_LEVEL_ENTRY_SIZE;
	if (!ktx_within(KTX2_HEADER_SIZE, index_size, p_length)) {
		return ERR_FILE_CORRUPT;
	}
	uint8_t index[32 * KTX2_LEVEL_ENTRY_SIZE];
	if (p_file->get_buffer(index, index_size) != index_size) {
		return ERR_FILE_CORRUPT;
	}
	for (uint32_t i = 0; i < r_c.level_count; i++) {
		const uint8_t *entry = index + i * KTX2_LEVEL_ENTRY_SIZE;
		KTXLevel &level = r_c.levels[i];
		level.offset = ktx_le64(entry);
		level.stored_size = ktx_le64(entry + 8);
		level.size = ktx_le64(entry + 16);
		if (!ktx_within(level.offset, level.stored_size, p_length)) {
			return ERR_FILE_CORRUPT;
		}
		if (r_c.supercompression == KTX2_SUPERCOMPRESSION_NONE && level.size != level.stored_size) {
			return ERR_FILE_CORRUPT;
		}
	}

	// The basic descriptor block: colour model, transfer function and its samples.
	if (dfd_length < KTX2_DFD_MIN_SIZE || !ktx_within(dfd_offset, dfd_length, p_length)) {
		return ERR_FILE_CORRUPT;
	}
	uint8_t dfd[KTX2_DFD_MIN_SIZE];
	p_file->seek(p_start + dfd_offset);
	if (p_file->get_buffer(dfd, KTX2_DFD_MIN_SIZE) != KTX2_DFD_MIN_SIZE) {
		return ERR_FILE_CORRUPT;
	}
	const uint32_t block_size = uint32_t(dfd[10]) | (uint32_t(dfd[11]) << 8);
	r_c.color_model = dfd[12];
	r_c.transfer_function = dfd[14];
	r_c.components = block_size >= 24 ? uint32_t((block_size - 24) / KTX2_DFD_SAMPLE_SIZE) : 0;
	return OK;
}

} // namespace

Error ktx_read_container(const Ref<FileAccess> &p_file, uint64_t p_start, KTXContainer &r_container) {
	r_container = KTXContainer();
	const uint64_t file_length = p_file->get_length();
	const uint64_t length = file_length - MIN(file_length, p_start);
	uint8_t identifier[12];
	if (length < sizeof(identifier) || p_file->get_buffer(identifier, sizeof(identifier)) != sizeof(identifier)) {
		return ERR_FILE_UNRECOGNIZED;
	}
	p_file->seek(p_start);
	if (memcmp(identifier, KTX1_IDENTIFIER, sizeof(identifier)) == 0) {
		r_container.version = 1;
		return ktx1_read(p_file, p_start, length, r_container);
	}
	if (memcmp(identifier, KTX2_IDENTIFIER, sizeof(identifier)) == 0) {
		r_container.version = 2;
		return ktx2_read(p_file, p_start, length, r_container);
	}
	return ERR_FILE_UNRECOGNIZED;
}

Error ktx_read_level(const Ref<FileAccess> &p_file, uint64_t p_start, const KTXContainer &p_container, uint32_t p_level, uint8_t *p_dst) {
	ERR_FAIL_UNSIGNED_INDEX_V(p_level, p_container.level_count, ERR_INVALID_PARAMETER);
	const KTXLevel &level = p_container.levels[p_level];
	p_file->seek(p_start + level.offset);
	const uint32_t scheme = p_container.version == 2 ? p_container.supercompression : KTX2_SUPERCOMPRESSION_NONE;
	if (scheme == KTX2_SUPERCOMPRESSION_NONE) {
		if (p_file->get_buffer(p_dst, level.size) != level.size) {
			return ERR_FILE_CORRUPT;
		}
		if (p_container.swap_endian && p_container.gl_type_size > 1) {
			const uint32_t word = p_container.gl_type_size;
			for (uint64_t i = 0; i + word <= level.size; i += word) {
				for (uint32_t j = 0; j < word / 2; j++) {
					SWAP(p_dst[i + j], p_dst[i + word - 1 - j]);
				}
			}
		}
		return OK;
	}
	if (scheme != KTX2_SUPERCOMPRESSION_ZSTD && scheme != KTX2_SUPERCOMPRESSION_ZLIB) {
		return ERR_UNAVAILABLE;
	}
	// The stored bytes lie within the file, so this is bounded by its length.
	Vector<uint8_t> packed;
	if (packed.resize(int64_t(level.stored_size)) != OK || p_file->get_buffer(packed.ptrw(), level.stored_size) != level.stored_size) {
		return ERR_FILE_CORRUPT;
	}
	if (scheme == KTX2_SUPERCOMPRESSION_ZSTD) {
		const size_t result = ZSTD_decompress(p_dst, size_t(level.size), packed.ptr(), size_t(level.stored_size));
		return (!ZSTD_isError(result) && result == level.size) ? OK : ERR_FILE_CORRUPT;
	}
	if (level.size > uint64_t(INT32_MAX) || level.stored_size > uint64_t(INT32_MAX)) {
		return ERR_FILE_CORRUPT;
	}
	const int32_t result = Compression::decompress(p_dst, int32_t(level.size), packed.ptr(), int32_t(level.stored_size), Compression::MODE_DEFLATE);
	return result == int32_t(level.size) ? OK : ERR_FILE_CORRUPT;
}

} // namespace ktx_internal
