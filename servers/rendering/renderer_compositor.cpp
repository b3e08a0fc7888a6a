// The compositor's process-wide state: the live compositor, which create function the
// rendering server calls, whether that renderer is the low-end one, and the XR mode.

#include "servers/rendering/renderer_compositor.h"

#include "core/config/project_settings.h"

RendererCompositor *RendererCompositor::singleton = nullptr;
RendererCompositor *(*RendererCompositor::_create_func)() = nullptr;
bool RendererCompositor::low_end = false;
int32_t RendererCompositor::xr_mode = RendererCompositor::XR_MODE_DEFAULT;

RendererCompositor *RendererCompositor::create() {
	ERR_FAIL_NULL_V(_create_func, nullptr);
	return _create_func();
}

void RendererCompositor::set_create_func(RendererCompositor *(*p_create_func)(), bool p_low_end) {
	_create_func = p_create_func;
	low_end = p_low_end;
}

RendererCompositor::RendererCompositor() {
	ERR_FAIL_COND_MSG(singleton != nullptr, "A RendererCompositor singleton already exists.");
	singleton = this;
	if (xr_mode != XR_MODE_DEFAULT) {
		xr_enabled = xr_mode == XR_MODE_ON;
	} else {
		ProjectSettings *settings = ProjectSettings::get_singleton();
		xr_enabled = settings != nullptr && settings->has_setting("xr/shaders/enabled") && bool(settings->get_setting_with_override("xr/shaders/enabled"));
	}
}

// Only the registered compositor clears the slot: a refused second one leaves the live one
// reachable.
RendererCompositor::~RendererCompositor() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
