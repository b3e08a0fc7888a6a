#pragma once
// Node3D: the base of every node placed in 3D space, reduced to the part the viewport needs
// today: the notifications of entering and leaving the viewport's 3D world. Transforms and
// visibility come with the 3D issue, which grows this.

#include "scene/main/node.h"

class Node3D : public Node {
	VXCLASS(Node3D, Node);

public:
	enum {
		NOTIFICATION_ENTER_WORLD = 41,
		NOTIFICATION_EXIT_WORLD = 42,
	};
};
