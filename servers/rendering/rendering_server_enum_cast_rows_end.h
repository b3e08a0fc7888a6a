// Ends one use of rendering_server_enum_cast_rows.h. No include guard.
#undef VEXON_RS_ENUM_CONSUMER
#undef VEXON_RS_ENUM
#undef VEXON_RS_VALUE
#undef VEXON_RS_ENUM_END
#undef VEXON_RS_CONSTANT
