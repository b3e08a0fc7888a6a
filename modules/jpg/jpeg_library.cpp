// libjpeg (Debian's libjpeg-turbo) behind setjmp guards.
//
// Every libjpeg object carries an error manager whose exit function jumps back to the
// guard of the call in progress; warnings (corrupt but recoverable data) are counted by
// libjpeg and not printed. Decoding runs in two guarded steps, header and rows, because
// the caller allocates the pixel buffer in between once it knows the size; encoding is one
// guarded step fed from the caller's pixels, with a destination that hands libjpeg's
// output buffer to the engine's stream each time it fills.

#include "modules/jpg/jpeg_library.h"

#include "core/os/memory.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

namespace {

struct JPEGErrorManager {
	jpeg_error_mgr manager;
	jmp_buf jump;
};

[[noreturn]] void jpeg_error_exit(j_common_ptr p_info) {
	longjmp(reinterpret_cast<JPEGErrorManager *>(p_info->err)->jump, 1);
}

// Warnings of damaged data are libjpeg's to recover from; the engine prints none.
void jpeg_output_message(j_common_ptr) {}

void jpeg_errors_init(JPEGErrorManager &r_errors) {
	jpeg_std_error(&r_errors.manager);
	r_errors.manager.error_exit = jpeg_error_exit;
	r_errors.manager.output_message = jpeg_output_message;
}

constexpr size_t jpeg_output_chunk = 16384;

struct JPEGDestination {
	jpeg_destination_mgr manager;
	JPGOutputStream *stream;
	bool write_failed;
	JOCTET buffer[jpeg_output_chunk];
};

void jpeg_destination_init(j_compress_ptr p_info) {
	JPEGDestination *dest = reinterpret_cast<JPEGDestination *>(p_info->dest);
	dest->manager.next_output_byte = dest->buffer;
	dest->manager.free_in_buffer = jpeg_output_chunk;
}

boolean jpeg_destination_empty(j_compress_ptr p_info) {
	JPEGDestination *dest = reinterpret_cast<JPEGDestination *>(p_info->dest);
	if (!dest->stream->put_buf(dest->buffer, int64_t(jpeg_output_chunk))) {
		dest->write_failed = true;
		ERREXIT(p_info, JERR_FILE_WRITE);
	}
	dest->manager.next_output_byte = dest->buffer;
	dest->manager.free_in_buffer = jpeg_output_chunk;
	return TRUE;
}

void jpeg_destination_term(j_compress_ptr p_info) {
	JPEGDestination *dest = reinterpret_cast<JPEGDestination *>(p_info->dest);
	const size_t used = jpeg_output_chunk - dest->manager.free_in_buffer;
	if (used > 0 && !dest->stream->put_buf(dest->buffer, int64_t(used))) {
		dest->write_failed = true;
		ERREXIT(p_info, JERR_FILE_WRITE);
	}
}

} // namespace

class JPEGDecoding {
public:
	JPEGErrorManager errors;
	jpeg_decompress_struct info;
};

JPEGDecoding *jpeg_decoding_begin(const uint8_t *p_data, size_t p_size, JPEGHeader &r_header) {
	// libjpeg takes the size as its own 'unsigned long', 32 bits on Windows.
	if (p_size > UINT32_MAX) {
		return nullptr;
	}
	// Raw engine memory: libjpeg's state must outlive this frame and holds no C++ object.
	JPEGDecoding *decoding = static_cast<JPEGDecoding *>(memalloc(sizeof(JPEGDecoding)));
	if (decoding == nullptr) {
		return nullptr;
	}
	memset(decoding, 0, sizeof(JPEGDecoding));
	jpeg_errors_init(decoding->errors);
	decoding->info.err = &decoding->errors.manager;
	if (setjmp(decoding->errors.jump)) {
		jpeg_destroy_decompress(&decoding->info);
		memfree(decoding);
		return nullptr;
	}
	jpeg_create_decompress(&decoding->info);
	jpeg_mem_src(&decoding->info, p_data, static_cast<unsigned long>(p_size));
	jpeg_read_header(&decoding->info, TRUE);
	r_header.width = int32_t(decoding->info.image_width);
	r_header.height = int32_t(decoding->info.image_height);
	r_header.components = decoding->info.num_components;
	return decoding;
}

bool jpeg_decoding_finish(JPEGDecoding *p_decoding, uint8_t *p_pixels) {
	jpeg_decompress_struct &info = p_decoding->info;
	if (p_pixels == nullptr) {
		jpeg_destroy_decompress(&info);
		memfree(p_decoding);
		return false;
	}
	if (setjmp(p_decoding->errors.jump)) {
		jpeg_destroy_decompress(&info);
		memfree(p_decoding);
		return false;
	}
	info.out_color_space = info.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
	jpeg_start_decompress(&info);
	const size_t stride = size_t(info.output_width) * size_t(info.output_components);
	while (info.output_scanline < info.output_height) {
		JSAMPROW row = p_pixels + size_t(info.output_scanline) * stride;
		if (jpeg_read_scanlines(&info, &row, 1) != 1) {
			longjmp(p_decoding->errors.jump, 1);
		}
	}
	jpeg_finish_decompress(&info);
	jpeg_destroy_decompress(&info);
	memfree(p_decoding);
	return true;
}

JPEGEncodeResult jpeg_encode_rgb(JPGOutputStream &p_stream, const uint8_t *p_pixels, int32_t p_width, int32_t p_height, int32_t p_quality) {
	// Heap memory for the same reason as the decoding: nothing here may need a destructor.
	struct Encoding {
		JPEGErrorManager errors;
		jpeg_compress_struct info;
		JPEGDestination destination;
	};
	Encoding *encoding = static_cast<Encoding *>(memalloc(sizeof(Encoding)));
	if (encoding == nullptr) {
		return JPEG_ENCODE_FAILED;
	}
	memset(encoding, 0, sizeof(Encoding));
	jpeg_compress_struct &info = encoding->info;
	jpeg_errors_init(encoding->errors);
	info.err = &encoding->errors.manager;
	if (setjmp(encoding->errors.jump)) {
		const bool write_failed = encoding->destination.write_failed;
		jpeg_destroy_compress(&info);
		memfree(encoding);
		return write_failed ? JPEG_ENCODE_WRITE_FAILED : JPEG_ENCODE_FAILED;
	}
	jpeg_create_compress(&info);
	encoding->destination.stream = &p_stream;
	encoding->destination.manager.init_destination = jpeg_destination_init;
	encoding->destination.manager.empty_output_buffer = jpeg_destination_empty;
	encoding->destination.manager.term_destination = jpeg_destination_term;
	info.dest = &encoding->destination.manager;

	info.image_width = JDIMENSION(p_width);
	info.image_height = JDIMENSION(p_height);
	info.input_components = 3;
	info.in_color_space = JCS_RGB;
	jpeg_set_defaults(&info);
	jpeg_set_quality(&info, p_quality, TRUE);
	// Chroma at half resolution both ways; the defaults say so already, stated here because
	// the output depends on it.
	info.comp_info[0].h_samp_factor = 2;
	info.comp_info[0].v_samp_factor = 2;
	jpeg_start_compress(&info, TRUE);
	const size_t stride = size_t(p_width) * 3;
	while (info.next_scanline < info.image_height) {
		JSAMPROW row = const_cast<JSAMPROW>(p_pixels + size_t(info.next_scanline) * stride);
		if (jpeg_write_scanlines(&info, &row, 1) != 1) {
			longjmp(encoding->errors.jump, 1);
		}
	}
	jpeg_finish_compress(&info);
	jpeg_destroy_compress(&info);
	memfree(encoding);
	return JPEG_ENCODE_OK;
}
