#pragma once
// ContainerTypeCheck: the element check of typed arrays and dictionaries, on top of the
// ContainerTypeValidate record that every container body holds. Array and dictionary bodies
// hold their records as this type so that each caller writes `_p->typed.validate(value,
// "push_back")` and the failed-condition report names that call.
//
// The check accepts a value as it is, accepts it after one of three in-place conversions
// (StringName to String, String to StringName, INT to FLOAT through a 32-bit float), or
// rejects it with a message that names the operation, the value's type, the container kind
// (the record's context name) and the element type. Callers always validate a private
// copy, so a conversion never reaches the caller's own value.
//
// Objects are checked by class only: the script requirement joins when scripts exist. An
// object that has been freed is treated as a null object (accepted, never dereferenced).
//
// For .cpp files only. Threads: reads the record and the value; nothing shared is written.

#include "core/variant/container_type_validate.h"
#include "core/variant/variant.h"

struct ContainerTypeCheck : public ContainerTypeValidate {
	// True when the value may be stored, possibly after converting it in place; false after
	// reporting the rejection (the value is then unchanged).
	bool validate(Variant &r_variant, const char *p_operation = "use") const;
	// The class part of the check, for a value that must be an OBJECT.
	bool validate_object(const Variant &p_variant, const char *p_operation) const;

	// Same element type and class; the context name is not compared.
	bool operator==(const ContainerTypeCheck &p_other) const;
	bool operator!=(const ContainerTypeCheck &p_other) const { return !(*this == p_other); }
	// For two OBJECT records: every object that p_other accepts is accepted by this one.
	bool admits_type_of(const ContainerTypeCheck &p_other) const;
};
