// FallbackTextAnalysisSource: positions are UTF-16 units; a position at or past the end of
// the text has no text at or before it.

#include "platform/windows/fallback_text_analysis_source.h"

// Text and locale are held as members because the methods hand out pointers into them, which stay
// usable only as long as this object lives.
FallbackTextAnalysisSource::FallbackTextAnalysisSource(const Char16String &p_text, const Char16String &p_locale, bool p_rtl,
		IDWriteNumberSubstitution *p_number_substitution) :
	rtl(p_rtl),
	text(p_text),
	locale(p_locale),
	number_substitution(p_number_substitution) {
}

// The caller must pair a successful query with a Release, so the reference is counted before
// returning. Failure clears the out pointer.
HRESULT STDMETHODCALLTYPE FallbackTextAnalysisSource::QueryInterface(REFIID p_iid, void **r_object) {
	if (p_iid == __uuidof(IUnknown)) {
		AddRef();
		*r_object = static_cast<IUnknown *>(this);
		return S_OK;
	}
	*r_object = nullptr;
	return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE FallbackTextAnalysisSource::AddRef() {
	return ULONG(++reference_count);
}

// The count is kept in a local, because the member is gone once delete has run.
ULONG STDMETHODCALLTYPE FallbackTextAnalysisSource::Release() {
	const LONG count = --reference_count;
	if (count == 0) {
		delete this;
	}
	return ULONG(count);
}

// For a text of 5 units, position 2 gives the 3 units from there on; position 5 gives null and 0,
// still with S_OK, since reaching the end is no error.
HRESULT STDMETHODCALLTYPE FallbackTextAnalysisSource::GetTextAtPosition(UINT32 p_position, const WCHAR **r_text, UINT32 *r_length) {
	const UINT32 length = UINT32(text.length());
	if (length > 0 && p_position < length) {
		*r_text = reinterpret_cast<const WCHAR *>(text.get_data()) + p_position;
		*r_length = length - p_position;
	} else {
		*r_text = nullptr;
		*r_length = 0;
	}
	return S_OK;
}

// With the same 5 units, position 2 gives the start of the text and length 2; position 0 has
// nothing before it and gives null.
HRESULT STDMETHODCALLTYPE FallbackTextAnalysisSource::GetTextBeforePosition(UINT32 p_position, const WCHAR **r_text, UINT32 *r_length) {
	const UINT32 length = UINT32(text.length());
	if (p_position != 0 && length > 0 && p_position < length) {
		*r_text = reinterpret_cast<const WCHAR *>(text.get_data());
		*r_length = p_position;
	} else {
		*r_text = nullptr;
		*r_length = 0;
	}
	return S_OK;
}

DWRITE_READING_DIRECTION STDMETHODCALLTYPE FallbackTextAnalysisSource::GetParagraphReadingDirection() {
	return rtl ? DWRITE_READING_DIRECTION_RIGHT_TO_LEFT : DWRITE_READING_DIRECTION_LEFT_TO_RIGHT;
}

HRESULT STDMETHODCALLTYPE FallbackTextAnalysisSource::GetLocaleName(UINT32 p_position, UINT32 *r_length, const WCHAR **r_locale) {
	// One locale for the whole text: the run lasts to its end.
	const UINT32 length = UINT32(text.length());
	*r_length = p_position < length ? length - p_position : 0;
	*r_locale = reinterpret_cast<const WCHAR *>(locale.get_data());
	return S_OK;
}

// The substitution may be null, which means none applies. As with the locale, one answer covers
// the rest of the text.
HRESULT STDMETHODCALLTYPE FallbackTextAnalysisSource::GetNumberSubstitution(UINT32 p_position, UINT32 *r_length, IDWriteNumberSubstitution **r_substitution) {
	const UINT32 length = UINT32(text.length());
	*r_length = p_position < length ? length - p_position : 0;
	// The caller of an interface out-parameter owns a reference.
	if (number_substitution != nullptr) {
		number_substitution->AddRef();
	}
	*r_substitution = number_substitution;
	return S_OK;
}
