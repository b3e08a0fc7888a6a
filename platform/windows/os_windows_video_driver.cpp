// The display driver's name and version, from the system's signed-driver records through
// WMI. The lookup costs a COM connection and may wait seconds for the enumeration, so its
// answer is kept for the rest of the run, empty or not, once the query was made.
//
// The adapter's name comes from the rendering server through a query function it installs;
// until one is installed there is no adapter to look up, and nothing is cached.

#include "core/templates/vector.h"
#include "platform/windows/neutral/windows_system_names.h"
#include "platform/windows/os_windows.h"

#include <oleauto.h>
#include <wbemcli.h>

namespace {

OS_Windows::VideoAdapterNameQuery video_adapter_name_query = nullptr;

// A text property of a WMI object; empty when it cannot be read or is not text.
String wmi_text_property(IWbemClassObject *p_object, const wchar_t *p_name) {
	VARIANT value;
	VariantInit(&value);
	String text;
	if (SUCCEEDED(p_object->Get(p_name, 0, &value, nullptr, nullptr)) && value.vt == VT_BSTR && value.bstrVal != nullptr) {
		text = String::utf16(reinterpret_cast<const char16_t *>(value.bstrVal), int64_t(SysStringLen(value.bstrVal)));
	}
	VariantClear(&value);
	return text;
}

// The driver name and version of the adapter's signed-driver record; two empty texts when
// the query or the enumeration found nothing. False when WMI could not be reached at all.
bool query_video_driver(const String &p_adapter, String &r_name, String &r_version) {
	IWbemLocator *locator = nullptr;
	if (FAILED(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator, reinterpret_cast<void **>(&locator)))) {
		return false;
	}
	IWbemServices *services = nullptr;
	BSTR cimv2 = SysAllocString(L"root\\CIMV2");
	const HRESULT connected = locator->ConnectServer(cimv2, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &services);
	SysFreeString(cimv2);
	locator->Release();
	if (FAILED(connected)) {
		return false;
	}

	BSTR language = SysAllocString(L"WQL");
	BSTR query = SysAllocString(reinterpret_cast<const wchar_t *>(os_windows_internal::video_driver_query(p_adapter).utf16().get_data()));
	IEnumWbemClassObject *enumerator = nullptr;
	const HRESULT queried = services->ExecQuery(language, query, WBEM_FLAG_RETURN_IMMEDIATELY | WBEM_FLAG_FORWARD_ONLY, nullptr, &enumerator);
	SysFreeString(query);
	SysFreeString(language);
	if (SUCCEEDED(queried) && enumerator != nullptr) {
		IWbemClassObject *object = nullptr;
		ULONG count = 0;
		if (SUCCEEDED(enumerator->Next(5000, 1, &object, &count)) && count == 1 && object != nullptr) {
			r_name = wmi_text_property(object, L"DriverName");
			if (r_name.is_empty()) {
				r_name = wmi_text_property(object, L"DriverProviderName");
			}
			r_version = wmi_text_property(object, L"DriverVersion");
			object->Release();
		}
	}
	if (enumerator != nullptr) {
		enumerator->Release();
	}
	services->Release();
	return true;
}

} // namespace

void OS_Windows::set_video_adapter_name_query(VideoAdapterNameQuery p_query) {
	video_adapter_name_query = p_query;
}

Vector<String> OS_Windows::get_video_adapter_driver_info() const {
	static Vector<String> cached_info;
	if (video_adapter_name_query == nullptr) {
		return Vector<String>();
	}
	if (!cached_info.is_empty()) {
		return cached_info;
	}
	const String adapter = video_adapter_name_query();
	if (adapter.is_empty()) {
		return Vector<String>();
	}
	String name;
	String version;
	if (!query_video_driver(adapter, name, version)) {
		return Vector<String>();
	}
	cached_info.push_back(name);
	cached_info.push_back(version);
	return cached_info;
}
