#pragma once
// PacketPeer: the base of transports that move whole packets (datagram sockets, peers
// framed over a stream). This holds only the four primitives that every packet peer
// implements: the count of waiting packets, getting and putting one packet, and the largest
// packet size. The variant helpers and the encoding settings join when the networking layer
// needs them.
//
// PacketPeerExtension is the peer whose transport a script attached to it, or a native
// extension, supplies: each primitive calls the virtual named like it with a leading
// underscore (vxvirtual.h); a primitive that nothing implements fails with ERR_UNAVAILABLE
// or answers 0.
//
// Threads: a peer is used by one thread at a time unless its class says otherwise.

#include "core/object/ref_counted.h"
#include "core/object/vxvirtual.h"
#include "core/os/error_list.h"

#include <cstdint>

class PacketPeer : public RefCounted {
	VXCLASS(PacketPeer, RefCounted);

public:
	virtual int32_t get_available_packet_count() const = 0;
	// The next packet: *r_buffer stays valid until the next call on the peer.
	virtual Error get_packet(const uint8_t **r_buffer, int32_t &r_buffer_size) = 0;
	virtual Error put_packet(const uint8_t *p_buffer, int32_t p_buffer_size) = 0;
	virtual int32_t get_max_packet_size() const = 0;
};

class PacketPeerExtension : public PacketPeer {
	VXCLASS(PacketPeerExtension, PacketPeer);

public:
	enum Virtual {
		VX_get_packet,
		VX_put_packet,
		VX_get_available_packet_count,
		VX_get_max_packet_size,
		VIRTUAL_COUNT,
	};
	static VXVirtualDecl virtual_decls[VIRTUAL_COUNT];

private:
	mutable VXVirtualCache vx_caches[VIRTUAL_COUNT];

public:
	VXVirtualCache &get_virtual_cache(Virtual p_virtual) const { return vx_caches[p_virtual]; }

	// What the implementation answers, unchecked (a negative count reaches the caller).
	int32_t get_available_packet_count() const override;
	Error get_packet(const uint8_t **r_buffer, int32_t &r_buffer_size) override;
	Error put_packet(const uint8_t *p_buffer, int32_t p_buffer_size) override;
	int32_t get_max_packet_size() const override;

	PacketPeerExtension();
};
