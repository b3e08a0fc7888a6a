// The constructor lists of the scalar, text and identifier types: NIL, BOOL, INT, FLOAT,
// STRING, STRING_NAME, NODE_PATH, RID and OBJECT.
//
// The order within a type is the constructor index and decides what Variant::construct
// picks: the copy from the type itself comes first and, through the strict conversions,
// takes every number for BOOL, INT and FLOAT and every text for STRING, STRING_NAME and
// NODE_PATH, so the constructors from a single other type after it are reached only by
// index (validated and pointer forms).

#include "core/variant/variant_construct.h"

using variant_construct_internal::arg_names;

void variant_construct_internal::register_scalar_constructors() {
	add_constructor<VariantConstructNoArgsNil>(arg_names({}));
	add_constructor<VariantConstructNilFromNil>(arg_names({ "from" }));

	add_constructor<VariantConstructDefault<bool>>(arg_names({}));
	add_constructor<VariantConstructFromArgs<bool, bool>>(arg_names({ "from" }));
	add_constructor<VariantConstructFromArgs<bool, int64_t>>(arg_names({ "from" }));
	add_constructor<VariantConstructFromArgs<bool, double>>(arg_names({ "from" }));

	add_constructor<VariantConstructDefault<int64_t>>(arg_names({}));
	add_constructor<VariantConstructFromArgs<int64_t, int64_t>>(arg_names({ "from" }));
	add_constructor<VariantConstructFromArgs<int64_t, double>>(arg_names({ "from" }));
	add_constructor<VariantConstructFromArgs<int64_t, bool>>(arg_names({ "from" }));
	add_constructor<VariantConstructNumberFromText<int64_t>>(arg_names({ "from" }));

	add_constructor<VariantConstructDefault<double>>(arg_names({}));
	add_constructor<VariantConstructFromArgs<double, double>>(arg_names({ "from" }));
	add_constructor<VariantConstructFromArgs<double, int64_t>>(arg_names({ "from" }));
	add_constructor<VariantConstructFromArgs<double, bool>>(arg_names({ "from" }));
	add_constructor<VariantConstructNumberFromText<double>>(arg_names({ "from" }));

	add_constructor<VariantConstructDefault<String>>(arg_names({}));
	add_constructor<VariantConstructFromArgs<String, String>>(arg_names({ "from" }));
	add_constructor<VariantConstructFromArgs<String, StringName>>(arg_names({ "from" }));
	add_constructor<VariantConstructFromArgs<String, NodePath>>(arg_names({ "from" }));
}

void variant_construct_internal::register_identifier_constructors() {
	add_constructor<VariantConstructDefault<StringName>>(arg_names({}));
	add_constructor<VariantConstructFromArgs<StringName, StringName>>(arg_names({ "from" }));
	add_constructor<VariantConstructFromArgs<StringName, String>>(arg_names({ "from" }));

	add_constructor<VariantConstructDefault<NodePath>>(arg_names({}));
	add_constructor<VariantConstructFromArgs<NodePath, NodePath>>(arg_names({ "from" }));
	add_constructor<VariantConstructFromArgs<NodePath, String>>(arg_names({ "from" }));

	add_constructor<VariantConstructDefault<::RID>>(arg_names({}));
	add_constructor<VariantConstructFromArgs<::RID, ::RID>>(arg_names({ "from" }));

	add_constructor<VariantConstructNoArgsNullObject>(arg_names({}));
	add_constructor<VariantConstructObjectFromObject>(arg_names({ "from" }));
	add_constructor<VariantConstructNullObjectFromNil>(arg_names({ "from" }));
}
