// Tests of the DDS module: files built byte by byte load in every pixel layout (mask
// layouts widened to 8-bit formats, float and DX10 formats kept, block formats passed on
// compressed with their mipmaps) into the texture class of their kind; damaged files are
// refused with their messages and never report OK, whether the header is short, the
// layout unknown, the linear size wrong, the mipmap chain partial or the data short of
// what the header claims.

#include "modules/dds/register_types.h"
#include "modules/dds/texture_loader_dds.h"

#include "core/io/resource_loader.h"
#include "core/variant/array.h"

#include "tests/core/io/image_test_helpers.h"
#include "tests/modules/image_file_builder.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

// Stand-ins for the scene's texture classes, answering the calls the loader makes.
class Texture : public Resource {
	VXCLASS(Texture, Resource);
};

// Gives the three layered kinds below one shared create_from_images, so the tests tell them apart
// by class alone and read the result from images.
class ImageTextureLayered : public Texture {
	VXCLASS(ImageTextureLayered, Texture);

protected:
	static void _bind_methods() {
		// Binding makes the method callable by name, so a caller needs no knowledge of this C++
		// type; a rename must change the string as well.
		ClassDB::bind_method("create_from_images", &ImageTextureLayered::create_from_images);
	}

public:
	std::vector<Ref<Image>> images;
	// Keeps the images in the order given, which the layer order checks depend on. It appends
	// without clearing, so a second call on the same texture would add to the first call's layers.
	int64_t create_from_images(const Array &p_images) {
		for (int64_t i = 0; i < p_images.size(); i++) {
			images.push_back(Ref<Image>(Object::cast_to<Image>(static_cast<Object *>(p_images[i]))));
		}
		return OK;
	}
};

class Texture2DArray : public ImageTextureLayered {
	VXCLASS(Texture2DArray, ImageTextureLayered);
};

class Cubemap : public ImageTextureLayered {
	VXCLASS(Cubemap, ImageTextureLayered);
};

class CubemapArray : public ImageTextureLayered {
	VXCLASS(CubemapArray, ImageTextureLayered);
};

// Records the arguments of create rather than building a volume, so a test can check what was
// passed for depth, format and mipmaps.
class ImageTexture3D : public Texture {
	VXCLASS(ImageTexture3D, Texture);

protected:
	static void _bind_methods() {
		ClassDB::bind_method("create", &ImageTexture3D::create);
	}

public:
	// Starts at a value that create is not expected to pass, so a texture whose create never ran
	// does not look like one of format 0.
	int64_t format = -1;
	int64_t width = 0;
	int64_t height = 0;
	int64_t depth = 0;
	bool mipmaps = false;
	int64_t slices = 0;
	// The number of images received goes to slices, apart from the depth that was claimed, so a
	// test can check that the two agree.
	int64_t create(int64_t p_format, int64_t p_width, int64_t p_height, int64_t p_depth, bool p_mipmaps, const Array &p_data) {
		format = p_format;
		width = p_width;
		height = p_height;
		depth = p_depth;
		mipmaps = p_mipmaps;
		slices = p_data.size();
		return OK;
	}
};

namespace {

// Bits of the flags word in the pixel format part of the header; they say whether the FourCC or
// the masks describe the pixels, and whether the alpha mask counts.
constexpr uint32_t DDS_TEST_FOURCC = 0x4;
constexpr uint32_t DDS_TEST_RGB = 0x40;
constexpr uint32_t DDS_TEST_ALPHA_PIXELS = 0x1;

// Puts the first letter in the lowest byte, so the little-endian word spells the code in reading
// order: "DXT1" becomes 0x31545844. The casts to uint8_t keep a char above 127 from sign-extending
// into the higher bytes. p_four must hold at least four characters.
uint32_t dds_code(const char *p_four) {
	return uint32_t(uint8_t(p_four[0])) | (uint32_t(uint8_t(p_four[1])) << 8) | (uint32_t(uint8_t(p_four[2])) << 16) | (uint32_t(uint8_t(p_four[3])) << 24);
}

// The defaults describe a 1x1 BGRA8 texture with no flags set, no mipmap count and no pixel data,
// so each test sets only what it is about. Nothing ties the fields together: a header that
// contradicts its data is written as it stands.
struct DDSFields {
	uint32_t header_size = 124;
	uint32_t flags = 0;
	uint32_t width = 1;
	uint32_t height = 1;
	uint32_t pitch = 0;
	uint32_t depth = 0;
	uint32_t mipmaps = 0;
	uint32_t format_flags = DDS_TEST_RGB | DDS_TEST_ALPHA_PIXELS;
	uint32_t fourcc = 0;
	uint32_t bits = 32;
	uint32_t masks[4] = { 0xff0000, 0xff00, 0xff, 0xff000000 }; // BGRA8.
	uint32_t caps_2 = 0;
	bool dx10 = false;
	uint32_t dxgi = 0;
	// Resource dimension of the DX10 header: 3 is a 2D texture, 4 a volume. It is written only
	// when dx10 is set, as are dxgi and array_size.
	uint32_t dimension = 3;
	uint32_t array_size = 1;
	std::vector<uint8_t> data;
};

// Lays out 4 bytes of magic and a 124-byte header, 128 in all, then 20 more bytes if dx10 is set,
// then the data. The size of the data is not checked against the header, which is what lets the
// damaged cases be built.
std::vector<uint8_t> dds_file(const DDSFields &p_f) {
	ImageFileBytes b;
	// Height comes before width in the file.
	b.text("DDS ").u32(p_f.header_size).u32(p_f.flags).u32(p_f.height).u32(p_f.width).u32(p_f.pitch).u32(p_f.depth).u32(p_f.mipmaps);
	// Eleven reserved words, 44 bytes, which bring the pixel format to offset 76.
	b.fill(44, 0);
	// The 32 is the size of the pixel format block itself. With dx10 set, the flags and FourCC
	// fields are overridden, but the bit count and masks are still written, and the test of an
	// unknown DXGI format relies on them.
	b.u32(32).u32(p_f.dx10 ? DDS_TEST_FOURCC : p_f.format_flags).u32(p_f.dx10 ? dds_code("DX10") : p_f.fourcc).u32(p_f.bits);
	for (uint32_t mask : p_f.masks) {
		b.u32(mask);
	}
	b.u32(0x1000).u32(p_f.caps_2).u32(0).u32(0).u32(0);
	if (p_f.dx10) {
		// The third word, the misc flags, stays 0 even for cube maps; the tests mark those through
		// caps_2 instead.
		b.u32(p_f.dxgi).u32(p_f.dimension).u32(0).u32(p_f.array_size).u32(0);
	}
	return b.data(p_f.data).bytes;
}

// Describes one row of pixels by its masks, taking the width from the data: 6 bytes at 24 bits
// make 2 pixels. Empty data gives width 0, so callers that add pixels later must set the width
// themselves.
DDSFields dds_masks(uint32_t p_flags, uint32_t p_bits, uint32_t p_r, uint32_t p_g, uint32_t p_b, uint32_t p_a, std::vector<uint8_t> p_data) {
	DDSFields f;
	f.format_flags = p_flags;
	f.bits = p_bits;
	f.masks[0] = p_r;
	f.masks[1] = p_g;
	f.masks[2] = p_b;
	f.masks[3] = p_a;
	f.data = std::move(p_data);
	// Measures f.data because p_data has just been moved from. MAX keeps a bit count below 8 from
	// dividing by zero.
	f.width = uint32_t(f.data.size() / MAX(p_bits / 8, 1u));
	return f;
}

// One row of pixels named by a FourCC. For block formats the width worked out here means nothing,
// and callers replace both width and height. p_pixel_bytes must not be 0.
DDSFields dds_fourcc(uint32_t p_fourcc, std::vector<uint8_t> p_data, uint32_t p_pixel_bytes) {
	DDSFields f;
	f.format_flags = DDS_TEST_FOURCC;
	f.fourcc = p_fourcc;
	f.data = std::move(p_data);
	f.width = uint32_t(f.data.size() / p_pixel_bytes);
	return f;
}

// One row of pixels named by a DXGI number in the DX10 header. The bit count and masks keep their
// BGRA8 defaults unless the caller changes them.
DDSFields dds_dxgi(uint32_t p_dxgi, std::vector<uint8_t> p_data, uint32_t p_pixel_bytes) {
	DDSFields f;
	f.dx10 = true;
	f.dxgi = p_dxgi;
	f.data = std::move(p_data);
	f.width = uint32_t(f.data.size() / p_pixel_bytes);
	return f;
}

class DDSModule : public testing::Test {
protected:
	Ref<ResourceFormatDDS> loader;

	void SetUp() override {
		ClassDB::register_class<ImageTexture>();
		ClassDB::register_class<Texture2DArray>();
		ClassDB::register_class<Cubemap>();
		ClassDB::register_class<CubemapArray>();
		ClassDB::register_class<ImageTexture3D>();
		loader.instantiate();
	}

	// Loads p_bytes as a ".dds" file; r_error gets the loader's error out-value.
	Ref<Resource> load(const std::vector<uint8_t> &p_bytes, Error &r_error) {
		CodecTempPath file("texture.dds");
		file.write(image_test_bytes(p_bytes));
		return loader->load(file.path, "", &r_error);
	}

	// The image of a plain 2D file, or null.
	Ref<Image> load_image(const std::vector<uint8_t> &p_bytes) {
		// Starts as neither of the two values accepted below, so a loader that leaves the error
		// unset fails the check.
		Error error = FAILED;
		Ref<ImageTexture> texture = load(p_bytes, error);
		// Ties the two results together: a texture must come with OK, and a null one with
		// ERR_FILE_CORRUPT.
		EXPECT_EQ(error, texture.is_valid() ? OK : ERR_FILE_CORRUPT);
		return texture.is_valid() ? texture->get_image() : Ref<Image>();
	}
};

} // namespace

TEST_F(DDSModule, ReadsEveryUncompressedLayout) {
	struct Case {
		const char *name;
		DDSFields fields;
		Image::Format format;
		std::vector<uint8_t> bytes;
	};
	const uint32_t a = DDS_TEST_RGB | DDS_TEST_ALPHA_PIXELS;
	const uint32_t rgb = DDS_TEST_RGB;
	DDSFields alpha_only = dds_masks(0x2, 8, 0, 0, 0, 0xff, { 77 });
	// The number stands for no known format, so the bit count and masks must decide. Only the bit
	// count and red mask are made gray; the other masks keep their BGRA8 values, and the row below
	// still expects L8.
	DDSFields gray_after_unknown_dxgi = dds_dxgi(999, { 5, 6 }, 1);
	gray_after_unknown_dxgi.bits = 8;
	gray_after_unknown_dxgi.masks[0] = 0xff;
	// Channels of 2, 3, 5 and 6 bits are shifted up with zeros below: 0xffff as BGR565 gives 248,
	// 252, 248. Four-bit channels are multiplied by 17: the BGRA4 bytes 0x21, 0x43 form 0x4321, so
	// red 3 is 51, green 2 is 34, blue 1 is 17 and alpha 4 is 68. Ten-bit channels lose their low
	// two bits, so 0x3fc becomes 255. Two-bit alpha 3 gives 255, though 1 gives 64.
	const Case cases[] = {
		{ "BGRA8", dds_masks(a, 32, 0xff0000, 0xff00, 0xff, 0xff000000, { 1, 2, 3, 4 }), Image::FORMAT_RGBA8, { 3, 2, 1, 4 } },
		{ "RGBA8", dds_masks(a, 32, 0xff, 0xff00, 0xff0000, 0xff000000, { 1, 2, 3, 4 }), Image::FORMAT_RGBA8, { 1, 2, 3, 4 } },
		{ "BGR8", dds_masks(rgb, 24, 0xff0000, 0xff00, 0xff, 0, { 1, 2, 3, 4, 5, 6 }), Image::FORMAT_RGB8, { 3, 2, 1, 6, 5, 4 } },
		{ "RGB8", dds_masks(rgb, 24, 0xff, 0xff00, 0xff0000, 0, { 1, 2, 3 }), Image::FORMAT_RGB8, { 1, 2, 3 } },
		{ "BGR5A1", dds_masks(a, 16, 0x7c00, 0x3e0, 0x1f, 0x8000, { 0x00, 0x80, 0xff, 0x7f }), Image::FORMAT_RGBA8, { 0, 0, 0, 255, 248, 248, 248, 0 } },
		{ "BGR565", dds_masks(rgb, 16, 0xf800, 0x7e0, 0x1f, 0, { 0xff, 0xff, 0x1f, 0x00 }), Image::FORMAT_RGB8, { 248, 252, 248, 0, 0, 248 } },
		{ "B2GR3", dds_masks(rgb, 8, 0xe0, 0x1c, 0x3, 0, { 0xff, 0x1c }), Image::FORMAT_RGB8, { 224, 224, 192, 0, 224, 0 } },
		{ "B2GR3A8", dds_masks(a, 16, 0xe0, 0x1c, 0x3, 0xff00, { 0xe3, 9 }), Image::FORMAT_RGBA8, { 224, 0, 192, 9 } },
		// Top two bits 01: alpha 64.
		{ "BGR10A2", dds_masks(a, 32, 0x3ff00000, 0xffc00, 0x3ff, 0xc0000000, { 0xfc, 0x03, 0x00, 0x40 }), Image::FORMAT_RGBA8, { 0, 0, 255, 64 } },
		{ "RGB10A2", dds_masks(a, 32, 0x3ff, 0xffc00, 0x3ff00000, 0xc0000000, { 0xfc, 0x03, 0x00, 0xc0 }), Image::FORMAT_RGBA8, { 255, 0, 0, 255 } },
		{ "BGRA4", dds_masks(a, 16, 0xf00, 0xf0, 0xf, 0xf000, { 0x0f, 0xf0, 0x21, 0x43 }), Image::FORMAT_RGBA8, { 0, 0, 255, 255, 51, 34, 17, 68 } },
		{ "GRAYSCALE", dds_masks(rgb, 8, 0xff, 0, 0, 0, { 9, 10 }), Image::FORMAT_L8, { 9, 10 } },
		{ "GRAYSCALE_ALPHA", dds_masks(a, 16, 0xff, 0, 0, 0xff00, { 9, 10 }), Image::FORMAT_LA8, { 9, 10 } },
		{ "GRAYSCALE_ALPHA_4", dds_masks(a, 8, 0xf, 0, 0, 0xf0, { 0x1f, 0xe0 }), Image::FORMAT_LA8, { 255, 17, 0, 238 } },
		{ "alpha only", alpha_only, Image::FORMAT_L8, { 77 } },
		{ "gray fallback without flags", dds_masks(0, 8, 0xff, 0, 0, 0, { 3 }), Image::FORMAT_L8, { 3 } },
		{ "FourCC 113, RGBA16F", dds_fourcc(113, { 1, 2, 3, 4, 5, 6, 7, 8 }, 8), Image::FORMAT_RGBAH, { 1, 2, 3, 4, 5, 6, 7, 8 } },
		{ "FourCC 114, R32F", dds_fourcc(114, { 1, 2, 3, 4 }, 4), Image::FORMAT_RF, { 1, 2, 3, 4 } },
		{ "DXGI 67, RGB9E5", dds_dxgi(67, { 1, 2, 3, 4 }, 4), Image::FORMAT_RGBE9995, { 1, 2, 3, 4 } },
		{ "DXGI 87, BGRA8", dds_dxgi(87, { 1, 2, 3, 4 }, 4), Image::FORMAT_RGBA8, { 3, 2, 1, 4 } },
		{ "DXGI 49, R8G8", dds_dxgi(49, { 1, 2 }, 2), Image::FORMAT_LA8, { 1, 2 } },
		{ "DXGI 85, B5G6R5", dds_dxgi(85, { 0x00, 0xf8 }, 2), Image::FORMAT_RGB8, { 248, 0, 0 } },
		{ "unknown DXGI, gray layout", gray_after_unknown_dxgi, Image::FORMAT_L8, { 5, 6 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		const Ref<Image> image = load_image(dds_file(c.fields));
		ASSERT_TRUE(image.is_valid());
		// Warnings count as reports too, so these layouts must load silently.
		EXPECT_EQ(capture.count(), 0u);
		EXPECT_EQ(image->get_format(), c.format);
		EXPECT_EQ(image->get_width(), int32_t(c.fields.width));
		EXPECT_FALSE(image->has_mipmaps());
		EXPECT_EQ(image_test_data(image), c.bytes);
	}
}

TEST_F(DDSModule, PassesBlockFormatsOnCompressedWithTheirMipmaps) {
	// 8x8 BC1 with its linear size and the whole chain: 4 + 1 + 1 + 1 blocks of 8 bytes.
	DDSFields bc1 = dds_fourcc(dds_code("DXT1"), {}, 1);
	bc1.width = 8;
	bc1.height = 8;
	// The mipmap count flag and the linear size flag; without them the two fields below would be
	// ignored or refused.
	bc1.flags = 0x20000 | 0x80000;
	// The top level alone: 2 x 2 blocks of 8 bytes.
	bc1.pitch = 32;
	bc1.mipmaps = 4;
	// 7 blocks of 8 bytes, each byte different, so a level that is moved, dropped or decoded shows
	// in the comparison.
	for (int32_t i = 0; i < 56; i++) {
		bc1.data.push_back(uint8_t(i));
	}
	Ref<Image> image = load_image(dds_file(bc1));
	ASSERT_TRUE(image.is_valid());
	EXPECT_EQ(image->get_format(), Image::FORMAT_DXT1);
	EXPECT_TRUE(image->has_mipmaps());
	EXPECT_EQ(image_test_data(image), bc1.data);

	struct Case {
		const char *name;
		DDSFields fields;
		Image::Format format;
	};
	// One 4x4 block takes 16 bytes in each of these three formats; the helper's width of 1 is
	// replaced by the block's real sides.
	DDSFields bc7 = dds_dxgi(98, std::vector<uint8_t>(16, 7), 16);
	bc7.width = 4;
	bc7.height = 4;
	DDSFields bc5 = dds_fourcc(dds_code("ATI2"), std::vector<uint8_t>(16, 5), 16);
	bc5.width = 4;
	bc5.height = 4;
	DDSFields bc3 = dds_fourcc(dds_code("DXT5"), std::vector<uint8_t>(16, 3), 16);
	bc3.width = 4;
	bc3.height = 4;
	// Without the mipmap-count flag only the top level counts, whatever the count says.
	bc3.mipmaps = 3;
	const Case cases[] = {
		{ "BC7 through DX10", bc7, Image::FORMAT_BPTC_RGBA },
		{ "BC5 through ATI2", bc5, Image::FORMAT_RGTC_RG },
		{ "BC3 through DXT5", bc3, Image::FORMAT_DXT5 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		image = load_image(dds_file(c.fields));
		ASSERT_TRUE(image.is_valid());
		EXPECT_EQ(image->get_format(), c.format);
		EXPECT_FALSE(image->has_mipmaps());
		EXPECT_EQ(image_test_data(image), c.fields.data);
	}

	// 5x5 BC1 is allowed with a warning per side and reads 2 x 2 blocks.
	DDSFields odd = dds_fourcc(dds_code("DXT1"), std::vector<uint8_t>(32, 1), 1);
	odd.width = 5;
	odd.height = 5;
	// Created only now, so the count below covers this one file.
	ErrorCapture capture;
	image = load_image(dds_file(odd));
	ASSERT_TRUE(image.is_valid());
	EXPECT_EQ(image->get_data_size(), 32);
	// Must stop the test on a mismatch, because both reports are indexed next.
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports()[0].type, REPORT_WARNING);
	EXPECT_NE(capture.reports()[0].error.find("DDS width '5' is not divisible by 4."), std::string::npos);
	EXPECT_NE(capture.reports()[1].error.find("DDS height '5' is not divisible by 4."), std::string::npos);
}

TEST_F(DDSModule, MakesTheTextureOfTheFilesKind) {
	// Every layer of a 1x1 BGR565 texture holds a different pixel, so that order shows.
	auto layers = [](int32_t p_count) {
		DDSFields f = dds_masks(DDS_TEST_RGB, 16, 0xf800, 0x7e0, 0x1f, 0, {});
		// The helper saw no data and left the width at 0.
		f.width = 1;
		for (int32_t i = 0; i < p_count; i++) {
			// The low byte holds i in the five blue bits and the high byte is 0, so i must stay
			// below 32 to keep out of green.
			f.data.insert(f.data.end(), { uint8_t(i), 0 });
		}
		return f;
	};
	// Reads byte 2 of each image, the blue one once BGR565 is widened to RGB8. Layer i shows as i
	// * 8, so six faces in order read 0, 8, 16, 24, 32, 40.
	auto first_bytes = [](const std::vector<Ref<Image>> &p_images) {
		std::vector<uint8_t> out;
		for (const Ref<Image> &image : p_images) {
			out.push_back(image->ptr()[2]);
		}
		return out;
	};
	Error error = FAILED;

	DDSFields cube = layers(6);
	// The cube map bit without any of the bits that name single faces; all six faces are still
	// expected.
	cube.caps_2 = 0x200;
	Ref<Cubemap> cubemap = load(dds_file(cube), error);
	ASSERT_TRUE(cubemap.is_valid());
	EXPECT_EQ(error, OK);
	EXPECT_EQ(first_bytes(cubemap->images), (std::vector<uint8_t>{ 0, 8, 16, 24, 32, 40 }));

	// The array size counts whole cubes, so 3 cubes of 6 faces need 18 layers.
	DDSFields cube_array = layers(18);
	cube_array.caps_2 = 0x200;
	cube_array.dx10 = true;
	cube_array.dxgi = 85;
	cube_array.array_size = 3;
	Ref<CubemapArray> cubemap_array = load(dds_file(cube_array), error);
	ASSERT_TRUE(cubemap_array.is_valid());
	EXPECT_EQ(cubemap_array->images.size(), 18u);

	// A DX10 cube map of array size 1 is a plain Cubemap, not an array; 12 bytes are its 6 faces
	// of one 2-byte pixel.
	cube_array.array_size = 1;
	cube_array.data.resize(12);
	EXPECT_TRUE(Ref<Cubemap>(load(dds_file(cube_array), error)).is_valid());

	// The second layer of an array starts right after the first one's stored bytes.
	DDSFields array = layers(2);
	array.dx10 = true;
	array.dxgi = 85;
	array.array_size = 2;
	Ref<Texture2DArray> texture_array = load(dds_file(array), error);
	ASSERT_TRUE(texture_array.is_valid());
	EXPECT_EQ(first_bytes(texture_array->images), (std::vector<uint8_t>{ 0, 8 }));

	DDSFields volume = layers(3);
	// The volume bit of the older header, where depth gives the number of slices.
	volume.caps_2 = 0x200000;
	volume.depth = 3;
	Ref<ImageTexture3D> texture_3d = load(dds_file(volume), error);
	ASSERT_TRUE(texture_3d.is_valid());
	EXPECT_EQ(texture_3d->format, Image::FORMAT_RGB8);
	EXPECT_EQ(texture_3d->depth, 3);
	EXPECT_EQ(texture_3d->slices, 3);
	EXPECT_FALSE(texture_3d->mipmaps);

	// A DX10 volume of array size 2 is one volume of twice the depth.
	DDSFields volume_array = layers(6);
	volume_array.depth = 3;
	volume_array.dx10 = true;
	volume_array.dxgi = 85;
	// Here the DX10 dimension alone marks the volume, as caps_2 stays 0. The data holds 3 * 2 = 6
	// slices.
	volume_array.dimension = 4;
	volume_array.array_size = 2;
	texture_3d = load(dds_file(volume_array), error);
	ASSERT_TRUE(texture_3d.is_valid());
	EXPECT_EQ(texture_3d->depth, 6);

	// Registered at the scene level as the loader of ".dds" files of textures.
	initialize_dds_module(MODULE_INITIALIZATION_LEVEL_SCENE);
	List<String> extensions;
	ResourceLoader::get_recognized_extensions_for_type("", &extensions);
	EXPECT_NE(extensions.find("dds"), nullptr);
	uninitialize_dds_module(MODULE_INITIALIZATION_LEVEL_SCENE);
	// The extension is matched whatever its case, and one that is not DDS gives an empty type.
	EXPECT_EQ(loader->get_resource_type("a/b.DDS"), "Texture");
	EXPECT_EQ(loader->get_resource_type("a/b.png"), "");
	EXPECT_TRUE(loader->handles_type("Cubemap"));
	EXPECT_FALSE(loader->handles_type("Image"));
}

TEST_F(DDSModule, RefusesDamagedFilesWithoutReportingOK) {
	// Starts from a sound 2x2 BGRA8 file, 16 bytes of data, and lets p_change spoil it, so the
	// refusal comes from the change and not from the base.
	auto fields = [](auto p_change) {
		DDSFields f = dds_masks(DDS_TEST_RGB | DDS_TEST_ALPHA_PIXELS, 32, 0xff0000, 0xff00, 0xff, 0xff000000, std::vector<uint8_t>(16, 1));
		f.width = 2;
		f.height = 2;
		p_change(f);
		return f;
	};
	// The same for a sound 4x4 BC1 file, which is a single block of 8 bytes.
	auto block = [](auto p_change) {
		DDSFields f = dds_fourcc(dds_code("DXT1"), std::vector<uint8_t>(8, 1), 8);
		f.width = 4;
		f.height = 4;
		p_change(f);
		return f;
	};
	std::vector<uint8_t> short_header = dds_file(fields([](DDSFields &) {}));
	// Less than the 128 bytes of magic and header.
	short_header.resize(100);
	std::vector<uint8_t> dx10_cut = dds_file(dds_dxgi(87, {}, 4));
	// Leaves the first 128 bytes whole and 12 of the 20 bytes of the DX10 header.
	dx10_cut.resize(140);
	const char *invalid = "Invalid or unsupported DDS texture file '";
	struct Case {
		const char *name;
		std::vector<uint8_t> bytes;
		const char *report; // The start of the message.
	};
	// Where a rule other than size is tested, the data is complete: the partial chain stores all
	// 336 bytes of its 3 levels, but 8x8 has 4, and the mipmapped volume has its (4 + 1) * 4 = 20
	// bytes. The cube map has 80 of the 96 bytes it needs. The array's 0xffffffff layers of 16
	// bytes exceed 32 bits, so a size computed in 32 bits would wrap.
	const Case cases[] = {
		{ "empty", {}, invalid },
		{ "shorter than the header", short_header, invalid },
		{ "header size 128", dds_file(fields([](DDSFields &f) { f.header_size = 128; })), invalid },
		{ "DX10 header cut off", dx10_cut, invalid },
		{ "unknown FourCC", dds_file(fields([](DDSFields &f) { f.format_flags = DDS_TEST_FOURCC; f.fourcc = dds_code("ABCD"); })), "Unrecognized or unsupported FourCC in DDS '" },
		{ "DX10 without the FourCC flag", dds_file(fields([](DDSFields &f) { f.format_flags = 0; f.fourcc = dds_code("DX10"); f.bits = 32; })), "Unrecognized or unsupported color layout in DDS '" },
		{ "unknown masks", dds_file(fields([](DDSFields &f) { f.masks[0] = 0xf0; })), "Unrecognized or unsupported color layout in DDS '" },
		{ "linear size that differs", dds_file(block([](DDSFields &f) { f.flags = 0x80000; f.pitch = 16; })), "DDS header flags specify that a linear size of the top-level image is present, but the specified size does not match the expected value." },
		{ "linear size without its flag", dds_file(block([](DDSFields &f) { f.pitch = 8; })), "DDS header flags specify that no linear size will given for the top-level image, but a non-zero linear size value is present in the header." },
		{ "partial mipmap chain", dds_file(fields([](DDSFields &f) { f.flags = 0x20000; f.mipmaps = 3; f.width = 8; f.height = 8; f.data.resize(4 * (64 + 16 + 4)); })), "DDS texture '" },
		{ "longer mipmap chain", dds_file(fields([](DDSFields &f) { f.flags = 0x20000; f.mipmaps = 0xffffffff; })), "DDS texture '" },
		{ "data one byte short", dds_file(fields([](DDSFields &f) { f.data.resize(15); })), "DDS texture '" },
		{ "cube map of 5 faces' data", dds_file(fields([](DDSFields &f) { f.caps_2 = 0x200; f.data.resize(16 * 5); })), "DDS texture '" },
		{ "array claiming 2^32 layers", dds_file(fields([](DDSFields &f) { f.dx10 = true; f.dxgi = 87; f.array_size = 0xffffffff; })), "DDS texture '" },
		{ "volume of depth 0", dds_file(fields([](DDSFields &f) { f.caps_2 = 0x200000; })), "DDS texture '" },
		{ "mipmapped volume", dds_file(fields([](DDSFields &f) { f.caps_2 = 0x200000; f.depth = 1; f.flags = 0x20000; f.mipmaps = 2; f.data.resize(20); })), "Mipmapped DDS volume textures are not supported: '" },
		{ "zero width", dds_file(fields([](DDSFields &f) { f.width = 0; })), "DDS texture '" },
		{ "wider than an image", dds_file(fields([](DDSFields &f) { f.width = 1u << 25; f.height = 1; })), "DDS texture '" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		// Starts as OK, so a loader that returns null without setting the error is caught.
		Error error = OK;
		EXPECT_TRUE(load(c.bytes, error).is_null());
		EXPECT_EQ(error, ERR_FILE_CORRUPT);
		// More than one report is allowed, but there must be one before last() is read.
		ASSERT_GE(capture.count(), 1u);
		const std::string message = capture.last().message;
		// Compares only the beginning, since several messages go on with text that differs by
		// file, such as its path.
		EXPECT_EQ(message.substr(0, strlen(c.report)), c.report) << message;
	}

	// A file that cannot be opened: ERR_CANT_OPEN and no report.
	ErrorCapture capture;
	Error error = OK;
	EXPECT_TRUE(loader->load(OS::get_singleton()->get_temp_dir() + "/vexon_no_such_file.dds", "", &error).is_null());
	EXPECT_EQ(error, ERR_CANT_OPEN);
	EXPECT_EQ(capture.count(), 0u);
}
