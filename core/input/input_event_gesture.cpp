// Magnify and pan gestures: positions that follow a transform, and values (the zoom
// factor, the scroll delta) that do not. They never match actions or merge.

#include "core/input/input_event.h"

#include "core/string/translation_server.h"
#include "core/variant/vformat.h"

// Fills what both gestures share, so each xformed_by only adds its own value. The offset is added
// before the transform and so counts in untransformed units: with a scale of 2, position (3, 4)
// and offset (1, 0) give (8, 8).
void InputEventGesture::_copy_gesture_fields_to(InputEventGesture *r_event, const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	r_event->set_device(get_device());
	r_event->set_window_id(get_window_id());
	r_event->set_modifiers_from_event(this);
	r_event->set_position(p_xform.xform(position + p_local_ofs));
	r_event->copy_meta_from(this);
}

// Builds a new event and leaves this one as it was, so one event can be transformed several times,
// each time from its own position.
Ref<InputEvent> InputEventMagnifyGesture::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	Ref<InputEventMagnifyGesture> event;
	event.instantiate();
	_copy_gesture_fields_to(event.ptr(), p_xform, p_local_ofs);
	event->set_factor(factor);
	return event;
}

String InputEventMagnifyGesture::as_text() const {
	return vformat(RTR("Magnify Gesture at (%s) with factor %s"), get_position(), rtos(factor));
}

// Unlike as_text, the wording does not go through RTR, so it does not change with the language.
String InputEventMagnifyGesture::to_string() {
	return vformat("InputEventMagnifyGesture: factor=%.2f, position=(%s)", factor, get_position());
}

Ref<InputEvent> InputEventPanGesture::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	Ref<InputEventPanGesture> event;
	event.instantiate();
	_copy_gesture_fields_to(event.ptr(), p_xform, p_local_ofs);
	// Copied as it is: under a scale of 2 a delta of (0, 1) stays (0, 1).
	event->set_delta(delta);
	return event;
}

String InputEventPanGesture::as_text() const {
	return vformat(RTR("Pan Gesture at (%s) with delta (%s)"), get_position(), delta);
}

String InputEventPanGesture::to_string() {
	return vformat("InputEventPanGesture: delta=(%s), position=(%s)", delta, get_position());
}
