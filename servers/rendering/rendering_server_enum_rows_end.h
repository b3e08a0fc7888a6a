// Ends one enum fragment: drops the declaring meaning of the rows that
// rendering_server_enum_rows.h gave them, and leaves a consumer's own meaning in place.
// No include guard: included once per fragment.

#ifndef VEXON_RS_ENUM_CONSUMER
#undef VEXON_RS_ENUM
#undef VEXON_RS_VALUE
#undef VEXON_RS_ENUM_END
#undef VEXON_RS_CONSTANT
#endif
