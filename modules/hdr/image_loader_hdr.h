#pragma once
// ImageLoaderHDR: the image format loader of ".hdr" files (Radiance RGBE pictures, flat or
// run-length encoded scanlines, rows from the top), read into RGBE9995 images.

#include "core/io/image_loader.h"

class ImageLoaderHDR : public ImageFormatLoader {
	VXCLASS(ImageLoaderHDR, ImageFormatLoader);

public:
	// Reads the file from its current position. Of the flags only FLAG_FORCE_LINEAR counts
	// (the colours are taken as sRGB and made linear); the scale is ignored. The image
	// changes only when the result is OK.
	Error load_image(Ref<Image> p_image, Ref<FileAccess> p_fileaccess, BitField<ImageFormatLoader::LoaderFlags> p_flags, float p_scale) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
};
