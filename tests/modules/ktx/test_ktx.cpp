// Tests of the KTX module: KTX 1 files (both byte orders) and KTX 2 files (plain, and
// supercompressed with Zstandard and zlib) built byte by byte load their formats, sRGB
// rows made linear, with their mipmaps when the whole chain is stored; padded top levels,
// partial chains and everything but single 2D textures are refused with their messages,
// as are Basis Universal payloads, and damaged or short files never report OK. The buffer
// hook gives what a file load gives.

#include "modules/ktx/register_types.h"
#include "modules/ktx/texture_loader_ktx.h"

#include "core/io/compression.h"
#include "core/io/resource_loader.h"

#include "tests/core/io/image_test_helpers.h"
#include "tests/modules/image_file_builder.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <zstd.h>

namespace {

// The defaults describe a 1x1 RGBA8 texture without levels, and a test changes only what it is
// about. ktx1_file writes the fields as they stand, without checking that they agree, so that
// broken files can be built too.
struct KTX1Fields {
	uint32_t gl_type = 0x1401; // UNSIGNED_BYTE
	// The unit in which a reader swaps bytes when the file's byte order is not its own. With 1
	// there is nothing to swap.
	uint32_t gl_type_size = 1;
	uint32_t gl_format = 0x1908;		  // RGBA
	uint32_t gl_internal_format = 0x8058; // RGBA8
	uint32_t width = 1;
	uint32_t height = 1;
	uint32_t depth = 0;
	uint32_t array_elements = 0;
	uint32_t faces = 1;
	std::vector<std::vector<uint8_t>> levels; // Each as stored; the image size is its length.
	// Affects the header words and level sizes only. Level bytes are written as given, so a test
	// must supply them already in the file's order.
	bool big_endian = false;
};

std::vector<uint8_t> ktx1_file(const KTX1Fields &p_f) {
	ImageFileBytes b;
	b.data({ 0xab, 'K', 'T', 'X', ' ', '1', '1', 0xbb, '\r', '\n', 0x1a, '\n' });
	// The first word written is 0x04030201, from which a reader learns the order: it is stored as
	// 01 02 03 04 in a little-endian file and as 04 03 02 01 in a big-endian one.
	auto word = [&b, &p_f](uint32_t p_value) {
		if (p_f.big_endian) {
			b.u16be(p_value >> 16).u16be(p_value & 0xffff);
		} else {
			b.u32(p_value);
		}
	};
	word(0x04030201);
	// The order of this list is the order of the header. gl_format appears twice because it also
	// fills the base internal format, which follows the internal format.
	for (uint32_t value : { p_f.gl_type, p_f.gl_type_size, p_f.gl_format, p_f.gl_internal_format, p_f.gl_format, p_f.width, p_f.height, p_f.depth, p_f.array_elements, p_f.faces, uint32_t(p_f.levels.size()) }) {
		word(value);
	}
	// The identifier and 13 words make a 64-byte header, and these 8 bytes put the first level's
	// size at offset 72. A reader that ignored the length would take them for a level.
	word(8); // Key/value data, skipped.
	b.data({ 'k', 'e', 'y', 0, 'v', 'a', 'l', 0 });
	for (const std::vector<uint8_t> &level : p_f.levels) {
		word(uint32_t(level.size()));
		b.data(level);
		// Each level is padded to 4 bytes, outside the size written before it. Testing the file's
		// total size works because the header and the key data are multiples of 4 themselves.
		while (b.size() % 4 != 0) {
			b.u8(0);
		}
	}
	return b.bytes;
}

// As with KTX1Fields, the defaults are a plain 1x1 RGBA8 texture and contradictory values are
// written as given. The levels are held uncompressed, and ktx2_file packs them.
struct KTX2Fields {
	uint32_t vk_format = 37; // R8G8B8A8_UNORM
	uint32_t width = 1;
	uint32_t height = 1;
	uint32_t depth = 0;
	// 0 means that the texture is no array. 1 already makes it an array of one layer, which the
	// loader refuses.
	uint32_t layers = 0;
	uint32_t faces = 1;
	uint32_t supercompression = 0;
	uint8_t color_model = 1; // RGBSDA
	uint8_t transfer = 1;	 // Linear.
	uint32_t samples = 4;
	std::vector<std::vector<uint8_t>> levels; // Plain bytes, level 0 first.
	// Matched to the levels by index from level 0. Levels beyond its end keep their true size, so
	// an empty list changes nothing.
	std::vector<uint64_t> uncompressed_sizes; // Overrides of the index, when given.
};

// Scheme 2 is Zstandard and 3 is zlib. Other schemes, unknown ones included, get the bytes
// unchanged, so a test can name a scheme without having data for it.
std::vector<uint8_t> ktx2_pack(uint32_t p_scheme, const std::vector<uint8_t> &p_plain) {
	if (p_scheme == 2) {
		// The buffer starts at the worst-case size and is then cut to what the compressor wrote.
		// Spare bytes left at the end would count as part of the level.
		std::vector<uint8_t> packed(ZSTD_compressBound(p_plain.size()));
		packed.resize(ZSTD_compress(packed.data(), packed.size(), p_plain.data(), p_plain.size(), 3));
		return packed;
	}
	if (p_scheme == 3) {
		std::vector<uint8_t> packed(size_t(Compression::get_max_compressed_buffer_size(int32_t(p_plain.size()), Compression::MODE_DEFLATE)));
		packed.resize(size_t(Compression::compress(packed.data(), p_plain.data(), int32_t(p_plain.size()), Compression::MODE_DEFLATE)));
		return packed;
	}
	return p_plain;
}

std::vector<uint8_t> ktx2_file(const KTX2Fields &p_f) {
	const uint32_t level_count = uint32_t(p_f.levels.size());
	// The header takes 80 bytes and each entry of the level index 24. A file with 3 levels
	// therefore has its descriptor at 80 + 72 = 152.
	const uint32_t dfd_offset = 80 + 24 * MAX(level_count, 1u);
	// 4 bytes of total size, a 24-byte block header and 16 bytes for each sample: 92 bytes for the
	// default 4 samples.
	const uint32_t dfd_length = 28 + 16 * p_f.samples;
	// The levels are packed before anything is written, because the index needs their stored sizes
	// and precedes the data.
	std::vector<std::vector<uint8_t>> stored;
	for (const std::vector<uint8_t> &level : p_f.levels) {
		stored.push_back(ktx2_pack(p_f.supercompression, level));
	}
	ImageFileBytes b;
	b.data({ 0xab, 'K', 'T', 'X', ' ', '2', '0', 0xbb, '\r', '\n', 0x1a, '\n' });
	b.u32(p_f.vk_format).u32(1).u32(p_f.width).u32(p_f.height).u32(p_f.depth).u32(p_f.layers).u32(p_f.faces).u32(level_count).u32(p_f.supercompression);
	b.u32(dfd_offset).u32(dfd_length).u32(0).u32(0).u64(0).u64(0);
	// Levels are stored after the descriptor, smallest first.
	uint64_t end = dfd_offset + dfd_length;
	std::vector<uint64_t> offsets(level_count);
	// Counting down this way is sound for an unsigned index and does nothing for 0 levels. With
	// levels of 8 and 4 bytes the descriptor ends at 128 + 92 = 220, so level 1 goes to 220 and
	// level 0 to 224.
	for (uint32_t i = level_count; i-- > 0;) {
		offsets[i] = end;
		end += stored[i].size();
	}
	for (uint32_t i = 0; i < level_count; i++) {
		const uint64_t size = i < p_f.uncompressed_sizes.size() ? p_f.uncompressed_sizes[i] : p_f.levels[i].size();
		// The offset, the stored size and the uncompressed size, in that order. For a plain file
		// the last two must agree.
		b.u64(offsets[i]).u64(stored[i].size()).u64(size);
	}
	// dfd_offset counts one index entry even without levels, so its 24 bytes must be there for the
	// offset to hold.
	if (level_count == 0) {
		b.fill(24, 0);
	}
	// The descriptor's fields must add up to dfd_length. The block size leaves out the leading
	// 4-byte total, so 4 samples give 88 here against 92 there.
	b.u32(dfd_length).u32(0).u16(2).u16(24 + 16 * p_f.samples);
	b.u8(p_f.color_model).u8(1).u8(p_f.transfer).u8(0).fill(12, 0).fill(16 * p_f.samples, 0);
	// This has to walk the levels in the same order as the loop that assigned the offsets, or the
	// index would point at the wrong data.
	for (uint32_t i = level_count; i-- > 0;) {
		b.data(stored[i]);
	}
	return b.bytes;
}

// Bytes rise by one and wrap after 255, so a shifted or swapped byte shows. A different p_from
// tells one level from another.
std::vector<uint8_t> ktx_counting(size_t p_size, uint8_t p_from = 0) {
	std::vector<uint8_t> out(p_size);
	for (size_t i = 0; i < p_size; i++) {
		out[i] = uint8_t(p_from + i);
	}
	return out;
}

class KTXModule : public testing::Test {
protected:
	Ref<ResourceFormatKTX> loader;

	void SetUp() override {
		ClassDB::register_class<ImageTexture>();
		loader.instantiate();
	}

	// Loads p_bytes as a KTX file: its image, or null with r_error as the loader left it.
	Ref<Image> load(const std::vector<uint8_t> &p_bytes, Error &r_error, const char *p_name = "texture.ktx") {
		// The scratch file lives until the function returns. The image that comes out is already
		// in memory by then.
		CodecTempPath file(p_name);
		file.write(image_test_bytes(p_bytes));
		Ref<ImageTexture> texture = loader->load(file.path, "", &r_error);
		return texture.is_valid() ? texture->get_image() : Ref<Image>();
	}
};

} // namespace

TEST_F(KTXModule, LoadsKTX1FormatsInBothByteOrders) {
	struct Case {
		const char *name;
		KTX1Fields fields;
		Image::Format format;
		std::vector<uint8_t> bytes; // Of the loaded image.
	};
	auto fields = [](uint32_t p_internal, uint32_t p_width, uint32_t p_height, std::vector<std::vector<uint8_t>> p_levels) {
		KTX1Fields f;
		f.gl_internal_format = p_internal;
		f.width = p_width;
		f.height = p_height;
		f.levels = std::move(p_levels);
		return f;
	};
	KTX1Fields dxt1 = fields(0x83f0, 4, 4, { ktx_counting(8) });
	// KTX 1 files with block-compressed data carry 0 as type and format, and the internal format
	// alone names the compression.
	dxt1.gl_type = 0;
	dxt1.gl_format = 0;
	KTX1Fields half_big = fields(0x881a, 1, 1, { { 0x3c, 0x00, 0x38, 0x00, 0x00, 0x00, 0xbc, 0x00 } });
	half_big.big_endian = true;
	// Half floats are 2 bytes each, so a big-endian file has to be swapped in pairs: 3c 00 loads
	// as 00 3c. The RGBA8 case below keeps a type size of 1, and its bytes must stay in order.
	half_big.gl_type_size = 2;
	KTX1Fields rgba_big = fields(0x8058, 1, 1, { { 1, 2, 3, 4 } });
	rgba_big.big_endian = true;
	// The sRGB case expects 128 to become 55: ((128/255 + 0.055) / 1.055)^2.4 is about 0.216,
	// times 255. Its 0 and 255 stay, and so does alpha, 77, which is linear already. The RGB8 case
	// is four pixels wide because a 12-byte row needs no padding.
	const Case cases[] = {
		{ "RGBA8 with mipmaps", fields(0x8058, 2, 2, { ktx_counting(16), { 9, 9, 9, 9 } }), Image::FORMAT_RGBA8, [] { std::vector<uint8_t> v = ktx_counting(16); v.insert(v.end(), { 9, 9, 9, 9 }); return v; }() },
		{ "LUMINANCE_ALPHA", fields(0x190a, 2, 1, { { 1, 2, 3, 4 } }), Image::FORMAT_LA8, { 1, 2, 3, 4 } },
		{ "RG8", fields(0x822b, 2, 1, { { 1, 2, 3, 4 } }), Image::FORMAT_RG8, { 1, 2, 3, 4 } },
		{ "RGB8 four wide", fields(0x8051, 4, 1, { ktx_counting(12) }), Image::FORMAT_RGB8, ktx_counting(12) },
		{ "SRGB8_ALPHA8 made linear", fields(0x8c43, 1, 1, { { 255, 128, 0, 77 } }), Image::FORMAT_RGBA8, { 255, 55, 0, 77 } },
		{ "BC1", dxt1, Image::FORMAT_DXT1, ktx_counting(8) },
		{ "RGBA16F big-endian, swapped by halves", half_big, Image::FORMAT_RGBAH, { 0x00, 0x3c, 0x00, 0x38, 0x00, 0x00, 0x00, 0xbc } },
		{ "RGBA8 big-endian, bytes kept", rgba_big, Image::FORMAT_RGBA8, { 1, 2, 3, 4 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Starts as a failure, so the later check passes only if the loader itself sets OK.
		Error error = FAILED;
		ErrorCapture capture;
		const Ref<Image> image = load(ktx1_file(c.fields), error);
		ASSERT_TRUE(image.is_valid()) << (capture.count() ? capture.last().message : "");
		EXPECT_EQ(error, OK);
		EXPECT_EQ(image->get_format(), c.format);
		EXPECT_EQ(image->get_width(), int32_t(c.fields.width));
		EXPECT_EQ(image->get_height(), int32_t(c.fields.height));
		EXPECT_EQ(image->has_mipmaps(), c.fields.levels.size() > 1);
		const std::vector<uint8_t> data = image_test_data(image);
		// Both vectors are indexed together below, so a size mismatch has to end the test here.
		ASSERT_EQ(data.size(), c.bytes.size());
		for (size_t i = 0; i < data.size(); i++) {
			// The tolerance of 1 is for the rounding of the sRGB conversion.
			EXPECT_NEAR(data[i], c.bytes[i], 1) << i;
		}
	}
}

TEST_F(KTXModule, LoadsKTX2FormatsPlainAndSupercompressed) {
	struct Case {
		const char *name;
		KTX2Fields fields;
		Image::Format format;
	};
	auto fields = [](uint32_t p_vk, uint32_t p_width, uint32_t p_height, uint32_t p_supercompression, std::vector<std::vector<uint8_t>> p_levels) {
		KTX2Fields f;
		f.vk_format = p_vk;
		f.width = p_width;
		f.height = p_height;
		f.supercompression = p_supercompression;
		f.levels = std::move(p_levels);
		return f;
	};
	// 4x4, 2x2 and 1x1 pixels of 4 bytes, each level counting from its own start so that levels in
	// the wrong order are noticed.
	const std::vector<std::vector<uint8_t>> rgba_chain = { ktx_counting(4 * 16), ktx_counting(4 * 4, 100), ktx_counting(4, 200) };
	// The three rgba_chain cases share their levels, so the supercompressed files must load
	// exactly as the plain one. The BC7 chain is 8, 4, 2 and 1 pixels wide: two blocks of 16
	// bytes, then one block for each smaller level.
	const Case cases[] = {
		{ "R8G8B8A8_UNORM, whole chain", fields(37, 4, 4, 0, rgba_chain), Image::FORMAT_RGBA8 },
		{ "Zstandard", fields(37, 4, 4, 2, rgba_chain), Image::FORMAT_RGBA8 },
		{ "zlib", fields(37, 4, 4, 3, rgba_chain), Image::FORMAT_RGBA8 },
		{ "R8_UNORM as luminance", fields(9, 3, 1, 0, { { 1, 2, 3 } }), Image::FORMAT_L8 },
		{ "R8_UINT as red", fields(13, 3, 1, 0, { { 1, 2, 3 } }), Image::FORMAT_R8 },
		{ "R8G8_UNORM as luminance-alpha", fields(16, 1, 1, 0, { { 1, 2 } }), Image::FORMAT_LA8 },
		{ "E5B9G9R9", fields(123, 1, 1, 0, { { 1, 2, 3, 4 } }), Image::FORMAT_RGBE9995 },
		{ "BC7 with two levels", fields(145, 8, 1, 2, { ktx_counting(32), ktx_counting(16), ktx_counting(16), ktx_counting(16) }), Image::FORMAT_BPTC_RGBA },
		{ "ASTC 4x4 unorm as HDR", fields(157, 4, 4, 0, { ktx_counting(16) }), Image::FORMAT_ASTC_4x4_HDR },
		{ "ASTC 8x8 sRGB as LDR", fields(172, 8, 8, 0, { ktx_counting(16) }), Image::FORMAT_ASTC_8x8 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Error error = FAILED;
		ErrorCapture capture;
		const Ref<Image> image = load(ktx2_file(c.fields), error, "texture.ktx2");
		ASSERT_TRUE(image.is_valid()) << (capture.count() ? capture.last().message : "");
		EXPECT_EQ(error, OK);
		EXPECT_EQ(image->get_format(), c.format);
		EXPECT_EQ(image->has_mipmaps(), c.fields.levels.size() > 1);
		// The image holds level 0 first although the file stores the smallest level first, so the
		// expected bytes are the plain levels joined in list order.
		std::vector<uint8_t> expected;
		for (const std::vector<uint8_t> &level : c.fields.levels) {
			expected.insert(expected.end(), level.begin(), level.end());
		}
		EXPECT_EQ(image_test_data(image), expected);
	}

	// sRGB rows are made linear.
	Error error = FAILED;
	// The descriptor still says linear, the default of transfer, so it is the format that brings
	// about the conversion.
	const Ref<Image> srgb = load(ktx2_file(fields(43, 1, 1, 0, { { 128, 255, 0, 9 } })), error, "srgb.ktx2");
	ASSERT_TRUE(srgb.is_valid());
	EXPECT_EQ(image_test_data(srgb), (std::vector<uint8_t>{ 55, 255, 0, 9 }));
}

TEST_F(KTXModule, KeepsOnlyTheLevelsImageStores) {
	Error error = FAILED;
	// RGB8 rows are padded to 4 bytes: a 4x4 top level has none, its 2x2 level has.
	KTX1Fields rgb;
	rgb.gl_format = 0x1907;
	rgb.gl_internal_format = 0x8051;
	rgb.width = 4;
	rgb.height = 4;
	// Rows of 12, 6 and 3 bytes are stored as 12, 8 and 4, which gives levels of 48, 16 and 4
	// bytes. Image has no row padding, so only the top level fits it, and the load succeeds
	// without mipmaps.
	rgb.levels = { ktx_counting(48), ktx_counting(16), ktx_counting(4) };
	Ref<Image> image = load(ktx1_file(rgb), error);
	ASSERT_TRUE(image.is_valid());
	EXPECT_FALSE(image->has_mipmaps());
	EXPECT_EQ(image_test_data(image), ktx_counting(48));

	struct Case {
		const char *name;
		KTX1Fields fields;
		const char *message;
	};
	// At 1x1 the top level's own row is padded from 3 bytes to 4. No level is left that could be
	// used, so the load fails instead of dropping mipmaps.
	KTX1Fields padded = rgb;
	padded.width = 1;
	padded.height = 1;
	padded.levels = { { 1, 2, 3, 0 } };
	// 4x4 needs three levels to reach 1x1 and this file has two. Nothing is padded here, so the
	// count alone is the reason for the refusal.
	KTX1Fields partial;
	partial.width = 4;
	partial.height = 4;
	partial.levels = { ktx_counting(64), ktx_counting(16) };
	const Case cases[] = {
		{ "padded top level", padded, "Unsupported padded KTX texture file." },
		{ "partial chain", partial, "Unsupported KTX texture file with 2 mipmap levels: mipmaps are read only as the whole chain down to 1x1 (3 levels)." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		EXPECT_TRUE(load(ktx1_file(c.fields), error).is_null());
		EXPECT_EQ(error, ERR_FILE_CORRUPT);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, c.message);
	}
}

TEST_F(KTXModule, RefusesWhatIsNotASingleReadable2DTexture) {
	// Starts from a valid 2x2 RGBA8 file and lets p_change alter the fields before the bytes are
	// built, so each case differs from a loadable file only in what it names. k1 does the same for
	// KTX 1.
	auto k2 = [](auto p_change) {
		KTX2Fields f;
		f.width = 2;
		f.height = 2;
		f.levels = { ktx_counting(16) };
		p_change(f);
		return ktx2_file(f);
	};
	auto k1 = [](auto p_change) {
		KTX1Fields f;
		f.width = 2;
		f.height = 2;
		f.levels = { ktx_counting(16) };
		p_change(f);
		return ktx1_file(f);
	};
	// Among the cases with this message, the 40-byte file ends inside the 64-byte header, byte 12
	// is the first of the endianness word, and three levels are one more than 2x2 allows. A plain
	// level of 16 bytes may not claim 64.
	const char *invalid = "Invalid or unsupported KTX texture file.";
	// Basis data shows itself either by supercompression 1 or by the descriptor's colour model
	// 166. An undefined format with neither has its own message.
	const char *basis = "Unsupported Basis Universal KTX2 texture file: the engine does not transcode Basis Universal data.";
	std::vector<uint8_t> cut_ktx1 = k1([](KTX1Fields &) {});
	// The last level fills its 16 bytes without padding, so the byte removed is pixel data.
	cut_ktx1.resize(cut_ktx1.size() - 1);
	std::vector<uint8_t> cut_ktx2 = k2([](KTX2Fields &) {});
	cut_ktx2.resize(cut_ktx2.size() - 1);
	std::vector<uint8_t> bad_zstd = k2([](KTX2Fields &f) { f.supercompression = 2; });
	// The frame's magic number.
	for (size_t i = 0; i + 4 <= bad_zstd.size(); i++) {
		// The frame's place depends on the header and index, so it is searched for. Zeroing one
		// byte leaves all sizes correct, and the damage comes out only when the level is
		// decompressed.
		if (bad_zstd[i] == 0x28 && bad_zstd[i + 1] == 0xb5 && bad_zstd[i + 2] == 0x2f && bad_zstd[i + 3] == 0xfd) {
			bad_zstd[i] = 0;
		}
	}
	struct Case {
		const char *name;
		std::vector<uint8_t> bytes;
		const char *message;
	};
	// 0x1234 is reported in decimal as 4660, and 1 << 25 as 33554432. A 2x2 RGBA8 level needs 16
	// bytes: an index announcing 20 reads as padding, whereas one announcing 16 over data that
	// holds 12 is found out only by inflating it.
	const Case cases[] = {
		{ "empty", {}, invalid },
		{ "not a KTX file", std::vector<uint8_t>(100, 'x'), invalid },
		{ "KTX 1 cut short", cut_ktx1, invalid },
		{ "KTX 2 cut short", cut_ktx2, invalid },
		{ "KTX 1 header only", std::vector<uint8_t>(cut_ktx1.begin(), cut_ktx1.begin() + 40), invalid },
		{ "bad endianness word", [&] { std::vector<uint8_t> v = k1([](KTX1Fields &) {}); v[12] = 7; return v; }(), invalid },
		{ "more levels than the sides allow", k2([](KTX2Fields &f) { f.levels = { ktx_counting(16), ktx_counting(4), ktx_counting(4) }; }), invalid },
		{ "uncompressed level size unlike its stored size", k2([](KTX2Fields &f) { f.uncompressed_sizes = { 64 }; }), invalid },
		{ "unknown supercompression", k2([](KTX2Fields &f) { f.supercompression = 9; }), invalid },
		{ "cube map", k2([](KTX2Fields &f) { f.faces = 6; }), "Unsupported cube map KTX texture file." },
		{ "array", k2([](KTX2Fields &f) { f.layers = 1; }), "Unsupported array KTX texture file." },
		{ "volume", k2([](KTX2Fields &f) { f.depth = 2; }), "Unsupported non-2D KTX texture file." },
		{ "one-dimensional", k1([](KTX1Fields &f) { f.height = 0; }), "Unsupported non-2D KTX texture file." },
		{ "unknown KTX 1 format", k1([](KTX1Fields &f) { f.gl_internal_format = 0x1234; }), "Unsupported format 4660 of KTX1 texture file." },
		{ "unknown KTX 2 format", k2([](KTX2Fields &f) { f.vk_format = 23; }), "Unsupported format 23 of KTX2 texture file." },
		{ "undefined format without Basis data", k2([](KTX2Fields &f) { f.vk_format = 0; }), "Invalid VK_FORMAT_UNDEFINED of KTX2 texture file." },
		{ "BasisLZ", k2([](KTX2Fields &f) { f.vk_format = 0; f.supercompression = 1; f.uncompressed_sizes = { 0 }; }), basis },
		{ "UASTC", k2([](KTX2Fields &f) { f.vk_format = 0; f.color_model = 166; }), basis },
		{ "damaged Zstandard data", bad_zstd, "Invalid KTX texture file." },
		{ "Zstandard level announcing 20 bytes of 16", k2([](KTX2Fields &f) { f.supercompression = 2; f.uncompressed_sizes = { 20 }; }), "Unsupported padded KTX texture file." },
		{ "Zstandard data inflating short", k2([](KTX2Fields &f) { f.supercompression = 2; f.levels = { ktx_counting(12) }; f.uncompressed_sizes = { 16 }; }), "Invalid KTX texture file." },
		{ "zlib data inflating short", k2([](KTX2Fields &f) { f.supercompression = 3; f.levels = { ktx_counting(12) }; f.uncompressed_sizes = { 16 }; }), "Invalid KTX texture file." },
		{ "larger than an image", k2([](KTX2Fields &f) { f.width = 1u << 25; f.height = 1; }), "Unsupported size 33554432x1 of KTX texture file: larger than an image can hold." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		// Starts as OK, so that a loader which returned null without setting the code would fail
		// the check.
		Error error = OK;
		EXPECT_TRUE(load(c.bytes, error).is_null());
		EXPECT_EQ(error, ERR_FILE_CORRUPT);
		// A refusal is reported exactly once, so the last report is also the only one.
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, c.message);
	}

	ErrorCapture capture;
	Error error = OK;
	EXPECT_TRUE(loader->load(OS::get_singleton()->get_temp_dir() + "/vexon_no_such_file.ktx", "", &error).is_null());
	EXPECT_EQ(error, ERR_CANT_OPEN);
	// A file that cannot be opened gives its code but no report, unlike the damaged files above.
	EXPECT_EQ(capture.count(), 0u);
}

TEST_F(KTXModule, LoadsFromBuffersThroughTheImageHookAndRegisters) {
	KTX2Fields f;
	f.width = 2;
	f.height = 1;
	// 2x1 and 1x1 make the whole chain, so the mipmaps are kept and both ways of loading must
	// return them.
	f.levels = { ktx_counting(8), ktx_counting(4, 50) };
	const std::vector<uint8_t> bytes = ktx2_file(f);
	Error error = FAILED;
	const Ref<Image> from_file = load(bytes, error, "hook.ktx2");
	ASSERT_TRUE(from_file.is_valid());
	Ref<Image> from_buffer;
	from_buffer.instantiate();
	// This comes before the module is initialised below: the buffer hook is used here with only
	// the loader that SetUp made.
	ASSERT_EQ(from_buffer->load_ktx_from_buffer(image_test_bytes(bytes)), OK);
	EXPECT_EQ(image_test_data(from_buffer), image_test_data(from_file));
	EXPECT_TRUE(from_buffer->has_mipmaps());

	ErrorCapture capture;
	EXPECT_EQ(from_buffer->load_ktx_from_buffer(image_test_bytes({ 1, 2, 3 })), ERR_PARSE_ERROR);
	// The hook's own report comes second, after the one about the data, so there must be at least
	// two before index 1 is read.
	ASSERT_GE(capture.count(), 2u);
	EXPECT_EQ(capture.reports().at(1).error, "Condition \"err\" is true. Returning: Ref<Image>()");

	initialize_ktx_module(MODULE_INITIALIZATION_LEVEL_SCENE);
	List<String> extensions;
	ResourceLoader::get_recognized_extensions_for_type("", &extensions);
	// These are EXPECTs, so a failure still reaches the uninitialize call and the loader does not
	// stay registered for later tests.
	EXPECT_NE(extensions.find("ktx"), nullptr);
	EXPECT_NE(extensions.find("ktx2"), nullptr);
	uninitialize_ktx_module(MODULE_INITIALIZATION_LEVEL_SCENE);
	// The extension is matched without regard to case, and a foreign one gives an empty type.
	// Neither answer needs the loader to be registered.
	EXPECT_EQ(loader->get_resource_type("a/b.KTX2"), "ImageTexture");
	EXPECT_EQ(loader->get_resource_type("a/b.dds"), "");
}
