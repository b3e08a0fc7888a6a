// The display server base class: the defaults a server inherits when it overrides nothing
// optional, and the shared services (global menus by root name, utterance callbacks, the
// screen under a rectangle, additional outputs, the early clear colour, cursor images).

#include "servers/display_server.h"

#include "core/object/message_queue.h"
#include "tests/core/variant/callable_test_helpers.h"
#include "tests/servers/display_server_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <functional>

using display_server_test::BareDisplayServer;
using display_server_test::MemoryNativeMenu;

namespace {
std::string text_of(const String &p_string) {
	return p_string.utf8().get_data();
}

// Gives each test a server of its own. Constructing it sets the DisplayServer singleton and
// deleting it clears the singleton, so no server made here carries over into the next test.
class DisplayServerBase : public testing::Test {
protected:
	BareDisplayServer *server = nullptr;

	void SetUp() override { server = memnew(BareDisplayServer); }
	void TearDown() override { memdelete(server); }
};
} // namespace

// The singleton follows the newest instance and does not fall back to an earlier one: the second
// server replaces the fixture's, and deleting it leaves null although the first is still alive.
// TearDown then deletes that first server while no singleton is set.
TEST_F(DisplayServerBase, ConstructionMakesTheSingletonAndDestructionClearsIt) {
	EXPECT_EQ(DisplayServer::get_singleton(), server);
	BareDisplayServer *second = memnew(BareDisplayServer);
	EXPECT_EQ(DisplayServer::get_singleton(), second);
	memdelete(second);
	EXPECT_EQ(DisplayServer::get_singleton(), nullptr);
}

// One row per default: the call, then the report it must make (type and texts), if any.
TEST_F(DisplayServerBase, DefaultsReportExactlyWhatTheyLack) {
	// The type, error and message fields are compared just for rows that expect a report. In a row
	// with a null error, REPORT_ERROR merely fills the field and is never read.
	struct Row {
		const char *what;
		// Building the table runs none of these calls. The loop invokes them later, with a fresh
		// capture in place, so a report is counted for its own row.
		std::function<void()> call;
		ErrorReportType type;
		const char *error; // Null: no report.
		// For the warnings listed here the whole text is in error and message is empty. For failed
		// calls error holds the generic failure text, such as "Method/function failed. Returning:
		// 0", and message explains it.
		const char *message;
	};
	const char *const mouse = "Mouse is not supported by this display server.";
	const char *const clipboard = "Clipboard is not supported by this display server.";
	const char *const ime = "IME or NOTIFICATION_WM_IME_UPDATE not supported by this display server.";
	const char *const subwindows = "Sub-windows not supported by this display server.";
	const Row rows[] = {
		{ "help", [&] { server->help_set_search_callbacks(); }, REPORT_WARNING, "Native help is not supported by this display server.", "" },
		{ "tts_speak", [&] { server->tts_speak("a", "b"); }, REPORT_WARNING, "TTS is not supported by this display server.", "" },
		{ "mouse_set_mode", [&] { server->mouse_set_mode(DisplayServer::MOUSE_MODE_HIDDEN); }, REPORT_WARNING, mouse, "" },
		{ "mouse_get_position", [&] { EXPECT_EQ(server->mouse_get_position(), Point2i()); }, REPORT_ERROR, "Method/function failed. Returning: Point2i()", mouse },
		{ "mouse_get_button_state", [&] { EXPECT_EQ(int64_t(server->mouse_get_button_state()), 0); }, REPORT_ERROR, "Method/function failed. Returning: 0", mouse },
		{ "clipboard_get", [&] { EXPECT_TRUE(server->clipboard_get().is_empty()); }, REPORT_ERROR, "Method/function failed. Returning: String()", clipboard },
		{ "clipboard_has", [&] { EXPECT_FALSE(server->clipboard_has()); }, REPORT_ERROR, "Method/function failed. Returning: String()", clipboard },
		{ "clipboard_has_image", [&] { EXPECT_FALSE(server->clipboard_has_image()); }, REPORT_ERROR, "Method/function failed. Returning: Ref<Image>()", clipboard },
		{ "clipboard_get_primary", [&] { server->clipboard_get_primary(); }, REPORT_ERROR, "Method/function failed. Returning: String()", "Primary clipboard is not supported by this display server." },
		{ "create_sub_window", [&] { EXPECT_EQ(server->create_sub_window(DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0), DisplayServer::INVALID_WINDOW_ID); }, REPORT_ERROR, "Method/function failed. Returning: INVALID_WINDOW_ID", subwindows },
		{ "show_window", [&] { server->show_window(0); }, REPORT_ERROR, "Method/function failed.", subwindows },
		{ "window_set_mouse_passthrough", [&] { server->window_set_mouse_passthrough(Vector<Vector2>()); }, REPORT_ERROR, "Method/function failed.", "Mouse passthrough not supported by this display server." },
		{ "window_get_vsync_mode", [&] { EXPECT_EQ(server->window_get_vsync_mode(), DisplayServer::VSYNC_ENABLED); }, REPORT_WARNING, "Changing the V-Sync mode is not supported by this display server.", "" },
		{ "ime_get_text", [&] { server->ime_get_text(); }, REPORT_ERROR, "Method/function failed. Returning: String()", ime },
		{ "keyboard_get_keycode_from_physical", [&] { EXPECT_EQ(server->keyboard_get_keycode_from_physical(Key::A), Key::A); }, REPORT_ERROR, "Method/function failed. Returning: p_keycode", "Not supported by this display server." },
		{ "embed_process", [&] { EXPECT_EQ(server->embed_process(0, 1, Rect2i(), true, true), ERR_UNAVAILABLE); }, REPORT_WARNING, "Embedded process not supported by this display server.", "" },
		{ "dialog_show", [&] { EXPECT_EQ(server->dialog_show("t", "d", Vector<String>(), Callable()), ERR_UNAVAILABLE); }, REPORT_WARNING, "Native dialogs not supported by this display server.", "" },
		{ "create_status_indicator", [&] { EXPECT_EQ(server->create_status_indicator(Ref<Resource>(), "", Callable()), DisplayServer::INVALID_INDICATOR_ID); }, REPORT_WARNING, "Status indicator not supported by this display server.", "" },
		{ "swap_buffers", [&] { server->swap_buffers(); }, REPORT_WARNING, "Swap buffers not supported by this display server.", "" },
		{ "keyboard_get_layout_name", [&] { EXPECT_EQ(text_of(server->keyboard_get_layout_name(7)), "Not supported"); }, REPORT_ERROR, nullptr, nullptr },
		{ "tablet drivers", [&] {
			 // The three calls share one capture, so together they must report nothing. Index 5 is
			 // past the single driver counted here and still gets the name "default".
			 EXPECT_EQ(server->tablet_get_driver_count(), 1);
			 EXPECT_EQ(text_of(server->tablet_get_driver_name(5)), "default");
			 EXPECT_EQ(text_of(server->tablet_get_current_driver()), "default");
		 },
				REPORT_ERROR, nullptr, nullptr },
		{ "has_hardware_keyboard", [&] { EXPECT_TRUE(server->has_hardware_keyboard()); }, REPORT_ERROR, nullptr, nullptr },
		{ "get_keyboard_focus_screen", [&] { EXPECT_EQ(server->get_keyboard_focus_screen(), 3); }, REPORT_ERROR, nullptr, nullptr },
		{ "get_display_safe_area", [&] { EXPECT_EQ(server->get_display_safe_area(), Rect2i(1, 2, 3, 4)); }, REPORT_ERROR, nullptr, nullptr },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.what);
		ErrorCapture errors;
		row.call();
		if (row.error == nullptr) {
			EXPECT_EQ(errors.count(), 0u);
			continue;
		}
		// A failed ASSERT leaves the test at once, so last() is not asked for a report that was
		// never made. A call that reports twice fails here too.
		ASSERT_EQ(errors.count(), 1u);
		EXPECT_EQ(errors.last().type, row.type);
		EXPECT_EQ(errors.last().error, row.error);
		EXPECT_EQ(errors.last().message, row.message);
	}
}

TEST_F(DisplayServerBase, MaxScaleIsNeverBelowOne) {
	EXPECT_FLOAT_EQ(server->screen_get_max_scale(), 1.0f);
	// The result is the largest scale with a floor of 1: a lone screen at 0.5 still gives 1, and
	// adding one at 2.5 gives 2.5.
	server->screens = { { Rect2i(0, 0, 10, 10), 0.5f } };
	EXPECT_FLOAT_EQ(server->screen_get_max_scale(), 1.0f);
	server->screens.push_back({ Rect2i(10, 0, 10, 10), 2.5f });
	EXPECT_FLOAT_EQ(server->screen_get_max_scale(), 2.5f);
}

TEST_F(DisplayServerBase, ScreenFromRectPicksTheLargestOverlapAndTheLowerIndexOnATie) {
	// The screens cover x from 0 to 100 and from 100 to 200. The first rectangle spans 50 to 150
	// and overlaps both by 50 by 10, so index 0 wins the tie. The second spans 90 to 190, which
	// gives 100 against 900, so index 1 wins.
	server->screens = { { Rect2i(0, 0, 100, 100) }, { Rect2i(100, 0, 100, 100) } };
	EXPECT_EQ(server->get_screen_from_rect(Rect2(50, 0, 100, 10)), 0); // Equal halves.
	EXPECT_EQ(server->get_screen_from_rect(Rect2(90, 0, 100, 10)), 1);
	// Without any overlap the answer is -1 and not the nearest screen. The next rectangle starts
	// on the second screen but has width 0, so its overlap has no area and it gets -1 as well.
	EXPECT_EQ(server->get_screen_from_rect(Rect2(300, 300, 10, 10)), -1);
	EXPECT_EQ(server->get_screen_from_rect(Rect2(100, 0, 0, 10)), -1); // Touching is not covering.
	server->screens.clear();
	EXPECT_EQ(server->get_screen_from_rect(Rect2(0, 0, 10, 10)), -1);
}

TEST_F(DisplayServerBase, AdditionalOutputsKeepOneEntryPerObject) {
	Object *headset = memnew(Object);
	Object *other = memnew(Object);
	EXPECT_FALSE(server->has_additional_outputs());
	server->register_additional_output(headset);
	server->register_additional_output(headset);
	server->register_additional_output(other);
	server->unregister_additional_output(headset);
	// True because other is still registered, but a leftover second entry for headset would give
	// the same answer. The false result after other is removed is what proves there was no
	// duplicate.
	EXPECT_TRUE(server->has_additional_outputs());
	server->unregister_additional_output(other);
	server->unregister_additional_output(other);
	EXPECT_FALSE(server->has_additional_outputs());
	memdelete(headset);
	memdelete(other);
}

TEST_F(DisplayServerBase, EarlyClearColorFallsBackToTheRenderersDefault) {
	Color color(0.5f, 0.5f, 0.5f);
	DisplayServer::set_early_clear_color(true, Color(1, 0, 0));
	ASSERT_TRUE(DisplayServer::get_early_clear_color(color));
	EXPECT_EQ(color, Color(1, 0, 0));

	DisplayServer::set_early_clear_color(false, Color());
	// The first lookup left red in the variable, so it goes back to grey. A lookup that fails must
	// leave its argument alone, and unchanged grey shows that.
	color = Color(0.5f, 0.5f, 0.5f);
	EXPECT_FALSE(DisplayServer::get_early_clear_color(color)); // No rendering server yet.
	EXPECT_EQ(color, Color(0.5f, 0.5f, 0.5f));

	DisplayServer::default_clear_color_func = [](Color &r_color) {
		r_color = Color(0, 0, 1);
		return true;
	};
	EXPECT_TRUE(DisplayServer::get_early_clear_color(color));
	EXPECT_EQ(color, Color(0, 0, 1));
	// The hook is static and outlives the fixture's server, so it must be taken out or later tests
	// would find a default colour.
	DisplayServer::default_clear_color_func = nullptr;
}

TEST_F(DisplayServerBase, UtteranceCallbacksAreQueuedWithTheirArguments) {
	std::vector<callable_test::RecordedCall> started, boundary;
	server->tts_set_utterance_callback(DisplayServer::TTS_UTTERANCE_STARTED, callable_test::recording_callable(&started, 1));
	server->tts_set_utterance_callback(DisplayServer::TTS_UTTERANCE_BOUNDARY, callable_test::recording_callable(&boundary, 2));
	server->tts_post_utterance_event(DisplayServer::TTS_UTTERANCE_STARTED, 7, 0);
	server->tts_post_utterance_event(DisplayServer::TTS_UTTERANCE_BOUNDARY, 7, 12);
	server->tts_post_utterance_event(DisplayServer::TTS_UTTERANCE_ENDED, 7, 0); // No callback: nothing.
	EXPECT_TRUE(started.empty());												// Never called inside the post.
	// Posting puts the callback on the message queue and returns; it runs in this flush. The two
	// vectors must still be alive then, since the callables write to them.
	MessageQueue::get_singleton()->flush();
	ASSERT_EQ(started.size(), 1u);
	ASSERT_EQ(started[0].arguments.size(), 1u);
	EXPECT_EQ(int64_t(started[0].arguments[0]), 7);
	ASSERT_EQ(boundary.size(), 1u);
	// A boundary event passes on two values in the reverse of the order they were posted in: 12,
	// the third argument of the post, comes first and the utterance id 7 second. A start event
	// passes the id alone and drops the third argument.
	ASSERT_EQ(boundary[0].arguments.size(), 2u);
	EXPECT_EQ(int64_t(boundary[0].arguments[0]), 12);
	EXPECT_EQ(int64_t(boundary[0].arguments[1]), 7);

	ErrorCapture errors;
	// Valid events run from 0 to 3, so -1 and 4 are the nearest values outside. For both, the
	// setter and the post each report once, which gives the 4 errors counted below.
	for (int bad : { -1, 4 }) {
		server->tts_set_utterance_callback(DisplayServer::TTSUtteranceEvent(bad), Callable());
		server->tts_post_utterance_event(DisplayServer::TTSUtteranceEvent(bad), 1, 0);
	}
	ASSERT_EQ(errors.count(), 4u);
	EXPECT_EQ(errors.last().error, "Index p_event = 4 is out of bounds (DisplayServer::TTS_UTTERANCE_MAX = 4).");
	// The stored callbacks survived the refused replacements.
	server->tts_post_utterance_event(DisplayServer::TTS_UTTERANCE_STARTED, 8, 0);
	MessageQueue::get_singleton()->flush();
	EXPECT_EQ(started.size(), 2u);
}

TEST_F(DisplayServerBase, VoicesForALanguageMatchByPrefixAndNeedBothKeys) {
	auto voice = [](const char *p_id, const char *p_language) {
		Dictionary d;
		d["id"] = p_id;
		if (p_language != nullptr) {
			d["language"] = p_language;
		}
		return d;
	};
	server->answer_voices = true;
	server->voices.push_back(voice("us", "en_US"));
	server->voices.push_back(voice("de", "de_DE"));
	server->voices.push_back(voice("en", "en"));
	server->voices.push_back(voice("nolang", nullptr));
	// "en_US" begins with "en" and "en" equals it, so both match, in the order the voices were
	// added. "de_DE" does not match, and the voice without a language is skipped.
	const Vector<String> english = server->tts_get_voices_for_language("en");
	ASSERT_EQ(english.size(), 2);
	EXPECT_EQ(text_of(english[0]), "us");
	EXPECT_EQ(text_of(english[1]), "en");
	// An empty prefix matches any language, so the three voices that have one are returned. The
	// fourth stays out because its language key is missing.
	EXPECT_EQ(server->tts_get_voices_for_language("").size(), 3);
}

// --- Global menus ---

namespace {
// Adds an in-memory native menu server. The display server's global_menu calls are carried out on
// it, so the tests read its menus, cleared, freed and next_id to see what reached it.
class DisplayServerMenus : public DisplayServerBase {
protected:
	MemoryNativeMenu *menu = nullptr;
	void SetUp() override {
		DisplayServerBase::SetUp();
		menu = memnew(MemoryNativeMenu);
	}
	void TearDown() override {
		memdelete(menu);
		DisplayServerBase::TearDown();
	}
};
} // namespace

TEST_F(DisplayServerMenus, AnyNewRootNameGetsItsMenuOnFirstUseEvenFromAGetter) {
	EXPECT_EQ(server->global_menu_get_item_count("custom"), 0);
	// Asking for a count was enough to create a menu: it took id 100, and next_id, the id for the
	// menu after it, moved to 101.
	EXPECT_EQ(menu->next_id, 101u);
	EXPECT_EQ(server->global_menu_add_item("custom", "Open"), 0);
	EXPECT_EQ(menu->next_id, 101u); // The same menu again.
	EXPECT_EQ(menu->menus[100].size(), 1u);
	EXPECT_EQ(server->global_menu_get_item_count("custom"), 1);
}

TEST_F(DisplayServerMenus, FixedRootsReachTheSystemMenus) {
	const std::pair<const char *, uint64_t> roots[] = { { "_main", 1 }, { "_apple", 2 }, { "_dock", 5 }, { "_help", 4 }, { "_window", 3 } };
	for (const auto &root : roots) {
		SCOPED_TRACE(root.first);
		server->global_menu_add_item(root.first, "Item");
		EXPECT_EQ(menu->menus[root.second].size(), 1u);
	}
	EXPECT_EQ(menu->next_id, 100u); // No menu of its own was made.
}

// Clearing a system menu empties and keeps it, so id 1 appears in cleared and nothing in freed. A
// menu made for a root name is freed and its name forgotten, so the next use of "custom" gets id
// 101 and next_id becomes 102.
TEST_F(DisplayServerMenus, ClearFreesARootsOwnMenuButNeverASystemMenu) {
	server->global_menu_add_item("_main", "Quit");
	server->global_menu_clear("_main");
	EXPECT_EQ(menu->cleared, std::vector<uint64_t>{ 1 });
	EXPECT_TRUE(menu->freed.empty());

	server->global_menu_add_item("custom", "Open");
	server->global_menu_clear("custom");
	EXPECT_EQ(menu->freed, std::vector<uint64_t>{ 100 });
	server->global_menu_add_item("custom", "Again");
	EXPECT_EQ(menu->next_id, 102u); // A fresh menu for the name.
}

TEST_F(DisplayServerMenus, SubmenusAreNamedByTheRootThatMadeThem) {
	EXPECT_EQ(server->global_menu_add_submenu_item("top", "File", "file_menu"), 0);
	// The submenu root is resolved first, so it has the lower id.
	EXPECT_EQ(menu->menus[101][0].submenu, RID::from_uint64(100));
	// The item stores a menu id, which the server turns back into the root name the menu was made
	// for. The "_help" submenu added next is a system menu, so it reads as an empty text, the same
	// answer as for an item with no submenu.
	EXPECT_EQ(text_of(server->global_menu_get_item_submenu("top", 0)), "file_menu");

	server->global_menu_add_submenu_item("top", "Help", "_help");
	EXPECT_EQ(text_of(server->global_menu_get_item_submenu("top", 1)), ""); // A system menu.

	server->global_menu_add_item("top", "Plain");
	EXPECT_EQ(text_of(server->global_menu_get_item_submenu("top", 2)), "");
	server->global_menu_set_item_submenu("top", 2, "late");
	EXPECT_EQ(text_of(server->global_menu_get_item_submenu("top", 2)), "late");
}

TEST_F(DisplayServerMenus, SystemMenuRootsListOnlyWhatThePlatformHas) {
	const Dictionary roots = server->global_menu_get_system_menu_roots();
	ASSERT_EQ(roots.size(), 4);
	// A Dictionary keeps its keys in insertion order, so the loop checks the order of the roots as
	// well as which ones are listed. "_main" is a fixed root too but is not among the four.
	const Array keys = roots.keys();
	const char *const order[] = { "_dock", "_apple", "_window", "_help" };
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(text_of(keys[i]), order[i]);
	}
	EXPECT_EQ(text_of(roots["_dock"]), "@Dock");
	EXPECT_EQ(text_of(roots["_help"]), "Help");
	menu->with_system_menus = false;
	EXPECT_TRUE(server->global_menu_get_system_menu_roots().is_empty());
}

TEST_F(DisplayServerBase, GlobalMenusWithoutANativeMenuServerReportAndAnswerNeutrally) {
	// A native menu left over from another test would answer the calls below and spoil the counts.
	// This fixture makes none, and tests that do make one delete it again.
	ASSERT_EQ(NativeMenu::get_singleton(), nullptr);
	ErrorCapture errors;
	EXPECT_EQ(server->global_menu_add_item("m", "x"), -1);
	EXPECT_EQ(server->global_menu_get_item_state("m", 0), -1);
	EXPECT_EQ(server->global_menu_get_item_count("m"), 0);
	EXPECT_TRUE(server->global_menu_get_system_menu_roots().is_empty());
	server->global_menu_clear("m");
	// Each of the five calls reports once, including global_menu_clear, which has no result to
	// show the failure. The neutral answers are -1 for an index or a state and 0 for a count.
	ASSERT_EQ(errors.count(), 5u);
	EXPECT_EQ(errors.last().error, "Parameter \"nmenu\" is null.");
}

TEST_F(DisplayServerBase, ThePlainNativeMenuWarnsForEveryMenuCall) {
	// Constructing a NativeMenu makes it the singleton, so the calls get past the null check and
	// reach its default methods.
	NativeMenu *plain = memnew(NativeMenu);
	ErrorCapture errors;
	EXPECT_EQ(server->global_menu_add_item("m", "x"), -1);
	// create_menu for the new root, then add_item: one warning each.
	ASSERT_EQ(errors.count(), 2u);
	EXPECT_EQ(errors.last().type, REPORT_WARNING);
	EXPECT_EQ(errors.last().error, "Global menus are not supported on this platform.");
	errors.clear();
	EXPECT_TRUE(server->global_menu_get_system_menu_roots().is_empty());
	EXPECT_EQ(errors.count(), 0u); // The system-menu query is silent.
	EXPECT_EQ(text_of(plain->get_system_menu_name(NativeMenu::DOCK_MENU_ID)), "Dock menu");
	EXPECT_EQ(text_of(plain->get_system_menu_name(NativeMenu::SystemMenus(9))), "Invalid");
	memdelete(plain);
	EXPECT_EQ(NativeMenu::get_singleton(), nullptr);
}

// --- Cursor images ---

namespace {
class CursorImageServer : public BareDisplayServer {
public:
	static Ref<Image> image_of(const Ref<Resource> &p_cursor, const Vector2 &p_hotspot) { return _get_cursor_image_from_resource(p_cursor, p_hotspot); }
};
} // namespace

TEST(DisplayServerCursorImage, ChecksHotspotSizeAndCompression) {
	const Ref<Image> small = Image::create_empty(16, 16, false, Image::FORMAT_RGBA8);
	{
		ErrorCapture errors;
		// The bounds check is hotspot > size, so 16 against a width of 16 passes and 17 is the
		// first whole value refused.
		EXPECT_EQ(CursorImageServer::image_of(small, Vector2(16, 16)), small); // The edge is inside.
		EXPECT_EQ(errors.count(), 0u);
	}
	struct Row {
		const char *what;
		Ref<Resource> cursor;
		Vector2 hotspot;
		// Tells if an image comes back despite the report. A negative hotspot is refused before
		// there is an image, so the result is null. A hotspot past the edge can be judged only
		// once the size is known, so the image found by then is returned.
		bool returned;
		const char *error;
		const char *message;
	};
	const Row rows[] = {
		{ "negative hotspot", small, Vector2(-1, 0), false, "Condition \"p_hotspot.x < 0 || p_hotspot.y < 0\" is true. Returning: image", "Hotspot outside cursor image." },
		{ "hotspot past the edge", small, Vector2(17, 0), true, "Condition \"p_hotspot.x > image_size.width || p_hotspot.y > image_size.height\" is true. Returning: image", "Hotspot outside cursor image." },
		{ "no image", Ref<Resource>(), Vector2(), false, "Condition \"image.is_null()\" is true. Returning: image", "" },
		{ "too big", Image::create_empty(300, 200, false, Image::FORMAT_RGBA8), Vector2(), true, "Condition \"image_size.width > 256 || image_size.height > 256\" is true. Returning: image", "Cursor image too big. Max supported size is 256x256." },
		{ "undecodable compression", Image::create_empty(4, 4, false, Image::FORMAT_DXT1), Vector2(), false, "Condition \"err != OK\" is true. Returning: Ref<Image>()", "Couldn't decompress VRAM-compressed custom mouse cursor image. Switch to a lossless compression mode in the Import dock." },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.what);
		ErrorCapture errors;
		const Ref<Image> image = CursorImageServer::image_of(row.cursor, row.hotspot);
		EXPECT_EQ(image.is_valid(), row.returned);
		// At least one report and not exactly one, since a step inside the helper, such as the
		// decompression, may report for itself first. The last report is the one compared.
		ASSERT_GE(errors.count(), 1u);
		EXPECT_EQ(errors.last().error, row.error);
		EXPECT_EQ(errors.last().message, row.message);
	}
}
