// Fuzz target for Image's stored "data" property, which a resource file supplies: the
// dictionary's width, height, format name, mipmaps flag and pixel bytes all come from
// outside. After the reader has accepted or refused them, the same shape is filled with the
// fuzzed bytes (zero-padded to the walked size) and put through the pixel operations, so
// that arbitrary bit patterns (NaN and infinite floats, odd sizes, one-pixel sides) reach
// every kernel.
//
// Input: width byte, height byte, format byte, flags byte, two operation bytes, then the
// pixel bytes. Sides stay below 64 so that one input is cheap. Beyond never crashing,
// reading outside a buffer or leaking, an image is held to its invariant: empty, or exactly
// as long as the walk of its width, height, format and mipmaps flag.

#include "tests/fuzz/fuzz_support.h"

#include "core/io/image.h"
#include "core/object/class_db.h"
#include "core/string/string_name.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

namespace {

void image_fuzz_check(const Ref<Image> &p_image) {
	if (p_image.is_null() || p_image->is_empty()) {
		return;
	}
	FUZZ_CHECK(p_image->get_data_size() == Image::get_data_size_for(p_image->get_width(), p_image->get_height(), p_image->get_format(), p_image->has_mipmaps()));
}

void image_fuzz_operate(const Ref<Image> &p_image, uint8_t p_op, uint8_t p_arg) {
	const Image::Format other = Image::Format(p_arg % Image::FORMAT_MAX);
	const int32_t w = p_image->get_width();
	const int32_t h = p_image->get_height();
	const Rect2i rect(int32_t(p_arg % 7) - 3, int32_t(p_arg / 7 % 7) - 3, int32_t(p_arg % 11) - 2, int32_t(p_arg % 13) - 2);
	switch (p_op % 16) {
		case 0:
			p_image->convert(other);
			break;
		case 1:
			p_image->generate_mipmaps(p_arg & 1);
			break;
		case 2:
			p_image->shrink_x2();
			break;
		case 3:
			p_image->rotate_90(p_arg & 1 ? CLOCKWISE : COUNTERCLOCKWISE);
			break;
		case 4:
			p_image->flip_x();
			p_image->flip_y();
			p_image->rotate_180();
			break;
		case 5:
			p_image->crop_from_point(p_arg % 5, p_arg / 5 % 5, 1 + p_arg % 9, 1 + p_arg / 9 % 9);
			break;
		case 6:
			p_image->blit_rect(p_image, rect, Vector2i(int32_t(p_arg % 5) - 2, int32_t(p_arg / 5 % 5) - 2));
			break;
		case 7:
			p_image->blend_rect_mask(p_image, p_image, rect, Vector2i(1, 1));
			break;
		case 8:
			p_image->fill_rect(rect, Color(p_arg / 255.0f, 0.5f, 2.0f, 0.5f));
			break;
		case 9:
			p_image->fix_alpha_edges();
			p_image->premultiply_alpha();
			break;
		case 10:
			p_image->adjust_bcs(1.5f, 0.5f, 2.0f);
			p_image->srgb_to_linear();
			break;
		case 11:
			p_image->bump_map_to_normal_map(float(p_arg) / 16.0f);
			break;
		case 12:
			p_image->normal_map_to_xy();
			p_image->convert_ra_rgba8_to_rg();
			break;
		case 13:
			p_image->get_used_rect();
			p_image->detect_alpha();
			p_image->is_invisible();
			p_image->detect_used_channels(Image::CompressSource(p_arg % 3));
			break;
		case 14:
			p_image->compute_image_metrics(p_image->get_region(Rect2i(0, 0, w, h)), p_arg & 1);
			break;
		case 15:
			image_fuzz_check(p_image->rgbe_to_srgb());
			for (int32_t level = 0; level <= p_image->get_mipmap_count(); level++) {
				image_fuzz_check(p_image->get_mipmap_as_image(level));
			}
			break;
	}
	image_fuzz_check(p_image);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	static bool started = false;
	if (!started) {
		ClassDB::register_class<Resource>();
		ClassDB::register_class<Image>();
		atexit([] {
			ClassDB::cleanup_defaults();
			ClassDB::cleanup();
		});
		started = true;
	}
	FuzzInput input(p_data, p_size);
	const int32_t width = input.take_byte() % 64;
	const int32_t height = input.take_byte() % 64;
	const uint8_t format_byte = input.take_byte();
	const uint8_t flags = input.take_byte();
	const uint8_t op = input.take_byte();
	const uint8_t arg = input.take_byte();
	// One name past the table tests the refusal of unknown names.
	const Image::Format format = Image::Format(format_byte % (Image::FORMAT_MAX + 1));
	Vector<uint8_t> bytes;
	bytes.resize(int64_t(input.rest_size()));
	if (input.rest_size() > 0) {
		memcpy(bytes.ptrw(), input.rest(), input.rest_size());
	}

	Dictionary stored;
	stored["width"] = width;
	stored["height"] = height;
	stored["format"] = format < Image::FORMAT_MAX ? Image::get_format_name(format) : String("RGBA 8");
	stored["mipmaps"] = bool(flags & 1);
	stored["data"] = bytes;
	Ref<Image> image;
	image.instantiate();
	image->_set_data(stored);
	image_fuzz_check(image);
	if (image->is_empty() && format < Image::FORMAT_MAX && width > 0 && height > 0) {
		const int64_t size = Image::get_data_size_for(width, height, format, flags & 1);
		bytes.resize_zeroed(size);
		image->set_data(width, height, flags & 1, format, bytes);
		FUZZ_CHECK(!image->is_empty());
	}
	image_fuzz_operate(image, op, arg);
	image_fuzz_operate(image, op >> 4, arg ^ 0x5A);
	return 0;
}
