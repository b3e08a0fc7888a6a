// OS_Windows: the system fonts through DirectWrite. Family names come from the system font
// collection; a face's file path comes from its font files through the local font-file
// loader, with the file name as stored on disk. The fallback query maps a text to the fonts
// Windows would use for it, through a text-analysis source of our own. Nothing is cached:
// every query walks DirectWrite anew. The name and style mappings are in
// neutral/windows_font_rules.

#include "platform/windows/os_windows.h"

#include "core/templates/hash_set.h"
#include "platform/windows/com_autorelease_ref.h"
#include "platform/windows/fallback_text_analysis_source.h"
#include "platform/windows/neutral/windows_font_rules.h"

#include <dwrite.h>
#include <dwrite_2.h>

#include <atomic>

using namespace os_windows_internal;

namespace {

// Null until set_locale_direction_query() is called, and while it is null
// get_system_font_path_for_text() returns an empty list. Atomic, so one thread may set it while
// another runs a query.
std::atomic<OS_Windows::LocaleDirectionQuery> locale_direction_query{ nullptr };

// The paths of a face's font files, in file order; only the first when p_first_only.
Vector<String> font_face_file_paths(IDWriteFontFace *p_face, bool p_first_only) {
	// A file that cannot be traced to a path is skipped, not treated as a failure of the face. The
	// list can therefore be shorter than the face's file count, and an empty list means that no
	// file could be named.
	Vector<String> paths;
	UINT32 count = 0;
	if (FAILED(p_face->GetFiles(&count, nullptr)) || count == 0) {
		return paths;
	}
	// The first GetFiles call only counted the files. The second writes raw pointers straight into
	// these wrappers, which then hold the references it added, so a wrapper must stay exactly one
	// pointer in size.
	Vector<ComAutoreleaseRef<IDWriteFontFile>> files;
	files.resize(count);
	static_assert(sizeof(ComAutoreleaseRef<IDWriteFontFile>) == sizeof(IDWriteFontFile *), "filled as an array of pointers");
	if (FAILED(p_face->GetFiles(&count, reinterpret_cast<IDWriteFontFile **>(files.ptrw())))) {
		return paths;
	}
	// The longest Windows path.
	static thread_local WCHAR file_path[32767];
	for (int64_t i = 0; i < files.size() && i < int64_t(count); i++) {
		IDWriteFontFile *file = files[i].get();
		if (file == nullptr) {
			continue;
		}
		ComAutoreleaseRef<IDWriteFontFileLoader> loader;
		if (FAILED(file->GetLoader(loader.address())) || loader.is_null()) {
			continue;
		}
		// The key points into memory owned by the font file object. It stays valid here because
		// `files` holds that object until the function returns.
		const void *key = nullptr;
		UINT32 key_size = 0;
		if (FAILED(file->GetReferenceKey(&key, &key_size))) {
			continue;
		}
		// Only the system's local loader can name a file on disk.
		ComAutoreleaseRef<IDWriteLocalFontFileLoader> local_loader;
		// Fails for a font served by some other loader, for example from memory. Such a file has
		// no path and is left out.
		if (FAILED(loader->QueryInterface(__uuidof(IDWriteLocalFontFileLoader), reinterpret_cast<void **>(local_loader.address()))) ||
				local_loader.is_null()) {
			continue;
		}
		if (FAILED(local_loader->GetFilePathFromKey(key, key_size, file_path, 32767))) {
			continue;
		}
		// Kept as the answer if the lookup on disk below fails. `file_path` itself keeps its
		// backslashes for FindFirstFileW.
		String path = String::utf16(reinterpret_cast<const char16_t *>(file_path)).replace("\\", "/");
		WIN32_FIND_DATAW found;
		const HANDLE find = FindFirstFileW(file_path, &found);
		if (find != INVALID_HANDLE_VALUE) {
			// Only the last part takes the spelling stored on disk; the folders stay as the loader
			// gave them. "C:/WINDOWS/FONTS/ARIAL.TTF" with a found name of "arial.ttf" becomes
			// "C:/WINDOWS/FONTS/arial.ttf".
			const String name = String::utf16(reinterpret_cast<const char16_t *>(found.cFileName));
			if (!name.is_empty()) {
				path = path.get_base_dir().path_join(name);
			}
			FindClose(find);
		}
		paths.push_back(path);
		// Reached only after a path was added, so this stops at the first file that could be
		// named, which need not be the face's first file.
		if (p_first_only) {
			break;
		}
	}
	return paths;
}

} // namespace

// Passing null turns the fallback query off again.
void OS_Windows::set_locale_direction_query(LocaleDirectionQuery p_query) {
	locale_direction_query.store(p_query);
}

Vector<String> OS_Windows::get_system_fonts() const {
	if (!dwrite_enabled) {
		return Vector<String>();
	}
	// A set, so families that share a name are listed once.
	HashSet<String> font_names;
	const UINT32 family_count = font_collection->GetFontFamilyCount();
	for (UINT32 i = 0; i < family_count; i++) {
		ComAutoreleaseRef<IDWriteFontFamily> family;
		HRESULT hr = font_collection->GetFontFamily(i, family.address());
		// A family that fails at this or a later step is reported and skipped, and the rest are
		// still listed.
		ERR_CONTINUE((((HRESULT)(hr)) < 0) || family.is_null());

		ComAutoreleaseRef<IDWriteLocalizedStrings> family_names;
		hr = family->GetFamilyNames(family_names.address());
		ERR_CONTINUE((((HRESULT)(hr)) < 0) || family_names.is_null());

		UINT32 index = 0;
		BOOL exists = false;
		UINT32 length = 0;
		hr = family_names->FindLocaleName(L"en-us", &index, &exists);
		ERR_CONTINUE((((HRESULT)(hr)) < 0));
		hr = family_names->GetStringLength(index, &length);
		ERR_CONTINUE((((HRESULT)(hr)) < 0));

		// GetStringLength leaves out the terminator, but GetString needs room for it. "Arial" has
		// length 5, so the buffer gets 6 units and the terminator goes to index 5.
		Char16String name;
		name.resize(int64_t(length) + 1);
		hr = family_names->GetString(index, reinterpret_cast<WCHAR *>(name.ptrw()), length + 1);
		ERR_CONTINUE((((HRESULT)(hr)) < 0));
		name.set(length, 0);
		font_names.insert(String::utf16(name.get_data(), int64_t(length)));
	}
	Vector<String> result;
	for (const String &name : font_names) {
		result.push_back(name);
	}
	return result;
}

// Goes from family to font to face to file, and any step that fails gives an empty text without an
// error message, so asking for a font that is not installed is an ordinary question.
String OS_Windows::get_system_font_path(const String &p_font_name, int p_weight, int p_stretch, bool p_italic) const {
	if (!dwrite_enabled) {
		return String();
	}
	const Char16String family_name = substitute_font_family(p_font_name).utf16();
	UINT32 index = 0;
	BOOL exists = false;
	HRESULT hr = font_collection->FindFamilyName(reinterpret_cast<const WCHAR *>(family_name.get_data()), &index, &exists);
	// An unknown family is not a failed call: FindFamilyName succeeds and clears `exists`, so both
	// must be tested before `index` is used.
	if (FAILED(hr) || !exists) {
		return String();
	}
	ComAutoreleaseRef<IDWriteFontFamily> family;
	hr = font_collection->GetFontFamily(index, family.address());
	if (FAILED(hr) || family.is_null()) {
		return String();
	}
	ComAutoreleaseRef<IDWriteFont> font;
	// Picks the closest font the family has, not an exact match. A family with only a regular
	// weight still answers a request for bold.
	hr = family->GetFirstMatchingFont(DWRITE_FONT_WEIGHT(font_weight_to_dwrite(p_weight)), DWRITE_FONT_STRETCH(font_stretch_to_dwrite(p_stretch)),
			p_italic ? DWRITE_FONT_STYLE_ITALIC : DWRITE_FONT_STYLE_NORMAL, font.address());
	if (FAILED(hr) || font.is_null()) {
		return String();
	}
	ComAutoreleaseRef<IDWriteFontFace> face;
	hr = font->CreateFontFace(face.address());
	if (FAILED(hr) || face.is_null()) {
		return String();
	}
	const Vector<String> paths = font_face_file_paths(face.get(), true);
	return paths.is_empty() ? String() : paths[0];
}

Vector<String> OS_Windows::get_system_font_path_for_text(const String &p_font_name, const String &p_text, const String &p_locale,
		const String & /*p_script*/, int p_weight, int p_stretch, bool p_italic) const {
	// Loaded once into a local, so the pointer tested for null is the same one called below even
	// if another thread replaces it in between.
	const LocaleDirectionQuery is_locale_right_to_left = locale_direction_query.load();
	if (!dwrite2_enabled || is_locale_right_to_left == nullptr) {
		return Vector<String>();
	}
	const Char16String family_name = substitute_font_family(p_font_name).utf16();
	const bool rtl = is_locale_right_to_left(p_locale);
	const Char16String text = p_text.utf16();
	const Char16String locale = p_locale.utf16();

	ComAutoreleaseRef<IDWriteNumberSubstitution> number_substitution;
	HRESULT hr = dwrite_factory->CreateNumberSubstitution(DWRITE_NUMBER_SUBSTITUTION_METHOD_NONE, reinterpret_cast<const WCHAR *>(locale.get_data()),
			true, number_substitution.address());
	ERR_FAIL_COND_V((((HRESULT)(hr)) < 0) || number_substitution.is_null(), Vector<String>());

	// Declared after the texts and the substitution object it is given, so it is destroyed before
	// them.
	FallbackTextAnalysisSource source(text, locale, rtl, number_substitution.get());
	UINT32 mapped_length = 0;
	FLOAT scale = 0.0f;
	ComAutoreleaseRef<IDWriteFont> font;
	// MapCharacters answers for the leading run of the text that one font can show, so the result
	// belongs to the font chosen for the start of the text.
	hr = system_font_fallback->MapCharacters(&source, 0, UINT32(text.length()), font_collection, reinterpret_cast<const WCHAR *>(family_name.get_data()),
			DWRITE_FONT_WEIGHT(font_weight_to_dwrite(p_weight)), p_italic ? DWRITE_FONT_STYLE_ITALIC : DWRITE_FONT_STYLE_NORMAL,
			DWRITE_FONT_STRETCH(font_stretch_to_dwrite(p_stretch)), &mapped_length, font.address(), &scale);
	// The call can succeed and still give no font, when no installed font covers the characters.
	if (FAILED(hr) || font.is_null()) {
		return Vector<String>();
	}
	ComAutoreleaseRef<IDWriteFontFace> face;
	hr = font->CreateFontFace(face.address());
	if (FAILED(hr) || face.is_null()) {
		return Vector<String>();
	}
	// Here the caller gets every file of the face that could be named, not just one as in
	// get_system_font_path().
	return font_face_file_paths(face.get(), false);
}
