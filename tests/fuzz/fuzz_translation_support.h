#pragma once
// Shared by the catalogue fuzz targets: the engine and the types the translations use, and
// one load of a catalogue from memory with the properties every result must have.

#include "tests/fuzz/fuzz_support.h"

#include "core/io/file_access_memory.h"
#include "core/io/translation_loader_po.h"
#include "core/string/translation_po.h"

#include <vector>

inline void fuzz_translation_load(const std::vector<uint8_t> &p_file) {
	fuzz_start_engine();
	static bool types_ready = false;
	if (!types_ready) {
		StringName::setup();
		Variant::register_types();
		types_ready = true;
	}
	Ref<FileAccessMemory> file;
	file.instantiate();
	static const uint8_t no_bytes = 0; // An empty file still has an address.
	file->open_custom(p_file.empty() ? &no_bytes : p_file.data(), p_file.size());
	Error error = FAILED;
	const Ref<Resource> loaded = TranslationLoaderPO::load_translation(file, &error);
	FUZZ_CHECK((error == OK) == loaded.is_valid());
	FUZZ_CHECK(error == OK || error == ERR_FILE_CORRUPT);
	const Ref<TranslationPO> translation = Ref<TranslationPO>(Object::cast_to<TranslationPO>(loaded.ptr()));
	if (translation.is_null()) {
		return;
	}
	// Every message answers, through every path a domain would take.
	FUZZ_CHECK(translation->get_translated_message_list().size() >= translation->get_message_list().size());
	for (const String &source : translation->get_message_list()) {
		translation->get_message(source);
		translation->get_plural_message(source, source, 3);
	}
}
