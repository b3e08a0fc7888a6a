#include "core/string/ustring.h"

#include "core/os/memory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct PathCase {
	const char *path;
	const char *expected;
};

} // namespace

TEST(StringPath, FileExtensionAndBasename) {
	struct Case {
		const char *path;
		const char *file;
		const char *extension;
		const char *basename;
	};
	const Case cases[] = {
		{ "a.b/c", "c", "", "a.b/c" }, // A dot in a directory is no extension.
		{ "x.tar.gz", "x.tar.gz", "gz", "x.tar" },
		{ "C:\\dir\\f.txt", "f.txt", "txt", "C:\\dir\\f" },
		{ "name", "name", "", "name" },
		{ "res://dir/.bashrc", ".bashrc", "bashrc", "res://dir/" },
		{ "dir/", "", "", "dir/" },
		{ "a.b\\c", "c", "", "a.b\\c" },
		{ "", "", "", "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.path);
		EXPECT_EQ(String(c.path).get_file(), c.file);
		EXPECT_EQ(String(c.path).get_extension(), c.extension);
		EXPECT_EQ(String(c.path).get_basename(), c.basename);
	}
	const String plain("plain");
	// Without a separator nothing is cut off, so the result must share the source's buffer; an
	// equal text in a new buffer would fail here.
	EXPECT_EQ(plain.get_file().ptr(), plain.ptr());
}

TEST(StringPath, BaseDirKeepsTheRoot) {
	const PathCase cases[] = {
		{ "res://a/b.png", "res://a" },
		{ "res://b.png", "res://" },
		{ "/a", "/" },
		{ "a/b", "a" },
		{ "file", "" },
		{ "C:/x/y", "C:/x" },
		{ "C:\\x\\y", "C:\\x" },
		{ "C:/", "C:/" },
		{ "//server/share/f", "//server/share/" },
		{ "//server/share/d/f", "//server/share/d" },
		{ "\\\\server\\share\\f", "\\\\server\\share\\" },
		{ "user://saves/slot1/data.bin", "user://saves/slot1" },
	};
	for (const PathCase &c : cases) {
		SCOPED_TRACE(c.path);
		EXPECT_EQ(String(c.path).get_base_dir(), c.expected);
	}
}

TEST(StringPath, JoinAndClassify) {
	struct JoinCase {
		const char *a;
		const char *b;
		const char *expected;
	};
	// A '/' goes in between unless the left side is empty or either side already supplies one; two
	// existing slashes are not merged.
	const JoinCase joins[] = {
		{ "a/", "b", "a/b" },
		{ "a", "/b", "a/b" },
		{ "a/", "/b", "a//b" },
		{ "", "b", "b" },
		{ "a", "b", "a/b" },
		{ "a\\", "b", "a\\/b" }, // Only '/' counts here.
	};
	for (const JoinCase &c : joins) {
		SCOPED_TRACE(std::string(c.a) + " + " + c.b);
		EXPECT_EQ(String(c.a).path_join(c.b), c.expected);
	}

	struct ClassCase {
		const char *path;
		bool absolute;
		bool resource;
		bool unc;
	};
	const ClassCase classes[] = {
		{ "res://x", true, true, false },
		{ "res://a.tres::1", true, false, false },
		{ "user://x", true, false, false },
		{ "/x", true, false, false },
		{ "\\x", true, false, false },
		{ "/", true, false, false },
		{ "C:\\x", true, false, false },
		{ "//srv/share", true, false, true },
		{ "\\\\srv\\share", true, false, true },
		{ "/\\srv", true, false, false },
		{ "x/y", false, false, false },
		{ "x", false, false, false },
		{ "", false, false, false },
	};
	for (const ClassCase &c : classes) {
		SCOPED_TRACE(c.path);
		const String path(c.path);
		// Read after path is built, since building it may allocate; the four queries must leave
		// the count unchanged.
		const int64_t live = Memory::get_alloc_count();
		EXPECT_EQ(path.is_absolute_path(), c.absolute);
		EXPECT_EQ(path.is_relative_path(), !c.absolute);
		EXPECT_EQ(path.is_resource_file(), c.resource);
		EXPECT_EQ(path.is_unc_path(), c.unc);
		EXPECT_EQ(Memory::get_alloc_count(), live);
	}
}

TEST(StringPath, SimplifyKeepsTheRootVerbatim) {
	const PathCase cases[] = {
		{ "res://a//b/../c/./d", "res://a/c/d" },
		{ "a/./b/", "a/b" },
		{ "/../a", "/../a" },
		{ "C:\\x\\..\\y", "C:/y" }, // No '/' at all: the drive is a plain segment.
		{ "C:/x/../y", "C:/y" },
		{ "C:\\a/b/..", "C:\\a" },
		{ "../a/../b", "../b" },
		{ "a/../../b", "../b" },
		{ "/", "/" },
		{ "a/..", "" },
		{ "//server//share/./x", "//server/share/x" },
		{ "user://a///b", "user://a/b" },
		{ "1x://a/../b", "1x://b" },
		{ "a.b://c/../d", "a.b:/d" }, // Not a scheme name: "a.b:/" is kept as a drive.
		{ "", "" },
	};
	// ".." removes the segment before it, and stays when there is none: "a/../../b" first loses
	// "a", then keeps the second ".." and gives "../b".
	for (const PathCase &c : cases) {
		SCOPED_TRACE(c.path);
		EXPECT_EQ(String(c.path).simplify_path(), c.expected);
	}
}

TEST(StringPath, RelativePaths) {
	struct Case {
		const char *from;
		const char *to;
		const char *expected;
	};
	const Case cases[] = {
		{ "res://a/b", "res://a/c", "../c/" },
		{ "/a", "/a/b/c", "b/c/" },
		{ "/a/b", "/a/b", "./" },
		{ "/a/b/", "/a", "../" },
		{ "C:/x", "D:/y", "D:/y" }, // No common root: the target unchanged.
		{ "C:\\x\\y", "C:/x/z", "../z/" },
		{ "user://a", "user://b", "../b/" },
		{ "res://a", "user://a", "user://a" },
		// From and to the root itself.
		{ "res://", "res://a/b", "a/b/" },
		{ "res://a", "res://", "../" },
		{ "/", "/", "./" },
		{ "a", "a/c", "c/" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
		EXPECT_EQ(String(c.from).relative_path_to(c.to), c.expected);
	}

	// Here the target is a file: the path to its directory comes first, then its name, so a file
	// directly inside the start directory gets "./" in front.
	const Case files[] = {
		{ "res://a/", "res://b/c.png", "../b/c.png" },
		{ "res://a", "res://a/c.png", "./c.png" },
		{ "res://", "res://icon.png", "./icon.png" },
		{ "C:/x", "D:/y/f.txt", "D:/y/f.txt" },
		{ "C:\\x", "C:\\y\\f.txt", "../y/f.txt" },
	};
	for (const Case &c : files) {
		SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
		EXPECT_EQ(String(c.from).relative_path_to_file(c.to), c.expected);
	}
}
