// The compositor's process-wide choice: which create function the rendering server calls,
// and whether that renderer is the low-end one. The display server sets both while it
// starts, before the rendering server exists.

#include "servers/rendering/renderer_compositor.h"

RendererCompositor *(*RendererCompositor::_create_func)() = nullptr;
bool RendererCompositor::low_end = false;

RendererCompositor *RendererCompositor::create() {
	ERR_FAIL_NULL_V(_create_func, nullptr);
	return _create_func();
}

void RendererCompositor::set_create_func(RendererCompositor *(*p_create_func)(), bool p_low_end) {
	_create_func = p_create_func;
	low_end = p_low_end;
}
