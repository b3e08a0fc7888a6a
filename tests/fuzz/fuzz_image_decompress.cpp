// Fuzz target for the block decompressors (BC, ETC, EAC and, when built, ASTC). The input
// chooses a compressed format, a size up to 64x64 and whether the image has mipmaps; the
// rest of it is the stored block data, cut or zero-padded to the exact size the image needs.
// The image is decompressed through Image's hooks and must come out either untouched (a
// refused format) or whole: a plain format, the size rounded as the family rounds it, and a
// buffer of exactly the chain's size. The block decoders are also run alone on the raw bytes
// into a guarded buffer, which must be written only inside its 4x4 pixels.

#include "tests/fuzz/fuzz_support.h"

#include "core/io/image.h"
#include "modules/bcdec/bc_block_decode.h"
#include "modules/bcdec/register_types.h"
#include "modules/etcpak/etc_block_decode.h"
#include "modules/etcpak/register_types.h"
#ifdef VEXON_FUZZ_WITH_ASTCENC
#include "modules/astcenc/register_types.h"
#endif

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

namespace {

typedef void (*FuzzBlockDecode)(const uint8_t *, uint8_t *, int64_t);

struct FuzzBlockDecoder {
	FuzzBlockDecode decode;
	int32_t block_bytes;
	int32_t pixel_bytes;
};

constexpr FuzzBlockDecoder fuzz_block_decoders[] = {
	{ bc1_decode_block, 8, 4 },
	{ bc2_decode_block, 16, 4 },
	{ bc3_decode_block, 16, 4 },
	{ bc4_decode_block, 8, 1 },
	{ bc4_decode_block_signed, 8, 1 },
	{ bc5_decode_block, 16, 2 },
	{ bc5_decode_block_signed, 16, 2 },
	{ bc6h_decode_block_unsigned, 16, 6 },
	{ bc6h_decode_block_signed, 16, 6 },
	{ bc7_decode_block, 16, 4 },
	{ etc_decode_block_rgb, 8, 4 },
	{ etc_decode_block_rgb_a1, 8, 4 },
	{ etc_decode_block_rgba, 16, 4 },
	{ eac_decode_block_r11, 8, 4 },
	{ eac_decode_block_rg11, 16, 4 },
};

// Runs one decoder on p_block into the middle of a buffer with a margin all round, and
// checks that only the 4x4 pixels changed.
void fuzz_guarded_decode(const FuzzBlockDecoder &p_decoder, const uint8_t *p_block) {
	constexpr uint8_t GUARD = 0xa5;
	constexpr int32_t MARGIN = 8;
	const int64_t pitch = 4 * p_decoder.pixel_bytes + 2 * MARGIN;
	uint8_t buffer[6 * (4 * 6 + 2 * MARGIN)];
	memset(buffer, GUARD, sizeof(buffer));
	uint8_t *origin = buffer + pitch + MARGIN;
	p_decoder.decode(p_block, origin, pitch);
	for (int64_t i = 0; i < 6 * pitch; i++) {
		const int64_t row = i / pitch - 1;
		const int64_t column = i % pitch - MARGIN;
		const bool inside = row >= 0 && row < 4 && column >= 0 && column < 4 * p_decoder.pixel_bytes;
		if (!inside) {
			FUZZ_CHECK(buffer[i] == GUARD);
		}
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	static bool modules_started = false;
	if (!modules_started) {
		initialize_bcdec_module(MODULE_INITIALIZATION_LEVEL_SCENE);
		initialize_etcpak_module(MODULE_INITIALIZATION_LEVEL_SCENE);
#ifdef VEXON_FUZZ_WITH_ASTCENC
		initialize_astcenc_module(MODULE_INITIALIZATION_LEVEL_SCENE);
#endif
		modules_started = true;
	}

	FuzzInput input(p_data, p_size);
	const int32_t compressed_count = Image::FORMAT_MAX - Image::FORMAT_DXT1;
	const Image::Format format = Image::Format(Image::FORMAT_DXT1 + input.take_byte() % compressed_count);
	const int32_t width = input.take_byte() % 64 + 1;
	const int32_t height = input.take_byte() % 64 + 1;
	const bool mipmaps = (input.take_byte() & 1) != 0;

	uint8_t first_block[16] = {};
	memcpy(first_block, input.rest(), input.rest_size() < 16 ? input.rest_size() : 16);
	for (const FuzzBlockDecoder &decoder : fuzz_block_decoders) {
		fuzz_guarded_decode(decoder, first_block);
	}

	const int64_t size = Image::get_data_size_for(width, height, format, mipmaps);
	Vector<uint8_t> data;
	FUZZ_CHECK(data.resize_zeroed(size) == OK);
	memcpy(data.ptrw(), input.rest(), size_t(MIN(int64_t(input.rest_size()), size)));
	Ref<Image> image = Image::create_from_data(width, height, mipmaps, format, data);
	FUZZ_CHECK(!image->is_empty());

	const Error err = image->decompress();
	if (err != OK || image->get_format() == format) {
		// No hook for the family, or a refused format: the image is as it was.
		FUZZ_CHECK(image->get_format() == format && image->get_size() == Vector2i(width, height) && image->get_data() == data);
		return 0;
	}
	FUZZ_CHECK(!image->is_compressed());
	FUZZ_CHECK(image->has_mipmaps() == mipmaps);
	const bool is_astc = format >= Image::FORMAT_ASTC_4x4;
	const int32_t expected_width = is_astc ? width : (width + 3) / 4 * 4;
	const int32_t expected_height = is_astc ? height : (height + 3) / 4 * 4;
	FUZZ_CHECK(image->get_size() == Vector2i(expected_width, expected_height));
	FUZZ_CHECK(image->get_data_size() == Image::get_data_size_for(expected_width, expected_height, image->get_format(), mipmaps));
	return 0;
}
