#pragma once
// The ETC1, ETC2 and EAC decompression hook of Image: the image becomes RGBA8 pixels in
// place, at its size rounded up to whole blocks.

class Image;

// Decompresses p_image in place; the signed EAC formats and any format outside the family
// are reported and left as they are.
void _decompress_etc(Image *p_image);
