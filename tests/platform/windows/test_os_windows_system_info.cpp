/*
 * Checks what the OS object reports about the machine: random bytes, root certificates, memory,
 * names and versions, the video driver and the user's graphics choice. Most values differ from one
 * machine to the next, so the tests check form and relations rather than fixed texts. The last two
 * tests set up their own input, a function that names the adapter and a registry value, and take
 * it away again afterwards.
 */
#include "tests/platform/windows/os_windows_fixture.h"

#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "tests/test_host/error_capture.h"

#include <cstring>

namespace {

// Sets the stored graphics preference of the running executable for a test's scope.
class ScopedGpuPreference {
	HKEY key = nullptr;
	std::wstring name;

public:
	// Stores the preference as a value whose name is the full path of the running executable,
	// creating the key if it is missing.
	explicit ScopedGpuPreference(const wchar_t *p_value) {
		wchar_t path[MAX_PATH];
		GetModuleFileNameW(nullptr, path, MAX_PATH);
		name = path;
		RegCreateKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\DirectX\\UserGpuPreferences", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
		// The size is in bytes and includes the terminator: "GpuPreference=1;" has 16 characters,
		// so (16 + 1) * 2 = 34.
		RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(p_value), DWORD((wcslen(p_value) + 1) * sizeof(wchar_t)));
	}
	// Deletes only this executable's value; the key itself stays.
	~ScopedGpuPreference() {
		RegDeleteValueW(key, name.c_str());
		RegCloseKey(key);
	}
	ScopedGpuPreference(const ScopedGpuPreference &) = delete;
	ScopedGpuPreference &operator=(const ScopedGpuPreference &) = delete;
};

} // namespace

TEST_F(OSWindowsTest, DrawsEntropyFromTheSystem) {
	uint8_t first[32] = {};
	uint8_t second[32] = {};
	ASSERT_EQ(os.get_entropy(first, sizeof(first)), OK);
	ASSERT_EQ(os.get_entropy(second, sizeof(second)), OK);
	// Two draws of 32 random bytes are practically never equal, so a match would mean the buffer
	// was not filled.
	EXPECT_NE(memcmp(first, second, sizeof(first)), 0);
	ErrorCapture capture;
	EXPECT_EQ(os.get_entropy(first, -1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.count(), 1u);
}

TEST_F(OSWindowsTest, ExportsTheRootCertificatesAsPem) {
	const String pem = os.get_system_ca_certificates();
	ASSERT_FALSE(pem.is_empty()) << "The root store is empty.";
	EXPECT_TRUE(pem.begins_with("-----BEGIN CERTIFICATE-----\n"));
	EXPECT_TRUE(pem.ends_with("-----END CERTIFICATE-----\n"));
	EXPECT_FALSE(pem.contains_char('\r'));
	EXPECT_EQ(pem.count("-----BEGIN CERTIFICATE-----\n"), pem.count("-----END CERTIFICATE-----\n"));
	// Blocks follow each other directly.
	EXPECT_EQ(pem.count("-----END CERTIFICATE-----\n-----BEGIN CERTIFICATE-----\n") + 1, pem.count("-----BEGIN CERTIFICATE-----\n"));
}

TEST_F(OSWindowsTest, ReportsMemoryFigures) {
	const Dictionary info = os.get_memory_info();
	const Array keys = info.keys();
	ASSERT_EQ(keys.size(), 4);
	const char *names[] = { "physical", "free", "available", "stack" };
	for (int i = 0; i < 4; i++) {
		// Also fixes the order of the keys, since each is compared by its position.
		EXPECT_EQ(String(keys[i]), names[i]);
		EXPECT_GT(int64_t(info[names[i]]), 0) << names[i];
	}
	EXPECT_LE(int64_t(info["free"]), int64_t(info["physical"]));
}

TEST_F(OSWindowsTest, NamesTheSystemAndTheMachine) {
	const String version = os.get_version();
	const PackedStringArray parts = version.split(".");
	ASSERT_EQ(parts.size(), 3) << version.utf8().get_data();
	for (const String &part : parts) {
		EXPECT_TRUE(part.is_valid_int()) << version.utf8().get_data();
	}
	// The third part of the version is the build number, which the alias repeats at its end.
	EXPECT_TRUE(os.get_version_alias().ends_with("(build " + parts[2] + ")")) << os.get_version_alias().utf8().get_data();
	EXPECT_FALSE(os.get_model_name().is_empty());
	EXPECT_FALSE(os.get_processor_name().is_empty());
	EXPECT_EQ(os.get_processor_name(), os.get_processor_name().strip_edges());
	const String id = os.get_unique_id();
	// A GUID in braces: 32 hex digits, 4 hyphens and 2 braces.
	EXPECT_EQ(id.length(), 38) << id.utf8().get_data();
	EXPECT_TRUE(id.begins_with("{") && id.ends_with("}"));
}

namespace {
// The quotes and the final backslash are characters that a query has to escape.
String unknown_adapter_name() {
	return "Vexon Test Adapter \"9\" \\";
}
String other_adapter_name() {
	return "Other Adapter";
}
} // namespace

TEST_F(OSWindowsTest, LooksTheVideoDriverUpOncePerRun) {
	// Without a rendering server to name the adapter there is nothing to look up.
	EXPECT_TRUE(os.get_video_adapter_driver_info().is_empty());

	OS_Windows::set_video_adapter_name_query(unknown_adapter_name);
	const Vector<String> info = os.get_video_adapter_driver_info();
	OS_Windows::set_video_adapter_name_query(other_adapter_name);
	const Vector<String> again = os.get_video_adapter_driver_info();
	// Cleared before the assertions, because a failed ASSERT leaves the test at once and would
	// keep the function set for later ones.
	OS_Windows::set_video_adapter_name_query(nullptr);

	// No device has that name (and the quotes in it do not break the query): two empty texts.
	ASSERT_EQ(info.size(), 2);
	EXPECT_EQ(info[0], "");
	EXPECT_EQ(info[1], "");
	// The second call answers from the first, whatever the adapter is called now.
	EXPECT_EQ(again, info);
}

TEST_F(OSWindowsTest, ReadsTheUsersGpuPreference) {
	// Assumes that no preference is stored for the test executable yet.
	EXPECT_FALSE(os.get_user_prefers_integrated_gpu());
	{
		ScopedGpuPreference preference(L"GpuPreference=1;");
		// Of the two stored values only 1 means the integrated adapter.
		EXPECT_TRUE(os.get_user_prefers_integrated_gpu());
	}
	{
		ScopedGpuPreference preference(L"GpuPreference=2;");
		EXPECT_FALSE(os.get_user_prefers_integrated_gpu());
	}
	// The value is gone by now, so the answer has to follow the registry on each call and not a
	// remembered result.
	EXPECT_FALSE(os.get_user_prefers_integrated_gpu());
}
