// Monitors as numbered screens, and the engine's screen coordinates.
//
// A screen's index is its place in the order EnumDisplayMonitors reports the monitors.
// Engine coordinates are virtual-screen pixels minus the screens' origin, the smallest
// top-left corner of all monitors and (0, 0), so that no engine coordinate is negative even
// when a monitor sits left of or above the primary one. Everything is asked of the system
// on each call: monitors come and go while the engine runs.

#include "platform/windows/display_server_windows.h"

#include "core/io/image.h"
#include "core/string/print_string.h"

namespace {

// One pass over the monitors, stopping when the visitor answers false.
template <typename F>
void dsw_for_each_monitor(F p_visit) {
	// The context carries the visitor through the LPARAM because a lambda must capture nothing to
	// convert to the plain function pointer the system calls. It can live on the stack, since
	// EnumDisplayMonitors returns only after its last callback.
	struct Context {
		F *visit;
		int index;
	} context = { &p_visit, 0 };
	EnumDisplayMonitors(
			nullptr, nullptr, [](HMONITOR p_monitor, HDC, LPRECT p_rect, LPARAM p_data) -> BOOL {
				Context *c = reinterpret_cast<Context *>(p_data);
				// With no device context given, the rectangle is the monitor's full area in
				// virtual-screen pixels, so left and top may be negative.
				const bool go_on = (*c->visit)(c->index, p_monitor, *p_rect);
				c->index++;
				return go_on ? TRUE : FALSE;
			},
			LPARAM(&context));
}

// Walks to the wanted index and returns nullptr when no monitor has it, as for a negative index or
// a monitor unplugged since the index was taken. Callers have to test for that.
HMONITOR dsw_monitor_at(int p_index) {
	HMONITOR found = nullptr;
	dsw_for_each_monitor([&](int p_i, HMONITOR p_monitor, const RECT &) {
		if (p_i == p_index) {
			found = p_monitor;
			return false;
		}
		return true;
	});
	return found;
}

typedef HRESULT(WINAPI *GetDpiForMonitorFunction)(HMONITOR, int, UINT *, UINT *);
// The search for GetDpiForMonitor runs once and its outcome, found or not, is kept here.
// screen_get_dpi reads and writes these variables under the display server's mutex.
bool dsw_dpi_looked_up = false;
GetDpiForMonitorFunction dsw_get_dpi_for_monitor = nullptr;
int dsw_fallback_dpi_x = 0;
int dsw_fallback_dpi_y = 0;

} // namespace

// Each axis takes its own minimum, starting from 0. With the primary monitor at (0, 0) and a
// second at (-1920, -200) the origin is (-1920, -200), so the primary lands on engine position
// (1920, 200) and the second on (0, 0). Callers such as screen_get_position already hold the
// mutex, so it has to be recursive.
Point2i DisplayServerWindows::get_screens_origin() const {
	MutexLock lock(mutex);
	Vector2 origin;
	dsw_for_each_monitor([&](int, HMONITOR, const RECT &p_rect) {
		origin.x = MIN(origin.x, float(p_rect.left));
		origin.y = MIN(origin.y, float(p_rect.top));
		return true;
	});
	return Point2i(int32_t(origin.x), int32_t(origin.y));
}

// Turns the symbolic screen constants into an index at the moment of the call. Other values pass
// through without a range check, so callers must cope with an index that matches no monitor.
int DisplayServerWindows::resolve_screen_index(int p_screen) const {
	switch (p_screen) {
		case SCREEN_WITH_MOUSE_FOCUS:
			return get_screen_from_rect(Rect2(Vector2(mouse_get_position()), Vector2(1, 1)));
		case SCREEN_WITH_KEYBOARD_FOCUS:
			return get_keyboard_focus_screen();
		case SCREEN_PRIMARY:
			return get_primary_screen();
		case SCREEN_OF_MAIN_WINDOW:
			return window_get_current_screen(MAIN_WINDOW_ID);
		default:
			return p_screen;
	}
}

int DisplayServerWindows::get_screen_count() const {
	MutexLock lock(mutex);
	int count = 0;
	dsw_for_each_monitor([&](int, HMONITOR, const RECT &) {
		count++;
		return true;
	});
	return count;
}

int DisplayServerWindows::get_primary_screen() const {
	int primary = 0;
	dsw_for_each_monitor([&](int p_i, HMONITOR, const RECT &p_rect) {
		// Windows puts the primary monitor's top-left corner at (0, 0) of the virtual screen, so
		// the corner alone identifies it. Index 0 is the answer if no monitor matches.
		if (p_rect.left == 0 && p_rect.top == 0) {
			primary = p_i;
			return false;
		}
		return true;
	});
	return primary;
}

int DisplayServerWindows::get_keyboard_focus_screen() const {
	HWND foreground = GetForegroundWindow();
	// There may be no foreground window for a moment, for example while activation passes from one
	// window to another.
	if (foreground == nullptr) {
		return get_primary_screen();
	}
	// The nearest monitor is asked for so that a window lying outside every monitor still yields
	// one.
	const HMONITOR monitor = MonitorFromWindow(foreground, MONITOR_DEFAULTTONEAREST);
	int index = 0;
	dsw_for_each_monitor([&](int p_i, HMONITOR p_monitor, const RECT &) {
		if (p_monitor == monitor) {
			index = p_i;
			return false;
		}
		return true;
	});
	return index;
}

Point2i DisplayServerWindows::screen_get_position(int p_screen) const {
	MutexLock lock(mutex);
	const int index = resolve_screen_index(p_screen);
	Point2i position;
	dsw_for_each_monitor([&](int p_i, HMONITOR, const RECT &p_rect) {
		if (p_i == index) {
			position = Point2i(p_rect.left, p_rect.top);
			return false;
		}
		return true;
	});
	return position - get_screens_origin();
}

Size2i DisplayServerWindows::screen_get_size(int p_screen) const {
	MutexLock lock(mutex);
	const int index = resolve_screen_index(p_screen);
	Size2i size;
	// The size stays zero when no monitor has the index, and dsw_capture answers such a size with
	// a null image.
	dsw_for_each_monitor([&](int p_i, HMONITOR, const RECT &p_rect) {
		if (p_i == index) {
			size = Size2i(p_rect.right - p_rect.left, p_rect.bottom - p_rect.top);
			return false;
		}
		return true;
	});
	return size;
}

Rect2i DisplayServerWindows::screen_get_usable_rect(int p_screen) const {
	MutexLock lock(mutex);
	const int index = resolve_screen_index(p_screen);
	Rect2i rect;
	const HMONITOR monitor = dsw_monitor_at(index);
	if (monitor != nullptr) {
		MONITORINFO info = {};
		info.cbSize = sizeof(info);
		if (GetMonitorInfoA(monitor, &info)) {
			// The work area leaves out the taskbar and docked toolbars. It arrives as edges in
			// virtual-screen pixels, so the size is a difference and the origin is subtracted from
			// the position below.
			rect = Rect2i(info.rcWork.left, info.rcWork.top, info.rcWork.right - info.rcWork.left, info.rcWork.bottom - info.rcWork.top);
		}
	}
	rect.position -= get_screens_origin();
	return rect;
}

int DisplayServerWindows::screen_get_dpi(int p_screen) const {
	MutexLock lock(mutex);
	const HMONITOR monitor = dsw_monitor_at(resolve_screen_index(p_screen));
	if (monitor == nullptr) {
		return 72;
	}
	if (!dsw_dpi_looked_up) {
		// Set before the attempt, so a system without the library or the function is not searched
		// again on each call.
		dsw_dpi_looked_up = true;
		const HMODULE shcore = LoadLibraryW(L"Shcore.dll");
		if (shcore != nullptr) {
			dsw_get_dpi_for_monitor = reinterpret_cast<GetDpiForMonitorFunction>(reinterpret_cast<void *>(GetProcAddress(shcore, "GetDpiForMonitor")));
			// The library is released only when the function is missing. Otherwise it must stay
			// loaded, because the kept pointer leads into it.
			if (dsw_get_dpi_for_monitor == nullptr) {
				FreeLibrary(shcore);
			}
		}
	}
	UINT x = 96;
	UINT y = 96;
	if (dsw_get_dpi_for_monitor != nullptr) {
		// A failed call may leave the values unusable, so both axes return to 96, the Windows DPI
		// at 100 % scaling.
		if (FAILED(dsw_get_dpi_for_monitor(monitor, 0 /* MDT_EFFECTIVE_DPI */, &x, &y)) || x == 0 || y == 0) {
			x = y = 96;
		}
	} else {
		// The fallback is the DPI of the whole screen device, the same for all monitors, so it is
		// read once and kept. Values below 1 mean it was not read yet or the reading failed, and
		// it is tried again.
		if (dsw_fallback_dpi_x < 1 || dsw_fallback_dpi_y < 1) {
			HDC dc = GetDC(nullptr);
			if (dc != nullptr) {
				dsw_fallback_dpi_x = GetDeviceCaps(dc, LOGPIXELSX);
				dsw_fallback_dpi_y = GetDeviceCaps(dc, LOGPIXELSY);
				ReleaseDC(nullptr, dc);
			}
		}
		if (dsw_fallback_dpi_x >= 1 && dsw_fallback_dpi_y >= 1) {
			x = UINT(dsw_fallback_dpi_x);
			y = UINT(dsw_fallback_dpi_y);
		}
	}
	// One number stands for both axes: 144 and 144 give 144, 96 and 120 give 108.
	return int(x + y) / 2;
}

float DisplayServerWindows::screen_get_refresh_rate(int p_screen) const {
	MutexLock lock(mutex);
	const HMONITOR monitor = dsw_monitor_at(resolve_screen_index(p_screen));
	if (monitor == nullptr) {
		return refresh_rate_fallback;
	}
	MONITORINFOEXW info = {};
	// The size of the extended structure tells the system that there is room for szDevice, the
	// device name both lookups below depend on.
	info.cbSize = sizeof(info);
	if (!GetMonitorInfoW(monitor, &info)) {
		return refresh_rate_fallback;
	}
	// The active display paths know fractional rates (59.94 Hz); the display settings only
	// whole ones.
	UINT32 path_count = 0;
	UINT32 mode_count = 0;
	if (GetDisplayConfigBufferSizes(QDC_ONLY_ACTIVE_PATHS, &path_count, &mode_count) == ERROR_SUCCESS) {
		Vector<DISPLAYCONFIG_PATH_INFO> paths;
		Vector<DISPLAYCONFIG_MODE_INFO> modes;
		paths.resize(path_count);
		modes.resize(mode_count);
		// The query writes the real counts back, so the loop runs to the updated path_count. If
		// the displays changed since the sizes were asked and the buffers are too small, it fails
		// and the display settings are used instead.
		if (QueryDisplayConfig(QDC_ONLY_ACTIVE_PATHS, &path_count, paths.ptrw(), &mode_count, modes.ptrw(), nullptr) == ERROR_SUCCESS) {
			for (uint32_t i = 0; i < path_count; i++) {
				const DISPLAYCONFIG_PATH_INFO &path = paths[i];
				DISPLAYCONFIG_SOURCE_DEVICE_NAME source = {};
				source.header.type = DISPLAYCONFIG_DEVICE_INFO_GET_SOURCE_NAME;
				source.header.size = sizeof(source);
				source.header.adapterId = path.sourceInfo.adapterId;
				source.header.id = path.sourceInfo.id;
				// A path belongs to this monitor when its source carries the same GDI device name.
				// Paths that cannot be named are passed over.
				if (DisplayConfigGetDeviceInfo(&source.header) != ERROR_SUCCESS || wcscmp(source.viewGdiDeviceName, info.szDevice) != 0) {
					continue;
				}
				const DISPLAYCONFIG_RATIONAL &rate = path.targetInfo.refreshRate;
				if (rate.Numerator != 0 && rate.Denominator != 0) {
					// The division is done in double: 60000 / 1001 gives 59.94. A matching path
					// with a zero in its rate ends the loop and leaves the answer to the display
					// settings.
					return float(double(rate.Numerator) / double(rate.Denominator));
				}
				break;
			}
		}
	}
	DEVMODEW mode = {};
	mode.dmSize = sizeof(mode);
	if (!EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &mode)) {
		return 0.0f;
	}
	return float(mode.dmDisplayFrequency);
}

Color DisplayServerWindows::screen_get_pixel(const Point2i &p_position) const {
	// The caller gives engine coordinates while GetPixel on the screen's context wants
	// virtual-screen pixels, so the origin is added back.
	const Point2i p = p_position + get_screens_origin();
	HDC dc = GetDC(nullptr);
	if (dc == nullptr) {
		return Color(0, 0, 0, 1);
	}
	const COLORREF c = GetPixel(dc, p.x, p.y);
	ReleaseDC(nullptr, dc);
	// GetPixel gives this value for a point it cannot read, such as one outside every monitor.
	// Opaque black is returned, as when there is no device context.
	if (c == CLR_INVALID) {
		return Color(0, 0, 0, 1);
	}
	return Color(GetRValue(c) / 255.0f, GetGValue(c) / 255.0f, GetBValue(c) / 255.0f, 1.0f);
}

namespace {

// Copies a rectangle of the screen (Windows screen pixels) into an RGBA image.
Ref<Image> dsw_capture(const Rect2i &p_rect) {
	const int width = p_rect.size.x;
	const int height = p_rect.size.y;
	if (width <= 0 || height <= 0) {
		return Ref<Image>();
	}
	HDC screen = GetDC(nullptr);
	if (screen == nullptr) {
		return Ref<Image>();
	}
	HDC memory = CreateCompatibleDC(screen);
	if (memory == nullptr) {
		ReleaseDC(nullptr, screen);
		return Ref<Image>();
	}
	HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
	if (bitmap == nullptr) {
		DeleteDC(memory);
		ReleaseDC(nullptr, screen);
		return Ref<Image>();
	}
	HGDIOBJ previous = SelectObject(memory, bitmap);
	BitBlt(memory, 0, 0, width, height, screen, p_rect.position.x, p_rect.position.y, SRCCOPY);
	// GetDIBits requires that the bitmap is not selected into a device context, so the previous
	// one goes back before the pixels are read.
	SelectObject(memory, previous);

	Vector<uint8_t> pixels;
	// Four bytes per pixel, so 1920 by 1080 takes 8294400 bytes. The product is formed in 64 bits
	// because a large virtual screen could overflow an int.
	pixels.resize(int64_t(width) * height * 4);
	BITMAPINFOHEADER header = {};
	header.biSize = sizeof(header);
	header.biWidth = width;
	header.biHeight = -height; // Rows top-down.
	header.biPlanes = 1;
	header.biBitCount = 32;
	header.biCompression = BI_RGB;
	uint8_t *w = pixels.ptrw();
	GetDIBits(memory, bitmap, 0, UINT(height), w, reinterpret_cast<BITMAPINFO *>(&header), DIB_RGB_COLORS);
	for (int64_t i = 0; i < int64_t(width) * height; i++) {
		SWAP(w[i * 4 + 0], w[i * 4 + 2]); // BGRA to RGBA.
	}
	DeleteObject(bitmap);
	DeleteDC(memory);
	ReleaseDC(nullptr, screen);
	return Image::create_from_data(width, height, false, Image::FORMAT_RGBA8, pixels);
}

} // namespace

Ref<Image> DisplayServerWindows::screen_get_image(int p_screen) const {
	// Only real indices are accepted here; the symbolic constants the other screen queries resolve
	// must be turned into an index first.
	ERR_FAIL_INDEX_V(p_screen, get_screen_count(), Ref<Image>());
	// screen_get_position has subtracted the origin, and adding it again gives the screen pixels
	// dsw_capture expects.
	const Point2i position = screen_get_position(p_screen) + get_screens_origin();
	return dsw_capture(Rect2i(position, screen_get_size(p_screen)));
}

Ref<Image> DisplayServerWindows::screen_get_image_rect(const Rect2i &p_rect) const {
	return dsw_capture(Rect2i(p_rect.position + get_screens_origin(), p_rect.size));
}

void DisplayServerWindows::screen_set_keep_on(bool p_enable) {
	// Repeated calls with the same value stop here, so a second enable cannot overwrite a handle
	// still in use, and the release below runs only while a request is held.
	if (p_enable == keep_screen_on) {
		return;
	}
	if (p_enable) {
		const wchar_t *reason = L"Vexon Engine running with display/window/energy_saving/keep_screen_on = true";
		REASON_CONTEXT context = {};
		context.Version = POWER_REQUEST_CONTEXT_VERSION;
		context.Flags = POWER_REQUEST_CONTEXT_SIMPLE_STRING;
		context.Reason.SimpleReasonString = const_cast<wchar_t *>(reason);
		HANDLE request = PowerCreateRequest(&context);
		if (request == INVALID_HANDLE_VALUE) {
			print_error("Failed to enable screen_keep_on.");
			return;
		}
		// A request that failed half-way is released at once: nothing else would close it.
		if (!PowerSetRequest(request, PowerRequestSystemRequired)) {
			print_error("Failed to request system sleep override.");
			CloseHandle(request);
			return;
		}
		if (!PowerSetRequest(request, PowerRequestDisplayRequired)) {
			print_error("Failed to request display timeout override.");
			PowerClearRequest(request, PowerRequestSystemRequired);
			CloseHandle(request);
			return;
		}
		// The handle and the flag are stored only after both requests succeeded. After a failure
		// keep_screen_on is still false, so a later call tries again.
		power_request = request;
		keep_screen_on = true;
	} else {
		PowerClearRequest(power_request, PowerRequestSystemRequired);
		PowerClearRequest(power_request, PowerRequestDisplayRequired);
		CloseHandle(power_request);
		power_request = nullptr;
		keep_screen_on = false;
	}
}
