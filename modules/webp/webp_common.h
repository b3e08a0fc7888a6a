#pragma once
// The WebP encoder and decoders shared by the loader, the saver and the packed WebP data of
// compressed textures. A packed WebP is a plain WebP file, recognised by its own RIFF
// header. Images are encoded from RGB8 or RGBA8 (other formats are converted on a copy)
// and decoded to RGBA8 when the file has alpha, else RGB8.
//
// Threads: no state; the encoder reads two project settings on every pack, so that a
// change takes effect at the next one.

#include "core/io/image.h"

namespace WebPCommon {

// Lossy pack at p_quality 0..1 (clamped); empty on failure.
Vector<uint8_t> _webp_lossy_pack(const Ref<Image> &p_image, float p_quality);
// Lossless pack, the quality being the project's lossless compression factor; empty on
// failure. The colours under fully transparent pixels are kept.
Vector<uint8_t> _webp_lossless_pack(const Ref<Image> &p_image);
// The body of both packs: p_quality 0..100.
Vector<uint8_t> _webp_packer(const Ref<Image> &p_image, float p_quality, bool p_lossless);
// Decodes a packed WebP; null on failure.
Ref<Image> _webp_unpack(const Vector<uint8_t> &p_buffer);
// Decodes p_buffer_len bytes of WebP into p_image, which changes only on success.
Error webp_load_image_from_buffer(Image *p_image, const uint8_t *p_buffer, int64_t p_buffer_len);

} // namespace WebPCommon
