// The headless display server: what creating it sets up, its fixed answers, and the one
// input path it keeps.

#include "servers/display_server_headless.h"

#include "core/input/input.h"
#include "servers/display/native_menu.h"
#include "servers/rendering/dummy/rasterizer_dummy.h"
#include "servers/rendering/renderer_compositor.h"
#include "tests/core/input/input_test_helpers.h"
#include "tests/core/variant/callable_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

namespace {
// The result copies the UTF-8 bytes before the temporary buffer from utf8() dies at the end of the
// return statement.
std::string headless_text(const String &p_string) {
	return p_string.utf8().get_data();
}

// Calls the headless create function directly, past the registry, with no flags, no position and
// no parent window.
DisplayServer *create_headless(Error &r_error) {
	return DisplayServerHeadless::create_func("dummy", DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, nullptr, Vector2i(640, 480), DisplayServer::SCREEN_OF_MAIN_WINDOW, DisplayServer::CONTEXT_ENGINE, 0, r_error);
}

class HeadlessServer : public testing::Test {
protected:
	// A member, so it is built before SetUp and destroyed after TearDown; the map therefore
	// outlives the Input made and freed there.
	WithInputMap map;
	Input *input = nullptr;
	DisplayServer *server = nullptr;

	void SetUp() override {
		input = memnew(Input);
		// Starts as a failure so that the check for OK proves that creation wrote to it.
		Error error = FAILED;
		server = create_headless(error);
		ASSERT_EQ(error, OK);
	}
	void TearDown() override {
		// Reverse order of creation: the server goes while the Input it works with still exists.
		memdelete(server);
		memdelete(input);
	}
};
} // namespace

TEST_F(HeadlessServer, CreationMakesTheServerItsMenusAndTheDummyRendererCurrent) {
	ASSERT_NE(server, nullptr);
	EXPECT_EQ(DisplayServer::get_singleton(), server);
	EXPECT_NE(NativeMenu::get_singleton(), nullptr);
	EXPECT_FALSE(RendererCompositor::is_low_end());
	// Nothing here names a renderer; create() yields the dummy one because creating the server
	// made it current. The caller frees the result.
	RendererCompositor *compositor = RendererCompositor::create();
	ASSERT_NE(compositor, nullptr);
	EXPECT_NE(dynamic_cast<RasterizerDummy *>(compositor), nullptr);
	memdelete(compositor);
}

TEST_F(HeadlessServer, AnswersEveryQuestionWithFixedValuesSilently) {
	ErrorCapture errors;
	EXPECT_EQ(headless_text(server->get_name()), "headless");
	// The bound is an enumerator and is included, so features numbered above it would not be
	// covered.
	for (int feature = 0; feature <= DisplayServer::FEATURE_EMOJI_AND_SYMBOL_PICKER; feature++) {
		EXPECT_FALSE(server->has_feature(DisplayServer::Feature(feature)));
	}
	EXPECT_EQ(server->get_screen_count(), 0);
	EXPECT_EQ(server->get_primary_screen(), 0);
	EXPECT_TRUE(server->get_window_list().is_empty());
	EXPECT_FALSE(server->any_window_can_draw());
	EXPECT_FALSE(server->window_can_draw(0));
	// No window 3 or 9 was ever created and the screen count is 0, so these answers show that ids
	// and indices go unchecked.
	EXPECT_TRUE(server->window_is_focused(3));
	EXPECT_EQ(server->create_sub_window(DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0), DisplayServer::MAIN_WINDOW_ID);
	EXPECT_EQ(server->window_get_mode(9), DisplayServer::WINDOW_MODE_MINIMIZED);
	EXPECT_EQ(server->window_get_vsync_mode(), DisplayServer::VSYNC_ENABLED);
	EXPECT_EQ(server->window_get_current_screen(), -1);
	EXPECT_EQ(server->window_get_size(), Size2i());
	EXPECT_EQ(server->screen_get_dpi(), 96);
	EXPECT_FLOAT_EQ(server->screen_get_max_scale(), 1.0f);
	EXPECT_FLOAT_EQ(server->screen_get_refresh_rate(0), -1.0f);
	EXPECT_FLOAT_EQ(server->screen_get_refresh_rate(5), -1.0f);
	EXPECT_EQ(server->dialog_show("t", "d", Vector<String>(), Callable()), ERR_UNAVAILABLE);
	EXPECT_EQ(server->create_status_indicator(Ref<Resource>(), "", Callable()), DisplayServer::INVALID_INDICATOR_ID);
	EXPECT_TRUE(server->tts_get_voices().is_empty());
	// These three return nothing to compare; their check is the error count of zero that follows.
	server->window_set_title("ignored");
	server->swap_buffers();
	server->mouse_set_mode(DisplayServer::MOUSE_MODE_CAPTURED);
	EXPECT_EQ(errors.count(), 0u);
}

TEST_F(HeadlessServer, KeepsTheBaseReportsItDoesNotOverride) {
	ErrorCapture errors;
	EXPECT_TRUE(server->clipboard_get().is_empty());
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Method/function failed. Returning: String()");
	// Emptied between calls so that last() can only be the report of the call just made.
	errors.clear();
	EXPECT_EQ(server->embed_process(0, 1, Rect2i(), true, true), ERR_UNAVAILABLE);
	// This refusal arrives as a warning, unlike the clipboard's error, so the type is compared
	// rather than the text.
	EXPECT_EQ(errors.last().type, REPORT_WARNING);
	errors.clear();
	EXPECT_EQ(server->global_menu_add_item("_main", "x"), -1);
	EXPECT_EQ(errors.last().error, "Global menus are not supported on this platform.");
}

// There is a single callback slot: registering for window 5 replaces the one registered for window
// 2. The event goes from parse_input_event() into the buffer, and process_events() sends it on to
// whichever callback is current.
TEST_F(HeadlessServer, InputEventsReachTheOneCallbackWhateverTheWindowId) {
	std::vector<callable_test::RecordedCall> first, second;
	server->window_set_input_event_callback(callable_test::recording_callable(&first, 1), 2);
	server->window_set_input_event_callback(callable_test::recording_callable(&second, 1), 5);
	input->parse_input_event(input_key(Key::A, true));
	EXPECT_TRUE(second.empty()); // Buffered until the pump runs.
	server->process_events();
	EXPECT_TRUE(first.empty());
	// Fatal, because the next lines index into the recorded call.
	ASSERT_EQ(second.size(), 1u);
	ASSERT_EQ(second[0].arguments.size(), 1u);
	EXPECT_NE(Object::cast_to<InputEventKey>(second[0].arguments[0].get_live_object()), nullptr);
}

// Input keeps the dispatch function after the server goes; an event then must not reach a
// freed server.
TEST(HeadlessServerLifetime, AnEventAfterTheServerIsGoneIsDropped) {
	WithInputMap map;
	Input *input = memnew(Input);
	input->set_use_accumulated_input(false);
	Error error = FAILED;
	DisplayServer *server = create_headless(error);
	memdelete(server);
	EXPECT_EQ(NativeMenu::get_singleton(), nullptr);
	// Nothing is expected of these two calls except that they return; the flush makes sure that an
	// event still held back is dispatched before Input is freed.
	input->parse_input_event(input_key(Key::A, true));
	input->flush_buffered_events();
	memdelete(input);
}
