#pragma once
// RemoteFilesystemClient: mirrors a project's files from a remote file server into a local
// cache folder, so that the engine can run a project that lives on another machine.
//
// One synchronization is one TCP exchange: the client names the files it holds (with the
// server's stamps it was given for them), the server answers with the files that changed or
// went away, the client writes and deletes accordingly and records the new state in a cache
// list beside the files. The wire format is fixed by the servers that speak it: see
// remote_filesystem_client.cpp.
//
// Nothing the server sends is trusted: entry counts cost nothing until entries arrive, file
// contents are buffered as their bytes arrive (a claimed size is never allocated up front),
// and received paths that are empty, absolute or climb out with ".." end the exchange before
// anything is written. The password goes to the server and nowhere else: it is never
// printed or logged.
//
// Threads: one synchronization at a time, on the calling thread, which it blocks.

#include "core/io/remote_filesystem_connection.h"
#include "core/templates/hash_set.h"
#include "core/templates/vector.h"

class RemoteFilesystemClient {
public:
	// The port used when the command line names a host without one.
	static constexpr int32_t DEFAULT_PORT = 6010;

	// One mirrored file.
	struct FileCache {
		String path;					   // Relative to the project root, as the server names it.
		uint64_t server_modified_time = 0; // The server's stamp, sent back unchanged; 0 from the server: removed.
		uint64_t modified_time = 0;		   // The local file's modification time right after it was written.
	};

private:
	String cache_folder;			 // Absolute; set only while a synchronization runs.
	HashSet<String> created_folders; // Folders made during the current synchronization.
	// Where connections come from; null: the one the networking layer registered.
	RemoteFilesystemConnection::CreateFunc connection_factory = nullptr;

	// Reads one file's contents into r_bytes; false (reported) when it cannot.
	bool _receive_contents(RemoteFilesystemConnection *p_connection, const String &p_path, Vector<uint8_t> &r_bytes);

protected:
	virtual bool _has_cache_folder() const { return !cache_folder.is_empty(); }
	// The cache list, without the entries whose local file went away or changed since.
	virtual Vector<FileCache> _read_cache_file();
	virtual Error _store_file(const String &p_path, const Vector<uint8_t> &p_bytes, uint64_t &r_modified_time);
	virtual Error _delete_file(const String &p_path);
	virtual Error _store_cache_file(const Vector<FileCache> &p_cache);
	virtual Error _synchronize_with_server(const String &p_host, int32_t p_port, const String &p_password, String &r_cache_folder);
	virtual void _get_files_folder(String &r_folder) const;

public:
	// Whether a path the server names stays inside the files folder: not empty, not
	// absolute, no ".." segment.
	static bool is_safe_relative_path(const String &p_path);

	// Synchronizes the cache folder r_cache_folder with the server; on success r_cache_folder
	// becomes the folder that now holds the project's files.
	Error synchronize_with_server(const String &p_host, int32_t p_port, const String &p_password, String &r_cache_folder);

	// Tests and embedders may supply connections of their own.
	void set_connection_factory(RemoteFilesystemConnection::CreateFunc p_factory) { connection_factory = p_factory; }

	virtual ~RemoteFilesystemClient() {}
};

// The start-up's entry: when p_args carries "--remote-fs" (host, or host:port, default port
// 6010) it synchronizes r_project_path (the cache folder, "." at start-up) with that server,
// with the password of "--remote-fs-password", and on success sets r_project_path to the
// mirrored files folder. Without the option it does nothing and answers OK. On failure it
// prints "Could not connect to remotefs: <host>:<port>." and answers the error, after which
// the start-up stops.
Error remote_filesystem_start(const Vector<String> &p_args, RemoteFilesystemClient &p_client, String &r_project_path);
