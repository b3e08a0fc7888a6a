// The built-in "ui_" actions that the engine's controls look up, with their default
// events. An entry named "base.tag" is a platform variant: where the running platform has
// the feature tag, it replaces the base entry of that name. Built-in events bind device 0
// (not every device), so joypad bindings answer the first joypad only.

#include "core/input/input_map.h"

#include "core/os/os.h"
#include "core/templates/hash_set.h"

#include <initializer_list>

namespace {

// One default event of an entry, as written in the table below.
struct BuiltinEvent {
	// Decides which fields make() reads: KEY uses key, JOY_BUTTON uses index, and JOY_AXIS uses
	// index and value together.
	enum Kind : uint8_t {
		KEY,
		JOY_BUTTON,
		JOY_AXIS,
	};
	Kind kind = KEY;
	Key key = Key::NONE; // With its modifier bits.
	int32_t index = 0;	 // The joypad button or axis.
	float value = 0.0f;	 // The axis value.

	// Turns the plain description into an event object. KEY is handled by the default branch, so
	// every kind returns something.
	Ref<InputEvent> make() const {
		switch (kind) {
			case JOY_BUTTON:
				return InputEventJoypadButton::create_reference(JoyButton(index));
			case JOY_AXIS:
				return InputEventJoypadMotion::create_reference(JoyAxis(index), value);
			default:
				return InputEventKey::create_reference(key);
		}
	}
};

// Leaves kind at its default, KEY, which is why only the joypad helpers set it.
BuiltinEvent builtin_key(Key p_key) {
	BuiltinEvent event;
	event.key = p_key;
	return event;
}

BuiltinEvent builtin_key(Key p_key, KeyModifierMask p_mask) {
	// The modifiers are merged into the key value itself, so make() needs no separate field for
	// them.
	return builtin_key(p_key | p_mask);
}

BuiltinEvent builtin_joy_button(JoyButton p_button) {
	BuiltinEvent event;
	event.kind = BuiltinEvent::JOY_BUTTON;
	event.index = int32_t(p_button);
	return event;
}

// The sign of the value gives the direction: on LEFT_X, -1.0 serves ui_left and 1.0 serves
// ui_right.
BuiltinEvent builtin_joy_axis(JoyAxis p_axis, float p_value) {
	BuiltinEvent event;
	event.kind = BuiltinEvent::JOY_AXIS;
	event.index = int32_t(p_axis);
	event.value = p_value;
	return event;
}

// The order of the calls below is the order in which the table is walked later, and so the order
// in which load_default adds actions. The order inside an entry sets the event indices.
void fill_builtin_actions(HashMap<String, List<Ref<InputEvent>>> &r_table) {
	using M = KeyModifierMask;
	// Shortcuts that differ between platforms only in this modifier, such as ui_copy, need no
	// variant; a ".macos" entry is for those whose keys or other modifiers differ too.
	const M cmd = M::CMD_OR_CTRL;
	const M cmd_shift = M::CMD_OR_CTRL | M::SHIFT;
	const M cmd_alt = M::CMD_OR_CTRL | M::ALT;
	// An empty event list is inserted as well, so the name exists even with nothing bound to it.
	const auto add = [&r_table](const char *p_name, std::initializer_list<BuiltinEvent> p_events) {
		List<Ref<InputEvent>> events;
		for (const BuiltinEvent &event : p_events) {
			events.push_back(event.make());
		}
		r_table.insert(p_name, events);
	};
	const auto key = [](Key p_key) { return builtin_key(p_key); };
	const auto mod = [](M p_mask, Key p_key) { return builtin_key(p_key, p_mask); };

	add("ui_accept", { key(Key::ENTER), key(Key::KP_ENTER), key(Key::SPACE) });
	// The joypad button has index 0 here and Space index 1; load_default drops the button, which
	// moves Space to index 0.
	add("ui_select", { builtin_joy_button(JoyButton::Y), key(Key::SPACE) });
	add("ui_cancel", { key(Key::ESCAPE) });
	add("ui_focus_next", { key(Key::TAB) });
	add("ui_focus_prev", { mod(M::SHIFT, Key::TAB) });
	add("ui_left", { key(Key::LEFT), builtin_joy_button(JoyButton::DPAD_LEFT), builtin_joy_axis(JoyAxis::LEFT_X, -1.0f) });
	add("ui_right", { key(Key::RIGHT), builtin_joy_button(JoyButton::DPAD_RIGHT), builtin_joy_axis(JoyAxis::LEFT_X, 1.0f) });
	add("ui_up", { key(Key::UP), builtin_joy_button(JoyButton::DPAD_UP), builtin_joy_axis(JoyAxis::LEFT_Y, -1.0f) });
	add("ui_down", { key(Key::DOWN), builtin_joy_button(JoyButton::DPAD_DOWN), builtin_joy_axis(JoyAxis::LEFT_Y, 1.0f) });
	add("ui_page_up", { key(Key::PAGEUP) });
	add("ui_page_down", { key(Key::PAGEDOWN) });
	add("ui_home", { key(Key::HOME) });
	add("ui_end", { key(Key::END) });
	add("ui_cut", { mod(cmd, Key::X), mod(M::SHIFT, Key::KEY_DELETE) });
	add("ui_copy", { mod(cmd, Key::C), mod(cmd, Key::INSERT) });
	add("ui_paste", { mod(cmd, Key::V), mod(M::SHIFT, Key::INSERT) });
	add("ui_undo", { mod(cmd, Key::Z) });
	add("ui_redo", { mod(cmd_shift, Key::Z), mod(cmd, Key::Y) });
	add("ui_text_completion_query", { mod(M::CTRL, Key::SPACE) });
	add("ui_text_completion_accept", { mod(M::SHIFT, Key::TAB), mod(M::SHIFT, Key::ENTER), mod(M::SHIFT, Key::KP_ENTER) });
	// Tab is also bound to ui_focus_next and ui_text_indent. One event may belong to several
	// actions, and the result depends on which action is asked about.
	add("ui_text_completion_replace", { key(Key::TAB), key(Key::ENTER), key(Key::KP_ENTER) });
	add("ui_text_newline", { key(Key::ENTER), key(Key::KP_ENTER) });
	add("ui_text_newline_blank", { mod(cmd, Key::ENTER), mod(cmd, Key::KP_ENTER) });
	add("ui_text_newline_above", { mod(cmd_shift, Key::ENTER), mod(cmd_shift, Key::KP_ENTER) });
	add("ui_text_indent", { key(Key::TAB) });
	add("ui_text_dedent", { mod(M::SHIFT, Key::TAB) });
	add("ui_text_backspace", { key(Key::BACKSPACE), mod(M::SHIFT, Key::BACKSPACE) });
	add("ui_text_backspace_word", { mod(cmd, Key::BACKSPACE) });
	add("ui_text_backspace_word.macos", { mod(M::ALT, Key::BACKSPACE) });
	// Unbound by default, yet present so that the action exists on every platform. On macOS,
	// Backspace with the cmd mask moves here from ui_text_backspace_word, which takes Alt instead.
	add("ui_text_backspace_all_to_left", {});
	add("ui_text_backspace_all_to_left.macos", { mod(cmd, Key::BACKSPACE) });
	add("ui_text_delete", { key(Key::KEY_DELETE) });
	add("ui_text_delete_word", { mod(cmd, Key::KEY_DELETE) });
	add("ui_text_delete_word.macos", { mod(M::ALT, Key::KEY_DELETE) });
	add("ui_text_delete_all_to_right", {});
	add("ui_text_delete_all_to_right.macos", { mod(cmd, Key::KEY_DELETE) });
	add("ui_text_caret_left", { key(Key::LEFT) });
	add("ui_text_caret_word_left", { mod(cmd, Key::LEFT) });
	add("ui_text_caret_word_left.macos", { mod(M::ALT, Key::LEFT) });
	add("ui_text_caret_right", { key(Key::RIGHT) });
	add("ui_text_caret_word_right", { mod(cmd, Key::RIGHT) });
	add("ui_text_caret_word_right.macos", { mod(M::ALT, Key::RIGHT) });
	add("ui_text_caret_up", { key(Key::UP) });
	add("ui_text_caret_down", { key(Key::DOWN) });
	add("ui_text_caret_line_start", { key(Key::HOME) });
	// A variant replaces the whole event list and adds nothing to the base entry, so Home has to
	// be repeated here to stay bound.
	add("ui_text_caret_line_start.macos", { mod(M::CTRL, Key::A), mod(cmd, Key::LEFT), key(Key::HOME) });
	add("ui_text_caret_line_end", { key(Key::END) });
	add("ui_text_caret_line_end.macos", { mod(M::CTRL, Key::E), mod(cmd, Key::RIGHT), key(Key::END) });
	add("ui_text_caret_page_up", { key(Key::PAGEUP) });
	add("ui_text_caret_page_down", { key(Key::PAGEDOWN) });
	add("ui_text_caret_document_start", { mod(cmd, Key::HOME) });
	add("ui_text_caret_document_start.macos", { mod(cmd, Key::UP), mod(cmd, Key::HOME) });
	add("ui_text_caret_document_end", { mod(cmd, Key::END) });
	add("ui_text_caret_document_end.macos", { mod(cmd, Key::DOWN), mod(cmd, Key::END) });
	add("ui_text_caret_add_below", { mod(cmd_shift, Key::DOWN) });
	add("ui_text_caret_add_below.macos", { mod(cmd_shift, Key::L) });
	add("ui_text_caret_add_above", { mod(cmd_shift, Key::UP) });
	add("ui_text_caret_add_above.macos", { mod(cmd_shift, Key::O) });
	add("ui_text_scroll_up", { mod(cmd, Key::UP) });
	// On macOS the cmd mask with Up already goes to ui_text_caret_document_start, so scrolling
	// adds Alt.
	add("ui_text_scroll_up.macos", { mod(cmd_alt, Key::UP) });
	add("ui_text_scroll_down", { mod(cmd, Key::DOWN) });
	add("ui_text_scroll_down.macos", { mod(cmd_alt, Key::DOWN) });
	add("ui_text_select_all", { mod(cmd, Key::A) });
	add("ui_text_select_word_under_caret", { mod(M::ALT, Key::G) });
	add("ui_text_select_word_under_caret.macos", { mod(M::CTRL | M::META, Key::G) });
	add("ui_text_add_selection_for_next_occurrence", { mod(cmd, Key::D) });
	add("ui_text_skip_selection_for_next_occurrence", { mod(cmd_alt, Key::D) });
	add("ui_text_clear_carets_and_selection", { key(Key::ESCAPE) });
	add("ui_text_toggle_insert_mode", { key(Key::INSERT) });
	add("ui_menu", { key(Key::MENU) });
	add("ui_text_submit", { key(Key::ENTER), key(Key::KP_ENTER) });
	add("ui_unicode_start", { mod(M::CTRL | M::SHIFT, Key::U) });
	add("ui_graph_duplicate", { mod(cmd, Key::D) });
	add("ui_graph_delete", { key(Key::KEY_DELETE) });
	add("ui_filedialog_up_one_level", { key(Key::BACKSPACE) });
	add("ui_filedialog_refresh", { key(Key::F5) });
	add("ui_filedialog_show_hidden", { key(Key::H) });
	add("ui_swap_input_direction", { mod(cmd, Key::QUOTELEFT) });
}

// An entry name's base and feature tag ("" without one).
void split_builtin_name(const String &p_name, String &r_base, String &r_tag) {
	const PackedStringArray parts = p_name.split(".");
	r_base = parts[0];
	// Only the first two parts count; anything after a second dot is ignored.
	r_tag = parts.size() >= 2 ? parts[1] : String();
}

bool builtin_platform_has(const String &p_tag) {
	OS *os = OS::get_singleton();
	// Without an OS object no feature is present, so every variant is dropped and the base entries
	// remain. The resolved table is cached, so the OS must be set up before its first request.
	return os != nullptr && os->has_feature(p_tag);
}

} // namespace

const HashMap<String, List<Ref<InputEvent>>> &InputMap::get_builtins() {
	// An empty table doubles as the "not built yet" mark, which works because the fill always adds
	// entries.
	if (default_builtin_cache.is_empty()) {
		fill_builtin_actions(default_builtin_cache);
	}
	return default_builtin_cache;
}

const HashMap<String, List<Ref<InputEvent>>> &InputMap::get_builtins_with_overrides() {
	if (!default_builtin_with_overrides_cache.is_empty()) {
		return default_builtin_with_overrides_cache;
	}
	const HashMap<String, List<Ref<InputEvent>>> &builtins = get_builtins();

	// Two passes are needed because a base entry stands before its variant in the table: a single
	// pass would have inserted the base before learning that it is replaced.
	HashSet<String> overridden;
	String base;
	String tag;
	for (const auto &entry : builtins) {
		split_builtin_name(entry.key, base, tag);
		if (!tag.is_empty() && builtin_platform_has(tag)) {
			overridden.insert(base);
		}
	}
	for (const auto &entry : builtins) {
		split_builtin_name(entry.key, base, tag);
		// An untagged entry is dropped when a variant replaces it, a tagged one when the platform
		// lacks its feature. On macOS "ui_text_delete_word" goes and its ".macos" form stays;
		// elsewhere it is the other way round.
		if (tag.is_empty() ? overridden.has(base) : !builtin_platform_has(tag)) {
			continue;
		}
		// Stored under the base name, so callers never see a tag. No base has more than one
		// variant in the table, so each name is inserted once.
		default_builtin_with_overrides_cache.insert(base, entry.value);
	}
	return default_builtin_with_overrides_cache;
}

// Does not clear the table first. For an action already present, add_action reports the duplicate
// and keeps its dead zone, and the key events below then join its existing list.
void InputMap::load_default() {
	// A copy: the actions are added while the table is walked.
	const HashMap<String, List<Ref<InputEvent>>> resolved = get_builtins_with_overrides();
	for (const auto &entry : resolved) {
		const StringName name = entry.key;
		add_action(name, DEFAULT_DEADZONE);
		for (const Ref<InputEvent> &event : entry.value) {
			// Joypad events are left out: ui_left keeps one of its three events, the Left key.
			if (Object::cast_to<InputEventKey>(event.ptr()) != nullptr) {
				// The action shares the event object with the built-in tables, so changing it
				// through the map changes it there too. Adding it goes through the usual duplicate
				// check.
				action_add_event(name, event);
			}
		}
	}
}
