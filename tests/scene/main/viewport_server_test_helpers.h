#pragma once
// Helpers of the viewport tests: a scene tree over the rendering server with the recording
// stand-in renderers, so that tests compare the server calls a viewport makes with the calls
// they expect, and nodes that log the notifications the viewport sends them.

#include "scene/2d/camera_2d.h"
#include "scene/3d/camera_3d.h"
#include "scene/3d/node_3d.h"
#include "scene/main/canvas_item.h"
#include "scene/main/sub_viewport.h"
#include "scene/main/viewport_texture.h"
#include "tests/scene/main/node_test_helpers.h"
#include "tests/servers/rendering/rendering_server_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <string>
#include <vector>

// Nodes that log the world and camera notifications they receive as "<name>:<what>".
class CanvasProbe : public CanvasItem {
	VXCLASS(CanvasProbe, CanvasItem);

protected:
	void _notification(int p_what) {
		if (log != nullptr && p_what == NOTIFICATION_WORLD_2D_CHANGED) {
			log->push_back(std::string(String(get_name()).utf8().get_data()) + ":WORLD_2D_CHANGED");
		}
	}

public:
	std::vector<std::string> *log = nullptr;
};

class Node3DProbe : public Node3D {
	VXCLASS(Node3DProbe, Node3D);

protected:
	void _notification(int p_what) {
		if (log == nullptr) {
			return;
		}
		const std::string name = String(get_name()).utf8().get_data();
		if (p_what == NOTIFICATION_ENTER_WORLD) {
			log->push_back(name + ":ENTER_WORLD");
		} else if (p_what == NOTIFICATION_EXIT_WORLD) {
			log->push_back(name + ":EXIT_WORLD");
		}
	}

public:
	std::vector<std::string> *log = nullptr;
};

class Camera3DProbe : public Camera3D {
	VXCLASS(Camera3DProbe, Camera3D);

protected:
	void _notification(int p_what) {
		if (log == nullptr) {
			return;
		}
		const std::string name = String(get_name()).utf8().get_data();
		if (p_what == NOTIFICATION_BECAME_CURRENT) {
			log->push_back(name + ":BECAME_CURRENT");
		} else if (p_what == NOTIFICATION_LOST_CURRENT) {
			log->push_back(name + ":LOST_CURRENT");
		}
	}

public:
	std::vector<std::string> *log = nullptr;
};

// A tree (plain root) over a rendering server whose stand-in renderers record every call.
class ViewportServerTest : public NodeTreeTest {
protected:
	rendering_server_test::ServerFixture server{ false };
	std::vector<std::string> log;

	void SetUp() override {
		NodeTreeTest::SetUp();
		ClassDB::register_class<CanvasProbe>();
		ClassDB::register_class<Node3DProbe>();
		ClassDB::register_class<Camera3DProbe>();
		forget_calls(); // The tree's own root window, which the plain root replaced.
	}
	void TearDown() override {
		NodeTreeTest::TearDown();
		server.settle();
	}

	// The server calls made since the last call, one per line, RIDs numbered by first use.
	std::string calls() {
		server.settle();
		return rendering_server_test::take_log();
	}
	// Drops the calls made so far.
	void forget_calls() { calls(); }
	// Whether a call of that name (the text up to its arguments) was made since the last take.
	static bool has_call(const std::string &p_calls, const std::string &p_prefix) {
		return p_calls.find(p_prefix) != std::string::npos;
	}
};
