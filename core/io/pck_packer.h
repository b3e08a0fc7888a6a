#pragma once
// PCKPacker: writes a data pack that PackedSourcePCK mounts. Files are gathered first (each
// read once to take its size and MD5, so their offsets are known before anything is
// written), then flush writes the header, the directory (plain, or as one encrypted block)
// and the file data, each entry's data padded to the alignment exactly as the offsets in
// the directory predicted.
//
// A source that has become shorter or unreadable by flush time gets its entry padded with
// zeros to the recorded size, so the directory and the data never disagree and the flush
// always ends.
//
// Threads: one thread at a time per packer.

#include "core/io/file_access.h"
#include "core/object/ref_counted.h"
#include "core/templates/vector.h"

class PCKPacker : public RefCounted {
	VXCLASS(PCKPacker, RefCounted);

	struct File {
		String path;		// Target path, normalized.
		String source_path; // Empty for a removal.
		uint64_t offset = 0;
		uint64_t size = 0;
		bool encrypted = false;
		bool removal = false;
		Vector<uint8_t> md5;
	};

	Ref<FileAccess> file; // The pack being written, between pck_start and flush.
	int32_t alignment = 0;
	uint64_t next_offset = 0;
	Vector<uint8_t> key;
	bool encrypt_directory = false;
	Vector<File> entries;

	Error _write_directory();
	Error _write_entry(const File &p_entry, uint8_t *p_buffer);
	void _pad_to_alignment();

protected:
	static void _bind_methods();

public:
	// The key text must be 64 hexadecimal digits; it must equal the engine's pack key for
	// encrypted entries and directories to be readable.
	Error pck_start(const String &p_pck_path, int32_t p_alignment = 32, const String &p_key = "7c2e91a4d35b08f6e1c97a2b4d60f8e35a9c1b7d2e4f6a8c0b3d5e7f9a1c2e4d", bool p_encrypt_directory = false);
	Error add_file(const String &p_target_path, const String &p_source_path, bool p_encrypt = false);
	Error add_file_removal(const String &p_target_path);
	Error flush(bool p_verbose = false);

	PCKPacker() {}
	~PCKPacker() override;
};
