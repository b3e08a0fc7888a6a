#pragma once
// Helpers of the theme tests: concrete resources to store as items, a counter of signal
// emissions, and a fixture that brings up the theme database before the scene classes
// register (their theme items bind there) and tears it down after the tree.

#include "core/object/callable_method_pointer.h"
#include "scene/resources/font.h"
#include "scene/resources/style_box_flat.h"
#include "scene/resources/texture.h"
#include "scene/resources/theme.h"
#include "scene/theme/theme_db.h"
#include "tests/scene/main/viewport_server_test_helpers.h"

class ThemeTestFont : public Font {
	VXCLASS(ThemeTestFont, Font);
};

class ThemeTestTexture : public Texture2D {
	VXCLASS(ThemeTestTexture, Texture2D);
};

// Counts the emissions of the signals it is connected to.
class SignalCounter : public Object {
	VXCLASS(SignalCounter, Object);

	void _count() { count++; }

public:
	int32_t count = 0;

	Callable callable() { return Callable(memnew((CallableCustomMethodPointer<SignalCounter, void>)(this, &SignalCounter::_count))); }
	void watch(Object *p_object, const char *p_signal) { p_object->connect(p_signal, callable()); }
};

// Windows are viewports, so the tree runs over the recording rendering server.
class ThemeTreeTest : public ViewportServerTest {
protected:
	ThemeDB *theme_db = nullptr;

	void SetUp() override {
		theme_db = memnew(ThemeDB);
		theme_db->initialize_theme();
		ViewportServerTest::SetUp();
	}

	void TearDown() override {
		ViewportServerTest::TearDown();
		memdelete(theme_db);
	}
};

inline std::vector<std::string> theme_names_text(const Vector<StringName> &p_names) {
	std::vector<std::string> result;
	for (const StringName &name : p_names) {
		result.push_back(String(name).utf8().get_data());
	}
	return result;
}

inline std::vector<std::string> theme_names_text(const List<StringName> &p_names) {
	std::vector<std::string> result;
	for (const StringName &name : p_names) {
		result.push_back(String(name).utf8().get_data());
	}
	return result;
}
