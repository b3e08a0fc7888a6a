#pragma once
// Image: the engine's in-memory raster. One picture in one of 39 pixel formats, with its
// optional chain of mipmaps, all in a single copy-on-write byte vector: level 0 first, then
// each halved level back to back with no padding. Every size and offset comes from one
// walk over the levels (`_walk_levels`), done in 64-bit arithmetic on dimensions that are
// first checked against the limits, so no product can wrap before an allocation.
//
// The work is split by purpose: image.cpp holds the data model, the format tables and the
// size arithmetic; image_convert.cpp single pixels and format conversion; image_edit.cpp
// the editing operations; image_mipmaps.cpp the mipmap chain; image_analysis.cpp the
// read-only scans. Codecs reach the class only through the static hooks declared below.
//
// Threads: no lock. Copies share the pixel buffer (its reference count is atomic) and
// every writer makes the buffer unique first, so a write never shows through another
// image; one image must not be written from two threads at once.

#include "core/io/resource.h"
#include "core/math/color.h"
#include "core/math/math_defs.h"
#include "core/math/rect2i.h"
#include "core/math/vector2i.h"
#include "core/templates/vector.h"
#include "core/variant/dictionary.h"

class Image : public Resource {
	VXCLASS(Image, Resource);

public:
	static constexpr int32_t MAX_WIDTH = 1 << 24;
	static constexpr int32_t MAX_HEIGHT = 1 << 24;
	static constexpr int64_t MAX_PIXELS = int64_t(1) << 28;

	enum Format : int32_t {
		FORMAT_L8,
		FORMAT_LA8,
		FORMAT_R8,
		FORMAT_RG8,
		FORMAT_RGB8,
		FORMAT_RGBA8,
		FORMAT_RGBA4444,
		FORMAT_RGB565,
		FORMAT_RF,
		FORMAT_RGF,
		FORMAT_RGBF,
		FORMAT_RGBAF,
		FORMAT_RH,
		FORMAT_RGH,
		FORMAT_RGBH,
		FORMAT_RGBAH,
		FORMAT_RGBE9995,
		FORMAT_DXT1,
		FORMAT_DXT3,
		FORMAT_DXT5,
		FORMAT_RGTC_R,
		FORMAT_RGTC_RG,
		FORMAT_BPTC_RGBA,
		FORMAT_BPTC_RGBF,
		FORMAT_BPTC_RGBFU,
		FORMAT_ETC,
		FORMAT_ETC2_R11,
		FORMAT_ETC2_R11S,
		FORMAT_ETC2_RG11,
		FORMAT_ETC2_RG11S,
		FORMAT_ETC2_RGB8,
		FORMAT_ETC2_RGBA8,
		FORMAT_ETC2_RGB8A1,
		FORMAT_ETC2_RA_AS_RG,
		FORMAT_DXT5_RA_AS_RG,
		FORMAT_ASTC_4x4,
		FORMAT_ASTC_4x4_HDR,
		FORMAT_ASTC_8x8,
		FORMAT_ASTC_8x8_HDR,
		FORMAT_MAX
	};

	enum Interpolation : int32_t {
		INTERPOLATE_NEAREST,
		INTERPOLATE_BILINEAR,
		INTERPOLATE_CUBIC,
		INTERPOLATE_TRILINEAR,
		INTERPOLATE_LANCZOS,
	};

	enum AlphaMode : int32_t {
		ALPHA_NONE,
		ALPHA_BIT,
		ALPHA_BLEND,
	};

	enum UsedChannels : int32_t {
		USED_CHANNELS_L,
		USED_CHANNELS_LA,
		USED_CHANNELS_R,
		USED_CHANNELS_RG,
		USED_CHANNELS_RGB,
		USED_CHANNELS_RGBA,
	};

	enum CompressSource : int32_t {
		COMPRESS_SOURCE_GENERIC,
		COMPRESS_SOURCE_SRGB,
		COMPRESS_SOURCE_NORMAL,
	};

	enum CompressMode : int32_t {
		COMPRESS_S3TC,
		COMPRESS_ETC,
		COMPRESS_ETC2,
		COMPRESS_BPTC,
		COMPRESS_ASTC,
		COMPRESS_MAX,
	};

	// The bound of CompressSource; not part of the script interface.
	static constexpr int32_t COMPRESS_SOURCE_MAX = COMPRESS_SOURCE_NORMAL + 1;

	enum ASTCFormat : int32_t {
		ASTC_FORMAT_4x4,
		ASTC_FORMAT_8x8,
	};

	enum Validate3DResult : int32_t {
		VALIDATE_3D_OK,
		VALIDATE_3D_EMPTY_IMAGE_FOUND,
		VALIDATE_3D_MISSING_IMAGES,
		VALIDATE_3D_TOO_MANY_IMAGES,
		VALIDATE_3D_SIZE_MISMATCH,
		VALIDATE_3D_FORMAT_MISMATCH,
		VALIDATE_3D_HAS_MIPMAPS,
	};

	// Decompressor hooks, set by the decompressor modules: each decompresses an image of its
	// family in place.
	typedef void (*ImageDecompressFunc)(Image *p_image);
	static ImageDecompressFunc _image_decompress_bc_func;
	static ImageDecompressFunc _image_decompress_bptc_func;
	static ImageDecompressFunc _image_decompress_etc1_func;
	static ImageDecompressFunc _image_decompress_etc2_func;
	static ImageDecompressFunc _image_decompress_astc_func;

	// Codec hooks, null until a codec sets them at start-up; read without a lock afterwards.
	// Memory loaders: bytes and their size to a new image, null when the bytes are refused.
	typedef Ref<Image> (*ImageMemLoadFunc)(const uint8_t *p_data, int32_t p_size);
	typedef Ref<Image> (*ScalableImageMemLoadFunc)(const uint8_t *p_data, int32_t p_size, float p_scale);
	static ImageMemLoadFunc _png_mem_loader_func;
	static ImageMemLoadFunc _jpg_mem_loader_func;
	static ImageMemLoadFunc _webp_mem_loader_func;
	static ImageMemLoadFunc _tga_mem_loader_func;
	static ImageMemLoadFunc _bmp_mem_loader_func;
	static ImageMemLoadFunc _ktx_mem_loader_func;
	static ScalableImageMemLoadFunc _svg_scalable_mem_loader_func;
	static ImageMemLoadFunc _png_mem_unpacker_func;
	static ImageMemLoadFunc basis_universal_unpacker_ptr;

	// Savers.
	typedef Error (*SavePNGFunc)(const String &p_path, const Ref<Image> &p_img);
	typedef Vector<uint8_t> (*SavePNGBufferFunc)(const Ref<Image> &p_img);
	typedef Error (*SaveJPGFunc)(const String &p_path, const Ref<Image> &p_img, float p_quality);
	typedef Vector<uint8_t> (*SaveJPGBufferFunc)(const Ref<Image> &p_img, float p_quality);
	typedef Error (*SaveWebPFunc)(const String &p_path, const Ref<Image> &p_img, bool p_lossy, float p_quality);
	typedef Vector<uint8_t> (*SaveWebPBufferFunc)(const Ref<Image> &p_img, bool p_lossy, float p_quality);
	typedef Error (*SaveEXRFunc)(const String &p_path, const Ref<Image> &p_img, bool p_grayscale);
	typedef Vector<uint8_t> (*SaveEXRBufferFunc)(const Ref<Image> &p_img, bool p_grayscale);
	static SavePNGFunc save_png_func;
	static SavePNGBufferFunc save_png_buffer_func;
	static SaveJPGFunc save_jpg_func;
	static SaveJPGBufferFunc save_jpg_buffer_func;
	static SaveWebPFunc save_webp_func;
	static SaveWebPBufferFunc save_webp_buffer_func;
	static SaveEXRFunc save_exr_func;
	static SaveEXRBufferFunc save_exr_buffer_func;

	// Block compressors, in place.
	static void (*_image_compress_bc_func)(Image *p_image, UsedChannels p_channels);
	static Error (*_image_compress_bc_gpu_func)(Image *p_image, UsedChannels p_channels);
	static void (*_image_compress_etc1_func)(Image *p_image);
	static void (*_image_compress_etc2_func)(Image *p_image, UsedChannels p_channels);
	static void (*_image_compress_bptc_func)(Image *p_image, UsedChannels p_channels);
	static Error (*_image_compress_bptc_gpu_func)(Image *p_image, UsedChannels p_channels);
	static void (*_image_compress_astc_func)(Image *p_image, ASTCFormat p_format);

	// Packers of compressed texture data.
	static Vector<uint8_t> (*png_packer)(const Ref<Image> &p_image);
	static Ref<Image> (*png_unpacker)(const Vector<uint8_t> &p_buffer);
	static Vector<uint8_t> (*webp_lossy_packer)(const Ref<Image> &p_image, float p_quality);
	static Vector<uint8_t> (*webp_lossless_packer)(const Ref<Image> &p_image);
	static Ref<Image> (*webp_unpacker)(const Vector<uint8_t> &p_buffer);
	static Vector<uint8_t> (*basis_universal_packer)(const Ref<Image> &p_image, UsedChannels p_channels);
	static Ref<Image> (*basis_universal_unpacker)(const Vector<uint8_t> &p_buffer);

	// Whether compress_from_channels tries the GPU compressors first; the rendering settings
	// fill it from "rendering/textures/vram_compression/compress_with_gpu".
	static bool compress_with_gpu;

private:
	Format format = FORMAT_L8;
	Vector<uint8_t> data; // Level 0, then every mipmap level; empty or exactly the walked size.
	int32_t width = 0;
	int32_t height = 0;
	bool mipmaps = false;

	// The level walk behind every size and offset; see image.cpp.
	static int64_t _walk_levels(int32_t p_width, int32_t p_height, Format p_format, int32_t p_last_level, int32_t *r_level_width = nullptr, int32_t *r_level_height = nullptr);
	// The member form: halvings clamp to the format's minimum size, not to 1.
	void _get_mipmap_offset_and_size(int32_t p_mipmap, int64_t &r_offset, int32_t &r_width, int32_t &r_height) const;
	// The six shape checks of initialize_data, each reported; r_ok is true when all pass.
	// Widened so that the pixel-count check multiplies in 64 bits.
	static void _check_shape(int64_t p_width, int64_t p_height, Format p_format, bool &r_ok);
	static bool _can_modify(Format p_format) { return p_format <= FORMAT_RGBE9995; }

	// The pixel codec pair: pixel p_index of a level that starts at p_ptr.
	Color _get_color_at_ofs(const uint8_t *p_ptr, int64_t p_index) const;
	void _set_color_at_ofs(uint8_t *p_ptr, int64_t p_index, const Color &p_color);

	// Shared by the blits and blends: clips the rectangle to both images. False when nothing
	// is left to copy.
	static bool _clip_blit_rect(const Image &p_src, const Image &p_dst, Rect2i &r_src_rect, Vector2i &r_dst);
	// blit_rect after its null check; also the copy behind get_region.
	void _blit_rect_from(const Image *p_src, const Rect2i &p_src_rect, const Vector2i &p_dest);
	// The checks and copy of crop_from_point, widened so that the end positions add in 64 bits.
	void _crop_from_point(int64_t p_x, int64_t p_y, int64_t p_width, int64_t p_height);
	// A new image sharing this one's buffer, for hooks that take a reference: the original
	// may live outside any Ref, so it is never handed out itself.
	Ref<Image> _shallow_copy() const;
	// Fills p_count pixels from the one already encoded at p_dst by doubling copies.
	static void _repeat_pixel(uint8_t *p_dst, int64_t p_count, int32_t p_pixel_size);

public:
	Image() {}
	Image(int32_t p_width, int32_t p_height, bool p_use_mipmaps, Format p_format);
	Image(int32_t p_width, int32_t p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data);

	static Ref<Image> create_empty(int32_t p_width, int32_t p_height, bool p_use_mipmaps, Format p_format);
	static Ref<Image> create_from_data(int32_t p_width, int32_t p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data);

	// A zero-filled buffer of the shape; refused (image unchanged) past the limits.
	void initialize_data(int32_t p_width, int32_t p_height, bool p_use_mipmaps, Format p_format);
	// Adopts p_data (shared) when its length matches the shape exactly.
	void initialize_data(int32_t p_width, int32_t p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data);
	void set_data(int32_t p_width, int32_t p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data);
	void copy_internals_from(const Ref<Image> &p_image);
	Ref<Resource> duplicate(bool p_subresources = false) const override;

	bool is_empty() const { return data.is_empty(); }
	bool is_compressed() const { return is_format_compressed(format); }
	static bool is_format_compressed(Format p_format) { return p_format > FORMAT_RGBE9995; }
	Vector2i get_size() const { return Vector2i(width, height); }
	int32_t get_width() const { return width; }
	int32_t get_height() const { return height; }
	Format get_format() const { return format; }
	Vector<uint8_t> get_data() const { return data; }
	int64_t get_data_size() const { return data.size(); }
	bool has_mipmaps() const { return mipmaps; }
	// Null for an empty image; makes the buffer unique first.
	uint8_t *ptrw();
	// The first pixel byte for reading, without a copy of the buffer.
	const uint8_t *ptr() const { return data.ptr(); }

	int32_t get_mipmap_count() const;
	int64_t get_mipmap_offset(int32_t p_mipmap) const;
	void get_mipmap_range(int32_t p_mipmap, int64_t &r_ofs, int64_t &r_size) const;
	void get_mipmap_range_and_dims(int32_t p_mipmap, int64_t &r_ofs, int64_t &r_size, int32_t &r_width, int32_t &r_height) const;
	Ref<Image> get_mipmap_as_image(int32_t p_mipmap) const;

	static String get_format_name(Format p_format);
	static int32_t get_format_pixel_bytes(Format p_format);
	static int32_t get_format_size_shift(Format p_format);
	static int32_t get_format_block_edge(Format p_format);
	static void get_format_min_dims(Format p_format, int32_t &r_width, int32_t &r_height);
	static int64_t get_data_size_for(int32_t p_width, int32_t p_height, Format p_format, bool p_mipmaps = false);
	static int64_t get_mipmap_offset_for(int32_t p_width, int32_t p_height, Format p_format, int32_t p_mipmap);
	static int64_t get_mipmap_offset_and_dims_for(int32_t p_width, int32_t p_height, Format p_format, int32_t p_mipmap, int32_t &r_width, int32_t &r_height);
	static int32_t get_mipmap_levels_for_size(int32_t p_width, int32_t p_height);

	static Validate3DResult validate_3d_images(Format p_format, int32_t p_width, int32_t p_height, int32_t p_depth, bool p_mipmaps, const Vector<Ref<Image>> &p_images);
	static String get_3d_validation_text(Validate3DResult p_result);

protected:
	static void _bind_methods();

public:
	// The stored "data" property.
	Dictionary _get_data() const;
	void _set_data(const Dictionary &p_data);

	// Decompresses in place through the family's hook; ERR_UNAVAILABLE when there is none.
	Error decompress();

	// --- Pixels and conversion -------------------------------------------------------------
	Color get_pixel(int32_t p_x, int32_t p_y) const;
	Color get_pixelv(const Vector2i &p_point) const { return get_pixel(p_point.x, p_point.y); }
	void set_pixel(int32_t p_x, int32_t p_y, const Color &p_color);
	void set_pixelv(const Vector2i &p_point, const Color &p_color) { set_pixel(p_point.x, p_point.y, p_color); }
	void convert(Format p_new_format);
	void convert_ra_rgba8_to_rg();
	void srgb_to_linear();
	void linear_to_srgb();
	Ref<Image> rgbe_to_srgb() const;

	// --- Editing -----------------------------------------------------------------------------
	void blit_rect(const Ref<Image> &p_src, const Rect2i &p_src_rect, const Vector2i &p_dest);
	void blit_rect_mask(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect, const Vector2i &p_dest);
	void blend_rect(const Ref<Image> &p_src, const Rect2i &p_src_rect, const Vector2i &p_dest);
	void blend_rect_mask(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect, const Vector2i &p_dest);
	Ref<Image> get_region(const Rect2i &p_region) const;
	void fill(const Color &p_color);
	void fill_rect(const Rect2i &p_rect, const Color &p_color);
	void crop(int32_t p_width, int32_t p_height) { crop_from_point(0, 0, p_width, p_height); }
	void crop_from_point(int32_t p_x, int32_t p_y, int32_t p_width, int32_t p_height);
	void flip_x();
	void flip_y();
	void rotate_90(ClockDirection p_direction);
	void rotate_180();
	void fix_alpha_edges();
	void adjust_bcs(float p_brightness, float p_contrast, float p_saturation);
	void bump_map_to_normal_map(float p_bump_scale = 1.0f);
	void normal_map_to_xy();
	void premultiply_alpha();

	// --- Mipmaps -----------------------------------------------------------------------------
	Error generate_mipmaps(bool p_renormalize = false);
	void clear_mipmaps();
	void shrink_x2();

	// --- Analysis ----------------------------------------------------------------------------
	Rect2i get_used_rect() const;
	AlphaMode detect_alpha() const;
	bool is_invisible() const;
	UsedChannels detect_used_channels(CompressSource p_source = COMPRESS_SOURCE_GENERIC) const;
	Dictionary compute_image_metrics(const Ref<Image> &p_compared_image, bool p_luma_metric);

	// --- Codec entry points (image_codec_hooks.cpp) -------------------------------------------
	Error load(const String &p_path);
	static Ref<Image> load_from_file(const String &p_path);
	// The shared body of the memory loads: checks, the loader, then this image takes its data.
	Error _load_from_buffer(const Vector<uint8_t> &p_array, ImageMemLoadFunc p_loader);
	Error load_png_from_buffer(const Vector<uint8_t> &p_array);
	Error load_jpg_from_buffer(const Vector<uint8_t> &p_array);
	Error load_webp_from_buffer(const Vector<uint8_t> &p_array);
	Error load_tga_from_buffer(const Vector<uint8_t> &p_array);
	Error load_bmp_from_buffer(const Vector<uint8_t> &p_array);
	Error load_ktx_from_buffer(const Vector<uint8_t> &p_array);
	Error load_svg_from_buffer(const Vector<uint8_t> &p_array, float p_scale = 1.0f);
	Error load_svg_from_string(const String &p_svg_str, float p_scale = 1.0f);
	Error save_png(const String &p_path) const;
	Vector<uint8_t> save_png_to_buffer() const;
	Error save_jpg(const String &p_path, float p_quality = 0.75f) const;
	Vector<uint8_t> save_jpg_to_buffer(float p_quality = 0.75f) const;
	Error save_exr(const String &p_path, bool p_grayscale = false) const;
	Vector<uint8_t> save_exr_to_buffer(bool p_grayscale = false) const;
	Error save_webp(const String &p_path, bool p_lossy = false, float p_quality = 0.75f) const;
	Vector<uint8_t> save_webp_to_buffer(bool p_lossy = false, float p_quality = 0.75f) const;
	Error compress(CompressMode p_mode, CompressSource p_source = COMPRESS_SOURCE_GENERIC, ASTCFormat p_astc_format = ASTC_FORMAT_4x4);
	Error compress_from_channels(CompressMode p_mode, UsedChannels p_channels, ASTCFormat p_astc_format = ASTC_FORMAT_4x4);

	// --- Resizing ----------------------------------------------------------------------------
	// Resamples level 0 to the new size in the image's own component type; mipmaps, when the
	// image had them, are rebuilt at the new size.
	void resize(int32_t p_width, int32_t p_height, Interpolation p_interpolation = INTERPOLATE_BILINEAR);
	// Each side up to the next power of two (both to the larger one when square).
	void resize_to_po2(bool p_square = false, Interpolation p_interpolation = INTERPOLATE_BILINEAR);
};
