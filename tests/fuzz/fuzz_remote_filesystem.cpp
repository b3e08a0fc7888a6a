// Fuzz target for the remote file-system client's reading of a server's answer: the input
// (after one option byte) is what an in-memory server sends back, and a client whose disk
// operations are replaced by checks runs one synchronization against it.
//
// The option byte's low two bits are how many files the client says it holds; bit 2 makes
// every store fail. Beyond never crashing or leaking, the client is held to: no path it
// writes, deletes or lists is empty, absolute or climbing, and it never hands on more file
// bytes than the server sent.

#include "tests/fuzz/fuzz_support.h"

#include "core/os/os.h"
#include "tests/core/io/fake_remote_filesystem_connection.h"
#include "tests/test_host/dir_access_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

namespace {

class FuzzRemoteFilesystemClient : public RemoteFilesystemClient {
public:
	int32_t held = 0;
	bool stores_fail = false;
	uint64_t stored_bytes = 0;
	uint64_t sent_bytes = 0;

protected:
	Vector<FileCache> _read_cache_file() override {
		Vector<FileCache> cache;
		for (int32_t i = 0; i < held; i++) {
			FileCache entry;
			entry.path = "held/" + String::num_int64(i) + ".txt";
			entry.server_modified_time = uint64_t(i + 1);
			cache.push_back(entry);
		}
		return cache;
	}
	Error _store_file(const String &p_path, const Vector<uint8_t> &p_bytes, uint64_t &r_modified_time) override {
		FUZZ_CHECK(is_safe_relative_path(p_path));
		stored_bytes += uint64_t(p_bytes.size());
		FUZZ_CHECK(stored_bytes <= sent_bytes);
		r_modified_time = 1;
		return stores_fail ? ERR_FILE_CANT_OPEN : OK;
	}
	Error _delete_file(const String &p_path) override {
		FUZZ_CHECK(is_safe_relative_path(p_path));
		return OK;
	}
	Error _store_cache_file(const Vector<FileCache> &p_cache) override {
		for (const FileCache &entry : p_cache) {
			FUZZ_CHECK(is_safe_relative_path(entry.path));
		}
		return OK;
	}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	static bool started = false;
	if (!started) {
		register_test_host_dir_access();
		started = true;
	}
	FuzzInput input(p_data, p_size);
	const uint8_t options = input.take_byte();

	FakeServer server;
	server.script.response.assign(input.rest(), input.rest() + input.rest_size());
	FuzzRemoteFilesystemClient client;
	client.held = options & 3;
	client.stores_fail = (options & 4) != 0;
	client.sent_bytes = input.rest_size();
	client.set_connection_factory(&FakeRemoteFilesystemConnection::create);
	String folder = OS::get_singleton()->get_temp_dir();
	client.synchronize_with_server("fuzz", 6010, "pw", folder);
	return 0;
}
