#pragma once
// The BC1 to BC7 decompression hook of Image: S3TC (DXT1, DXT3, DXT5 and DXT5 holding red
// and alpha), RGTC and BPTC images become plain pixels in place.

class Image;

// Decompresses p_image in place; a format outside the family is reported and left as it is.
void image_decompress_bcdec(Image *p_image);
