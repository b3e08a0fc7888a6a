// Image's script interface: the methods in the order scripts and the documentation list
// them, the stored "data" property, the two size limits and the seven enums. `create` is the
// older name of `create_empty` and binds the same operation.

#include "core/io/image.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/variant/variant.h"

// Registers Image with ClassDB so that scripts can call its methods and use its constants. The
// casts stand at file scope ahead of _bind_methods, whose binding templates have to convert these
// enum types to and from Variant. _bind_methods then registers the methods with their default
// arguments, the property that goes through two of those methods, and finally the constants, which
// image_bind_enum registers one table at a time. Script names are plain strings, so the compiler
// can't notice when one no longer matches its method or enumerator.
VARIANT_ENUM_CAST(Image::Format)
VARIANT_ENUM_CAST(Image::Interpolation)
VARIANT_ENUM_CAST(Image::AlphaMode)
VARIANT_ENUM_CAST(Image::CompressMode)
VARIANT_ENUM_CAST(Image::UsedChannels)
VARIANT_ENUM_CAST(Image::CompressSource)
VARIANT_ENUM_CAST(Image::ASTCFormat)
VARIANT_ENUM_CAST(ClockDirection)

namespace {

// Binds the constants of one enum, named from the table, under the enum's bound name.
struct ImageBindConstant {
	// The exact name that scripts see. It is written by hand beside the value, and a mismatched
	// pair would still compile.
	const char *name;
	// Enumerators of the different enums convert to this type without a cast, so one table type
	// serves them all.
	int64_t value;
};

// The list's backing array lives only until the calling statement ends, so entries are used during
// the call and the list itself must not be kept.
void image_bind_enum(const StringName &p_class, const StringName &p_enum, std::initializer_list<ImageBindConstant> p_constants) {
	for (const ImageBindConstant &constant : p_constants) {
		ClassDB::bind_integer_constant(p_class, p_enum, constant.name, constant.value);
	}
}

} // namespace

void Image::_bind_methods() {
	// Needed by the static methods, the property and the constants. The instance methods pass a
	// member pointer, whose type already names the class.
	const StringName cls = get_class_static();
	ClassDB::bind_method("get_width", &Image::get_width);
	ClassDB::bind_method("get_height", &Image::get_height);
	ClassDB::bind_method("get_size", &Image::get_size);
	ClassDB::bind_method("has_mipmaps", &Image::has_mipmaps);
	ClassDB::bind_method("get_format", &Image::get_format);
	ClassDB::bind_method("get_data", &Image::get_data);
	ClassDB::bind_method("get_data_size", &Image::get_data_size);
	ClassDB::bind_method("convert", &Image::convert);
	ClassDB::bind_method("get_mipmap_count", &Image::get_mipmap_count);
	ClassDB::bind_method("get_mipmap_offset", &Image::get_mipmap_offset);
	// Defaults belong to the last parameters, so these two fill the final two in order. Adding a
	// parameter to a bound method means checking that its defaults still line up. The cast passes
	// the enum default as a plain integer.
	ClassDB::bind_method("resize_to_po2", &Image::resize_to_po2, false, int64_t(INTERPOLATE_BILINEAR));
	ClassDB::bind_method("resize", &Image::resize, int64_t(INTERPOLATE_BILINEAR));
	ClassDB::bind_method("shrink_x2", &Image::shrink_x2);
	ClassDB::bind_method("crop", &Image::crop);
	ClassDB::bind_method("flip_x", &Image::flip_x);
	ClassDB::bind_method("flip_y", &Image::flip_y);
	ClassDB::bind_method("generate_mipmaps", &Image::generate_mipmaps, false);
	ClassDB::bind_method("clear_mipmaps", &Image::clear_mipmaps);
	// Both names take the same function pointer, so a changed signature reaches the two together.
	ClassDB::bind_static_method(cls, "create", &Image::create_empty);
	ClassDB::bind_static_method(cls, "create_empty", &Image::create_empty);
	ClassDB::bind_static_method(cls, "create_from_data", &Image::create_from_data);
	ClassDB::bind_method("set_data", &Image::set_data);
	ClassDB::bind_method("is_empty", &Image::is_empty);
	// Replaces the contents of an existing image and returns an Error, while load_from_file below
	// is static and returns a new image, or a null reference on failure.
	ClassDB::bind_method("load", &Image::load);
	ClassDB::bind_static_method(cls, "load_from_file", &Image::load_from_file);
	ClassDB::bind_method("save_png", &Image::save_png);
	// The buffer variants of the save methods have no error code to return. A missing codec shows
	// up in scripts as an empty array.
	ClassDB::bind_method("save_png_to_buffer", &Image::save_png_to_buffer);
	ClassDB::bind_method("save_jpg", &Image::save_jpg, 0.75);
	ClassDB::bind_method("save_jpg_to_buffer", &Image::save_jpg_to_buffer, 0.75);
	ClassDB::bind_method("save_exr", &Image::save_exr, false);
	ClassDB::bind_method("save_exr_to_buffer", &Image::save_exr_to_buffer, false);
	// Lossless unless the script asks otherwise. The quality default matters to the range check
	// only once lossy is true.
	ClassDB::bind_method("save_webp", &Image::save_webp, false, 0.75f);
	ClassDB::bind_method("save_webp_to_buffer", &Image::save_webp_to_buffer, false, 0.75f);
	ClassDB::bind_method("detect_alpha", &Image::detect_alpha);
	ClassDB::bind_method("is_invisible", &Image::is_invisible);
	// The result can be handed to compress_from_channels. A script that calls compress instead
	// gets both steps in one call.
	ClassDB::bind_method("detect_used_channels", &Image::detect_used_channels, int64_t(COMPRESS_SOURCE_GENERIC));
	// Only the mode is required: the defaults fill the source and the ASTC block format.
	ClassDB::bind_method("compress", &Image::compress, int64_t(COMPRESS_SOURCE_GENERIC), int64_t(ASTC_FORMAT_4x4));
	// The single default covers the block format, so scripts have to pass the channels themselves.
	ClassDB::bind_method("compress_from_channels", &Image::compress_from_channels, int64_t(ASTC_FORMAT_4x4));
	ClassDB::bind_method("decompress", &Image::decompress);
	ClassDB::bind_method("is_compressed", &Image::is_compressed);
	ClassDB::bind_method("rotate_90", &Image::rotate_90);
	ClassDB::bind_method("rotate_180", &Image::rotate_180);
	ClassDB::bind_method("fix_alpha_edges", &Image::fix_alpha_edges);
	ClassDB::bind_method("premultiply_alpha", &Image::premultiply_alpha);
	ClassDB::bind_method("srgb_to_linear", &Image::srgb_to_linear);
	ClassDB::bind_method("linear_to_srgb", &Image::linear_to_srgb);
	ClassDB::bind_method("normal_map_to_xy", &Image::normal_map_to_xy);
	ClassDB::bind_method("rgbe_to_srgb", &Image::rgbe_to_srgb);
	ClassDB::bind_method("bump_map_to_normal_map", &Image::bump_map_to_normal_map, 1.0f);
	// No default is given, so scripts must state whether they want the luma metric.
	ClassDB::bind_method("compute_image_metrics", &Image::compute_image_metrics);
	ClassDB::bind_method("blit_rect", &Image::blit_rect);
	ClassDB::bind_method("blit_rect_mask", &Image::blit_rect_mask);
	ClassDB::bind_method("blend_rect", &Image::blend_rect);
	ClassDB::bind_method("blend_rect_mask", &Image::blend_rect_mask);
	ClassDB::bind_method("fill", &Image::fill);
	ClassDB::bind_method("fill_rect", &Image::fill_rect);
	ClassDB::bind_method("get_used_rect", &Image::get_used_rect);
	ClassDB::bind_method("get_region", &Image::get_region);
	// The script name differs from the C++ one, so a search for copy_from doesn't lead to the
	// method.
	ClassDB::bind_method("copy_from", &Image::copy_internals_from);
	// This pair backs the property registered below, which refers to both by name. Renaming either
	// one means changing that line too.
	ClassDB::bind_method("_set_data", &Image::_set_data);
	ClassDB::bind_method("_get_data", &Image::_get_data);
	ClassDB::bind_method("get_pixelv", &Image::get_pixelv);
	ClassDB::bind_method("get_pixel", &Image::get_pixel);
	ClassDB::bind_method("set_pixelv", &Image::set_pixelv);
	ClassDB::bind_method("set_pixel", &Image::set_pixel);
	ClassDB::bind_method("adjust_bcs", &Image::adjust_bcs);
	ClassDB::bind_method("load_png_from_buffer", &Image::load_png_from_buffer);
	ClassDB::bind_method("load_jpg_from_buffer", &Image::load_jpg_from_buffer);
	ClassDB::bind_method("load_webp_from_buffer", &Image::load_webp_from_buffer);
	ClassDB::bind_method("load_tga_from_buffer", &Image::load_tga_from_buffer);
	ClassDB::bind_method("load_bmp_from_buffer", &Image::load_bmp_from_buffer);
	ClassDB::bind_method("load_ktx_from_buffer", &Image::load_ktx_from_buffer);
	// The SVG loaders take a scale, which the other buffer loaders lack; 1.0 is used when a script
	// leaves it out.
	ClassDB::bind_method("load_svg_from_buffer", &Image::load_svg_from_buffer, 1.0f);
	ClassDB::bind_method("load_svg_from_string", &Image::load_svg_from_string, 1.0f);

	// Storage is the only usage flag given. Saved images refer to their contents by this property
	// name, so changing it affects existing files.
	ClassDB::add_property(cls, PropertyInfo(Variant::DICTIONARY, "data", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE), "_set_data", "_get_data");

	// The two limits are registered without an enum name, so they stand as plain constants of the
	// class.
	ClassDB::bind_integer_constant(cls, StringName(), "MAX_WIDTH", MAX_WIDTH);
	ClassDB::bind_integer_constant(cls, StringName(), "MAX_HEIGHT", MAX_HEIGHT);

	// The enum's name is taken from its type through BindType instead of being repeated as text. A
	// new format needs its own entry here, since nothing derives the table from the enum.
	image_bind_enum(cls, BindType<Format>::get_info().class_name,
			{ { "FORMAT_L8", FORMAT_L8 }, { "FORMAT_LA8", FORMAT_LA8 }, { "FORMAT_R8", FORMAT_R8 }, { "FORMAT_RG8", FORMAT_RG8 },
					{ "FORMAT_RGB8", FORMAT_RGB8 }, { "FORMAT_RGBA8", FORMAT_RGBA8 }, { "FORMAT_RGBA4444", FORMAT_RGBA4444 },
					{ "FORMAT_RGB565", FORMAT_RGB565 }, { "FORMAT_RF", FORMAT_RF }, { "FORMAT_RGF", FORMAT_RGF }, { "FORMAT_RGBF", FORMAT_RGBF },
					{ "FORMAT_RGBAF", FORMAT_RGBAF }, { "FORMAT_RH", FORMAT_RH }, { "FORMAT_RGH", FORMAT_RGH }, { "FORMAT_RGBH", FORMAT_RGBH },
					{ "FORMAT_RGBAH", FORMAT_RGBAH }, { "FORMAT_RGBE9995", FORMAT_RGBE9995 }, { "FORMAT_DXT1", FORMAT_DXT1 },
					{ "FORMAT_DXT3", FORMAT_DXT3 }, { "FORMAT_DXT5", FORMAT_DXT5 }, { "FORMAT_RGTC_R", FORMAT_RGTC_R },
					{ "FORMAT_RGTC_RG", FORMAT_RGTC_RG }, { "FORMAT_BPTC_RGBA", FORMAT_BPTC_RGBA }, { "FORMAT_BPTC_RGBF", FORMAT_BPTC_RGBF },
					{ "FORMAT_BPTC_RGBFU", FORMAT_BPTC_RGBFU }, { "FORMAT_ETC", FORMAT_ETC }, { "FORMAT_ETC2_R11", FORMAT_ETC2_R11 },
					{ "FORMAT_ETC2_R11S", FORMAT_ETC2_R11S }, { "FORMAT_ETC2_RG11", FORMAT_ETC2_RG11 }, { "FORMAT_ETC2_RG11S", FORMAT_ETC2_RG11S },
					{ "FORMAT_ETC2_RGB8", FORMAT_ETC2_RGB8 }, { "FORMAT_ETC2_RGBA8", FORMAT_ETC2_RGBA8 },
					{ "FORMAT_ETC2_RGB8A1", FORMAT_ETC2_RGB8A1 }, { "FORMAT_ETC2_RA_AS_RG", FORMAT_ETC2_RA_AS_RG },
					{ "FORMAT_DXT5_RA_AS_RG", FORMAT_DXT5_RA_AS_RG }, { "FORMAT_ASTC_4x4", FORMAT_ASTC_4x4 },
					{ "FORMAT_ASTC_4x4_HDR", FORMAT_ASTC_4x4_HDR }, { "FORMAT_ASTC_8x8", FORMAT_ASTC_8x8 },
					{ "FORMAT_ASTC_8x8_HDR", FORMAT_ASTC_8x8_HDR }, { "FORMAT_MAX", FORMAT_MAX } });
	image_bind_enum(cls, BindType<Interpolation>::get_info().class_name,
			{ { "INTERPOLATE_NEAREST", INTERPOLATE_NEAREST }, { "INTERPOLATE_BILINEAR", INTERPOLATE_BILINEAR },
					{ "INTERPOLATE_CUBIC", INTERPOLATE_CUBIC }, { "INTERPOLATE_TRILINEAR", INTERPOLATE_TRILINEAR },
					{ "INTERPOLATE_LANCZOS", INTERPOLATE_LANCZOS } });
	// These are the possible answers of detect_alpha.
	image_bind_enum(cls, BindType<AlphaMode>::get_info().class_name,
			{ { "ALPHA_NONE", ALPHA_NONE }, { "ALPHA_BIT", ALPHA_BIT }, { "ALPHA_BLEND", ALPHA_BLEND } });
	// COMPRESS_MAX is visible to scripts but is a bound, not a mode: compress rejects it with
	// ERR_INVALID_PARAMETER.
	image_bind_enum(cls, BindType<CompressMode>::get_info().class_name,
			{ { "COMPRESS_S3TC", COMPRESS_S3TC }, { "COMPRESS_ETC", COMPRESS_ETC }, { "COMPRESS_ETC2", COMPRESS_ETC2 },
					{ "COMPRESS_BPTC", COMPRESS_BPTC }, { "COMPRESS_ASTC", COMPRESS_ASTC }, { "COMPRESS_MAX", COMPRESS_MAX } });
	image_bind_enum(cls, BindType<UsedChannels>::get_info().class_name,
			{ { "USED_CHANNELS_L", USED_CHANNELS_L }, { "USED_CHANNELS_LA", USED_CHANNELS_LA }, { "USED_CHANNELS_R", USED_CHANNELS_R },
					{ "USED_CHANNELS_RG", USED_CHANNELS_RG }, { "USED_CHANNELS_RGB", USED_CHANNELS_RGB },
					{ "USED_CHANNELS_RGBA", USED_CHANNELS_RGBA } });
	// COMPRESS_SOURCE_MAX, the bound that compress checks against, is not in this table.
	image_bind_enum(cls, BindType<CompressSource>::get_info().class_name,
			{ { "COMPRESS_SOURCE_GENERIC", COMPRESS_SOURCE_GENERIC }, { "COMPRESS_SOURCE_SRGB", COMPRESS_SOURCE_SRGB },
					{ "COMPRESS_SOURCE_NORMAL", COMPRESS_SOURCE_NORMAL } });
	// Only the COMPRESS_ASTC mode reads this choice. The other modes accept the argument and
	// ignore it.
	image_bind_enum(cls, BindType<ASTCFormat>::get_info().class_name,
			{ { "ASTC_FORMAT_4x4", ASTC_FORMAT_4x4 }, { "ASTC_FORMAT_8x8", ASTC_FORMAT_8x8 } });
}
