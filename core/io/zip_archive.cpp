// ZipArchive: mounting zip archives as packs and opening handles on their members.
//
// Mounting walks the central directory once and registers each member with the pack
// registry as a file of its own pack source; the registry's size and offset of a member are
// not used, since a member is always read through minizip from its recorded position.
// Member names are read whole (the format caps them at 65,535 bytes), so no name is cut.
// Opening a member opens its archive through FileAccess, which may lead back into an archive
// (zips inside zips); a per-thread depth bounds that, so an archive that contains itself is
// refused instead of exhausting the stack.

#include "core/io/file_access_zip.h"

#include "core/io/zip_io.h"
#include "core/os/error_macros.h"
#include "core/os/memory.h"
#include "core/variant/vformat.h"

ZipArchive *ZipArchive::instance = nullptr;

namespace {
// How many archive openings the calling thread is inside; archives in archives nest.
thread_local int32_t zip_open_depth = 0;
constexpr int32_t ZIP_MAX_NESTING = 16;
} // namespace

ZipArchive *ZipArchive::get_singleton() {
	if (instance == nullptr) {
		memnew(ZipArchive);
	}
	return instance;
}

ZipArchive::ZipArchive() {
	instance = this;
}

ZipArchive::~ZipArchive() {
	for (int32_t i = 0; i < packages.size(); i++) {
		unzClose(packages[i].zfile);
	}
	packages.clear();
	files.clear();
	if (instance == this) {
		instance = nullptr;
	}
}

unzFile ZipArchive::get_file_handle(const String &p_file) const {
	ERR_FAIL_COND_V_MSG(!file_exists(p_file), nullptr, vformat("File '%s' doesn't exist.", p_file));
	const File &file = files[p_file];
	const String &archive = packages[file.package].filename;

	// An archive can be a member of itself, or of an archive that it holds, once a later
	// mount replaced the path it was mounted from; opening it would then recurse without end.
	ERR_FAIL_COND_V_MSG(zip_open_depth >= ZIP_MAX_NESTING, nullptr,
			vformat("Cannot open file '%s': it lies inside itself through the mounted archives.", archive));
	zlib_filefunc64_def io = zip_archive_io();
	zip_open_depth++;
	unzFile pkg = unzOpen2_64(archive.utf8().get_data(), &io);
	zip_open_depth--;
	ERR_FAIL_NULL_V_MSG(pkg, nullptr, vformat("Cannot open file '%s'.", archive));
	if (unzGoToFilePos64(pkg, &file.file_pos) != UNZ_OK || unzOpenCurrentFile(pkg) != UNZ_OK) {
		unzClose(pkg);
		ERR_FAIL_V(nullptr);
	}
	return pkg;
}

void ZipArchive::close_handle(unzFile p_file) const {
	ERR_FAIL_NULL_MSG(p_file, "Cannot close a file if none is open.");
	unzCloseCurrentFile(p_file);
	unzClose(p_file);
}

bool ZipArchive::try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
	ERR_FAIL_COND_V_MSG(p_offset != 0, false, "Invalid PCK data. Note that loading files with a non-zero offset isn't supported with ZIP archives.");
	const String ext = p_path.get_extension().to_lower();
	if (ext != "zip" && ext != "pcz") {
		return false;
	}

	zlib_filefunc64_def io = zip_archive_io();
	unzFile zfile = unzOpen2_64(p_path.utf8().get_data(), &io);
	ERR_FAIL_NULL_V(zfile, false);

	unz_global_info64 gi;
	int err = unzGetGlobalInfo64(zfile, &gi);
	if (err != UNZ_OK) {
		unzClose(zfile);
		ERR_FAIL_COND_V(err != (0), false);
	}

	Package pkg;
	pkg.filename = p_path;
	pkg.zfile = zfile;
	packages.push_back(pkg);
	const int32_t pkg_num = packages.size() - 1;

	PackedData *packed = PackedData::get_singleton();
	Vector<char> name;
	// The count in the directory's end record is the archive's word, not a promise: the walk
	// ends when minizip finds no further member.
	for (ZPOS64_T i = 0; i < gi.number_entry; i++) {
		unz_file_info64 info;
		err = unzGetCurrentFileInfo64(zfile, &info, nullptr, 0, nullptr, 0, nullptr, 0);
		if (err == UNZ_OK) {
			name.resize(Vector<char>::Size(info.size_filename + 1));
			err = unzGetCurrentFileInfo64(zfile, &info, name.ptrw(), info.size_filename + 1, nullptr, 0, nullptr, 0);
		}
		// minizip stays on the member it cannot read, so asking again would fail again.
		ERR_BREAK(err != (0));

		File f;
		f.package = pkg_num;
		unzGetFilePos64(zfile, &f.file_pos);
		const String fname = "res://" + String::utf8(name.ptr(), String::Size(info.size_filename));
		// Kept in step with the registry: a member that the registry does not take from a
		// later archive must not be read from it either.
		if (p_replace_files || !files.has(fname)) {
			files[fname] = f;
		}

		if (packed != nullptr) {
			packed->add_path(p_path, fname, 1, 0, nullptr, this, p_replace_files, false);
		}

		if (i + 1 < gi.number_entry && unzGoToNextFile(zfile) != UNZ_OK) {
			break;
		}
	}
	return true;
}

Ref<FileAccess> ZipArchive::get_file(const String &p_path, PackedData::PackedFile *p_file) {
	return memnew(FileAccessZip(p_path, *p_file));
}
