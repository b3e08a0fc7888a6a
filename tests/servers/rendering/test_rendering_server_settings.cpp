/*
 * These tests run the registration of the rendering settings against a project settings store and
 * check what it leaves there. A test that needs a store creates one first, registers the settings
 * into it, then reads values back by key and their descriptions from the property list. Between
 * them they cover defaults, editor hints and flags, listing order, values set before registration,
 * and registration with no store at all. The small helpers turn engine strings and lists into
 * standard ones for comparison.
 */
#include "servers/rendering/rendering_server_settings.h"

#include "tests/core/config/project_settings_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Goes through UTF-8 so that hint strings with characters such as "×" compare byte for byte with
// the literals in the table. The bytes are copied into the result before the temporary buffer goes
// away.
std::string rss_text(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

// Keeps the order in which the store lists its properties; the order test depends on that.
std::vector<PropertyInfo> rss_listed(const ProjectSettings *p_settings) {
	List<PropertyInfo> list;
	p_settings->get_property_list(&list);
	std::vector<PropertyInfo> listed;
	for (const PropertyInfo &info : list) {
		listed.push_back(info);
	}
	return listed;
}

// Returns a copy of the first entry with that name. A missing name is recorded as a non-fatal
// failure and yields a default PropertyInfo, so the loop over the rows goes on and the remaining
// rows are still checked.
PropertyInfo rss_find(const std::vector<PropertyInfo> &p_listed, const char *p_name) {
	for (const PropertyInfo &info : p_listed) {
		if (info.name == p_name) {
			return info;
		}
	}
	ADD_FAILURE() << "not listed: " << p_name;
	return PropertyInfo();
}

constexpr uint32_t RSS_RESTART = PROPERTY_USAGE_RESTART_IF_CHANGED;
constexpr uint32_t RSS_BASIC = PROPERTY_USAGE_EDITOR_BASIC_SETTING;

} // namespace

TEST(RenderingServerSettings, DefinesEachSettingWithItsDefaultHintAndFlags) {
	// The store has to exist before the registration, which otherwise only reports an error.
	WithProjectSettings settings;
	register_rendering_server_settings();
	const std::vector<PropertyInfo> listed = rss_listed(settings.get());

	// One row of each kind the settings come in: plain and restart flags, ranges with and
	// without steps and suffixes, enumerations, platform variants, strings, basic settings,
	// and the floats that hold an integer or a widened 32-bit value.
	const struct {
		const char *key;
		// Value and declared type are separate columns because they can differ:
		// lossless_compression_factor holds the integer 25 but is declared FLOAT.
		Variant value;
		Variant::Type declared;
		PropertyHint hint;
		const char *hint_string;
		// The whole flag set, compared for equality, so an extra flag fails a row just as a
		// missing one does.
		uint32_t usage;
	} rows[] = {
		{ "rendering/textures/vram_compression/import_s3tc_bptc", false, Variant::BOOL, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | RSS_RESTART },
		{ "rendering/textures/vram_compression/compress_with_gpu", true, Variant::BOOL, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT },
		{ "rendering/textures/webp_compression/lossless_compression_factor", int64_t(25), Variant::FLOAT, PROPERTY_HINT_RANGE, "0,100,1", PROPERTY_USAGE_DEFAULT },
		{ "rendering/limits/time/time_rollover_secs", int64_t(3600), Variant::FLOAT, PROPERTY_HINT_RANGE, "1,10000,1,or_greater,suffix:s", PROPERTY_USAGE_DEFAULT },
		{ "rendering/lights_and_shadows/directional_shadow/size", int64_t(4096), Variant::INT, PROPERTY_HINT_RANGE, "256,16384", PROPERTY_USAGE_DEFAULT },
		// A variant without a description of its own is shown as its base is.
		{ "rendering/lights_and_shadows/directional_shadow/size.mobile", int64_t(2048), Variant::INT, PROPERTY_HINT_RANGE, "256,16384", PROPERTY_USAGE_DEFAULT },
		{ "rendering/lights_and_shadows/positional_shadow/soft_shadow_filter_quality", int64_t(2), Variant::INT, PROPERTY_HINT_ENUM,
				"Hard (Fastest),Soft Very Low (Faster),Soft Low (Fast),Soft Medium (Average),Soft High (Slow),Soft Ultra (Slowest)", PROPERTY_USAGE_DEFAULT },
		{ "rendering/2d/batching/item_buffer_size", int64_t(16384), Variant::INT, PROPERTY_HINT_RANGE, "128,1048576,1", PROPERTY_USAGE_DEFAULT | RSS_RESTART },
		{ "rendering/shader_compiler/shader_cache/strip_debug.release", true, Variant::BOOL, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT },
		{ "rendering/reflections/sky_reflections/ggx_samples.mobile", int64_t(16), Variant::INT, PROPERTY_HINT_RANGE, "0,128,1", PROPERTY_USAGE_DEFAULT },
		{ "rendering/driver/depth_prepass/disable_for_vendors", "PowerVR,Mali,Adreno,Apple", Variant::STRING, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | RSS_RESTART },
		{ "rendering/textures/default_filters/anisotropic_filtering_level", int64_t(2), Variant::INT, PROPERTY_HINT_ENUM,
				"Disabled (Fastest),2× (Faster),4× (Fast),8× (Average),16× (Slow)", PROPERTY_USAGE_DEFAULT },
		{ "rendering/environment/ssao/fadeout_to", 300.0, Variant::FLOAT, PROPERTY_HINT_RANGE, "64,65536,0.1,or_greater", PROPERTY_USAGE_DEFAULT },
		{ "rendering/anti_aliasing/quality/msaa_3d", int64_t(0), Variant::INT, PROPERTY_HINT_ENUM, "Disabled (Fastest),2× (Average),4× (Slow),8× (Slowest)", PROPERTY_USAGE_DEFAULT | RSS_BASIC },
		{ "rendering/viewport/hdr_2d", false, Variant::BOOL, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | RSS_BASIC },
		{ "rendering/scaling_3d/mode", int64_t(0), Variant::INT, PROPERTY_HINT_ENUM, "Bilinear (Fastest),FSR 1.0 (Fast),FSR 2.2 (Slow)", PROPERTY_USAGE_DEFAULT },
		{ "rendering/scaling_3d/mode.ios", int64_t(0), Variant::INT, PROPERTY_HINT_ENUM,
				"Bilinear (Fastest),FSR 1.0 (Fast),FSR 2.2 (Slow),MetalFX (Spatial),MetalFX (Temporal)", PROPERTY_USAGE_DEFAULT },
		{ "rendering/scaling_3d/mode.macos", int64_t(0), Variant::INT, PROPERTY_HINT_ENUM,
				"Bilinear (Fastest),FSR 1.0 (Fast),FSR 2.2 (Slow),MetalFX (Spatial),MetalFX (Temporal)", PROPERTY_USAGE_DEFAULT },
		{ "rendering/scaling_3d/fsr_sharpness", 0.20000000298023224, Variant::FLOAT, PROPERTY_HINT_RANGE, "0,2,0.1", PROPERTY_USAGE_DEFAULT },
		{ "rendering/textures/default_filters/texture_mipmap_bias", 0.0, Variant::FLOAT, PROPERTY_HINT_RANGE, "-2,2,0.001", PROPERTY_USAGE_DEFAULT },
		{ "rendering/lightmapping/probe_capture/update_speed", int64_t(15), Variant::FLOAT, PROPERTY_HINT_RANGE, "0.001,256,0.001", PROPERTY_USAGE_DEFAULT },
		{ "rendering/limits/cluster_builder/max_clustered_elements", int64_t(512), Variant::FLOAT, PROPERTY_HINT_RANGE, "32,8192,1", PROPERTY_USAGE_DEFAULT },
		{ "xr/shaders/enabled", false, Variant::BOOL, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | RSS_RESTART | RSS_BASIC },
		{ "debug/shader_language/warnings/treat_warnings_as_errors", false, Variant::BOOL, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT },
	};
	for (const auto &row : rows) {
		// All rows share the same checks, so the key is added to each failure message to tell
		// which row failed.
		SCOPED_TRACE(row.key);
		const Variant value = settings->get_setting_with_override(row.key);
		EXPECT_EQ(value.get_type(), row.value.get_type()); // 25 stays an integer, 0.2 a double.
		EXPECT_EQ(value, row.value);
		const PropertyInfo info = rss_find(listed, row.key);
		EXPECT_EQ(info.type, row.declared);
		EXPECT_EQ(info.hint, row.hint);
		EXPECT_EQ(rss_text(info.hint_string), row.hint_string);
		EXPECT_EQ(info.usage, row.usage);
	}
	// The default is the 32-bit 0.2 widened to a double, 0.20000000298023224, which is not the
	// double 0.2. This fails if the default is ever defined from a double literal instead.
	EXPECT_NE(double(settings->get_setting_with_override("rendering/scaling_3d/fsr_sharpness")), 0.2);
}

TEST(RenderingServerSettings, Defines99SettingsInTheirOwnBuiltInOrder) {
	WithProjectSettings settings;
	// Names the store lists by itself, taken before registration, so that the difference
	// afterwards is just what the registration added.
	std::set<std::string> before;
	for (const PropertyInfo &info : rss_listed(settings.get())) {
		before.insert(rss_text(info.name));
	}
	register_rendering_server_settings();

	std::vector<std::string> added;
	for (const PropertyInfo &info : rss_listed(settings.get())) {
		if (before.count(rss_text(info.name)) == 0) {
			added.push_back(rss_text(info.name));
		}
	}
	// Fatal on a mismatch, which also keeps front() and back() below from reading an empty vector.
	ASSERT_EQ(added.size(), 99u);
	// The list is sorted by built-in order: the rows come out as they were defined, each
	// after the one before and none sharing an order.
	EXPECT_EQ(added.front(), "rendering/textures/vram_compression/import_s3tc_bptc");
	EXPECT_EQ(added.back(), "debug/shader_language/warnings/treat_warnings_as_errors");
	// Starts at the second name, since each is compared with its predecessor. With 99 names and
	// steps of exactly one, the last order is the first plus 98.
	for (size_t i = 1; i < added.size(); i++) {
		EXPECT_EQ(settings->get_order(added[i].c_str()), settings->get_order(added[i - 1].c_str()) + 1) << added[i];
	}
	// Orders only rise along the list, so checking the last one bounds them all.
	EXPECT_LT(settings->get_order(added.back().c_str()), ProjectSettings::FIRST_CUSTOM_ORDER);
}

TEST(RenderingServerSettings, AValueTheProjectSetIsKeptAndTheDefaultBecomesItsRevert) {
	WithProjectSettings settings;
	// Set before registration, and different from the default of 2, so an overwritten value would
	// show.
	settings->set("rendering/environment/ssao/quality", 4);
	settings->set("rendering/scaling_3d/fsr_sharpness", 1.5);
	register_rendering_server_settings();
	register_rendering_server_settings(); // Again, as a second registration would: no change.

	EXPECT_EQ(int64_t(settings->get_setting_with_override("rendering/environment/ssao/quality")), 4);
	EXPECT_EQ(double(settings->get_setting_with_override("rendering/scaling_3d/fsr_sharpness")), 1.5);
	// The revert value is the registered default 2, not the 4 set above.
	EXPECT_EQ(settings->property_get_revert("rendering/environment/ssao/quality"), Variant(int64_t(2)));
	EXPECT_EQ(settings->property_get_revert("rendering/scaling_3d/fsr_sharpness"), Variant(double(0.2f)));
	// A setting the project did not touch still gets its own default.
	EXPECT_EQ(int64_t(settings->get_setting_with_override("rendering/environment/ssil/blur_passes")), 4);
}

TEST(RenderingServerSettings, WithoutASettingsStoreReportsAndDefinesNothing) {
	// Makes sure no store is left over from another test; with one present the registration would
	// succeed and the error path would not be reached.
	ASSERT_EQ(ProjectSettings::get_singleton(), nullptr);
	// Must be in place before the call, or the report would not be captured.
	ErrorCapture errors;
	register_rendering_server_settings();
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().message, "The rendering settings need the project settings.");
}
