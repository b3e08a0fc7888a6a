/*
 * Checks the wording of system facts: the Windows version name, the device model, the graphics
 * preference and the driver query. Each function gets the raw values as arguments, so the results
 * do not depend on the machine running the tests. The cases concentrate on the points where one
 * answer gives way to another.
 */
#include "platform/windows/neutral/windows_system_names.h"

#include <gtest/gtest.h>

TEST(WindowsSystemNames, NamesTheVersionByBuildAndProductType) {
	struct Case {
		uint32_t major, minor, build;
		bool workstation;
		const char *alias;
	};
	// Version 10.0 covers many releases, so the build decides: servers change name at exactly
	// 17763 and 26100, and one build less still gives the older name. For 6.3 the workstation flag
	// alone separates 8.1 from Server 2012 R2.
	const Case cases[] = {
		{ 10, 0, 22631, true, "11 (build 22631)" },
		{ 10, 0, 20348, false, "Server 2022 (build 20348)" },
		{ 10, 0, 19045, true, "10 (build 19045)" },
		{ 10, 0, 26100, false, "Server 2025 (build 26100)" },
		{ 10, 0, 26099, false, "Server 2022 (build 26099)" },
		{ 10, 0, 17763, false, "Server 2019 (build 17763)" },
		{ 10, 0, 17762, false, "Server 2016 (build 17762)" },
		{ 6, 3, 9600, true, "8.1 (build 9600)" },
		{ 6, 3, 9600, false, "Server 2012 R2 (build 9600)" },
		{ 6, 2, 9200, true, "8 (build 9200)" },
		{ 6, 1, 7601, false, "Server 2008 R2 (build 7601)" },
		{ 6, 0, 6002, true, "Unknown (build 6002)" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(os_windows_internal::windows_version_alias(c.major, c.minor, c.build, c.workstation), String(c.alias));
	}
	EXPECT_EQ(os_windows_internal::windows_version_text(10, 0, 22631), "10.0.22631");
}

TEST(WindowsSystemNames, SkipsTheFirmwarePlaceholdersForTheModel) {
	EXPECT_EQ(os_windows_internal::windows_model_name("Blade 15", "X570"), "Blade 15");
	EXPECT_EQ(os_windows_internal::windows_model_name("System Product Name", "X570"), "X570");
	// Placeholders are matched in any case. The board name is tried second, and the generic name
	// is used once both are placeholders or empty.
	EXPECT_EQ(os_windows_internal::windows_model_name("SYSTEM PRODUCT NAME", "Base Board Product"), "GenericDevice");
	EXPECT_EQ(os_windows_internal::windows_model_name("", ""), "GenericDevice");
}

TEST(WindowsSystemNames, ReadsTheIntegratedGpuPreference) {
	EXPECT_TRUE(os_windows_internal::gpu_preference_is_integrated("GpuPreference=1;"));
	// The entry may stand anywhere in the list, after an empty piece and without a closing
	// semicolon.
	EXPECT_TRUE(os_windows_internal::gpu_preference_is_integrated("SwapEffectUpgradeEnable=1;;GpuPreference=1"));
	EXPECT_FALSE(os_windows_internal::gpu_preference_is_integrated("GpuPreference=2;"));
	// The value is compared whole, so 10 must not pass for 1.
	EXPECT_FALSE(os_windows_internal::gpu_preference_is_integrated("GpuPreference=10;"));
	EXPECT_FALSE(os_windows_internal::gpu_preference_is_integrated(""));
}

TEST(WindowsSystemNames, QuotesTheAdapterNameInTheDriverQuery) {
	EXPECT_EQ(os_windows_internal::video_driver_query("Radeon RX 7600"),
			"SELECT * FROM Win32_PnPSignedDriver WHERE DeviceName = \"Radeon RX 7600\"");
	// A quote cannot end the literal early, nor a backslash escape the closing quote.
	EXPECT_EQ(os_windows_internal::video_driver_query("a\" OR DeviceName LIKE \"%"),
			"SELECT * FROM Win32_PnPSignedDriver WHERE DeviceName = \"a\\\" OR DeviceName LIKE \\\"%\"");
	// The single backslash is doubled, which leaves the final quote to close the literal.
	EXPECT_EQ(os_windows_internal::video_driver_query("gpu\\"), "SELECT * FROM Win32_PnPSignedDriver WHERE DeviceName = \"gpu\\\\\"");
}
