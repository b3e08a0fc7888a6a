#pragma once
// The KTX container reader: the headers and level tables of KTX 1 and KTX 2 files, read
// and checked against the file's length before any level is read, and the bytes of one
// level (inflated from Zstandard or zlib supercompression in KTX 2). It knows nothing of
// pixel formats beyond the numbers the file stores; the texture loader maps those.

#include "core/io/file_access.h"

namespace ktx_internal {

// Supercompression schemes of KTX 2.
constexpr uint32_t KTX2_SUPERCOMPRESSION_NONE = 0;
constexpr uint32_t KTX2_SUPERCOMPRESSION_BASISLZ = 1;
constexpr uint32_t KTX2_SUPERCOMPRESSION_ZSTD = 2;
constexpr uint32_t KTX2_SUPERCOMPRESSION_ZLIB = 3;

// Colour models of the data format descriptor whose data must be transcoded.
constexpr uint8_t KTX2_COLOR_MODEL_ETC1S = 163;
constexpr uint8_t KTX2_COLOR_MODEL_UASTC = 166;
constexpr uint8_t KTX2_TRANSFER_SRGB = 2;

struct KTXLevel {
	uint64_t offset = 0;	  // From the start of the container.
	uint64_t stored_size = 0; // Bytes in the file (supercompressed in KTX 2).
	uint64_t size = 0;		  // Bytes of the level's image once inflated.
};

struct KTXContainer {
	int32_t version = 0; // 1 or 2.
	uint32_t width = 0;
	uint32_t height = 0;
	uint32_t depth = 0;
	int32_t dimensions = 0; // 1, 2 or 3.
	uint32_t faces = 1;
	bool is_array = false;
	uint32_t level_count = 1;

	// KTX 1: the OpenGL description; data of 2- and 4-byte types in the other byte order
	// is swapped when read.
	uint32_t gl_internal_format = 0;
	uint32_t gl_type_size = 1;
	bool swap_endian = false;

	// KTX 2: the Vulkan format, the supercompression and the descriptor's colour facts.
	uint32_t vk_format = 0;
	uint32_t supercompression = KTX2_SUPERCOMPRESSION_NONE;
	uint8_t color_model = 0;
	uint8_t transfer_function = 0;
	uint32_t components = 0; // Samples of the basic descriptor block.

	KTXLevel levels[32];

	// Whether the payload is Basis Universal data that must be transcoded.
	bool needs_transcoding() const {
		return version == 2 && (supercompression == KTX2_SUPERCOMPRESSION_BASISLZ || color_model == KTX2_COLOR_MODEL_ETC1S || color_model == KTX2_COLOR_MODEL_UASTC);
	}
};

// Reads and checks the container from the file's current position, which it takes as the
// container's start. ERR_FILE_UNRECOGNIZED when the file is no KTX file, ERR_FILE_CORRUPT
// when its header or tables are inconsistent or point past its end.
Error ktx_read_container(const Ref<FileAccess> &p_file, uint64_t p_start, KTXContainer &r_container);
// Reads level p_level (face 0, layer 0, the whole of a 2D level) into p_dst, which holds
// the level's size. ERR_FILE_CORRUPT when the bytes are missing or do not inflate to
// exactly that size.
Error ktx_read_level(const Ref<FileAccess> &p_file, uint64_t p_start, const KTXContainer &p_container, uint32_t p_level, uint8_t *p_dst);

} // namespace ktx_internal
