// The choice of rendering method and driver from the command line.

#include "main/main_rendering_settings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks how check_rendering_selection completes and validates a method and driver pair, then pins
// the ends of the ANGLE device table. The print callback appends to this one shared string, so
// each case clears it before its call and then compares the whole printed text.
std::string rendering_printed;
void rendering_print(const String &p_text) {
	rendering_printed += p_text.utf8().get_data();
}

// "vulkan" stands in both lists, yet the expected "Valid options" text names it once, so the lists
// are merged without duplicates.
Vector<Vector<String>> rendering_display_drivers() {
	Vector<Vector<String>> drivers;
	drivers.push_back(Vector<String>({ "vulkan", "opengl3", "opengl3_angle" }));
	drivers.push_back(Vector<String>({ "dummy", "vulkan" }));
	return drivers;
}

} // namespace

TEST(RenderingSelection, CompletesAndChecksTheCommandLine) {
	// An empty method is filled in from the driver: "opengl3" gives "gl_compatibility", while
	// "vulkan" and "dummy" give "forward_plus". The filled-in value stays even when the pair is
	// then refused, as with "dummy". An unknown driver leaves the method empty, and names are
	// case-sensitive.
	const struct {
		const char *method;
		const char *driver;
		Error error;
		const char *method_after;
		const char *message;
	} cases[] = {
		{ "", "", OK, "", "" },
		{ "", "opengl3", OK, "gl_compatibility", "" },
		{ "", "vulkan", OK, "forward_plus", "" },
		{ "", "dummy", ERR_INVALID_PARAMETER, "forward_plus",
				"Invalid renderer/driver combination 'forward_plus' and 'dummy', aborting. forward_plus only supports the following drivers 'vulkan', .\n" },
		{ "gl_compatibility", "", OK, "gl_compatibility", "" },
		{ "mobile", "opengl3", ERR_INVALID_PARAMETER, "mobile",
				"Invalid renderer/driver combination 'mobile' and 'opengl3', aborting. mobile only supports the following drivers 'vulkan', .\n" },
		{ "gl_compatibility", "vulkan", ERR_INVALID_PARAMETER, "gl_compatibility",
				"Invalid renderer/driver combination 'gl_compatibility' and 'vulkan', aborting. gl_compatibility only supports the following drivers 'opengl3', 'opengl3_angle', 'opengl3_es', .\n" },
		{ "Forward_Plus", "", ERR_INVALID_PARAMETER, "Forward_Plus",
				"Unknown rendering method 'Forward_Plus', aborting.\nValid options are 'forward_plus', 'mobile' and 'gl_compatibility'.\n" },
		{ "", "Vulkan", ERR_INVALID_PARAMETER, "",
				"Unknown rendering driver 'Vulkan', aborting.\nValid options are 'vulkan', 'opengl3', 'opengl3_angle' and 'dummy'.\n" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.method) + " / " + c.driver);
		rendering_printed.clear();
		// The selection is written back into these arguments, so each case needs its own String
		// copies to inspect afterwards.
		String method = c.method;
		String driver = c.driver;
		EXPECT_EQ(check_rendering_selection(method, driver, rendering_display_drivers(), rendering_print), c.error);
		EXPECT_EQ(method, c.method_after);
		EXPECT_EQ(driver, c.driver);
		EXPECT_EQ(rendering_printed, c.message);
	}
}

TEST(RenderingSelection, KnowsTheAdaptersThatNeedTheTranslationLayer) {
	// Fatal on mismatch, because the last-entry checks below index with this count minus one, here
	// 136.
	ASSERT_EQ(ANGLE_FORCED_DEVICE_COUNT, 137);
	EXPECT_STREQ(ANGLE_FORCED_DEVICES[0].vendor, "ATI");
	EXPECT_STREQ(ANGLE_FORCED_DEVICES[0].name, "Radeon 9");
	EXPECT_STREQ(ANGLE_FORCED_DEVICES[ANGLE_FORCED_DEVICE_COUNT - 1].vendor, "0x8086");
	EXPECT_STREQ(ANGLE_FORCED_DEVICES[ANGLE_FORCED_DEVICE_COUNT - 1].name, "0x193D");
}
