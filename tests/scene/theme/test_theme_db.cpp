// ThemeDB and ThemeContext: fallback values, class theme item binds and their updates, the
// class chains of theme types, and contexts with their fallback theme and change signal.

#include "scene/theme/theme_db.h"

#include "scene/main/window.h"
#include "tests/scene/theme/theme_test_helpers.h"
#include "tests/test_host/error_capture.h"

namespace {

using ThemeDBTest = ThemeTreeTest;

// The counter is connected before the first write, so each count below is exact. Writing 16 over
// 16 emits nothing, while -3 counts as a change even though it is negative.
TEST_F(ThemeDBTest, FallbackSettersSignalOnlyRealChanges) {
	SignalCounter *counter = memnew(SignalCounter);
	counter->watch(theme_db, "fallback_changed");
	EXPECT_EQ(theme_db->get_fallback_font_size(), 16);
	EXPECT_EQ(theme_db->get_fallback_base_scale(), 1.0f);
	theme_db->set_fallback_font_size(16);
	EXPECT_EQ(counter->count, 0);
	theme_db->set_fallback_font_size(-3);
	EXPECT_EQ(counter->count, 1);
	Ref<ThemeTestFont> font;
	font.instantiate();
	theme_db->set_fallback_font(font);
	// The second call passes the same reference and emits nothing, so the count goes from 1 to 2
	// and not to 3.
	theme_db->set_fallback_font(font);
	EXPECT_EQ(counter->count, 2);
	memdelete(counter);
}

// Records the order in which bound setters run.
std::vector<std::string> theme_db_setter_log;

// Has the signature that the bind calls expect of a setter, and writes to the log instead of to
// the node.
void theme_db_log_setter(Node *p_instance, const StringName &p_item, const StringName &p_type) {
	(void)p_instance;
	// An empty type leaves the slash at the end, so an item bound without an external type reads
	// "gap/" and an external one "arrow/Tree".
	theme_db_setter_log.push_back(std::string(String(p_item).utf8().get_data()) + "/" + String(p_type).utf8().get_data());
}

TEST_F(ThemeDBTest, InstanceItemsUpdateFromTheClassUpThroughItsAncestors) {
	theme_db_setter_log.clear();
	theme_db->bind_class_item(Theme::DATA_TYPE_COLOR, "Node", "node_color", "node_color", &theme_db_log_setter);
	theme_db->bind_class_external_item(Theme::DATA_TYPE_ICON, "Viewport", "arrow", "arrow", "Tree", &theme_db_log_setter);
	theme_db->bind_class_item(Theme::DATA_TYPE_CONSTANT, "Viewport", "gap", "gap", &theme_db_log_setter);
	{
		// The capture has its own scope, so it is gone before the window is built. The clash is on
		// the property name "gap" within "Viewport"; the different item name "other" does not
		// avoid it.
		ErrorCapture capture;
		theme_db->bind_class_item(Theme::DATA_TYPE_CONSTANT, "Viewport", "gap", "other", &theme_db_log_setter);
		EXPECT_EQ(capture.last().message, "Failed to bind theme item 'gap' in class 'Viewport': already bound");
		EXPECT_EQ(capture.last().error, "Condition \"theme_item_binds[p_class_name].has(p_prop_name)\" is true.");
	}
	Window *window = memnew(Window);
	theme_db_setter_log.clear(); // The window's own items ran at its construction.
	theme_db->update_class_instance_items(window);
	// Window's own binds first, then Viewport's in binding order, then Node's.
	ASSERT_GE(theme_db_setter_log.size(), 3u);
	// Only the last three entries are compared, because Window's own binds come first and their
	// number is not fixed here. The size check above keeps end() - 3 inside the vector. Had the
	// refused bind been kept, "other/" would show up in this tail.
	const std::vector<std::string> tail(theme_db_setter_log.end() - 3, theme_db_setter_log.end());
	EXPECT_EQ(tail, std::vector<std::string>({ "arrow/Tree", "gap/", "node_color/" }));
	memdelete(window);

	ErrorCapture capture;
	// A null instance is reported as an error and not dereferenced.
	theme_db->update_class_instance_items(nullptr);
	EXPECT_EQ(capture.last().error, "Parameter \"p_instance\" is null.");
}

TEST_F(ThemeDBTest, NativeTypeDependenciesFollowTheClassDatabase) {
	// The chain starts at the type itself and ends at Object. An unknown name yields just itself,
	// and an empty one yields nothing.
	const struct {
		const char *type;
		std::vector<std::string> expected;
	} cases[] = {
		{ "Window", { "Window", "Viewport", "Node", "Object" } },
		{ "NoSuchClass", { "NoSuchClass" } },
		{ "", {} },
	};
	for (const auto &test_case : cases) {
		// Declared inside the loop so that names from one case cannot carry over into the next.
		Vector<StringName> list;
		ThemeDB::get_native_type_dependencies(test_case.type, list);
		EXPECT_EQ(theme_names_text(list), test_case.expected) << test_case.type;
	}
}

TEST_F(ThemeDBTest, ContextsDropNullThemesAndRelayThemeChanges) {
	ThemeContext *context = theme_db->get_default_theme_context();
	ASSERT_NE(context, nullptr);
	// No project theme: the empty default theme alone, which is also the fallback.
	ASSERT_EQ(context->get_themes().size(), 1);
	EXPECT_EQ(context->get_fallback_theme(), theme_db->get_default_theme());

	SignalCounter *counter = memnew(SignalCounter);
	counter->watch(context, "changed");
	Ref<Theme> first;
	first.instantiate();
	Ref<Theme> last;
	last.instantiate();
	Vector<Ref<Theme>> themes;
	themes.push_back(first);
	themes.push_back(Ref<Theme>());
	themes.push_back(last);
	// Three entries go in and two remain, with one signal for the whole list. The last remaining
	// theme becomes the fallback.
	context->set_themes(themes);
	EXPECT_EQ(counter->count, 1);
	EXPECT_EQ(context->get_themes().size(), 2);
	EXPECT_EQ(context->get_fallback_theme(), last);
	context->set_themes(context->get_themes()); // The same list still signals.
	EXPECT_EQ(counter->count, 2);
	// The change is made on the theme, not the context; the context passes it on as its own
	// signal, taking the count from 2 to 3.
	first->set_constant("gap", "Label", 1);
	EXPECT_EQ(counter->count, 3);

	// Emptying the list is itself the fourth signal, so the final count of 4 leaves no room for
	// one from the write to `first` that follows.
	context->set_themes(Vector<Ref<Theme>>());
	EXPECT_EQ(context->get_fallback_theme(), theme_db->get_default_theme());
	first->set_constant("gap", "Label", 2); // No longer listened to.
	EXPECT_EQ(counter->count, 4);
	memdelete(counter);
}

TEST_F(ThemeDBTest, NearestContextNeedsANodeInTheTree) {
	Node *inside = make("inside", root);
	// A node in the tree with no context above it gets null as an ordinary answer.
	EXPECT_EQ(theme_db->get_nearest_theme_context(inside), nullptr);
	Node *outside = memnew(Node);
	ErrorCapture capture;
	EXPECT_EQ(theme_db->get_nearest_theme_context(outside), nullptr);
	EXPECT_EQ(capture.last().error, "Condition \"!p_for_node->is_inside_tree()\" is true. Returning: nullptr");
	// This node was never added to the tree, so no parent will delete it.
	memdelete(outside);
}

} // namespace
