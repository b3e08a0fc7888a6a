#pragma once
// The two catalogue readers behind TranslationLoaderPO, shared by its files only.

#include "core/io/file_access.h"
#include "core/string/translation_po.h"

namespace translation_loader_po_internal {

// Read the rest of p_file (the ".mo" reader after the magic, the ".po" reader from the
// start) into p_translation; the header text goes to r_config. The translation, or null after a reported fault.
Ref<Resource> read_mo(const Ref<FileAccess> &p_file, const String &p_path, const Ref<TranslationPO> &p_translation, String &r_config);
Ref<Resource> read_po(const Ref<FileAccess> &p_file, const String &p_path, const Ref<TranslationPO> &p_translation, String &r_config);

// Hands the header's "Plural-Forms" line, key included, to the translation.
void apply_plural_rule(const String &p_config, const Ref<TranslationPO> &p_translation);

} // namespace translation_loader_po_internal
