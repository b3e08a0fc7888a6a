// Makes the scene layer known to the rest of the engine: the scene string names, the
// scene's resource formats, every scene class in its fixed order with its kind, the scene
// settings and the old class names that saved files still use; and undoes what it keeps.
//
// The class list is one table of rows, one registration per row, in the order that the
// rest of the engine relies on (a base class may come after a subclass: the subclass's
// initialisation has made the base's record, and the base's own row completes it). A row
// names its kind:
//   scene_class<T>()           created by name;
//   scene_virtual_class<T>()   created by name, and meant to be extended by scripts;
//   scene_abstract_class<T>()  looked up, inherited and type-tested, never created by name.
// Rows of classes that the engine does not have yet are commented out. To add a class:
// uncomment its row (or, for a class the list lacks, add a row where it belongs) and
// include its header below. Steps that call classes still missing are commented out
// likewise, at their place in the sequence.
//
// Every scene class's registration template is instantiated here, in this one file, so that
// their compile cost is paid once.

#include "scene/register_scene_types.h"

#include "core/config/project_settings.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/variant/vformat.h"
#include "scene/scene_string_names.h"
#include "servers/display_server.h"

#include "scene/2d/audio_listener_2d.h"
#include "scene/2d/camera_2d.h"
#include "scene/2d/node_2d.h"
#include "scene/3d/audio_listener_3d.h"
#include "scene/3d/camera_3d.h"
#include "scene/3d/node_3d.h"
#include "scene/gui/control.h"
#include "scene/gui/panel.h"
#include "scene/gui/popup.h"
#include "scene/main/canvas_item.h"
#include "scene/main/canvas_layer.h"
#include "scene/main/instance_placeholder.h"
#include "scene/main/missing_node.h"
#include "scene/main/node.h"
#include "scene/main/resource_preloader.h"
#include "scene/main/scene_tree.h"
#include "scene/main/scene_tree_timer.h"
#include "scene/main/shader_globals_override.h"
#include "scene/main/status_indicator.h"
#include "scene/main/sub_viewport.h"
#include "scene/main/timer.h"
#include "scene/main/viewport.h"
#include "scene/main/viewport_texture.h"
#include "scene/main/window.h"
#include "scene/resources/atlas_texture.h"
#include "scene/resources/canvas_texture.h"
#include "scene/resources/font.h"
#include "scene/resources/material.h"
#include "scene/resources/mesh.h"
#include "scene/resources/packed_scene.h"
#include "scene/resources/resource_format_text.h"
#include "scene/resources/style_box.h"
#include "scene/resources/style_box_flat.h"
#include "scene/resources/texture.h"
#include "scene/resources/theme.h"
#include "scene/resources/world_2d.h"
#include "scene/resources/world_3d.h"
#include "scene/theme/theme_db.h"
#include "scene/theme/theme_owner.h"

namespace {

template <typename T>
void scene_class() {
	ClassDB::register_class<T>(false);
}

template <typename T>
void scene_virtual_class() {
	ClassDB::register_class<T>(true);
}

template <typename T>
void scene_abstract_class() {
	ClassDB::register_abstract_class<T>();
}

// --- The resource formats ------------------------------------------------------------------

// The nine format objects, in the order they are installed. The registration keeps one
// reference to each, so that the unregistration takes out exactly these.
enum SceneFormat {
	SCENE_FORMAT_COMPRESSED_TEXTURE_2D_LOADER,
	SCENE_FORMAT_COMPRESSED_TEXTURE_LAYERED_LOADER,
	SCENE_FORMAT_COMPRESSED_TEXTURE_3D_LOADER,
	SCENE_FORMAT_TEXT_SAVER,
	SCENE_FORMAT_TEXT_LOADER,
	SCENE_FORMAT_SHADER_SAVER,
	SCENE_FORMAT_SHADER_LOADER,
	SCENE_FORMAT_SHADER_INCLUDE_SAVER,
	SCENE_FORMAT_SHADER_INCLUDE_LOADER,
	SCENE_FORMAT_COUNT,
};

Ref<ResourceFormatLoader> scene_format_loaders[SCENE_FORMAT_COUNT];
Ref<ResourceFormatSaver> scene_format_savers[SCENE_FORMAT_COUNT];

// Installs a new T in the loader list. A slot that still holds the format of a registration
// that was not undone keeps it, installed once.
template <typename T>
[[maybe_unused]] void install_scene_loader(SceneFormat p_slot, bool p_at_front) {
	if (scene_format_loaders[p_slot].is_valid()) {
		return;
	}
	scene_format_loaders[p_slot] = Ref<ResourceFormatLoader>(memnew(T));
	ResourceLoader::add_resource_format_loader(scene_format_loaders[p_slot], p_at_front);
}

template <typename T>
[[maybe_unused]] void install_scene_saver(SceneFormat p_slot, bool p_at_front) {
	if (scene_format_savers[p_slot].is_valid()) {
		return;
	}
	scene_format_savers[p_slot] = Ref<ResourceFormatSaver>(memnew(T));
	ResourceSaver::add_resource_format_saver(scene_format_savers[p_slot], p_at_front);
}

// Takes the slot's format out of its list and drops the registration's reference.
void remove_scene_format(SceneFormat p_slot) {
	if (scene_format_loaders[p_slot].is_valid()) {
		ResourceLoader::remove_resource_format_loader(scene_format_loaders[p_slot]);
		scene_format_loaders[p_slot].unref();
	}
	if (scene_format_savers[p_slot].is_valid()) {
		ResourceSaver::remove_resource_format_saver(scene_format_savers[p_slot]);
		scene_format_savers[p_slot].unref();
	}
}

void install_scene_formats() {
	// Behind the loaders already installed:
	// install_scene_loader<ResourceFormatLoaderCompressedTexture2D>(SCENE_FORMAT_COMPRESSED_TEXTURE_2D_LOADER, false);
	// install_scene_loader<ResourceFormatLoaderCompressedTextureLayered>(SCENE_FORMAT_COMPRESSED_TEXTURE_LAYERED_LOADER, false);
	// install_scene_loader<ResourceFormatLoaderCompressedTexture3D>(SCENE_FORMAT_COMPRESSED_TEXTURE_3D_LOADER, false);
	// Each ahead of everything installed before it:
	install_scene_saver<ResourceFormatSaverText>(SCENE_FORMAT_TEXT_SAVER, true);
	install_scene_loader<ResourceFormatLoaderText>(SCENE_FORMAT_TEXT_LOADER, true);
	// install_scene_saver<ResourceFormatSaverShader>(SCENE_FORMAT_SHADER_SAVER, true);
	// install_scene_loader<ResourceFormatLoaderShader>(SCENE_FORMAT_SHADER_LOADER, true);
	// install_scene_saver<ResourceFormatSaverShaderInclude>(SCENE_FORMAT_SHADER_INCLUDE_SAVER, true);
	// install_scene_loader<ResourceFormatLoaderShaderInclude>(SCENE_FORMAT_SHADER_INCLUDE_LOADER, true);
}

void remove_scene_formats() {
	static const SceneFormat order[] = {
		SCENE_FORMAT_COMPRESSED_TEXTURE_LAYERED_LOADER,
		SCENE_FORMAT_COMPRESSED_TEXTURE_3D_LOADER,
		SCENE_FORMAT_COMPRESSED_TEXTURE_2D_LOADER,
		SCENE_FORMAT_TEXT_SAVER,
		SCENE_FORMAT_TEXT_LOADER,
		SCENE_FORMAT_SHADER_SAVER,
		SCENE_FORMAT_SHADER_LOADER,
		SCENE_FORMAT_SHADER_INCLUDE_SAVER,
		SCENE_FORMAT_SHADER_INCLUDE_LOADER,
	};
	static_assert(sizeof(order) / sizeof(order[0]) == SCENE_FORMAT_COUNT, "every format is removed once");
	for (SceneFormat slot : order) {
		remove_scene_format(slot);
	}
}

// --- The class list --------------------------------------------------------------------------

// Groups 1 to 4: the core scene nodes, viewports, windows and the multiplayer interfaces;
// the user-interface controls, containers, text editors and dialogs. 5: tweens and
// animation. 6: the 3D nodes; 7: 3D physics, joints and navigation. 8: shaders,
// visual-shader nodes, materials, the canvas item and the 2D nodes. 9: 2D cameras, joints,
// tiles, parallax and 2D skeleton modifications. 10: meshes and 3D materials. 11: 3D shapes
// and worlds. 12: environment, textures, animation resources, fonts, text, style boxes,
// themes and curves. 13: audio players. 14: 2D shapes, paths and navigation. 15: last, the
// scene state, packed scene and scene tree classes.

void register_scene_group_1() {
	scene_class<Object>();
	scene_class<Node>();
	scene_virtual_class<MissingNode>();
	scene_abstract_class<InstancePlaceholder>();
	scene_abstract_class<Viewport>();
	scene_class<SubViewport>();
	scene_class<ViewportTexture>();
	// scene_virtual_class<CompositorEffect>();
	// scene_abstract_class<MultiplayerPeer>();
	// scene_class<MultiplayerPeerExtension>();
	// scene_abstract_class<MultiplayerAPI>();
	// scene_class<MultiplayerAPIExtension>();
	// scene_class<HTTPRequest>();
	scene_class<Timer>();
	scene_class<CanvasLayer>();
	// scene_class<CanvasModulate>();
	scene_class<ResourcePreloader>();
	scene_class<Window>();
	scene_class<StatusIndicator>();
	// scene_class<ButtonGroup>();
	// scene_virtual_class<BaseButton>();
}

void register_scene_group_2() {
	scene_class<Control>();
	// scene_class<Button>();
	// scene_class<Label>();
	// scene_abstract_class<ScrollBar>();
	// scene_class<HScrollBar>();
	// scene_class<VScrollBar>();
	// scene_class<ProgressBar>();
	// scene_abstract_class<Slider>();
	// scene_class<HSlider>();
	// scene_class<VSlider>();
	scene_class<Popup>();
	scene_class<PopupPanel>();
	// scene_class<CheckBox>();
	// scene_class<CheckButton>();
	// scene_class<LinkButton>();
	scene_class<Panel>();
	// scene_virtual_class<Range>();
}

void register_scene_group_3() {
	// scene_class<TextureRect>();
	// scene_class<ColorRect>();
	// scene_class<NinePatchRect>();
	// scene_class<ReferenceRect>();
	// scene_class<AspectRatioContainer>();
	// scene_class<TabContainer>();
	// scene_class<TabBar>();
	// scene_abstract_class<Separator>();
	// scene_class<HSeparator>();
	// scene_class<VSeparator>();
	// scene_class<TextureButton>();
	// scene_class<Container>();
	// scene_class<BoxContainer>();
	// scene_class<HBoxContainer>();
	// scene_class<VBoxContainer>();
	// scene_class<GridContainer>();
	// scene_class<CenterContainer>();
	// scene_class<ScrollContainer>();
	// scene_class<PanelContainer>();
	// scene_class<FlowContainer>();
	// scene_class<HFlowContainer>();
	// scene_class<VFlowContainer>();
	// scene_class<MarginContainer>();
}

void register_scene_group_4() {
	// scene_class<TextureProgressBar>();
	// scene_class<ItemList>();
	// scene_class<LineEdit>();
	// scene_class<VideoStreamPlayer>();
	// scene_virtual_class<VideoStreamPlayback>();
	// scene_virtual_class<VideoStream>();
	// scene_class<FileDialog>();
	// scene_class<PopupMenu>();
	// scene_class<Tree>();
	// scene_class<TextEdit>();
	// scene_class<CodeEdit>();
	// scene_class<SyntaxHighlighter>();
	// scene_class<CodeHighlighter>();
	// scene_abstract_class<TreeItem>();
	// scene_class<MenuBar>();
	// scene_class<MenuButton>();
	// scene_class<OptionButton>();
	// scene_class<SpinBox>();
	// scene_class<ColorPicker>();
	// scene_class<ColorPickerButton>();
	// scene_class<RichTextLabel>();
	// scene_class<RichTextEffect>();
	// scene_class<CharFXTransform>();
	// scene_class<AcceptDialog>();
	// scene_class<ConfirmationDialog>();
	// scene_class<SubViewportContainer>();
	// scene_class<SplitContainer>();
	// scene_class<HSplitContainer>();
	// scene_class<VSplitContainer>();
	// scene_class<GraphElement>();
	// scene_class<GraphNode>();
	// scene_class<GraphFrame>();
	// scene_class<GraphEdit>();
}

void register_scene_group_5() {
	// scene_class<Tween>();
	// scene_abstract_class<Tweener>();
	// scene_class<PropertyTweener>();
	// scene_class<IntervalTweener>();
	// scene_class<CallbackTweener>();
	// scene_class<MethodTweener>();
	// scene_class<SubtweenTweener>();
	// scene_abstract_class<AnimationMixer>();
	// scene_class<AnimationPlayer>();
	// scene_class<AnimationTree>();
	// scene_class<AnimationNode>();
	// scene_class<AnimationRootNode>();
	// scene_class<AnimationNodeBlendTree>();
	// scene_class<AnimationNodeBlendSpace1D>();
	// scene_class<AnimationNodeBlendSpace2D>();
	// scene_class<AnimationNodeStateMachine>();
	// scene_class<AnimationNodeStateMachinePlayback>();
	// scene_virtual_class<AnimationNodeExtension>();
	// scene_class<AnimationNodeSync>();
	// scene_class<AnimationNodeStateMachineTransition>();
	// scene_class<AnimationNodeOutput>();
	// scene_class<AnimationNodeOneShot>();
	// scene_class<AnimationNodeAnimation>();
	// scene_class<AnimationNodeAdd2>();
	// scene_class<AnimationNodeAdd3>();
	// scene_class<AnimationNodeBlend2>();
	// scene_class<AnimationNodeBlend3>();
	// scene_class<AnimationNodeSub2>();
	// scene_class<AnimationNodeTimeScale>();
	// scene_class<AnimationNodeTimeSeek>();
	// scene_class<AnimationNodeTransition>();
	scene_class<ShaderGlobalsOverride>();
}

void register_scene_group_6() {
	scene_class<Node3D>();
	// scene_abstract_class<Node3DGizmo>();
	// scene_class<Skin>();
	// scene_abstract_class<SkinReference>();
	// scene_class<Skeleton3D>();
	// scene_class<ImporterMesh>();
	// scene_class<ImporterMeshInstance3D>();
	// scene_virtual_class<VisualInstance3D>();
	// scene_virtual_class<GeometryInstance3D>();
	scene_class<Camera3D>();
	scene_class<AudioListener3D>();
	// scene_class<XRCamera3D>();
	// scene_class<XRNode3D>();
	// scene_class<XRController3D>();
	// scene_class<XRAnchor3D>();
	// scene_class<XROrigin3D>();
	// scene_class<XRBodyModifier3D>();
	// scene_class<XRHandModifier3D>();
	// scene_class<XRFaceModifier3D>();
	// scene_class<MeshInstance3D>();
	// scene_class<OccluderInstance3D>();
	// scene_abstract_class<Occluder3D>();
	// scene_class<ArrayOccluder3D>();
	// scene_class<QuadOccluder3D>();
	// scene_class<BoxOccluder3D>();
	// scene_class<SphereOccluder3D>();
	// scene_class<PolygonOccluder3D>();
	// scene_abstract_class<SpriteBase3D>();
	// scene_class<Sprite3D>();
	// scene_class<AnimatedSprite3D>();
	// scene_class<Label3D>();
	// scene_abstract_class<Light3D>();
	// scene_class<DirectionalLight3D>();
	// scene_class<OmniLight3D>();
	// scene_class<SpotLight3D>();
	// scene_class<ReflectionProbe>();
	// scene_class<Decal>();
	// scene_class<VoxelGI>();
	// scene_class<VoxelGIData>();
	// scene_class<LightmapGI>();
	// scene_class<LightmapGIData>();
	// scene_class<LightmapProbe>();
	// scene_abstract_class<Lightmapper>();
	// scene_class<GPUParticles3D>();
	// scene_abstract_class<GPUParticlesCollision3D>();
	// scene_class<GPUParticlesCollisionBox3D>();
	// scene_class<GPUParticlesCollisionSphere3D>();
	// scene_class<GPUParticlesCollisionSDF3D>();
	// scene_class<GPUParticlesCollisionHeightField3D>();
	// scene_abstract_class<GPUParticlesAttractor3D>();
	// scene_class<GPUParticlesAttractorBox3D>();
	// scene_class<GPUParticlesAttractorSphere3D>();
	// scene_class<GPUParticlesAttractorVectorField3D>();
	// scene_class<CPUParticles3D>();
	// scene_class<Marker3D>();
	// scene_class<RootMotionView>();
	// scene_virtual_class<SkeletonModifier3D>();
	// scene_class<RetargetModifier3D>();
	// scene_class<SpringBoneSimulator3D>();
	// scene_virtual_class<SpringBoneCollision3D>();
	// scene_class<SpringBoneCollisionSphere3D>();
	// scene_class<SpringBoneCollisionCapsule3D>();
	// scene_class<SpringBoneCollisionPlane3D>();
}

void register_scene_group_7() {
	// scene_abstract_class<CollisionObject3D>();
	// scene_abstract_class<PhysicsBody3D>();
	// scene_class<StaticBody3D>();
	// scene_class<AnimatableBody3D>();
	// scene_class<RigidBody3D>();
	// scene_class<KinematicCollision3D>();
	// scene_class<CharacterBody3D>();
	// scene_class<SpringArm3D>();
	// scene_class<PhysicalBoneSimulator3D>();
	// scene_class<PhysicalBone3D>();
	// scene_class<SoftBody3D>();
	// scene_class<SkeletonIK3D>();
	// scene_class<BoneAttachment3D>();
	// scene_class<LookAtModifier3D>();
	// scene_class<VehicleBody3D>();
	// scene_class<VehicleWheel3D>();
	// scene_class<Area3D>();
	// scene_class<CollisionShape3D>();
	// scene_class<CollisionPolygon3D>();
	// scene_class<RayCast3D>();
	// scene_class<ShapeCast3D>();
	// scene_class<MultiMeshInstance3D>();
	// scene_class<Curve3D>();
	// scene_class<Path3D>();
	// scene_class<PathFollow3D>();
	// scene_class<VisibleOnScreenNotifier3D>();
	// scene_class<VisibleOnScreenEnabler3D>();
	// scene_class<WorldEnvironment>();
	// scene_class<FogVolume>();
	// scene_class<FogMaterial>();
	// scene_class<RemoteTransform3D>();
	// scene_abstract_class<Joint3D>();
	// scene_class<PinJoint3D>();
	// scene_class<HingeJoint3D>();
	// scene_class<SliderJoint3D>();
	// scene_class<ConeTwistJoint3D>();
	// scene_class<Generic6DOFJoint3D>();
	// scene_class<NavigationRegion3D>();
	// scene_class<NavigationAgent3D>();
	// scene_class<NavigationObstacle3D>();
	// scene_class<NavigationLink3D>();
}

void register_scene_group_8() {
	// scene_class<Shader>();
	// scene_class<VisualShader>();
	// scene_class<ShaderInclude>();
	// scene_abstract_class<VisualShaderNode>();
	// scene_class<VisualShaderNodeCustom>();
	// scene_class<VisualShaderNodeInput>();
	// scene_abstract_class<VisualShaderNodeOutput>();
	// scene_abstract_class<VisualShaderNodeResizableBase>();
	// scene_abstract_class<VisualShaderNodeGroupBase>();
	// scene_abstract_class<VisualShaderNodeConstant>();
	// scene_abstract_class<VisualShaderNodeVectorBase>();
	// scene_class<VisualShaderNodeFrame>();
	// scene_class<VisualShaderNodeComment>();
	// scene_class<VisualShaderNodeFloatConstant>();
	// scene_class<VisualShaderNodeIntConstant>();
	// scene_class<VisualShaderNodeUIntConstant>();
	// scene_class<VisualShaderNodeBooleanConstant>();
	// scene_class<VisualShaderNodeColorConstant>();
	// scene_class<VisualShaderNodeVec2Constant>();
	// scene_class<VisualShaderNodeVec3Constant>();
	// scene_class<VisualShaderNodeVec4Constant>();
	// scene_class<VisualShaderNodeTransformConstant>();
	// scene_class<VisualShaderNodeFloatOp>();
	// scene_class<VisualShaderNodeIntOp>();
	// scene_class<VisualShaderNodeUIntOp>();
	// scene_class<VisualShaderNodeVectorOp>();
	// scene_class<VisualShaderNodeColorOp>();
	// scene_class<VisualShaderNodeTransformOp>();
	// scene_class<VisualShaderNodeTransformVecMult>();
	// scene_class<VisualShaderNodeFloatFunc>();
	// scene_class<VisualShaderNodeIntFunc>();
	// scene_class<VisualShaderNodeUIntFunc>();
	// scene_class<VisualShaderNodeVectorFunc>();
	// scene_class<VisualShaderNodeColorFunc>();
	// scene_class<VisualShaderNodeTransformFunc>();
	// scene_class<VisualShaderNodeUVFunc>();
	// scene_class<VisualShaderNodeUVPolarCoord>();
	// scene_class<VisualShaderNodeDotProduct>();
	// scene_class<VisualShaderNodeVectorLen>();
	// scene_class<VisualShaderNodeDeterminant>();
	// scene_class<VisualShaderNodeDerivativeFunc>();
	// scene_class<VisualShaderNodeClamp>();
	// scene_class<VisualShaderNodeFaceForward>();
	// scene_class<VisualShaderNodeOuterProduct>();
	// scene_class<VisualShaderNodeSmoothStep>();
	// scene_class<VisualShaderNodeStep>();
	// scene_class<VisualShaderNodeVectorDistance>();
	// scene_class<VisualShaderNodeVectorRefract>();
	// scene_class<VisualShaderNodeMix>();
	// scene_class<VisualShaderNodeVectorCompose>();
	// scene_class<VisualShaderNodeTransformCompose>();
	// scene_class<VisualShaderNodeVectorDecompose>();
	// scene_class<VisualShaderNodeTransformDecompose>();
	// scene_class<VisualShaderNodeTexture>();
	// scene_class<VisualShaderNodeCurveTexture>();
	// scene_class<VisualShaderNodeCurveXYZTexture>();
	// scene_abstract_class<VisualShaderNodeSample3D>();
	// scene_class<VisualShaderNodeTexture2DArray>();
	// scene_class<VisualShaderNodeTexture3D>();
	// scene_class<VisualShaderNodeCubemap>();
	// scene_abstract_class<VisualShaderNodeParameter>();
	// scene_class<VisualShaderNodeParameterRef>();
	// scene_class<VisualShaderNodeFloatParameter>();
	// scene_class<VisualShaderNodeIntParameter>();
	// scene_class<VisualShaderNodeUIntParameter>();
	// scene_class<VisualShaderNodeBooleanParameter>();
	// scene_class<VisualShaderNodeColorParameter>();
	// scene_class<VisualShaderNodeVec2Parameter>();
	// scene_class<VisualShaderNodeVec3Parameter>();
	// scene_class<VisualShaderNodeVec4Parameter>();
	// scene_class<VisualShaderNodeTransformParameter>();
	// scene_abstract_class<VisualShaderNodeTextureParameter>();
	// scene_class<VisualShaderNodeTexture2DParameter>();
	// scene_class<VisualShaderNodeTextureParameterTriplanar>();
	// scene_class<VisualShaderNodeTexture2DArrayParameter>();
	// scene_class<VisualShaderNodeTexture3DParameter>();
	// scene_class<VisualShaderNodeCubemapParameter>();
	// scene_class<VisualShaderNodeLinearSceneDepth>();
	// scene_class<VisualShaderNodeWorldPositionFromDepth>();
	// scene_class<VisualShaderNodeScreenNormalWorldSpace>();
	// scene_class<VisualShaderNodeIf>();
	// scene_class<VisualShaderNodeSwitch>();
	// scene_class<VisualShaderNodeFresnel>();
	// scene_class<VisualShaderNodeExpression>();
	// scene_class<VisualShaderNodeGlobalExpression>();
	// scene_class<VisualShaderNodeIs>();
	// scene_class<VisualShaderNodeCompare>();
	// scene_class<VisualShaderNodeMultiplyAdd>();
	// scene_class<VisualShaderNodeBillboard>();
	// scene_class<VisualShaderNodeDistanceFade>();
	// scene_class<VisualShaderNodeProximityFade>();
	// scene_class<VisualShaderNodeRandomRange>();
	// scene_class<VisualShaderNodeRemap>();
	// scene_class<VisualShaderNodeRotationByAxis>();
	// scene_abstract_class<VisualShaderNodeVarying>();
	// scene_class<VisualShaderNodeVaryingSetter>();
	// scene_class<VisualShaderNodeVaryingGetter>();
	// scene_class<VisualShaderNodeReroute>();
	// scene_class<VisualShaderNodeSDFToScreenUV>();
	// scene_class<VisualShaderNodeScreenUVToSDF>();
	// scene_class<VisualShaderNodeTextureSDF>();
	// scene_class<VisualShaderNodeTextureSDFNormal>();
	// scene_class<VisualShaderNodeSDFRaymarch>();
	// scene_class<VisualShaderNodeParticleOutput>();
	// scene_abstract_class<VisualShaderNodeParticleEmitter>();
	// scene_class<VisualShaderNodeParticleSphereEmitter>();
	// scene_class<VisualShaderNodeParticleBoxEmitter>();
	// scene_class<VisualShaderNodeParticleRingEmitter>();
	// scene_class<VisualShaderNodeParticleMeshEmitter>();
	// scene_class<VisualShaderNodeParticleMultiplyByAxisAngle>();
	// scene_class<VisualShaderNodeParticleConeVelocity>();
	// scene_class<VisualShaderNodeParticleRandomness>();
	// scene_class<VisualShaderNodeParticleAccelerator>();
	// scene_class<VisualShaderNodeParticleEmit>();
	scene_virtual_class<Material>();
	// scene_class<PlaceholderMaterial>();
	// scene_class<ShaderMaterial>();
	scene_abstract_class<CanvasItem>();
	scene_class<CanvasTexture>();
	// scene_class<CanvasItemMaterial>();
	// Its shared setup, before the next class:
	// SceneTree::add_idle_callback(CanvasItemMaterial::flush_pending_updates);
	// CanvasItemMaterial::create_shader_names();
	scene_class<Node2D>();
	// scene_class<CanvasGroup>();
	// scene_class<CPUParticles2D>();
	// scene_class<GPUParticles2D>();
	// scene_class<Sprite2D>();
	// scene_class<SpriteFrames>();
	// scene_class<AnimatedSprite2D>();
	// scene_class<Marker2D>();
	// scene_class<Line2D>();
	// scene_class<MeshInstance2D>();
	// scene_class<MultiMeshInstance2D>();
	// scene_abstract_class<CollisionObject2D>();
	// scene_abstract_class<PhysicsBody2D>();
	// scene_class<StaticBody2D>();
	// scene_class<AnimatableBody2D>();
	// scene_class<RigidBody2D>();
	// scene_class<CharacterBody2D>();
	// scene_class<KinematicCollision2D>();
	// scene_class<Area2D>();
	// scene_class<CollisionShape2D>();
	// scene_class<CollisionPolygon2D>();
	// scene_class<RayCast2D>();
	// scene_class<ShapeCast2D>();
	// scene_class<VisibleOnScreenNotifier2D>();
	// scene_class<VisibleOnScreenEnabler2D>();
	// scene_class<Polygon2D>();
	// scene_class<Skeleton2D>();
	// scene_class<Bone2D>();
	// scene_abstract_class<Light2D>();
	// scene_class<PointLight2D>();
	// scene_class<DirectionalLight2D>();
	// scene_class<LightOccluder2D>();
	// scene_class<OccluderPolygon2D>();
	// scene_class<BackBufferCopy>();
}

void register_scene_group_9() {
	scene_class<Camera2D>();
	scene_class<AudioListener2D>();
	// scene_abstract_class<Joint2D>();
	// scene_class<PinJoint2D>();
	// scene_class<GrooveJoint2D>();
	// scene_class<DampedSpringJoint2D>();
	// scene_class<TileSet>();
	// scene_abstract_class<TileSetSource>();
	// scene_class<TileSetAtlasSource>();
	// scene_class<TileSetScenesCollectionSource>();
	// scene_class<TileMapPattern>();
	// scene_class<TileData>();
	// scene_class<TileMap>();
	// scene_class<TileMapLayer>();
	// scene_class<Parallax2D>();
	// scene_class<ParallaxBackground>();
	// scene_class<ParallaxLayer>();
	// scene_class<TouchScreenButton>();
	// scene_class<RemoteTransform2D>();
	// scene_class<SkeletonModificationStack2D>();
	// scene_class<SkeletonModification2D>();
	// scene_class<SkeletonModification2DLookAt>();
	// scene_class<SkeletonModification2DCCDIK>();
	// scene_class<SkeletonModification2DFABRIK>();
	// scene_class<SkeletonModification2DJiggle>();
	// scene_class<SkeletonModification2DTwoBoneIK>();
	// scene_class<SkeletonModification2DStackHolder>();
	// scene_class<PhysicalBone2D>();
	// scene_class<SkeletonModification2DPhysicalBones>();
}

void register_scene_group_10() {
	// scene_class<ParticleProcessMaterial>();
	// Its shared setup, before the next class:
	// SceneTree::add_idle_callback(ParticleProcessMaterial::flush_pending_updates);
	// ParticleProcessMaterial::create_shader_names();
	scene_virtual_class<Mesh>();
	// scene_class<MeshConvexDecompositionSettings>();
	// scene_class<ArrayMesh>();
	// scene_class<PlaceholderMesh>();
	// scene_class<ImmediateMesh>();
	scene_class<MultiMesh>();
	// scene_class<SurfaceTool>();
	// scene_class<MeshDataTool>();
	// scene_class<AudioStreamPlayer3D>();
	// scene_virtual_class<PrimitiveMesh>();
	// scene_class<BoxMesh>();
	// scene_class<CapsuleMesh>();
	// scene_class<CylinderMesh>();
	// scene_class<PlaneMesh>();
	// scene_class<PrismMesh>();
	// scene_class<QuadMesh>();
	// scene_class<SphereMesh>();
	// scene_class<TextMesh>();
	// scene_class<TorusMesh>();
	// scene_class<TubeTrailMesh>();
	// scene_class<RibbonTrailMesh>();
	// scene_class<PointMesh>();
	// scene_abstract_class<BaseMaterial3D>();
	// scene_class<StandardMaterial3D>();
	// scene_class<ORMMaterial3D>();
	// scene_class<ProceduralSkyMaterial>();
	// scene_class<PanoramaSkyMaterial>();
	// scene_class<PhysicalSkyMaterial>();
	// Its shared setup, before the next class:
	// SceneTree::add_idle_callback(BaseMaterial3D::flush_pending_updates);
	// BaseMaterial3D::create_shader_names();
	// scene_class<MeshLibrary>();
	// scene_class<NavigationMeshSourceGeometryData3D>();
}

void register_scene_group_11() {
	// scene_abstract_class<Shape3D>();
	// scene_class<SeparationRayShape3D>();
	// scene_class<SphereShape3D>();
	// scene_class<BoxShape3D>();
	// scene_class<CapsuleShape3D>();
	// scene_class<CylinderShape3D>();
	// scene_class<HeightMapShape3D>();
	// scene_class<WorldBoundaryShape3D>();
	// scene_class<ConvexPolygonShape3D>();
	// scene_class<ConcavePolygonShape3D>();
	scene_class<World3D>();
}

void register_scene_group_12() {
	// scene_class<PhysicsMaterial>();
	// scene_class<Compositor>();
	// scene_class<Environment>();
	// scene_virtual_class<CameraAttributes>();
	// scene_class<CameraAttributesPhysical>();
	// scene_class<CameraAttributesPractical>();
	scene_class<World2D>();
	scene_virtual_class<Texture>();
	scene_virtual_class<Texture2D>();
	// scene_class<Sky>();
	// scene_class<CompressedTexture2D>();
	// scene_class<PortableCompressedTexture2D>();
	// scene_class<ImageTexture>();
	scene_class<AtlasTexture>();
	// scene_class<MeshTexture>();
	// scene_class<CurveTexture>();
	// scene_class<CurveXYZTexture>();
	// scene_class<GradientTexture1D>();
	// scene_class<GradientTexture2D>();
	// scene_class<AnimatedTexture>();
	// scene_class<CameraTexture>();
	// scene_class<ExternalTexture>();
	// scene_virtual_class<TextureLayered>();
	// scene_abstract_class<ImageTextureLayered>();
	// scene_virtual_class<Texture3D>();
	// scene_class<ImageTexture3D>();
	// scene_class<CompressedTexture3D>();
	// scene_class<Cubemap>();
	// scene_class<CubemapArray>();
	// scene_class<Texture2DArray>();
	// scene_abstract_class<CompressedTextureLayered>();
	// scene_class<CompressedCubemap>();
	// scene_class<CompressedCubemapArray>();
	// scene_class<CompressedTexture2DArray>();
	// scene_class<PlaceholderTexture2D>();
	// scene_class<PlaceholderTexture3D>();
	// scene_abstract_class<PlaceholderTextureLayered>();
	// scene_class<PlaceholderTexture2DArray>();
	// scene_class<PlaceholderCubemap>();
	// scene_class<PlaceholderCubemapArray>();
	// scene_class<Texture2DRD>();
	// scene_abstract_class<TextureLayeredRD>();
	// scene_class<Texture2DArrayRD>();
	// scene_class<TextureCubemapRD>();
	// scene_class<TextureCubemapArrayRD>();
	// scene_class<Texture3DRD>();
	// scene_class<Animation>();
	// scene_class<AnimationLibrary>();
	scene_abstract_class<Font>();
	// scene_class<FontFile>();
	// scene_class<FontVariation>();
	// scene_class<SystemFont>();
	// scene_class<ColorPalette>();
	// scene_class<Curve>();
	// scene_class<LabelSettings>();
	// scene_class<TextLine>();
	// scene_class<TextParagraph>();
	scene_virtual_class<StyleBox>();
	// scene_class<StyleBoxEmpty>();
	// scene_class<StyleBoxTexture>();
	scene_class<StyleBoxFlat>();
	// scene_class<StyleBoxLine>();
	scene_class<Theme>();
	// Not in the list, made at run time by windows and the theme database once the class
	// database is sealed: registered here so that their first instance finds its class.
	scene_abstract_class<ThemeOwner>();
	scene_abstract_class<ThemeContext>();
	scene_abstract_class<ThemeDB>();
	// scene_class<BitMap>();
	// scene_class<Gradient>();
	// scene_class<SkeletonProfile>();
	// scene_class<SkeletonProfileHumanoid>();
	// scene_class<BoneMap>();
}

void register_scene_group_13() {
	// scene_class<AudioStreamPlayer>();
	// scene_class<AudioStreamWAV>();
	// scene_class<AudioStreamPolyphonic>();
	// scene_abstract_class<AudioStreamPlaybackPolyphonic>();
}

void register_scene_group_14() {
	// scene_class<AudioStreamPlayer2D>();
	// scene_abstract_class<Shape2D>();
	// scene_class<WorldBoundaryShape2D>();
	// scene_class<SegmentShape2D>();
	// scene_class<SeparationRayShape2D>();
	// scene_class<CircleShape2D>();
	// scene_class<RectangleShape2D>();
	// scene_class<CapsuleShape2D>();
	// scene_class<ConvexPolygonShape2D>();
	// scene_class<ConcavePolygonShape2D>();
	// scene_class<Curve2D>();
	// scene_class<Path2D>();
	// scene_class<PathFollow2D>();
	// scene_class<PolygonPathFinder>();
	// scene_class<NavigationMesh>();
	// scene_class<NavigationMeshSourceGeometryData2D>();
	// scene_class<NavigationPolygon>();
	// scene_class<NavigationRegion2D>();
	// scene_class<NavigationAgent2D>();
	// scene_class<NavigationObstacle2D>();
	// scene_class<NavigationLink2D>();
}

void register_scene_group_15() {
	scene_abstract_class<SceneState>();
	scene_class<PackedScene>();
	scene_class<SceneTree>();
	scene_abstract_class<SceneTreeTimer>();
}

// --- Old class names ---------------------------------------------------------------------------

// Old names whose current class is the same name followed by "3D".
const char *const scene_old_names_3d[] = {
	"Area",
	"AStar",
	"BoneAttachment",
	"BoxShape",
	"Camera",
	"CapsuleShape",
	"ClippedCamera",
	"CollisionObject",
	"CollisionPolygon",
	"CollisionShape",
	"ConcavePolygonShape",
	"ConeTwistJoint",
	"ConvexPolygonShape",
	"CPUParticles",
	"CSGBox",
	"CSGCombiner",
	"CSGCylinder",
	"CSGMesh",
	"CSGPolygon",
	"CSGPrimitive",
	"CSGShape",
	"CSGSphere",
	"CSGTorus",
	"CylinderShape",
	"DirectionalLight",
	"Generic6DOFJoint",
	"HeightMapShape",
	"HingeJoint",
	"Joint",
	"KinematicCollision",
	"Light",
	"MeshInstance",
	"MultiMeshInstance",
	"NavigationAgent",
	"NavigationObstacle",
	"NavigationRegion",
	"NavigationServer",
	"OmniLight",
	"Path",
	"PathFollow",
	"PhysicalBone",
	"PhysicsBody",
	"PhysicsDirectBodyState",
	"PhysicsDirectSpaceState",
	"PhysicsServer",
	"PhysicsShapeQueryParameters",
	"PinJoint",
	"RayCast",
	"RemoteTransform",
	"RigidBody",
	"Shape",
	"Skeleton",
	"SkeletonIK",
	"SliderJoint",
	"SoftBody",
	"SphereShape",
	"SpotLight",
	"SpringArm",
	"StaticBody",
	"VehicleBody",
	"VehicleWheel",
	"World",
};

// Other old names, with the class each now stands for. Some current classes belong to other
// layers or to no class of this program; recording does not look them up.
const char *const scene_old_names[][2] = {
	{ "AnimationTreePlayer", "AnimationTree" },
	{ "BakedLightmap", "LightmapGI" },
	{ "BakedLightmapData", "LightmapGIData" },
	{ "BitmapFont", "FontFile" },
	{ "DynamicFont", "FontFile" },
	{ "DynamicFontData", "FontFile" },
	{ "Navigation3D", "Node3D" },
	{ "Navigation2D", "Node2D" },
	{ "OpenSimplexNoise", "FastNoiseLite" },
	{ "ProximityGroup", "Node3D" },
	{ "ToolButton", "Button" },
	{ "YSort", "Node2D" },
	{ "Portal", "Node3D" },
	{ "Room", "Node3D" },
	{ "RoomManager", "Node3D" },
	{ "RoomGroup", "Node3D" },
	{ "Occluder", "Node3D" },
	{ "OccluderShapeSphere", "Resource" },
	{ "AnimatedSprite", "AnimatedSprite2D" },
	{ "ARVRCamera", "XRCamera3D" },
	{ "ARVRController", "XRController3D" },
	{ "ARVRAnchor", "XRAnchor3D" },
	{ "ARVRInterface", "XRInterface" },
	{ "ARVROrigin", "XROrigin3D" },
	{ "ARVRPositionalTracker", "XRPositionalTracker" },
	{ "ARVRServer", "XRServer" },
	{ "CubeMesh", "BoxMesh" },
	{ "EditorSpatialGizmo", "EditorNode3DGizmo" },
	{ "EditorSpatialGizmoPlugin", "EditorNode3DGizmoPlugin" },
	{ "GIProbe", "VoxelGI" },
	{ "GIProbeData", "VoxelGIData" },
	{ "GradientTexture", "GradientTexture1D" },
	{ "KinematicBody", "CharacterBody3D" },
	{ "KinematicBody2D", "CharacterBody2D" },
	{ "Light2D", "PointLight2D" },
	{ "LineShape2D", "WorldBoundaryShape2D" },
	{ "Listener", "AudioListener3D" },
	{ "NavigationMeshInstance", "NavigationRegion3D" },
	{ "NavigationPolygonInstance", "NavigationRegion2D" },
	{ "Navigation2DServer", "NavigationServer2D" },
	{ "PanoramaSky", "Sky" },
	{ "Particles", "GPUParticles3D" },
	{ "Particles2D", "GPUParticles2D" },
	{ "ParticlesMaterial", "ParticleProcessMaterial" },
	{ "Physics2DDirectBodyState", "PhysicsDirectBodyState2D" },
	{ "Physics2DDirectSpaceState", "PhysicsDirectSpaceState2D" },
	{ "Physics2DServer", "PhysicsServer2D" },
	{ "Physics2DShapeQueryParameters", "PhysicsShapeQueryParameters2D" },
	{ "Physics2DTestMotionResult", "PhysicsTestMotionResult2D" },
	{ "PlaneShape", "WorldBoundaryShape3D" },
	{ "Position2D", "Marker2D" },
	{ "Position3D", "Marker3D" },
	{ "ProceduralSky", "Sky" },
	{ "RayShape", "SeparationRayShape3D" },
	{ "RayShape2D", "SeparationRayShape2D" },
	{ "RigidDynamicBody2D", "RigidBody2D" },
	{ "RigidDynamicBody3D", "RigidBody3D" },
	{ "ShortCut", "Shortcut" },
	{ "SoftDynamicBody3D", "SoftBody3D" },
	{ "Spatial", "Node3D" },
	{ "SpatialGizmo", "Node3DGizmo" },
	{ "SpatialMaterial", "StandardMaterial3D" },
	{ "Sprite", "Sprite2D" },
	{ "StreamTexture", "CompressedTexture2D" },
	{ "TextureProgress", "TextureProgressBar" },
	{ "VideoPlayer", "VideoStreamPlayer" },
	{ "ViewportContainer", "SubViewportContainer" },
	{ "Viewport", "SubViewport" },
	{ "VisibilityEnabler", "VisibleOnScreenEnabler3D" },
	{ "VisibilityNotifier", "VisibleOnScreenNotifier3D" },
	{ "VisibilityNotifier2D", "VisibleOnScreenNotifier2D" },
	{ "VisibilityNotifier3D", "VisibleOnScreenNotifier3D" },
	{ "VisualServer", "RenderingServer" },
	{ "VisualShaderNodeScalarConstant", "VisualShaderNodeFloatConstant" },
	{ "VisualShaderNodeScalarFunc", "VisualShaderNodeFloatFunc" },
	{ "VisualShaderNodeScalarOp", "VisualShaderNodeFloatOp" },
	{ "VisualShaderNodeScalarClamp", "VisualShaderNodeClamp" },
	{ "VisualShaderNodeVectorClamp", "VisualShaderNodeClamp" },
	{ "VisualShaderNodeScalarInterp", "VisualShaderNodeMix" },
	{ "VisualShaderNodeVectorInterp", "VisualShaderNodeMix" },
	{ "VisualShaderNodeVectorScalarMix", "VisualShaderNodeMix" },
	{ "VisualShaderNodeScalarSmoothStep", "VisualShaderNodeSmoothStep" },
	{ "VisualShaderNodeVectorSmoothStep", "VisualShaderNodeSmoothStep" },
	{ "VisualShaderNodeVectorScalarSmoothStep", "VisualShaderNodeSmoothStep" },
	{ "VisualShaderNodeVectorScalarStep", "VisualShaderNodeStep" },
	{ "VisualShaderNodeScalarSwitch", "VisualShaderNodeSwitch" },
	{ "VisualShaderNodeScalarTransformMult", "VisualShaderNodeTransformOp" },
	{ "VisualShaderNodeScalarDerivativeFunc", "VisualShaderNodeDerivativeFunc" },
	{ "VisualShaderNodeVectorDerivativeFunc", "VisualShaderNodeDerivativeFunc" },
	{ "VisualShaderNodeBooleanUniform", "VisualShaderNodeBooleanParameter" },
	{ "VisualShaderNodeColorUniform", "VisualShaderNodeColorParameter" },
	{ "VisualShaderNodeScalarUniform", "VisualShaderNodeFloatParameter" },
	{ "VisualShaderNodeCubeMapUniform", "VisualShaderNodeCubemapParameter" },
	{ "VisualShaderNodeTextureUniform", "VisualShaderNodeTexture2DParameter" },
	{ "VisualShaderNodeTextureUniformTriplanar", "VisualShaderNodeTextureParameterTriplanar" },
	{ "VisualShaderNodeTransformUniform", "VisualShaderNodeTransformParameter" },
	{ "VisualShaderNodeVec3Uniform", "VisualShaderNodeVec3Parameter" },
	{ "VisualShaderNodeUniform", "VisualShaderNodeParameter" },
	{ "VisualShaderNodeUniformRef", "VisualShaderNodeParameterRef" },
	{ "AudioStreamOGGVorbis", "AudioStreamOggVorbis" },
	{ "AudioStreamSample", "AudioStreamWAV" },
	{ "OGGPacketSequence", "OggPacketSequence" },
	{ "StreamCubemap", "CompressedCubemap" },
	{ "StreamCubemapArray", "CompressedCubemapArray" },
	{ "StreamTexture2D", "CompressedTexture2D" },
	{ "StreamTexture2DArray", "CompressedTexture2DArray" },
	{ "StreamTexture3D", "CompressedTexture3D" },
	{ "StreamTextureLayered", "CompressedTextureLayered" },
	{ "VisualShaderNodeFloatUniform", "VisualShaderNodeFloatParameter" },
};

static_assert(sizeof(scene_old_names_3d) / sizeof(scene_old_names_3d[0]) + sizeof(scene_old_names) / sizeof(scene_old_names[0]) == 171,
		"171 old class names");

void record_scene_old_names() {
	for (const char *old_name : scene_old_names_3d) {
		ClassDB::add_compatibility_class(StringName(old_name), StringName(String(old_name) + "3D"));
	}
	for (const auto &entry : scene_old_names) {
		ClassDB::add_compatibility_class(StringName(entry[0]), StringName(entry[1]));
	}
}

// --- Settings ------------------------------------------------------------------------------------

// "gui/common/swap_cancel_ok", only with a display server, whose default it takes; then
// the root layout direction of controls and windows.
void define_scene_interface_settings(ProjectSettings *p_settings) {
	bool swap_cancel_ok = false;
	DisplayServer *display_server = DisplayServer::get_singleton();
	if (display_server != nullptr && p_settings != nullptr) {
		swap_cancel_ok = p_settings->global_def("gui/common/swap_cancel_ok", display_server->get_swap_cancel_ok(), false, true, false, false);
	}
	(void)swap_cancel_ok;
	// AcceptDialog::set_swap_cancel_ok(swap_cancel_ok);

	// const int32_t direction = p_settings->get_setting_with_override("internationalization/rendering/root_node_layout_direction");
	// Control::set_root_layout_direction(direction);
	// Window::set_root_layout_direction(direction);
}

// The layer-name settings: 20 render layers of each dimension, 32 physics and navigation
// layers of each dimension and 32 avoidance layers, each a basic setting that defaults to
// an empty name, defined in this order (which gives them their built-in order).
void define_scene_layer_names(ProjectSettings *p_settings) {
	const auto define = [p_settings](const char *p_family, int32_t p_layer) {
		p_settings->global_def(vformat("%s/layer_%d", p_family, p_layer), String(), false, false, true, false);
	};
	for (int32_t i = 1; i <= 20; i++) {
		define("layer_names/2d_render", i);
		define("layer_names/3d_render", i);
	}
	for (int32_t i = 1; i <= 32; i++) {
		define("layer_names/2d_physics", i);
		define("layer_names/2d_navigation", i);
		define("layer_names/3d_physics", i);
		define("layer_names/3d_navigation", i);
	}
	for (int32_t i = 1; i <= 32; i++) {
		define("layer_names/avoidance", i);
	}
}

// Brackets a start-up or shut-down phase with the OS's benchmark measure.
class SceneBenchmarkScope {
	const char *label;

public:
	explicit SceneBenchmarkScope(const char *p_label) :
		label(p_label) {
		if (OS::get_singleton() != nullptr) {
			OS::get_singleton()->benchmark_begin_measure("Scene", label);
		}
	}
	~SceneBenchmarkScope() {
		if (OS::get_singleton() != nullptr) {
			OS::get_singleton()->benchmark_end_measure("Scene", label);
		}
	}
	SceneBenchmarkScope(const SceneBenchmarkScope &) = delete;
	SceneBenchmarkScope &operator=(const SceneBenchmarkScope &) = delete;
};

} // namespace

void register_scene_types() {
	SceneBenchmarkScope benchmark("Register Types");
	SceneStringNames::create();
	// Enables the unique names of new children.
	Node::_reset_node_hrcr_count();
	install_scene_formats();

	register_scene_group_1();
	register_scene_group_2();
	register_scene_group_3();
	register_scene_group_4();

	ProjectSettings *settings = ProjectSettings::get_singleton();
	define_scene_interface_settings(settings);

	register_scene_group_5();
	register_scene_group_6();
	register_scene_group_7();
	register_scene_group_8();
	register_scene_group_9();
	register_scene_group_10();
	register_scene_group_11();
	register_scene_group_12();
	register_scene_group_13();
	register_scene_group_14();

	// The navigation-geometry parsers:
	// MeshInstance2D::navmesh_parse_init();
	// MultiMeshInstance2D::navmesh_parse_init();
	// NavigationObstacle2D::navmesh_parse_init();
	// Polygon2D::navmesh_parse_init();
	// TileMap::navmesh_parse_init();
	// TileMapLayer::navmesh_parse_init();
	// StaticBody2D::navmesh_parse_init();
	// MeshInstance3D::navmesh_parse_init();
	// MultiMeshInstance3D::navmesh_parse_init();
	// NavigationObstacle3D::navmesh_parse_init();
	// StaticBody3D::navmesh_parse_init();

	register_scene_group_15();
	// The slots through which the node layer reaches viewports and packed scenes, now that
	// they exist.
	Viewport::install_node_hooks();
	PackedScene::install_scene_hooks();

	record_scene_old_names();
	if (settings != nullptr) {
		define_scene_layer_names(settings);
	}

	// The shared shaders of two controls, when there is a renderer to make them:
	// if (RenderingServer::get_singleton() != nullptr) {
	// 	ColorPicker::create_shaders();
	// 	GraphEdit::create_shaders();
	// }
	// start_scene_debugger();
}

void register_scene_singletons() {
	SceneBenchmarkScope benchmark("Register Singletons");
	// scene_class<ThemeDB>();
	// Engine::get_singleton()->add_singleton(Engine::Singleton("ThemeDB", ThemeDB::get_singleton()));
}

void unregister_scene_types() {
	SceneBenchmarkScope benchmark("Unregister Types");
	// stop_scene_debugger();
	remove_scene_formats();
	// BaseMaterial3D::destroy_shader_names();
	// PhysicalSkyMaterial::cleanup_shader();
	// PanoramaSkyMaterial::cleanup_shader();
	// ProceduralSkyMaterial::cleanup_shader();
	// FogMaterial::cleanup_shader();
	// ParticleProcessMaterial::destroy_shader_names();
	// CanvasItemMaterial::destroy_shader_names();
	// ColorPicker::free_shaders();
	// GraphEdit::free_shaders();
	// Last: every step above may still use the names.
	SceneStringNames::free();
}
