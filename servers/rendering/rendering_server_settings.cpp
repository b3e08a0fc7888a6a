/*
 * Registers the default value, editor hint and flags of the renderer's project settings. One
 * constant table holds the data, two helpers turn a row into its default Variant and its declared
 * type, and a single loop hands the rows to ProjectSettings in table order. Rows without a hint
 * are passed on as key, value and flags; the others also get a PropertyInfo with type, hint and
 * hint string. The upscaler labels are the exception to the constant data: they are joined at run
 * time, before the loop. ProjectSettings must exist before registration runs.
 */
#include "servers/rendering/rendering_server_settings.h"

// The settings are one table, read top to bottom: the order of the rows is the built-in
// order. A row names how its default is stored, because a few float settings hold an
// integer until the project sets them, and two take the widened value of a 32-bit float;
// both show in what scripts read back, so the table keeps them exact.

#include "core/config/project_settings.h"
#include "core/object/property_info.h"

namespace {

// Each flag is one bit, so a row can combine them: RS_RESTART | RS_BASIC is 1 + 2 = 3, and the
// loop tests each bit separately. A further flag needs the next free bit, 8, and eight bits are
// all that the row's uint8_t can hold.
enum RenderingSettingFlag : uint8_t {
	RS_RESTART = 1, // A change takes effect after a restart.
	RS_BASIC = 2,	// Shown in the basic view.
	RS_NO_DOC = 4,	// The value differs per platform, so documentation leaves it out.
};

// How a row's default is stored.
enum RenderingSettingDefault : uint8_t {
	// A new kind needs a case in both rendering_setting_default and rendering_setting_type;
	// without one, its rows fall through to an empty Variant and the type NIL.
	RS_BOOL,
	RS_INT,
	RS_FLOAT,
	RS_FLOAT_AS_INT,   // Declared float, stored as the integer.
	RS_FLOAT_FROM_F32, // Declared float, the value of the 32-bit float widened.
	RS_STRING,
};

// Where a row's hint string comes from: the row itself, or the upscaler labels, which are
// listed once and joined for the plain key and for the variants that add two more.
enum RenderingSettingHintText : uint8_t {
	// This is the value a row gets when it leaves the last field out, which is why just the three
	// scaling mode rows name a source.
	RS_HINT_TEXT,
	RS_HINT_SCALING,
	RS_HINT_SCALING_APPLE,
};

// Rows are filled by position, so a field inserted in the middle shifts the values after it in the
// whole table; new fields belong at the end with a default, as hint_text has. The pointers refer
// to string literals, which live as long as the program, so nothing here is owned or freed.
struct RenderingSettingRow {
	const char *key;
	RenderingSettingDefault kind;
	// One double serves three types. It holds the table's integers exactly, the largest default
	// being 65536, and a bool is written as 0 or 1. String rows put 0 here and it is not read.
	double number;	   // The default of bool, int and float rows.
	const char *text;  // The default of String rows.
	// The hint also chooses the registration path: with PROPERTY_HINT_NONE the hint string and the
	// declared type are never looked at, and the type of the default is all that is passed on.
	PropertyHint hint; // PROPERTY_HINT_NONE: no property info is registered.
	// Null in rows without a hint, and in rows whose hint_text picks the joined upscaler labels. A
	// row with a hint and RS_HINT_TEXT has to supply the text.
	const char *hint_string;
	uint8_t flags;
	RenderingSettingHintText hint_text = RS_HINT_TEXT;
};

// Short names that keep the table rows readable; they are plain aliases, so the loop can compare a
// row's hint with PROPERTY_HINT_NONE directly.
constexpr PropertyHint NO_HINT = PROPERTY_HINT_NONE;
constexpr PropertyHint RANGE = PROPERTY_HINT_RANGE;
constexpr PropertyHint ENUM = PROPERTY_HINT_ENUM;

// An enum hint separates labels by commas and numbers them from 0, so the stored integer is a
// position in this list. The default 2 shows as "Soft Low (Fast)". Reordering the labels or
// inserting one in front changes what saved numbers mean, and a comma inside a label would split
// it in two. The directional and positional shadow rows share this list.
const char *const SOFT_SHADOW_LABELS = "Hard (Fastest),Soft Very Low (Faster),Soft Low (Fast),Soft Medium (Average),Soft High (Slow),Soft Ultra (Slowest)";
// Shared by the ambient occlusion and indirect light rows, whose default 2 is "Medium (Average)".
const char *const QUALITY_LABELS = "Very Low (Fast),Low (Fast),Medium (Average),High (Slow),Ultra (Custom)";
// The stored number is the position, not the sample count: 3 selects "8× (Slowest)". The × sign is
// not ASCII, so this text has to be read as UTF-8.
const char *const MSAA_LABELS = "Disabled (Fastest),2× (Average),4× (Slow),8× (Slowest)";
// Shared by the decal and light projector filters; their default 3 is "Linear Mipmap (Fast)".
const char *const PROJECTOR_FILTER_LABELS = "Nearest (Fast),Linear (Fast),Nearest Mipmap (Fast),Linear Mipmap (Fast),Nearest Mipmap Anisotropic (Average),Linear Mipmap Anisotropic (Average)";
// Position 0 turns the effect off here, unlike in QUALITY_LABELS, where 0 is the lowest quality.
// The two lists are therefore not interchangeable, although both contain "Medium (Average)" and
// "High (Slow)".
const char *const QUALITY_OFF_TO_HIGH_LABELS = "Disabled (Fastest),Low (Fast),Medium (Average),High (Slow)";

// Columns are key, kind, number, text, hint, hint string, flags and, where needed, the hint
// source. A key with a suffix such as ".mobile" or ".release" stands right after its base key and
// is a full row of its own: it takes no hint or flag from the base, so whatever it needs must be
// written again.
const RenderingSettingRow rendering_setting_rows[] = {
	// Textures and time.
	{ "rendering/textures/vram_compression/import_s3tc_bptc", RS_BOOL, 0, nullptr, NO_HINT, nullptr, RS_RESTART },
	{ "rendering/textures/vram_compression/import_etc2_astc", RS_BOOL, 0, nullptr, NO_HINT, nullptr, RS_RESTART },
	{ "rendering/textures/vram_compression/compress_with_gpu", RS_BOOL, 1, nullptr, NO_HINT, nullptr, 0 },
	{ "rendering/textures/vram_compression/cache_gpu_compressor", RS_BOOL, 1, nullptr, NO_HINT, nullptr, 0 },
	{ "rendering/textures/lossless_compression/force_png", RS_BOOL, 0, nullptr, NO_HINT, nullptr, 0 },
	{ "rendering/textures/webp_compression/compression_method", RS_INT, 2, nullptr, RANGE, "0,6,1", 0 },
	{ "rendering/textures/webp_compression/lossless_compression_factor", RS_FLOAT_AS_INT, 25, nullptr, RANGE, "0,100,1", 0 },
	{ "rendering/limits/time/time_rollover_secs", RS_FLOAT_AS_INT, 3600, nullptr, RANGE, "1,10000,1,or_greater,suffix:s", 0 },

	// Lights and shadows.
	{ "rendering/lights_and_shadows/use_physical_light_units", RS_BOOL, 0, nullptr, NO_HINT, nullptr, RS_RESTART },
	{ "rendering/lights_and_shadows/directional_shadow/size", RS_INT, 4096, nullptr, RANGE, "256,16384", 0 },
	{ "rendering/lights_and_shadows/directional_shadow/size.mobile", RS_INT, 2048, nullptr, NO_HINT, nullptr, 0 },
	{ "rendering/lights_and_shadows/directional_shadow/soft_shadow_filter_quality", RS_INT, 2, nullptr, ENUM, SOFT_SHADOW_LABELS, 0 },
	{ "rendering/lights_and_shadows/directional_shadow/soft_shadow_filter_quality.mobile", RS_INT, 0, nullptr, NO_HINT, nullptr, 0 },
	{ "rendering/lights_and_shadows/directional_shadow/16_bits", RS_BOOL, 1, nullptr, NO_HINT, nullptr, 0 },
	{ "rendering/lights_and_shadows/positional_shadow/soft_shadow_filter_quality", RS_INT, 2, nullptr, ENUM, SOFT_SHADOW_LABELS, 0 },
	{ "rendering/lights_and_shadows/positional_shadow/soft_shadow_filter_quality.mobile", RS_INT, 0, nullptr, NO_HINT, nullptr, 0 },
	{ "rendering/lights_and_shadows/positional_shadow/atlas_16_bits", RS_BOOL, 1, nullptr, NO_HINT, nullptr, 0 },

	// 2D and compatibility-renderer buffers.
	{ "rendering/2d/shadow_atlas/size", RS_INT, 2048, nullptr, RANGE, "128,16384", 0 },
	{ "rendering/2d/batching/item_buffer_size", RS_INT, 16384, nullptr, RANGE, "128,1048576,1", RS_RESTART },
	{ "rendering/2d/batching/uniform_set_cache_size", RS_INT, 4096, nullptr, RANGE, "256,1048576,1", RS_RESTART },
	{ "rendering/gl_compatibility/item_buffer_size", RS_INT, 16384, nullptr, RANGE, "128,1048576,1", RS_RESTART },

	// Shader cache.
	{ "rendering/shader_compiler/shader_cache/enabled", RS_BOOL, 1, nullptr, NO_HINT, nullptr, 0 },
	{ "rendering/shader_compiler/shader_cache/compress", RS_BOOL, 1, nullptr, NO_HINT, nullptr, 0 },
	{ "rendering/shader_compiler/shader_cache/use_zstd_compression", RS_BOOL, 1, nullptr, NO_HINT, nullptr, 0 },
	{ "rendering/shader_compiler/shader_cache/strip_debug", RS_BOOL, 0, nullptr, NO_HINT, nullptr, 0 },
	{ "rendering/shader_compiler/shader_cache/strip_debug.release", RS_BOOL, 1, nullptr, NO_HINT, nullptr, 0 },

	// Reflections.
	{ "rendering/reflections/sky_reflections/roughness_layers", RS_INT, 8, nullptr, RANGE, "1,32,1", RS_RESTART },
	{ "rendering/reflections/sky_reflections/texture_array_reflections", RS_BOOL, 1, nullptr, NO_HINT, nullptr, RS_RESTART },
	{ "rendering/reflections/sky_reflections/texture_array_reflections.mobile", RS_BOOL, 0, nullptr, NO_HINT, nullptr, 0 },
	{ "rendering/reflections/sky_reflections/ggx_samples", RS_INT, 32, nullptr, RANGE, "0,256,1", RS_RESTART },
	{ "rendering/reflections/sky_reflections/ggx_samples.mobile", RS_INT, 16, nullptr, RANGE, "0,128,1", 0 },
	{ "rendering/reflections/sky_reflections/fast_filter_high_quality", RS_BOOL, 0, nullptr, NO_HINT, nullptr, 0 },
	{ "rendering/reflections/reflection_atlas/reflection_size", RS_INT, 256, nullptr, RANGE, "0,4096,1", 0 },
	{ "rendering/reflections/reflection_atlas/reflection_size.mobile", RS_INT, 128, nullptr, RANGE, "0,2048,1", 0 },
	{ "rendering/reflections/reflection_atlas/reflection_count", RS_INT, 64, nullptr, RANGE, "0,256,1", 0 },

	// Global illumination.
	{ "rendering/global_illumination/gi/use_half_resolution", RS_BOOL, 0, nullptr, NO_HINT, nullptr, 0 },
	{ "rendering/global_illumination/voxel_gi/quality", RS_INT, 0, nullptr, ENUM, "Low (4 Cones - Fast),High (6 Cones - Slow)", 0 },

	// Shading overrides and depth pre-pass.
	{ "rendering/shading/overrides/force_vertex_shading", RS_BOOL, 0, nullptr, NO_HINT, nullptr, RS_RESTART },
	{ "rendering/shading/overrides/force_lambert_over_burley", RS_BOOL, 0, nullptr, NO_HINT, nullptr, 0 },
	{ "rendering/shading/overrides/force_lambert_over_burley.mobile", RS_BOOL, 1, nullptr, NO_HINT, nullptr, 0 },
	{ "rendering/driver/depth_prepass/enable", RS_BOOL, 1, nullptr, NO_HINT, nullptr, RS_RESTART },
	{ "rendering/driver/depth_prepass/disable_for_vendors", RS_STRING, 0, "PowerVR,Mali,Adreno,Apple", NO_HINT, nullptr, RS_RESTART },

	// Default texture filters and depth of field.
	{ "rendering/textures/default_filters/use_nearest_mipmap_filter", RS_BOOL, 0, nullptr, NO_HINT, nullptr, RS_RESTART },
	{ "rendering/textures/default_filters/anisotropic_filtering_level", RS_INT, 2, nullptr, ENUM, "Disabled (Fastest),2× (Faster),4× (Fast),8× (Average),16× (Slow)", 0 },
	{ "rendering/camera/depth_of_field/depth_of_field_bokeh_shape", RS_INT, 1, nullptr, ENUM, "Box (Fast),Hexagon (Average),Circle (Slowest)", 0 },
	{ "rendering/camera/depth_of_field/depth_of_field_bokeh_quality", RS_INT, 1, nullptr, ENUM, "Very Low (Fastest),Low (Fast),Medium (Average),High (Slow)", 0 },
	{ "rendering/camera/depth_of_field/depth_of_field_use_jitter", RS_BOOL, 0, nullptr, NO_HINT, nullptr, 0 },

	// Screen-space ambient occlusion and indirect light.
	{ "rendering/environment/ssao/quality", RS_INT, 2, nullptr, ENUM, QUALITY_LABELS, 0 },
	{ "rendering/environment/ssao/half_size", RS_BOOL, 1, nullptr, NO_HINT, nullptr, 0 },
	{ "rendering/environment/ssao/adaptive_target", RS_FLOAT, 0.5, nullptr, RANGE, "0.0,1.0,0.01", 0 },
	{ "rendering/environment/ssao/blur_passes", RS_INT, 2, nullptr, RANGE, "0,6", 0 },
	{ "rendering/environment/ssao/fadeout_from", RS_FLOAT, 50.0, nullptr, RANGE, "0.0,512,0.1,or_greater", 0 },
	{ "rendering/environment/ssao/fadeout_to", RS_FLOAT, 300.0, nullptr, RANGE, "64,65536,0.1,or_greater", 0 },
	{ "rendering/environment/ssil/quality", RS_INT, 2, nullptr, ENUM, QUALITY_LABELS, 0 },
	{ "rendering/environment/ssil/half_size", RS_BOOL, 1, nullptr, NO_HINT, nullptr, 0 },
	{ "rendering/environment/ssil/adaptive_target", RS_FLOAT, 0.5, nullptr, RANGE, "0.0,1.0,0.01", 0 },
	{ "rendering/environment/ssil/blur_passes", RS_INT, 4, nullptr, RANGE, "0,6", 0 },
	{ "rendering/environment/ssil/fadeout_from", RS_FLOAT, 50.0, nullptr, RANGE, "0.0,512,0.1,or_greater", 0 },
	{ "rendering/environment/ssil/fadeout_to", RS_FLOAT, 300.0, nullptr, RANGE, "64,65536,0.1,or_greater", 0 },

	// Viewport, anti-aliasing and 3D scaling.
	{ "rendering/viewport/hdr_2d", RS_BOOL, 0, nullptr, NO_HINT, nullptr, RS_BASIC },
	{ "rendering/anti_aliasing/quality/msaa_2d", RS_INT, 0, nullptr, ENUM, MSAA_LABELS, RS_BASIC },
	{ "rendering/anti_aliasing/quality/msaa_3d", RS_INT, 0, nullptr, ENUM, MSAA_LABELS, RS_BASIC },
	{ "rendering/anti_aliasing/screen_space_roughness_limiter/enabled", RS_BOOL, 1, nullptr, NO_HINT, nullptr, 0 },
	{ "rendering/anti_aliasing/screen_space_roughness_limiter/amount", RS_FLOAT, 0.25, nullptr, RANGE, "0.01,4.0,0.01", 0 },
	{ "rendering/anti_aliasing/screen_space_roughness_limiter/limit", RS_FLOAT, 0.18, nullptr, RANGE, "0.01,1.0,0.01", 0 },
	{ "rendering/scaling_3d/mode", RS_INT, 0, nullptr, ENUM, nullptr, 0, RS_HINT_SCALING },
	{ "rendering/scaling_3d/mode.ios", RS_INT, 0, nullptr, ENUM, nullptr, RS_NO_DOC, RS_HINT_SCALING_APPLE },
	{ "rendering/scaling_3d/mode.macos", RS_INT, 0, nullptr, ENUM, nullptr, RS_NO_DOC, RS_HINT_SCALING_APPLE },
	{ "rendering/scaling_3d/scale", RS_FLOAT, 1.0, nullptr, RANGE, "0.25,2.0,0.01", 0 },
	{ "rendering/scaling_3d/fsr_sharpness", RS_FLOAT_FROM_F32, 0.2, nullptr, RANGE, "0,2,0.1", 0 },
	{ "rendering/textures/default_filters/texture_mipmap_bias", RS_FLOAT_FROM_F32, 0.0, nullptr, RANGE, "-2,2,0.001", 0 },

	// Decals, projectors, occlusion, glow, reflections, subsurface scattering, global shader
	// variables and lightmapping.
	{ "rendering/textures/decals/filter", RS_INT, 3, nullptr, ENUM, PROJECTOR_FILTER_LABELS, 0 },
	{ "rendering/textures/light_projectors/filter", RS_INT, 3, nullptr, ENUM, PROJECTOR_FILTER_LABELS, 0 },
	{ "rendering/occlusion_culling/occlusion_rays_per_thread", RS_INT, 512, nullptr, RANGE, "1,2048,1,or_greater", RS_RESTART },
	{ "rendering/environment/glow/upscale_mode", RS_INT, 1, nullptr, ENUM, "Linear (Fast),Bicubic (Slow)", 0 },
	{ "rendering/environment/glow/upscale_mode.mobile", RS_INT, 0, nullptr, NO_HINT, nullptr, 0 },
	{ "rendering/environment/screen_space_reflection/roughness_quality", RS_INT, 1, nullptr, ENUM, QUALITY_OFF_TO_HIGH_LABELS, 0 },
	{ "rendering/environment/subsurface_scattering/subsurface_scattering_quality", RS_INT, 1, nullptr, ENUM, QUALITY_OFF_TO_HIGH_LABELS, 0 },
	{ "rendering/environment/subsurface_scattering/subsurface_scattering_scale", RS_FLOAT, 0.05, nullptr, RANGE, "0.001,1,0.001", 0 },
	{ "rendering/environment/subsurface_scattering/subsurface_scattering_depth_scale", RS_FLOAT, 0.01, nullptr, RANGE, "0.001,1,0.001", 0 },
	{ "rendering/limits/global_shader_variables/buffer_size", RS_INT, 65536, nullptr, RANGE, "16,1048576,1", 0 },
	{ "rendering/lightmapping/probe_capture/update_speed", RS_FLOAT_AS_INT, 15, nullptr, RANGE, "0.001,256,0.001", 0 },
	{ "rendering/lightmapping/primitive_meshes/texel_size", RS_FLOAT, 0.2, nullptr, RANGE, "0.001,100,0.001", 0 },
	{ "rendering/lightmapping/lightmap_gi/use_bicubic_filter", RS_BOOL, 1, nullptr, NO_HINT, nullptr, 0 },

	// Signed-distance-field GI and volumetric fog.
	{ "rendering/global_illumination/sdfgi/probe_ray_count", RS_INT, 1, nullptr, ENUM, "8 (Fastest),16,32,64,96,128 (Slowest)", 0 },
	{ "rendering/global_illumination/sdfgi/frames_to_converge", RS_INT, 5, nullptr, ENUM, "5 (Less Latency but Lower Quality),10,15,20,25,30 (More Latency but Higher Quality)", 0 },
	{ "rendering/global_illumination/sdfgi/frames_to_update_lights", RS_INT, 2, nullptr, ENUM, "1 (Slower),2,4,8,16 (Faster)", 0 },
	{ "rendering/environment/volumetric_fog/volume_size", RS_INT, 64, nullptr, RANGE, "16,512,1", 0 },
	{ "rendering/environment/volumetric_fog/volume_depth", RS_INT, 64, nullptr, RANGE, "16,512,1", 0 },
	{ "rendering/environment/volumetric_fog/use_filter", RS_INT, 1, nullptr, ENUM, "No (Faster),Yes (Higher Quality)", 0 },

	// Spatial indexer, cluster builder and compatibility-renderer limits.
	{ "rendering/limits/spatial_indexer/update_iterations_per_frame", RS_INT, 10, nullptr, RANGE, "0,1024,1", RS_RESTART },
	{ "rendering/limits/spatial_indexer/threaded_cull_minimum_instances", RS_INT, 1000, nullptr, RANGE, "32,65536,1", RS_RESTART },
	{ "rendering/limits/cluster_builder/max_clustered_elements", RS_FLOAT_AS_INT, 512, nullptr, RANGE, "32,8192,1", 0 },
	{ "rendering/limits/opengl/max_renderable_elements", RS_INT, 65536, nullptr, RANGE, "1024,65536,1", RS_RESTART },
	{ "rendering/limits/opengl/max_renderable_lights", RS_INT, 32, nullptr, RANGE, "2,256,1", RS_RESTART },
	{ "rendering/limits/opengl/max_lights_per_object", RS_INT, 8, nullptr, RANGE, "2,1024,1", RS_RESTART },

	// XR and shader warnings.
	{ "xr/shaders/enabled", RS_BOOL, 0, nullptr, NO_HINT, nullptr, RS_RESTART | RS_BASIC },
	{ "debug/shader_language/warnings/enable", RS_BOOL, 1, nullptr, NO_HINT, nullptr, 0 },
	{ "debug/shader_language/warnings/treat_warnings_as_errors", RS_BOOL, 0, nullptr, NO_HINT, nullptr, 0 },
};

// Adding or removing a row fails to compile until this number is changed too, which catches a row
// lost in an edit or a merge. It checks the count only: one key lost and another entered twice
// still gives 99.
static_assert(std::size(rendering_setting_rows) == 99, "every rendering setting has one row");

// Builds the Variant whose type scripts see until the project overrides the setting, so each case
// must return the exact C++ type and not just an equal number.
Variant rendering_setting_default(const RenderingSettingRow &p_row) {
	switch (p_row.kind) {
		case RS_BOOL:
			// The comparison yields a real bool. Returning the number itself would store 1.0
			// instead of true, and bool rows have no hint, so no declared type would correct that.
			return p_row.number != 0;
		case RS_INT:
		case RS_FLOAT_AS_INT:
			// The conversion drops any fraction, so rows of these two kinds must hold whole
			// numbers. The lossless compression factor comes out as the integer 25, not 25.0,
			// although its declared type is float.
			return int64_t(p_row.number);
		case RS_FLOAT:
			return p_row.number;
		case RS_FLOAT_FROM_F32:
			// The round trip through float is deliberate and must not be simplified away: 0.2
			// becomes about 0.200000003, the 32-bit value widened, while 0.0 stays the same.
			return double(float(p_row.number));
		case RS_STRING:
			// The one String row is plain ASCII, so unlike the hint strings it needs no UTF-8
			// decoding.
			return String(p_row.text);
	}
	// Reached only by a kind that has no case above. The switch has no default label, which lets
	// compilers warn when an enumerator is left out.
	return Variant();
}

// The declared type: a float row stays float even while its value is an integer.
Variant::Type rendering_setting_type(const RenderingSettingRow &p_row) {
	// Must stay in step with rendering_setting_default. The two differ on purpose for
	// RS_FLOAT_AS_INT alone: there the value is an integer and the declared type is float, so the
	// editor range may still have fractional steps, as "0.001,256,0.001" does for the probe update
	// speed.
	switch (p_row.kind) {
		case RS_BOOL:
			return Variant::BOOL;
		case RS_INT:
			return Variant::INT;
		case RS_FLOAT:
		case RS_FLOAT_AS_INT:
		case RS_FLOAT_FROM_F32:
			return Variant::FLOAT;
		case RS_STRING:
			return Variant::STRING;
	}
	return Variant::NIL;
}

} // namespace

// Makes one pass over the table and keeps no state of its own.
void register_rendering_server_settings() {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	// Without the singleton this reports the error and returns before the first row, so either the
	// whole table is processed or none of it.
	ERR_FAIL_NULL_MSG(settings, "The rendering settings need the project settings.");

	// The order fixes the stored numbers: 0 is bilinear, 1 is FSR 1.0 and 2 is FSR 2.2.
	Vector<String> scaling_labels = { "Bilinear (Fastest)", "FSR 1.0 (Fast)", "FSR 2.2 (Slow)" };
	// Has to be joined before the MetalFX labels are appended, or the plain key would offer them
	// as well.
	const String scaling_hint = String(",").join(scaling_labels);
	// Appended at the end, so 0 to 2 mean the same under the plain, ".ios" and ".macos" keys, and
	// the two additions become 3 and 4.
	scaling_labels.push_back("MetalFX (Spatial)");
	scaling_labels.push_back("MetalFX (Temporal)");
	const String scaling_apple_hint = String(",").join(scaling_labels);

	for (const RenderingSettingRow &row : rendering_setting_rows) {
		const Variant value = rendering_setting_default(row);
		// The masked bit turns into true when it is not zero, whatever its position: RS_NO_DOC
		// gives 4, which is stored as true.
		const bool restart = row.flags & RS_RESTART;
		const bool no_doc = row.flags & RS_NO_DOC;
		const bool basic = row.flags & RS_BASIC;
		if (row.hint == PROPERTY_HINT_NONE) {
			// The three flags are neighbouring bools, so swapping two of them would still compile.
			// For the hdr_2d row they are false, false, true.
			settings->global_def(row.key, value, restart, no_doc, basic);
			continue;
		}
		String hint_string;
		switch (row.hint_text) {
			case RS_HINT_TEXT:
				// Decodes the bytes as UTF-8 so that "2×" in the anti-aliasing and anisotropy
				// labels keeps its sign as one character.
				hint_string = String::utf8(row.hint_string);
				break;
			case RS_HINT_SCALING:
				hint_string = scaling_hint;
				break;
			case RS_HINT_SCALING_APPLE:
				hint_string = scaling_apple_hint;
				break;
		}
		// The type comes from the row's kind and not from the value, since taking it from the
		// value would turn the RS_FLOAT_AS_INT settings into integer properties.
		const PropertyInfo info(rendering_setting_type(row), row.key, row.hint, hint_string, PROPERTY_USAGE_DEFAULT);
		settings->global_def_with_info(info, value, restart, no_doc, basic);
	}
}
