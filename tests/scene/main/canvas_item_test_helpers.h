#pragma once
// Helpers of the canvas item tests: an item whose local transform a test sets and which logs
// the canvas notifications it receives, and a fixture with a sub-viewport to hang items under
// and the recording rendering server to read their server calls.

#include "core/object/message_queue.h"
#include "scene/main/canvas_item.h"
#include "tests/scene/main/viewport_server_test_helpers.h"

#include <functional>

class TestItem : public CanvasItem {
	VXCLASS(TestItem, CanvasItem);

	Transform2D local;

protected:
	void _notification(int p_what) {
		const char *what = nullptr;
		switch (p_what) {
			case NOTIFICATION_DRAW:
				what = "DRAW";
				if (on_draw) {
					on_draw(this);
				}
				break;
			case NOTIFICATION_VISIBILITY_CHANGED:
				what = "VISIBILITY_CHANGED";
				break;
			case NOTIFICATION_ENTER_CANVAS:
				what = "ENTER_CANVAS";
				break;
			case NOTIFICATION_EXIT_CANVAS:
				what = "EXIT_CANVAS";
				break;
			case NOTIFICATION_LOCAL_TRANSFORM_CHANGED:
				what = "LOCAL_TRANSFORM_CHANGED";
				break;
			case NOTIFICATION_WORLD_2D_CHANGED:
				what = "WORLD_2D_CHANGED";
				break;
			case NOTIFICATION_TRANSFORM_CHANGED:
				what = "TRANSFORM_CHANGED";
				break;
		}
		if (what != nullptr && log != nullptr) {
			log->push_back(std::string(String(get_name()).utf8().get_data()) + ":" + what);
		}
	}

public:
	std::vector<std::string> *log = nullptr;
	// Runs inside the redraw, where drawing commands are accepted.
	std::function<void(TestItem *)> on_draw;

	void set_local(const Transform2D &p_local) {
		local = p_local;
		notify_transform_changed();
	}
	Transform2D get_transform() const override { return local; }
};

class CanvasItemTest : public ViewportServerTest {
protected:
	SubViewport *vp = nullptr;

	void SetUp() override {
		ViewportServerTest::SetUp();
		ClassDB::register_class<TestItem>();
		vp = make<SubViewport>("vp", root);
		flush();
		forget_calls();
	}

	TestItem *item(const char *p_name, Node *p_parent) {
		TestItem *created = make<TestItem>(p_name, p_parent);
		created->log = &log;
		return created;
	}
	// Runs the deferred calls: redraws, draw orders, transform notification deferrals.
	static void flush() { MessageQueue::get_singleton()->flush(); }
	// One frame of the tree: its flushes deliver the batched transform notifications.
	void frame() { tree->process(0.0); }
	// Redraws p_item with p_draw as its drawing and answers the server calls it recorded.
	std::string draw_calls(TestItem *p_item, std::function<void(TestItem *)> p_draw) {
		flush();
		forget_calls();
		p_item->on_draw = std::move(p_draw);
		p_item->queue_redraw();
		flush();
		p_item->on_draw = nullptr;
		return calls();
	}
};
