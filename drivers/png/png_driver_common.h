#pragma once
// The two PNG conversions the engine uses everywhere (the PNG loader and saver, the packed
// PNG of compressed textures, the clipboard): PNG bytes to an Image and an Image to PNG
// bytes. Both go through libpng's simplified API, which keeps its own error recovery
// inside each call, so no libpng jump crosses engine code.
//
// Threads: no state; every call works on its own libpng record and buffers.

#include "core/io/image.h"

namespace PNGDriverCommon {

// Decodes p_size bytes of PNG data into p_image as L8, LA8, RGB8 or RGBA8 (16-bit images
// are reduced to 8 bits, palettes expanded). Unless p_force_linear is set, 16-bit images
// without gamma information are taken as sRGB-encoded. p_image is changed only on success.
Error png_to_image(const uint8_t *p_source, size_t p_size, bool p_force_linear, Ref<Image> p_image);
// Appends the PNG file of p_image's first level to r_buffer, after whatever it holds. The
// image is not changed; formats other than L8, LA8, RGB8 and RGBA8 are converted on a copy.
Error image_to_png(const Ref<Image> &p_image, Vector<uint8_t> &r_buffer);

} // namespace PNGDriverCommon
