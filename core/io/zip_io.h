#pragma once
// The file-function tables through which minizip reads and writes archives: every byte goes
// through the engine's FileAccess, so an archive can live inside a data pack, in memory or
// on disk alike.
//
// Two tables. The archive table serves the zip pack source: it opens files by name for
// reading only, each stream being a heap-held Ref to its accessor. The "zipio" table works
// on one accessor that its caller owns (a Ref passed as minizip's opaque pointer), for the
// readers and writers of zip archives that scripts drive.
//
// Both are 64-bit tables, so archives with zip64 offsets are positioned correctly; members
// larger than 4 GiB are still refused by the reader above them.

#include "core/io/file_access.h"

#include <minizip/ioapi.h>

// The archive table: read-only, opens through FileAccess::open.
zlib_filefunc64_def zip_archive_io();

// The "zipio" table over the caller's accessor holder; the holder must outlive the archive.
zlib_filefunc64_def zipio_create_io(Ref<FileAccess> *p_data);
