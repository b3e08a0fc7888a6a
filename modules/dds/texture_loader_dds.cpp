// The ".dds" loader. The header decides the texture's kind and its pixel format (FourCC,
// DXGI format of the DX10 header, or bit counts and masks, in that order); every size is
// then checked before anything is allocated: the picture against Image's limits, the
// mipmap count against the full chain Image stores, and the bytes of all layers against
// what the file holds, so a header cannot claim more memory than its file backs and a
// short file is refused rather than padded. Layers are read one after another into one
// reused buffer, widened in place where the stored layout needs it, and become Images.
//
// The texture classes belong to the scene layer above this module's dependencies, so the
// result is made through the class database by class name and script methods
// ("set_image", "create_from_images", "create"); a missing class is reported, not assumed.

#include "modules/dds/texture_loader_dds.h"

#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "core/os/error_macros.h"
#include "core/variant/array.h"
#include "core/variant/vformat.h"

#include "modules/dds/dds_format.h"

using namespace dds_internal;

namespace {

constexpr uint32_t DDS_MAGIC = 0x20534444; // "DDS "
constexpr uint32_t DDS_HEADER_SIZE = 124;
constexpr uint64_t DDS_DATA_START = 128;
constexpr uint64_t DDS_DX10_DATA_START = 148;

constexpr uint32_t DDSD_MIPMAPCOUNT = 0x20000;
constexpr uint32_t DDSD_LINEARSIZE = 0x80000;
constexpr uint32_t DDSCAPS2_CUBEMAP = 0x200;
constexpr uint32_t DDSCAPS2_VOLUME = 0x200000;
constexpr uint32_t DDS_DIMENSION_TEXTURE3D = 4;

// More levels than any image within the limits has.
constexpr uint32_t DDS_MAX_MIPMAPS = 32;

// Bytes of one level: whole blocks for block formats, pixels otherwise.
uint64_t dds_level_size(const DDSFormatInfo &p_info, uint64_t p_width, uint64_t p_height, uint64_t p_pixel_bytes) {
	if (p_info.compressed) {
		return MAX(uint64_t(1), (p_width + 3) / 4) * MAX(uint64_t(1), (p_height + 3) / 4) * p_info.block_size;
	}
	return p_width * p_height * p_pixel_bytes;
}

// The stored bytes of one layer with p_mipmaps levels, each halved from the last (rounded
// down, not below 1).
uint64_t dds_layer_size(const DDSFormatInfo &p_info, uint32_t p_width, uint32_t p_height, uint32_t p_mipmaps, uint64_t p_pixel_bytes) {
	uint64_t size = 0;
	uint64_t w = p_width;
	uint64_t h = p_height;
	for (uint32_t i = 0; i < p_mipmaps; i++) {
		size += dds_level_size(p_info, w, h, p_pixel_bytes);
		w = MAX(uint64_t(1), w >> 1);
		h = MAX(uint64_t(1), h >> 1);
	}
	return size;
}

// A texture resource of p_class, made through its script interface: instantiated, then
// p_method called with p_args. Null (reported) when the class is missing or the call
// fails or answers an error.
Ref<Resource> dds_make_texture(const StringName &p_class, const StringName &p_method, const Vector<Variant> &p_args, const String &p_path) {
	ERR_FAIL_COND_V_MSG(!ClassDB::can_instantiate(p_class), Ref<Resource>(),
			vformat("Cannot make the %s of DDS texture '%s': the class is not available.", p_class, p_path));
	Ref<Resource> texture = Object::cast_to<Resource>(ClassDB::instantiate(p_class));
	ERR_FAIL_COND_V_MSG(texture.is_null(), Ref<Resource>(), vformat("Cannot make the %s of DDS texture '%s'.", p_class, p_path));
	// At most the six arguments of a volume's "create".
	const Variant *args[6] = {};
	ERR_FAIL_COND_V(p_args.size() > 6, Ref<Resource>());
	for (int64_t i = 0; i < p_args.size(); i++) {
		args[i] = &p_args[i];
	}
	Callable::CallError call_error;
	const Variant result = texture->callp(p_method, args, int32_t(p_args.size()), call_error);
	const bool failed = call_error.error != Callable::CallError::CALL_OK || (result.get_type() == Variant::INT && int64_t(result) != OK);
	ERR_FAIL_COND_V_MSG(failed, Ref<Resource>(), vformat("Cannot fill the %s of DDS texture '%s'.", p_class, p_path));
	return texture;
}

} // namespace

// Reads one layer with all its levels from the file's position into p_buffer and makes
// it an Image; null (reported) when the header's linear size contradicts the layout.
static Ref<Image> _dds_load_layer(const Ref<FileAccess> &p_file, DDSFormat p_format, uint32_t p_width, uint32_t p_height, uint32_t p_mipmaps, uint32_t p_pitch, uint32_t p_flags, Vector<uint8_t> &r_buffer) {
	const DDSFormatInfo &info = dds_format_info(p_format);
	uint64_t stored_size = 0;
	uint64_t buffer_size = 0;
	if (info.compressed) {
		if (p_width % info.divisor != 0) {
			WARN_PRINT(vformat("%s: DDS width '%d' is not divisible by %d. This is not allowed as per the DDS specification, attempting to load anyway.", p_file->get_path(), p_width, info.divisor));
		}
		if (p_height % info.divisor != 0) {
			WARN_PRINT(vformat("%s: DDS height '%d' is not divisible by %d. This is not allowed as per the DDS specification, attempting to load anyway.", p_file->get_path(), p_height, info.divisor));
		}
		const uint64_t size = dds_level_size(info, p_width, p_height, 0);
		if (p_flags & DDSD_LINEARSIZE) {
			ERR_FAIL_COND_V_MSG(size != p_pitch, Ref<Resource>(), "DDS header flags specify that a linear size of the top-level image is present, but the specified size does not match the expected value.");
		} else {
			ERR_FAIL_COND_V_MSG(p_pitch != 0, Ref<Resource>(), "DDS header flags specify that no linear size will given for the top-level image, but a non-zero linear size value is present in the header.");
		}
		stored_size = dds_layer_size(info, p_width, p_height, p_mipmaps, 0);
		buffer_size = stored_size;
	} else {
		stored_size = dds_layer_size(info, p_width, p_height, p_mipmaps, info.block_size);
		int32_t numerator = 1;
		int32_t denominator = 1;
		dds_expansion(p_format, numerator, denominator);
		buffer_size = stored_size * uint64_t(numerator) / uint64_t(denominator);
	}

	const Error err = r_buffer.resize(int64_t(buffer_size));
	ERR_FAIL_COND_V(err != OK, Ref<Image>());
	uint8_t *wb = r_buffer.ptrw();
	// The caller checked that the file holds every layer; a file that shrank meanwhile is
	// refused all the same.
	ERR_FAIL_COND_V_MSG(p_file->get_buffer(wb, stored_size) != stored_size, Ref<Image>(), vformat("DDS texture '%s' ends inside its texture data.", p_file->get_path()));
	if (!info.compressed) {
		dds_convert_stored_pixels(p_format, wb, int64_t(stored_size));
	}
	Ref<Image> image = Image::create_from_data(int32_t(p_width), int32_t(p_height), p_mipmaps > 1, info.format, r_buffer);
	return image->is_empty() ? Ref<Image>() : image;
}

Error ResourceFormatDDS::load_layers(const Ref<FileAccess> &p_file, const String &p_path, Layers &r_layers) {
	r_layers.images.clear();
	const Ref<FileAccess> &f = p_file;
	ERR_FAIL_COND_V(f.is_null(), ERR_INVALID_PARAMETER);
	const uint64_t file_length = f->get_length();

	// The header's first 19 words: magic to the end of the reserved block.
	const uint32_t magic = f->get_32();
	const uint32_t hsize = f->get_32();
	const uint32_t flags = f->get_32();
	const uint32_t height = f->get_32();
	const uint32_t width = f->get_32();
	const uint32_t pitch = f->get_32();
	const uint32_t depth = f->get_32();
	uint32_t mipmaps = f->get_32();
	for (int32_t i = 0; i < 11; i++) {
		f->get_32();
	}
	// A file too short for its header would read as zeros; it is no DDS file.
	if (magic != DDS_MAGIC || hsize != DDS_HEADER_SIZE || file_length < DDS_DATA_START) {
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("Invalid or unsupported DDS texture file '%s'.", p_path));
	}

	// The remaining 13 words: the pixel format and the caps.
	f->get_32(); // Pixel format size.
	const uint32_t format_flags = f->get_32();
	const uint32_t format_fourcc = f->get_32();
	const uint32_t format_rgb_bits = f->get_32();
	const uint32_t format_red_mask = f->get_32();
	const uint32_t format_green_mask = f->get_32();
	const uint32_t format_blue_mask = f->get_32();
	const uint32_t format_alpha_mask = f->get_32();
	f->get_32(); // Caps 1.
	const uint32_t caps_2 = f->get_32();
	f->get_32(); // Caps 3.
	f->get_32(); // Caps 4.
	f->get_32(); // Reserved.
	if (f->get_position() < DDS_DATA_START) {
		f->seek(DDS_DATA_START);
	}

	TextureKind kind = KIND_2D;
	uint64_t layer_count = 1;
	bool is_array = false;
	if (caps_2 & DDSCAPS2_CUBEMAP) {
		kind = KIND_CUBE;
		layer_count = 6;
	} else if (caps_2 & DDSCAPS2_VOLUME) {
		kind = KIND_3D;
		layer_count = depth;
	}

	DDSFormat dds_format = DDS_MAX;
	bool gray_fallback = false;
	if (format_flags & DDPF_FOURCC) {
		bool is_dx10 = false;
		dds_format = dds_format_from_fourcc(format_fourcc, is_dx10);
		if (is_dx10) {
			if (file_length < DDS_DX10_DATA_START) {
				ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("Invalid or unsupported DDS texture file '%s'.", p_path));
			}
			const uint32_t dxgi_format = f->get_32();
			const uint32_t dimension = f->get_32();
			f->get_32(); // Misc flag.
			const uint32_t array_size = f->get_32();
			f->get_32(); // Misc flags 2.
			if (dimension == DDS_DIMENSION_TEXTURE3D) {
				kind = KIND_3D;
				layer_count = depth;
			}
			if (array_size > 1) {
				layer_count *= array_size;
				is_array = true;
			}
			dds_format = dds_format_from_dxgi(dxgi_format);
			gray_fallback = dds_format == DDS_MAX;
		} else if (dds_format == DDS_MAX) {
			ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("Unrecognized or unsupported FourCC in DDS '%s'.", p_path));
		}
	} else if (format_flags & DDPF_RGB) {
		dds_format = dds_format_from_masks(format_flags, format_rgb_bits, format_red_mask, format_green_mask, format_blue_mask, format_alpha_mask);
	} else if ((format_flags & DDPF_ALPHA) && format_rgb_bits == 8 && format_alpha_mask == 0xff) {
		dds_format = DDS_LUMINANCE;
	} else {
		gray_fallback = true;
	}
	if (gray_fallback) {
		dds_format = dds_format_gray_fallback(format_flags, format_rgb_bits, format_red_mask, format_alpha_mask);
	}
	if (dds_format == DDS_MAX) {
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("Unrecognized or unsupported color layout in DDS '%s'.", p_path));
	}
	const DDSFormatInfo &info = dds_format_info(dds_format);

	if (flags & DDSD_MIPMAPCOUNT) {
		// A count of 0 still means the top level.
		mipmaps = MAX(mipmaps, 1u);
	} else {
		mipmaps = 1;
	}

	// Every size is settled before anything is allocated.
	const bool fits = width > 0 && height > 0 && width <= uint32_t(Image::MAX_WIDTH) && height <= uint32_t(Image::MAX_HEIGHT) && uint64_t(width) * height <= uint64_t(Image::MAX_PIXELS);
	ERR_FAIL_COND_V_MSG(!fits, ERR_FILE_CORRUPT, vformat("DDS texture '%s' is %dx%d pixels, a size no image can have.", p_path, width, height));
	ERR_FAIL_COND_V_MSG(layer_count == 0, ERR_FILE_CORRUPT, vformat("DDS texture '%s' holds no layers (its depth is 0).", p_path));
	ERR_FAIL_COND_V_MSG(kind == KIND_3D && mipmaps > 1, ERR_UNAVAILABLE, vformat("Mipmapped DDS volume textures are not supported: '%s'.", p_path));
	const int32_t full_chain = Image::get_mipmap_levels_for_size(int32_t(width), int32_t(height)) + 1;
	if (mipmaps > 1) {
		// Image keeps mipmaps only as the whole chain down to 1x1.
		const int64_t image_pixel_bytes = info.compressed ? 0 : Image::get_format_pixel_bytes(info.format);
		const bool whole_chain = mipmaps <= DDS_MAX_MIPMAPS && int64_t(dds_layer_size(info, width, height, mipmaps, uint64_t(image_pixel_bytes))) == Image::get_data_size_for(int32_t(width), int32_t(height), info.format, true);
		ERR_FAIL_COND_V_MSG(!whole_chain, ERR_FILE_CORRUPT,
				vformat("DDS texture '%s' has %d mipmap levels; mipmaps are read only as the whole chain down to 1x1 (%d levels).", p_path, mipmaps, full_chain));
	}
	const uint64_t layer_size = dds_layer_size(info, width, height, mipmaps, info.compressed ? 0 : info.block_size);
	const uint64_t available = file_length - MIN(file_length, f->get_position());
	ERR_FAIL_COND_V_MSG(layer_count > available / layer_size, ERR_FILE_CORRUPT,
			vformat("DDS texture '%s' is too short: its %d layers need %d bytes of texture data, and the file holds %d.", p_path, layer_count, uint64_t(layer_count * layer_size), available));

	Vector<Ref<Image>> images;
	Error err = images.resize(int64_t(layer_count));
	ERR_FAIL_COND_V(err != OK, err);
	Vector<uint8_t> buffer;
	for (uint64_t i = 0; i < layer_count; i++) {
		const Ref<Image> image = _dds_load_layer(f, dds_format, width, height, mipmaps, pitch, flags, buffer);
		// A layer that cannot be an image makes the whole texture unusable.
		if (image.is_null()) {
			return ERR_FILE_CORRUPT;
		}
		images.set(int64_t(i), image);
	}

	r_layers.kind = kind;
	r_layers.is_array = is_array;
	r_layers.width = width;
	r_layers.height = height;
	r_layers.mipmaps = mipmaps;
	r_layers.images = images;
	return OK;
}

Ref<Resource> ResourceFormatDDS::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, std::atomic<float> *r_progress, CacheMode p_cache_mode) {
	(void)p_original_path;
	(void)p_use_sub_threads;
	(void)r_progress;
	(void)p_cache_mode;
	const Ref<FileAccess> f = _open_for_load(p_path, r_error);
	if (f.is_null()) {
		return Ref<Resource>();
	}

	Layers layers;
	if (load_layers(f, p_path, layers) != OK) {
		return Ref<Resource>();
	}
	const int64_t layer_count = layers.images.size();
	Array images;
	for (int64_t i = 0; i < layer_count; i++) {
		images.push_back(layers.images[i].ptr());
	}

	Ref<Resource> texture;
	switch (layers.kind) {
		case KIND_2D:
			if (layers.is_array) {
				texture = dds_make_texture("Texture2DArray", "create_from_images", { images }, p_path);
			} else {
				texture = dds_make_texture("ImageTexture", "set_image", { layers.images[0].ptr() }, p_path);
			}
			break;
		case KIND_CUBE:
			ERR_FAIL_COND_V(layer_count % 6 != 0, Ref<Resource>());
			texture = dds_make_texture(layers.is_array ? "CubemapArray" : "Cubemap", "create_from_images", { images }, p_path);
			break;
		case KIND_3D: {
			// An array of volumes is one volume whose depth is the sum of theirs.
			const Vector<Variant> args = { int64_t(layers.images[0]->get_format()), int64_t(layers.width), int64_t(layers.height), layer_count, layers.mipmaps > 1, images };
			texture = dds_make_texture("ImageTexture3D", "create", args, p_path);
		} break;
	}
	if (texture.is_null()) {
		return Ref<Resource>();
	}
	if (r_error) {
		*r_error = OK;
	}
	return texture;
}

void ResourceFormatDDS::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("dds");
}

bool ResourceFormatDDS::handles_type(const String &p_type) const {
	return ClassDB::is_parent_class(p_type, "Texture");
}

String ResourceFormatDDS::get_resource_type(const String &p_path) const {
	if (p_path.get_extension().to_lower() == "dds") {
		return "Texture";
	}
	return "";
}
