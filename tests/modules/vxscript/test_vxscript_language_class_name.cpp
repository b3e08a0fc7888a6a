// The class name and base type a script file declares, read from its head: bases named by
// class, by path, by path and inner class, and files that are missing, broken or loop.

#include "tests/modules/vxscript/vxscript_language_test_helpers.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

using namespace vxscript_test;

namespace {

// Each test gets a new fixture and with it its own folder, so bases named by path are files the
// language really opens and reads. A test may rewrite a file under the same name.
class VXScriptLanguageClassName : public LanguageTest {
protected:
	ScriptFolder folder;
};

} // namespace

TEST_F(VXScriptLanguageClassName, TheBaseTypeIsTheFirstBaseNamedByAClass) {
	const String node_base = folder.write("node_base.vx", "class_name NodeBase\nextends Node\n");
	const String middle = folder.write("middle.vx", "extends \"" + node_base + "\"\n");
	// Deep is nested in Panel, and Missing is a variable, so the case that asks for Missing finds
	// the name in the file but no class behind it.
	folder.write("inner_base.vx", "extends Node\nclass Panel extends Control:\n\tclass Deep extends Label:\n\t\tpass\nvar Missing = 1\n");
	const String inner_base = folder.root + "/inner_base.vx";
	const struct {
		const char *what;
		String text;
		const char *name;
		const char *base;
	} cases[] = {
		{ "no base", "class_name Plain\n", "Plain", "RefCounted" },
		{ "a class", "class_name Mover\nextends Node2D\n", "Mover", "Node2D" },
		{ "a path", "extends \"" + node_base + "\"\nclass_name Child\n", "Child", "Node" },
		{ "a chain of paths", "extends \"" + middle + "\"\n", "", "Node" },
		{ "a path and an inner class", "extends \"" + inner_base + "\".Panel\n", "", "Control" },
		{ "a path and nested inner classes", "extends \"" + inner_base + "\".Panel.Deep\n", "", "Label" },
		// Unresolvable bases leave the output as it was.
		{ "a missing inner class", "extends \"" + inner_base + "\".Missing\n", "", "unchanged" },
		{ "a missing base file", "extends \"" + folder.root + "/none.vx\".Panel\n", "", "unchanged" },
		{ "a dotted class name", "extends Outer.Inner\n", "", "unchanged" },
	};
	for (const auto &c : cases) {
		const String path = folder.write("case.vx", c.text);
		// The marker is set again for each case, so a base left unwritten can be told from one
		// written as empty.
		String base = "unchanged";
		// Name and base are answered apart. The chain of paths has no class_name of its own and
		// gets an empty name, not NodeBase, while its base runs through middle.vx and node_base.vx
		// to Node.
		EXPECT_EQ(text(language->get_global_class_name(path, &base)), c.name) << c.what;
		EXPECT_EQ(text(base), c.base) << c.what;
	}
}

TEST_F(VXScriptLanguageClassName, IconAndToolComeFromTheHead) {
	// The last line does not parse, yet everything above it must still be answered. The icon's
	// path is also simplified: icons/.. cancels out.
	const String path = folder.write("tool.vx", "@tool\n@icon(\"res://icons/../icon.svg\")\nclass_name Gadget\nextends Node\nfunc broken(:\n");
	String base;
	String icon;
	// Both flags start as the opposite of the expected answer, so the checks fail if either is
	// left unwritten.
	bool is_abstract = true;
	bool is_tool = false;
	EXPECT_EQ(text(language->get_global_class_name(path, &base, &icon, &is_abstract, &is_tool)), "Gadget");
	EXPECT_EQ(text(base), "Node");
	EXPECT_EQ(text(icon), "res://icon.svg");
	EXPECT_FALSE(is_abstract);
	EXPECT_TRUE(is_tool);
}

TEST_F(VXScriptLanguageClassName, UnreadableOrLoopingFilesEndQuietly) {
	String base = "unchanged";
	String icon = "unchanged";
	bool is_tool = true;
	EXPECT_EQ(text(language->get_global_class_name(folder.root + "/missing.vx", &base, &icon, nullptr, &is_tool)), "");
	EXPECT_EQ(text(base), "unchanged");
	EXPECT_EQ(text(icon), "unchanged");
	EXPECT_TRUE(is_tool);

	// Files whose path bases lead back to themselves: the walk gives up, the base unwritten.
	const String self = folder.root + "/self.vx";
	// The path is put together before the file exists because the script has to name itself; a.vx
	// and b.vx need the same to name each other.
	folder.write("self.vx", "class_name Looping\nextends \"" + self + "\"\n");
	const String a = folder.root + "/a.vx";
	const String b = folder.write("b.vx", "extends \"" + a + "\"\n");
	folder.write("a.vx", "extends \"" + b + "\"\n");
	for (const String &path : { self, a }) {
		base = "unchanged";
		language->get_global_class_name(path, &base);
		EXPECT_EQ(text(base), "unchanged");
	}
	// The name comes from the file's own head, so the loop among the bases does not cost it.
	EXPECT_EQ(text(language->get_global_class_name(self)), "Looping");
}
