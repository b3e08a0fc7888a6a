#pragma once
// StreamPeer: the base of byte streams that scripts read and write piecewise (network
// connections, coders). A peer implements five primitives: all-or-nothing and partial puts
// and gets, and the count of bytes ready to read.
//
// So far only the primitives and the byte-order flag are here; the typed helpers built on
// them (integers, floats, strings, values) join when the networking layer needs them.
//
// StreamPeerExtension is the peer whose transport a script attached to it, or a native
// extension, supplies: each primitive calls the virtual named like it with a leading
// underscore (vxvirtual.h). Counts an implementation reports are kept within the caller's
// buffer, and a primitive that nothing implements fails with ERR_UNAVAILABLE.
//
// Threads: a peer is used by one thread at a time unless its class says otherwise.

#include "core/object/ref_counted.h"
#include "core/object/vxvirtual.h"
#include "core/os/error_list.h"

#include <cstdint>

class StreamPeer : public RefCounted {
	VXCLASS(StreamPeer, RefCounted);

protected:
	// The byte order of the typed helpers: big-endian while set.
	bool big_endian = false;

public:
	// Puts all p_bytes bytes or fails.
	virtual Error put_data(const uint8_t *p_data, int32_t p_bytes) = 0;
	// Puts what it can; r_sent says how much.
	virtual Error put_partial_data(const uint8_t *p_data, int32_t p_bytes, int32_t &r_sent) = 0;
	// Gets exactly p_bytes bytes or fails.
	virtual Error get_data(uint8_t *p_buffer, int32_t p_bytes) = 0;
	// Gets what is there, up to p_bytes; r_received says how much.
	virtual Error get_partial_data(uint8_t *p_buffer, int32_t p_bytes, int32_t &r_received) = 0;
	virtual int32_t get_available_bytes() const = 0;

	void set_big_endian(bool p_big_endian) { big_endian = p_big_endian; }
	bool is_big_endian_enabled() const { return big_endian; }
};

class StreamPeerExtension : public StreamPeer {
	VXCLASS(StreamPeerExtension, StreamPeer);

public:
	enum Virtual {
		VX_put_data,
		VX_put_partial_data,
		VX_get_data,
		VX_get_partial_data,
		VX_get_available_bytes,
		VIRTUAL_COUNT,
	};
	static VXVirtualDecl virtual_decls[VIRTUAL_COUNT];

private:
	mutable VXVirtualCache vx_caches[VIRTUAL_COUNT];

public:
	VXVirtualCache &get_virtual_cache(Virtual p_virtual) const { return vx_caches[p_virtual]; }

	Error put_data(const uint8_t *p_data, int32_t p_bytes) override;
	Error put_partial_data(const uint8_t *p_data, int32_t p_bytes, int32_t &r_sent) override;
	Error get_data(uint8_t *p_buffer, int32_t p_bytes) override;
	Error get_partial_data(uint8_t *p_buffer, int32_t p_bytes, int32_t &r_received) override;
	// What the implementation answers, unchecked (a negative count reaches the caller).
	int32_t get_available_bytes() const override;

	StreamPeerExtension();
};
