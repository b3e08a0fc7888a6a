#pragma once
// RemoteFilesystemConnection: the least of a TCP connection that the remote file-system
// client needs, behind an interface, so that the client and its protocol do not wait for the
// networking layer and can be driven by an in-memory peer.
//
// The networking layer registers the real connection (a TCP stream peer with host-name
// resolution) through set_create_func at start-up; until it does, create answers null and
// the client reports that it cannot connect.
//
// Threads: a connection is used by the one thread that created it. The creation slot is
// set at start-up, before any client runs.

#include "core/os/error_list.h"
#include "core/string/ustring.h"

#include <cstdint>

class RemoteFilesystemConnection {
public:
	enum Status : int32_t {
		STATUS_NONE,
		STATUS_CONNECTING,
		STATUS_CONNECTED,
		STATUS_ERROR,
	};

	using CreateFunc = RemoteFilesystemConnection *(*)();

private:
	static CreateFunc create_func;

public:
	// The slot the networking layer fills; null leaves the client without connections.
	static void set_create_func(CreateFunc p_func) { create_func = p_func; }
	// A new connection from the registered creator (free it with memdelete), or null.
	static RemoteFilesystemConnection *create() { return create_func != nullptr ? create_func() : nullptr; }

	// The address to connect to: p_host itself when it is an IP address, else what it
	// resolves to. False when it resolves to nothing.
	virtual bool resolve_host(const String &p_host, String &r_address) = 0;
	virtual Error connect_to_host(const String &p_address, int32_t p_port) = 0;
	// Advances a connection in progress and notices one that the peer closed.
	virtual Error poll() = 0;
	virtual Status get_status() const = 0;
	// Sends all p_bytes bytes or fails.
	virtual Error put_data(const uint8_t *p_data, int32_t p_bytes) = 0;
	// Waits for exactly p_bytes bytes; fails when the connection ends first.
	virtual Error get_data(uint8_t *p_buffer, int32_t p_bytes) = 0;

	virtual ~RemoteFilesystemConnection() {}
};
