// The headless server's creation, its input path and its teardown; its answers are in the
// header. Creating it also chooses the dummy renderer, since nothing can be drawn anyway.

#include "servers/display_server_headless.h"

#include "core/input/input.h"
#include "core/input/input_event.h"
#include "servers/display/native_menu.h"
#include "servers/rendering/dummy/rasterizer_dummy.h"

// The caller owns the returned server. The unnamed parameters, among them the requested driver and
// window mode, have no effect here.
DisplayServer *DisplayServerHeadless::create_func(const String &, WindowMode, VSyncMode, uint32_t, const Vector2i *, const Vector2i &, int, Context, int64_t, Error &r_error) {
	r_error = OK;
	RasterizerDummy::make_current();
	return memnew(DisplayServerHeadless());
}

Vector<String> DisplayServerHeadless::get_rendering_drivers_func() {
	Vector<String> drivers;
	drivers.push_back("dummy");
	return drivers;
}

// Static, because Input is handed a plain function without an object; the server is looked up
// again for each event. The cast gives null when the singleton is absent or is another kind of
// display server, and the event is then dropped.
void DisplayServerHeadless::_dispatch_input_event(const Ref<InputEvent> &p_event) {
	DisplayServerHeadless *server = Object::cast_to<DisplayServerHeadless>(DisplayServer::get_singleton());
	if (server == nullptr || !server->input_event_callback.is_valid()) {
		return;
	}
	// callp takes pointers to Variants, so the event is wrapped in a local that outlives the call.
	const Variant event = static_cast<const Object *>(p_event.ptr());
	const Variant *args[1] = { &event };
	Variant result;
	Callable::CallError call_error;
	server->input_event_callback.callp(args, 1, result, call_error);
}

void DisplayServerHeadless::process_events() {
	if (Input::get_singleton() != nullptr) {
		Input::get_singleton()->flush_buffered_events();
	}
}

DisplayServerHeadless::DisplayServerHeadless() {
	native_menu = memnew(NativeMenu);
	// The hook is installed just once, here, so Input has to exist before this server for events
	// to arrive.
	if (Input::get_singleton() != nullptr) {
		Input::get_singleton()->set_event_dispatch_callback(_dispatch_input_event);
	}
}

DisplayServerHeadless::~DisplayServerHeadless() {
	if (native_menu != nullptr) {
		memdelete(native_menu);
		native_menu = nullptr;
	}
}
