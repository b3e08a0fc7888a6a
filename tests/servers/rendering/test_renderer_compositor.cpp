// The compositor base: one live compositor at a time, which a refused second one cannot
// unseat, and the XR flag decided from the command line's mode over the project setting.

#include "servers/rendering/dummy/rasterizer_dummy.h"
#include "servers/rendering/renderer_compositor.h"
#include "tests/core/config/project_settings_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

// The tests build dummy compositors and read back the singleton pointer and the XR flag. The mode
// is static, so it is set before a compositor is constructed and put back to default afterwards,
// and each compositor must be destroyed before the next can become the singleton.
TEST(RendererCompositor, ASecondCompositorIsRefusedAndLeavesTheFirst) {
	RasterizerDummy *first = memnew(RasterizerDummy);
	EXPECT_EQ(RendererCompositor::get_singleton(), first);
	{
		ErrorCapture errors;
		RasterizerDummy *second = memnew(RasterizerDummy);
		// Stops the test here if nothing was reported, since the next lines index the first
		// report.
		ASSERT_GE(errors.count(), 1u);
		EXPECT_EQ(errors.reports()[0].error, "Condition \"singleton != nullptr\" is true.");
		EXPECT_EQ(errors.reports()[0].message, "A RendererCompositor singleton already exists.");
		EXPECT_EQ(RendererCompositor::get_singleton(), first);
		memdelete(second);
	}
	EXPECT_EQ(RendererCompositor::get_singleton(), first); // Deleting the refused one changes nothing.
	memdelete(first);
	EXPECT_EQ(RendererCompositor::get_singleton(), nullptr);
}

TEST(RendererCompositor, XrFollowsTheCommandLineOverTheSetting) {
	struct Case {
		RendererCompositor::XRMode mode;
		bool setting;
		bool expected;
	};
	// The last two rows set the setting against the mode, so OFF with true must give false and ON
	// with false must give true.
	const Case cases[] = {
		{ RendererCompositor::XR_MODE_DEFAULT, false, false },
		{ RendererCompositor::XR_MODE_DEFAULT, true, true },
		{ RendererCompositor::XR_MODE_OFF, true, false },
		{ RendererCompositor::XR_MODE_ON, false, true },
	};
	WithProjectSettings settings;
	for (const Case &c : cases) {
		settings->set("xr/shaders/enabled", c.setting);
		RendererCompositor::set_xr_mode(c.mode);
		// Destroyed at the end of each pass; if it lived on, the next one would be refused and the
		// ON row would read false.
		RasterizerDummy compositor;
		EXPECT_EQ(compositor.is_xr_enabled(), c.expected) << "mode " << int(c.mode) << ", setting " << c.setting;
	}
	RendererCompositor::set_xr_mode(RendererCompositor::XR_MODE_DEFAULT);
}

TEST(RendererCompositor, ARefusedCompositorIsNeverXrEnabled) {
	RendererCompositor::set_xr_mode(RendererCompositor::XR_MODE_ON);
	RasterizerDummy first;
	// Declared before the second compositor so that it captures the refusal its constructor
	// reports.
	ErrorCapture errors;
	RasterizerDummy second;
	EXPECT_TRUE(first.is_xr_enabled());
	EXPECT_FALSE(second.is_xr_enabled());
	RendererCompositor::set_xr_mode(RendererCompositor::XR_MODE_DEFAULT);
}
