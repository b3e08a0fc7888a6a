#pragma once
// FallbackTextAnalysisSource: the text DirectWrite's font fallback maps to fonts. The
// fallback query reads text through this callback interface; the whole text is one run of
// one locale, one reading direction and one number substitution. The querying code keeps
// the object on its stack and holds its first reference for the whole call, so DirectWrite's
// own references never bring the count to 0 there.

#include "core/string/ustring.h"

#include <windows.h>
#undef CONNECT_DEFERRED
#include <dwrite.h>

#include <atomic>

class FallbackTextAnalysisSource : public IDWriteTextAnalysisSource {
	std::atomic<LONG> reference_count{ 1 };
	bool rtl = false; // The paragraph reads right to left.
	Char16String text;
	Char16String locale;
	IDWriteNumberSubstitution *number_substitution = nullptr; // Borrowed: the caller owns it.

public:
	HRESULT STDMETHODCALLTYPE QueryInterface(REFIID p_iid, void **r_object) override;
	ULONG STDMETHODCALLTYPE AddRef() override;
	ULONG STDMETHODCALLTYPE Release() override;

	HRESULT STDMETHODCALLTYPE GetTextAtPosition(UINT32 p_position, const WCHAR **r_text, UINT32 *r_length) override;
	HRESULT STDMETHODCALLTYPE GetTextBeforePosition(UINT32 p_position, const WCHAR **r_text, UINT32 *r_length) override;
	DWRITE_READING_DIRECTION STDMETHODCALLTYPE GetParagraphReadingDirection() override;
	HRESULT STDMETHODCALLTYPE GetLocaleName(UINT32 p_position, UINT32 *r_length, const WCHAR **r_locale) override;
	HRESULT STDMETHODCALLTYPE GetNumberSubstitution(UINT32 p_position, UINT32 *r_length, IDWriteNumberSubstitution **r_substitution) override;

	FallbackTextAnalysisSource(const Char16String &p_text, const Char16String &p_locale, bool p_rtl, IDWriteNumberSubstitution *p_number_substitution);
	virtual ~FallbackTextAnalysisSource() = default;
};
