#pragma once
// An in-memory remote file server for the remote file-system client's tests and fuzz target:
// it answers with a scripted byte stream and records what the client sent. A read that asks
// for more than the script still holds closes the connection, as a server hanging up would.
//
// The client makes its connections through a plain function pointer, so the script in use
// is reached through a static pointer: one fake server at a time, on one thread.

#include "core/io/remote_filesystem_client.h"
#include "core/os/memory.h"

#include <cstring>
#include <string>
#include <vector>

struct FakeServerScript {
	bool resolves = true;
	Error connect_error = OK;
	bool refuses = false; // The connection attempt ends in an error status.
	std::vector<uint8_t> response;
	// Filled by the client's connection.
	std::vector<uint8_t> sent;
	int32_t connections = 0;
	std::string host;
	int32_t port = 0;

	void put_32(uint32_t p_value) {
		for (int32_t i = 0; i < 4; i++) {
			response.push_back(uint8_t(p_value >> (8 * i)));
		}
	}
	void put_64(uint64_t p_value) {
		for (int32_t i = 0; i < 8; i++) {
			response.push_back(uint8_t(p_value >> (8 * i)));
		}
	}
	void put_bytes(const std::string &p_bytes) { response.insert(response.end(), p_bytes.begin(), p_bytes.end()); }
	void put_path(const std::string &p_path) {
		put_32(uint32_t(p_path.size()));
		put_bytes(p_path);
	}
	void put_content(const std::string &p_bytes) {
		put_64(p_bytes.size());
		put_bytes(p_bytes);
	}

	static FakeServerScript *&current() {
		static FakeServerScript *script = nullptr;
		return script;
	}
};

class FakeRemoteFilesystemConnection : public RemoteFilesystemConnection {
	FakeServerScript *script;
	size_t read_pos = 0;
	Status status = STATUS_NONE;

public:
	explicit FakeRemoteFilesystemConnection(FakeServerScript *p_script) :
		script(p_script) { script->connections++; }

	static RemoteFilesystemConnection *create() { return memnew(FakeRemoteFilesystemConnection(FakeServerScript::current())); }

	bool resolve_host(const String &p_host, String &r_address) override {
		r_address = p_host;
		return script->resolves;
	}
	Error connect_to_host(const String &p_address, int32_t p_port) override {
		script->host = p_address.utf8().get_data();
		script->port = p_port;
		if (script->connect_error == OK) {
			status = STATUS_CONNECTING;
		}
		return script->connect_error;
	}
	Error poll() override {
		if (status == STATUS_CONNECTING) {
			status = script->refuses ? STATUS_ERROR : STATUS_CONNECTED;
		}
		return OK;
	}
	Status get_status() const override { return status; }
	Error put_data(const uint8_t *p_data, int32_t p_bytes) override {
		if (status != STATUS_CONNECTED || p_bytes < 0) {
			return ERR_CONNECTION_ERROR;
		}
		script->sent.insert(script->sent.end(), p_data, p_data + p_bytes);
		return OK;
	}
	Error get_data(uint8_t *p_buffer, int32_t p_bytes) override {
		if (status != STATUS_CONNECTED || p_bytes < 0 || size_t(p_bytes) > script->response.size() - read_pos) {
			status = STATUS_NONE;
			return ERR_CONNECTION_ERROR;
		}
		if (p_bytes > 0) {
			memcpy(p_buffer, script->response.data() + read_pos, size_t(p_bytes));
		}
		read_pos += size_t(p_bytes);
		return OK;
	}
};

// Points the client's connections at p_script for its lifetime.
struct FakeServer {
	FakeServerScript script;
	FakeServer() { FakeServerScript::current() = &script; }
	~FakeServer() { FakeServerScript::current() = nullptr; }
	FakeServer(const FakeServer &) = delete;
	FakeServer &operator=(const FakeServer &) = delete;
};
