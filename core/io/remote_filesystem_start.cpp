// The start-up's road into the remote file-system client: it runs only when the command
// line asks for it with "--remote-fs", so a game started without the option never opens a
// connection. The password comes from "--remote-fs-password" and goes to the client only.

#include "core/io/remote_filesystem_client.h"

#include "core/string/print_string.h"
#include "core/variant/vformat.h"

namespace {

// The value after p_option, or false when the option is absent or has no value.
bool rfs_option_value(const Vector<String> &p_args, const char *p_option, String &r_value) {
	for (int64_t i = 0; i + 1 < p_args.size(); i++) {
		if (p_args[i] == p_option) {
			r_value = p_args[i + 1];
			return true;
		}
	}
	return false;
}

} // namespace

Error remote_filesystem_start(const Vector<String> &p_args, RemoteFilesystemClient &p_client, String &r_project_path) {
	String server;
	if (!rfs_option_value(p_args, "--remote-fs", server)) {
		return OK;
	}
	String password;
	rfs_option_value(p_args, "--remote-fs-password", password);

	String host = server;
	int32_t port = RemoteFilesystemClient::DEFAULT_PORT;
	const int64_t colon = server.find(":");
	if (colon >= 0) {
		host = server.substr(0, colon);
		port = int32_t(server.substr(colon + 1).to_int());
	}

	const Error err = p_client.synchronize_with_server(host, port, password, r_project_path);
	if (err != OK) {
		print_error(vformat("Could not connect to remotefs: %s:%d.", host, port));
	}
	return err;
}
