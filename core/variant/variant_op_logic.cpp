// Logical and bitwise evaluators: OP_NOT, OP_AND, OP_OR, OP_XOR, the bitwise operators and shifts.

#include "core/variant/variant_op.h"

void register_logic_operators() {
}
