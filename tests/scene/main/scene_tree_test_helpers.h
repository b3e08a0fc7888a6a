#pragma once
// Helpers of the scene tree tests: a node with methods that group calls can reach by name,
// logging into a shared log, and a fixture that registers it.

#include "core/object/class_db.h"
#include "tests/scene/main/node_test_helpers.h"

#include <functional>

class GroupProbeNode : public Node {
	VXCLASS(GroupProbeNode, Node);

	void _log(const std::string &p_what) {
		if (log != nullptr) {
			log->push_back(std::string(String(get_name()).utf8().get_data()) + ":" + p_what);
		}
	}

protected:
	static void _bind_methods() {
		ClassDB::bind_method("mark", &GroupProbeNode::mark);
		ClassDB::bind_method("takes_int", &GroupProbeNode::takes_int);
	}
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_PREDELETE) {
			_log("freed");
		} else if (p_what == NOTIFICATION_PROCESS) {
			_log("process");
		} else if (p_what == NOTIFICATION_PHYSICS_PROCESS) {
			_log("physics");
		}
		if (on_notification) {
			on_notification(this, p_what);
		}
	}

public:
	std::vector<std::string> *log = nullptr;
	std::function<void(GroupProbeNode *, int)> on_notification;
	std::function<void(GroupProbeNode *)> on_mark;
	int32_t value = 0; // A property-like field the group setter tests reach through "value".

	void mark(const String &p_what) {
		_log("mark(" + std::string(p_what.utf8().get_data()) + ")");
		if (on_mark) {
			on_mark(this);
		}
	}
	void takes_int(int32_t p_value) { _log("takes_int(" + std::to_string(p_value) + ")"); }
};

class SceneTreeFixture : public NodeTreeTest {
protected:
	std::vector<std::string> log;

	void SetUp() override {
		NodeTreeTest::SetUp();
		ClassDB::register_class<GroupProbeNode>();
	}

	GroupProbeNode *probe(const char *p_name, Node *p_parent, const char *p_group = nullptr) {
		GroupProbeNode *node = make<GroupProbeNode>(p_name);
		node->log = &log;
		if (p_group != nullptr) {
			node->add_to_group(p_group);
		}
		if (p_parent != nullptr) {
			p_parent->add_child(node);
		}
		return node;
	}
};
