#pragma once
// The only code that calls libjpeg. libjpeg reports errors by calling an exit function
// that must not return, so each call into it is wrapped in a small function that catches
// that exit with setjmp/longjmp and answers false instead. No engine object with a
// destructor lives in those functions, so a jump skips nothing that needs cleaning up.
//
// Threads: no state; every call has its own libjpeg objects.

#include <cstddef>
#include <cstdint>

// Where the encoder's bytes go. put_buf answers false when the bytes could not be written,
// which ends the encoding.
class JPGOutputStream {
public:
	virtual bool put_buf(const uint8_t *p_buf, int64_t p_len) = 0;
	virtual ~JPGOutputStream() = default;
};

struct JPEGHeader {
	int32_t width = 0;
	int32_t height = 0;
	int32_t components = 0; // 1 for gray, 3 for colour, anything else as stored.
};

class JPEGDecoding;

// Reads the header of p_size bytes of JPEG data. Null when the data is no JPEG libjpeg can
// start on; otherwise a decoding to finish with jpeg_decoding_finish.
JPEGDecoding *jpeg_decoding_begin(const uint8_t *p_data, size_t p_size, JPEGHeader &r_header);
// Decodes every row, top first, into p_pixels (width × components bytes a row, gray or
// RGB) and releases the decoding. False when decoding failed; p_pixels may then be
// partly written. With p_pixels null it only releases the decoding.
bool jpeg_decoding_finish(JPEGDecoding *p_decoding, uint8_t *p_pixels);

enum JPEGEncodeResult {
	JPEG_ENCODE_OK,
	JPEG_ENCODE_FAILED,		  // libjpeg refused the image or ran out of memory.
	JPEG_ENCODE_WRITE_FAILED, // The stream refused bytes.
};

// Encodes p_height rows of p_width RGB pixels as a baseline JPEG of p_quality (1..100) with
// chroma at half resolution in both directions.
JPEGEncodeResult jpeg_encode_rgb(JPGOutputStream &p_stream, const uint8_t *p_pixels, int32_t p_width, int32_t p_height, int32_t p_quality);
