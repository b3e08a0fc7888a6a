// PacketPeerExtension: the packet primitives forwarded to a script or native extension.

#include "core/io/packet_peer.h"

#include "core/object/vxvirtual_call.h"

// Forwards the packet primitives to an attached implementation through vx_call and picks the
// answer when there is none. One Virtual value selects both the shared declaration in
// virtual_decls and this object's cache in vx_caches. The constructor names the caches, so they
// are ready before the first call.
#define PACKET_PEER_HEADER "core/io/packet_peer.h"
#define PACKET_PEER_REQUIRED (METHOD_FLAG_VIRTUAL | METHOD_FLAG_VIRTUAL_REQUIRED)

// Rows must keep the order of the Virtual enum, which indexes this table.
VXVirtualDecl PacketPeerExtension::virtual_decls[VIRTUAL_COUNT] = {
	{ "_get_packet", PACKET_PEER_REQUIRED, "PacketPeerExtension", PACKET_PEER_HEADER },
	{ "_put_packet", PACKET_PEER_REQUIRED, "PacketPeerExtension", PACKET_PEER_HEADER },
	{ "_get_available_packet_count", PACKET_PEER_REQUIRED | METHOD_FLAG_CONST, "PacketPeerExtension", PACKET_PEER_HEADER },
	{ "_get_max_packet_size", PACKET_PEER_REQUIRED | METHOD_FLAG_CONST, "PacketPeerExtension", PACKET_PEER_HEADER },
};

PacketPeerExtension::PacketPeerExtension() {
	for (int32_t i = 0; i < VIRTUAL_COUNT; i++) {
		vx_caches[i].name = StringName(virtual_decls[i].name);
	}
}

namespace {

// False means that nothing implements the virtual.
template <typename R, typename... A>
bool packet_peer_call(const PacketPeerExtension *p_self, PacketPeerExtension::Virtual p_virtual, R &r_ret, const A &...p_args) {
	return vx_call(p_self, PacketPeerExtension::virtual_decls[p_virtual], p_self->get_virtual_cache(p_virtual), r_ret, p_args...);
}

} // namespace

int32_t PacketPeerExtension::get_available_packet_count() const {
	// This stays the answer when the call finds no implementation.
	int32_t ret = 0;
	packet_peer_call(this, VX_get_available_packet_count, ret);
	return ret;
}

Error PacketPeerExtension::get_packet(const uint8_t **r_buffer, int32_t &r_buffer_size) {
	Error err = OK;
	const uint8_t *buffer = nullptr;
	int32_t size = 0;
	// The implementation fills buffer and size through their addresses; without one, both outputs
	// are cleared.
	if (!packet_peer_call(this, VX_get_packet, err, &buffer, &size)) {
		*r_buffer = nullptr;
		r_buffer_size = 0;
		return ERR_UNAVAILABLE;
	}
	// A size without a buffer, or a negative one, would send the caller reading nowhere.
	*r_buffer = buffer;
	// A size of 12 with a null buffer becomes 0, while err is passed on unchanged.
	r_buffer_size = (buffer == nullptr || size < 0) ? 0 : size;
	return err;
}

Error PacketPeerExtension::put_packet(const uint8_t *p_buffer, int32_t p_buffer_size) {
	Error err = OK;
	if (!packet_peer_call(this, VX_put_packet, err, p_buffer, p_buffer_size)) {
		return ERR_UNAVAILABLE;
	}
	return err;
}

int32_t PacketPeerExtension::get_max_packet_size() const {
	int32_t ret = 0;
	packet_peer_call(this, VX_get_max_packet_size, ret);
	return ret;
}
