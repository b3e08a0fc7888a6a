#pragma once
// The ASTC decompression hook of Image, over Debian's astcenc library: 4x4 and 8x8 blocks,
// LDR images to RGBA8 and HDR images to RGBAH, in place and at the image's own size (the
// library decodes partial blocks itself).

class Image;

// Decompresses p_image in place; a format outside ASTC is reported and left as it is.
void _decompress_astc(Image *p_image);
