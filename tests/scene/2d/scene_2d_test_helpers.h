#pragma once
// Helpers of the 2D node tests: a sub-viewport of a known size inside a tree over the
// recording rendering server, nodes that log the transform notifications they receive, and
// the script interface of a class as text for table comparisons.

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "scene/2d/node_2d.h"
#include "tests/scene/main/viewport_server_test_helpers.h"

#include <string>
#include <vector>

// A Node2D that logs "<name>:LOCAL" and "<name>:GLOBAL" for the two transform notifications.
class TransformProbe2D : public Node2D {
	VXCLASS(TransformProbe2D, Node2D);

protected:
	void _notification(int p_what) {
		if (log == nullptr) {
			return;
		}
		const std::string name = String(get_name()).utf8().get_data();
		if (p_what == NOTIFICATION_LOCAL_TRANSFORM_CHANGED) {
			log->push_back(name + ":LOCAL");
		} else if (p_what == NOTIFICATION_TRANSFORM_CHANGED) {
			log->push_back(name + ":GLOBAL");
		}
	}

public:
	std::vector<std::string> *log = nullptr;
};

// Counts the emissions of the signals it is connected to.
class SignalCounter2D : public Object {
	VXCLASS(SignalCounter2D, Object);

public:
	int count = 0;
	void on_signal() { count++; }
	void watch(Object *p_object, const char *p_signal) {
		p_object->connect(p_signal, Callable(memnew((CallableCustomMethodPointer<SignalCounter2D, void>)(this, &SignalCounter2D::on_signal))));
	}
};

// A viewport 1000 × 600 pixels under the tree's root, with the calls of building it dropped.
class Scene2DTest : public ViewportServerTest {
protected:
	SubViewport *viewport = nullptr;

	void SetUp() override {
		ViewportServerTest::SetUp();
		ClassDB::register_class<TransformProbe2D>();
		viewport = make<SubViewport>("vp", root);
		viewport->set_size(Vector2i(1000, 600));
		forget_calls();
	}
	// One idle frame: among other things the tree sends the queued transform notifications.
	void run_frame(double p_delta = 0.0) { tree->process(p_delta); }
	// The number of connections of a signal of p_object.
	static int connection_count(Object *p_object, const char *p_signal) {
		List<Object::Connection> connections;
		p_object->get_signal_connection_list(p_signal, &connections);
		return connections.size();
	}
};

// "name(type, ...) const -> type" for each method a class registers itself, in order.
inline std::string scene_2d_type_text(const PropertyInfo &p_info) {
	if (p_info.type == Variant::NIL) {
		return "void";
	}
	if (!String(p_info.class_name).is_empty()) {
		return String(p_info.class_name).utf8().get_data();
	}
	return Variant::get_type_name(p_info.type).utf8().get_data();
}

inline std::vector<std::string> scene_2d_method_signatures(const StringName &p_class) {
	List<MethodInfo> methods;
	ClassDB::get_method_list(p_class, &methods, true);
	std::vector<std::string> result;
	for (const MethodInfo &method : methods) {
		std::string text = std::string(method.name.utf8().get_data()) + "(";
		for (const PropertyInfo &argument : method.arguments) {
			text += (text.back() == '(' ? "" : ", ") + scene_2d_type_text(argument);
		}
		text += ")";
		if ((method.flags & METHOD_FLAG_CONST) != 0) {
			text += " const";
		}
		const std::string returned = scene_2d_type_text(method.return_val);
		if (returned != "void") {
			text += " -> " + returned;
		}
		result.push_back(text);
	}
	return result;
}

// "name type hint 'hint string' usage" for each property a class registers itself, groups as
// "[Group|prefix]".
inline std::vector<std::string> scene_2d_property_rows(const StringName &p_class) {
	List<PropertyInfo> properties;
	ClassDB::get_property_list(p_class, &properties, true);
	std::vector<std::string> result;
	for (const PropertyInfo &property : properties) {
		const std::string name = String(property.name).utf8().get_data();
		const std::string hint_string = property.hint_string.utf8().get_data();
		if ((property.usage & PROPERTY_USAGE_GROUP) != 0) {
			result.push_back("[" + name + "|" + hint_string + "]");
			continue;
		}
		result.push_back(name + " " + Variant::get_type_name(property.type).utf8().get_data() + " " + std::to_string(int(property.hint)) + " '" + hint_string + "' " + std::to_string(property.usage));
	}
	return result;
}
