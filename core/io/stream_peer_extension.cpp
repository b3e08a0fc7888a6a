// StreamPeerExtension: the stream primitives forwarded to a script or native extension.
// Counts that the implementation reports are kept within the caller's buffer, since callers
// advance through their buffers by them.

#include "core/io/stream_peer.h"

#include "core/object/vxvirtual_call.h"

// Forwards each stream primitive to the implementation attached to the object, through one shared
// call helper. The helper picks the declaration and the per-object cache by the same Virtual
// value, and the primitives turn a call that found no implementation into an error. The partial
// primitives also bound the reported count before handing it to the caller.
#define STREAM_PEER_HEADER "core/io/stream_peer.h"
#define STREAM_PEER_REQUIRED (METHOD_FLAG_VIRTUAL | METHOD_FLAG_VIRTUAL_REQUIRED)

// Indexed by the Virtual enum, so the rows must stay in the enum's order; a swapped pair would
// send one primitive to the other's implementation.
VXVirtualDecl StreamPeerExtension::virtual_decls[VIRTUAL_COUNT] = {
	{ "_put_data", STREAM_PEER_REQUIRED, "StreamPeerExtension", STREAM_PEER_HEADER },
	{ "_put_partial_data", STREAM_PEER_REQUIRED, "StreamPeerExtension", STREAM_PEER_HEADER },
	{ "_get_data", STREAM_PEER_REQUIRED, "StreamPeerExtension", STREAM_PEER_HEADER },
	{ "_get_partial_data", STREAM_PEER_REQUIRED, "StreamPeerExtension", STREAM_PEER_HEADER },
	{ "_get_available_bytes", STREAM_PEER_REQUIRED | METHOD_FLAG_CONST, "StreamPeerExtension", STREAM_PEER_HEADER },
};

// Each cache gets the name from the declaration at the same index, before any primitive can use
// it.
StreamPeerExtension::StreamPeerExtension() {
	for (int32_t i = 0; i < VIRTUAL_COUNT; i++) {
		vx_caches[i].name = StringName(virtual_decls[i].name);
	}
}

namespace {

template <typename R, typename... A>
bool stream_peer_call(const StreamPeerExtension *p_self, StreamPeerExtension::Virtual p_virtual, R &r_ret, const A &...p_args) {
	return vx_call(p_self, StreamPeerExtension::virtual_decls[p_virtual], p_self->get_virtual_cache(p_virtual), r_ret, p_args...);
}

// A byte count from the implementation, kept within 0 and the size of the caller's buffer.
int32_t stream_peer_bounded(int32_t p_count, int32_t p_bytes) {
	// With a buffer of 256 bytes, a reported 300 becomes 256 and a reported -5 becomes 0.
	return p_count < 0 ? 0 : (p_count > p_bytes ? p_bytes : p_count);
}

} // namespace

Error StreamPeerExtension::put_data(const uint8_t *p_data, int32_t p_bytes) {
	Error err = OK;
	int32_t sent = 0;
	if (!stream_peer_call(this, VX_put_data, err, p_data, p_bytes, &sent)) {
		return ERR_UNAVAILABLE;
	}
	return err;
}

Error StreamPeerExtension::put_partial_data(const uint8_t *p_data, int32_t p_bytes, int32_t &r_sent) {
	Error err = OK;
	int32_t sent = 0;
	// Cleared before the call, so the caller sees 0 when nothing implements the virtual.
	r_sent = 0;
	if (!stream_peer_call(this, VX_put_partial_data, err, p_data, p_bytes, &sent)) {
		return ERR_UNAVAILABLE;
	}
	r_sent = stream_peer_bounded(sent, p_bytes);
	return err;
}

Error StreamPeerExtension::get_data(uint8_t *p_buffer, int32_t p_bytes) {
	Error err = OK;
	int32_t received = 0;
	if (!stream_peer_call(this, VX_get_data, err, p_buffer, p_bytes, &received)) {
		return ERR_UNAVAILABLE;
	}
	return err;
}

Error StreamPeerExtension::get_partial_data(uint8_t *p_buffer, int32_t p_bytes, int32_t &r_received) {
	Error err = OK;
	int32_t received = 0;
	r_received = 0;
	if (!stream_peer_call(this, VX_get_partial_data, err, p_buffer, p_bytes, &received)) {
		return ERR_UNAVAILABLE;
	}
	// The count is passed on even when err is an error, so a caller can learn of bytes that
	// arrived before the failure.
	r_received = stream_peer_bounded(received, p_bytes);
	return err;
}

int32_t StreamPeerExtension::get_available_bytes() const {
	// This primitive has no Error to return, so the outcome of the call is dropped and ret starts
	// at 0, meaning nothing to read.
	int32_t ret = 0;
	stream_peer_call(this, VX_get_available_bytes, ret);
	return ret;
}
