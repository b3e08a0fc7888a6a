// Packet peers supplied from outside: packet counts and sizes as the implementation or an
// attached script answers them, and packets moved through the implementation.

#include "core/io/packet_peer.h"

#include "tests/core/object/vx_extension_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

using namespace vx_test;

namespace {

class PacketPeerExtensionTest : public ::testing::Test {
protected:
	ExtensionScope scope;
	ErrorCapture quiet; // The reports the tests provoke stay off the output.
	Ref<PacketPeerExtension> peer;

	void SetUp() override {
		rearm_reports<PacketPeerExtension>();
		peer.instantiate();
	}
};

TEST_F(PacketPeerExtensionTest, NothingImplementedAnswersZeroWithOneReportEach) {
	Ref<PacketPeerExtension> other;
	other.instantiate();
	ErrorCapture capture;
	for (int i = 0; i < 2; i++) {
		EXPECT_EQ(peer->get_available_packet_count(), 0);
		EXPECT_EQ(other->get_max_packet_size(), 0);
	}
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports()[0].function, "PacketPeerExtension::_vxvirtual__get_available_packet_count_call");
	EXPECT_EQ(capture.reports()[1].error, "Required virtual method PacketPeerExtension::_get_max_packet_size must be overridden before calling.");
	EXPECT_EQ(capture.reports()[1].file, "core/io/packet_peer.h");
}

TEST_F(PacketPeerExtensionTest, ScriptAnswersBecome32BitIntegers) {
	struct Case {
		Variant answer;
		int32_t expected;
	};
	const Case cases[] = { { 1500.9, 1500 }, { "64", 64 }, { Array(), 0 }, { true, 1 }, { -3, -3 } };
	for (const Case &c : cases) {
		peer->set_script(answering_script({ { "_get_max_packet_size", c.answer } }));
		EXPECT_EQ(peer->get_max_packet_size(), c.expected);
	}
}

TEST_F(PacketPeerExtensionTest, PacketsMoveThroughTheImplementation) {
	static const uint8_t packet[2] = { 7, 8 };
	FakeExtension extension;
	extension.overrides["_get_packet"] = [](void *, const void *const *p_args, void *r_ret) {
		*arg<const uint8_t **>(p_args, 0) = packet;
		*arg<int32_t *>(p_args, 1) = 2;
		*static_cast<int64_t *>(r_ret) = OK;
	};
	scope.attach(peer.ptr(), &extension);
	const uint8_t *buffer = nullptr;
	int32_t size = 0;
	EXPECT_EQ(peer->get_packet(&buffer, size), OK);
	EXPECT_EQ(buffer, packet);
	EXPECT_EQ(size, 2);
	// Nothing implements _put_packet: a failure, not a success.
	EXPECT_EQ(peer->put_packet(packet, 2), ERR_UNAVAILABLE);
}

} // namespace
