// Key names and the conversions between key values and their texts. The table keeps the
// order in which names were assigned; both directions walk it linearly and take the first
// match, so the order decides which name a code prints as and which code a name reads as.

#include "core/os/keyboard.h"

#include "core/os/os.h"
#include "core/string/char_utils.h"
#include "core/string/ustring.h"

namespace {

// The name is the field that ends a walk: a row whose name is null stops each loop over the table,
// whatever its code says.
struct KeyNameRow {
	Key code;
	const char *name;
};

#define VX_KEY_ROW(m_key, m_name) \
	{ Key::m_key, m_name }

// No name may contain "+", because find_keycode_from_string cuts its text at that sign; the plus
// key is therefore called "Plus". Names must also differ by more than letter case, since reading
// ignores case and a later row with the same name could not be reached.
const KeyNameRow key_name_rows[] = {
	VX_KEY_ROW(ESCAPE, "Escape"),
	VX_KEY_ROW(TAB, "Tab"),
	VX_KEY_ROW(BACKTAB, "Backtab"),
	VX_KEY_ROW(BACKSPACE, "Backspace"),
	VX_KEY_ROW(ENTER, "Enter"),
	VX_KEY_ROW(KP_ENTER, "Kp Enter"),
	VX_KEY_ROW(INSERT, "Insert"),
	VX_KEY_ROW(KEY_DELETE, "Delete"),
	VX_KEY_ROW(PAUSE, "Pause"),
	VX_KEY_ROW(PRINT, "Print"),
	VX_KEY_ROW(SYSREQ, "SysReq"),
	VX_KEY_ROW(CLEAR, "Clear"),
	VX_KEY_ROW(HOME, "Home"),
	VX_KEY_ROW(END, "End"),
	VX_KEY_ROW(LEFT, "Left"),
	VX_KEY_ROW(UP, "Up"),
	VX_KEY_ROW(RIGHT, "Right"),
	VX_KEY_ROW(DOWN, "Down"),
	VX_KEY_ROW(PAGEUP, "PageUp"),
	VX_KEY_ROW(PAGEDOWN, "PageDown"),
	VX_KEY_ROW(SHIFT, "Shift"),
	VX_KEY_ROW(CTRL, "Ctrl"),
	VX_KEY_ROW(META, "Windows"),
	VX_KEY_ROW(ALT, "Alt"),
	VX_KEY_ROW(CAPSLOCK, "CapsLock"),
	VX_KEY_ROW(NUMLOCK, "NumLock"),
	VX_KEY_ROW(SCROLLLOCK, "ScrollLock"),
	VX_KEY_ROW(F1, "F1"),
	VX_KEY_ROW(F2, "F2"),
	VX_KEY_ROW(F3, "F3"),
	VX_KEY_ROW(F4, "F4"),
	VX_KEY_ROW(F5, "F5"),
	VX_KEY_ROW(F6, "F6"),
	VX_KEY_ROW(F7, "F7"),
	VX_KEY_ROW(F8, "F8"),
	VX_KEY_ROW(F9, "F9"),
	VX_KEY_ROW(F10, "F10"),
	VX_KEY_ROW(F11, "F11"),
	VX_KEY_ROW(F12, "F12"),
	VX_KEY_ROW(F13, "F13"),
	VX_KEY_ROW(F14, "F14"),
	VX_KEY_ROW(F15, "F15"),
	VX_KEY_ROW(F16, "F16"),
	VX_KEY_ROW(F17, "F17"),
	VX_KEY_ROW(F18, "F18"),
	VX_KEY_ROW(F19, "F19"),
	VX_KEY_ROW(F20, "F20"),
	VX_KEY_ROW(F21, "F21"),
	VX_KEY_ROW(F22, "F22"),
	VX_KEY_ROW(F23, "F23"),
	VX_KEY_ROW(F24, "F24"),
	VX_KEY_ROW(F25, "F25"),
	VX_KEY_ROW(F26, "F26"),
	VX_KEY_ROW(F27, "F27"),
	VX_KEY_ROW(F28, "F28"),
	VX_KEY_ROW(F29, "F29"),
	VX_KEY_ROW(F30, "F30"),
	VX_KEY_ROW(F31, "F31"),
	VX_KEY_ROW(F32, "F32"),
	VX_KEY_ROW(F33, "F33"),
	VX_KEY_ROW(F34, "F34"),
	VX_KEY_ROW(F35, "F35"),
	VX_KEY_ROW(KP_MULTIPLY, "Kp Multiply"),
	VX_KEY_ROW(KP_DIVIDE, "Kp Divide"),
	VX_KEY_ROW(KP_SUBTRACT, "Kp Subtract"),
	VX_KEY_ROW(KP_PERIOD, "Kp Period"),
	VX_KEY_ROW(KP_ADD, "Kp Add"),
	VX_KEY_ROW(KP_0, "Kp 0"),
	VX_KEY_ROW(KP_1, "Kp 1"),
	VX_KEY_ROW(KP_2, "Kp 2"),
	VX_KEY_ROW(KP_3, "Kp 3"),
	VX_KEY_ROW(KP_4, "Kp 4"),
	VX_KEY_ROW(KP_5, "Kp 5"),
	VX_KEY_ROW(KP_6, "Kp 6"),
	VX_KEY_ROW(KP_7, "Kp 7"),
	VX_KEY_ROW(KP_8, "Kp 8"),
	VX_KEY_ROW(KP_9, "Kp 9"),
	VX_KEY_ROW(MENU, "Menu"),
	VX_KEY_ROW(HYPER, "Hyper"),
	VX_KEY_ROW(HELP, "Help"),
	VX_KEY_ROW(BACK, "Back"),
	VX_KEY_ROW(FORWARD, "Forward"),
	VX_KEY_ROW(STOP, "Stop"),
	VX_KEY_ROW(REFRESH, "Refresh"),
	VX_KEY_ROW(VOLUMEDOWN, "VolumeDown"),
	VX_KEY_ROW(VOLUMEMUTE, "VolumeMute"),
	VX_KEY_ROW(VOLUMEUP, "VolumeUp"),
	VX_KEY_ROW(MEDIAPLAY, "MediaPlay"),
	VX_KEY_ROW(MEDIASTOP, "MediaStop"),
	VX_KEY_ROW(MEDIAPREVIOUS, "MediaPrevious"),
	VX_KEY_ROW(MEDIANEXT, "MediaNext"),
	VX_KEY_ROW(MEDIARECORD, "MediaRecord"),
	VX_KEY_ROW(HOMEPAGE, "HomePage"),
	VX_KEY_ROW(FAVORITES, "Favorites"),
	VX_KEY_ROW(SEARCH, "Search"),
	VX_KEY_ROW(STANDBY, "StandBy"),
	VX_KEY_ROW(OPENURL, "OpenURL"),
	VX_KEY_ROW(LAUNCHMAIL, "LaunchMail"),
	VX_KEY_ROW(LAUNCHMEDIA, "LaunchMedia"),
	VX_KEY_ROW(LAUNCH0, "Launch0"),
	VX_KEY_ROW(LAUNCH1, "Launch1"),
	VX_KEY_ROW(LAUNCH2, "Launch2"),
	VX_KEY_ROW(LAUNCH3, "Launch3"),
	VX_KEY_ROW(LAUNCH4, "Launch4"),
	VX_KEY_ROW(LAUNCH5, "Launch5"),
	VX_KEY_ROW(LAUNCH6, "Launch6"),
	VX_KEY_ROW(LAUNCH7, "Launch7"),
	VX_KEY_ROW(LAUNCH8, "Launch8"),
	VX_KEY_ROW(LAUNCH9, "Launch9"),
	VX_KEY_ROW(LAUNCHA, "LaunchA"),
	VX_KEY_ROW(LAUNCHB, "LaunchB"),
	VX_KEY_ROW(LAUNCHC, "LaunchC"),
	VX_KEY_ROW(LAUNCHD, "LaunchD"),
	VX_KEY_ROW(LAUNCHE, "LaunchE"),
	VX_KEY_ROW(LAUNCHF, "LaunchF"),
	VX_KEY_ROW(GLOBE, "Globe"),
	VX_KEY_ROW(KEYBOARD, "On-screen keyboard"),
	VX_KEY_ROW(JIS_EISU, "JIS Eisu"),
	VX_KEY_ROW(JIS_KANA, "JIS Kana"),
	VX_KEY_ROW(UNKNOWN, "Unknown"),
	VX_KEY_ROW(SPACE, "Space"),
	VX_KEY_ROW(EXCLAM, "Exclam"),
	VX_KEY_ROW(QUOTEDBL, "QuoteDbl"),
	VX_KEY_ROW(NUMBERSIGN, "NumberSign"),
	VX_KEY_ROW(DOLLAR, "Dollar"),
	VX_KEY_ROW(PERCENT, "Percent"),
	VX_KEY_ROW(AMPERSAND, "Ampersand"),
	VX_KEY_ROW(APOSTROPHE, "Apostrophe"),
	VX_KEY_ROW(PARENLEFT, "ParenLeft"),
	VX_KEY_ROW(PARENRIGHT, "ParenRight"),
	VX_KEY_ROW(ASTERISK, "Asterisk"),
	VX_KEY_ROW(PLUS, "Plus"),
	VX_KEY_ROW(COMMA, "Comma"),
	VX_KEY_ROW(MINUS, "Minus"),
	VX_KEY_ROW(PERIOD, "Period"),
	VX_KEY_ROW(SLASH, "Slash"),
	VX_KEY_ROW(KEY_0, "0"),
	VX_KEY_ROW(KEY_1, "1"),
	VX_KEY_ROW(KEY_2, "2"),
	VX_KEY_ROW(KEY_3, "3"),
	VX_KEY_ROW(KEY_4, "4"),
	VX_KEY_ROW(KEY_5, "5"),
	VX_KEY_ROW(KEY_6, "6"),
	VX_KEY_ROW(KEY_7, "7"),
	VX_KEY_ROW(KEY_8, "8"),
	VX_KEY_ROW(KEY_9, "9"),
	VX_KEY_ROW(COLON, "Colon"),
	VX_KEY_ROW(SEMICOLON, "Semicolon"),
	VX_KEY_ROW(LESS, "Less"),
	VX_KEY_ROW(EQUAL, "Equal"),
	VX_KEY_ROW(GREATER, "Greater"),
	VX_KEY_ROW(QUESTION, "Question"),
	VX_KEY_ROW(AT, "At"),
	VX_KEY_ROW(A, "A"),
	VX_KEY_ROW(B, "B"),
	VX_KEY_ROW(C, "C"),
	VX_KEY_ROW(D, "D"),
	VX_KEY_ROW(E, "E"),
	VX_KEY_ROW(F, "F"),
	VX_KEY_ROW(G, "G"),
	VX_KEY_ROW(H, "H"),
	VX_KEY_ROW(I, "I"),
	VX_KEY_ROW(J, "J"),
	VX_KEY_ROW(K, "K"),
	VX_KEY_ROW(L, "L"),
	VX_KEY_ROW(M, "M"),
	VX_KEY_ROW(N, "N"),
	VX_KEY_ROW(O, "O"),
	VX_KEY_ROW(P, "P"),
	VX_KEY_ROW(Q, "Q"),
	VX_KEY_ROW(R, "R"),
	VX_KEY_ROW(S, "S"),
	VX_KEY_ROW(T, "T"),
	VX_KEY_ROW(U, "U"),
	VX_KEY_ROW(V, "V"),
	VX_KEY_ROW(W, "W"),
	VX_KEY_ROW(X, "X"),
	VX_KEY_ROW(Y, "Y"),
	VX_KEY_ROW(Z, "Z"),
	VX_KEY_ROW(BRACKETLEFT, "BracketLeft"),
	VX_KEY_ROW(BACKSLASH, "BackSlash"),
	VX_KEY_ROW(BRACKETRIGHT, "BracketRight"),
	VX_KEY_ROW(ASCIICIRCUM, "AsciiCircum"),
	VX_KEY_ROW(UNDERSCORE, "UnderScore"),
	VX_KEY_ROW(QUOTELEFT, "QuoteLeft"),
	VX_KEY_ROW(BRACELEFT, "BraceLeft"),
	VX_KEY_ROW(BAR, "Bar"),
	VX_KEY_ROW(BRACERIGHT, "BraceRight"),
	VX_KEY_ROW(ASCIITILDE, "AsciiTilde"),
	VX_KEY_ROW(YEN, "Yen"),
	VX_KEY_ROW(SECTION, "Section"),
	{ Key::NONE, nullptr },
};

#undef VX_KEY_ROW

// Every Key constant but NONE and SPECIAL has a row, and the table ends with the null row.
static_assert(sizeof(key_name_rows) / sizeof(key_name_rows[0]) == 192, "one name per key constant, and the end row");

// Ends with the separator rather than starting with it, so the key's name can follow directly. A
// value that holds the Shift bit and no key code thus prints as "Shift+".
void append_modifier(String &r_text, Key p_key) {
	r_text += find_key_name(p_key);
	r_text += "+";
}

// Compares with the table's own spelling, so modifiers are read by the same names that
// append_modifier prints. Renaming the row of Shift, Ctrl, Meta or Alt changes both directions at
// once.
bool names_key(const String &p_piece, Key p_key) {
	return p_piece.nocasecmp_to(find_key_name(p_key)) == 0;
}

} // namespace

// Without an OS singleton the answer is false, so the command modifier then prints as Ctrl.
bool is_command_key_meta() {
	OS *os = OS::get_singleton();
	return os != nullptr && (os->has_feature("macos") || os->has_feature("web_macos") || os->has_feature("web_ios"));
}

// Compares the whole value, so a caller holding modifier bits must mask them off first, as
// get_keycode_string does. The result is never null and points to constant text that nobody frees.
// NONE finds no name, because the loop stops at the end row before comparing its code.
const char *find_key_name(Key p_keycode) {
	for (const KeyNameRow *row = key_name_rows; row->name != nullptr; row++) {
		if (row->code == p_keycode) {
			return row->name;
		}
	}
	return "";
}

// Example: 0x03000053 holds the Shift bit (0x02000000), the command bit (0x01000000) and S (0x53).
// It prints as "Shift+Ctrl+S", or as "Shift+Windows+S" where the command key is Meta, since the
// table names that key "Windows". KPAD and GROUP_SWITCH add nothing to the text.
String get_keycode_string(Key p_code) {
	const uint32_t code = uint32_t(p_code);
	String text;
	if ((code & uint32_t(KeyModifierMask::SHIFT)) != 0) {
		append_modifier(text, Key::SHIFT);
	}
	if ((code & uint32_t(KeyModifierMask::ALT)) != 0) {
		append_modifier(text, Key::ALT);
	}
	// The text keeps only the resolved key: read back, it sets the CTRL or META bit and not
	// CMD_OR_CTRL. Stored texts with this modifier therefore depend on the system that printed
	// them.
	if ((code & uint32_t(KeyModifierMask::CMD_OR_CTRL)) != 0) {
		append_modifier(text, is_command_key_meta() ? Key::META : Key::CTRL);
	}
	if ((code & uint32_t(KeyModifierMask::CTRL)) != 0) {
		append_modifier(text, Key::CTRL);
	}
	if ((code & uint32_t(KeyModifierMask::META)) != 0) {
		append_modifier(text, Key::META);
	}

	// The table holds bare codes, so the modifier bits have to go before the lookup.
	const Key key = Key(code & uint32_t(KeyModifierMask::CODE_MASK));
	const char *name = find_key_name(key);
	if (name[0] != '\0') {
		text += name;
	} else if (key != Key::NONE) {
		// A code without a row is taken as a code point, for example 0xC4 as "Ä". NONE is excluded
		// above so that it adds no character.
		text += String::chr(char32_t(key));
	}
	return text;
}

// Example: "shift+ctrl+s" takes 0x53 from the row named "S", then adds 0x02000000 and 0x10000000,
// which gives 0x12000053.
Key find_keycode_from_string(const String &p_code) {
	const PackedStringArray pieces = p_code.split("+");
	// The lookup below indexes the last piece, so there must be at least one.
	if (pieces.is_empty()) {
		return Key::NONE;
	}

	uint32_t code = 0;
	// The last piece is only ever matched as a key: "Shift" alone gives Key::SHIFT, while
	// "Shift+A" gives the modifier bit with A.
	const String &key_name = pieces[pieces.size() - 1];
	for (const KeyNameRow *row = key_name_rows; row->name != nullptr; row++) {
		if (key_name.nocasecmp_to(row->name) == 0) {
			code = uint32_t(row->code);
			break;
		}
	}

	// Stops before the last piece, so a text of one piece gets no modifiers. Bits are combined by
	// or, which makes the order and repetition of modifiers irrelevant. They are added even if no
	// key name matched, so the result can be modifier bits over a zero code.
	for (int64_t i = 0; i < int64_t(pieces.size()) - 1; i++) {
		const String &piece = pieces[i];
		if (names_key(piece, Key::SHIFT)) {
			code |= uint32_t(KeyModifierMask::SHIFT);
		} else if (names_key(piece, Key::CTRL)) {
			code |= uint32_t(KeyModifierMask::CTRL);
		} else if (names_key(piece, Key::META)) {
			// The piece that sets this bit is "Windows", the table's name for Key::META; a piece
			// spelled "Meta" matches none of the four and is skipped.
			code |= uint32_t(KeyModifierMask::META);
		} else if (names_key(piece, Key::ALT)) {
			code |= uint32_t(KeyModifierMask::ALT);
		}
	}
	return Key(code);
}

bool is_keycode_unicode(uint32_t p_keycode) {
	constexpr uint32_t special = uint32_t(Key::SPECIAL);
	// Both bounds are inclusive and are given without the SPECIAL bit, as the running numbers in
	// the Key enum are.
	const auto in = [p_keycode](uint32_t p_first, uint32_t p_last) {
		return p_keycode >= (special | p_first) && p_keycode <= (special | p_last);
	};
	// These ranges repeat the runs of the Key enum by hand: Escape to F35, Menu and Hyper, Help,
	// Back to VolumeUp, MediaPlay to JIS Kana. A new key without a character that falls outside
	// them would count as a character until its number is added here. F1 (0x40001C) gives false;
	// with the Shift bit it is 0x240001C, above every range, and gives true.
	return !(in(0x01, 0x3E) || in(0x42, 0x43) || in(0x45, 0x45) || in(0x48, 0x4E) || in(0x54, 0x73));
}

// Within this range each upper-cased character equals a Key constant: "a" (0x61) becomes Key::A
// (0x41). Characters beyond it, such as the yen sign (0xA5), yield the fallback even where a
// constant exists.
Key keycode_from_char(char32_t p_char, Key p_fallback) {
	if (p_char >= 0x20 && p_char <= 0x7E) {
		return Key(char_to_upper(p_char));
	}
	return p_fallback;
}

// Has no upper limit, unlike keycode_from_char: the yen sign gives 0xA5 here and the fallback
// there. The result may therefore be a value that no Key constant names.
Key key_label_from_char(char32_t p_char, Key p_fallback) {
	if (p_char < 0x20 || p_char == 0x7F) {
		return p_fallback;
	}
	return Key(char_to_upper(p_char));
}

// Leaves the case alone, so a typed "a" stays 0x61 while its key code and label are 0x41.
char32_t unicode_from_char(char32_t p_char) {
	if (p_char < 0x20 || p_char == 0x7F) {
		return 0;
	}
	return p_char;
}
