// The global constants registry and its table. The table is a set of constant blocks, one
// per enum, in the order scripts see them; the values come from the engine's own enums, so
// that the published numbers cannot drift from the ones the engine uses. An enum's name is
// the class name of its type description (Variant::Type becomes "Variant.Type"), the same
// name method descriptions give the enum, so the script tools can match the two.

#include "core/core_constants.h"

#include "core/input/input_enums.h"
#include "core/math/math_defs.h"
#include "core/object/method_bind.h"
#include "core/object/property_info.h"
#include "core/os/error_list.h"
#include "core/os/keyboard.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

namespace {

// One published constant, kept by value in both the flat list and its enum's own list. The two
// copies are independent of each other but share the same name text.
struct _CoreConstant {
	// Holds the dotted class name from the type description, not the C++ spelling in the block
	// table, so it can be used directly as a key into _global_enums.
	StringName enum_name;
	const char *name = nullptr; // Static text; not copied.
	int64_t value = 0;
};

// Every constant in publication order. An entry's position here is the index that CoreConstants
// hands out, so entries are only appended, or dropped all together; removing or reordering one
// would invalidate the positions stored in the map below.
Vector<_CoreConstant> _global_constant_list;
// Maps a constant's name to its position in _global_constant_list. All enums share this one set of
// names, which is why a constant needs a name that is unique across every block, not just within
// its own enum.
HashMap<StringName, int32_t> _global_constants_map;
// Holds each enum's constants again, grouped under the enum's name and in row order, so that
// reading one enum doesn't require a scan of the whole list.
HashMap<StringName, Vector<_CoreConstant>> _global_enums;

// Compile-time form of a constant. It has no enum name because a row gets that from the block it
// sits in, and it stays a plain aggregate so that the tables can be written as brace lists.
struct ConstantRow {
	const char *name;
	int64_t value;
};

// Ties a row array to its enum. The array's length has to travel along in count, since the rows
// pointer no longer carries it.
struct EnumBlock {
	const char *qualified_name; // As declared ("Variant::Type").
	// Only passed on to the type description when the enum's name is built; the registry itself
	// doesn't record whether an enum is a bitfield.
	bool is_bitfield;
	const ConstantRow *rows;
	int32_t count;
};

// Turns the name into a string literal, which lives as long as the program, so the registry can
// keep the bare pointer. The explicit int64_t conversion is needed because scoped enums don't
// convert to integers by themselves.
#define VX_ROW(m_name, m_value) \
	{ #m_name, int64_t(m_value) }
// For constants whose published name equals the C++ identifier: VX_SAME(SIDE_LEFT) gives {
// "SIDE_LEFT", int64_t(SIDE_LEFT) }, so renaming the enumerator also renames what scripts see.
#define VX_SAME(m_name) VX_ROW(m_name, m_name)

// Row order within an array becomes index order. With the registry empty at the start, these four
// rows take indices 0 to 3 and the corner rows 4 to 7.
const ConstantRow side_rows[] = { VX_SAME(SIDE_LEFT), VX_SAME(SIDE_TOP), VX_SAME(SIDE_RIGHT), VX_SAME(SIDE_BOTTOM) };
const ConstantRow corner_rows[] = { VX_SAME(CORNER_TOP_LEFT), VX_SAME(CORNER_TOP_RIGHT), VX_SAME(CORNER_BOTTOM_RIGHT), VX_SAME(CORNER_BOTTOM_LEFT) };
// Vertical first: the published order predates the values.
const ConstantRow orientation_rows[] = { VX_SAME(VERTICAL), VX_SAME(HORIZONTAL) };
const ConstantRow clock_direction_rows[] = { VX_SAME(CLOCKWISE), VX_SAME(COUNTERCLOCKWISE) };
const ConstantRow horizontal_alignment_rows[] = {
	VX_SAME(HORIZONTAL_ALIGNMENT_LEFT),
	VX_SAME(HORIZONTAL_ALIGNMENT_CENTER),
	VX_SAME(HORIZONTAL_ALIGNMENT_RIGHT),
	VX_SAME(HORIZONTAL_ALIGNMENT_FILL),
};
const ConstantRow vertical_alignment_rows[] = {
	VX_SAME(VERTICAL_ALIGNMENT_TOP),
	VX_SAME(VERTICAL_ALIGNMENT_CENTER),
	VX_SAME(VERTICAL_ALIGNMENT_BOTTOM),
	VX_SAME(VERTICAL_ALIGNMENT_FILL),
};
// Nothing in the registration compares values, and only names serve as keys, so rows of one enum
// may carry the same number and are all kept.
const ConstantRow inline_alignment_rows[] = {
	VX_SAME(INLINE_ALIGNMENT_TOP_TO),
	VX_SAME(INLINE_ALIGNMENT_CENTER_TO),
	VX_SAME(INLINE_ALIGNMENT_BASELINE_TO),
	VX_SAME(INLINE_ALIGNMENT_BOTTOM_TO),
	VX_SAME(INLINE_ALIGNMENT_TO_TOP),
	VX_SAME(INLINE_ALIGNMENT_TO_CENTER),
	VX_SAME(INLINE_ALIGNMENT_TO_BASELINE),
	VX_SAME(INLINE_ALIGNMENT_TO_BOTTOM),
	VX_SAME(INLINE_ALIGNMENT_TOP),
	VX_SAME(INLINE_ALIGNMENT_CENTER),
	VX_SAME(INLINE_ALIGNMENT_BOTTOM),
	VX_SAME(INLINE_ALIGNMENT_IMAGE_MASK),
	VX_SAME(INLINE_ALIGNMENT_TEXT_MASK),
};
const ConstantRow euler_order_rows[] = {
	VX_SAME(EULER_ORDER_XYZ),
	VX_SAME(EULER_ORDER_XZY),
	VX_SAME(EULER_ORDER_YXZ),
	VX_SAME(EULER_ORDER_YZX),
	VX_SAME(EULER_ORDER_ZXY),
	VX_SAME(EULER_ORDER_ZYX),
};

// Adds the KEY_ prefix to the published name only: VX_KEY(ESCAPE) gives "KEY_ESCAPE" with the
// value of Key::ESCAPE. Rows whose enumerator already carries the prefix, KEY_DELETE and the
// digits, use VX_ROW instead. A digit could not go through this macro anyway, as Key::0 is not a
// valid name.
#define VX_KEY(m_key) VX_ROW(KEY_##m_key, Key::m_key)
// The keypad run is published before the media keys although its numbers are higher, and
// the unknown key before the printable ones.
const ConstantRow key_rows[] = {
	VX_KEY(NONE),
	VX_KEY(SPECIAL),
	VX_KEY(ESCAPE),
	VX_KEY(TAB),
	VX_KEY(BACKTAB),
	VX_KEY(BACKSPACE),
	VX_KEY(ENTER),
	VX_KEY(KP_ENTER),
	VX_KEY(INSERT),
	VX_ROW(KEY_DELETE, Key::KEY_DELETE),
	VX_KEY(PAUSE),
	VX_KEY(PRINT),
	VX_KEY(SYSREQ),
	VX_KEY(CLEAR),
	VX_KEY(HOME),
	VX_KEY(END),
	VX_KEY(LEFT),
	VX_KEY(UP),
	VX_KEY(RIGHT),
	VX_KEY(DOWN),
	VX_KEY(PAGEUP),
	VX_KEY(PAGEDOWN),
	VX_KEY(SHIFT),
	VX_KEY(CTRL),
	VX_KEY(META),
	VX_KEY(ALT),
	VX_KEY(CAPSLOCK),
	VX_KEY(NUMLOCK),
	VX_KEY(SCROLLLOCK),
	VX_KEY(F1),
	VX_KEY(F2),
	VX_KEY(F3),
	VX_KEY(F4),
	VX_KEY(F5),
	VX_KEY(F6),
	VX_KEY(F7),
	VX_KEY(F8),
	VX_KEY(F9),
	VX_KEY(F10),
	VX_KEY(F11),
	VX_KEY(F12),
	VX_KEY(F13),
	VX_KEY(F14),
	VX_KEY(F15),
	VX_KEY(F16),
	VX_KEY(F17),
	VX_KEY(F18),
	VX_KEY(F19),
	VX_KEY(F20),
	VX_KEY(F21),
	VX_KEY(F22),
	VX_KEY(F23),
	VX_KEY(F24),
	VX_KEY(F25),
	VX_KEY(F26),
	VX_KEY(F27),
	VX_KEY(F28),
	VX_KEY(F29),
	VX_KEY(F30),
	VX_KEY(F31),
	VX_KEY(F32),
	VX_KEY(F33),
	VX_KEY(F34),
	VX_KEY(F35),
	VX_KEY(KP_MULTIPLY),
	VX_KEY(KP_DIVIDE),
	VX_KEY(KP_SUBTRACT),
	VX_KEY(KP_PERIOD),
	VX_KEY(KP_ADD),
	VX_KEY(KP_0),
	VX_KEY(KP_1),
	VX_KEY(KP_2),
	VX_KEY(KP_3),
	VX_KEY(KP_4),
	VX_KEY(KP_5),
	VX_KEY(KP_6),
	VX_KEY(KP_7),
	VX_KEY(KP_8),
	VX_KEY(KP_9),
	VX_KEY(MENU),
	VX_KEY(HYPER),
	VX_KEY(HELP),
	VX_KEY(BACK),
	VX_KEY(FORWARD),
	VX_KEY(STOP),
	VX_KEY(REFRESH),
	VX_KEY(VOLUMEDOWN),
	VX_KEY(VOLUMEMUTE),
	VX_KEY(VOLUMEUP),
	VX_KEY(MEDIAPLAY),
	VX_KEY(MEDIASTOP),
	VX_KEY(MEDIAPREVIOUS),
	VX_KEY(MEDIANEXT),
	VX_KEY(MEDIARECORD),
	VX_KEY(HOMEPAGE),
	VX_KEY(FAVORITES),
	VX_KEY(SEARCH),
	VX_KEY(STANDBY),
	VX_KEY(OPENURL),
	VX_KEY(LAUNCHMAIL),
	VX_KEY(LAUNCHMEDIA),
	VX_KEY(LAUNCH0),
	VX_KEY(LAUNCH1),
	VX_KEY(LAUNCH2),
	VX_KEY(LAUNCH3),
	VX_KEY(LAUNCH4),
	VX_KEY(LAUNCH5),
	VX_KEY(LAUNCH6),
	VX_KEY(LAUNCH7),
	VX_KEY(LAUNCH8),
	VX_KEY(LAUNCH9),
	VX_KEY(LAUNCHA),
	VX_KEY(LAUNCHB),
	VX_KEY(LAUNCHC),
	VX_KEY(LAUNCHD),
	VX_KEY(LAUNCHE),
	VX_KEY(LAUNCHF),
	VX_KEY(GLOBE),
	VX_KEY(KEYBOARD),
	VX_KEY(JIS_EISU),
	VX_KEY(JIS_KANA),
	VX_KEY(UNKNOWN),
	VX_KEY(SPACE),
	VX_KEY(EXCLAM),
	VX_KEY(QUOTEDBL),
	VX_KEY(NUMBERSIGN),
	VX_KEY(DOLLAR),
	VX_KEY(PERCENT),
	VX_KEY(AMPERSAND),
	VX_KEY(APOSTROPHE),
	VX_KEY(PARENLEFT),
	VX_KEY(PARENRIGHT),
	VX_KEY(ASTERISK),
	VX_KEY(PLUS),
	VX_KEY(COMMA),
	VX_KEY(MINUS),
	VX_KEY(PERIOD),
	VX_KEY(SLASH),
	VX_ROW(KEY_0, Key::KEY_0),
	VX_ROW(KEY_1, Key::KEY_1),
	VX_ROW(KEY_2, Key::KEY_2),
	VX_ROW(KEY_3, Key::KEY_3),
	VX_ROW(KEY_4, Key::KEY_4),
	VX_ROW(KEY_5, Key::KEY_5),
	VX_ROW(KEY_6, Key::KEY_6),
	VX_ROW(KEY_7, Key::KEY_7),
	VX_ROW(KEY_8, Key::KEY_8),
	VX_ROW(KEY_9, Key::KEY_9),
	VX_KEY(COLON),
	VX_KEY(SEMICOLON),
	VX_KEY(LESS),
	VX_KEY(EQUAL),
	VX_KEY(GREATER),
	VX_KEY(QUESTION),
	VX_KEY(AT),
	VX_KEY(A),
	VX_KEY(B),
	VX_KEY(C),
	VX_KEY(D),
	VX_KEY(E),
	VX_KEY(F),
	VX_KEY(G),
	VX_KEY(H),
	VX_KEY(I),
	VX_KEY(J),
	VX_KEY(K),
	VX_KEY(L),
	VX_KEY(M),
	VX_KEY(N),
	VX_KEY(O),
	VX_KEY(P),
	VX_KEY(Q),
	VX_KEY(R),
	VX_KEY(S),
	VX_KEY(T),
	VX_KEY(U),
	VX_KEY(V),
	VX_KEY(W),
	VX_KEY(X),
	VX_KEY(Y),
	VX_KEY(Z),
	VX_KEY(BRACKETLEFT),
	VX_KEY(BACKSLASH),
	VX_KEY(BRACKETRIGHT),
	VX_KEY(ASCIICIRCUM),
	VX_KEY(UNDERSCORE),
	VX_KEY(QUOTELEFT),
	VX_KEY(BRACELEFT),
	VX_KEY(BAR),
	VX_KEY(BRACERIGHT),
	VX_KEY(ASCIITILDE),
	VX_KEY(YEN),
	VX_KEY(SECTION),
};
#undef VX_KEY

// Spelled out in full because the published names follow no single prefix: the first two end in
// _MASK, while the others put KEY_MASK_ in front of the enumerator.
const ConstantRow key_modifier_mask_rows[] = {
	VX_ROW(KEY_CODE_MASK, KeyModifierMask::CODE_MASK),
	VX_ROW(KEY_MODIFIER_MASK, KeyModifierMask::MODIFIER_MASK),
	VX_ROW(KEY_MASK_CMD_OR_CTRL, KeyModifierMask::CMD_OR_CTRL),
	VX_ROW(KEY_MASK_SHIFT, KeyModifierMask::SHIFT),
	VX_ROW(KEY_MASK_ALT, KeyModifierMask::ALT),
	VX_ROW(KEY_MASK_META, KeyModifierMask::META),
	VX_ROW(KEY_MASK_CTRL, KeyModifierMask::CTRL),
	VX_ROW(KEY_MASK_KPAD, KeyModifierMask::KPAD),
	VX_ROW(KEY_MASK_GROUP_SWITCH, KeyModifierMask::GROUP_SWITCH),
};
const ConstantRow key_location_rows[] = {
	VX_ROW(KEY_LOCATION_UNSPECIFIED, KeyLocation::UNSPECIFIED),
	VX_ROW(KEY_LOCATION_LEFT, KeyLocation::LEFT),
	VX_ROW(KEY_LOCATION_RIGHT, KeyLocation::RIGHT),
};

// The prefix keeps short enumerators apart in the shared name map. VX_MOUSE(LEFT) gives
// "MOUSE_BUTTON_LEFT", which can't collide with "KEY_LEFT" from the key rows.
#define VX_MOUSE(m_button) VX_ROW(MOUSE_BUTTON_##m_button, MouseButton::m_button)
const ConstantRow mouse_button_rows[] = {
	VX_MOUSE(NONE),
	VX_MOUSE(LEFT),
	VX_MOUSE(RIGHT),
	VX_MOUSE(MIDDLE),
	VX_MOUSE(WHEEL_UP),
	VX_MOUSE(WHEEL_DOWN),
	VX_MOUSE(WHEEL_LEFT),
	VX_MOUSE(WHEEL_RIGHT),
	VX_MOUSE(XBUTTON1),
	VX_MOUSE(XBUTTON2),
};
#undef VX_MOUSE
// The enumerator is pasted unchanged, so MB_XBUTTON1 is published as
// "MOUSE_BUTTON_MASK_MB_XBUTTON1", with the MB_ part included.
#define VX_MOUSE_MASK(m_mask) VX_ROW(MOUSE_BUTTON_MASK_##m_mask, MouseButtonMask::m_mask)
const ConstantRow mouse_button_mask_rows[] = {
	VX_MOUSE_MASK(LEFT),
	VX_MOUSE_MASK(RIGHT),
	VX_MOUSE_MASK(MIDDLE),
	VX_MOUSE_MASK(MB_XBUTTON1),
	VX_MOUSE_MASK(MB_XBUTTON2),
};
#undef VX_MOUSE_MASK
#define VX_JOY_BUTTON(m_button) VX_ROW(JOY_BUTTON_##m_button, JoyButton::m_button)
// The INVALID, SDL_MAX and MAX rows are registered like real buttons. Code that lists this enum's
// values therefore receives them too and has to skip them if it wants buttons only.
const ConstantRow joy_button_rows[] = {
	VX_JOY_BUTTON(INVALID),
	VX_JOY_BUTTON(A),
	VX_JOY_BUTTON(B),
	VX_JOY_BUTTON(X),
	VX_JOY_BUTTON(Y),
	VX_JOY_BUTTON(BACK),
	VX_JOY_BUTTON(GUIDE),
	VX_JOY_BUTTON(START),
	VX_JOY_BUTTON(LEFT_STICK),
	VX_JOY_BUTTON(RIGHT_STICK),
	VX_JOY_BUTTON(LEFT_SHOULDER),
	VX_JOY_BUTTON(RIGHT_SHOULDER),
	VX_JOY_BUTTON(DPAD_UP),
	VX_JOY_BUTTON(DPAD_DOWN),
	VX_JOY_BUTTON(DPAD_LEFT),
	VX_JOY_BUTTON(DPAD_RIGHT),
	VX_JOY_BUTTON(MISC1),
	VX_JOY_BUTTON(PADDLE1),
	VX_JOY_BUTTON(PADDLE2),
	VX_JOY_BUTTON(PADDLE3),
	VX_JOY_BUTTON(PADDLE4),
	VX_JOY_BUTTON(TOUCHPAD),
	VX_JOY_BUTTON(SDL_MAX),
	VX_JOY_BUTTON(MAX),
};
#undef VX_JOY_BUTTON
// Same scheme as the button macro, with a separate prefix: both enums have INVALID, SDL_MAX and
// MAX, and without JOY_AXIS_ and JOY_BUTTON_ the later ones would take over the earlier names in
// the map.
#define VX_JOY_AXIS(m_axis) VX_ROW(JOY_AXIS_##m_axis, JoyAxis::m_axis)
const ConstantRow joy_axis_rows[] = {
	VX_JOY_AXIS(INVALID),
	VX_JOY_AXIS(LEFT_X),
	VX_JOY_AXIS(LEFT_Y),
	VX_JOY_AXIS(RIGHT_X),
	VX_JOY_AXIS(RIGHT_Y),
	VX_JOY_AXIS(TRIGGER_LEFT),
	VX_JOY_AXIS(TRIGGER_RIGHT),
	VX_JOY_AXIS(SDL_MAX),
	VX_JOY_AXIS(MAX),
};
#undef VX_JOY_AXIS
// START also exists among the joypad buttons and STOP among the keys; the MIDI_MESSAGE_ prefix
// keeps those names distinct.
#define VX_MIDI(m_message) VX_ROW(MIDI_MESSAGE_##m_message, MIDIMessage::m_message)
const ConstantRow midi_message_rows[] = {
	VX_MIDI(NONE),
	VX_MIDI(NOTE_OFF),
	VX_MIDI(NOTE_ON),
	VX_MIDI(AFTERTOUCH),
	VX_MIDI(CONTROL_CHANGE),
	VX_MIDI(PROGRAM_CHANGE),
	VX_MIDI(CHANNEL_PRESSURE),
	VX_MIDI(PITCH_BEND),
	VX_MIDI(SYSTEM_EXCLUSIVE),
	VX_MIDI(QUARTER_FRAME),
	VX_MIDI(SONG_POSITION_POINTER),
	VX_MIDI(SONG_SELECT),
	VX_MIDI(TUNE_REQUEST),
	VX_MIDI(TIMING_CLOCK),
	VX_MIDI(START),
	VX_MIDI(CONTINUE),
	VX_MIDI(STOP),
	VX_MIDI(ACTIVE_SENSING),
	VX_MIDI(SYSTEM_RESET),
};
#undef VX_MIDI

// OK and FAILED are published without any prefix, so no other block may use these two words as
// constant names. A new error code needs a row here and a new number in the count check below the
// block table.
const ConstantRow error_rows[] = {
	VX_SAME(OK),
	VX_SAME(FAILED),
	VX_SAME(ERR_UNAVAILABLE),
	VX_SAME(ERR_UNCONFIGURED),
	VX_SAME(ERR_UNAUTHORIZED),
	VX_SAME(ERR_PARAMETER_RANGE_ERROR),
	VX_SAME(ERR_OUT_OF_MEMORY),
	VX_SAME(ERR_FILE_NOT_FOUND),
	VX_SAME(ERR_FILE_BAD_DRIVE),
	VX_SAME(ERR_FILE_BAD_PATH),
	VX_SAME(ERR_FILE_NO_PERMISSION),
	VX_SAME(ERR_FILE_ALREADY_IN_USE),
	VX_SAME(ERR_FILE_CANT_OPEN),
	VX_SAME(ERR_FILE_CANT_WRITE),
	VX_SAME(ERR_FILE_CANT_READ),
	VX_SAME(ERR_FILE_UNRECOGNIZED),
	VX_SAME(ERR_FILE_CORRUPT),
	VX_SAME(ERR_FILE_MISSING_DEPENDENCIES),
	VX_SAME(ERR_FILE_EOF),
	VX_SAME(ERR_CANT_OPEN),
	VX_SAME(ERR_CANT_CREATE),
	VX_SAME(ERR_QUERY_FAILED),
	VX_SAME(ERR_ALREADY_IN_USE),
	VX_SAME(ERR_LOCKED),
	VX_SAME(ERR_TIMEOUT),
	VX_SAME(ERR_CANT_CONNECT),
	VX_SAME(ERR_CANT_RESOLVE),
	VX_SAME(ERR_CONNECTION_ERROR),
	VX_SAME(ERR_CANT_ACQUIRE_RESOURCE),
	VX_SAME(ERR_CANT_FORK),
	VX_SAME(ERR_INVALID_DATA),
	VX_SAME(ERR_INVALID_PARAMETER),
	VX_SAME(ERR_ALREADY_EXISTS),
	VX_SAME(ERR_DOES_NOT_EXIST),
	VX_SAME(ERR_DATABASE_CANT_READ),
	VX_SAME(ERR_DATABASE_CANT_WRITE),
	VX_SAME(ERR_COMPILATION_FAILED),
	VX_SAME(ERR_METHOD_NOT_FOUND),
	VX_SAME(ERR_LINK_FAILED),
	VX_SAME(ERR_SCRIPT_FAILED),
	VX_SAME(ERR_CYCLIC_LINK),
	VX_SAME(ERR_INVALID_DECLARATION),
	VX_SAME(ERR_DUPLICATE_SYMBOL),
	VX_SAME(ERR_PARSE_ERROR),
	VX_SAME(ERR_BUSY),
	VX_SAME(ERR_SKIP),
	VX_SAME(ERR_HELP),
	VX_SAME(ERR_BUG),
	VX_SAME(ERR_PRINTER_ON_FIRE),
};

// The hints added later were published after the groups they extend.
const ConstantRow property_hint_rows[] = {
	VX_SAME(PROPERTY_HINT_NONE),
	VX_SAME(PROPERTY_HINT_RANGE),
	VX_SAME(PROPERTY_HINT_ENUM),
	VX_SAME(PROPERTY_HINT_ENUM_SUGGESTION),
	VX_SAME(PROPERTY_HINT_EXP_EASING),
	VX_SAME(PROPERTY_HINT_LINK),
	VX_SAME(PROPERTY_HINT_FLAGS),
	VX_SAME(PROPERTY_HINT_LAYERS_2D_RENDER),
	VX_SAME(PROPERTY_HINT_LAYERS_2D_PHYSICS),
	VX_SAME(PROPERTY_HINT_LAYERS_2D_NAVIGATION),
	VX_SAME(PROPERTY_HINT_LAYERS_3D_RENDER),
	VX_SAME(PROPERTY_HINT_LAYERS_3D_PHYSICS),
	VX_SAME(PROPERTY_HINT_LAYERS_3D_NAVIGATION),
	VX_SAME(PROPERTY_HINT_LAYERS_AVOIDANCE),
	VX_SAME(PROPERTY_HINT_FILE),
	VX_SAME(PROPERTY_HINT_DIR),
	VX_SAME(PROPERTY_HINT_GLOBAL_FILE),
	VX_SAME(PROPERTY_HINT_GLOBAL_DIR),
	VX_SAME(PROPERTY_HINT_RESOURCE_TYPE),
	VX_SAME(PROPERTY_HINT_MULTILINE_TEXT),
	VX_SAME(PROPERTY_HINT_EXPRESSION),
	VX_SAME(PROPERTY_HINT_PLACEHOLDER_TEXT),
	VX_SAME(PROPERTY_HINT_COLOR_NO_ALPHA),
	VX_SAME(PROPERTY_HINT_OBJECT_ID),
	VX_SAME(PROPERTY_HINT_TYPE_STRING),
	VX_SAME(PROPERTY_HINT_NODE_PATH_TO_EDITED_NODE),
	VX_SAME(PROPERTY_HINT_OBJECT_TOO_BIG),
	VX_SAME(PROPERTY_HINT_NODE_PATH_VALID_TYPES),
	VX_SAME(PROPERTY_HINT_SAVE_FILE),
	VX_SAME(PROPERTY_HINT_GLOBAL_SAVE_FILE),
	VX_SAME(PROPERTY_HINT_INT_IS_OBJECTID),
	VX_SAME(PROPERTY_HINT_INT_IS_POINTER),
	VX_SAME(PROPERTY_HINT_ARRAY_TYPE),
	VX_SAME(PROPERTY_HINT_DICTIONARY_TYPE),
	VX_SAME(PROPERTY_HINT_LOCALE_ID),
	VX_SAME(PROPERTY_HINT_LOCALIZABLE_STRING),
	VX_SAME(PROPERTY_HINT_NODE_TYPE),
	VX_SAME(PROPERTY_HINT_HIDE_QUATERNION_EDIT),
	VX_SAME(PROPERTY_HINT_PASSWORD),
	VX_SAME(PROPERTY_HINT_TOOL_BUTTON),
	VX_SAME(PROPERTY_HINT_ONESHOT),
	VX_SAME(PROPERTY_HINT_MAX),
};
// These rows form a bitfield enum, which is marked by the true in their enum_blocks entry and not
// by anything in the array.
const ConstantRow property_usage_rows[] = {
	VX_SAME(PROPERTY_USAGE_NONE),
	VX_SAME(PROPERTY_USAGE_STORAGE),
	VX_SAME(PROPERTY_USAGE_EDITOR),
	VX_SAME(PROPERTY_USAGE_INTERNAL),
	VX_SAME(PROPERTY_USAGE_CHECKABLE),
	VX_SAME(PROPERTY_USAGE_CHECKED),
	VX_SAME(PROPERTY_USAGE_GROUP),
	VX_SAME(PROPERTY_USAGE_CATEGORY),
	VX_SAME(PROPERTY_USAGE_SUBGROUP),
	VX_SAME(PROPERTY_USAGE_CLASS_IS_BITFIELD),
	VX_SAME(PROPERTY_USAGE_NO_INSTANCE_STATE),
	VX_SAME(PROPERTY_USAGE_RESTART_IF_CHANGED),
	VX_SAME(PROPERTY_USAGE_SCRIPT_VARIABLE),
	VX_SAME(PROPERTY_USAGE_STORE_IF_NULL),
	VX_SAME(PROPERTY_USAGE_UPDATE_ALL_IF_MODIFIED),
	VX_SAME(PROPERTY_USAGE_SCRIPT_DEFAULT_VALUE),
	VX_SAME(PROPERTY_USAGE_CLASS_IS_ENUM),
	VX_SAME(PROPERTY_USAGE_NIL_IS_VARIANT),
	VX_SAME(PROPERTY_USAGE_ARRAY),
	VX_SAME(PROPERTY_USAGE_ALWAYS_DUPLICATE),
	VX_SAME(PROPERTY_USAGE_NEVER_DUPLICATE),
	VX_SAME(PROPERTY_USAGE_HIGH_END_GFX),
	VX_SAME(PROPERTY_USAGE_NODE_PATH_FROM_SCENE_ROOT),
	VX_SAME(PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT),
	VX_SAME(PROPERTY_USAGE_KEYING_INCREMENTS),
	VX_SAME(PROPERTY_USAGE_DEFERRED_SET_RESOURCE),
	VX_SAME(PROPERTY_USAGE_EDITOR_INSTANTIATE_OBJECT),
	VX_SAME(PROPERTY_USAGE_EDITOR_BASIC_SETTING),
	VX_SAME(PROPERTY_USAGE_READ_ONLY),
	VX_SAME(PROPERTY_USAGE_SECRET),
	VX_SAME(PROPERTY_USAGE_DEFAULT),
	VX_SAME(PROPERTY_USAGE_NO_EDITOR),
};
const ConstantRow method_flag_rows[] = {
	VX_SAME(METHOD_FLAG_NORMAL),
	VX_SAME(METHOD_FLAG_EDITOR),
	VX_SAME(METHOD_FLAG_CONST),
	VX_SAME(METHOD_FLAG_VIRTUAL),
	VX_SAME(METHOD_FLAG_VARARG),
	VX_SAME(METHOD_FLAG_STATIC),
	VX_SAME(METHOD_FLAG_OBJECT_CORE),
	VX_SAME(METHOD_FLAG_VIRTUAL_REQUIRED),
	VX_SAME(METHOD_FLAGS_DEFAULT),
};

// VX_TYPE(NIL) gives "TYPE_NIL" with the value of Variant::NIL. The closing row is written out
// because the macro would publish VARIANT_MAX as "TYPE_VARIANT_MAX" instead of "TYPE_MAX".
#define VX_TYPE(m_type) VX_ROW(TYPE_##m_type, Variant::m_type)
const ConstantRow variant_type_rows[] = {
	VX_TYPE(NIL),
	VX_TYPE(BOOL),
	VX_TYPE(INT),
	VX_TYPE(FLOAT),
	VX_TYPE(STRING),
	VX_TYPE(VECTOR2),
	VX_TYPE(VECTOR2I),
	VX_TYPE(RECT2),
	VX_TYPE(RECT2I),
	VX_TYPE(VECTOR3),
	VX_TYPE(VECTOR3I),
	VX_TYPE(TRANSFORM2D),
	VX_TYPE(VECTOR4),
	VX_TYPE(VECTOR4I),
	VX_TYPE(PLANE),
	VX_TYPE(QUATERNION),
	VX_TYPE(AABB),
	VX_TYPE(BASIS),
	VX_TYPE(TRANSFORM3D),
	VX_TYPE(PROJECTION),
	VX_TYPE(COLOR),
	VX_TYPE(STRING_NAME),
	VX_TYPE(NODE_PATH),
	VX_TYPE(RID),
	VX_TYPE(OBJECT),
	VX_TYPE(CALLABLE),
	VX_TYPE(SIGNAL),
	VX_TYPE(DICTIONARY),
	VX_TYPE(ARRAY),
	VX_TYPE(PACKED_BYTE_ARRAY),
	VX_TYPE(PACKED_INT32_ARRAY),
	VX_TYPE(PACKED_INT64_ARRAY),
	VX_TYPE(PACKED_FLOAT32_ARRAY),
	VX_TYPE(PACKED_FLOAT64_ARRAY),
	VX_TYPE(PACKED_STRING_ARRAY),
	VX_TYPE(PACKED_VECTOR2_ARRAY),
	VX_TYPE(PACKED_VECTOR3_ARRAY),
	VX_TYPE(PACKED_COLOR_ARRAY),
	VX_TYPE(PACKED_VECTOR4_ARRAY),
	VX_ROW(TYPE_MAX, Variant::VARIANT_MAX),
};
#undef VX_TYPE
// Adds no prefix, since the enumerators already begin with OP_; the macro only supplies the
// Variant:: scope, which must stay out of the published name.
#define VX_OP(m_op) VX_ROW(m_op, Variant::m_op)
const ConstantRow variant_operator_rows[] = {
	VX_OP(OP_EQUAL),
	VX_OP(OP_NOT_EQUAL),
	VX_OP(OP_LESS),
	VX_OP(OP_LESS_EQUAL),
	VX_OP(OP_GREATER),
	VX_OP(OP_GREATER_EQUAL),
	VX_OP(OP_ADD),
	VX_OP(OP_SUBTRACT),
	VX_OP(OP_MULTIPLY),
	VX_OP(OP_DIVIDE),
	VX_OP(OP_NEGATE),
	VX_OP(OP_POSITIVE),
	VX_OP(OP_MODULE),
	VX_OP(OP_POWER),
	VX_OP(OP_SHIFT_LEFT),
	VX_OP(OP_SHIFT_RIGHT),
	VX_OP(OP_BIT_AND),
	VX_OP(OP_BIT_OR),
	VX_OP(OP_BIT_XOR),
	VX_OP(OP_BIT_NEGATE),
	VX_OP(OP_AND),
	VX_OP(OP_OR),
	VX_OP(OP_XOR),
	VX_OP(OP_NOT),
	VX_OP(OP_IN),
	VX_OP(OP_MAX),
};
#undef VX_OP
#undef VX_SAME
#undef VX_ROW

// The count is taken while m_rows still names an array: 4 corner rows give 4. It has to be worked
// out here, because the rows field stores only a pointer, and sizeof on that would give the
// pointer's size.
#define VX_BLOCK(m_enum, m_bitfield, m_rows) \
	{ m_enum, m_bitfield, m_rows, int32_t(sizeof(m_rows) / sizeof(m_rows[0])) }
// Block order decides index order across enums. The eight blocks before "Key" hold 39 rows, so
// KEY_NONE gets index 39 and the 193 keys run to 231. A row inserted in an early block shifts the
// index of each constant after it, while lookups by name go on working.
const EnumBlock enum_blocks[] = {
	VX_BLOCK("Side", false, side_rows),
	VX_BLOCK("Corner", false, corner_rows),
	VX_BLOCK("Orientation", false, orientation_rows),
	VX_BLOCK("ClockDirection", false, clock_direction_rows),
	VX_BLOCK("HorizontalAlignment", false, horizontal_alignment_rows),
	VX_BLOCK("VerticalAlignment", false, vertical_alignment_rows),
	VX_BLOCK("InlineAlignment", false, inline_alignment_rows),
	VX_BLOCK("EulerOrder", false, euler_order_rows),
	VX_BLOCK("Key", false, key_rows),
	VX_BLOCK("KeyModifierMask", true, key_modifier_mask_rows),
	VX_BLOCK("KeyLocation", false, key_location_rows),
	VX_BLOCK("MouseButton", false, mouse_button_rows),
	VX_BLOCK("MouseButtonMask", true, mouse_button_mask_rows),
	VX_BLOCK("JoyButton", false, joy_button_rows),
	VX_BLOCK("JoyAxis", false, joy_axis_rows),
	VX_BLOCK("MIDIMessage", false, midi_message_rows),
	VX_BLOCK("Error", false, error_rows),
	VX_BLOCK("PropertyHint", false, property_hint_rows),
	VX_BLOCK("PropertyUsageFlags", true, property_usage_rows),
	VX_BLOCK("MethodFlags", true, method_flag_rows),
	VX_BLOCK("Variant::Type", false, variant_type_rows),
	VX_BLOCK("Variant::Operator", false, variant_operator_rows),
};
#undef VX_BLOCK

// Published counts: a block that gains or loses a row changes every later position.
static_assert(sizeof(key_rows) / sizeof(key_rows[0]) == 193, "193 key constants");
// Compares the number of rows only. A row that is swapped, or listed twice in place of another,
// still passes, so names and order need checking by eye.
static_assert(sizeof(error_rows) / sizeof(error_rows[0]) == 49, "one constant per error code");
static_assert(sizeof(property_hint_rows) / sizeof(property_hint_rows[0]) == 42, "42 property hints");
static_assert(sizeof(property_usage_rows) / sizeof(property_usage_rows[0]) == 32, "32 usage flags");
// The expected size comes from the enum itself, so a new Variant type stops the build until it has
// a row. The 40 rows are 39 types plus TYPE_MAX, which matches VARIANT_MAX + 1 with VARIANT_MAX at
// 39.
static_assert(sizeof(variant_type_rows) / sizeof(variant_type_rows[0]) == Variant::VARIANT_MAX + 1, "one constant per type, and the count");
// Works in the same way for operators: 25 of them plus OP_MAX make 26 rows.
static_assert(sizeof(variant_operator_rows) / sizeof(variant_operator_rows[0]) == Variant::OP_MAX + 1, "one constant per operator, and the count");

// The enum's name as its type description gives it: the class name of the description.
StringName enum_type_class_name(const EnumBlock &p_block) {
	// Builds a whole type description and keeps just its class name. The result for
	// "Variant::Type" is "Variant.Type", so later enum lookups must use the dotted form; the C++
	// spelling will not be found.
	return method_bind_internal::enumeration(p_block.qualified_name, p_block.is_bitfield).class_name;
}

// Records one constant in all three containers, which must stay in step. p_name has to outlive the
// registry, because the pointer itself is stored.
void register_global_constant(const StringName &p_enum_name, const char *p_name, int64_t p_value) {
	_CoreConstant constant;
	constant.enum_name = p_enum_name;
	constant.name = p_name;
	constant.value = p_value;
	_global_constant_list.push_back(constant);
	// Taken after the append, so it is the new entry's own index: the first constant makes the
	// size 1 and gets position 0.
	const int32_t position = int32_t(_global_constant_list.size()) - 1;
	// Assignment replaces an earlier entry of the same name. A repeated name would leave both
	// constants in the list, but a lookup by name would reach only the later one.
	_global_constants_map[StringName(p_name)] = position;
	// The first constant of an enum creates its list here, so an enum becomes known to
	// has_global_enum only once it has a constant.
	_global_enums[p_enum_name].push_back(_global_constant_list.get(position));
}

} // namespace

// Expects an empty registry, as it only appends. One run over the table registers 509 constants,
// at indices 0 to 508; a second run without clear_global_constants would append them all again and
// point each name at its second copy.
void fill_global_constants() {
	for (const EnumBlock &block : enum_blocks) {
		// Built once per block, so that all its rows are filed under the same key.
		const StringName enum_name = enum_type_class_name(block);
		for (int32_t i = 0; i < block.count; i++) {
			register_global_constant(enum_name, block.rows[i].name, block.rows[i].value);
		}
	}
}

// Empties all three containers together, since positions left in the map would refer to list
// entries that are gone. It also releases the StringNames held by these static containers at a
// chosen moment instead of at static destruction. Afterwards fill_global_constants can build the
// registry anew.
void clear_global_constants() {
	_global_constant_list.clear();
	_global_constants_map.clear();
	_global_enums.clear();
}

// Gives the upper bound for the three index-based getters: valid indices run from 0 to this count
// minus 1. It is 0 before the registry is filled and after it is cleared.
int32_t CoreConstants::global_constant_count() {
	return int32_t(_global_constant_list.size());
}

// The caller keeps p_index below global_constant_count(), as no range test is made here. The
// returned text is a string literal not owned by the registry, so the pointer remains valid even
// after a clear.
const char *CoreConstants::global_constant_name_at(int32_t p_index) {
	return _global_constant_list.get(p_index).name;
}

// Takes a position in the published list, not a constant's number; a caller that has only the name
// gets the position from get_global_constant_index first.
int64_t CoreConstants::global_constant_value_at(int32_t p_index) {
	return _global_constant_list.get(p_index).value;
}

// The name returned is the very key under which the constant was grouped, so it can go straight
// into has_global_enum or get_enum_values.
StringName CoreConstants::global_constant_enum_at(int32_t p_index) {
	return _global_constant_list.get(p_index).enum_name;
}

// Returns the position for the index-based getters. An unknown name reports an error and gives -1,
// which must not be passed on to them as an index.
int32_t CoreConstants::get_global_constant_index(const StringName &p_name) {
	ERR_FAIL_COND_V_MSG(!_global_constants_map.has(p_name), -1, "Trying to get index of non-existing constant.");
	// Reading through a const reference selects the const lookup, which can't add an entry the way
	// the non-const one does during registration. The test above ensures that the name exists by
	// now.
	const HashMap<StringName, int32_t> &constants = _global_constants_map;
	return constants[p_name];
}

// Tests a name without reporting an error, so it suits names that may well be missing, ahead of a
// call to get_global_constant_index.
bool CoreConstants::has_global_constant(const StringName &p_name) {
	return _global_constants_map.has(p_name);
}

// Expects the name in type description form, such as "Variant.Type".
bool CoreConstants::has_global_enum(const StringName &p_enum) {
	return _global_enums.has(p_enum);
}

// Adds the enum's constants to the caller's map, name to value. The map isn't cleared first: other
// entries stay, and one with the same name gets the new value. With a null map or an unknown enum,
// an error is reported and nothing is written.
void CoreConstants::get_enum_values(const StringName &p_enum, HashMap<StringName, int64_t> *p_values) {
	ERR_FAIL_NULL_MSG(p_values, "Trying to get enum values with null map.");
	ERR_FAIL_COND_MSG(!_global_enums.has(p_enum), "Trying to get values of non-existing enum.");
	// Const for the same reason as in get_global_constant_index: a read must not create an empty
	// enum, which has_global_enum would then report as existing.
	const HashMap<StringName, Vector<_CoreConstant>> &enums = _global_enums;
	for (const _CoreConstant &constant : enums[p_enum]) {
		(*p_values)[StringName(constant.name)] = constant.value;
	}
}
