// Node's input entry points: the script callback first, then the class handler while the
// node is inside a tree under a viewport that has not marked the event handled.

#include "scene/main/node.h"

#include "core/input/input_event.h"
#include "tests/core/object/script_test_helpers.h"
#include "tests/scene/main/node_test_helpers.h"

namespace {
// What a viewport tells about its event; nodes named "Viewport" count as viewports.
struct InputTestViewport {
	bool handled = false;
};
// One shared instance, because the hooks are plain function pointers with no argument for test
// state. SetUp() lowers the flag before a test begins.
InputTestViewport input_test_viewport;

// The pointer handed out is a mere token for the instance above. It must not be used as a real
// Viewport; input_test_is_input_handled() casts it back before reading the flag.
Viewport *input_test_as_viewport(Node *p_node) {
	return String(p_node->get_name()) == "Viewport" ? reinterpret_cast<Viewport *>(&input_test_viewport) : nullptr;
}

bool input_test_is_input_handled(Viewport *p_viewport) {
	return reinterpret_cast<InputTestViewport *>(p_viewport)->handled;
}

// A node whose class handlers log the phase they were called for.
class InputTestNode : public Node {
	VXCLASS(InputTestNode, Node);

protected:
	void input(const Ref<InputEvent> &) override { log.push_back("input"); }
	void shortcut_input(const Ref<InputEvent> &) override { log.push_back("shortcut_input"); }
	void unhandled_input(const Ref<InputEvent> &) override { log.push_back("unhandled_input"); }
	void unhandled_key_input(const Ref<InputEvent> &) override { log.push_back("unhandled_key_input"); }

public:
	// Public because the script callbacks made by input_script() append here too. With both
	// sources in one list, the order of script and handler can be compared directly.
	std::vector<std::string> log;
};

class NodeInputTest : public NodeTreeTest {
protected:
	void SetUp() override {
		NodeTreeTest::SetUp();
		Node::window_hooks.as_viewport = &input_test_as_viewport;
		Node::window_hooks.is_input_handled = &input_test_is_input_handled;
		input_test_viewport.handled = false;
	}
	void TearDown() override {
		// The base class goes first, so the hooks still stand while it tears down. They are static
		// and would reach into later tests if they were not put back to their defaults.
		NodeTreeTest::TearDown();
		Node::window_hooks = Node::WindowHooks();
	}

	// A script whose four input callbacks log "script <callback>"; the one named in
	// `p_handles` also marks the event handled.
	Ref<script_test::ProbeScript> input_script(InputTestNode *p_node, const char *p_handles = "") {
		Ref<script_test::ProbeScript> script;
		script.instantiate();
		script->instance_base_type = "Node";
		for (const char *callback : { "_input", "_shortcut_input", "_unhandled_input", "_unhandled_key_input" }) {
			// Held as a std::string, so the comparison with p_handles is by content and not by
			// address, and the lambda owns its copy.
			const std::string name = callback;
			const bool handles = name == p_handles;
			// The lambda keeps the bare node pointer, so the node must be alive whenever the
			// script is called.
			script->instance_methods.insert(StringName(callback), [p_node, name, handles](Object *, const Variant **p_args, int32_t p_argcount) {
				EXPECT_EQ(p_argcount, 1);
				EXPECT_NE(Object::cast_to<InputEvent>(p_args[0]->operator Object *()), nullptr);
				p_node->log.push_back("script " + name);
				if (handles) {
					// The flag stays up until a test lowers it again.
					input_test_viewport.handled = true;
				}
				return Variant();
			});
		}
		p_node->set_script(Variant(static_cast<Object *>(script.ptr())));
		return script;
	}
};

Ref<InputEvent> input_test_event(int32_t p_device) {
	Ref<InputEventKey> event;
	event.instantiate();
	event->set_device(p_device);
	return event;
}
} // namespace

TEST_F(NodeInputTest, EachPhaseGivesTheEventToTheScriptThenToTheHandler) {
	struct Phase {
		const char *callback;
		const char *handler;
		// A pointer to the dispatch method lets the same checks run for the four phases.
		void (Node::*dispatch)(const Ref<InputEvent> &);
	};
	const Phase phases[] = {
		{ "_input", "input", &Node::_dispatch_input },
		{ "_shortcut_input", "shortcut_input", &Node::_dispatch_shortcut_input },
		{ "_unhandled_input", "unhandled_input", &Node::_dispatch_unhandled_input },
		{ "_unhandled_key_input", "unhandled_key_input", &Node::_dispatch_unhandled_key_input },
	};
	for (const Phase &phase : phases) {
		SCOPED_TRACE(phase.callback);
		// The previous phase ends with a script that marks events handled. If the flag stayed up,
		// the handler would be missing from the first case here.
		input_test_viewport.handled = false;
		Node *viewport = make("Viewport", root);
		InputTestNode *node = make<InputTestNode>("N", viewport);
		const Ref<script_test::ProbeScript> script = input_script(node);
		const std::string script_entry = std::string("script ") + phase.callback;
		struct Case {
			const char *name;
			int32_t device;
			std::vector<std::string> expected;
		};
		// The device number decides whether the script takes part: 0 and -1 reach script and
		// handler, while -2 skips the script and still reaches the handler.
		const Case cases[] = {
			{ "ordinary device", 0, { script_entry, phase.handler } },
			{ "emulated device", -1, { script_entry, phase.handler } },
			{ "engine's own device", -2, { phase.handler } },
		};
		for (const Case &c : cases) {
			SCOPED_TRACE(c.name);
			node->log.clear();
			(node->*phase.dispatch)(input_test_event(c.device));
			EXPECT_EQ(node->log, c.expected);
		}

		// A script that handles the event keeps it from the handler.
		input_script(node, phase.callback);
		node->log.clear();
		(node->*phase.dispatch)(input_test_event(0));
		EXPECT_EQ(node->log, std::vector<std::string>{ script_entry });
		input_test_viewport.handled = false;

		// Outside a tree, or inside without viewport, only the script runs.
		viewport->remove_child(node);
		node->log.clear();
		(node->*phase.dispatch)(input_test_event(0));
		EXPECT_EQ(node->log, std::vector<std::string>{ script_entry });
		// The node now hangs directly under the root, which the hook does not take for a viewport
		// because of its name. Being inside a tree is therefore not enough for the handler to run.
		root->add_child(node);
		node->log.clear();
		(node->*phase.dispatch)(input_test_event(0));
		EXPECT_EQ(node->log, std::vector<std::string>{ script_entry });
		// The node has moved away from the viewport and is no longer freed along with it.
		memdelete(node);
		memdelete(viewport);
	}
}

TEST_F(NodeInputTest, ReadySwitchesOnWhatTheScriptDefines) {
	InputTestNode *node = make<InputTestNode>("N");
	Ref<script_test::ProbeScript> script;
	script.instantiate();
	script->instance_base_type = "Node";
	for (const char *callback : { "_unhandled_input", "_process" }) {
		// The bodies do nothing: it is enough that the script has the methods. Becoming ready
		// switches on the matching kinds of processing and leaves the others off.
		script->instance_methods.insert(StringName(callback), [](Object *, const Variant **, int32_t) { return Variant(); });
	}
	node->set_script(Variant(static_cast<Object *>(script.ptr())));
	root->add_child(node);
	EXPECT_TRUE(node->is_processing_unhandled_input());
	EXPECT_TRUE(node->is_processing());
	EXPECT_FALSE(node->is_processing_input());
	EXPECT_FALSE(node->is_physics_processing());
	// Receiving unhandled input also means membership of a group, so the switch made at ready must
	// have joined it.
	EXPECT_TRUE(node->is_in_group("_vp_unhandled_input0"));
}
