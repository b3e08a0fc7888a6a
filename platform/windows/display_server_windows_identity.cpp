// The application's identity in the shell: the id that groups the process's windows on the
// taskbar ("Vexon." + the project name in PascalCase + "." + its version, within the
// shell's 127 characters), and the friendly name the shell shows for the executable.

#include "platform/windows/display_server_windows.h"

#include "core/config/project_settings.h"
#include "core/os/os.h"

#include <propidl.h>
#include <shellapi.h>
#include <shobjidl.h>

namespace {

// PKEY_AppUserModel_ID, spelled out: the property-key header is not part of this build.
const PROPERTYKEY dsw_app_user_model_id_key = { { 0x9F4C2855, 0x9F79, 0x4B39, { 0xA8, 0xD0, 0xE1, 0xD4, 0x2D, 0xE1, 0xD5, 0xF3 } }, 5 };
const IID dsw_iid_property_store = { 0x886d8eeb, 0x8cf2, 0x4446, { 0x8d, 0x02, 0xcd, 0xba, 0x1d, 0xbd, 0xcf, 0x99 } };

String dsw_project_setting(const char *p_name) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings == nullptr || !settings->has_setting(p_name)) {
		return String();
	}
	return settings->get_setting_with_override(p_name);
}

// Sets (or, with an empty text, clears) the window's application id.
void dsw_set_window_app_id(HWND p_hwnd, const String &p_id) {
	IPropertyStore *store = nullptr;
	if (FAILED(SHGetPropertyStoreForWindow(p_hwnd, dsw_iid_property_store, reinterpret_cast<void **>(&store))) || store == nullptr) {
		return;
	}
	PROPVARIANT value;
	PropVariantInit(&value);
	if (!p_id.is_empty()) {
		const Char16String id = p_id.utf16();
		const size_t bytes = (size_t(id.length()) + 1) * sizeof(wchar_t);
		wchar_t *copy = static_cast<wchar_t *>(CoTaskMemAlloc(bytes));
		value.vt = VT_LPWSTR;
		if (copy != nullptr) {
			memcpy(copy, id.get_data(), bytes);
			value.pwszVal = copy;
		} else {
			value.pwszVal = nullptr; // An empty value when the copy cannot be made.
		}
	}
	store->SetValue(dsw_app_user_model_id_key, value);
	PropVariantClear(&value);
	store->Release();
}

} // namespace

String DisplayServerWindows::get_application_id() {
	return make_application_id(dsw_project_setting("application/config/name"), dsw_project_setting("application/config/version"));
}

String DisplayServerWindows::make_application_id(const String &p_name, const String &p_version) {
	const String &name = p_name;
	String version = p_version;
	if (version.is_empty()) {
		version = "0";
	}
	String clean = name.capitalize().replace(" ", "");
	for (int i = 0; i < clean.length(); i++) {
		const char32_t c = clean[i];
		const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
		if (!allowed) {
			clean.set(i, '_');
		}
	}
	clean = clean.left(MAX(0, 120 - int(version.length())));
	if (clean.ends_with(".")) {
		clean = clean.left(clean.length() - 1);
	}
	return "Vexon." + clean + "." + version;
}

void DisplayServerWindows::_apply_application_identity() {
	const String name = dsw_project_setting("application/config/name");
	HKEY key;
	if (RegOpenKeyExW(HKEY_CURRENT_USER_LOCAL_SETTINGS, L"Software\\Microsoft\\Windows\\Shell\\MuiCache", 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
		const Char16String value_name = (OS::get_singleton()->get_executable_path().replace("/", "\\") + ".FriendlyAppName").utf16();
		const Char16String data = name.utf16();
		RegSetValueExW(key, reinterpret_cast<LPCWSTR>(value_name.get_data()), 0, REG_SZ, reinterpret_cast<const BYTE *>(data.get_data()), DWORD((data.length() + 1) * sizeof(char16_t)));
		RegCloseKey(key);
	}
	SetCurrentProcessExplicitAppUserModelID(reinterpret_cast<LPCWSTR>(get_application_id().utf16().get_data()));
}

void DisplayServerWindows::_set_window_application_id(HWND p_hwnd, bool p_set) {
	dsw_set_window_app_id(p_hwnd, p_set ? get_application_id() : String());
}
