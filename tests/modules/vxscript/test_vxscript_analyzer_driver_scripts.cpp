// Scripts that extend or name each other, analysed through the script cache: relative
// base paths, classes and members of another script, and cycles across files refused.

#include "tests/modules/vxscript/vxscript_analyzer_test_helpers.h"
#include "tests/modules/vxscript/vxscript_cache_test_helpers.h"

using namespace vxscript_analyzer_test;
using namespace vxscript_cache_test;

namespace {

class AnalyzerScriptsTest : public CacheTest {
protected:
	void SetUp() override {
		CacheTest::SetUp();
		ClassDB::register_class<RefCounted>();
		ClassDB::register_class<Node>();
		VXScriptAnalyzer::install_cache_factory();
	}

	// The path's reference raised through every stage; its errors as texts.
	static Ref<VXScriptParserRef> analyze_path(const char *p_path, Error &r_error) {
		return VXScriptCache::get_parser_ref(p_path, VXScriptParserRef::BODY_DONE, r_error);
	}
	static std::vector<std::string> errors_of(const Ref<VXScriptParserRef> &p_ref) {
		return parser_errors(*p_ref->ensure_parser());
	}
};

TEST_F(AnalyzerScriptsTest, RelativeBasePathsAndMembersOfTheBaseScript) {
	std::filesystem::create_directories(project_folder() / "a" / "b");
	write("a/b/base.vx", "extends Node\nclass Inner:\n\tpass\nvar v: int\n");
	write("a/b/main.vx", "extends \"base.vx\"\nvar y: Inner\n");
	Error err = FAILED;
	Ref<VXScriptParserRef> main = analyze_path("res://a/b/main.vx", err);
	ASSERT_TRUE(main.is_valid());
	EXPECT_EQ(err, OK) << testing::PrintToString(errors_of(main));

	VXScriptParser::ClassNode *head = main->ensure_parser()->head;
	EXPECT_EQ(head->extends_path, String("res://a/b/base.vx"));
	ASSERT_EQ(head->base_type.kind, DataType::CLASS);
	VXScriptParser::ClassNode *base = head->base_type.class_type;
	EXPECT_EQ(base->qualified_name, String("res://a/b/base.vx"));
	EXPECT_EQ(head->get_datatype().native_type, StringName("Node"));

	// A class of the base script named as a type is that script's own node, resolved by its
	// own analyzer.
	const DataType y = head->get_member("y").variable->get_datatype();
	EXPECT_EQ(y.kind, DataType::CLASS);
	EXPECT_EQ(y.class_type, base->get_member("Inner").m_class);
	EXPECT_FALSE(y.is_meta_type);
	// A member of another script is resolved by that script's analyzer.
	VXScriptAnalyzer *analyzer = VXScriptAnalyzer::get_analyzer_of(main);
	ASSERT_NE(analyzer, nullptr);
	analyzer->resolve_class_member(base, StringName("v"), head);
	EXPECT_EQ(base->get_member("v").variable->get_datatype().builtin_type, Variant::INT);
}

TEST_F(AnalyzerScriptsTest, BaseScriptFailures) {
	write("broken.vx", "extends Missing\n");
	write("on_broken.vx", "extends \"broken.vx\"\n");
	write("on_nothing.vx", "extends \"nothing.vx\"\n");
	Error err = OK;
	Ref<VXScriptParserRef> on_broken = analyze_path("res://on_broken.vx", err);
	EXPECT_EQ(err, ERR_PARSE_ERROR);
	EXPECT_EQ(errors_of(on_broken), std::vector<std::string>({ "1:1 Could not resolve super class inheritance from \"res://broken.vx\"." }));

	Ref<VXScriptParserRef> on_nothing = analyze_path("res://on_nothing.vx", err);
	EXPECT_EQ(err, ERR_PARSE_ERROR);
	EXPECT_EQ(errors_of(on_nothing), std::vector<std::string>({ "1:1 Could not resolve super class path \"res://nothing.vx\"." }));
}

TEST_F(AnalyzerScriptsTest, InheritanceCyclesAcrossScriptsAreRefused) {
	write("a.vx", "extends \"b.vx\"\n");
	write("b.vx", "extends \"a.vx\"\n");
	Error err = OK;
	Ref<VXScriptParserRef> a = analyze_path("res://a.vx", err);
	EXPECT_EQ(err, ERR_PARSE_ERROR);
	EXPECT_EQ(errors_of(a), std::vector<std::string>({ "1:1 Cyclic inheritance." }));
}

} // namespace
