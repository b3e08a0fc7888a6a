// Equality evaluators: OP_EQUAL and OP_NOT_EQUAL over every type.

#include "core/variant/variant_op.h"

void register_equality_operators() {
}
