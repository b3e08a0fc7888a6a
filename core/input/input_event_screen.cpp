// Touch-screen events. A touch carries its finger's press state; a drag of one finger
// merges with the next buffered drag of the same finger. Positions follow a transform,
// relative motion and velocity only its basis, and the screen_* values neither.

#include "core/input/input_event.h"

#include "core/string/translation_server.h"
#include "core/variant/vformat.h"

// --- InputEventScreenTouch ---

Ref<InputEvent> InputEventScreenTouch::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	Ref<InputEventScreenTouch> event;
	event.instantiate();
	event->set_device(get_device());
	event->set_window_id(get_window_id());
	event->set_index(index);
	// The offset is applied before the transform, so it is given in the space of the original
	// position.
	event->set_position(p_xform.xform(position + p_local_ofs));
	event->set_pressed(pressed);
	event->set_canceled(canceled);
	event->set_double_tap(double_tap);
	// Custom metadata is carried over so that it survives the change of coordinates.
	event->copy_meta_from(this);
	return event;
}

String InputEventScreenTouch::as_text() const {
	// Canceled is tested first: a canceled touch reads as canceled whether or not it is also
	// pressed.
	const String status = canceled ? RTR("canceled") : (pressed ? RTR("touched") : RTR("released"));
	return vformat(RTR("Screen %s at (%s) with %s touch points"), status, position, String::num_int64(index));
}

// Prints both flags separately, where as_text reduces them to a single status word.
String InputEventScreenTouch::to_string() {
	return vformat("InputEventScreenTouch: index=%d, pressed=%s, canceled=%s, position=(%s), double_tap=%s",
			index, pressed, canceled, position, double_tap);
}

// --- InputEventScreenDrag ---

Ref<InputEvent> InputEventScreenDrag::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	Ref<InputEventScreenDrag> event;
	event.instantiate();
	event->set_device(get_device());
	event->set_window_id(get_window_id());
	event->set_index(index);
	event->set_pressure(pressure);
	event->set_pen_inverted(pen_inverted);
	event->set_tilt(tilt);
	// A point needs the whole transform including its origin. The two values below that go through
	// basis_xform are differences and must not pick up the origin: moving a control by (50, 0)
	// shifts the position but leaves a drag of (4, 0) at (4, 0).
	event->set_position(p_xform.xform(position + p_local_ofs));
	event->set_relative(p_xform.basis_xform(relative));
	event->set_screen_relative(screen_relative);
	event->set_velocity(p_xform.basis_xform(velocity));
	event->set_screen_velocity(screen_velocity);
	event->copy_meta_from(this);
	return event;
}

String InputEventScreenDrag::as_text() const {
	return vformat(RTR("Screen dragged with %s touch points at position (%s) with velocity of (%s)"),
			String::num_int64(index), position, velocity);
}

String InputEventScreenDrag::to_string() {
	return vformat("InputEventScreenDrag: index=%d, position=(%s), relative=(%s), velocity=(%s), pressure=%.2f, tilt=(%s), pen_inverted=(%s)",
			index, position, relative, velocity, pressure, tilt, pen_inverted);
}

bool InputEventScreenDrag::accumulate(const Ref<InputEvent> &p_event) {
	const InputEventScreenDrag *drag = Object::cast_to<InputEventScreenDrag>(p_event.ptr());
	// The index tells the fingers apart, so drags of two fingers stay separate events. The refusal
	// comes before any change, and the caller can then keep both. Window and device are not
	// compared.
	if (drag == nullptr || drag->index != index) {
		return false;
	}
	// The latest position and velocity win, while the distances below are summed: drags of (1, 2)
	// and (3, 0) leave a relative motion of (4, 2). Pressure and tilt stay those of the earlier
	// event.
	position = drag->position;
	velocity = drag->velocity;
	screen_velocity = drag->screen_velocity;
	relative += drag->relative;
	screen_relative += drag->screen_relative;
	return true;
}
