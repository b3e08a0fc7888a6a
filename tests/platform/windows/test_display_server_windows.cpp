// The Windows display server: its style rule, identity and registration, which need no
// display, and its windows, which do. The window tests open real windows and send their
// window procedure the messages Windows would; they run when VEXON_TEST_DISPLAY is set, which
// the test run does for the copy it starts on a virtual X display of its own.

#include "platform/windows/display_server_windows.h"

#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "tests/core/input/input_test_helpers.h"
#include "tests/core/variant/callable_test_helpers.h"
#include "tests/platform/windows/os_windows_fixture.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

using callable_test::RecordedCall;
using callable_test::recording_callable;

// --- The style rule ---

namespace {

// One row of the table. Both style words are compared whole, so a bit that the rule adds or drops
// fails the row even if the row's name says nothing about it.
struct StyleCase {
	const char *name;
	WindowsWindowStyleInputs in;
	DWORD style;
	DWORD ex_style;
};

// The flags are positional, so the order here must stay in step with the rows below. Minimized,
// maximized and maximized_covers_screen are not parameters: they keep the struct's defaults, and a
// test that needs them sets them on the returned value.
WindowsWindowStyleInputs style_inputs(bool p_main, bool p_shown, bool p_fullscreen, bool p_non_exclusive, bool p_borderless, bool p_resizable, bool p_no_activate, bool p_embedded) {
	WindowsWindowStyleInputs in;
	in.main_window = p_main;
	in.shown = p_shown;
	in.fullscreen = p_fullscreen;
	in.non_exclusive_fullscreen = p_non_exclusive;
	in.borderless = p_borderless;
	in.resizable = p_resizable;
	in.no_activate = p_no_activate;
	in.embedded = p_embedded;
	return in;
}

// Together 0x06000000, which is the leading 06 in the rows written as plain numbers: 0x06CF0000 is
// WS_OVERLAPPEDWINDOW (0x00CF0000) with these two bits.
constexpr DWORD CLIP = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;

} // namespace

TEST(DisplayServerWindowsStyle, FollowsTheWindowsStateWhole) {
	// The rows differ by few bits. Showing a window adds WS_VISIBLE (0x06CF0000 to 0x16CF0000),
	// and a fixed size takes away WS_THICKFRAME and WS_MAXIMIZEBOX (0x16CF0000 to 0x16CA0000). The
	// borderless and no-focus rows expect no WS_VISIBLE although the window is shown. The main
	// window adds 0x40000 to the extended style, but not when embedded, where the no-focus bits
	// are left out as well.
	const StyleCase cases[] = {
		{ "new sub-window", style_inputs(false, false, false, false, false, true, false, false), 0x06CF0000, 0x110 },
		{ "shown sub-window", style_inputs(false, true, false, false, false, true, false, false), 0x16CF0000, 0x110 },
		{ "shown fixed-size main window", style_inputs(true, true, false, false, false, false, false, false), 0x16CA0000, 0x40110 },
		{ "borderless", style_inputs(false, true, false, false, true, true, false, false), WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | CLIP, 0x110 },
		{ "borderless fixed size", style_inputs(false, true, false, false, true, false, false, false), WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | CLIP, 0x110 },
		{ "exclusive fullscreen", style_inputs(false, true, true, false, false, true, false, false), WS_POPUP | WS_VISIBLE | CLIP, 0x110 },
		{ "fullscreen", style_inputs(false, true, true, true, false, true, false, false), WS_POPUP | WS_BORDER | WS_VISIBLE | CLIP, 0x110 },
		{ "no focus", style_inputs(false, true, false, false, false, true, true, false), 0x06CF0000, 0x110 | WS_EX_TOPMOST | WS_EX_NOACTIVATE },
		{ "embedded no focus", style_inputs(true, true, false, false, false, true, true, true), WS_POPUP | WS_VISIBLE | CLIP, 0x110 },
	};
	for (const StyleCase &c : cases) {
		const WindowsWindowStyle out = compute_window_style(c.in);
		EXPECT_EQ(out.style, c.style) << c.name;
		EXPECT_EQ(out.ex_style, c.ex_style) << c.name;
	}

	// Starts from the "shown sub-window" inputs and asks for both states at once, which checks
	// their precedence.
	WindowsWindowStyleInputs minimized = style_inputs(false, true, false, false, false, true, false, false);
	minimized.minimized = true;
	minimized.maximized = true; // Minimized wins.
	// 0x20CF0000 is WS_MINIMIZE over the normal window bits, so the whole word is 0x36CF0000.
	// WS_MAXIMIZE (0x01000000) must be missing from it.
	EXPECT_EQ(compute_window_style(minimized).style, DWORD(0x20CF0000 | WS_VISIBLE | CLIP));
	// Against the plain borderless row, a maximized window that covers the screen gains two bits:
	// WS_MAXIMIZE and WS_BORDER.
	WindowsWindowStyleInputs covers = style_inputs(false, true, false, false, true, true, false, false);
	covers.maximized = true;
	covers.maximized_covers_screen = true;
	EXPECT_EQ(compute_window_style(covers).style, DWORD(WS_POPUP | WS_MAXIMIZE | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_BORDER | CLIP));
}

// --- Registration and identity ---

TEST_F(OSWindowsTest, ReadsWhetherTheWacomDriverBypassesWindowsInk) {
	// The process id keeps test processes that run at the same time from writing to each other's
	// file.
	const String path = os.get_temp_dir().path_join("vexon_wacom_" + String::num_uint64(GetCurrentProcessId()) + ".dat");
	// Surrounding spaces and letter case do not matter to the value, and "0" counts as false. A
	// file without the element answers like a missing one: not disabled, not found.
	const struct {
		const char *text;
		bool disabled;
		bool found;
	} cases[] = {
		{ "<root><WinUseInk>  TRUE </WinUseInk></root>", false, true },
		{ "<root><WinUseInk>false</WinUseInk></root>", true, true },
		{ "<root><WinUseInk>0</WinUseInk></root>", true, true },
		{ "<root><Other>false</Other></root>", false, false },
	};
	for (const auto &c : cases) {
		Ref<FileAccess> file = FileAccess::open(path, FileAccess::WRITE);
		ASSERT_TRUE(file.is_valid());
		file->store_string(c.text);
		// Drops the only reference to the writer, so the file is closed with its text in it before
		// the function under test opens the same path.
		file.unref();
		bool found = false;
		EXPECT_EQ(DisplayServerWindows::read_wacom_ink_disabled(path, found), c.disabled) << c.text;
		EXPECT_EQ(found, c.found) << c.text;
	}
	DirAccess::remove_absolute(path);
	// Starts as true, against false in the loop, so that the check below fails if the function
	// returns early on a missing file without writing the result.
	bool found = true;
	EXPECT_FALSE(DisplayServerWindows::read_wacom_ink_disabled(path, found));
	EXPECT_FALSE(found);
}

// Spaces go and each word starts with a capital ("space shooter" gives "SpaceShooter"), another
// character that is not allowed becomes "_" ("My Game!" gives "MyGame_"), and an empty version
// becomes "0".
TEST(DisplayServerWindowsIdentity, NamesTheApplicationForTheShell) {
	EXPECT_EQ(DisplayServerWindows::make_application_id("My Game!", "1.2"), "Vexon.MyGame_.1.2");
	EXPECT_EQ(DisplayServerWindows::make_application_id("My Game!", ""), "Vexon.MyGame_.0");
	EXPECT_EQ(DisplayServerWindows::make_application_id("space shooter", "2"), "Vexon.SpaceShooter.2");
	// Long names are cut so that the id stays within the shell's 127 characters.
	const String id = DisplayServerWindows::make_application_id(String("a").repeat(300), "1.0.0");
	// The cut falls on the name and not on the version: "Vexon." and ".1.0.0" take 12 characters,
	// which leaves at most 115 of the 300 letters.
	EXPECT_LE(id.length(), 127);
	EXPECT_TRUE(id.ends_with(".1.0.0"));
}

// The fixture's os is the first OS layer and has registered the server already, so the count below
// covers two constructions.
TEST_F(OSWindowsTest, RegistersTheWindowsServerOnceBeforeHeadless) {
	OS_Windows second(nullptr); // A second OS layer must not register it again.
	int windows_entries = 0;
	for (int i = 0; i < DisplayServer::get_create_function_count(); i++) {
		// The comparison adds 1 for a match and 0 otherwise, so a duplicate entry shows as 2.
		windows_entries += String(DisplayServer::get_create_function_name(i)) == "windows";
	}
	EXPECT_EQ(windows_entries, 1);
	// Headless holds the last place and the Windows server the one before it. The rendering
	// drivers are then read through the same index, in their order of preference.
	const int last = DisplayServer::get_create_function_count() - 1;
	EXPECT_EQ(String(DisplayServer::get_create_function_name(last)), "headless");
	EXPECT_EQ(String(DisplayServer::get_create_function_name(last - 1)), "windows");
	const Vector<String> drivers = DisplayServer::get_create_function_rendering_drivers(last - 1);
	ASSERT_EQ(drivers.size(), 3);
	EXPECT_EQ(drivers[0], "vulkan");
	EXPECT_EQ(drivers[1], "opengl3");
	EXPECT_EQ(drivers[2], "opengl3_angle");
}

// --- Windows ---

// The private state that the popup hook's tests need to set up.
class DisplayServerWindowsTestAccess {
public:
	// Moves the recorded opening time into the past instead of sleeping, so a test gets beyond the
	// short period after opening in which clicks pass through the hook.
	static void age_popups(DisplayServerWindows *p_ds, uint64_t p_msec) { p_ds->last_popup_open_time -= p_msec; }
	// The touch path after the system's touch records were read, which no test can fake.
	static void touch(DisplayServerWindows *p_ds, bool p_pressed, float p_x, float p_y, int32_t p_index) { p_ds->_emit_touch(DisplayServer::MAIN_WINDOW_ID, p_pressed, p_x, p_y, p_index); }
	static void drag(DisplayServerWindows *p_ds, float p_x, float p_y, int32_t p_index) { p_ds->_emit_touch_drag(DisplayServer::MAIN_WINDOW_ID, p_x, p_y, p_index); }
	// Calls the hook procedure directly, as Windows would for a mouse message, with just the
	// screen point filled in. The result is the hook's answer: 0 lets the click go on to its
	// window, 1 swallows it.
	static LRESULT click(const Point2i &p_screen_point, WPARAM p_message = WM_LBUTTONDOWN) {
		MOUSEHOOKSTRUCT info = {};
		info.pt = { p_screen_point.x, p_screen_point.y };
		return DisplayServerWindows::_popup_mouse_hook(HC_ACTION, p_message, LPARAM(&info));
	}
};

// Runs a test against a real main window. Messages go in through send(), process_events() turns
// buffered input into events, and the recorded calls are read back with event() and
// window_event_codes(). Only the main window's callbacks are recorded here; a test that watches a
// sub-window sets callbacks of its own on it.
class DisplayServerWindowsWindow : public OSWindowsTest {
protected:
	// As a member it is constructed before SetUp and destroyed after TearDown, so it surrounds the
	// whole life of input and ds.
	WithInputMap map;
	Input *input = nullptr;
	DisplayServerWindows *ds = nullptr;
	// The callbacks set in SetUp write through pointers to these vectors, so ds, which calls them,
	// has to be deleted first. TearDown does that while the members are still alive.
	std::vector<RecordedCall> input_events;
	std::vector<RecordedCall> window_events;

	void SetUp() override {
		// A skip here leaves SetUp at once and the test body does not run, but GoogleTest still
		// calls TearDown. The null pointers tell TearDown how far SetUp got.
		if (std::getenv("VEXON_TEST_DISPLAY") == nullptr) {
			GTEST_SKIP() << "needs a display: run by the display test of the test run";
		}
		OSWindowsTest::SetUp();
		// Events travel through this object to the window callbacks, so it is made before the
		// display server and deleted after it.
		input = memnew(Input);
		// A static setting that would outlast this test, which is why TearDown switches it back
		// even when the test was skipped.
		DisplayServerWindows::set_print_alerts(true);
		// Starts as a failure, so the assertion also catches a create function that does not write
		// its result.
		Error error = FAILED;
		ds = static_cast<DisplayServerWindows *>(DisplayServerWindows::create_func("dummy", DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, nullptr, Vector2i(640, 480), DisplayServer::SCREEN_PRIMARY, DisplayServer::CONTEXT_ENGINE, 0, error));
		ASSERT_EQ(error, OK);
		ds->window_set_input_event_callback(recording_callable(&input_events, 1));
		ds->window_set_window_event_callback(recording_callable(&window_events, 1));
		// Creating and showing the window leaves events of its own. They are handled and thrown
		// away here, so that index 0 in a test is the first event the test itself caused.
		ds->process_events();
		input_events.clear();
		window_events.clear();
	}
	void TearDown() override {
		// Null when the test was skipped or the server could not be made.
		if (ds != nullptr) {
			memdelete(ds);
		}
		// A non-null input means that the base SetUp has run, so only then is there an OS layer to
		// finalize. A skipped test must not reach the base TearDown.
		if (input != nullptr) {
			memdelete(input);
			OSWindowsTest::TearDown();
		}
		DisplayServerWindows::set_print_alerts(false);
	}

	HWND hwnd(DisplayServer::WindowID p_window = DisplayServer::MAIN_WINDOW_ID) const {
		return reinterpret_cast<HWND>(ds->window_get_native_handle(DisplayServer::WINDOW_HANDLE, p_window));
	}
	// Sends the message to the window procedure, then lets the server turn the buffered
	// input into events.
	void send(UINT p_message, WPARAM p_wparam, LPARAM p_lparam, DisplayServer::WindowID p_window = DisplayServer::MAIN_WINDOW_ID) {
		// SendMessageW returns after the window procedure has run, so window events are recorded
		// by then. Keys and mouse buttons are only buffered at that point: the test has to call
		// process_events() itself before it looks at input_events.
		SendMessageW(hwnd(p_window), p_message, p_wparam, p_lparam);
	}
	// Gives an empty reference for an index beyond the recorded calls and for an argument that is
	// no InputEvent, so a test should check is_valid() or the number of events before it uses the
	// result.
	Ref<InputEvent> event(size_t p_index) const {
		if (p_index >= input_events.size()) {
			return Ref<InputEvent>();
		}
		Object *object = input_events[p_index].arguments[0];
		return Ref<InputEvent>(Object::cast_to<InputEvent>(object));
	}
	// Codes in the order they arrived, so a comparison with a whole vector checks the order and
	// the absence of extra events too.
	std::vector<int> window_event_codes() const {
		std::vector<int> codes;
		for (const RecordedCall &call : window_events) {
			codes.push_back(int(call.arguments[0]));
		}
		return codes;
	}
};

TEST_F(DisplayServerWindowsWindow, StartsWithAShownMainWindowOfTheRequestedSize) {
	EXPECT_EQ(DisplayServer::get_singleton(), ds);
	EXPECT_EQ(String(ds->get_name()), "Windows");
	ASSERT_EQ(ds->get_window_list().size(), 1);
	EXPECT_EQ(ds->get_window_list()[0], DisplayServer::MAIN_WINDOW_ID);
	EXPECT_TRUE(IsWindowVisible(hwnd()));
	// The size asked for in SetUp is that of the content; the frame and title bar come on top.
	EXPECT_EQ(ds->window_get_size(), Size2i(640, 480));
	EXPECT_EQ(ds->window_get_mode(), DisplayServer::WINDOW_MODE_WINDOWED);
	EXPECT_TRUE(ds->any_window_can_draw());
	EXPECT_GE(ds->get_screen_count(), 1);
	EXPECT_GT(ds->screen_get_size().x, 0);

	EXPECT_TRUE(ds->has_feature(DisplayServer::FEATURE_SUBWINDOWS));
	EXPECT_TRUE(ds->has_feature(DisplayServer::FEATURE_IME));
	EXPECT_FALSE(ds->has_feature(DisplayServer::FEATURE_VIRTUAL_KEYBOARD));
	EXPECT_FALSE(ds->has_feature(DisplayServer::FEATURE_EMOJI_AND_SYMBOL_PICKER)); // Wine reports no build.
	EXPECT_FALSE(ds->has_feature(DisplayServer::Feature(32)));

	// From here on the test provokes a report: window 7 does not exist, so the query gives an
	// empty size and an error instead of failing hard.
	ErrorCapture errors;
	EXPECT_EQ(ds->window_get_size(7), Size2i());
	EXPECT_EQ(errors.last().error, "Condition \"!windows.has(p_window)\" is true. Returning: Size2i()");
}

TEST_F(DisplayServerWindowsWindow, TurnsButtonAndWheelMessagesIntoMouseEvents) {
	// These messages carry the position in the window packed into lparam, x in the low word and y
	// in the high one, so MAKELPARAM(30, 40) must come out as (30, 40).
	send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 40));
	send(WM_LBUTTONUP, 0, MAKELPARAM(31, 41));
	send(WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(5, 6));
	send(WM_XBUTTONDOWN, MAKEWPARAM(0, 2 /* XBUTTON2 */), MAKELPARAM(1, 2));
	ds->process_events();
	ASSERT_EQ(input_events.size(), 4u);
	struct Expected {
		MouseButton button;
		bool pressed;
		bool double_click;
		Vector2 position;
	} expected[] = {
		{ MouseButton::LEFT, true, false, Vector2(30, 40) },
		{ MouseButton::LEFT, false, false, Vector2(31, 41) },
		{ MouseButton::RIGHT, true, true, Vector2(5, 6) },
		{ MouseButton(9), true, false, Vector2(1, 2) },
	};
	// Events keep the order of the messages. The double-click message counts as a press of its
	// own, with no ordinary press before it, and the second extra button arrives as button 9.
	for (size_t i = 0; i < 4; i++) {
		Ref<InputEventMouseButton> mb = event(i);
		ASSERT_TRUE(mb.is_valid()) << i;
		EXPECT_EQ(mb->get_button_index(), expected[i].button) << i;
		EXPECT_EQ(mb->is_pressed(), expected[i].pressed) << i;
		EXPECT_EQ(mb->is_double_click(), expected[i].double_click) << i;
		EXPECT_EQ(mb->get_position(), expected[i].position) << i;
		EXPECT_EQ(mb->get_window_id(), DisplayServer::MAIN_WINDOW_ID) << i;
	}

	// A wheel notch is a press and a release; no delta, no event.
	input_events.clear();
	// The distance is the signed high word of wparam in units of WHEEL_DELTA (120). 120 / 120
	// gives a factor of 1. The horizontal -240 becomes 0xFF10 as a WORD and must be read as signed
	// again: direction left, factor 2.
	send(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
	send(WM_MOUSEHWHEEL, MAKEWPARAM(0, WORD(-2 * WHEEL_DELTA)), 0);
	send(WM_MOUSEWHEEL, MAKEWPARAM(0, 0), 0);
	ds->process_events();
	// Two wheel messages with a distance give two events each; the one with zero gives none.
	ASSERT_EQ(input_events.size(), 4u);
	Ref<InputEventMouseButton> up = event(0);
	Ref<InputEventMouseButton> up_release = event(1);
	Ref<InputEventMouseButton> left = event(2);
	EXPECT_EQ(up->get_button_index(), MouseButton::WHEEL_UP);
	EXPECT_TRUE(up->is_pressed());
	EXPECT_FLOAT_EQ(up->get_factor(), 1.0f);
	// The button mask of the press includes the wheel's own bit, and the release that follows has
	// it cleared again, so no wheel button stays held.
	EXPECT_TRUE(up->get_button_mask().has_flag(MouseButtonMask(0x8)));
	EXPECT_EQ(up_release->get_button_index(), MouseButton::WHEEL_UP);
	EXPECT_FALSE(up_release->is_pressed());
	EXPECT_FALSE(up_release->get_button_mask().has_flag(MouseButtonMask(0x8)));
	EXPECT_EQ(left->get_button_index(), MouseButton::WHEEL_LEFT);
	EXPECT_FLOAT_EQ(left->get_factor(), 2.0f);
}

TEST_F(DisplayServerWindowsWindow, SendsAButtonReleaseToTheWindowWhereThePressBegan) {
	const DisplayServer::WindowID other = ds->create_sub_window(DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, Rect2i(50, 50, 200, 100));
	ASSERT_EQ(other, 1);
	send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
	// The release arrives at the other window, as when the pointer is dragged across before
	// letting go. Its position is the other window's, but the event must name the main window.
	send(WM_LBUTTONUP, 0, MAKELPARAM(4, 4), other);
	ds->process_events();
	// Only the main window's callback records here, so the count of two already shows that the
	// release was delivered there.
	ASSERT_EQ(input_events.size(), 2u);
	EXPECT_EQ(Ref<InputEventMouseButton>(event(1))->get_window_id(), DisplayServer::MAIN_WINDOW_ID);
	ds->delete_sub_window(other);
}

TEST_F(DisplayServerWindowsWindow, MakesOneKeyEventOfAKeyAndItsCharacter) {
	// The lparam of a key message: repeat count 1 in the low word and the scan code 0x1E, the A
	// key, in bits 16 to 23. Bit 24 marks an extended key, bit 30 a key that was down before, and
	// bit 31 a release.
	const LPARAM a_down = 1 | (0x1E << 16);
	send(WM_KEYDOWN, 'A', a_down);
	send(WM_CHAR, 'a', a_down);
	send(WM_KEYDOWN, 'A', a_down | (LPARAM(1) << 30)); // Held: an echo.
	// 3 << 30 sets both the was-down and the release bit, as Windows does for each key-up.
	send(WM_KEYUP, 'A', a_down | (LPARAM(3) << 30));
	send(WM_KEYDOWN, VK_RETURN, 1 | (0x1C << 16) | (1 << 24)); // The keypad's Enter.
	ds->process_events();
	// Five messages make four events, because the character message joins the key press before it.
	// The echo has no character message of its own, so its unicode is 0. The extended bit alone
	// tells the keypad's Enter from the main one.
	ASSERT_EQ(input_events.size(), 4u);
	Ref<InputEventKey> press = event(0);
	Ref<InputEventKey> echo = event(1);
	Ref<InputEventKey> release = event(2);
	Ref<InputEventKey> enter = event(3);
	ASSERT_TRUE(press.is_valid());
	EXPECT_TRUE(press->is_pressed());
	EXPECT_EQ(press->get_keycode(), Key::A);
	EXPECT_EQ(press->get_physical_keycode(), Key::A);
	EXPECT_EQ(press->get_unicode(), char32_t('a'));
	EXPECT_FALSE(press->is_echo());
	EXPECT_TRUE(echo->is_echo());
	EXPECT_EQ(echo->get_unicode(), char32_t(0));
	EXPECT_FALSE(release->is_pressed());
	EXPECT_EQ(release->get_unicode(), char32_t(0));
	EXPECT_EQ(enter->get_keycode(), Key::KP_ENTER);
	EXPECT_EQ(enter->get_physical_keycode(), Key::KP_ENTER);
}

TEST_F(DisplayServerWindowsWindow, JoinsSurrogatePairsIntoOneCharacter) {
	// A pair typed through one key per half: the first press makes no event.
	const LPARAM key = 1 | (0x1E << 16);
	// The first half is kept until the second comes: 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10)
	// + 0x200 = 0x1F600.
	send(WM_KEYDOWN, 'A', key);
	send(WM_CHAR, 0xD83D, key);
	send(WM_KEYDOWN, 'A', key);
	send(WM_CHAR, 0xDE00, key);
	ds->process_events();
	ASSERT_EQ(input_events.size(), 1u);
	EXPECT_EQ(Ref<InputEventKey>(event(0))->get_unicode(), char32_t(0x1F600));

	// A pair of bare characters, as an input method sends them.
	input_events.clear();
	// No key press comes before these, so the event has to be made from the characters alone,
	// again one for the pair.
	send(WM_CHAR, 0xD83D, 0);
	send(WM_CHAR, 0xDE01, 0);
	ds->process_events();
	ASSERT_EQ(input_events.size(), 1u);
	EXPECT_EQ(Ref<InputEventKey>(event(0))->get_unicode(), char32_t(0x1F601));
}

TEST_F(DisplayServerWindowsWindow, LosesKeysBeyondTheBufferWithAReport) {
	ErrorCapture errors;
	// Nothing is processed between the messages, so the buffer fills up and the last message finds
	// no room. Key-ups are used because each takes exactly one entry and waits for no character.
	for (int i = 0; i < DisplayServerWindows::KEY_EVENT_BUFFER_SIZE + 1; i++) {
		send(WM_KEYUP, 'B', 1 | (0x30 << 16) | (LPARAM(3) << 30));
	}
	EXPECT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Condition \"key_event_pos >= KEY_EVENT_BUFFER_SIZE\" is true. Breaking.");
	ds->process_events();
	// The events that were buffered before the overflow are still delivered; just the one beyond
	// the limit is lost.
	EXPECT_EQ(input_events.size(), size_t(DisplayServerWindows::KEY_EVENT_BUFFER_SIZE));
}

TEST_F(DisplayServerWindowsWindow, DropsQueuedInputWhenAskedTo) {
	// Posted rather than sent: the messages wait in the thread's queue, where the call below has
	// to find them. The later process_events() shows that nothing was left in the queue or in the
	// buffers.
	PostMessageW(hwnd(), WM_KEYDOWN, 'A', 1 | (0x1E << 16));
	PostMessageW(hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
	ds->force_process_and_drop_events();
	ds->process_events();
	EXPECT_TRUE(input_events.empty());
}

TEST_F(DisplayServerWindowsWindow, AsksToCloseWithoutClosing) {
	// The default handling of WM_CLOSE destroys the window. The server must keep the message from
	// it and only report the request, leaving the decision to the program.
	send(WM_CLOSE, 0, 0);
	EXPECT_EQ(window_event_codes(), std::vector<int>{ DisplayServer::WINDOW_EVENT_CLOSE_REQUEST });
	EXPECT_TRUE(IsWindow(hwnd()));
	EXPECT_EQ(ds->get_window_list().size(), 1);
}

TEST_F(DisplayServerWindowsWindow, GivesSubWindowsAscendingIdsAndTransientParents) {
	ErrorCapture errors;
	const DisplayServer::WindowID a = ds->create_sub_window(DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, Rect2i(10, 10, 100, 100));
	// The last two arguments make this window exclusive and give it a as its transient parent from
	// the start.
	const DisplayServer::WindowID b = ds->create_sub_window(DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, Rect2i(20, 20, 100, 100), true, a);
	EXPECT_EQ(a, 1);
	EXPECT_EQ(b, 2);
	EXPECT_FALSE(IsWindowVisible(hwnd(a))); // Hidden until shown.
	// An exclusive child is owned by its parent's native window.
	EXPECT_EQ(GetWindow(hwnd(b), GW_OWNER), hwnd(a));

	// Each refused call must leave the relation as it was: b keeps its parent a, a stays without
	// one so that no cycle forms, and b does not get the on-top flag.
	ds->window_set_transient(b, DisplayServer::MAIN_WINDOW_ID);
	EXPECT_EQ(errors.last().message, "Window already has a transient parent");
	ds->window_set_transient(a, b);
	EXPECT_EQ(errors.last().message, "A window can't be transient to its own transient child.");
	ds->window_set_flag(DisplayServer::WINDOW_FLAG_ALWAYS_ON_TOP, true, b);
	EXPECT_EQ(errors.last().message, "Transient windows can't become on top.");
	EXPECT_FALSE(ds->window_get_flag(DisplayServer::WINDOW_FLAG_ALWAYS_ON_TOP, b));

	// Deleting the parent detaches the child and takes its owner away.
	ds->delete_sub_window(a);
	// The child has to outlive its parent. Windows destroys owned windows together with their
	// owner, so the owner must be taken away before the parent's native window goes.
	EXPECT_EQ(GetWindow(hwnd(b), GW_OWNER), nullptr);
	// Accepted now, unlike the same call above, because b no longer has a parent.
	ds->window_set_transient(b, DisplayServer::MAIN_WINDOW_ID);
	EXPECT_EQ(GetWindow(hwnd(b), GW_OWNER), hwnd());
	const DisplayServer::WindowID c = ds->create_sub_window(DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, Rect2i(0, 0, 50, 50));
	EXPECT_EQ(c, 3); // Ids are never reused.
	ds->delete_sub_window(DisplayServer::MAIN_WINDOW_ID);
	EXPECT_EQ(errors.last().message, "Main window cannot be deleted.");
	// Only the two sub-windows are left to delete; the refused deletion of the main window must
	// not have changed the list.
	ds->delete_sub_window(c);
	ds->delete_sub_window(b);
	EXPECT_EQ(ds->get_window_list().size(), 1);
}

TEST_F(DisplayServerWindowsWindow, ClosesThePopupsOpenedAfterTheOneThatCloses) {
	// The flags argument is a mask with one bit for each window flag, so the flag's number is the
	// shift.
	const uint32_t popup = 1u << DisplayServer::WINDOW_FLAG_POPUP;
	const DisplayServer::WindowID menu = ds->create_sub_window(DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, popup, Rect2i(10, 10, 80, 80), false, DisplayServer::MAIN_WINDOW_ID);
	const DisplayServer::WindowID submenu = ds->create_sub_window(DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, popup, Rect2i(90, 10, 80, 80), false, menu);
	std::vector<RecordedCall> menu_events;
	std::vector<RecordedCall> submenu_events;
	std::vector<RecordedCall> menu_input;
	ds->window_set_window_event_callback(recording_callable(&menu_events, 1), menu);
	ds->window_set_window_event_callback(recording_callable(&submenu_events, 1), submenu);
	ds->window_set_input_event_callback(recording_callable(&menu_input, 1), menu);
	// The order of showing is the order of the popups: the menu is older, the sub-menu on top of
	// it.
	ds->show_window(menu);
	ds->show_window(submenu); // Its parent is the newest popup: nobody is asked to close.
	EXPECT_TRUE(menu_events.empty());
	EXPECT_EQ(ds->window_get_active_popup(), submenu);

	// Keys go to the newest popup only, whichever window they name.
	std::vector<RecordedCall> submenu_input;
	ds->window_set_input_event_callback(recording_callable(&submenu_input, 1), submenu);
	Ref<InputEventKey> key;
	key.instantiate();
	key->set_window_id(DisplayServer::MAIN_WINDOW_ID);
	key->set_keycode(Key::ESCAPE);
	key->set_pressed(true);
	// Passes the key straight to the input layer and flushes it, with no window message involved,
	// so the choice of the receiving window is tested alone. The key names the main window, yet
	// only the sub-menu may get it.
	input->parse_input_event(key);
	input->flush_buffered_events();
	EXPECT_EQ(submenu_input.size(), 1u);
	EXPECT_TRUE(input_events.empty());
	EXPECT_TRUE(menu_input.empty());

	// Closing an older popup asks the newer one above it to close. That is only a request: the
	// sub-menu's window exists until the test deletes it, but it no longer counts as the active
	// popup.
	ds->delete_sub_window(menu);
	ASSERT_EQ(submenu_events.size(), 1u);
	EXPECT_EQ(int(submenu_events[0].arguments[0]), DisplayServer::WINDOW_EVENT_CLOSE_REQUEST);
	EXPECT_EQ(ds->window_get_active_popup(), DisplayServer::INVALID_WINDOW_ID);
	ds->delete_sub_window(submenu);
}

TEST_F(DisplayServerWindowsWindow, RefusesConflictingSizeLimits) {
	ErrorCapture errors;
	ds->window_set_min_size(Size2i(200, 100));
	// One axis is enough for a refusal: 150 is below the minimum width of 200, although 300 is
	// above the minimum height. The maximum stays at zero, which means no limit.
	ds->window_set_max_size(Size2i(150, 300));
	EXPECT_EQ(errors.last().error, "Maximum window size can't be smaller than minimum window size!");
	EXPECT_EQ(ds->window_get_max_size(), Size2i());
	ds->window_set_max_size(Size2i(800, 600));
	// The mirror case: 900 is wider than the maximum of 800, so the earlier minimum of 200 by 100
	// stays in force.
	ds->window_set_min_size(Size2i(900, 10));
	EXPECT_EQ(errors.last().error, "Minimum window size can't be larger than maximum window size!");
	EXPECT_EQ(ds->window_get_min_size(), Size2i(200, 100));
	ds->window_set_min_size(Size2i());
	ds->window_set_max_size(Size2i());
	EXPECT_EQ(ds->window_get_min_size(), Size2i());
	EXPECT_EQ(ds->window_get_max_size(), Size2i());
}

TEST_F(DisplayServerWindowsWindow, ResizesAndReportsTheNewRectangle) {
	std::vector<RecordedCall> rects;
	ds->window_set_rect_changed_callback(recording_callable(&rects, 1));
	ds->window_set_size(Size2i(500, 300));
	EXPECT_EQ(ds->window_get_size(), Size2i(500, 300));
	// One resize may report more than once, so just the last rectangle is compared.
	ASSERT_FALSE(rects.empty());
	const Rect2i last = rects.back().arguments[0];
	EXPECT_EQ(last.size, Size2i(500, 300));
	EXPECT_EQ(last.position, ds->window_get_position());
}

TEST_F(DisplayServerWindowsWindow, EntersAndLeavesFullscreen) {
	const Rect2i screen(ds->screen_get_position(), ds->screen_get_size());
	// Taken before the first change of mode, to check that the window gets its old outer size back
	// after passing through both fullscreen modes.
	const Size2i windowed = ds->window_get_size_with_decorations();
	ds->window_set_mode(DisplayServer::WINDOW_MODE_FULLSCREEN);
	EXPECT_EQ(ds->window_get_mode(), DisplayServer::WINDOW_MODE_FULLSCREEN);
	EXPECT_EQ(ds->window_get_size_with_decorations(), screen.size);
	// The border bit is what tells the two fullscreen modes apart in the window's style: set here,
	// cleared in exclusive fullscreen, as in the style table above.
	EXPECT_NE(GetWindowLongPtrW(hwnd(), GWL_STYLE) & WS_BORDER, 0);

	ds->window_set_mode(DisplayServer::WINDOW_MODE_EXCLUSIVE_FULLSCREEN);
	EXPECT_EQ(ds->window_get_mode(), DisplayServer::WINDOW_MODE_EXCLUSIVE_FULLSCREEN);
	EXPECT_EQ(GetWindowLongPtrW(hwnd(), GWL_STYLE) & WS_BORDER, 0);

	ds->window_set_mode(DisplayServer::WINDOW_MODE_WINDOWED);
	EXPECT_EQ(ds->window_get_mode(), DisplayServer::WINDOW_MODE_WINDOWED);
	EXPECT_EQ(ds->window_get_size_with_decorations(), windowed);
}

TEST_F(DisplayServerWindowsWindow, KeepsTheBaseMouseModeUnderAnOverride) {
	ErrorCapture errors;
	ds->mouse_set_mode(DisplayServer::MouseMode(5));
	EXPECT_EQ(errors.count(), 1u);
	EXPECT_EQ(ds->mouse_get_mode(), DisplayServer::MOUSE_MODE_VISIBLE);

	// Storing the override mode changes nothing until it is enabled. mouse_get_mode() reports the
	// mode in force, so HIDDEN, set while the override is on, is remembered and shows up when the
	// override ends.
	ds->mouse_set_mode_override(DisplayServer::MOUSE_MODE_VISIBLE);
	ds->mouse_set_mode_override_enabled(true);
	ds->mouse_set_mode(DisplayServer::MOUSE_MODE_HIDDEN);
	EXPECT_EQ(ds->mouse_get_mode(), DisplayServer::MOUSE_MODE_VISIBLE);
	ds->mouse_set_mode_override_enabled(false);
	EXPECT_EQ(ds->mouse_get_mode(), DisplayServer::MOUSE_MODE_HIDDEN);

	// A hidden cursor keeps the shape it is given for when it shows again.
	ds->cursor_set_shape(DisplayServer::CURSOR_IBEAM);
	EXPECT_EQ(ds->cursor_get_shape(), DisplayServer::CURSOR_IBEAM);
	ds->mouse_set_mode(DisplayServer::MOUSE_MODE_VISIBLE);
	EXPECT_EQ(ds->mouse_get_mode(), DisplayServer::MOUSE_MODE_VISIBLE);
	// An unknown shape is reported and the current one stays. The count of 2 includes the unknown
	// mouse mode from the start of the test.
	ds->cursor_set_shape(DisplayServer::CursorShape(17));
	EXPECT_EQ(errors.count(), 2u);
	EXPECT_EQ(ds->cursor_get_shape(), DisplayServer::CURSOR_IBEAM);
}

TEST_F(DisplayServerWindowsWindow, ClosesTheOldestPopupThatAClickMisses) {
	const uint32_t popup = 1u << DisplayServer::WINDOW_FLAG_POPUP;
	// The menu covers 100 to 200 on both axes and the sub-menu lies to its right, from x 300 to
	// 400, so one point can hit the menu and miss the sub-menu, and (700, 600) misses both.
	const DisplayServer::WindowID menu = ds->create_sub_window(DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, popup | (1u << DisplayServer::WINDOW_FLAG_BORDERLESS), Rect2i(100, 100, 100, 100), false, DisplayServer::MAIN_WINDOW_ID);
	const DisplayServer::WindowID submenu = ds->create_sub_window(DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, popup | (1u << DisplayServer::WINDOW_FLAG_BORDERLESS), Rect2i(300, 100, 100, 100), false, menu);
	std::vector<RecordedCall> menu_events;
	std::vector<RecordedCall> submenu_events;
	ds->window_set_window_event_callback(recording_callable(&menu_events, 1), menu);
	ds->window_set_window_event_callback(recording_callable(&submenu_events, 1), submenu);
	ds->show_window(menu);
	ds->show_window(submenu);
	// On the test's one screen, engine and Windows screen coordinates agree.
	const Point2i in_menu = ds->window_get_position_with_decorations(menu) + Point2i(5, 5);
	const Point2i outside = Point2i(700, 600);

	// Just opened: clicks pass.
	EXPECT_EQ(DisplayServerWindowsTestAccess::click(outside), 0);
	EXPECT_TRUE(menu_events.empty() && submenu_events.empty());

	DisplayServerWindowsTestAccess::age_popups(ds, 1000);
	// The click hits the menu, so the sub-menu is the oldest popup it misses. Only that one is
	// asked to close, and the click is swallowed.
	EXPECT_EQ(DisplayServerWindowsTestAccess::click(in_menu), 1);
	EXPECT_TRUE(menu_events.empty());
	ASSERT_EQ(submenu_events.size(), 1u);
	EXPECT_EQ(DisplayServerWindowsTestAccess::click(outside, WM_LBUTTONUP), 0); // Releases pass.
	// Nothing has deleted the sub-menu yet, so both popups are still open and both are missed. The
	// request goes to the older one alone, and the sub-menu's count stays at 1.
	EXPECT_EQ(DisplayServerWindowsTestAccess::click(outside), 1);
	ASSERT_EQ(menu_events.size(), 1u);
	EXPECT_EQ(submenu_events.size(), 1u);

	// A click on the control that opened the menu closes nothing.
	ds->window_set_popup_safe_rect(menu, Rect2i(650, 550, 100, 100));
	EXPECT_EQ(DisplayServerWindowsTestAccess::click(in_menu + Point2i(1, 1)), 1); // Still misses the sub-menu.
	EXPECT_EQ(DisplayServerWindowsTestAccess::click(outside), 1);				  // In the menu's safe area: the sub-menu closes.
	EXPECT_EQ(menu_events.size(), 1u);
	ds->delete_sub_window(submenu);
	ds->delete_sub_window(menu);
}

TEST_F(DisplayServerWindowsWindow, OffersTabletDriversByName) {
	ErrorCapture errors;
	ASSERT_GE(ds->tablet_get_driver_count(), 2);
	EXPECT_EQ(ds->tablet_get_driver_name(0), "auto");
	EXPECT_EQ(ds->tablet_get_driver_name(ds->tablet_get_driver_count() - 1), "dummy");
	// An index out of range gives an empty name without a report, as the error count below
	// confirms.
	EXPECT_EQ(ds->tablet_get_driver_name(-1), "");
	EXPECT_EQ(ds->tablet_get_driver_name(ds->tablet_get_driver_count()), "");
	EXPECT_EQ(errors.count(), 0u);

	ds->tablet_set_current_driver("auto"); // Resolves to a real driver.
	EXPECT_NE(ds->tablet_get_current_driver(), "auto");
	EXPECT_FALSE(ds->tablet_get_current_driver().is_empty());
	ds->tablet_set_current_driver("dummy");
	// An unknown name is reported and leaves the driver as it was, which is why "dummy" is set
	// first.
	ds->tablet_set_current_driver("pencil");
	EXPECT_EQ(errors.last().error, "Unknown tablet driver pencil.");
	EXPECT_EQ(ds->tablet_get_current_driver(), "dummy");
}

TEST_F(DisplayServerWindowsWindow, TranslatesPhysicalKeysThroughTheCurrentLayout) {
	// Wine's default layout is the US one.
	ASSERT_GE(ds->keyboard_get_layout_count(), 1);
	const int current = ds->keyboard_get_current_layout();
	ASSERT_GE(current, 0);
	EXPECT_EQ(ds->keyboard_get_layout_language(current), "en");
	EXPECT_FALSE(ds->keyboard_get_layout_name(current).is_empty());
	ErrorCapture errors;
	// Unlike the tablet driver names, a layout index out of range is reported as well as answered
	// with an empty string.
	EXPECT_EQ(ds->keyboard_get_layout_language(-1), "");
	EXPECT_EQ(errors.count(), 1u);

	// Modifiers are bits in the same value as the key. The translation must look up the key
	// without them and put them back on the result.
	const Key shift_q = Key(uint32_t(Key::Q) | uint32_t(KeyModifierMask::SHIFT));
	EXPECT_EQ(ds->keyboard_get_keycode_from_physical(shift_q), shift_q);
	EXPECT_EQ(ds->keyboard_get_keycode_from_physical(Key::KEY_5), Key::KEY_5);
	EXPECT_EQ(ds->keyboard_get_keycode_from_physical(Key::BRACKETLEFT), Key::BRACELEFT);
	EXPECT_EQ(ds->keyboard_get_label_from_physical(Key::A), Key::A);
	EXPECT_EQ(ds->keyboard_get_label_from_physical(Key::SEMICOLON), Key::SEMICOLON);
}

TEST_F(DisplayServerWindowsWindow, TracksTouchContactsFromDownToUp) {
	// Of the eight calls four make events: two presses, one drag and one release. A second press
	// of a contact that is down, a drag to the same place, and calls for contacts that are not
	// down are ignored.
	DisplayServerWindowsTestAccess::touch(ds, true, 10, 10, 1);
	DisplayServerWindowsTestAccess::touch(ds, true, 50, 50, 2);
	DisplayServerWindowsTestAccess::touch(ds, true, 11, 11, 1); // Already down.
	DisplayServerWindowsTestAccess::drag(ds, 14, 13, 1);
	DisplayServerWindowsTestAccess::drag(ds, 14, 13, 1); // Unchanged.
	DisplayServerWindowsTestAccess::drag(ds, 5, 5, 7);	 // Never down.
	DisplayServerWindowsTestAccess::touch(ds, false, 14, 13, 1);
	DisplayServerWindowsTestAccess::touch(ds, false, 0, 0, 3); // Never down.
	ds->process_events();
	ASSERT_EQ(input_events.size(), 4u);
	Ref<InputEventScreenTouch> first = event(0);
	Ref<InputEventScreenDrag> drag = event(2);
	Ref<InputEventScreenTouch> up = event(3);
	ASSERT_TRUE(first.is_valid() && drag.is_valid() && up.is_valid());
	EXPECT_EQ(first->get_index(), 1);
	EXPECT_TRUE(first->is_pressed());
	EXPECT_EQ(drag->get_index(), 1);
	EXPECT_EQ(drag->get_position(), Vector2(14, 13));
	// Measured from the first press at (10, 10) to (14, 13). From the ignored second press at (11,
	// 11) it would be (3, 2).
	EXPECT_EQ(drag->get_relative(), Vector2(4, 3));
	EXPECT_FALSE(up->is_pressed());
	EXPECT_EQ(up->get_window_id(), DisplayServer::MAIN_WINDOW_ID);

	// Pen messages are pens only under the Windows Ink driver.
	input_events.clear();
	ds->tablet_set_current_driver("dummy");
	send(WM_POINTERDOWN, MAKEWPARAM(1, 0x10), 0);
	ds->process_events();
	EXPECT_TRUE(input_events.empty());
}

// vexon.exe itself with its window: start-up, frames and quitting, on the test's display.
TEST(DisplayServerWindowsWindowExe, OpensTheGameWindowRunsFramesAndQuits) {
	if (std::getenv("VEXON_TEST_DISPLAY") == nullptr) {
		GTEST_SKIP() << "needs a display: run by the display test of the test run";
	}
	wchar_t module[MAX_PATH];
	GetModuleFileNameW(nullptr, module, MAX_PATH);
	std::wstring exe = module;
	// The game is found relative to the test program: one folder up, then platform\windows. Moving
	// either program in the build tree breaks this path.
	exe = exe.substr(0, exe.find_last_of(L"\\/")) + L"\\..\\platform\\windows\\vexon.exe";
	wchar_t temp[MAX_PATH];
	GetTempPathW(MAX_PATH, temp);
	const std::wstring project = std::wstring(temp) + L"vexon_window_run_" + std::to_wstring(GetCurrentProcessId());
	CreateDirectoryW(project.c_str(), nullptr);
	// The project folder has to exist first, because CreateDirectoryW makes only the last folder
	// of a path.
	CreateDirectoryW((project + L"\\.vexon").c_str(), nullptr);
	const std::pair<std::wstring, std::string> files[] = {
		{ L"\\project.vexon", "config_version=5\n\n[application]\n\nconfig/name=\"Window Run\"\nrun/main_scene=\"res://main.tscn\"\n" },
		{ L"\\.vexon\\global_script_class_cache.cfg", "list=[]\n" },
		{ L"\\main.tscn", "[vx_scene format=3]\n\n[node name=\"Main\" type=\"Node2D\"]\n" },
	};
	for (const auto &file : files) {
		HANDLE handle = CreateFileW((project + file.first).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
		DWORD written = 0;
		WriteFile(handle, file.second.data(), DWORD(file.second.size()), &written, nullptr);
		CloseHandle(handle);
	}

	// The paths are quoted because the temporary folder may have spaces in its name. The game
	// quits by itself, which the waits below depend on: they have no time limit.
	std::wstring command = L"\"" + exe + L"\" --path \"" + project + L"\" --quit-after 10";
	SECURITY_ATTRIBUTES inherit = { sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE };
	HANDLE out_read = nullptr;
	HANDLE out_write = nullptr;
	CreatePipe(&out_read, &out_write, &inherit, 0);
	// The child must inherit the write end only, so the read end is taken out of the inheritance
	// that the attributes gave to both.
	SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
	STARTUPINFOW startup = {};
	startup.cb = sizeof(startup);
	startup.dwFlags = STARTF_USESTDHANDLES;
	startup.hStdOutput = out_write;
	startup.hStdError = out_write;
	PROCESS_INFORMATION process = {};
	// CreateProcessW may write into the command line, so it gets the string's own buffer and not a
	// constant.
	ASSERT_TRUE(CreateProcessW(exe.c_str(), &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process));
	// The child has its own copy of the write end. While this one stayed open the pipe would not
	// end, and the loop below would wait forever after the child's exit.
	CloseHandle(out_write);
	std::string output;
	char buffer[1024];
	DWORD count = 0;
	// Read to the end before waiting for the process: a child that fills the pipe blocks until
	// somebody reads, and would not exit.
	while (ReadFile(out_read, buffer, sizeof(buffer), &count, nullptr) && count > 0) {
		output.append(buffer, count);
	}
	WaitForSingleObject(process.hProcess, INFINITE);
	// Starts as a value that is not success, so a failed query cannot pass for exit code 0.
	DWORD code = DWORD(-1);
	GetExitCodeProcess(process.hProcess, &code);
	CloseHandle(process.hProcess);
	CloseHandle(process.hThread);
	CloseHandle(out_read);
	std::error_code error;
	// With an error code the removal does not throw, so a file that is still in use leaves the
	// folder behind but does not fail the test.
	std::filesystem::remove_all(std::filesystem::path(project), error);

	EXPECT_EQ(code, 0u) << output;
	// The exit code alone does not show that a window was opened, so the output is searched for
	// reports of a failed start too.
	EXPECT_EQ(output.find("display drivers failed"), std::string::npos) << output;
	EXPECT_EQ(output.find("Failed to create"), std::string::npos) << output;
}

TEST_F(DisplayServerWindowsWindow, CapturesScreensAsRgbaImages) {
	ErrorCapture errors;
	EXPECT_TRUE(ds->screen_get_image(-1).is_null()); // Only real indices here.
	EXPECT_EQ(errors.count(), 1u);
	const Ref<Image> image = ds->screen_get_image_rect(Rect2i(0, 0, 16, 8));
	ASSERT_TRUE(image.is_valid());
	EXPECT_EQ(image->get_width(), 16);
	EXPECT_EQ(image->get_height(), 8);
	EXPECT_EQ(image->get_format(), Image::FORMAT_RGBA8);
	// Four bytes for each pixel with no padding between rows: 16 * 8 * 4 = 512.
	EXPECT_EQ(image->get_data().size(), 16 * 8 * 4);
	EXPECT_TRUE(ds->screen_get_image_rect(Rect2i(0, 0, 0, 5)).is_null());
}

TEST_F(DisplayServerWindowsWindow, KeepsTheLastSizeWhileMinimizedAndStopsDrawing) {
	// Taken before minimizing, because Windows reports a different place and size for a minimized
	// window. The server has to answer with the last normal values instead.
	const Size2i size = ds->window_get_size();
	const Point2i position = ds->window_get_position();
	ds->window_set_mode(DisplayServer::WINDOW_MODE_MINIMIZED);
	EXPECT_EQ(ds->window_get_mode(), DisplayServer::WINDOW_MODE_MINIMIZED);
	EXPECT_EQ(ds->window_get_size(), size);
	EXPECT_EQ(ds->window_get_position(), position);
	EXPECT_FALSE(ds->window_can_draw());
	// The main window is the only one, so with it minimized there is nothing left to draw.
	EXPECT_FALSE(ds->any_window_can_draw());
	ds->window_set_mode(DisplayServer::WINDOW_MODE_WINDOWED);
	EXPECT_EQ(ds->window_get_mode(), DisplayServer::WINDOW_MODE_WINDOWED);
	EXPECT_TRUE(ds->window_can_draw());
	EXPECT_EQ(ds->window_get_size(), size);
}

TEST_F(DisplayServerWindowsWindow, RefusesTheScreenSaverAndTheKeyboardSystemMenu) {
	// 0 means that the window procedure handled the command itself; passing it on to the default
	// procedure would let the screen saver or the monitor's power saving start.
	EXPECT_EQ(SendMessageW(hwnd(), WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
	EXPECT_EQ(SendMessageW(hwnd(), WM_SYSCOMMAND, SC_MONITORPOWER, 2), 0);
	// Alt+Space from the keyboard, without the project's permission.
	EXPECT_EQ(SendMessageW(hwnd(), WM_SYSCOMMAND, SC_KEYMENU, 0x20), 0);
	EXPECT_TRUE(IsWindow(hwnd()));
	// An Alt key combination still reaches the engine as a key press.
	send(WM_SYSKEYDOWN, 'X', 1 | (0x2D << 16) | (1 << 29));
	// The message carries bit 29, which says that Alt is held, and the scan code of the X key. It
	// comes as a system key message, which must take the same way into the key buffer as an
	// ordinary one.
	ds->process_events();
	ASSERT_EQ(input_events.size(), 1u);
	Ref<InputEventKey> key = event(0);
	EXPECT_TRUE(key->is_pressed());
	EXPECT_EQ(key->get_keycode(), Key::X);
}

TEST_F(DisplayServerWindowsWindow, DefersTheFirstActivationAndThenReportsFocus) {
	const DisplayServer::WindowID sub = ds->create_sub_window(DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, Rect2i(40, 40, 200, 120));
	std::vector<RecordedCall> sub_events;
	ds->window_set_window_event_callback(recording_callable(&sub_events, 1), sub);
	send(WM_ACTIVATE, WA_ACTIVE, 0, sub);
	EXPECT_FALSE(ds->window_is_focused(sub)); // Not before its timer.
	// The timer's message is delivered only when the queue is processed, so sleeping alone would
	// not do. The loop ends as soon as the focus has come, and after about half a second at the
	// latest.
	for (int i = 0; i < 50 && !ds->window_is_focused(sub); i++) {
		Sleep(10);
		ds->process_events();
	}
	EXPECT_TRUE(ds->window_is_focused(sub));
	EXPECT_EQ(ds->get_focused_window_id(), sub);
	ASSERT_FALSE(sub_events.empty());
	EXPECT_EQ(int(sub_events.back().arguments[0]), DisplayServer::WINDOW_EVENT_FOCUS_IN);

	// Later activations apply at once.
	sub_events.clear();
	// Cleared just before, so the list must hold the focus loss alone, recorded within the call
	// and without process_events().
	send(WM_ACTIVATE, WA_INACTIVE, 0, sub);
	EXPECT_FALSE(ds->window_is_focused(sub));
	ASSERT_EQ(sub_events.size(), 1u);
	EXPECT_EQ(int(sub_events[0].arguments[0]), DisplayServer::WINDOW_EVENT_FOCUS_OUT);
	ds->delete_sub_window(sub);
	EXPECT_NE(ds->get_focused_window_id(), sub); // A deleted window is no longer the focused one.
}
