// Ordering evaluators: OP_LESS, OP_LESS_EQUAL, OP_GREATER, OP_GREATER_EQUAL.

#include "core/variant/variant_op.h"

void register_ordering_operators() {
}
