// AStarGrid2D's script face: methods, properties and the three enumerations. The cost
// callbacks are reached by name and are not bound here.

#include "core/math/a_star_grid_2d.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"

// Registers the grid with the class database so that scripts can call its methods, edit its
// settings as properties and use its enumerators by name. `_bind_methods` does the work in order:
// methods first, then the older path-query forms, then properties, which refer to their accessors
// by the names just bound, and last the enum constants. The enum casts stand ahead of it because
// several bound methods take or return these enumerations.
VARIANT_ENUM_CAST(AStarGrid2D::Heuristic)
VARIANT_ENUM_CAST(AStarGrid2D::DiagonalMode)
VARIANT_ENUM_CAST(AStarGrid2D::CellShape)

TypedArray<Vector2i> AStarGrid2D::_get_id_path_bind_compat(const Vector2i &p_from_id, const Vector2i &p_to_id) {
	// Passes the same false that the three-argument form has as its default, so old and new calls
	// without the flag give the same result.
	return get_id_path(p_from_id, p_to_id, false);
}

Vector<Vector2> AStarGrid2D::_get_point_path_bind_compat(const Vector2i &p_from_id, const Vector2i &p_to_id) {
	return get_point_path(p_from_id, p_to_id, false);
}

void AStarGrid2D::_bind_compatibility_methods() {
	// Uses the same script name as the three-argument method, with the flag before the name
	// marking it as a compatibility form. The null pointer and zero say that it has no default
	// arguments.
	ClassDB::bind_methodfi(METHOD_FLAGS_DEFAULT, create_method_bind(&AStarGrid2D::_get_id_path_bind_compat), true, "get_id_path", nullptr, 0);
	ClassDB::bind_methodfi(METHOD_FLAGS_DEFAULT, create_method_bind(&AStarGrid2D::_get_point_path_bind_compat), true, "get_point_path", nullptr, 0);
}

void AStarGrid2D::_bind_methods() {
	// Needed by the property and constant calls below; the method calls take no class name because
	// the member pointer already carries the class.
	const StringName cls = get_class_static();
	ClassDB::bind_method("set_region", &AStarGrid2D::set_region);
	ClassDB::bind_method("get_region", &AStarGrid2D::get_region);
	ClassDB::bind_method("set_size", &AStarGrid2D::set_size);
	ClassDB::bind_method("get_size", &AStarGrid2D::get_size);
	ClassDB::bind_method("set_offset", &AStarGrid2D::set_offset);
	ClassDB::bind_method("get_offset", &AStarGrid2D::get_offset);
	ClassDB::bind_method("set_cell_size", &AStarGrid2D::set_cell_size);
	ClassDB::bind_method("get_cell_size", &AStarGrid2D::get_cell_size);
	ClassDB::bind_method("set_cell_shape", &AStarGrid2D::set_cell_shape);
	ClassDB::bind_method("get_cell_shape", &AStarGrid2D::get_cell_shape);
	ClassDB::bind_method("is_in_bounds", &AStarGrid2D::is_in_bounds);
	ClassDB::bind_method("is_in_boundsv", &AStarGrid2D::is_in_boundsv);
	// Scripts need both this and `update`: no setter rebuilds the grid, so a script has to call
	// `update` itself after changing the layout and before touching cells or asking for paths.
	ClassDB::bind_method("is_dirty", &AStarGrid2D::is_dirty);
	ClassDB::bind_method("update", &AStarGrid2D::update);
	ClassDB::bind_method("set_jumping_enabled", &AStarGrid2D::set_jumping_enabled);
	ClassDB::bind_method("is_jumping_enabled", &AStarGrid2D::is_jumping_enabled);
	ClassDB::bind_method("set_diagonal_mode", &AStarGrid2D::set_diagonal_mode);
	ClassDB::bind_method("get_diagonal_mode", &AStarGrid2D::get_diagonal_mode);
	ClassDB::bind_method("set_default_compute_heuristic", &AStarGrid2D::set_default_compute_heuristic);
	ClassDB::bind_method("get_default_compute_heuristic", &AStarGrid2D::get_default_compute_heuristic);
	ClassDB::bind_method("set_default_estimate_heuristic", &AStarGrid2D::set_default_estimate_heuristic);
	ClassDB::bind_method("get_default_estimate_heuristic", &AStarGrid2D::get_default_estimate_heuristic);
	// The trailing value is the script-side default for `p_solid`. It repeats the default in the
	// header, and the two have to be changed together; the same goes for the other defaults in
	// this list.
	ClassDB::bind_method("set_point_solid", &AStarGrid2D::set_point_solid, true);
	ClassDB::bind_method("is_point_solid", &AStarGrid2D::is_point_solid);
	ClassDB::bind_method("set_point_weight_scale", &AStarGrid2D::set_point_weight_scale);
	ClassDB::bind_method("get_point_weight_scale", &AStarGrid2D::get_point_weight_scale);
	ClassDB::bind_method("fill_solid_region", &AStarGrid2D::fill_solid_region, true);
	ClassDB::bind_method("fill_weight_scale_region", &AStarGrid2D::fill_weight_scale_region);
	ClassDB::bind_method("clear", &AStarGrid2D::clear);
	ClassDB::bind_method("get_point_position", &AStarGrid2D::get_point_position);
	ClassDB::bind_method("get_point_data_in_region", &AStarGrid2D::get_point_data_in_region);
	ClassDB::bind_method("get_point_path", &AStarGrid2D::get_point_path, false);
	ClassDB::bind_method("get_id_path", &AStarGrid2D::get_id_path, false);
	_bind_compatibility_methods();

	// Accessors are given as strings, so renaming a bound method means renaming it here too, and
	// the compiler will not point out a mismatch.
	ClassDB::add_property(cls, PropertyInfo(Variant::RECT2I, "region"), "set_region", "get_region");
	// Not separate storage: it reads and writes the size part of `region`, so a change to either
	// property shows in the other.
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2I, "size"), "set_size", "get_size");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "offset"), "set_offset", "get_offset");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "cell_size"), "set_cell_size", "get_cell_size");
	// The hint names must follow the enumerators' order, since a position in the list stands for
	// the value: IsometricDown is third and means 2. The MAX enumerator is left out because the
	// setter refuses it.
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "cell_shape", PROPERTY_HINT_ENUM, "Square,IsometricRight,IsometricDown"), "set_cell_shape", "get_cell_shape");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "jumping_enabled"), "set_jumping_enabled", "is_jumping_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "default_compute_heuristic", PROPERTY_HINT_ENUM, "Euclidean,Manhattan,Octile,Chebyshev"), "set_default_compute_heuristic", "get_default_compute_heuristic");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "default_estimate_heuristic", PROPERTY_HINT_ENUM, "Euclidean,Manhattan,Octile,Chebyshev"), "set_default_estimate_heuristic", "get_default_estimate_heuristic");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "diagonal_mode", PROPERTY_HINT_ENUM, "Always,Never,At Least One Walkable,Only If No Obstacles"), "set_diagonal_mode", "get_diagonal_mode");

// One spelling supplies both the script name and the value: HEURISTIC_OCTILE becomes the string
// "HEURISTIC_OCTILE" and the number 2. The bare enumerators resolve because the macro is used
// inside a member function.
#define A_STAR_GRID_BIND_ENUM_CONSTANT(m_enum, m_name) ClassDB::bind_integer_constant(cls, #m_enum, #m_name, m_name)
	A_STAR_GRID_BIND_ENUM_CONSTANT(Heuristic, HEURISTIC_EUCLIDEAN);
	A_STAR_GRID_BIND_ENUM_CONSTANT(Heuristic, HEURISTIC_MANHATTAN);
	A_STAR_GRID_BIND_ENUM_CONSTANT(Heuristic, HEURISTIC_OCTILE);
	A_STAR_GRID_BIND_ENUM_CONSTANT(Heuristic, HEURISTIC_CHEBYSHEV);
	// A count rather than a usable choice: the heuristic setters reject it as out of range.
	A_STAR_GRID_BIND_ENUM_CONSTANT(Heuristic, HEURISTIC_MAX);
	A_STAR_GRID_BIND_ENUM_CONSTANT(DiagonalMode, DIAGONAL_MODE_ALWAYS);
	A_STAR_GRID_BIND_ENUM_CONSTANT(DiagonalMode, DIAGONAL_MODE_NEVER);
	A_STAR_GRID_BIND_ENUM_CONSTANT(DiagonalMode, DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE);
	A_STAR_GRID_BIND_ENUM_CONSTANT(DiagonalMode, DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES);
	A_STAR_GRID_BIND_ENUM_CONSTANT(DiagonalMode, DIAGONAL_MODE_MAX);
	A_STAR_GRID_BIND_ENUM_CONSTANT(CellShape, CELL_SHAPE_SQUARE);
	A_STAR_GRID_BIND_ENUM_CONSTANT(CellShape, CELL_SHAPE_ISOMETRIC_RIGHT);
	A_STAR_GRID_BIND_ENUM_CONSTANT(CellShape, CELL_SHAPE_ISOMETRIC_DOWN);
	A_STAR_GRID_BIND_ENUM_CONSTANT(CellShape, CELL_SHAPE_MAX);
#undef A_STAR_GRID_BIND_ENUM_CONSTANT
}
