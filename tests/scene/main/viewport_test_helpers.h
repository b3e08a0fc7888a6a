#pragma once
// Helpers of the viewport input and GUI tests: a concrete viewport (the viewport class is
// abstract) that acts as its own container root, a control that logs what it receives and
// answers drags, drops and cursors as a test sets it up, and a fixture whose tree root is
// such a viewport.

#include "core/input/input_event.h"
#include "core/input/input_map.h"
#include "core/object/class_db.h"
#include "scene/gui/control.h"
#include "scene/main/viewport.h"
#include "tests/scene/main/node_test_helpers.h"
#include "tests/servers/rendering/rendering_server_test_helpers.h"

#include <functional>

class TestViewport : public Viewport {
	VXCLASS(TestViewport, Viewport);

public:
	// Like a root window: the outermost viewport keeps the shared drag and hover state.
	bool container_root = true;
	int32_t get_window_id() const override { return -1; }
	Viewport *get_container_root_viewport() const override {
		if (container_root || get_parent() == nullptr || get_parent()->get_viewport() == nullptr) {
			return const_cast<TestViewport *>(this);
		}
		return get_parent()->get_viewport()->get_container_root_viewport();
	}
};

class TestControl : public Control {
	VXCLASS(TestControl, Control);

	void _log(const std::string &p_what) {
		if (log != nullptr) {
			log->push_back(std::string(String(get_name()).utf8().get_data()) + ":" + p_what);
		}
	}

protected:
	void _notification(int p_what) {
		if (on_notification) {
			on_notification(this, p_what);
		}
		switch (p_what) {
			case NOTIFICATION_MOUSE_ENTER:
				_log("enter");
				break;
			case NOTIFICATION_MOUSE_EXIT:
				_log("exit");
				break;
			case NOTIFICATION_MOUSE_ENTER_SELF:
				_log("enter_self");
				break;
			case NOTIFICATION_MOUSE_EXIT_SELF:
				_log("exit_self");
				break;
			case NOTIFICATION_FOCUS_ENTER:
				_log("focus_in");
				break;
			case NOTIFICATION_FOCUS_EXIT:
				_log("focus_out");
				break;
			case NOTIFICATION_DRAG_BEGIN:
				_log("drag_begin");
				break;
			case NOTIFICATION_DRAG_END:
				_log("drag_end");
				break;
		}
	}

public:
	std::vector<std::string> *log = nullptr;
	bool accept = false;   // Accept every event delivered.
	Variant drag_data;	   // What get_drag_data offers.
	Variant accepts_drop;  // A drop of this value is accepted; nil accepts nothing.
	Variant dropped;	   // The last data dropped here.
	Vector2 drag_asked_at; // Where get_drag_data was last asked.
	Vector2 dropped_at;
	Input::CursorShape cursor = Input::CURSOR_ARROW;
	std::function<void(TestControl *, const Ref<InputEvent> &)> on_input;
	// Runs before the notification is logged: lets a test act from inside a hover change.
	std::function<void(TestControl *, int)> on_notification;

	void gui_input(const Ref<InputEvent> &p_event) override {
		std::string what = "input";
		const InputEventMouseButton *mb = Object::cast_to<InputEventMouseButton>(p_event.ptr());
		if (mb != nullptr) {
			what = std::string(mb->is_pressed() ? "press" : "release") + std::to_string(int32_t(mb->get_button_index())) + "@" +
					std::to_string(int32_t(mb->get_position().x)) + "," + std::to_string(int32_t(mb->get_position().y));
			if (mb->get_device() == -2) {
				what += "(internal)";
			}
		} else if (Object::cast_to<InputEventMouseMotion>(p_event.ptr()) != nullptr) {
			what = "motion";
		} else if (Object::cast_to<InputEventKey>(p_event.ptr()) != nullptr) {
			what = "key";
		} else if (Object::cast_to<InputEventScreenTouch>(p_event.ptr()) != nullptr) {
			what = "touch";
		}
		_log(what);
		if (on_input) {
			on_input(this, p_event);
		}
		if (accept) {
			accept_event();
		}
	}
	Variant get_drag_data(const Vector2 &p_pos) override {
		drag_asked_at = p_pos;
		return drag_data;
	}
	bool can_drop_data(const Vector2 &p_pos, const Variant &p_data) const override {
		(void)p_pos;
		return accepts_drop.get_type() != Variant::NIL && accepts_drop == p_data;
	}
	void drop_data(const Vector2 &p_pos, const Variant &p_data) override {
		dropped = p_data;
		dropped_at = p_pos;
	}
	Input::CursorShape get_cursor_shape(const Vector2 &p_pos) const override {
		(void)p_pos;
		return cursor;
	}
};

// A node that logs the input phases it is called in and may mark the event handled.
class PhaseNode : public Node {
	VXCLASS(PhaseNode, Node);

	void _note(const char *p_phase, const Ref<InputEvent> &p_event) {
		(void)p_event;
		log->push_back(std::string(String(get_name()).utf8().get_data()) + ":" + p_phase);
		if (handle_in == p_phase) {
			get_viewport()->set_input_as_handled();
		}
	}

public:
	std::vector<std::string> *log = nullptr;
	std::string handle_in; // The phase in which this node marks the event handled.

	void input(const Ref<InputEvent> &p_event) override { _note("input", p_event); }
	void shortcut_input(const Ref<InputEvent> &p_event) override { _note("shortcut", p_event); }
	void unhandled_input(const Ref<InputEvent> &p_event) override { _note("unhandled", p_event); }
	void unhandled_key_input(const Ref<InputEvent> &p_event) override { _note("unhandled_key", p_event); }
};

class ViewportInputTest : public testing::Test {
protected:
	// Viewports own a rendering-server viewport; these tests do not look at its calls.
	rendering_server_test::ServerFixture server{ false };
	SceneTree *tree = nullptr;
	TestViewport *viewport = nullptr;
	InputMap *input_map = nullptr;
	std::vector<std::string> log;
	Node::WindowHooks saved_hooks;

	void SetUp() override {
		register_scene_types();
		set_current_thread_safe_for_nodes(true);
		ClassDB::register_abstract_class<Viewport>();
		ClassDB::register_class<TestViewport>();
		ClassDB::register_class<TestControl>();
		ClassDB::register_class<PhaseNode>();
		// The slots the viewport class fills when it registers; put back as found.
		saved_hooks = Node::window_hooks;
		Node::window_hooks.as_viewport = [](Node *p_node) { return static_cast<Viewport *>(Object::cast_to<Viewport>(p_node)); };
		Node::window_hooks.viewport_object = [](Viewport *p_viewport) { return static_cast<Object *>(p_viewport); };
		Viewport::_install_input_hooks();
		if (InputMap::get_singleton() == nullptr) {
			input_map = memnew(InputMap);
			input_map->load_default();
		}
		tree = memnew(SceneTree);
		viewport = memnew(TestViewport);
		viewport->set_name("root");
		viewport->set_process_mode(Node::PROCESS_MODE_PAUSABLE);
		viewport->set_auto_translate_mode(Node::AUTO_TRANSLATE_MODE_ALWAYS);
		tree->set_root(viewport);
		viewport->notify_mouse_entered();
	}

	void TearDown() override {
		EXPECT_EQ(viewport->_gui_validate(), String());
		tree->set_root(nullptr);
		memdelete(viewport);
		memdelete(tree);
		if (input_map != nullptr) {
			memdelete(input_map);
		}
		Node::window_hooks = saved_hooks;
	}

	// A control of the given rectangle (in its parent's coordinates) added under a parent.
	TestControl *control(const char *p_name, Node *p_parent, const Rect2 &p_rect, Control::MouseFilter p_filter = Control::MOUSE_FILTER_STOP) {
		TestControl *c = memnew(TestControl);
		c->set_name(p_name);
		c->log = &log;
		c->set_position(p_rect.position);
		c->set_size(p_rect.size);
		c->set_mouse_filter(p_filter);
		p_parent->add_child(c);
		return c;
	}

	static Ref<InputEventMouseButton> button(MouseButton p_button, bool p_pressed, const Vector2 &p_pos, BitField<MouseButtonMask> p_mask = MouseButtonMask::NONE) {
		Ref<InputEventMouseButton> event;
		event.instantiate();
		event->set_button_index(p_button);
		event->set_pressed(p_pressed);
		event->set_position(p_pos);
		event->set_global_position(p_pos);
		event->set_button_mask(p_mask);
		return event;
	}
	static Ref<InputEventMouseMotion> motion(const Vector2 &p_pos, const Vector2 &p_relative = Vector2(), BitField<MouseButtonMask> p_mask = MouseButtonMask::NONE) {
		Ref<InputEventMouseMotion> event;
		event.instantiate();
		event->set_position(p_pos);
		event->set_global_position(p_pos);
		event->set_relative(p_relative);
		event->set_button_mask(p_mask);
		return event;
	}
	static Ref<InputEventKey> key(Key p_key, bool p_pressed = true) {
		Ref<InputEventKey> event;
		event.instantiate();
		event->set_keycode(p_key);
		event->set_physical_keycode(p_key);
		event->set_pressed(p_pressed);
		return event;
	}
	void click(const Vector2 &p_pos, MouseButton p_button = MouseButton::LEFT) {
		viewport->push_input(motion(p_pos));
		viewport->push_input(button(p_button, true, p_pos));
		viewport->push_input(button(p_button, false, p_pos));
	}
	// Also checks the viewport's GUI state: tests take the log after each step.
	std::vector<std::string> take_log() {
		EXPECT_EQ(viewport->_gui_validate(), String());
		std::vector<std::string> result;
		result.swap(log);
		return result;
	}
};
