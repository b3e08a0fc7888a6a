#pragma once
// The per-pixel codings of Image's uncompressed formats, shared by the files of Image:
// conversion and editing read and write single pixels through them, and mipmap generation
// averages the formats that have no kernel of their own through Color.
//
// Writes follow the engine's stored arithmetic: 8-bit, 4-bit and 565 channels clamp and
// truncate, half floats truncate the mantissa, and the shared-exponent form is built with
// float bit arithmetic. A NaN channel is written as 0 wherever an integer is stored.

#include "core/io/image.h"

namespace image_internal {

// Pixel p_index of a level that starts at p_ptr, in p_format (0..16 only).
Color read_pixel(const uint8_t *p_ptr, int64_t p_index, Image::Format p_format);
void write_pixel(uint8_t *p_ptr, int64_t p_index, Image::Format p_format, const Color &p_color);
// The R9G9B9E5 word of a color; negative and NaN channels become 0.
uint32_t encode_rgbe9995(const Color &p_color);

} // namespace image_internal
