// Reading an import file: the keys before the first section other than "remap".
//
// An exported pack's import files hold only a "remap" section, so the end of the file ends
// the reading as a success without asking for a type or a path; the completeness check runs
// only when another section follows, as in the editor's own files. The first path chosen
// wins: a plain "path" or a "path.<feature>" whose feature this build has.

#include "core/io/resource_importer.h"

#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/variant/variant_parser_stream_file.h"
#include "core/variant/vformat.h"

Error ResourceFormatImporter::_get_path_and_type(const String &p_path, PathAndType &r_path_and_type, bool *r_valid) const {
	Error err = OK;
	Ref<FileAccess> file = FileAccess::open(p_path + ".import", FileAccess::READ, &err);
	if (file.is_null()) {
		if (r_valid != nullptr) {
			*r_valid = false;
		}
		return err != OK ? err : ERR_FILE_CANT_OPEN;
	}
	VariantParser::StreamFile stream;
	stream.f = file;
	return parse_path_and_type(&stream, p_path, r_path_and_type, r_valid);
}

Error ResourceFormatImporter::parse_path_and_type(VariantParser::Stream *p_stream, const String &p_path, PathAndType &r_path_and_type, bool *r_valid) const {
	if (r_valid != nullptr) {
		*r_valid = true;
	}
	int32_t lines = 0;
	String error_text;
	bool path_found = false;
	OS *os = OS::get_singleton();

	while (true) {
		String assign;
		Variant value;
		VariantParser::Tag next_tag;
		const Error err = VariantParser::parse_tag_assign_eof(p_stream, lines, error_text, next_tag, assign, value, nullptr, true);
		if (err == ERR_FILE_EOF) {
			return OK;
		}
		if (err != OK) {
			ERR_PRINT(vformat("ResourceFormatImporter::load - %s.import:%d error: %s.", p_path, lines, error_text));
			return err;
		}

		if (!assign.is_empty()) {
			if (!path_found && assign.begins_with("path.") && r_path_and_type.path.is_empty()) {
				const String feature = assign.get_slicec('.', 1);
				if (os != nullptr && os->has_feature(feature)) {
					r_path_and_type.path = value;
					path_found = true;
				}
			} else if (!path_found && assign == "path") {
				r_path_and_type.path = value;
				path_found = true;
			} else if (assign == "type") {
				r_path_and_type.type = ClassDB::get_compatibility_remapped_class(StringName(String(value)));
			} else if (assign == "importer") {
				r_path_and_type.importer = value;
			} else if (assign == "uid") {
				const ResourceUID *uids = ResourceUID::get_singleton();
				r_path_and_type.uid = uids != nullptr ? uids->text_to_id(value) : ResourceUID::INVALID_ID;
			} else if (assign == "group_file") {
				r_path_and_type.group_file = value;
			} else if (assign == "metadata") {
				r_path_and_type.metadata = value;
			} else if (assign == "valid") {
				if (r_valid != nullptr) {
					*r_valid = value;
				}
			}
		} else if (next_tag.name != "remap") {
			break;
		}
	}

	if (r_path_and_type.type.is_empty()) {
		return ERR_FILE_CORRUPT;
	}
	if (!r_path_and_type.path.is_empty()) {
		return OK;
	}
	// Only an importer that writes no file of its own may leave the path out.
	if (r_path_and_type.importer.is_empty()) {
		return ERR_FILE_CORRUPT;
	}
	const Ref<ResourceImporter> importer = get_importer_by_name(r_path_and_type.importer);
	if (importer.is_null() || !importer->get_save_extension().is_empty()) {
		return ERR_FILE_CORRUPT;
	}
	return OK;
}
