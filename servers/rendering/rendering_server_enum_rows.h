// The row vocabulary of the rendering server's enum fragments
// (rendering_server_enums_{canvas,scene}.inc): every enum and plain constant is written once,
// as rows, so that the class body, the script bindings of its constants and the enum casts
// the bindings need are made from the same list and cannot drift apart.
//
//   VEXON_RS_ENUM(Name)            opens the enum RenderingServer::Name
//   VEXON_RS_VALUE(NAME, value)    one constant of the open enum
//   VEXON_RS_ENUM_END()            closes it
//   VEXON_RS_CONSTANT(NAME, value) a plain class constant, outside any enum
//
// A fragment includes this file first and rendering_server_enum_rows_end.h last. Without a
// consumer of its own, the rows declare the enums (the class body includes the fragments
// bare). A consumer defines VEXON_RS_ENUM_CONSUMER and its own meaning of the four rows
// before including a fragment, and undefines them once it has included all it needs.
// No include guard: included once per fragment.

#ifndef VEXON_RS_ENUM_CONSUMER
#define VEXON_RS_ENUM(m_name) enum m_name {
#define VEXON_RS_VALUE(m_name, m_value) m_name = m_value,
#define VEXON_RS_ENUM_END() \
	}                       \
	;
#define VEXON_RS_CONSTANT(m_name, m_value) \
	enum {                                 \
		m_name = m_value                   \
	};
#endif
