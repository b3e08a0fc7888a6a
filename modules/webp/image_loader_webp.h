#pragma once
// ImageLoaderWebP: the image format loader of ".webp" files. Creating it installs the WebP
// hooks of Image (decoding a byte buffer, and the lossy and lossless packs and the unpack
// of compressed texture data); they stay installed after it is released.

#include "core/io/image_loader.h"

class ImageLoaderWebP : public ImageFormatLoader {
	VXCLASS(ImageLoaderWebP, ImageFormatLoader);

public:
	// Reads the whole file from its current position; flags and scale are ignored.
	Error load_image(Ref<Image> p_image, Ref<FileAccess> p_fileaccess, BitField<ImageFormatLoader::LoaderFlags> p_flags, float p_scale) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;

	ImageLoaderWebP();
};
