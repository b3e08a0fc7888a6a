// Tests of the remote file-system client against an in-memory server: what it sends (header,
// password bytes, tags, the compressed list of held files), how it mirrors the answer on
// disk (written, removed and untouched files, the cache list and its checks on the next
// run), what a hostile or failing server gets (refused paths, disconnects, sizes it cannot
// hold), that the password reaches no output, and that start-up runs it only on request.

#include "core/io/remote_filesystem_client.h"

#include "core/io/compression.h"
#include "core/io/file_access.h"
#include "core/os/os.h"
#include "tests/core/io/dir_access_test_helpers.h"
#include "tests/core/io/fake_remote_filesystem_connection.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/print_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

// What the client sent, taken apart.
struct ClientRequest {
	// The first four bytes, taken as they are, with no length or terminator in front of them.
	std::string magic;
	uint32_t version = 0;
	std::vector<uint8_t> password;
	std::vector<std::string> tags;
	uint32_t list_size = 0;
	std::string list;	   // Decompressed.
	// Set when parse_request stops short of the end, so a client that sends extra data fails a
	// test instead of passing unnoticed.
	bool trailing = false; // Bytes after the list.
};

// Reads four bytes, lowest first, and moves r_at past them: 0x41 0x01 0x00 0x00 gives 0x141. The
// at() call throws on a short buffer, so a cut-off number ends the test instead of reading past
// the end.
uint32_t rfs_test_32(const std::vector<uint8_t> &p_bytes, size_t &r_at) {
	uint32_t value = 0;
	for (size_t i = 0; i < 4; i++) {
		value |= uint32_t(p_bytes.at(r_at + i)) << (8 * i);
	}
	r_at += 4;
	return value;
}

// Walks the request in the order it was sent: magic, version, 32 password bytes, tag count, tags
// with their lengths, then the list. The magic, password and tags are taken through bare
// iterators, so the input must hold a whole request; the tests call this after a run that returned
// OK.
ClientRequest parse_request(const std::vector<uint8_t> &p_sent) {
	ClientRequest request;
	size_t at = 0;
	request.magic.assign(p_sent.begin(), p_sent.begin() + 4);
	at = 4;
	request.version = rfs_test_32(p_sent, at);
	request.password.assign(p_sent.begin() + at, p_sent.begin() + at + 32);
	at += 32;
	const uint32_t tags = rfs_test_32(p_sent, at);
	for (uint32_t i = 0; i < tags; i++) {
		const uint32_t length = rfs_test_32(p_sent, at);
		request.tags.emplace_back(p_sent.begin() + at, p_sent.begin() + at + length);
		at += length;
	}
	request.list_size = rfs_test_32(p_sent, at);
	// An empty list is just its zero size. No compressed size follows it, so reading one here
	// would run past the end of the request.
	if (request.list_size > 0) {
		const uint32_t compressed = rfs_test_32(p_sent, at);
		// The buffer gets its full size first because decompress writes into it in place. The
		// announced size must match what comes out exactly, hence the comparison with the returned
		// count.
		std::string plain(request.list_size, '\0');
		EXPECT_EQ(Compression::decompress(reinterpret_cast<uint8_t *>(plain.data()), int32_t(plain.size()), p_sent.data() + at, int32_t(compressed), Compression::MODE_ZSTD), int32_t(plain.size()));
		request.list = plain;
		at += compressed;
	}
	request.trailing = at != p_sent.size();
	return request;
}

// A cache folder and a client that reaches the fake server.
struct Mirror {
	ScratchFolder folder;
	RemoteFilesystemClient client;

	// Set before any run, so that the client opens its connection to the fake server and not to a
	// real one.
	Mirror() { client.set_connection_factory(&FakeRemoteFilesystemConnection::create); }

	// The path goes in as the scratch folder and is replaced by the folder of mirrored files on
	// success. That replacement is checked here, so the tests need not repeat it; after a failure
	// the path is not looked at.
	Error sync(const String &p_password = "pw") {
		String path = folder.path();
		const Error err = client.synchronize_with_server("server", 7000, p_password, path);
		if (err == OK) {
			EXPECT_EQ(path, folder.at("remote_filesystem_files"));
		}
		return err;
	}
	// Takes a path as the server names it. With an empty path it gives the mirrored folder itself,
	// which tests use to create that folder before a first run.
	String file(const String &p_path) const { return folder.at("remote_filesystem_files").path_join(p_path); }
	// The cache list lies beside the mirrored folder, not inside it.
	std::string cache() const { return read_test_file(folder.at("remote_filesystem.cache")); }
};

// The cache list line of a file as written now.
std::string cache_line(const Mirror &p_mirror, const char *p_path, int64_t p_stamp) {
	// Gives path, server stamp and local time, such as "a.txt::9::1700000000". The time is read
	// from the disk at the call, so call this after the run that wrote the file, not before.
	return std::string(p_path) + "::" + std::to_string(p_stamp) + "::" + std::to_string(FileAccess::get_modified_time(p_mirror.file(p_path))) + "\n";
}

// Moving the time by two hours makes the change visible at once, without waiting for the clock or
// depending on how finely the file system records times.
void set_file_time_back(const String &p_path) {
	const auto path = test_fs_path(p_path);
	std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - std::chrono::hours(2));
}

} // namespace

TEST(RemoteFilesystemClient, FirstRunSendsHeaderAndEmptyListThenMirrorsTheAnswer) {
	Mirror mirror;
	FakeServer server;
	// The answer starts with the number of entries, then gives a path and a stamp for each, and
	// after all entries the contents in the same order.
	server.script.put_32(2);
	server.script.put_path("project.vxproj");
	server.script.put_64(11);
	server.script.put_path("scenes/main.tscn");
	server.script.put_64(22);
	server.script.put_content("[project]");
	server.script.put_content("scene bytes");

	ASSERT_EQ(mirror.sync(), OK);
	EXPECT_EQ(server.script.host, "server");
	EXPECT_EQ(server.script.port, 7000);
	const ClientRequest request = parse_request(server.script.sent);
	EXPECT_EQ(request.magic, "VRFS");
	EXPECT_EQ(request.version, 1u);
	EXPECT_EQ(request.tags, (std::vector<std::string>{ "windows", "bptc", "s3tc" }));
	EXPECT_EQ(request.list_size, 0u);
	EXPECT_FALSE(request.trailing);

	EXPECT_EQ(read_test_file(mirror.file("project.vxproj")), "[project]");
	EXPECT_EQ(read_test_file(mirror.file("scenes/main.tscn")), "scene bytes");
	// The first line is the version of the list format. Both stamps come from the server's answer,
	// while the last field of a line is the time of the local file.
	EXPECT_EQ(mirror.cache(), "1\n" + cache_line(mirror, "project.vxproj", 11) + cache_line(mirror, "scenes/main.tscn", 22));
}

TEST(RemoteFilesystemClient, PasswordsAreSentAsThirtyTwoLowBytes) {
	const struct {
		String password;
		// Left empty for the over-long password, whose expected bytes the loop fills in. The empty
		// password therefore spells out its 32 zeros, so that it is not taken for that case.
		std::vector<uint8_t> expected;
	} cases[] = {
		{ "", std::vector<uint8_t>(32, 0) },
		{ "abc", { 'a', 'b', 'c' } },
		{ String("0123456789abcdef0123456789ABCDEFtail"), {} },
		{ String::chr(0x141) + "x", { 0x41, 'x' } },
	};
	for (const auto &c : cases) {
		Mirror mirror;
		FakeServer server;
		server.script.put_32(0);
		ASSERT_EQ(mirror.sync(c.password), OK);
		std::vector<uint8_t> expected = c.expected;
		// The long password has 36 characters, of which the first 32 are sent and the last four
		// dropped.
		if (expected.empty()) {
			const std::string first32 = "0123456789abcdef0123456789ABCDEF";
			expected.assign(first32.begin(), first32.end());
		}
		// Short passwords are filled up with zeros: "abc" becomes three letters and 29 zero bytes.
		// The character 0x141 keeps just its low byte, 0x41.
		expected.resize(32, 0);
		EXPECT_EQ(parse_request(server.script.sent).password, expected);
	}
}

TEST(RemoteFilesystemClient, LaterRunsOfferHeldFilesAndApplyChangesAndRemovals) {
	Mirror mirror;
	{
		// The first run has its own scope, so this server is gone before the second one is made
		// and the later request is recorded on its own. The mirror outlives both and carries the
		// files and the cache list across.
		FakeServer server;
		server.script.put_32(3);
		for (const char *path : { "keep.txt", "change.txt", "gone.txt" }) {
			server.script.put_path(path);
			server.script.put_64(5);
		}
		for (const char *content : { "keep", "old", "gone" }) {
			server.script.put_content(content);
		}
		ASSERT_EQ(mirror.sync(), OK);
	}
	FakeServer server;
	// The second answer names two of the three held files. The third, keep.txt, is left out, which
	// must mean "unchanged" and not "removed".
	server.script.put_32(2);
	server.script.put_path("change.txt");
	server.script.put_64(6);
	server.script.put_path("gone.txt");
	server.script.put_64(0); // Removed: no contents follow.
	server.script.put_content("new");
	ASSERT_EQ(mirror.sync(), OK);

	const ClientRequest request = parse_request(server.script.sent);
	// The offer holds the path and the server's stamp. The local time from the cache list stays
	// behind, as it serves to check the file on this side.
	EXPECT_EQ(request.list, "keep.txt::5\nchange.txt::5\ngone.txt::5\n");
	EXPECT_FALSE(request.trailing);
	EXPECT_EQ(read_test_file(mirror.file("change.txt")), "new");
	EXPECT_FALSE(test_path_exists(mirror.file("gone.txt")));
	EXPECT_EQ(read_test_file(mirror.file("keep.txt")), "keep");
	// The file just received comes first in the new list, then the one kept from the earlier run.
	// The removed file has no line, so it would not be offered again.
	EXPECT_EQ(mirror.cache(), "1\n" + cache_line(mirror, "change.txt", 6) + cache_line(mirror, "keep.txt", 5));
}

TEST(RemoteFilesystemClient, TheCacheListOffersOnlyWhatStillMatchesTheDisk) {
	const struct {
		const char *name;
		const char *cache; // {a} and {b} stand for the recorded times of a.txt and b.txt.
		// A wrong version drops the whole list. A path containing "::" splits into too many fields
		// and ends the reading there, so b.txt after it is not offered, while a missing file or a
		// climbing path costs just its own line.
		const char *expected_list;
	} cases[] = {
		{ "good", "1\na.txt::1::{a}\nb.txt::2::{b}\n", "a.txt::1\nb.txt::2\n" },
		{ "wrong version", "2\na.txt::1::{a}\n", "" },
		{ "path with ::", "1\na.txt::1::{a}\nx::y.txt::3::0\nb.txt::2::{b}\n", "a.txt::1\n" },
		{ "missing file", "1\nmissing.txt::1::0\nb.txt::2::{b}\n", "b.txt::2\n" },
		{ "climbing path", "1\n../a.txt::1::{a}\nb.txt::2::{b}\n", "b.txt::2\n" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		Mirror mirror;
		make_test_dir(mirror.file(""));
		write_test_file(mirror.file("a.txt"), "a");
		write_test_file(mirror.file("b.txt"), "b");
		std::string cache = c.cache;
		for (const char *name : { "a", "b" }) {
			const std::string key = std::string("{") + name + "}";
			const std::string time = std::to_string(FileAccess::get_modified_time(mirror.file(String(name) + ".txt")));
			// Starting the search over after each replacement ends, because the number put in
			// contains no braces and cannot form the key again.
			for (size_t at = cache.find(key); at != std::string::npos; at = cache.find(key)) {
				cache.replace(at, key.size(), time);
			}
		}
		write_test_file(mirror.folder.at("remote_filesystem.cache"), cache);
		FakeServer server;
		server.script.put_32(0);
		ASSERT_EQ(mirror.sync(), OK);
		EXPECT_EQ(parse_request(server.script.sent).list, c.expected_list);
	}

	// A file changed since it was written is deleted, so the server sends it afresh.
	Mirror mirror;
	make_test_dir(mirror.file(""));
	write_test_file(mirror.file("a.txt"), "a");
	// The time has to be read before it is set back below; read afterwards, list and disk would
	// agree and the file would count as unchanged.
	const std::string recorded = std::to_string(FileAccess::get_modified_time(mirror.file("a.txt")));
	write_test_file(mirror.folder.at("remote_filesystem.cache"), "1\na.txt::1::" + recorded + "\n");
	set_file_time_back(mirror.file("a.txt"));
	FakeServer server;
	server.script.put_32(0);
	ASSERT_EQ(mirror.sync(), OK);
	EXPECT_EQ(parse_request(server.script.sent).list_size, 0u);
	EXPECT_FALSE(test_path_exists(mirror.file("a.txt")));
}

TEST(RemoteFilesystemClient, HostileNamesAndEarlyDisconnectsEndTheRunBeforeAnyChange) {
	const struct {
		const char *name;
		std::vector<std::string> paths;
		// Makes the server announce far more entries than it sends.
		bool cut_after_count;
		const char *message;
	} cases[] = {
		{ "empty path", { "ok.txt", "" }, false, "Invalid file name received from remote filesystem." },
		{ "absolute path", { "ok.txt", "/etc/passwd" }, false, "Invalid file name received from remote filesystem." },
		{ "drive path", { "C:/x.txt" }, false, "Invalid file name received from remote filesystem." },
		{ "climbing path", { "ok.txt", "a/../../x.txt" }, false, "Invalid file name received from remote filesystem." },
		{ "no entries after the count", { "ok.txt" }, true, "Remote filesystem server disconnected while waiting for file info." },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		Mirror mirror;
		make_test_dir(mirror.file(""));
		write_test_file(mirror.file("ok.txt"), "held");
		FakeServer server;
		// The cut case announces 1000001 entries and sends one, so the client runs out of data at
		// the second.
		server.script.put_32(uint32_t(c.paths.size()) + (c.cut_after_count ? 1000000 : 0));
		for (const std::string &path : c.paths) {
			server.script.put_path(path);
			// A zero stamp asks for removal. Where ok.txt comes first, a client that acted on
			// entries while reading them would already have deleted it when the bad name arrived,
			// so its survival shows that the list is read to the end first.
			server.script.put_64(0);
		}
		ErrorCapture errors;
		EXPECT_EQ(mirror.sync(), ERR_CONNECTION_ERROR);
		EXPECT_EQ(errors.last().message, c.message);
		EXPECT_EQ(read_test_file(mirror.file("ok.txt")), "held");
		// A failed run writes no cache list either, so the next one starts from what was there
		// before.
		EXPECT_FALSE(test_path_exists(mirror.folder.at("remote_filesystem.cache")));
	}

	Mirror mirror;
	FakeServer server; // Says nothing at all.
	ErrorCapture errors;
	EXPECT_EQ(mirror.sync(), ERR_CONNECTION_ERROR);
	EXPECT_EQ(errors.last().message, "Remote filesystem server disconnected while waiting for file list");
}

TEST(RemoteFilesystemClient, AFailedFetchDropsThatFileAndEveryLaterOneButSucceeds) {
	const struct {
		const char *name;
		uint64_t claimed_size; // Of b.txt, which is followed by only 3 bytes.
		const char *message;
	} cases[] = {
		// Sized from the low 32 bits, this would read 3 bytes and store a wrong b.txt.
		{ "size above 4 GiB", (uint64_t(1) << 32) + 3, "Error retrieving file from remote filesystem: 'b.txt'." },
		{ "size beyond any buffer", UINT64_MAX, "Error retrieving file from remote filesystem: 'b.txt'. The server sent a size of 18446744073709551615 bytes, more than this client can hold." },
		{ "size past the end", 1 << 20, "Error retrieving file from remote filesystem: 'b.txt'." },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		Mirror mirror;
		make_test_dir(mirror.file(""));
		// This copy has no line in a cache list and the server announces a newer one. Since its
		// contents are not fetched, it must go, or old bytes would pass for the new version.
		write_test_file(mirror.file("c.txt"), "stale");
		FakeServer server;
		server.script.put_32(3);
		for (const char *path : { "a.txt", "b.txt", "c.txt" }) {
			server.script.put_path(path);
			server.script.put_64(9);
		}
		server.script.put_content("aaa");
		server.script.put_64(c.claimed_size);
		// put_bytes adds no size of its own, so the claimed size just written stands in front of
		// these three bytes. For 1 << 20 the claim exceeds all that is left, including what
		// follows for c.txt.
		server.script.put_bytes("bbb");
		server.script.put_content("ccc");
		ErrorCapture errors;
		EXPECT_EQ(mirror.sync(), OK);
		ASSERT_GE(errors.count(), 1u);
		// The first report is compared because files after b.txt are dropped as well and may add
		// reports of their own.
		EXPECT_EQ(errors.reports().front().message, c.message);
		EXPECT_EQ(read_test_file(mirror.file("a.txt")), "aaa");
		EXPECT_FALSE(test_path_exists(mirror.file("b.txt")));
		EXPECT_FALSE(test_path_exists(mirror.file("c.txt")));
		// Only a.txt is listed, so the next run does not offer b.txt and c.txt as held.
		EXPECT_EQ(mirror.cache(), "1\n" + cache_line(mirror, "a.txt", 9));
	}
}

TEST(RemoteFilesystemClient, ThePasswordReachesNoOutput) {
	const String password = "pw-Zq81-never-shown";
	// Verbose output is switched on so that the most talkative path is searched. The setting
	// belongs to the shared OS object and is switched back below, before the checks.
	OS::get_singleton()->set_stdout_verbose(true);
	PrintCapture prints;
	ErrorCapture errors;
	// Both a run that succeeds and one whose connection is refused go into the same captures,
	// since error messages are as likely a place for a leak as progress lines.
	for (const bool fail : { false, true }) {
		Mirror mirror;
		FakeServer server;
		server.script.refuses = fail;
		server.script.put_32(1);
		server.script.put_path("a.txt");
		server.script.put_64(1);
		server.script.put_content("a");
		String path = mirror.folder.path();
		const Vector<String> args = { "--remote-fs", "server:7000", "--remote-fs-password", password };
		EXPECT_EQ(remote_filesystem_start(args, mirror.client, path), fail ? ERR_CANT_CONNECT : OK);
	}
	OS::get_singleton()->set_stdout_verbose(false);
	EXPECT_GT(prints.count(), 0u); // The verbose lines did print.
	// Printed text is held in UTF-32, so the password is converted to match. Error reports are
	// byte strings, and there its tail is searched for, which also finds a partly cut copy.
	const std::u32string secret = std::u32string(password.get_data(), size_t(password.length()));
	for (const PrintCapture::Printed &printed : prints.printed()) {
		EXPECT_EQ(printed.text.find(secret), std::u32string::npos);
	}
	for (const CapturedReport &report : errors.reports()) {
		EXPECT_EQ(report.message.find("never-shown"), std::string::npos);
		EXPECT_EQ(report.error.find("never-shown"), std::string::npos);
	}
}

TEST(RemoteFilesystemClient, StartUpRunsTheClientOnlyWhenAskedAndReportsFailures) {
	const struct {
		std::vector<const char *> args;
		// Zero means the client must not even try to connect, which the returned OK alone would
		// not show.
		int32_t connections;
		const char *host;
		int32_t port;
	} cases[] = {
		{ {}, 0, "", 0 },
		{ { "--remote-fs-password", "pw" }, 0, "", 0 },
		{ { "--remote-fs" }, 0, "", 0 }, // No server named.
		{ { "--remote-fs", "files.example" }, 1, "files.example", RemoteFilesystemClient::DEFAULT_PORT },
		{ { "--verbose", "--remote-fs", "10.0.0.2:7001" }, 1, "10.0.0.2", 7001 },
	};
	for (const auto &c : cases) {
		Mirror mirror;
		FakeServer server;
		server.script.put_32(0);
		Vector<String> args;
		for (const char *arg : c.args) {
			args.push_back(arg);
		}
		String path = mirror.folder.path();
		EXPECT_EQ(remote_filesystem_start(args, mirror.client, path), OK);
		EXPECT_EQ(server.script.connections, c.connections);
		// Without a connection the path stays the project folder it was given; after a run it
		// points to the mirrored files.
		EXPECT_EQ(path, c.connections > 0 ? mirror.folder.at("remote_filesystem_files") : mirror.folder.path());
		EXPECT_EQ(server.script.host, c.host);
		EXPECT_EQ(server.script.port, c.port);
	}

	Mirror mirror;
	FakeServer server;
	// The host name cannot be resolved, so the run fails before any data is exchanged.
	server.script.resolves = false;
	PrintCapture prints;
	ErrorCapture errors;
	String path = mirror.folder.path();
	EXPECT_EQ(remote_filesystem_start({ "--remote-fs", "nowhere:7002" }, mirror.client, path), ERR_INVALID_PARAMETER);
	EXPECT_EQ(errors.last().message, "Unable to resolve remote filesystem server hostname: 'nowhere'.");
	// The failure shows up twice: as an error report from the client and as one printed line
	// naming host and port. The path must stay unchanged, so a caller can go on with the folder it
	// had.
	ASSERT_EQ(prints.count(), 1u);
	EXPECT_TRUE(prints.last().error);
	EXPECT_EQ(prints.last().text, U"Could not connect to remotefs: nowhere:7002.");
	EXPECT_EQ(path, mirror.folder.path());
}
