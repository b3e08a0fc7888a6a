// The ".ktx"/".ktx2" loader over the container reader of ktx_container: the container is
// read and checked, the texture refused unless it is a single 2D one, its format mapped
// through the two tables below, and then each level's size compared with what Image
// stores for that format before anything is allocated. A top level of another size
// (padded rows) is refused; the first later level that differs ends the chain and the
// image keeps its top level only. Kept levels are read (and inflated) straight into the
// image's buffer.
//
// Image stores mipmaps only as the whole chain down to 1x1, so a file whose levels stop
// earlier is refused with its own message instead of giving an empty image.

#include "modules/ktx/texture_loader_ktx.h"

#include "core/io/file_access_memory.h"
#include "core/object/class_db.h"
#include "core/os/error_macros.h"
#include "core/variant/vformat.h"

#include "modules/ktx/ktx_container.h"

using namespace ktx_internal;

namespace {

struct KTXFormatRow {
	uint32_t code;
	Image::Format format;
	bool srgb;
};

// OpenGL internal formats of KTX 1.
constexpr KTXFormatRow ktx1_formats[] = {
	{ 0x1909, Image::FORMAT_L8, false },		 // LUMINANCE
	{ 0x190a, Image::FORMAT_LA8, false },		 // LUMINANCE_ALPHA
	{ 0x8051, Image::FORMAT_RGB8, false },		 // RGB8
	{ 0x8056, Image::FORMAT_RGBA4444, false },	 // RGBA4
	{ 0x8058, Image::FORMAT_RGBA8, false },		 // RGBA8
	{ 0x8229, Image::FORMAT_R8, false },		 // R8
	{ 0x822b, Image::FORMAT_RG8, false },		 // RG8
	{ 0x822d, Image::FORMAT_RH, false },		 // R16F
	{ 0x822e, Image::FORMAT_RF, false },		 // R32F
	{ 0x822f, Image::FORMAT_RGH, false },		 // RG16F
	{ 0x8230, Image::FORMAT_RGF, false },		 // RG32F
	{ 0x8232, Image::FORMAT_R8, false },		 // R8UI
	{ 0x83f0, Image::FORMAT_DXT1, false },		 // COMPRESSED_RGB_S3TC_DXT1
	{ 0x83f1, Image::FORMAT_DXT1, false },		 // COMPRESSED_RGBA_S3TC_DXT1
	{ 0x83f2, Image::FORMAT_DXT3, false },		 // COMPRESSED_RGBA_S3TC_DXT3
	{ 0x83f3, Image::FORMAT_DXT5, false },		 // COMPRESSED_RGBA_S3TC_DXT5
	{ 0x8814, Image::FORMAT_RGBAF, false },		 // RGBA32F
	{ 0x8815, Image::FORMAT_RGBF, false },		 // RGB32F
	{ 0x881a, Image::FORMAT_RGBAH, false },		 // RGBA16F
	{ 0x881b, Image::FORMAT_RGBH, false },		 // RGB16F
	{ 0x8c3d, Image::FORMAT_RGBE9995, false },	 // RGB9_E5
	{ 0x8c41, Image::FORMAT_RGB8, true },		 // SRGB8
	{ 0x8c43, Image::FORMAT_RGBA8, true },		 // SRGB8_ALPHA8
	{ 0x8d62, Image::FORMAT_RGB565, false },	 // RGB565
	{ 0x8d64, Image::FORMAT_ETC, false },		 // ETC1_RGB8
	{ 0x8dbb, Image::FORMAT_RGTC_R, false },	 // COMPRESSED_RED_RGTC1
	{ 0x8dbd, Image::FORMAT_RGTC_RG, false },	 // COMPRESSED_RG_RGTC2
	{ 0x8e8c, Image::FORMAT_BPTC_RGBA, false },	 // COMPRESSED_RGBA_BPTC_UNORM
	{ 0x8e8f, Image::FORMAT_BPTC_RGBFU, false }, // COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT
	{ 0x9270, Image::FORMAT_ETC2_R11, false },	 // COMPRESSED_R11_EAC
	{ 0x9272, Image::FORMAT_ETC2_RG11, false },	 // COMPRESSED_RG11_EAC
	{ 0x9274, Image::FORMAT_ETC2_RGB8, false },	 // COMPRESSED_RGB8_ETC2
	{ 0x9278, Image::FORMAT_ETC2_RGBA8, false }, // COMPRESSED_RGBA8_ETC2_EAC
	// Plain ASTC becomes the HDR formats and the sRGB forms the LDR ones, unconverted.
	{ 0x93b0, Image::FORMAT_ASTC_4x4_HDR, false }, // COMPRESSED_RGBA_ASTC_4x4
	{ 0x93b7, Image::FORMAT_ASTC_8x8_HDR, false }, // COMPRESSED_RGBA_ASTC_8x8
	{ 0x93d0, Image::FORMAT_ASTC_4x4, false },	   // COMPRESSED_SRGB8_ALPHA8_ASTC_4x4
	{ 0x93d7, Image::FORMAT_ASTC_8x8, false },	   // COMPRESSED_SRGB8_ALPHA8_ASTC_8x8
};

// Vulkan formats of KTX 2. One- and two-channel normalised bytes become the luminance
// formats, their unsigned-integer forms the red ones.
constexpr KTXFormatRow ktx2_formats[] = {
	{ 2, Image::FORMAT_RGBA4444, false },		// R4G4B4A4_UNORM_PACK16
	{ 4, Image::FORMAT_RGB565, false },			// R5G6B5_UNORM_PACK16
	{ 9, Image::FORMAT_L8, false },				// R8_UNORM
	{ 13, Image::FORMAT_R8, false },			// R8_UINT
	{ 16, Image::FORMAT_LA8, false },			// R8G8_UNORM
	{ 20, Image::FORMAT_RG8, false },			// R8G8_UINT
	{ 27, Image::FORMAT_RGB8, false },			// R8G8B8_UINT
	{ 29, Image::FORMAT_RGB8, true },			// R8G8B8_SRGB
	{ 37, Image::FORMAT_RGBA8, false },			// R8G8B8A8_UNORM
	{ 41, Image::FORMAT_RGBA8, false },			// R8G8B8A8_UINT
	{ 43, Image::FORMAT_RGBA8, true },			// R8G8B8A8_SRGB
	{ 76, Image::FORMAT_RH, false },			// R16_SFLOAT
	{ 83, Image::FORMAT_RGH, false },			// R16G16_SFLOAT
	{ 90, Image::FORMAT_RGBH, false },			// R16G16B16_SFLOAT
	{ 97, Image::FORMAT_RGBAH, false },			// R16G16B16A16_SFLOAT
	{ 100, Image::FORMAT_RF, false },			// R32_SFLOAT
	{ 103, Image::FORMAT_RGF, false },			// R32G32_SFLOAT
	{ 106, Image::FORMAT_RGBF, false },			// R32G32B32_SFLOAT
	{ 109, Image::FORMAT_RGBAF, false },		// R32G32B32A32_SFLOAT
	{ 123, Image::FORMAT_RGBE9995, false },		// E5B9G9R9_UFLOAT_PACK32
	{ 131, Image::FORMAT_DXT1, false },			// BC1_RGB_UNORM_BLOCK
	{ 133, Image::FORMAT_DXT1, false },			// BC1_RGBA_UNORM_BLOCK
	{ 135, Image::FORMAT_DXT3, false },			// BC2_UNORM_BLOCK
	{ 137, Image::FORMAT_DXT5, false },			// BC3_UNORM_BLOCK
	{ 139, Image::FORMAT_RGTC_R, false },		// BC4_UNORM_BLOCK
	{ 141, Image::FORMAT_RGTC_RG, false },		// BC5_UNORM_BLOCK
	{ 143, Image::FORMAT_BPTC_RGBFU, false },	// BC6H_UFLOAT_BLOCK
	{ 144, Image::FORMAT_BPTC_RGBF, false },	// BC6H_SFLOAT_BLOCK
	{ 145, Image::FORMAT_BPTC_RGBA, false },	// BC7_UNORM_BLOCK
	{ 147, Image::FORMAT_ETC2_RGB8, false },	// ETC2_R8G8B8_UNORM_BLOCK
	{ 151, Image::FORMAT_ETC2_RGBA8, false },	// ETC2_R8G8B8A8_UNORM_BLOCK
	{ 153, Image::FORMAT_ETC2_R11, false },		// EAC_R11_UNORM_BLOCK
	{ 155, Image::FORMAT_ETC2_RG11, false },	// EAC_R11G11_UNORM_BLOCK
	{ 157, Image::FORMAT_ASTC_4x4_HDR, false }, // ASTC_4x4_UNORM_BLOCK
	{ 158, Image::FORMAT_ASTC_4x4, false },		// ASTC_4x4_SRGB_BLOCK
	{ 171, Image::FORMAT_ASTC_8x8_HDR, false }, // ASTC_8x8_UNORM_BLOCK
	{ 172, Image::FORMAT_ASTC_8x8, false },		// ASTC_8x8_SRGB_BLOCK
};

template <size_t N>
const KTXFormatRow *ktx_find_format(const KTXFormatRow (&p_rows)[N], uint32_t p_code) {
	for (const KTXFormatRow &row : p_rows) {
		if (row.code == p_code) {
			return &row;
		}
	}
	return nullptr;
}

} // namespace

Ref<Image> ResourceFormatKTX::load_from_file_access(const Ref<FileAccess> &p_file, Error *r_error) {
	ERR_FAIL_COND_V(p_file.is_null(), Ref<Image>());
	const uint64_t start = p_file->get_position();
	KTXContainer ktx;
	if (ktx_read_container(p_file, start, ktx) != OK) {
		ERR_FAIL_V_MSG(Ref<Resource>(), "Invalid or unsupported KTX texture file.");
	}

	if (ktx.dimensions != 2) {
		ERR_FAIL_V_MSG(Ref<Resource>(), "Unsupported non-2D KTX texture file.");
	}
	if (ktx.faces != 1) {
		ERR_FAIL_V_MSG(Ref<Resource>(), "Unsupported cube map KTX texture file.");
	}
	if (ktx.is_array) {
		ERR_FAIL_V_MSG(Ref<Resource>(), "Unsupported array KTX texture file.");
	}

	const KTXFormatRow *row = nullptr;
	if (ktx.version == 1) {
		row = ktx_find_format(ktx1_formats, ktx.gl_internal_format);
		if (row == nullptr) {
			ERR_FAIL_V_MSG(Ref<Resource>(), vformat("Unsupported format %d of KTX1 texture file.", ktx.gl_internal_format));
		}
	} else if (ktx.version == 2) {
		if (ktx.vk_format == 0) {
			if (ktx.needs_transcoding()) {
				ERR_FAIL_V_MSG(Ref<Resource>(), "Unsupported Basis Universal KTX2 texture file: the engine does not transcode Basis Universal data.");
			}
			ERR_FAIL_V_MSG(Ref<Resource>(), "Invalid VK_FORMAT_UNDEFINED of KTX2 texture file.");
		}
		row = ktx_find_format(ktx2_formats, ktx.vk_format);
		if (row == nullptr) {
			ERR_FAIL_V_MSG(Ref<Resource>(), vformat("Unsupported format %d of KTX2 texture file.", ktx.vk_format));
		}
	} else {
		ERR_FAIL_V_MSG(Ref<Resource>(), "Unsupported version KTX texture file.");
	}
	const Image::Format format = row->format;

	// Image's limits come before any size arithmetic on the sides.
	const bool fits = ktx.width <= uint32_t(Image::MAX_WIDTH) && ktx.height <= uint32_t(Image::MAX_HEIGHT) && uint64_t(ktx.width) * ktx.height <= uint64_t(Image::MAX_PIXELS);
	if (!fits) {
		ERR_FAIL_V_MSG(Ref<Resource>(), vformat("Unsupported size %dx%d of KTX texture file: larger than an image can hold.", ktx.width, ktx.height));
	}
	const int32_t width = int32_t(ktx.width);
	const int32_t height = int32_t(ktx.height);

	// The levels whose sizes are what Image stores, from the top; the first that is not
	// ends the chain.
	uint32_t kept = 0;
	int64_t total = 0;
	for (uint32_t i = 0; i < ktx.level_count; i++) {
		const int64_t expected = Image::get_data_size_for(MAX(1, width >> i), MAX(1, height >> i), format, false);
		if (int64_t(ktx.levels[i].size) != expected) {
			break;
		}
		total += expected;
		kept++;
	}
	if (kept == 0) {
		ERR_FAIL_V_MSG(Ref<Resource>(), "Unsupported padded KTX texture file.");
	}
	const bool mipmaps = kept > 1;
	if (mipmaps && total != Image::get_data_size_for(width, height, format, true)) {
		ERR_FAIL_V_MSG(Ref<Resource>(), vformat("Unsupported KTX texture file with %d mipmap levels: mipmaps are read only as the whole chain down to 1x1 (%d levels).", kept, Image::get_mipmap_levels_for_size(width, height) + 1));
	}

	Vector<uint8_t> data;
	if (data.resize(total) != OK) {
		ERR_FAIL_V_MSG(Ref<Resource>(), "Invalid KTX texture file.");
	}
	uint8_t *w = data.ptrw();
	int64_t offset = 0;
	for (uint32_t i = 0; i < kept; i++) {
		if (ktx_read_level(p_file, start, ktx, i, w + offset) != OK) {
			ERR_FAIL_V_MSG(Ref<Resource>(), "Invalid KTX texture file.");
		}
		offset += int64_t(ktx.levels[i].size);
	}

	Ref<Image> image = Image::create_from_data(width, height, mipmaps, format, data);
	ERR_FAIL_COND_V(image->is_empty(), Ref<Image>());
	if (row->srgb) {
		image->srgb_to_linear();
	}
	if (r_error) {
		*r_error = OK;
	}
	return image;
}

Ref<Resource> ResourceFormatKTX::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, std::atomic<float> *r_progress, CacheMode p_cache_mode) {
	(void)p_original_path;
	(void)p_use_sub_threads;
	(void)r_progress;
	(void)p_cache_mode;
	const Ref<FileAccess> f = _open_for_load(p_path, r_error);
	if (f.is_null()) {
		return Ref<Resource>();
	}

	// The error out-value becomes OK only once the texture exists.
	Error image_error = ERR_FILE_CORRUPT;
	const Ref<Image> image = load_from_file_access(f, &image_error);
	if (image.is_null()) {
		return Ref<Resource>();
	}

	// ImageTexture is a scene class: made through the class database by name.
	const StringName texture_class = "ImageTexture";
	ERR_FAIL_COND_V_MSG(!ClassDB::can_instantiate(texture_class), Ref<Resource>(),
			"Cannot make the ImageTexture of KTX texture file '" + p_path + "': the class is not available.");
	Ref<Resource> texture = Object::cast_to<Resource>(ClassDB::instantiate(texture_class));
	ERR_FAIL_COND_V(texture.is_null(), Ref<Resource>());
	const Variant argument = image.ptr();
	const Variant *arguments[1] = { &argument };
	Callable::CallError call_error;
	texture->callp("set_image", arguments, 1, call_error);
	ERR_FAIL_COND_V_MSG(call_error.error != Callable::CallError::CALL_OK, Ref<Resource>(),
			"Cannot fill the ImageTexture of KTX texture file '" + p_path + "'.");
	if (r_error) {
		*r_error = image_error;
	}
	return texture;
}

void ResourceFormatKTX::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("ktx");
	p_extensions->push_back("ktx2");
}

bool ResourceFormatKTX::handles_type(const String &p_type) const {
	return ClassDB::is_parent_class(p_type, "Texture2D");
}

String ResourceFormatKTX::get_resource_type(const String &p_path) const {
	const String extension = p_path.get_extension().to_lower();
	if (extension == "ktx" || extension == "ktx2") {
		return "ImageTexture";
	}
	return "";
}

Ref<Image> _ktx_mem_loader_func(const uint8_t *p_buffer, int32_t p_size) {
	Ref<FileAccessMemory> f;
	f.instantiate();
	f->open_custom(p_buffer, p_size < 0 ? 0 : uint64_t(p_size));
	Error err = ERR_FILE_CORRUPT;
	const Ref<Image> img = ResourceFormatKTX::load_from_file_access(f, &err);
	ERR_FAIL_COND_V(err, Ref<Image>());
	return img;
}

ResourceFormatKTX::ResourceFormatKTX() {
	Image::_ktx_mem_loader_func = _ktx_mem_loader_func;
}
