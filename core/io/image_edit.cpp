// Image's in-place editing: blits and blends of rectangles (with or without a mask), regions,
// fills, crops, mirroring and rotation, colour bleeding into transparent edges, brightness,
// contrast and saturation, height maps to normal maps, and premultiplied alpha.
//
// Blits and fills move raw pixel bytes; blends go through Color. Every writer makes its
// buffer unique first. A reader of another image keeps its own reference to that image's
// buffer for the whole operation, so an image blitted or blended onto itself reads the
// pixels as they were before the call. Rectangle arithmetic runs in 64 bits so that
// extreme positions clip to nothing instead of wrapping.

#include "core/io/image_pixel_codec.h"

#include "core/math/vector3.h"
#include "core/variant/vformat.h"

#include <cstring>

namespace {

// Another image over the same buffer: reads through it keep the pixels as they were when
// this image (or the other) is written during the operation.
Ref<Image> image_shared_copy(const Ref<Image> &p_image) {
	Ref<Image> copy;
	copy.instantiate();
	// The copy holds a second reference to the pixels, so the first ptrw() on the written image
	// detaches it and leaves these pixels alone.
	copy->copy_internals_from(p_image);
	return copy;
}

} // namespace

// --- Rectangles ----------------------------------------------------------------------------

bool Image::_clip_blit_rect(const Image &p_src, const Image &p_dst, Rect2i &r_src_rect, Vector2i &r_dst) {
	int64_t sx = r_src_rect.position.x, sy = r_src_rect.position.y;
	int64_t w = r_src_rect.size.x, h = r_src_rect.size.y;
	int64_t dx = r_dst.x, dy = r_dst.y;
	// A source start left of the image loses that many columns, and the destination moves right by
	// as many to keep the remaining pixels in place. Start -2, width 5 and destination 10 become
	// start 0, width 3 and destination 12.
	if (sx < 0) {
		w += sx;
		dx -= sx;
		sx = 0;
	}
	if (sy < 0) {
		h += sy;
		dy -= sy;
		sy = 0;
	}
	// The same trim for a destination outside this image, which moves the source start instead. It
	// can only raise sx, so the source stays at or above 0 after the step before.
	if (dx < 0) {
		w += dx;
		sx -= dx;
		dx = 0;
	}
	if (dy < 0) {
		h += dy;
		sy -= dy;
		dy = 0;
	}
	// Trims the right side against both images. A start beyond an edge, or a negative size passed
	// in, makes the result less than 1 and is rejected below.
	w = MIN(w, MIN(int64_t(p_src.width) - sx, int64_t(p_dst.width) - dx));
	h = MIN(h, MIN(int64_t(p_src.height) - sy, int64_t(p_dst.height) - dy));
	if (w < 1 || h < 1) {
		return false;
	}
	// Everything now lies inside both images, so it fits 32 bits.
	r_src_rect = Rect2i(int32_t(sx), int32_t(sy), int32_t(w), int32_t(h));
	r_dst = Vector2i(int32_t(dx), int32_t(dy));
	return true;
}

void Image::_blit_rect_from(const Image *p_src, const Rect2i &p_src_rect, const Vector2i &p_dest) {
	const int64_t dsize = data.size();
	const int64_t srcdsize = p_src->data.size();
	ERR_FAIL_COND(dsize == 0);
	ERR_FAIL_COND(srcdsize == 0);
	// Rows are copied as raw bytes, so the two formats have to match exactly.
	ERR_FAIL_COND(format != p_src->format);
	ERR_FAIL_COND_MSG(!_can_modify(format), "Cannot blit_rect in compressed or custom image formats.");

	Rect2i rect = p_src_rect;
	Vector2i dest = p_dest;
	// Clips local copies, and returns before ptrw() so that a blit falling wholly outside does not
	// duplicate a shared buffer.
	if (!_clip_blit_rect(*p_src, *this, rect, dest)) {
		return;
	}
	const Vector<uint8_t> src_data = p_src->data; // Held so that a self-blit reads the old pixels.
	const uint8_t *src = src_data.ptr();
	// Taken after src_data holds its reference; for a self-blit this gives the image a new buffer
	// while src keeps pointing into the old one, so the two rows of a memcpy cannot overlap.
	uint8_t *dst = data.ptrw();
	const int64_t pixel_size = get_format_pixel_bytes(format);
	const size_t row_bytes = size_t(rect.size.x * pixel_size);
	for (int32_t j = 0; j < rect.size.y; j++) {
		const int64_t src_ofs = ((int64_t(rect.position.y) + j) * p_src->width + rect.position.x) * pixel_size;
		const int64_t dst_ofs = ((int64_t(dest.y) + j) * width + dest.x) * pixel_size;
		memcpy(dst + dst_ofs, src + src_ofs, row_bytes);
	}
}

void Image::blit_rect(const Ref<Image> &p_src, const Rect2i &p_src_rect, const Vector2i &p_dest) {
	ERR_FAIL_COND_MSG(p_src.is_null(), "Cannot blit_rect an image: invalid source Image object.");
	// The work sits in a function taking a plain pointer so that get_region can pass its own const
	// image.
	_blit_rect_from(p_src.ptr(), p_src_rect, p_dest);
}

void Image::blit_rect_mask(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect, const Vector2i &p_dest) {
	ERR_FAIL_COND_MSG(p_src.is_null(), "Cannot blit_rect_mask an image: invalid source Image object.");
	ERR_FAIL_COND_MSG(p_mask.is_null(), "Cannot blit_rect_mask an image: invalid mask Image object.");
	const int64_t dsize = data.size();
	const int64_t srcdsize = p_src->data.size();
	const int64_t maskdsize = p_mask->data.size();
	ERR_FAIL_COND(dsize == 0);
	ERR_FAIL_COND(srcdsize == 0);
	ERR_FAIL_COND(maskdsize == 0);
	// The mask is read at source coordinates, so equal dimensions let the one clip of the source
	// rectangle cover the mask as well.
	ERR_FAIL_COND_MSG(p_src->width != p_mask->width, "Source image width is different from mask width.");
	ERR_FAIL_COND_MSG(p_src->height != p_mask->height, "Source image height is different from mask height.");
	ERR_FAIL_COND(format != p_src->format);
	ERR_FAIL_COND(!_can_modify(format));

	Rect2i rect = p_src_rect;
	Vector2i dest = p_dest;
	if (!_clip_blit_rect(*p_src.ptr(), *this, rect, dest)) {
		return;
	}
	const Vector<uint8_t> src_data = p_src->data;
	const Ref<Image> mask = image_shared_copy(p_mask); // Unchanged even when it is this image.
	const uint8_t *src = src_data.ptr();
	uint8_t *dst = data.ptrw();
	const int64_t pixel_size = get_format_pixel_bytes(format);
	for (int32_t j = 0; j < rect.size.y; j++) {
		for (int32_t i = 0; i < rect.size.x; i++) {
			const int32_t sx = rect.position.x + i;
			const int32_t sy = rect.position.y + j;
			if (mask->get_pixel(sx, sy).a == 0.0f) {
				continue; // A NaN alpha is not 0, so it copies.
			}
			// The mask decides per pixel whether to copy; its alpha does not scale the colour, and
			// the source bytes move unchanged.
			const int64_t src_ofs = (int64_t(sy) * p_src->width + sx) * pixel_size;
			const int64_t dst_ofs = ((int64_t(dest.y) + j) * width + dest.x + i) * pixel_size;
			memcpy(dst + dst_ofs, src + src_ofs, size_t(pixel_size));
		}
	}
}

namespace {

// Source over destination, straight (not premultiplied) alpha.
Color image_blend_over(const Color &p_src, const Color &p_dst) {
	// The share of the destination that shows through. With half-transparent red over opaque blue
	// it is 0.5, the resulting alpha is 1, and red and blue both come out as 0.5.
	const float inv = 1.0f - p_src.a;
	const float a = p_dst.a * inv + p_src.a;
	// Both pixels are fully transparent, and the division below would be 0 / 0.
	if (a == 0.0f) {
		return Color(0.0f, 0.0f, 0.0f, 0.0f);
	}
	// The weighted colours are divided by the resulting alpha to get back to straight alpha: red
	// at alpha 0.5 over blue at alpha 0.5 gives alpha 0.75 and red 0.5 / 0.75, about 0.67.
	return Color((p_dst.r * p_dst.a * inv + p_src.r * p_src.a) / a,
			(p_dst.g * p_dst.a * inv + p_src.g * p_src.a) / a,
			(p_dst.b * p_dst.a * inv + p_src.b * p_src.a) / a, a);
}

} // namespace

void Image::blend_rect(const Ref<Image> &p_src, const Rect2i &p_src_rect, const Vector2i &p_dest) {
	ERR_FAIL_COND_MSG(p_src.is_null(), "Cannot blend_rect an image: invalid source Image object.");
	const int64_t dsize = data.size();
	const int64_t srcdsize = p_src->data.size();
	ERR_FAIL_COND(dsize == 0);
	ERR_FAIL_COND(srcdsize == 0);
	ERR_FAIL_COND(format != p_src->format);

	Rect2i rect = p_src_rect;
	Vector2i dest = p_dest;
	if (!_clip_blit_rect(*p_src.ptr(), *this, rect, dest)) {
		return;
	}
	const Ref<Image> src = image_shared_copy(p_src); // Unchanged even when it is this image.
	for (int32_t j = 0; j < rect.size.y; j++) {
		for (int32_t i = 0; i < rect.size.x; i++) {
			const Color sc = src->get_pixel(rect.position.x + i, rect.position.y + j);
			// A fully transparent source would leave the destination's look unchanged; skipping it
			// also avoids decoding and encoding the stored pixel again.
			if (sc.a == 0.0f) {
				continue;
			}
			const int32_t dx = dest.x + i;
			const int32_t dy = dest.y + j;
			// The destination is read from this image and the source from the shared copy. The
			// first set_pixel separates their buffers when they are the same, so later source
			// reads do not see blended pixels.
			set_pixel(dx, dy, image_blend_over(sc, get_pixel(dx, dy)));
		}
	}
}

void Image::blend_rect_mask(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect, const Vector2i &p_dest) {
	ERR_FAIL_COND_MSG(p_src.is_null(), "Cannot blend_rect_mask an image: invalid source Image object.");
	ERR_FAIL_COND_MSG(p_mask.is_null(), "Cannot blend_rect_mask an image: invalid mask Image object.");
	const int64_t dsize = data.size();
	const int64_t srcdsize = p_src->data.size();
	const int64_t maskdsize = p_mask->data.size();
	ERR_FAIL_COND(dsize == 0);
	ERR_FAIL_COND(srcdsize == 0);
	ERR_FAIL_COND(maskdsize == 0);
	ERR_FAIL_COND_MSG(p_src->width != p_mask->width, "Source image width is different from mask width.");
	ERR_FAIL_COND_MSG(p_src->height != p_mask->height, "Source image height is different from mask height.");
	ERR_FAIL_COND(format != p_src->format);

	Rect2i rect = p_src_rect;
	Vector2i dest = p_dest;
	if (!_clip_blit_rect(*p_src.ptr(), *this, rect, dest)) {
		return;
	}
	const Ref<Image> src = image_shared_copy(p_src);
	const Ref<Image> mask = image_shared_copy(p_mask);
	for (int32_t j = 0; j < rect.size.y; j++) {
		for (int32_t i = 0; i < rect.size.x; i++) {
			const int32_t sx = rect.position.x + i;
			const int32_t sy = rect.position.y + j;
			// The mask is a switch here too: a nonzero alpha lets the source blend with its own
			// alpha, at full strength.
			if (mask->get_pixel(sx, sy).a == 0.0f) {
				continue;
			}
			const Color sc = src->get_pixel(sx, sy);
			if (sc.a == 0.0f) {
				continue;
			}
			const int32_t dx = dest.x + i;
			const int32_t dy = dest.y + j;
			set_pixel(dx, dy, image_blend_over(sc, get_pixel(dx, dy)));
		}
	}
}

Ref<Image> Image::get_region(const Rect2i &p_region) const {
	Ref<Image> region = create_empty(p_region.size.x, p_region.size.y, mipmaps, format);
	// The clip moves the destination when the region starts outside this image, so a region at x =
	// -2 gets its first copied column at x = 2.
	region->_blit_rect_from(this, p_region, Vector2i());
	return region;
}

// --- Fills ---------------------------------------------------------------------------------

void Image::_repeat_pixel(uint8_t *p_dst, int64_t p_count, int32_t p_pixel_size) {
	// The first pixel must already be written and p_count be at least 1. The filled run then
	// doubles each time: for 7 pixels it grows 1, 2, 4, and the last copy adds the remaining 3.
	int64_t done = 1;
	while (done * 2 <= p_count) {
		// The filled run and the space after it have equal length and do not overlap, as memcpy
		// requires.
		memcpy(p_dst + done * p_pixel_size, p_dst, size_t(done * p_pixel_size));
		done *= 2;
	}
	if (done < p_count) {
		memcpy(p_dst + done * p_pixel_size, p_dst, size_t((p_count - done) * p_pixel_size));
	}
}

void Image::fill(const Color &p_color) {
	if (data.is_empty()) {
		return;
	}
	ERR_FAIL_COND_MSG(!_can_modify(format), "Cannot fill in compressed or custom image formats.");
	uint8_t *dst = data.ptrw();
	// The colour is encoded once and its bytes repeated, so the filled pixels are identical and no
	// further conversion is needed.
	_set_color_at_ofs(dst, 0, p_color);
	_repeat_pixel(dst, int64_t(width) * height, get_format_pixel_bytes(format));
}

void Image::fill_rect(const Rect2i &p_rect, const Color &p_color) {
	if (data.is_empty()) {
		return;
	}
	ERR_FAIL_COND_MSG(!_can_modify(format), "Cannot fill rect in compressed or custom image formats.");
	// A negative size extends back from the position.
	int64_t x = p_rect.position.x, y = p_rect.position.y;
	int64_t w = p_rect.size.x, h = p_rect.size.y;
	// Position 10 with width -4 becomes start 6 and width 4, covering columns 6 to 9. In 64 bits
	// even the smallest 32-bit size can be negated.
	if (w < 0) {
		x += w;
		w = -w;
	}
	if (h < 0) {
		y += h;
		h = -h;
	}
	const int64_t x0 = MAX(x, int64_t(0));
	const int64_t y0 = MAX(y, int64_t(0));
	// The end coordinates are exclusive, so an edge that merely touches the image leaves nothing
	// to fill.
	const int64_t x1 = MIN(x + w, int64_t(width));
	const int64_t y1 = MIN(y + h, int64_t(height));
	if (x1 <= x0 || y1 <= y0) {
		return;
	}
	const int32_t pixel_size = get_format_pixel_bytes(format);
	uint8_t *dst = data.ptrw();
	uint8_t *first = dst + (y0 * width + x0) * pixel_size;
	_set_color_at_ofs(first, 0, p_color);
	// Full-width rows follow one another in memory without a gap, so the whole rectangle is a
	// single run.
	if (x0 == 0 && x1 == width) {
		_repeat_pixel(first, (y1 - y0) * width, pixel_size);
		return;
	}
	// Otherwise the first row is built by doubling and then serves as the source for the rows
	// below it.
	_repeat_pixel(first, x1 - x0, pixel_size);
	const size_t row_bytes = size_t((x1 - x0) * pixel_size);
	for (int64_t row = y0 + 1; row < y1; row++) {
		memcpy(dst + (row * width + x0) * pixel_size, first, row_bytes);
	}
}

// --- Crop ----------------------------------------------------------------------------------

void Image::crop_from_point(int32_t p_x, int32_t p_y, int32_t p_width, int32_t p_height) {
	_crop_from_point(p_x, p_y, p_width, p_height);
}

// The 64-bit parameters let position and size be added in the limit checks without overflow,
// whatever 32-bit values the public function receives.
void Image::_crop_from_point(int64_t p_x, int64_t p_y, int64_t p_width, int64_t p_height) {
	ERR_FAIL_COND_MSG(!_can_modify(format), "Cannot crop in compressed or custom image formats.");
	ERR_FAIL_COND_MSG(p_x < 0, "Start x position cannot be smaller than 0.");
	ERR_FAIL_COND_MSG(p_y < 0, "Start y position cannot be smaller than 0.");
	ERR_FAIL_COND_MSG(p_width <= 0, "Width of image must be greater than 0.");
	ERR_FAIL_COND_MSG(p_height <= 0, "Height of image must be greater than 0.");
	ERR_FAIL_COND_MSG(p_x + p_width > MAX_WIDTH, vformat("End x position cannot be greater than %d.", MAX_WIDTH));
	ERR_FAIL_COND_MSG(p_y + p_height > MAX_HEIGHT, vformat("End y position cannot be greater than %d.", MAX_HEIGHT));
	// The crop would reproduce the image, so the buffer and its mipmaps are kept.
	if (p_x == 0 && p_y == 0 && p_width == width && p_height == height) {
		return;
	}
	Ref<Image> cropped = create_empty(int32_t(p_width), int32_t(p_height), false, format);
	ERR_FAIL_COND(cropped->is_empty());
	if (!data.is_empty()) {
		// Only the part inside this image is copied; the rest stays zero.
		const int64_t pixel_size = get_format_pixel_bytes(format);
		// Negative when the crop starts beyond the right edge: width 10 and start 12 give -2. The
		// loop tests copy_w as well, since casting that to size_t would ask for a huge copy.
		const int64_t copy_w = MIN(p_width, int64_t(width) - p_x);
		const int64_t copy_h = MIN(p_height, int64_t(height) - p_y);
		const uint8_t *src = data.ptr();
		uint8_t *dst = cropped->data.ptrw();
		for (int64_t j = 0; copy_w > 0 && j < copy_h; j++) {
			// Source rows are spaced by the old width and target rows by the new one.
			memcpy(dst + j * p_width * pixel_size, src + ((p_y + j) * width + p_x) * pixel_size, size_t(copy_w * pixel_size));
		}
	}
	// Generated after the copy, because the smaller levels derive from the finished level 0.
	if (mipmaps) {
		cropped->generate_mipmaps();
	}
	copy_internals_from(cropped);
}

// --- Mirroring and rotation ----------------------------------------------------------------

namespace {

void image_swap_pixels(uint8_t *p_a, uint8_t *p_b, int32_t p_size) {
	// Sixteen bytes hold the widest plain pixel, RGBAF. The two pixels must be distinct, which the
	// callers ensure by stopping before the middle.
	uint8_t tmp[16];
	memcpy(tmp, p_a, p_size);
	memcpy(p_a, p_b, p_size);
	memcpy(p_b, tmp, p_size);
}

} // namespace

void Image::flip_x() {
	ERR_FAIL_COND_MSG(!_can_modify(format), "Cannot flip_x in compressed or custom image formats.");
	// Remembered before clear_mipmaps drops the levels, so that they can be rebuilt from the
	// mirrored level 0.
	const bool had_mipmaps = mipmaps;
	clear_mipmaps();
	if (!data.is_empty()) {
		const int32_t pixel_size = get_format_pixel_bytes(format);
		uint8_t *p = data.ptrw();
		for (int64_t y = 0; y < height; y++) {
			uint8_t *row = p + y * width * pixel_size;
			// Stops at the middle: a row of 5 swaps 0 with 4 and 1 with 3, and column 2 stays.
			// Running the full width would swap everything back.
			for (int64_t x = 0; x < width / 2; x++) {
				image_swap_pixels(row + x * pixel_size, row + (width - 1 - x) * pixel_size, pixel_size);
			}
		}
	}
	if (had_mipmaps) {
		generate_mipmaps();
	}
}

void Image::flip_y() {
	ERR_FAIL_COND_MSG(!_can_modify(format), "Cannot flip_y in compressed or custom image formats.");
	const bool had_mipmaps = mipmaps;
	clear_mipmaps();
	if (!data.is_empty()) {
		const int32_t pixel_size = get_format_pixel_bytes(format);
		uint8_t *p = data.ptrw();
		// Half the rows are enough, since each swap places two; the middle row of an odd height
		// stays.
		for (int64_t y = 0; y < height / 2; y++) {
			for (int64_t x = 0; x < width; x++) {
				image_swap_pixels(p + (y * width + x) * pixel_size, p + ((height - 1 - y) * width + x) * pixel_size, pixel_size);
			}
		}
	}
	if (had_mipmaps) {
		generate_mipmaps();
	}
}

void Image::rotate_180() {
	ERR_FAIL_COND_MSG(!_can_modify(format), "Cannot rotate in compressed or custom image formats.");
	ERR_FAIL_COND_MSG(width <= 0, vformat("The Image width specified (%d pixels) must be greater than 0 pixels.", width));
	ERR_FAIL_COND_MSG(height <= 0, vformat("The Image height specified (%d pixels) must be greater than 0 pixels.", height));
	const bool had_mipmaps = mipmaps;
	clear_mipmaps();
	const int32_t pixel_size = get_format_pixel_bytes(format);
	uint8_t *p = data.ptrw();
	const int64_t count = int64_t(width) * height;
	// Turning by 180 degrees sends (x, y) to (width - 1 - x, height - 1 - y), which is index count
	// - 1 - i, so reversing the pixel order does the whole job in place.
	for (int64_t i = 0; i < count / 2; i++) {
		image_swap_pixels(p + i * pixel_size, p + (count - 1 - i) * pixel_size, pixel_size);
	}
	if (had_mipmaps) {
		generate_mipmaps();
	}
}

void Image::rotate_90(ClockDirection p_direction) {
	ERR_FAIL_COND_MSG(!_can_modify(format), "Cannot rotate in compressed or custom image formats.");
	ERR_FAIL_COND_MSG(width <= 0, vformat("The Image width specified (%d pixels) must be greater than 0 pixels.", width));
	ERR_FAIL_COND_MSG(height <= 0, vformat("The Image height specified (%d pixels) must be greater than 0 pixels.", height));
	const bool had_mipmaps = mipmaps;
	clear_mipmaps();
	const int32_t pixel_size = get_format_pixel_bytes(format);
	uint8_t *p = data.ptrw();
	const int64_t w = width;
	const int64_t h = height;
	const int64_t count = w * h;
	// New index i (of an h-wide image) takes the pixel at old index source(i).
	const auto source = [&](int64_t p_index) -> int64_t {
		const int64_t nx = p_index % h;
		const int64_t ny = p_index / h;
		// In a 3x2 image turned clockwise, new index 0 takes (2 - 1 - 0) * 3 + 0 = 3, the old
		// bottom left pixel; counter-clockwise it takes 0 * 3 + 2 = 2, the old top right one.
		return p_direction == CLOCKWISE ? (h - 1 - nx) * w + ny : nx * w + (w - 1 - ny);
	};
	// Follow each cycle of the permutation from its smallest index, with one pixel held.
	int64_t placed = 0;
	uint8_t held[16];
	// Ends as soon as every pixel has been placed, which spares the search through the remaining
	// start indices.
	for (int64_t start = 0; start < count && placed < count; start++) {
		int64_t k = source(start);
		// Walks the cycle until it meets an index not above start. Coming back to start itself
		// proves that start is the smallest, so no table of visited pixels is needed.
		while (k > start) {
			k = source(k);
		}
		if (k < start) {
			continue; // Not the smallest index of its cycle: already moved.
		}
		memcpy(held, p + start * pixel_size, pixel_size);
		int64_t j = start;
		while (true) {
			// Each slot pulls its pixel from its source, which then becomes the next slot to fill.
			// In the 3x2 clockwise case slot 0 takes 3, slot 3 takes 1, and slot 1 takes the held
			// pixel 0; the second cycle is 2, 4, 5.
			const int64_t from = source(j);
			placed++;
			// The first pixel of the cycle was overwritten at the start, so the last slot gets the
			// held copy. A pixel that maps to itself ends here at once.
			if (from == start) {
				memcpy(p + j * pixel_size, held, pixel_size);
				break;
			}
			memcpy(p + j * pixel_size, p + from * pixel_size, pixel_size);
			j = from;
		}
	}
	// The sides are exchanged before the mipmaps are generated, because the moved pixels are
	// already laid out h wide.
	width = int32_t(h);
	height = int32_t(w);
	if (had_mipmaps) {
		generate_mipmaps();
	}
}

// --- Colour operations ---------------------------------------------------------------------

void Image::fix_alpha_edges() {
	if (data.is_empty() || format != FORMAT_RGBA8) {
		return;
	}
	constexpr uint8_t alpha_threshold = 20;
	constexpr int32_t radius = 4;
	const Vector<uint8_t> before = data; // Reads see the pixels as they were.
	const uint8_t *src = before.ptr();
	uint8_t *dst = data.ptrw();
	for (int32_t y = 0; y < height; y++) {
		for (int32_t x = 0; x < width; x++) {
			const int64_t index = (int64_t(y) * width + x) * 4;
			// Pixels at or above the threshold keep their colour and serve as donors for the
			// others.
			if (src[index + 3] >= alpha_threshold) {
				continue;
			}
			int64_t best = -1;
			int32_t best_distance = INT32_MAX;
			// Searches a 9x9 window cut off at the image borders.
			for (int32_t ky = MAX(0, y - radius); ky <= MIN(height - 1, y + radius); ky++) {
				for (int32_t kx = MAX(0, x - radius); kx <= MIN(width - 1, x + radius); kx++) {
					const int64_t k = (int64_t(ky) * width + kx) * 4;
					if (src[k + 3] < alpha_threshold) {
						continue;
					}
					// Squared distances order the candidates just as real ones would, without a
					// root.
					const int32_t distance = (kx - x) * (kx - x) + (ky - y) * (ky - y);
					// The strict comparison gives a tie to the donor met first, scanning rows from
					// the top and each row from the left.
					if (distance < best_distance) {
						best_distance = distance;
						best = k;
					}
				}
			}
			if (best >= 0) {
				// Three bytes, so the pixel takes the donor's colour and keeps its own alpha. With
				// no donor in the window it stays as it was.
				memcpy(dst + index, src + best, 3);
			}
		}
	}
}

void Image::adjust_bcs(float p_brightness, float p_contrast, float p_saturation) {
	ERR_FAIL_COND_MSG(!_can_modify(format), "Cannot adjust_bcs in compressed or custom image formats.");
	if (data.is_empty()) {
		return;
	}
	uint8_t *p = data.ptrw();
	// Counted from the buffer size, so the mipmap levels are adjusted as well and need no rebuild.
	const int64_t pixels = data.size() / get_format_pixel_bytes(format);
	for (int64_t i = 0; i < pixels; i++) {
		Color c = _get_color_at_ofs(p, i);
		for (int32_t j = 0; j < 3; j++) {
			// Brightness scales first, then contrast stretches around 0.5: 0.6 with brightness 1
			// and contrast 2 becomes 0.7.
			c.components[j] = (c.components[j] * p_brightness - 0.5f) * p_contrast + 0.5f;
		}
		// Taken after brightness and contrast, so saturation 0 yields the grey of the adjusted
		// colour and saturation 1 leaves it unchanged.
		const float gray = (c.r + c.g + c.b) / 3.0f;
		for (int32_t j = 0; j < 3; j++) {
			c.components[j] = (c.components[j] - gray) * p_saturation + gray;
		}
		// Results outside 0 to 1 are clamped by the quantized formats and kept by the float ones.
		_set_color_at_ofs(p, i, c);
	}
}

namespace {

// A unit component as a byte, by its integer part. Heights that are not finite make NaN
// normals; those store 0 instead of an undefined conversion.
uint8_t image_normal_byte(float p_component) {
	// Maps -1 to 0, 0 to 127.5 and 1 to 255, so a zero component is stored as 127.
	const float v = p_component * 127.5f + 127.5f;
	if (!(v > 0.0f)) {
		return 0;
	}
	return v >= 255.0f ? 255 : uint8_t(int32_t(v));
}

} // namespace

void Image::bump_map_to_normal_map(float p_bump_scale) {
	ERR_FAIL_COND(!_can_modify(format));
	// Done before the conversion so that just level 0 is converted; the result below has room for
	// that level alone.
	clear_mipmaps();
	convert(FORMAT_RF);
	const uint8_t *rp = data.is_empty() ? nullptr : data.ptr();
	ERR_FAIL_NULL(rp);
	// Catches a refused conversion, after which the bytes could not be read as floats.
	ERR_FAIL_COND(format != FORMAT_RF);

	Vector<uint8_t> result;
	ERR_FAIL_COND(result.resize(int64_t(width) * height * 4) != OK);
	uint8_t *wp = result.ptrw();
	const auto height_at = [&](int32_t p_x, int32_t p_y) {
		float v;
		memcpy(&v, rp + (int64_t(p_y) * width + p_x) * 4, sizeof(v));
		return v;
	};
	for (int32_t y = 0; y < height; y++) {
		for (int32_t x = 0; x < width; x++) {
			const float here = height_at(x, y);
			// The last column compares with the first, and the last row below with the top one, so
			// the normals of a tiling height map meet without a seam.
			const float right = height_at(x + 1 < width ? x + 1 : 0, y);
			const float below = height_at(x, y + 1 < height ? y + 1 : 0);
			const float u = (right - here) * p_bump_scale;
			// The difference is taken the other way round from u, which reverses the sign of the
			// normal's y.
			const float v = (here - below) * p_bump_scale;
			// Level ground gives (0, 0, 1), stored as 127, 127, 255. A rise of 1 to the right at
			// scale 1 gives x of about -0.707, stored as 37.
			const Vector3 normal = Vector3(-u, -v, 1.0f).normalized();
			uint8_t *out = wp + (int64_t(y) * width + x) * 4;
			out[0] = image_normal_byte(normal.x);
			out[1] = image_normal_byte(normal.y);
			out[2] = image_normal_byte(normal.z);
			out[3] = 255;
		}
	}
	// The heights are read from data through rp until the loop ends, so format and data are
	// replaced together afterwards.
	format = FORMAT_RGBA8;
	data = result;
}

void Image::normal_map_to_xy() {
	convert(FORMAT_RGBA8);
	if (format != FORMAT_RGBA8) {
		return; // The conversion was refused and reported; the bytes are not RGBA8.
	}
	if (!data.is_empty()) {
		uint8_t *p = data.ptrw();
		const int64_t pixels = data.size() / 4;
		for (int64_t i = 0; i < pixels; i++) {
			uint8_t *px = p + i * 4;
			// X has to reach alpha before red is overwritten with Y. Once red, green and blue all
			// equal Y, the luminance sum of the LA8 conversion returns Y exactly: (10, 200, 255,
			// 255) ends as L 200 and A 10.
			px[3] = px[0];
			px[0] = px[1];
			px[2] = px[1];
		}
	}
	convert(FORMAT_LA8);
}

void Image::premultiply_alpha() {
	if (data.is_empty() || format != FORMAT_RGBA8) {
		return;
	}
	uint8_t *p = data.ptrw();
	const int64_t pixels = int64_t(width) * height;
	for (int64_t i = 0; i < pixels; i++) {
		uint8_t *px = p + i * 4;
		const uint32_t a = px[3];
		// Adding 255 before the shift makes the ends exact: alpha 255 returns the colour unchanged
		// and alpha 0 gives 255 >> 8 = 0. In between, 200 at alpha 128 is (25600 + 255) >> 8 =
		// 100.
		px[0] = uint8_t((px[0] * a + 255) >> 8);
		px[1] = uint8_t((px[1] * a + 255) >> 8);
		px[2] = uint8_t((px[2] * a + 255) >> 8);
	}
}
