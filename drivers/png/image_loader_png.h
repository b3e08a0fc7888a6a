#pragma once
// ImageLoaderPNG: the image format loader of ".png" files, and the PNG memory hooks of
// Image (decoding a byte buffer, and the lossless pack and unpack of compressed texture
// data: "PNG " followed by a whole PNG file). Creating the loader installs the hooks; they
// stay installed after it is released, since they need no state.

#include "core/io/image_loader.h"

class ImageLoaderPNG : public ImageFormatLoader {
	VXCLASS(ImageLoaderPNG, ImageFormatLoader);

public:
	static Ref<Image> load_mem_png(const uint8_t *p_png, int32_t p_size);
	// Decodes the lossless pack form: "PNG " then a PNG file.
	static Ref<Image> unpack_mem_png(const uint8_t *p_png, int32_t p_size);
	static Ref<Image> lossless_unpack_png(const Vector<uint8_t> &p_data);
	// "PNG " then the PNG file of p_image; empty on failure.
	static Vector<uint8_t> lossless_pack_png(const Ref<Image> &p_image);

	// Reads the whole file from its current position; p_scale is ignored.
	Error load_image(Ref<Image> p_image, Ref<FileAccess> p_fileaccess, BitField<ImageFormatLoader::LoaderFlags> p_flags, float p_scale) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;

	ImageLoaderPNG();
};
