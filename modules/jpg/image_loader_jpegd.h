#pragma once
// ImageLoaderJPG: the image format loader of ".jpg" and ".jpeg" files. Creating it installs
// Image's JPEG hooks (decoding a byte buffer, saving to a file and to a byte buffer); they
// stay installed after it is released.
//
// JPEGs load as L8 (gray) or RGB8 (colour) and are written as baseline JPEG from RGB8.

#include "core/io/image_loader.h"

#include "modules/jpg/jpeg_library.h"

class ImageLoaderJPG : public ImageFormatLoader {
	VXCLASS(ImageLoaderJPG, ImageFormatLoader);

public:
	// Reads the whole file from its current position; flags and scale are ignored.
	Error load_image(Ref<Image> p_image, Ref<FileAccess> p_fileaccess, BitField<ImageFormatLoader::LoaderFlags> p_flags, float p_scale) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;

	ImageLoaderJPG();
};

// Writes the encoder's bytes to an open file; refuses when the file does.
class ImageLoaderJPGOSFile : public JPGOutputStream {
	Ref<FileAccess> f;

public:
	bool put_buf(const uint8_t *p_buf, int64_t p_len) override;
	explicit ImageLoaderJPGOSFile(const Ref<FileAccess> &p_f) :
		f(p_f) {}
};

// Appends the encoder's bytes to a caller's vector; refuses when it cannot grow.
class ImageLoaderJPGOSBuffer : public JPGOutputStream {
	Vector<uint8_t> *buffer = nullptr;

public:
	bool put_buf(const uint8_t *p_buf, int64_t p_len) override;
	explicit ImageLoaderJPGOSBuffer(Vector<uint8_t> *p_buffer) :
		buffer(p_buffer) {}
};

// Decodes p_buffer_len bytes of JPEG into p_image, which changes only on success.
Error decode_jpeg_buffer(Image *p_image, const uint8_t *p_buffer, int64_t p_buffer_len);
// Encodes p_img's first level at p_quality 0..1 (clamped to 1..100 in hundredths) into
// p_output. ERR_FILE_CANT_WRITE when the stream refused bytes.
Error _jpgd_save_to_output_stream(JPGOutputStream *p_output, const Ref<Image> &p_img, float p_quality);
