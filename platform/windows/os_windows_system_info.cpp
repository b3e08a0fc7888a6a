// What the machine tells about itself. Version numbers come from RtlGetVersion, which,
// unlike GetVersionEx, is not capped at the version the executable's manifest declares.
// Model and processor names come from the registry keys the firmware fills; the root
// certificates from the system store, leaving out those the system explicitly distrusts
// from a date that has passed.
//
// Every query answers something usable when the system cannot tell: an empty text, -1 for
// a memory figure, "GenericDevice" for the model.

#include "core/os/error_macros.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "platform/windows/neutral/windows_system_names.h"
#include "platform/windows/os_windows.h"

#include <bcrypt.h>
#include <psapi.h>
#include <wincrypt.h>

namespace {

// These functions are looked up by name at run time, so their signatures are spelled out here. The
// last two do not exist before Windows 8; a lookup then gives null and the caller goes on without
// them, where a direct import would keep the program from starting.
typedef LONG(WINAPI *RtlGetVersionFunction)(OSVERSIONINFOEXW *);
typedef void(WINAPI *GetCurrentThreadStackLimitsFunction)(PULONG_PTR, PULONG_PTR);
typedef LONG(WINAPI *GetCurrentApplicationUserModelIdFunction)(UINT32 *, PWSTR);

// The running system's version, or false when it cannot be read.
bool read_windows_version(OSVERSIONINFOEXW &r_info) {
	// ntdll.dll is loaded in every Windows process, so its handle can be fetched without loading
	// or releasing it. The cast passes through void * because compilers warn about casting
	// directly between unlike function types.
	const RtlGetVersionFunction rtl_get_version = reinterpret_cast<RtlGetVersionFunction>(
			reinterpret_cast<void *>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlGetVersion")));
	if (rtl_get_version == nullptr) {
		return false;
	}
	r_info = {};
	// The size tells the system which structure it was given. The extended one also carries
	// wProductType, which get_version_alias() needs.
	r_info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
	return rtl_get_version(&r_info) == 0;
}

// A REG_SZ value of at most 256 bytes, stripped of white space at both ends; false when it
// cannot be read. The extra unit keeps a value stored without its terminator terminated.
bool read_registry_text(HKEY p_key, const wchar_t *p_name, String &r_text) {
	wchar_t value[129] = {};
	// The buffer holds 129 units, 258 bytes, but only 256 are offered, so the last unit stays
	// zero. A longer value makes the query fail instead of being cut.
	DWORD size = sizeof(value) - sizeof(wchar_t);
	DWORD type = 0;
	// On failure r_text is left as the caller had it, which get_model_name() relies on.
	if (RegQueryValueExW(p_key, p_name, nullptr, &type, reinterpret_cast<LPBYTE>(value), &size) != ERROR_SUCCESS || type != REG_SZ) {
		return false;
	}
	r_text = size == 0 ? String() : String::utf16(reinterpret_cast<const char16_t *>(value)).strip_edges();
	return true;
}

} // namespace

// Windows stores the choice per application, under the application's model id if it is packaged
// and under its executable path otherwise. Anything that cannot be read counts as no preference
// for the integrated GPU.
bool OS_Windows::get_user_prefers_integrated_gpu() const {
	const DWORD capacity = 32768;
	Vector<wchar_t> key_name;
	key_name.resize(capacity);
	bool have_name = false;
	const GetCurrentApplicationUserModelIdFunction get_model_id = reinterpret_cast<GetCurrentApplicationUserModelIdFunction>(
			reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetCurrentApplicationUserModelId")));
	if (get_model_id != nullptr) {
		UINT32 length = capacity;
		// Fails for a program without a package identity, and the executable path is used instead.
		have_name = get_model_id(&length, key_name.ptrw()) == 0;
	}
	if (!have_name) {
		const DWORD length = GetModuleFileNameW(nullptr, key_name.ptrw(), capacity);
		// A path that does not fit is cut and reported as `capacity`. A cut path would name a
		// different registry value, so it is refused.
		if (length == 0 || length >= capacity) {
			return false;
		}
	}

	HKEY key = nullptr;
	if (RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\DirectX\\UserGpuPreferences", 0, KEY_READ, &key) != ERROR_SUCCESS) {
		return false;
	}
	DWORD size = 0;
	LSTATUS status = RegGetValueW(key, nullptr, key_name.ptr(), RRF_RT_REG_SZ, nullptr, nullptr, &size);
	if (status != ERROR_SUCCESS || size == 0) {
		RegCloseKey(key);
		return false;
	}
	Vector<wchar_t> value;
	// `size` is in bytes. A text of 16 characters with its terminator takes 34 bytes, so 18 units
	// are allocated and the last one, index 17, is set to zero below. If the value grows between
	// the two calls, the second one fails and the answer is false.
	value.resize(size / 2 + 1);
	status = RegGetValueW(key, nullptr, key_name.ptr(), RRF_RT_REG_SZ, nullptr, value.ptrw(), &size);
	// Closed before the status is looked at, so neither way out leaves the key open.
	RegCloseKey(key);
	if (status != ERROR_SUCCESS) {
		return false;
	}
	value.ptrw()[value.size() - 1] = 0;
	return os_windows_internal::gpu_preference_is_integrated(String::utf16(reinterpret_cast<const char16_t *>(value.ptr())));
}

Error OS_Windows::get_entropy(uint8_t *r_buffer, int p_bytes) {
	// A negative count would reach the system as a length of some four billion bytes.
	ERR_FAIL_COND_V(p_bytes < 0, ERR_INVALID_PARAMETER);
	// A null algorithm handle is accepted only together with this flag. r_buffer must have room
	// for p_bytes bytes.
	const NTSTATUS status = BCryptGenRandom(nullptr, r_buffer, ULONG(p_bytes), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
	// The status is zero on success, so any other value is reported as a failure.
	ERR_FAIL_COND_V(status, FAILED);
	return OK;
}

String OS_Windows::get_system_ca_certificates() {
	HCERTSTORE cert_store = CertOpenSystemStoreA(0, "ROOT");
	ERR_FAIL_NULL_V_MSG(cert_store, String(), "Failed to read the root certificate store.");

	FILETIME now;
	GetSystemTimeAsFileTime(&now);

	String certs;
	PCCERT_CONTEXT context = nullptr;
	// Each call frees the context passed in, so `continue` leaks nothing and the body must not
	// free it. Leaving the loop early would require freeing the current context first.
	while ((context = CertEnumCertificatesInStore(cert_store, context)) != nullptr) {
		FILETIME disallowed;
		DWORD disallowed_size = sizeof(disallowed);
		if (CertGetCertificateContextProperty(context, CERT_DISALLOWED_FILETIME_PROP_ID, &disallowed, &disallowed_size) && disallowed_size == sizeof(disallowed)) {
			// CompareFileTime gives -1 only while `now` is earlier than the date. A date equal to
			// `now` already excludes the certificate.
			if (CompareFileTime(&now, &disallowed) != -1) {
				continue; // Distrusted from a date that has come.
			}
		}
		DWORD size = 0;
		// Adds the BEGIN and END lines of PEM and ends lines with a single line feed, so the
		// blocks can simply be joined. The first call asks for the size, the second fills the
		// buffer.
		const DWORD flags = CRYPT_STRING_BASE64HEADER | CRYPT_STRING_NOCR;
		bool success = CryptBinaryToStringA(context->pbCertEncoded, context->cbCertEncoded, flags, nullptr, &size) && size > 0;
		ERR_CONTINUE(!success);
		Vector<char> pem;
		pem.resize(size);
		success = CryptBinaryToStringA(context->pbCertEncoded, context->cbCertEncoded, flags, pem.ptrw(), &size);
		ERR_CONTINUE(!success);
		// The size means different things in the two calls: with the terminator when asked for,
		// without it after writing. Searching for the terminator within both bounds gives the
		// right length.
		certs += String::utf8(pem.ptr(), int64_t(strnlen(pem.ptr(), MIN(size_t(size), size_t(pem.size())))));
	}
	CertCloseStore(cert_store, 0);
	return certs;
}

String OS_Windows::get_version() const {
	OSVERSIONINFOEXW info;
	if (!read_windows_version(info)) {
		return String();
	}
	return os_windows_internal::windows_version_text(info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber);
}

String OS_Windows::get_version_alias() const {
	OSVERSIONINFOEXW info;
	if (!read_windows_version(info)) {
		return String();
	}
	// The product type is needed because desktop and server systems share numbers: Windows 10 and
	// Windows Server 2016 both report 10.0 with build 14393.
	return os_windows_internal::windows_version_alias(info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber,
			info.wProductType == VER_NT_WORKSTATION);
}

String OS_Windows::get_model_name() const {
	HKEY key = nullptr;
	if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Hardware\\Description\\System\\BIOS", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
		return OS::get_model_name();
	}
	String system_product;
	String base_board_product;
	// The results are not checked, since a value that cannot be read leaves its text empty and
	// windows_model_name() receives it that way.
	read_registry_text(key, L"SystemProductName", system_product);
	read_registry_text(key, L"BaseBoardProduct", base_board_product);
	RegCloseKey(key);
	return os_windows_internal::windows_model_name(system_product, base_board_product);
}

Dictionary OS_Windows::get_memory_info() const {
	Dictionary info;
	// Set first, so that each figure the system does not supply keeps its -1.
	info["physical"] = -1;
	info["free"] = -1;
	info["available"] = -1;
	info["stack"] = -1;

	PERFORMANCE_INFORMATION performance = {};
	performance.cb = sizeof(performance);
	const bool have_performance = K32GetPerformanceInfo(&performance, sizeof(performance));

	ULONG_PTR stack_low = 0;
	ULONG_PTR stack_high = 0;
	const GetCurrentThreadStackLimitsFunction get_stack_limits = reinterpret_cast<GetCurrentThreadStackLimitsFunction>(
			reinterpret_cast<void *>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetCurrentThreadStackLimits")));
	if (get_stack_limits != nullptr) {
		get_stack_limits(&stack_low, &stack_high);
	}

	if (have_performance) {
		// The counts are in pages and are widened before the multiplication: 4194304 pages of 4096
		// bytes are 17179869184 bytes, too many for 32 bits.
		const int64_t page = int64_t(performance.PageSize);
		if (performance.PhysicalTotal != 0) {
			info["physical"] = int64_t(performance.PhysicalTotal) * page;
		}
		if (performance.PhysicalAvailable != 0) {
			info["free"] = int64_t(performance.PhysicalAvailable) * page;
		}
		if (performance.CommitLimit != 0) {
			// The commit limit covers physical memory and page files together, and is the total,
			// not the part still unused.
			info["available"] = int64_t(performance.CommitLimit) * page;
		}
	}
	// Both limits stay zero when the function is absent, which leaves -1. Otherwise this is the
	// whole stack range of the calling thread, not what is left of it.
	if (stack_high > stack_low) {
		info["stack"] = int64_t(stack_high - stack_low);
	}
	return info;
}

String OS_Windows::get_processor_name() const {
	HKEY key = nullptr;
	String name;
	bool found = false;
	// Reads the entry of the first logical processor and lets it speak for the machine.
	if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Hardware\\Description\\System\\CentralProcessor\\0", 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
		found = read_registry_text(key, L"ProcessorNameString", name);
		RegCloseKey(key);
	}
	// Only a failed read is reported. A value that is present but blank is returned as an empty
	// text without an error.
	if (!found) {
		ERR_FAIL_V_MSG("", "Couldn't get the CPU model name. Returning an empty string.");
	}
	return name;
}

String OS_Windows::get_unique_id() const {
	HW_PROFILE_INFOA HwProfInfo;
	ERR_FAIL_COND_V(!GetCurrentHwProfileA(&HwProfInfo), "");
	String id;
	// The length search is bounded by the array, so it cannot run past the field.
	id.copy_from_latin1_span(HwProfInfo.szHwProfileGuid, int64_t(strnlen(HwProfInfo.szHwProfileGuid, sizeof(HwProfInfo.szHwProfileGuid))));
	return id;
}
