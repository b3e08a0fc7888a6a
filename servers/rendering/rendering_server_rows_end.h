// Ends one use of the command tables: the next consumer defines the rows afresh.
// No include guard: included once after every use of the tables.
#undef VEXON_RS_OP
#undef VEXON_RS_NEW
#undef VEXON_RS_DEFAULT
