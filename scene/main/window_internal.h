#pragma once
// Helpers shared by the sources of Window: the method-pointer callables through which the
// display server, the embedder and the deferred-call queue reach a window. They hold the
// window's object id, so a call that arrives after the window was freed reports the id and
// runs nothing. Include only in Window's own .cpp files.

#include "core/object/callable_method_pointer.h"
#include "scene/main/window.h"

// The window-event callback takes the display server's enum; its cast lives here, once per
// translation unit, for every Window source that binds or calls with it.
VARIANT_ENUM_CAST(DisplayServer::WindowEvent)

namespace window_internal {

template <typename... P>
Callable method(Window *p_window, void (Window::*p_method)(P...)) {
	return Callable(memnew((CallableCustomMethodPointer<Window, void, P...>)(p_window, p_method)));
}

// Queues one call of a method without arguments on the deferred-call queue.
inline void call_deferred(Window *p_window, void (Window::*p_method)()) {
	method(p_window, p_method).call_deferredp(nullptr, 0);
}

} // namespace window_internal
