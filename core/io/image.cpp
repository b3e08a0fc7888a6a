// Image's data model: the format table, the level walk that sizes and addresses every
// level, creation with its checks, cheap copies, the dictionary form and the validation
// of 3D image stacks.
//
// The size arithmetic runs in 64 bits on dimensions that are checked first: a width and a
// height of at most 2^24 each, rounded up to a block and multiplied by at most 16 bytes a
// pixel, stay below 2^53, and the whole chain below 4/3 of that, so no product wraps.

#include "core/io/image.h"

#include "core/variant/vformat.h"

namespace {

// Level size is the padded pixel count times pixel_bytes, shifted right by size_shift. The shift
// expresses formats below one byte a pixel: a 4x4 DXT1 block is 16 * 1 >> 1 = 8 bytes, an 8x8 ASTC
// block 64 * 1 >> 2 = 16 bytes.
struct ImageFormatInfo {
	const char *name;
	int32_t pixel_bytes;
	int32_t size_shift;
	int32_t block_edge; // Also the smallest width and height a level reports.
};

// Indexed by Image::Format; the entry for FORMAT_MAX is the neutral one.
constexpr ImageFormatInfo image_format_table[] = {
	{ "Lum8", 1, 0, 1 },
	{ "LumAlpha8", 2, 0, 1 },
	{ "Red8", 1, 0, 1 },
	{ "RedGreen", 2, 0, 1 },
	{ "RGB8", 3, 0, 1 },
	{ "RGBA8", 4, 0, 1 },
	{ "RGBA4444", 2, 0, 1 },
	{ "RGBA5551", 2, 0, 1 },
	{ "RFloat", 4, 0, 1 },
	{ "RGFloat", 8, 0, 1 },
	{ "RGBFloat", 12, 0, 1 },
	{ "RGBAFloat", 16, 0, 1 },
	{ "RHalf", 2, 0, 1 },
	{ "RGHalf", 4, 0, 1 },
	{ "RGBHalf", 6, 0, 1 },
	{ "RGBAHalf", 8, 0, 1 },
	{ "RGBE9995", 4, 0, 1 },
	{ "DXT1 RGB8", 1, 1, 4 },
	{ "DXT3 RGBA8", 1, 0, 4 },
	{ "DXT5 RGBA8", 1, 0, 4 },
	{ "RGTC Red8", 1, 1, 4 },
	{ "RGTC RedGreen8", 1, 0, 4 },
	{ "BPTC_RGBA", 1, 0, 4 },
	{ "BPTC_RGBF", 1, 0, 4 },
	{ "BPTC_RGBFU", 1, 0, 4 },
	{ "ETC", 1, 1, 4 },
	{ "ETC2_R11", 1, 1, 4 },
	{ "ETC2_R11S", 1, 1, 4 },
	{ "ETC2_RG11", 1, 0, 4 },
	{ "ETC2_RG11S", 1, 0, 4 },
	{ "ETC2_RGB8", 1, 1, 4 },
	{ "ETC2_RGBA8", 1, 0, 4 },
	{ "ETC2_RGB8A1", 1, 1, 4 },
	{ "ETC2_RA_AS_RG", 1, 0, 4 },
	{ "FORMAT_DXT5_RA_AS_RG", 1, 0, 4 },
	{ "ASTC_4x4", 1, 0, 4 },
	{ "ASTC_4x4_HDR", 1, 0, 4 },
	{ "ASTC_8x8", 1, 2, 8 },
	{ "ASTC_8x8_HDR", 1, 2, 8 },
	{ "", 0, 0, 1 },
};
// This checks the number of rows, not their order. A format inserted into the enum needs its row
// at the same position, or later formats silently take their neighbour's sizes and names.
static_assert(sizeof(image_format_table) / sizeof(image_format_table[0]) == Image::FORMAT_MAX + 1, "one entry per format and one for FORMAT_MAX");

// Lookup that tolerates a bad format: values outside the enum get the neutral row, whose zero
// pixel_bytes makes every computed size 0 and whose edge of 1 keeps the rounding division valid.
const ImageFormatInfo &image_format_info(Image::Format p_format) {
	if (p_format < 0 || p_format > Image::FORMAT_MAX) {
		return image_format_table[Image::FORMAT_MAX];
	}
	return image_format_table[p_format];
}

// Bytes of one level of p_width x p_height, rounded up to whole blocks.
int64_t image_level_bytes(const ImageFormatInfo &p_info, int64_t p_width, int64_t p_height) {
	// Partial blocks are stored whole. A 5x3 level in DXT1 pads to 8x4, so 32 * 1 >> 1 = 16 bytes,
	// two blocks. The shift comes last, on a product of whole blocks, so it drops no bits.
	const int64_t edge = p_info.block_edge;
	const int64_t bw = (p_width + edge - 1) / edge * edge;
	const int64_t bh = (p_height + edge - 1) / edge * edge;
	return (bw * bh * p_info.pixel_bytes) >> p_info.size_shift;
}

} // namespace

// A null hook means that no decompressor is registered for the family; decompress() turns that
// into ERR_UNAVAILABLE instead of calling it.
Image::ImageDecompressFunc Image::_image_decompress_bc_func = nullptr;
Image::ImageDecompressFunc Image::_image_decompress_bptc_func = nullptr;
Image::ImageDecompressFunc Image::_image_decompress_etc1_func = nullptr;
Image::ImageDecompressFunc Image::_image_decompress_etc2_func = nullptr;
Image::ImageDecompressFunc Image::_image_decompress_astc_func = nullptr;

// --- Format table --------------------------------------------------------------------------

String Image::get_format_name(Format p_format) {
	ERR_FAIL_INDEX_V(p_format, FORMAT_MAX, String());
	return String(image_format_table[p_format].name);
}

// For block formats this is 1 whatever the real density, so it gives a byte count only together
// with get_format_size_shift and padding to the block edge. Unlike get_format_name, a format out
// of range gives 0 without an error report.
int32_t Image::get_format_pixel_bytes(Format p_format) {
	return p_format >= 0 && p_format < FORMAT_MAX ? image_format_table[p_format].pixel_bytes : 0;
}

int32_t Image::get_format_size_shift(Format p_format) {
	return image_format_info(p_format).size_shift;
}

int32_t Image::get_format_block_edge(Format p_format) {
	return image_format_info(p_format).block_edge;
}

// Every block in the table is square, so one edge serves as both minimum dimensions.
void Image::get_format_min_dims(Format p_format, int32_t &r_width, int32_t &r_height) {
	r_width = image_format_info(p_format).block_edge;
	r_height = r_width;
}

// --- Level walk ----------------------------------------------------------------------------

int64_t Image::_walk_levels(int32_t p_width, int32_t p_height, Format p_format, int32_t p_last_level, int32_t *r_level_width, int32_t *r_level_height) {
	// Past the limits the products could wrap; callers size real images, so refuse.
	ERR_FAIL_COND_V_MSG(p_width < 0 || p_width > MAX_WIDTH || p_height < 0 || p_height > MAX_HEIGHT, 0,
			vformat("Image dimensions %dx%d are outside 0..%d.", p_width, p_height, MAX_WIDTH));
	// Two modes share this loop. A negative p_last_level sums the whole chain down to 1x1;
	// otherwise levels 0 to p_last_level are summed, which is also the offset of the level after
	// them. The refusal above returns before the output dimensions are written.
	const ImageFormatInfo &info = image_format_info(p_format);
	int64_t total = 0;
	int32_t level = 0;
	int32_t w = p_width;
	int32_t h = p_height;
	while (true) {
		total += image_level_bytes(info, w, h);
		// Tested after adding, so the 1x1 level is counted. A 4x2 RGBA8 chain gives 32 + 8 + 4 =
		// 44 bytes.
		if (p_last_level < 0 && w == 1 && h == 1) {
			break;
		}
		// Halving comes before the p_last_level test so that the dimensions handed back belong to
		// the next level, matching the returned offset. For 4x2 RGBA8 and p_last_level 0 the
		// result is offset 32 with size 2x1.
		w = MAX(1, w >> 1);
		h = MAX(1, h >> 1);
		if (p_last_level >= 0 && level == p_last_level) {
			break;
		}
		// A zero-sized start halves to 1x1 and the next pass ends the chain.
		level++;
	}
	if (r_level_width) {
		*r_level_width = w;
	}
	if (r_level_height) {
		*r_level_height = h;
	}
	return total;
}

int64_t Image::get_data_size_for(int32_t p_width, int32_t p_height, Format p_format, bool p_mipmaps) {
	// -1 walks the full chain, 0 stops after the base level.
	return _walk_levels(p_width, p_height, p_format, p_mipmaps ? -1 : 0);
}

// The start of level n is the size of levels 0 to n - 1, hence the - 1 below. Level 0 has to
// return early, because passing -1 on would select the full-chain mode. There is no upper check:
// past the end of the chain the walk keeps adding 1x1 levels.
int64_t Image::get_mipmap_offset_for(int32_t p_width, int32_t p_height, Format p_format, int32_t p_mipmap) {
	if (p_mipmap <= 0) {
		return 0;
	}
	return _walk_levels(p_width, p_height, p_format, p_mipmap - 1);
}

int64_t Image::get_mipmap_offset_and_dims_for(int32_t p_width, int32_t p_height, Format p_format, int32_t p_mipmap, int32_t &r_width, int32_t &r_height) {
	if (p_mipmap <= 0) {
		r_width = p_width;
		r_height = p_height;
		return 0;
	}
	// The walk leaves the dimensions of the level after the last one summed, which is p_mipmap
	// itself. They clamp to 1 even for block formats, unlike those of the member functions.
	return _walk_levels(p_width, p_height, p_format, p_mipmap - 1, &r_width, &r_height);
}

// Counts the levels below level 0, so a chain holds one more level than this returns: 8x8 gives 3
// for 4x4, 2x2 and 1x1. The clamp to 1 makes zero or negative sizes end at once with 0.
int32_t Image::get_mipmap_levels_for_size(int32_t p_width, int32_t p_height) {
	int32_t w = MAX(1, p_width);
	int32_t h = MAX(1, p_height);
	int32_t levels = 0;
	while (w > 1 || h > 1) {
		w = MAX(1, w >> 1);
		h = MAX(1, h >> 1);
		levels++;
	}
	return levels;
}

int32_t Image::get_mipmap_count() const {
	return mipmaps ? get_mipmap_levels_for_size(width, height) : 0;
}

void Image::_get_mipmap_offset_and_size(int32_t p_mipmap, int64_t &r_offset, int32_t &r_width, int32_t &r_height) const {
	const ImageFormatInfo &info = image_format_info(format);
	// Clamping to the block edge changes the reported size but not the offsets, since
	// image_level_bytes pads to whole blocks anyway. A DXT1 level that _walk_levels sees as 2x2 is
	// 4x4 here, and both come to 8 bytes.
	const int32_t min_edge = info.block_edge;
	int64_t offset = 0;
	int32_t w = width;
	int32_t h = height;
	for (int32_t i = 0; i < p_mipmap; i++) {
		offset += image_level_bytes(info, w, h);
		w = MAX(min_edge, w >> 1);
		h = MAX(min_edge, h >> 1);
	}
	r_offset = offset;
	r_width = w;
	r_height = h;
}

int64_t Image::get_mipmap_offset(int32_t p_mipmap) const {
	// The count leaves out level 0, so valid indices run from 0 to the count inclusive. A bad
	// index gives -1, which cannot be mistaken for a real offset.
	ERR_FAIL_INDEX_V(p_mipmap, get_mipmap_count() + 1, -1);
	int64_t offset;
	int32_t w, h;
	_get_mipmap_offset_and_size(p_mipmap, offset, w, h);
	return offset;
}

void Image::get_mipmap_range(int32_t p_mipmap, int64_t &r_ofs, int64_t &r_size) const {
	int32_t w, h;
	get_mipmap_range_and_dims(p_mipmap, r_ofs, r_size, w, h);
}

void Image::get_mipmap_range_and_dims(int32_t p_mipmap, int64_t &r_ofs, int64_t &r_size, int32_t &r_width, int32_t &r_height) const {
	// Cleared before the index check, so a refused level leaves an empty range and not the
	// caller's uninitialized variables; get_mipmap_range relies on this too.
	r_ofs = 0;
	r_size = 0;
	r_width = 0;
	r_height = 0;
	// A level past the chain would address bytes beyond the buffer.
	ERR_FAIL_INDEX(p_mipmap, get_mipmap_count() + 1);
	_get_mipmap_offset_and_size(p_mipmap, r_ofs, r_width, r_height);
	r_size = image_level_bytes(image_format_info(format), r_width, r_height);
}

Ref<Image> Image::get_mipmap_as_image(int32_t p_mipmap) const {
	ERR_FAIL_COND_V(data.is_empty(), Ref<Image>());
	ERR_FAIL_INDEX_V(p_mipmap, get_mipmap_count() + 1, Ref<Image>());
	int64_t ofs, size;
	int32_t w, h;
	get_mipmap_range_and_dims(p_mipmap, ofs, size, w, h);
	// The range is computed from the shape alone, so it is compared with the real buffer before
	// memcpy reads from it.
	ERR_FAIL_COND_V(ofs + size > data.size(), Ref<Image>());
	Vector<uint8_t> level;
	ERR_FAIL_COND_V(level.resize(size) != OK, Ref<Image>());
	memcpy(level.ptrw(), data.ptr() + ofs, size);
	Ref<Image> image;
	image.instantiate();
	// The clamped size makes the new image's expected length equal to the bytes copied, so the
	// length check passes. A tiny level of a block format therefore comes back as one full block
	// in size.
	image->initialize_data(w, h, false, format, level);
	return image;
}

// --- Creation ------------------------------------------------------------------------------

Image::Image(int32_t p_width, int32_t p_height, bool p_use_mipmaps, Format p_format) {
	// Set before the shape is checked, so the flag stays as requested even when initialize_data
	// refuses. The size is then still 0x0, for which get_mipmap_count gives 0.
	mipmaps = p_use_mipmaps;
	initialize_data(p_width, p_height, p_use_mipmaps, p_format);
}

Image::Image(int32_t p_width, int32_t p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data) {
	mipmaps = p_use_mipmaps;
	initialize_data(p_width, p_height, p_use_mipmaps, p_format, p_data);
}

// The reference is valid even when the shape is refused or the allocation fails; the image is then
// empty, so callers test is_empty() and not null.
Ref<Image> Image::create_empty(int32_t p_width, int32_t p_height, bool p_use_mipmaps, Format p_format) {
	Ref<Image> image;
	image.instantiate();
	image->initialize_data(p_width, p_height, p_use_mipmaps, p_format);
	return image;
}

Ref<Image> Image::create_from_data(int32_t p_width, int32_t p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data) {
	Ref<Image> image;
	image.instantiate();
	image->initialize_data(p_width, p_height, p_use_mipmaps, p_format, p_data);
	return image;
}

void Image::_check_shape(int64_t p_width, int64_t p_height, Format p_format, bool &r_ok) {
	// The checks below leave the function early on failure, so the result starts as false and
	// turns true only after the last one.
	r_ok = false;
	ERR_FAIL_COND_MSG(p_width <= 0, vformat("The Image width specified (%d pixels) must be greater than 0 pixels.", p_width));
	ERR_FAIL_COND_MSG(p_height <= 0, vformat("The Image height specified (%d pixels) must be greater than 0 pixels.", p_height));
	ERR_FAIL_COND_MSG(p_width > MAX_WIDTH, vformat("The Image width specified (%d pixels) cannot be greater than %d pixels.", p_width, MAX_WIDTH));
	ERR_FAIL_COND_MSG(p_height > MAX_HEIGHT, vformat("The Image height specified (%d pixels) cannot be greater than %d pixels.", p_height, MAX_HEIGHT));
	// Each side may be within its limit while the product is not: 16384x16384 is exactly 2^28
	// pixels and passes, 32768x16384 is refused.
	ERR_FAIL_COND_MSG(p_width * p_height > MAX_PIXELS, vformat("Too many pixels for Image. Maximum is %dx%d = %d pixels.", MAX_WIDTH, MAX_HEIGHT, MAX_PIXELS));
	ERR_FAIL_INDEX_MSG(p_format, FORMAT_MAX, vformat("The Image format specified (%d) is out of range. See Image's Format enum.", p_format));
	r_ok = true;
}

void Image::initialize_data(int32_t p_width, int32_t p_height, bool p_use_mipmaps, Format p_format) {
	bool shape_ok;
	_check_shape(p_width, p_height, p_format, shape_ok);
	if (!shape_ok) {
		return;
	}
	const int64_t size = get_data_size_for(p_width, p_height, p_format, p_use_mipmaps);
	// Allocated into a local first, so a failed allocation leaves the old pixels and shape
	// together. The members change only once nothing can fail.
	Vector<uint8_t> new_data;
	ERR_FAIL_COND_MSG(new_data.resize_zeroed(size) != OK, vformat("Cannot allocate %d bytes for a %dx%d image.", size, p_width, p_height));
	data = new_data;
	width = p_width;
	height = p_height;
	mipmaps = p_use_mipmaps;
	format = p_format;
}

void Image::initialize_data(int32_t p_width, int32_t p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data) {
	bool shape_ok;
	_check_shape(p_width, p_height, p_format, shape_ok);
	if (!shape_ok) {
		return;
	}
	const int64_t size = get_data_size_for(p_width, p_height, p_format, p_use_mipmaps);
	// Both shorter and longer buffers are refused, since the other methods derive level offsets
	// from the shape. A 4x4 RGBA8 image with mipmaps needs exactly 64 + 16 + 4 = 84 bytes.
	if (p_data.size() != size) {
		String description;
		if (p_use_mipmaps) {
			const int32_t count = get_mipmap_levels_for_size(p_width, p_height);
			description = count == 1 ? String("with 1 mipmap") : vformat("with %d mipmaps", count);
		} else {
			description = "without mipmaps";
		}
		const String shape = vformat("%dx%dx%d (%s)", p_width, p_height, get_format_pixel_bytes(p_format), get_format_name(p_format) + " " + description);
		ERR_FAIL_MSG(vformat("Expected Image data size of %s = %d bytes, got %d bytes instead.", shape, size, p_data.size()));
	}
	height = p_height;
	width = p_width;
	format = p_format;
	data = p_data;
	mipmaps = p_use_mipmaps;
}

void Image::set_data(int32_t p_width, int32_t p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data) {
	initialize_data(p_width, p_height, p_use_mipmaps, p_format, p_data);
}

void Image::copy_internals_from(const Ref<Image> &p_image) {
	ERR_FAIL_COND_MSG(p_image.is_null(), "Cannot copy image internals: invalid Image object.");
	// The shape and buffer are taken over as a set without a new check, because the source already
	// keeps them consistent. The pixels are shared until one of the images is written.
	format = p_image->format;
	width = p_image->width;
	height = p_image->height;
	mipmaps = p_image->mipmaps;
	data = p_image->data;
}

Ref<Resource> Image::duplicate(bool p_subresources) const {
	(void)p_subresources; // An image holds no sub-resources.
	// Only the five fields declared by Image are carried over; nothing that the Resource base
	// holds is copied here. The cost does not depend on the image size, as the buffer is shared.
	Ref<Image> copy;
	copy.instantiate();
	copy->format = format;
	copy->width = width;
	copy->height = height;
	copy->mipmaps = mipmaps;
	copy->data = data;
	return copy;
}

// Fetch the pointer again after copying the image: the copy shares the buffer, and writes through
// an older pointer would show in both.
uint8_t *Image::ptrw() {
	if (data.is_empty()) {
		return nullptr;
	}
	return data.ptrw();
}

// --- Dictionary form -----------------------------------------------------------------------

Dictionary Image::_get_data() const {
	Dictionary d;
	d["width"] = width;
	d["height"] = height;
	// Stored by name, not by number, so reordering the enum keeps saved dictionaries readable.
	// Changing a name in the table does not: _set_data finds the format by exact match.
	d["format"] = get_format_name(format);
	d["mipmaps"] = mipmaps;
	d["data"] = data;
	return d;
}

void Image::_set_data(const Dictionary &p_data) {
	ERR_FAIL_COND(!p_data.has("width"));
	ERR_FAIL_COND(!p_data.has("height"));
	ERR_FAIL_COND(!p_data.has("format"));
	ERR_FAIL_COND(!p_data.has("mipmaps"));
	ERR_FAIL_COND(!p_data.has("data"));

	const int32_t dwidth = p_data["width"];
	const int32_t dheight = p_data["height"];
	const String dformat = p_data["format"];
	const bool dmipmaps = p_data["mipmaps"];
	const Vector<uint8_t> ddata = p_data["data"];
	// FORMAT_MAX doubles as the not-found marker; an unknown name keeps it and is refused before
	// the image is touched.
	Format ddformat = FORMAT_MAX;
	for (int32_t i = 0; i < FORMAT_MAX; i++) {
		if (dformat == get_format_name(Format(i))) {
			ddformat = Format(i);
			break;
		}
	}
	ERR_FAIL_COND(ddformat == FORMAT_MAX);
	// Size, limits and buffer length are checked there, so a dictionary that contradicts itself
	// leaves the image unchanged.
	initialize_data(dwidth, dheight, dmipmaps, ddformat, ddata);
}

// --- 3D stacks -----------------------------------------------------------------------------

Image::Validate3DResult Image::validate_3d_images(Format p_format, int32_t p_width, int32_t p_height, int32_t p_depth, bool p_mipmaps, const Vector<Ref<Image>> &p_images) {
	// The images are expected level by level, with all depth slices of a level in order. Depth
	// halves along with width and height, so a 4x4x4 stack with mipmaps takes 4 + 2 + 1 = 7
	// images. The first mismatch decides the result.
	int64_t index = 0;
	int32_t w = p_width;
	int32_t h = p_height;
	int32_t d = p_depth;
	while (true) {
		for (int32_t i = 0; i < d; i++) {
			if (index >= p_images.size()) {
				return VALIDATE_3D_MISSING_IMAGES;
			}
			const Ref<Image> &slice = p_images[index];
			if (slice.is_null() || slice->is_empty()) {
				return VALIDATE_3D_EMPTY_IMAGE_FOUND;
			}
			if (slice->get_format() != p_format) {
				return VALIDATE_3D_FORMAT_MISMATCH;
			}
			if (slice->get_width() != w || slice->get_height() != h) {
				return VALIDATE_3D_SIZE_MISMATCH;
			}
			// Levels of the stack are separate entries in the list, so a slice must not bring a
			// chain of its own.
			if (slice->has_mipmaps()) {
				return VALIDATE_3D_HAS_MIPMAPS;
			}
			index++;
		}
		// All three dimensions must reach 1 before the chain ends; a 1x1x4 stack still continues
		// with depths 2 and 1.
		if (!p_mipmaps || (w == 1 && h == 1 && d == 1)) {
			break;
		}
		w = MAX(1, w >> 1);
		h = MAX(1, h >> 1);
		d = MAX(1, d >> 1);
	}
	// Leftover images are reported only after every expected slice has passed.
	return index < p_images.size() ? VALIDATE_3D_TOO_MANY_IMAGES : VALIDATE_3D_OK;
}

String Image::get_3d_validation_text(Validate3DResult p_result) {
	// There is no default case; a value outside the enum falls through to the return after the
	// switch.
	switch (p_result) {
		case VALIDATE_3D_OK:
			return "Ok";
		case VALIDATE_3D_EMPTY_IMAGE_FOUND:
			return "Empty Image found";
		case VALIDATE_3D_MISSING_IMAGES:
			return "Missing Images";
		case VALIDATE_3D_TOO_MANY_IMAGES:
			return "Too many Images";
		case VALIDATE_3D_SIZE_MISMATCH:
			return "Image size mismatch";
		case VALIDATE_3D_FORMAT_MISMATCH:
			return "Image format mismatch";
		case VALIDATE_3D_HAS_MIPMAPS:
			return "Image has included mipmaps";
	}
	return String();
}

// --- Decompression -------------------------------------------------------------------------

Error Image::decompress() {
	ImageDecompressFunc func = nullptr;
	// The family tests are ranges over the enum, so a new format must be placed inside its
	// family's run. FORMAT_DXT5_RA_AS_RG sits after the ETC2 formats and needs its own test.
	if ((format >= FORMAT_DXT1 && format <= FORMAT_RGTC_RG) || format == FORMAT_DXT5_RA_AS_RG) {
		func = _image_decompress_bc_func;
	} else if (format >= FORMAT_BPTC_RGBA && format <= FORMAT_BPTC_RGBFU) {
		func = _image_decompress_bptc_func;
	} else if (format == FORMAT_ETC) {
		func = _image_decompress_etc1_func;
	} else if (format >= FORMAT_ETC2_R11 && format <= FORMAT_ETC2_RA_AS_RG) {
		func = _image_decompress_etc2_func;
	} else if (format >= FORMAT_ASTC_4x4 && format <= FORMAT_ASTC_8x8_HDR) {
		func = _image_decompress_astc_func;
	}
	// Reached with null both for uncompressed formats, which match no family, and for families
	// whose hook is not set.
	if (!func) {
		return ERR_UNAVAILABLE;
	}
	// The hook returns nothing, so OK says that it ran, not that the format changed;
	// is_compressed() tells the outcome.
	func(this);
	return OK;
}
