// Methods named in a script's remote-call configuration, read as values: the callable they
// give on a node and on the script object itself, its identity and text, local and remote
// calls, and what is left of it once its object is freed.

#include "modules/vxscript/vxscript_rpc_callable.h"

#include "tests/modules/vxscript/vxscript_class_test_helpers.h"

#include "core/object/class_db.h"
#include "core/templates/murmur3.h"
#include "scene/main/node.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

using namespace vxscript_test;

namespace {

// A Node script at res://player.vx: "hit(x): return x" and "aim(x): return x" named for remote
// calls, "walk(x): return x" not; "static ping(x): return x" named too.
struct RemoteScript {
	Ref<VXScript> script = make_class(Ref<VXScript>(), "Node");

	RemoteScript() {
		add_empty_initializer(*script);
		for (const char *name : { "hit", "aim", "walk", "ping" }) {
			Assembler echo(1);
			echo.add_parameter();
			echo.op(OPCODE_RETURN, { local(0) });
			add_function(*script, echo, name, std::string(name) == "ping");
		}
		Dictionary config;
		config["mode"] = 1;
		script->rpc_config["hit"] = config;
		script->rpc_config["aim"] = config;
		script->rpc_config["ping"] = config;
		script->set_path("res://player.vx");
	}
	~RemoteScript() { script->set_path(""); }
};

class VXScriptRPCCallableTest : public testing::Test {
protected:
	void SetUp() override { ClassDB::register_class<Node>(); }
};

Variant call_one(const Callable &p_callable, const Variant &p_arg, Callable::CallError &r_error) {
	const Variant *args[1] = { &p_arg };
	Variant result;
	p_callable.callp(args, 1, result, r_error);
	return result;
}

} // namespace

TEST_F(VXScriptRPCCallableTest, AConfiguredMethodReadFromANodeCallsLocallyAndSendsThroughTheNode) {
	RemoteScript remote;
	Node *node = memnew(Node);
	node->set_script(Variant(remote.script.ptr()));

	const Callable hit = node->get("hit");
	ASSERT_TRUE(hit.is_custom());
	EXPECT_EQ(text(String(hit)), "Node(player.vx)::hit (rpc)");
	EXPECT_EQ(hit.get_object(), node);
	EXPECT_EQ(text(hit.get_method()), "hit");
	EXPECT_EQ(hit.get_argument_count(), 1);

	Callable::CallError ce;
	EXPECT_EQ(call_one(hit, 5, ce), Variant(5));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);

	// Outside a scene tree there is no multiplayer interface to send through.
	{
		ErrorCapture errors;
		const Variant arg = 5;
		const Variant *args[1] = { &arg };
		ce.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		EXPECT_EQ(hit.get_custom()->rpc(0, args, 1, ce), ERR_UNCONFIGURED);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(errors.last().error, "Condition \"!is_inside_tree()\" is true. Returning: ERR_UNCONFIGURED");
	}

	// A method the configuration does not name is a plain method callable.
	const Callable walk = node->get("walk");
	EXPECT_TRUE(walk.is_standard());

	// Identity: the object and the method, nothing else.
	const Callable again = node->get("hit");
	EXPECT_EQ(hit, again);
	EXPECT_EQ(hit.hash(), again.hash());
	EXPECT_NE(hit, Callable(node->get("aim")));
	Node *other = memnew(Node);
	other->set_script(Variant(remote.script.ptr()));
	EXPECT_NE(hit, Callable(other->get("hit")));
	memdelete(other);
	// The block rounds of MurmurHash3 over the object's ID, seeded with the method's hash.
	uint32_t h = StringName("hit").hash();
	const uint64_t id = uint64_t(node->get_instance_id());
	for (uint32_t k : { uint32_t(id), uint32_t(id >> 32) }) {
		k *= 0xCC9E2D51;
		k = (k << 15) | (k >> 17);
		k *= 0x1B873593;
		h ^= k;
		h = (h << 13) | (h >> 19);
		h = h * 5 + 0xE6546B64;
	}
	EXPECT_EQ(hit.hash(), h);

	// A global class name takes the file name's place.
	remote.script->global_name = "Player";
	EXPECT_EQ(text(String(hit)), "Node(Player)::hit (rpc)");
	remote.script->global_name = StringName();

	memdelete(node);
	EXPECT_FALSE(hit.is_valid());
	EXPECT_EQ(text(String(hit)), "<freed object>::hit (rpc)");
	ce.error = Callable::CallError::CALL_OK;
	EXPECT_EQ(call_one(hit, 5, ce).get_type(), Variant::NIL);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	ce.error = Callable::CallError::CALL_OK;
	EXPECT_EQ(hit.get_custom()->rpc(0, nullptr, 0, ce), ERR_UNCONFIGURED);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	bool valid = true;
	EXPECT_EQ(hit.get_custom()->get_argument_count(valid), 0);
	EXPECT_FALSE(valid);
}

TEST_F(VXScriptRPCCallableTest, AConfiguredStaticOnTheScriptObjectCanBeCalledButNotSent) {
	RemoteScript remote;
	Callable ping;
	{
		ErrorCapture errors;
		ping = remote.script->get("ping");
		ASSERT_EQ(errors.count(), 1u);
		EXPECT_EQ(errors.last().error, "Parameter \"node\" is null.");
		EXPECT_EQ(errors.last().message, "RPC can only be defined on class that extends Node.");
	}
	ASSERT_TRUE(ping.is_custom());
	EXPECT_TRUE(ping.is_valid());
	EXPECT_EQ(text(String(ping)), "VXScript::ping (rpc)");

	Callable::CallError ce;
	EXPECT_EQ(call_one(ping, "pong", ce), Variant("pong"));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ping.get_custom()->rpc(0, nullptr, 0, ce), ERR_UNCONFIGURED);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);

	// A static the configuration does not name stays a plain callable.
	remote.script->rpc_config.erase("ping");
	EXPECT_TRUE(Callable(remote.script->get("ping")).is_standard());
}

TEST_F(VXScriptRPCCallableTest, ANullObjectMakesAnInvalidCallable) {
	ErrorCapture errors;
	const Callable empty(memnew(VXScriptRPCCallable(nullptr, "hit")));
	EXPECT_EQ(errors.last().error, "Parameter \"p_object\" is null.");
	EXPECT_FALSE(empty.is_valid());
	Callable::CallError ce;
	EXPECT_EQ(call_one(empty, 1, ce).get_type(), Variant::NIL);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
}
