#include "platform/windows/neutral/windows_locale.h"

#include <gtest/gtest.h>

namespace {

uint32_t locale_language_id(uint32_t p_primary, uint32_t p_sublanguage) {
	return (p_sublanguage << 10) | p_primary;
}

} // namespace

TEST(WindowsLocale, NamesTheUserInterfaceLanguage) {
	struct Case {
		uint32_t primary;
		uint32_t sublanguage;
		const char *locale;
	};
	const Case cases[] = {
		{ 0x07, 0x02, "de_CH" },	// German (Switzerland).
		{ 0x07, 0x05, "de" },		// German (Liechtenstein): no row, the neutral one.
		{ 0x14, 0x02, "no_NO_NY" }, // Norwegian Nynorsk.
		{ 0x0D, 0x01, "iw_IL" },	// Hebrew.
		{ 0x21, 0x01, "in_ID" },	// Indonesian.
		{ 0x27, 0x01, "lt" },		// Lithuanian (Lithuania): only the neutral row exists.
		{ 0x09, 0x01, "en_US" },
		{ 0x09, 0x00, "en" },
		{ 0x04, 0x01, "zh_TW" },
		{ 0x01, 0x0E, "ar_AE" }, // The first language's rows.
		{ 0x04, 0x04, "zh_SG" }, // The last row.
		{ 0x1A, 0x03, "hr" },	 // Serbian (Cyrillic) shares Croatian's id.
		{ 0x3F, 0x01, "en" },	 // Kazakh: no row at all.
		{ 0x00, 0x00, "en" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(os_windows_internal::locale_from_language_id(locale_language_id(c.primary, c.sublanguage)), String(c.locale))
				<< std::hex << c.primary << "/" << c.sublanguage;
	}
	EXPECT_EQ(os_windows_internal::locale_table_size(), 141);
}
