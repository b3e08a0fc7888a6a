// The analyzer's stages and class inheritance: what each class extends, the names a class
// may not take, cycles refused, and a failed inheritance stopping the later stages.

#include "tests/modules/vxscript/vxscript_analyzer_test_helpers.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/object/script_language.h"

using namespace vxscript_analyzer_test;

namespace {

using AnalyzerDriverTest = AnalyzerTest;

TEST_F(AnalyzerDriverTest, InheritanceErrorsAreReportedAtTheirNodes) {
	const AnalyzerErrorCase cases[] = {
		{ "extends Missing\n", { "1:9 Could not find base class \"Missing\"." } },
		{ "var v\nclass A extends v:\n\tpass\n", { "2:17 Cannot use variable \"v\" in extends chain." } },
		{ "func f():\n\tpass\nclass A extends f:\n\tpass\n", { "3:17 Cannot use function \"f\" in extends chain." } },
		{ "const C = 5\nclass A extends C:\n\tpass\n", { "2:17 Constant \"C\" is not a preloaded script or class." } },
		{ "class A extends B:\n\tpass\nclass B extends A:\n\tpass\n", { "1:1 Cyclic inheritance." } },
		{ "class A extends A:\n\tpass\n", { "1:1 Cyclic inheritance." } },
		{ "class Node:\n\tpass\n", { "1:7 Class \"Node\" hides a native class." } },
		{ "class Vector2:\n\tpass\n", { "1:7 Class \"Vector2\" hides a built-in type." } },
		{ "class A extends Node.Foo:\n\tpass\n", { "1:22 Cannot get nested types for extension from non-VXScript type \"Node\"." } },
		{ "class B:\n\tpass\nclass A extends B.C:\n\tpass\n", { "3:19 Could not find nested type \"C\"." } },
		{ "extends \"missing.vx\"\n", { "1:1 Could not resolve super class path \"res://missing.vx\"." } },
	};
	for (const AnalyzerErrorCase &c : cases) {
		SCOPED_TRACE(case_label(c.source));
		Analyzed script(c.source);
		ASSERT_EQ(script.parsed, OK);
		EXPECT_EQ(script.errors(), c.errors);
		EXPECT_EQ(script.result, ERR_PARSE_ERROR);
	}
}

TEST_F(AnalyzerDriverTest, BaseTypesOfEngineAndInnerClasses) {
	Analyzed script("extends Node2D\nclass A:\n\tpass\nclass B extends A:\n\tclass C extends B:\n\t\tpass\n");
	ASSERT_EQ(script.result, OK) << testing::PrintToString(script.errors());

	const DataType head_base = script.parser.head->base_type;
	EXPECT_EQ(head_base.kind, DataType::NATIVE);
	EXPECT_EQ(head_base.type_source, DataType::EXPLICIT);
	EXPECT_EQ(head_base.native_type, StringName("Node2D"));
	EXPECT_EQ(script.parser.head->get_datatype().native_type, StringName("Node2D"));

	// Without extends clause a class is reference counted, and the type is inferred.
	const DataType a_base = script.class_named("A")->base_type;
	EXPECT_EQ(a_base.kind, DataType::NATIVE);
	EXPECT_EQ(a_base.type_source, DataType::INFERRED_HARD);
	EXPECT_EQ(a_base.native_type, StringName("RefCounted"));

	VXScriptParser::ClassNode *b = script.class_named("B");
	EXPECT_EQ(b->base_type.kind, DataType::CLASS);
	EXPECT_EQ(b->base_type.class_type, script.class_named("A"));
	EXPECT_EQ(b->get_datatype().native_type, StringName("RefCounted"));
	// A nested class finds its own outer class through the classes in scope.
	VXScriptParser::ClassNode *c = b->get_member("C").m_class;
	EXPECT_EQ(c->base_type.class_type, b);

	const DataType b_type = b->get_datatype();
	EXPECT_EQ(b_type.kind, DataType::CLASS);
	EXPECT_TRUE(b_type.is_meta_type);
	EXPECT_TRUE(b_type.is_constant);
	EXPECT_EQ(b_type.script_path, String("res://test.vx"));
}

TEST_F(AnalyzerDriverTest, FailedInheritanceStopsTheLaterStages) {
	// The first inner class fails, so neither the second one's inheritance nor any member
	// of the script is resolved.
	Analyzed script("var x := 1\nclass A extends Missing:\n\tpass\nclass B:\n\tpass\n");
	EXPECT_EQ(script.result, ERR_PARSE_ERROR);
	EXPECT_EQ(script.errors(), std::vector<std::string>({ "2:17 Could not find base class \"Missing\"." }));
	EXPECT_EQ(script.type_of("x").kind, DataType::UNRESOLVED);
	EXPECT_EQ(script.class_named("B")->base_type.type_source, DataType::UNDETERMINED);

	// Asked again, the class that failed is reported as a cycle rather than searched again.
	VXScriptParser::ClassNode *a = script.class_named("A");
	EXPECT_EQ(script.analyzer->resolve_class_inheritance(a), ERR_PARSE_ERROR);
	EXPECT_EQ(script.errors().back(), "2:1 Could not resolve class \"A\": Cyclic reference.");
}

TEST_F(AnalyzerDriverTest, StagesReportEarlierErrors) {
	Analyzed script("extends Node\n");
	ASSERT_EQ(script.result, OK);
	script.parser.push_error("Earlier.", script.parser.head);
	EXPECT_EQ(script.analyzer->resolve_interface(), ERR_PARSE_ERROR);
	EXPECT_EQ(script.analyzer->resolve_inheritance(), OK);
}

TEST_F(AnalyzerDriverTest, ClassesInScopeListEachClassOnceNearestFirst) {
	Analyzed script("class A:\n\tclass B extends A:\n\t\tclass C:\n\t\t\tpass\nclass D:\n\tpass\n");
	ASSERT_EQ(script.result, OK) << testing::PrintToString(script.errors());
	VXScriptParser::ClassNode *a = script.class_named("A");
	VXScriptParser::ClassNode *b = a->get_member("B").m_class;
	VXScriptParser::ClassNode *c = b->get_member("C").m_class;

	List<VXScriptParser::ClassNode *> scope;
	script.analyzer->get_class_node_current_scope_classes(c, &scope, nullptr);
	std::vector<VXScriptParser::ClassNode *> order;
	for (VXScriptParser::ClassNode *node : scope) {
		order.push_back(node);
	}
	// C, then its outer B with B's base A (also B's outer, listed once), then the head.
	EXPECT_EQ(order, std::vector<VXScriptParser::ClassNode *>({ c, b, a, script.parser.head }));
}

TEST_F(AnalyzerDriverTest, EngineSingletonsAndAutoloadsInNamesAndBases) {
	ProjectSettings *settings = memnew(ProjectSettings);
	settings->add_autoload({ "Game", "res://game.gd", true });
	settings->add_autoload({ "Loud", "res://loud.VX", true });
	Engine *own_engine = Engine::get_singleton() == nullptr ? memnew(Engine) : nullptr;
	Object *singleton = memnew(Object);
	Engine::get_singleton()->add_singleton(Engine::Singleton("Node2D", singleton));

	const AnalyzerErrorCase cases[] = {
		{ "class Game:\n\tpass\n", { "1:7 Class \"Game\" hides an autoload singleton." } },
		{ "extends Game\n", { "1:9 Singleton Game is not a VXScript." } },
		// The extension test ignores case; the script itself cannot be had here.
		{ "extends Loud\n", { "1:9 Could not parse singleton from \"res://loud.VX\"." } },
		{ "extends Node2D\n", { "1:9 Cannot inherit native class \"Node2D\" because it is an engine singleton." } },
	};
	for (const AnalyzerErrorCase &c : cases) {
		SCOPED_TRACE(case_label(c.source));
		Analyzed script(c.source);
		EXPECT_EQ(script.errors(), c.errors);
	}
	Engine::get_singleton()->remove_singleton("Node2D");
	memdelete(singleton);
	if (own_engine != nullptr) {
		memdelete(own_engine);
	}
	memdelete(settings);
}

TEST_F(AnalyzerDriverTest, AGlobalClassNameOfTheScriptItself) {
	// Registered from the compiled form of the script under analysis; the name is left
	// registered, as no test uses it otherwise.
	ScriptServer::add_global_class("AnalyzerOwnGlobal", "Node", "VXScript", "res://test.vxc", false, false);

	Analyzed own("class_name AnalyzerOwnGlobal\nextends Node\nvar me: AnalyzerOwnGlobal\n");
	EXPECT_EQ(own.result, OK) << testing::PrintToString(own.errors());
	const DataType me = own.type_of("me");
	EXPECT_EQ(me.kind, DataType::CLASS);
	EXPECT_EQ(me.class_type, own.parser.head);

	const AnalyzerErrorCase cases[] = {
		{ "class_name AnalyzerOwnGlobal\nextends Node\nclass AnalyzerOwnGlobal:\n\tpass\n", { "3:7 Class \"AnalyzerOwnGlobal\" hides a global script class." } },
		{ "class_name AnalyzerOwnGlobal\nextends AnalyzerOwnGlobal\n", { "2:1 Cyclic inheritance." } },
	};
	for (const AnalyzerErrorCase &c : cases) {
		SCOPED_TRACE(case_label(c.source));
		Analyzed script(c.source);
		EXPECT_EQ(script.errors(), c.errors);
	}
	// Another script of that name's path would hide it.
	Analyzed other("class_name AnalyzerOwnGlobal\nextends Node\n", "res://other.vx");
	EXPECT_EQ(other.errors(), std::vector<std::string>({ "1:12 Class \"AnalyzerOwnGlobal\" hides a global script class." }));
}

TEST_F(AnalyzerDriverTest, AnUntraceableClassOfAnotherScriptIsReportedOnce) {
	Analyzed script("extends Node\n");
	Analyzed other("extends Node\n", "res://other.vx");
	const Ref<VXScriptParserRef> first = script.analyzer->find_external_parser_for_class(other.parser.head, nullptr, "Testing", script.parser.head);
	EXPECT_TRUE(first.is_null());
	EXPECT_EQ(script.errors(), std::vector<std::string>({ "1:1 Parser bug (please report): Could not find external parser for class \"res://other.vx\". (Testing)" }));
	// The miss is remembered: no second search, no second report.
	EXPECT_TRUE(script.analyzer->find_external_parser_for_class(other.parser.head, nullptr, "Testing", script.parser.head).is_null());
	EXPECT_EQ(script.errors().size(), 1u);
	// Its own classes are never looked for elsewhere.
	EXPECT_TRUE(script.analyzer->find_external_parser_for_class(script.parser.head, nullptr, "Testing", nullptr).is_null());
	EXPECT_EQ(script.errors().size(), 1u);
}

} // namespace
