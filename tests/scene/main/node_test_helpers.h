#pragma once
// Helpers shared by the node tests: a node that records what it receives into one log shared
// by a whole test tree, and a fixture that owns a tree and frees what a test built.

#include "core/object/callable_method_pointer.h"
#include "core/os/thread_safe.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "scene/register_scene_types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class RecordingNode : public Node {
	VXCLASS(RecordingNode, Node);

	void _log(const char *p_what) {
		if (log != nullptr) {
			log->push_back(std::string(String(get_name()).utf8().get_data()) + ":" + p_what);
		}
	}
	void _on_tree_entered() { _log("tree_entered"); }
	void _on_tree_exiting() { _log("tree_exiting"); }
	void _on_tree_exited() { _log("tree_exited"); }
	void _on_ready_signal() { _log("ready_signal"); }

	template <typename M>
	void _connect(const char *p_signal, M p_method) {
		connect(p_signal, Callable(memnew(CallableCustomMethodPointer<RecordingNode, void>(this, p_method))));
	}

protected:
	void _notification(int p_what) {
		if (log == nullptr) {
			return;
		}
		switch (p_what) {
			case NOTIFICATION_ENTER_TREE:
				_log("ENTER_TREE");
				break;
			case NOTIFICATION_EXIT_TREE:
				_log("EXIT_TREE");
				break;
			case NOTIFICATION_READY:
				_log("READY");
				break;
			case NOTIFICATION_POST_ENTER_TREE:
				_log("POST_ENTER_TREE");
				break;
			case NOTIFICATION_PARENTED:
				_log("PARENTED");
				break;
			case NOTIFICATION_UNPARENTED:
				_log("UNPARENTED");
				break;
			case NOTIFICATION_CHILD_ORDER_CHANGED:
				_log("CHILD_ORDER_CHANGED");
				break;
			case NOTIFICATION_PATH_RENAMED:
				_log("PATH_RENAMED");
				break;
			case NOTIFICATION_PAUSED:
				_log("PAUSED");
				break;
			case NOTIFICATION_UNPAUSED:
				_log("UNPAUSED");
				break;
			case NOTIFICATION_PROCESS:
				_log("PROCESS");
				break;
			case NOTIFICATION_PHYSICS_PROCESS:
				_log("PHYSICS_PROCESS");
				break;
			case NOTIFICATION_INTERNAL_PROCESS:
				_log("INTERNAL_PROCESS");
				break;
		}
		if (on_notification) {
			on_notification(this, p_what);
		}
	}

public:
	std::vector<std::string> *log = nullptr;
	// Runs after the node logged a notification: lets a test act from inside a walk.
	void (*on_notification)(RecordingNode *, int) = nullptr;

	void record_into(std::vector<std::string> *p_log) {
		log = p_log;
		_connect("tree_entered", &RecordingNode::_on_tree_entered);
		_connect("tree_exiting", &RecordingNode::_on_tree_exiting);
		_connect("tree_exited", &RecordingNode::_on_tree_exited);
		_connect("ready", &RecordingNode::_on_ready_signal);
	}
};

// The entries of a log that start with one of the prefixes given, in order.
inline std::vector<std::string> node_log_filter(const std::vector<std::string> &p_log, const std::vector<std::string> &p_events) {
	std::vector<std::string> result;
	for (const std::string &entry : p_log) {
		const std::string event = entry.substr(entry.find(':') + 1);
		for (const std::string &wanted : p_events) {
			if (event == wanted) {
				result.push_back(entry);
				break;
			}
		}
	}
	return result;
}

// Owns a tree whose root is a plain node named "root"; frees the root (and with it every
// node a test attached) at the end.
class NodeTreeTest : public testing::Test {
protected:
	SceneTree *tree = nullptr;
	Node *root = nullptr;

	void SetUp() override {
		register_scene_types();
		// As at start-up: the main thread may touch nodes.
		set_current_thread_safe_for_nodes(true);
		tree = memnew(SceneTree);
		root = memnew(Node);
		root->set_name("root");
		// A tree's root has a mode of its own.
		root->set_process_mode(Node::PROCESS_MODE_PAUSABLE);
		root->set_auto_translate_mode(Node::AUTO_TRANSLATE_MODE_ALWAYS);
		tree->set_root(root);
	}

	void TearDown() override {
		tree->set_root(nullptr);
		memdelete(root);
		memdelete(tree);
	}

	template <typename T = Node>
	T *make(const char *p_name, Node *p_parent = nullptr) {
		T *node = memnew(T);
		node->set_name(p_name);
		if (p_parent != nullptr) {
			p_parent->add_child(node);
		}
		return node;
	}
};
