// The ".hdr" loader: a text header (signature, "KEY=value" lines up to an empty line, the
// "-Y height +X width" resolution line), then the scanlines, each flat or run-length
// encoded channel by channel, decoded straight into one interleaved RGBE buffer through a
// 128-byte scratch for literal packets. The RGBE bytes are then packed into RGBE9995
// words: exponents that the 5-bit exponent can hold take an integer fast path, the rest
// (and every pixel when linear colour is asked for) go through floats and Image's own
// packing.
//
// Hostile files cannot make the decoder write past a scanline, loop without progress or
// leave bytes unset: a packet may not run past the row's width, a zero count is refused,
// a file that ends inside the pixels is refused, and the picture's size is checked in 64
// bits against Image's limits before its buffer is allocated.

#include "modules/hdr/image_loader_hdr.h"

#include "core/math/math_funcs.h"
#include "core/os/error_macros.h"
#include "core/variant/vformat.h"

#include <cmath>

namespace {

// Run-length scanlines carry their own length in 15 bits, and shorter ones are not worth
// encoding: outside this range the whole picture is flat.
constexpr int64_t HDR_RLE_MIN_WIDTH = 8;
constexpr int64_t HDR_RLE_MAX_WIDTH = 0x7fff;

// One channel of a run-length scanline into every fourth byte of p_row. False when a
// packet would pass the width, has no length, or the file ends inside it.
bool hdr_read_rle_channel(const Ref<FileAccess> &p_file, uint8_t *p_row, int64_t p_width, int32_t p_channel) {
	uint8_t literal[128];
	int64_t x = 0;
	while (x < p_width) {
		int64_t count = p_file->get_8();
		if (p_file->eof_reached()) {
			return false;
		}
		if (count > 128) {
			count -= 128;
			if (x + count > p_width) {
				return false;
			}
			const uint8_t value = p_file->get_8();
			if (p_file->eof_reached()) {
				return false;
			}
			for (int64_t i = 0; i < count; i++) {
				p_row[(x + i) * 4 + p_channel] = value;
			}
		} else {
			if (count == 0 || x + count > p_width) {
				return false;
			}
			if (p_file->get_buffer(literal, uint64_t(count)) != uint64_t(count)) {
				return false;
			}
			for (int64_t i = 0; i < count; i++) {
				p_row[(x + i) * 4 + p_channel] = literal[i];
			}
		}
		x += count;
	}
	return true;
}

float hdr_srgb_to_linear(float p_c) {
	return p_c < 0.04045f ? p_c * (1.0f / 12.92f) : Math::pow((p_c + 0.055f) * (1.0f / 1.055f), 2.4f);
}

} // namespace

Error ImageLoaderHDR::load_image(Ref<Image> p_image, Ref<FileAccess> f, BitField<ImageFormatLoader::LoaderFlags> p_flags, float p_scale) {
	(void)p_scale;
	ERR_FAIL_COND_V(f.is_null(), ERR_INVALID_PARAMETER);
	const String header = f->get_token();
	ERR_FAIL_COND_V_MSG(header != "#?RADIANCE" && header != "#?RGBE", ERR_FILE_UNRECOGNIZED, "Unsupported header information in HDR: " + header + ".");

	while (true) {
		const String line = f->get_line();
		ERR_FAIL_COND_V(f->eof_reached(), ERR_FILE_UNRECOGNIZED);
		if (line.is_empty()) {
			break;
		}
		if (line.begins_with("FORMAT=")) {
			ERR_FAIL_COND_V_MSG(line != "FORMAT=32-bit_rle_rgbe", ERR_FILE_UNRECOGNIZED, "Only 32-bit_rle_rgbe is supported for HDR files.");
		} else if (!line.begins_with("#")) {
			WARN_PRINT("Ignoring unsupported header information in HDR: " + line + ".");
		}
	}

	String token = f->get_token();
	ERR_FAIL_COND_V(token != "-Y", ERR_FILE_CORRUPT);
	const int64_t height = f->get_token().to_int();
	token = f->get_token();
	ERR_FAIL_COND_V(token != "+X", ERR_FILE_CORRUPT);
	const int64_t width = f->get_line().to_int();

	// Refused before anything of the claimed size is allocated.
	const bool fits = width > 0 && height > 0 && width <= Image::MAX_WIDTH && height <= Image::MAX_HEIGHT && width * height <= Image::MAX_PIXELS;
	ERR_FAIL_COND_V_MSG(!fits, ERR_FILE_CORRUPT, vformat("Invalid HDR image size %dx%d: both sides must be positive and the picture no larger than an image can hold.", width, height));

	// The smallest the pixel data can be: flat, every byte; run-length, per row the
	// 4-byte marker and, per channel, a two-byte run for every 127 pixels. A file shorter
	// than that is refused before the picture's buffer is allocated.
	const bool run_length = width >= HDR_RLE_MIN_WIDTH && width <= HDR_RLE_MAX_WIDTH;
	const int64_t least_bytes = run_length ? height * (4 + 4 * 2 * ((width + 126) / 127)) : width * height * 4;
	const uint64_t position = f->get_position();
	const uint64_t length = f->get_length();
	ERR_FAIL_COND_V_MSG(length < position || int64_t(length - position) < least_bytes, ERR_FILE_CORRUPT, "The HDR file ends inside its pixel data.");

	Vector<uint8_t> rgbe;
	Error err = rgbe.resize(width * height * 4);
	if (err != OK) {
		return err;
	}
	uint8_t *ptr = rgbe.ptrw();

	if (!run_length) {
		const uint64_t size = uint64_t(width * height * 4);
		ERR_FAIL_COND_V_MSG(f->get_buffer(ptr, size) != size, ERR_FILE_CORRUPT, "The HDR file ends inside its pixel data.");
	} else {
		for (int64_t y = 0; y < height; y++) {
			uint8_t *row = ptr + y * width * 4;
			const int32_t rgbe0 = f->get_8();
			const int32_t rgbe1 = f->get_8();
			const int32_t rgbe2 = f->get_8();
			ERR_FAIL_COND_V_MSG(f->eof_reached(), ERR_FILE_CORRUPT, "The HDR file ends inside its pixel data.");
			if (rgbe0 == 2 && rgbe1 == 2 && rgbe2 < 128) {
				const int64_t len = (int64_t(rgbe2) << 8) | f->get_8();
				ERR_FAIL_COND_V_MSG(len != width, ERR_FILE_CORRUPT, "Invalid decoded scanline length, corrupt HDR.");
				for (int32_t channel = 0; channel < 4; channel++) {
					ERR_FAIL_COND_V_MSG(!hdr_read_rle_channel(f, row, width, channel), ERR_FILE_CORRUPT, "Invalid decoded scanline length, corrupt HDR.");
				}
			} else {
				// A flat scanline: the three bytes were its first pixel's.
				row[0] = uint8_t(rgbe0);
				row[1] = uint8_t(rgbe1);
				row[2] = uint8_t(rgbe2);
				const uint64_t rest = uint64_t((width - 1) * 4 + 1);
				ERR_FAIL_COND_V_MSG(f->get_buffer(row + 3, rest) != rest, ERR_FILE_CORRUPT, "The HDR file ends inside its pixel data.");
			}
		}
	}

	Ref<Image> decoded = Image::create_empty(int32_t(width), int32_t(height), false, Image::FORMAT_RGBE9995);
	ERR_FAIL_COND_V(decoded->is_empty(), ERR_OUT_OF_MEMORY);
	const bool force_linear = p_flags.has_flag(ImageFormatLoader::FLAG_FORCE_LINEAR);
	uint8_t *words = decoded->ptrw();
	const int64_t pixels = width * height;
	for (int64_t i = 0; i < pixels; i++) {
		const uint8_t *p = ptr + i * 4;
		const uint32_t exponent = p[3];
		if (!force_linear && exponent >= 113 && exponent <= 143) {
			// Each 8-bit mantissa becomes a 9-bit one and the bias moves from 128 to 15, so
			// a channel keeps its value m / 256 * 2^(E - 128) exactly.
			const uint32_t word = (uint32_t(p[0]) * 2) | ((uint32_t(p[1]) * 2) << 9) | ((uint32_t(p[2]) * 2) << 18) | ((exponent - 113) << 27);
			uint8_t *w = words + i * 4;
			w[0] = uint8_t(word);
			w[1] = uint8_t(word >> 8);
			w[2] = uint8_t(word >> 16);
			w[3] = uint8_t(word >> 24);
		}
	}
	for (int64_t i = 0; i < pixels; i++) {
		const uint8_t *p = ptr + i * 4;
		const int32_t exponent = p[3];
		if (force_linear || exponent < 113 || exponent > 143) {
			const float scale = std::ldexp(1.0f, exponent - 128);
			float r = p[0] * scale / 255.0f;
			float g = p[1] * scale / 255.0f;
			float b = p[2] * scale / 255.0f;
			if (force_linear) {
				r = hdr_srgb_to_linear(r);
				g = hdr_srgb_to_linear(g);
				b = hdr_srgb_to_linear(b);
			}
			decoded->set_pixel(int32_t(i % width), int32_t(i / width), Color(r, g, b));
		}
	}

	p_image->set_data(int32_t(width), int32_t(height), false, Image::FORMAT_RGBE9995, decoded->get_data());
	return p_image->is_empty() ? ERR_INVALID_DATA : OK;
}

void ImageLoaderHDR::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("hdr");
}
