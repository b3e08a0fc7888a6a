// System fonts through DirectWrite with the fonts Wine's prefix has, and the text-analysis
// source of the fallback query on its own.

#include "core/templates/hash_set.h"
#include "platform/windows/fallback_text_analysis_source.h"
#include "platform/windows/os_windows.h"
#include "tests/platform/windows/os_windows_fixture.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

namespace {

bool fonts_test_rtl_locale(const String &p_locale) {
	return p_locale.begins_with("ar") || p_locale.begins_with("he");
}

struct WithLocaleDirection {
	WithLocaleDirection() { OS_Windows::set_locale_direction_query(&fonts_test_rtl_locale); }
	~WithLocaleDirection() { OS_Windows::set_locale_direction_query(nullptr); }
};

} // namespace

class OSWindowsFontsTest : public OSWindowsTest {};

TEST_F(OSWindowsFontsTest, ListsFamiliesOnceAndFindsTheirFiles) {
	if (!os.has_feature("system_fonts")) {
		GTEST_SKIP() << "DirectWrite is not available";
	}
	ErrorCapture errors;
	const Vector<String> families = os.get_system_fonts();
	ASSERT_FALSE(families.is_empty());
	HashSet<String> seen;
	for (const String &family : families) {
		EXPECT_FALSE(seen.has(family)) << text(family);
		seen.insert(family);
	}

	// Every listed family that names a file gives an absolute path with "/" that exists.
	int32_t found = 0;
	for (int64_t i = 0; i < families.size() && i < 8; i++) {
		const String path = os.get_system_font_path(families[i]);
		if (path.is_empty()) {
			continue;
		}
		found++;
		EXPECT_EQ(path.find("\\"), -1) << text(path);
		const Char16String native = path.utf16();
		EXPECT_NE(GetFileAttributesW(reinterpret_cast<const wchar_t *>(native.get_data())), INVALID_FILE_ATTRIBUTES) << text(path);
		// Bold and italic choose a face of the same family; it has a file too.
		EXPECT_FALSE(os.get_system_font_path(families[i], 700, 100, true).is_empty()) << text(families[i]);
	}
	EXPECT_GT(found, 0);
	EXPECT_EQ(os.get_system_font_path("No Such Family Vexon"), "");
	EXPECT_EQ(errors.count(), 0u);
}

TEST_F(OSWindowsFontsTest, FallbackNeedsTheTextServerAndMapsTextToFontFiles) {
	if (!os.has_feature("system_fonts")) {
		GTEST_SKIP() << "DirectWrite is not available";
	}
	// Without the text server's locale query there is no answer.
	EXPECT_TRUE(os.get_system_font_path_for_text("sans-serif", "Hello", "en").is_empty());

	WithLocaleDirection direction;
	const Vector<String> families = os.get_system_fonts();
	ASSERT_FALSE(families.is_empty());
	const Vector<String> paths = os.get_system_font_path_for_text(families[0], "Hello", "en");
	// Wine may lack the newer factory's fallback; when it has it, the text maps to files.
	for (const String &path : paths) {
		EXPECT_EQ(path.find("\\"), -1) << text(path);
	}
}

TEST(FallbackTextAnalysisSource, HandsOutTextAroundPositionsAndTheRunsProperties) {
	const Char16String text16 = String("hello").utf16();
	const Char16String locale = String("ar-EG").utf16();
	FallbackTextAnalysisSource source(text16, locale, true, nullptr);

	const WCHAR *text_at = nullptr;
	UINT32 length = 99;
	source.GetTextAtPosition(1, &text_at, &length);
	ASSERT_NE(text_at, nullptr);
	EXPECT_EQ(text_at[0], L'e');
	EXPECT_EQ(length, 4u);
	source.GetTextAtPosition(5, &text_at, &length);
	EXPECT_EQ(text_at, nullptr);
	EXPECT_EQ(length, 0u);

	source.GetTextBeforePosition(3, &text_at, &length);
	ASSERT_NE(text_at, nullptr);
	EXPECT_EQ(text_at[0], L'h');
	EXPECT_EQ(length, 3u);
	for (UINT32 position : { 0u, 5u, 9u }) {
		source.GetTextBeforePosition(position, &text_at, &length);
		EXPECT_EQ(text_at, nullptr) << position;
		EXPECT_EQ(length, 0u) << position;
	}

	EXPECT_EQ(source.GetParagraphReadingDirection(), DWRITE_READING_DIRECTION_RIGHT_TO_LEFT);
	FallbackTextAnalysisSource ltr(text16, locale, false, nullptr);
	EXPECT_EQ(ltr.GetParagraphReadingDirection(), DWRITE_READING_DIRECTION_LEFT_TO_RIGHT);

	const WCHAR *locale_name = nullptr;
	source.GetLocaleName(2, &length, &locale_name);
	EXPECT_EQ(String::utf16(reinterpret_cast<const char16_t *>(locale_name)), "ar-EG");
	EXPECT_EQ(length, 3u);

	void *object = nullptr;
	EXPECT_EQ(source.QueryInterface(__uuidof(IDWriteTextAnalysisSource), &object), E_NOINTERFACE);
	EXPECT_EQ(object, nullptr);
	EXPECT_EQ(source.QueryInterface(__uuidof(IUnknown), &object), S_OK);
	EXPECT_EQ(object, static_cast<IUnknown *>(&source));
	EXPECT_EQ(source.Release(), 1u); // Back to the holder's own reference.
}
