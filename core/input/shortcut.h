#pragma once
// Shortcut: the input events that trigger one command (of a button, a menu item). The
// events array is shared with whoever set it, not copied, so changes made to it by its
// holder change the shortcut; every operation therefore skips elements that are not valid
// events instead of trusting the array.

#include "core/io/resource.h"
#include "core/variant/array.h"

class InputEvent;

class Shortcut : public Resource {
	VXCLASS(Shortcut, Resource);

	Array events;

protected:
	static void _bind_methods();

public:
	// Refuses an array that holds an InputEventShortcut (a shortcut of shortcuts).
	void set_events(const Array &p_events);
	Array get_events() const { return events; }

	bool has_valid_event() const;
	// True for an InputEventShortcut naming this shortcut, or when a stored event matches
	// p_event exactly.
	bool matches_event(const Ref<InputEvent> &p_event) const;
	// The text of the first valid event, or "None".
	String get_as_text() const;
};
