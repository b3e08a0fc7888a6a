// Shortcut's matching and text, and its script face.

#include "core/input/shortcut.h"

#include "core/input/input_event.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/object/property_info.h"
#include "core/variant/vformat.h"

namespace {

// Decides whether an input event triggers a command, and gives that command's text. The matching
// and text methods walk the array from index 0 and fetch elements through one helper, whose cast
// gives null for anything that is not an InputEvent. The script binding routes the events property
// through the checking setter.
InputEvent *shortcut_event_at(const Array &p_events, int64_t p_index) {
	return Object::cast_to<InputEvent>(p_events[p_index].get_live_object());
}

} // namespace

void Shortcut::set_events(const Array &p_events) {
	for (int64_t i = 0; i < p_events.size(); i++) {
		// The whole array is checked before anything is stored, so a refused one leaves the old
		// events in place and signals no change.
		const Ref<InputEventShortcut> ies = Ref<InputEventShortcut>(Object::cast_to<InputEventShortcut>(p_events[i].get_live_object()));
		ERR_FAIL_COND_MSG(ies.is_valid(), "Cannot set a shortcut event to an instance of InputEventShortcut.");
	}
	events = p_events;
	emit_changed();
}

bool Shortcut::has_valid_event() const {
	for (int64_t i = 0; i < events.size(); i++) {
		if (shortcut_event_at(events, i) != nullptr) {
			return true;
		}
	}
	return false;
}

bool Shortcut::matches_event(const Ref<InputEvent> &p_event) const {
	const InputEventShortcut *shortcut_event = Object::cast_to<InputEventShortcut>(p_event.ptr());
	// Compares identity, not content: another Shortcut with equal events does not match here.
	if (shortcut_event != nullptr && const_cast<InputEventShortcut *>(shortcut_event)->get_shortcut().ptr() == this) {
		return true;
	}
	for (int64_t i = 0; i < events.size(); i++) {
		const Ref<InputEvent> event = Ref<InputEvent>(shortcut_event_at(events, i));
		if (event.is_valid() && event->is_match(p_event, true)) {
			return true;
		}
	}
	return false;
}

String Shortcut::get_as_text() const {
	for (int64_t i = 0; i < events.size(); i++) {
		// Array order picks the text: with a null, then A, then B, the answer is A's text.
		const Ref<InputEvent> event = Ref<InputEvent>(shortcut_event_at(events, i));
		if (event.is_valid()) {
			return event->as_text();
		}
	}
	return "None";
}

void Shortcut::_bind_methods() {
	ClassDB::bind_method("set_events", &Shortcut::set_events);
	ClassDB::bind_method("get_events", &Shortcut::get_events);
	ClassDB::bind_method("has_valid_event", &Shortcut::has_valid_event);
	ClassDB::bind_method("matches_event", &Shortcut::matches_event);
	ClassDB::bind_method("get_as_text", &Shortcut::get_as_text);

	// The hint string describes the elements as type/hint:class, with both enums written as
	// numbers.
	ClassDB::add_property("Shortcut",
			PropertyInfo(Variant::ARRAY, "events", PROPERTY_HINT_ARRAY_TYPE,
					vformat("%s/%s:%s", int64_t(Variant::OBJECT), int64_t(PROPERTY_HINT_RESOURCE_TYPE), "InputEvent"), PROPERTY_USAGE_DEFAULT),
			"set_events", "get_events");
}
