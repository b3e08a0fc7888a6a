// StatusIndicator: when the display server's indicator exists, what it is told, and the
// "pressed" signal.

#include "scene/main/status_indicator.h"

#include "servers/display_server_headless.h"
#include "tests/scene/main/node_test_helpers.h"
#include "tests/test_host/error_capture.h"

namespace {
// A display server with status indicators that records what it is asked.
class IndicatorDisplayServer : public DisplayServerHeadless {
public:
	// Gates has_feature: switching it off makes the node see a platform without indicators, while
	// everything else here keeps answering.
	bool supported = true;
	// One entry per recorded request, in order. Tests compare the whole list, so an extra, missing
	// or reordered request fails them.
	std::vector<std::string> calls;
	// Handed out unchanged for each creation, so an indicator made again after a deletion is 7
	// once more in the log.
	IndicatorID next_id = 7;
	// The callback of the latest creation. Deleting the indicator does not reset it, just as a
	// platform may still deliver a click that was already under way.
	Callable callback;

	bool has_feature(Feature p_feature) const override { return supported && p_feature == FEATURE_STATUS_INDICATOR; }
	// The entry gets " icon" when the icon is a valid reference, so "create hello icon" and
	// "create again" tell apart creation with and without one.
	IndicatorID create_status_indicator(const Ref<Resource> &p_icon, const String &p_tooltip, const Callable &p_callback) override {
		calls.push_back(std::string("create ") + p_tooltip.utf8().get_data() + (p_icon.is_valid() ? " icon" : ""));
		callback = p_callback;
		return next_id;
	}
	void status_indicator_set_tooltip(IndicatorID p_id, const String &p_tooltip) override { calls.push_back("tooltip " + std::to_string(p_id) + " " + p_tooltip.utf8().get_data()); }
	// The log does not tell whether the icon is empty: clearing it also gives "icon 7".
	void status_indicator_set_icon(IndicatorID p_id, const Ref<Resource> &) override { calls.push_back("icon " + std::to_string(p_id)); }
	void status_indicator_set_menu(IndicatorID p_id, const RID &p_menu) override { calls.push_back("menu " + std::to_string(p_id) + (p_menu.is_valid() ? " set" : " none")); }
	// Differs from Rect2(), which the node answers when it has no indicator, so a test can see
	// which of the two was returned.
	Rect2 status_indicator_get_rect(IndicatorID) const override { return Rect2(1, 2, 3, 4); }
	void delete_status_indicator(IndicatorID p_id) override { calls.push_back("delete " + std::to_string(p_id)); }
};

class PressedLog : public Object {
	VXCLASS(PressedLog, Object);

public:
	std::vector<std::string> presses;
	void on_pressed(int32_t p_button, const Vector2i &p_position) { presses.push_back(std::to_string(p_button) + "@" + std::to_string(p_position.x) + "," + std::to_string(p_position.y)); }
};

// Invokes the callback with button and position, as a click on the indicator would, and returns
// the call error so that a test can tell a delivered click from one whose target is gone.
Callable::CallError status_indicator_click(const Callable &p_callback, int32_t p_button, const Vector2i &p_position) {
	const Variant button = p_button;
	const Variant position = p_position;
	const Variant *args[2] = { &button, &position };
	Variant result;
	Callable::CallError error;
	p_callback.callp(args, 2, result, error);
	return error;
}

class StatusIndicatorTest : public NodeTreeTest {
protected:
	IndicatorDisplayServer *server = nullptr;

	void SetUp() override {
		NodeTreeTest::SetUp();
		server = memnew(IndicatorDisplayServer);
	}
	// The base tears down first, while the server still exists, because a node that leaves the
	// tree may still ask for its indicator to be deleted.
	void TearDown() override {
		NodeTreeTest::TearDown();
		memdelete(server);
	}
};
} // namespace

TEST_F(StatusIndicatorTest, TheIndicatorLivesWhileTheNodeIsInsideAndVisible) {
	StatusIndicator *indicator = make<StatusIndicator>("I");
	// Changes with no indicator are only stored; the next creation uses them.
	indicator->set_tooltip("hello");
	indicator->set_icon(Ref<Resource>(memnew(Resource)));
	EXPECT_TRUE(server->calls.empty());
	EXPECT_EQ(indicator->get_rect(), Rect2());
	root->add_child(indicator);
	EXPECT_EQ(server->calls, (std::vector<std::string>{ "create hello icon" }));
	EXPECT_EQ(indicator->get_indicator_id(), 7);
	EXPECT_EQ(indicator->get_rect(), Rect2(1, 2, 3, 4));
	indicator->set_tooltip("again");
	indicator->set_icon(Ref<Resource>());
	indicator->set_visible(false);
	indicator->set_visible(true);
	root->remove_child(indicator);
	// After the two setters, hiding deletes the indicator and showing creates a new one from the
	// stored values, by now "again" and no icon. Leaving the tree deletes that one.
	EXPECT_EQ(server->calls, (std::vector<std::string>{ "create hello icon", "tooltip 7 again", "icon 7", "delete 7", "create again", "delete 7" }));
	EXPECT_EQ(indicator->get_indicator_id(), DisplayServer::INVALID_INDICATOR_ID);

	// Hidden outside the tree: entering creates nothing.
	server->calls.clear();
	indicator->set_visible(false);
	root->add_child(indicator);
	EXPECT_TRUE(server->calls.empty());
	// Without the feature nothing is ever created.
	root->remove_child(indicator);
	server->supported = false;
	indicator->set_visible(true);
	root->add_child(indicator);
	EXPECT_TRUE(server->calls.empty());
	EXPECT_EQ(indicator->get_rect(), Rect2());
	memdelete(indicator);
}

TEST_F(StatusIndicatorTest, AClickBecomesThePressedSignalUntilTheNodeIsGone) {
	StatusIndicator *indicator = make<StatusIndicator>("I", root);
	PressedLog *log = memnew(PressedLog);
	indicator->connect("pressed", Callable(memnew((CallableCustomMethodPointer<PressedLog, void, int32_t, const Vector2i &>)(log, &PressedLog::on_pressed))));
	const Callable callback = server->callback;
	ASSERT_TRUE(callback.is_valid());
	EXPECT_EQ(status_indicator_click(callback, 2, Vector2i(10, 20)).error, Callable::CallError::CALL_OK);
	// The signal passes on button 2 and the position unchanged.
	EXPECT_EQ(log->presses, (std::vector<std::string>{ "2@10,20" }));
	// Freed inside the tree: the exit removes the indicator, and a late click reaches nothing.
	memdelete(indicator);
	EXPECT_EQ(server->calls.back(), "delete 7");
	ErrorCapture capture;
	// The callback outlives the node it targets. Calling it must report a missing instance instead
	// of running code on freed memory.
	EXPECT_EQ(status_indicator_click(callback, 1, Vector2i()).error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_EQ(log->presses.size(), 1u);
	memdelete(log);
}
