// Stream peers supplied from outside: the count of available bytes as the implementation
// answers it, the data primitives, and the counts kept within the caller's buffer.

#include "core/io/stream_peer.h"

#include "tests/core/object/vx_extension_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

using namespace vx_test;

namespace {

class StreamPeerExtensionTest : public ::testing::Test {
protected:
	ExtensionScope scope;
	ErrorCapture quiet; // The reports the tests provoke stay off the output.
	Ref<StreamPeerExtension> peer;

	void SetUp() override {
		// Each report is made once per primitive, so it is armed again here to keep the counts
		// independent of which tests ran before.
		rearm_reports<StreamPeerExtension>();
		peer.instantiate();
	}
};

// Two peers and two rounds make four calls for the byte count and two for the data, yet only two
// reports are expected: one per primitive, not one per object or call.
TEST_F(StreamPeerExtensionTest, NothingImplementedFailsWithOneReportPerPrimitive) {
	Ref<StreamPeerExtension> other;
	other.instantiate();
	ErrorCapture capture;
	uint8_t buffer[4] = {};
	// Starts at a nonzero value so that the reset to 0 on failure can be seen.
	int32_t received = 7;
	for (int i = 0; i < 2; i++) {
		EXPECT_EQ(peer->get_available_bytes(), 0);
		EXPECT_EQ(other->get_available_bytes(), 0);
		EXPECT_EQ(peer->get_partial_data(buffer, 4, received), ERR_UNAVAILABLE);
		EXPECT_EQ(received, 0);
	}
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports()[0].function, "StreamPeerExtension::_vxvirtual__get_available_bytes_call");
	EXPECT_EQ(capture.reports()[0].file, "core/io/stream_peer.h");
	EXPECT_EQ(capture.reports()[0].error, "Required virtual method StreamPeerExtension::_get_available_bytes must be overridden before calling.");
}

TEST_F(StreamPeerExtensionTest, AvailableBytesAreTheLow32BitsUnchecked) {
	// Being static, the answer can be read by a lambda without captures and changed between calls.
	static int64_t answer = 0;
	FakeExtension extension;
	extension.overrides["_get_available_bytes"] = [](void *, const void *const *, void *r_ret) { *static_cast<int64_t *>(r_ret) = answer; };
	scope.attach(peer.ptr(), &extension);
	// 2^32 + 10 keeps only its low 32 bits and arrives as 10; -1 has all bits set and stays -1.
	answer = (int64_t(1) << 32) + 10;
	EXPECT_EQ(peer->get_available_bytes(), 10);
	answer = -1;
	EXPECT_EQ(peer->get_available_bytes(), -1);
}

TEST_F(StreamPeerExtensionTest, DataMovesThroughTheImplementationWithinTheBuffer) {
	FakeExtension extension;
	extension.overrides["_get_partial_data"] = [](void *, const void *const *p_args, void *r_ret) {
		uint8_t *buffer = arg<uint8_t *>(p_args, 0);
		buffer[0] = 42;
		*arg<int32_t *>(p_args, 2) = 100; // More than the buffer holds.
		*static_cast<int64_t *>(r_ret) = OK;
	};
	extension.overrides["_put_data"] = [](void *, const void *const *p_args, void *r_ret) {
		EXPECT_EQ(arg<const uint8_t *>(p_args, 0)[1], 2);
		EXPECT_EQ(arg<int64_t>(p_args, 1), 3);
		*static_cast<int64_t *>(r_ret) = ERR_BUSY;
	};
	scope.attach(peer.ptr(), &extension);
	uint8_t buffer[4] = {};
	int32_t received = 0;
	EXPECT_EQ(peer->get_partial_data(buffer, 4, received), OK);
	EXPECT_EQ(buffer[0], 42);
	// The implementation claimed 100 bytes, but the count is cut to the 4 that were asked for.
	EXPECT_EQ(received, 4);
	const uint8_t data[3] = { 1, 2, 3 };
	// The implementation's own error code reaches the caller unchanged.
	EXPECT_EQ(peer->put_data(data, 3), ERR_BUSY);
}

} // namespace
