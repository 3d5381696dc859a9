#pragma once
// Scene objects, headless: typed engine objects with components, 3-D objects in parent/child
// trees with local and world placement, and entities with a model, scaling and a visible
// bitmask. Nothing is drawn; every object keeps what the game set so callers can be checked.
//
// Orientation is three Euler angles in degrees: x turns about the z axis (yaw), y about the y axis
// (pitch), z about the x axis (roll); the rotation is yaw * pitch * roll. An entity's scaling is
// its own: it does not move or scale the objects attached below it.

#include "Platform/engine/Animation.h"
#include "Platform/engine/Math.h"
#include "Platform/engine/Module.h"
#include "Platform/engine/SceneChanges.h"
#include "Platform/engine/ScriptTypedObject.h"
#include "Platform/engine/VString.h"

#include <deque>
#include <unordered_set>
#include <vector>

// 3x3 matrix, rows first; rotations and the scaling of prefab instances.
struct hkvMat3 {
  float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

  static hkvMat3 Identity() { return {}; }
  static hkvMat3 FromEuler(const hkvVec3& degrees);
  // Angles in the ranges (-180, 180], [-90, 90], (-180, 180].
  hkvVec3 ToEuler() const;
  hkvMat3 operator*(const hkvMat3& o) const;
  hkvVec3 operator*(const hkvVec3& v) const;
  hkvMat3 Transposed() const;
};

// The engine's own module: the type records of its scene classes live here.
namespace Vision {
VModule& GetEngineModule();
}

#define V_RUNTIME_CLASS(T) (T::GetClassTypeId())

// Anything with an engine type record. IsOfType follows the base class names through the
// object's module and the engine module.
// Objects also carry named, typed properties that scripts read and write (ScriptTypedObject.h);
// a dying object clears the script values standing for it.
class VTypedObject {
public:
  VTypedObject() = default;
  VTypedObject(const VTypedObject&) = default;
  VTypedObject& operator=(const VTypedObject&) = default;
  virtual ~VTypedObject();
  static const VType* GetClassTypeId();
  virtual const VType* GetTypeId() const { return GetClassTypeId(); }
  bool IsOfType(const VType* type) const;
  // By class name: the object's class or one of its bases.
  bool IsOfTypeName(const char* className) const;

  VisTypedVariable_cl* GetVariable(const char* name);
  VisTypedVariable_cl* GetVariableByDisplayName(const char* name);
  int GetNumVariables() const { return static_cast<int>(mVariables.size()); }
  const char* GetVariableName(int index) const;
  // Sets a property from its text; false when there is none or the text does not parse.
  virtual bool SetVariable(const char* name, const char* value);
  // Asked before a script writes a property; only VCHANGE_IS_ALLOWED lets the write through.
  virtual VVarChangeRes_e OnVariableValueChanging(VisTypedVariable_cl* variable, const char* value) {
    return VCHANGE_IS_ALLOWED;
  }
  virtual void OnVariableValueChanged(VisTypedVariable_cl* variable, const char* value) {}
  // Declares a property (empty display name: the name); it starts at zero / no text.
  VisTypedVariable_cl* AddVariable(const std::string& name, int typeCode, const std::string& displayName = "");

private:
  std::deque<VisTypedVariable_cl> mVariables;
};

class VisTypedEngineObject_cl;

class IVObjectComponent : public VTypedObject {
public:
  static const VType* GetClassTypeId();
  const VType* GetTypeId() const override { return GetClassTypeId(); }

  VisTypedEngineObject_cl* GetOwner() const { return mOwner; }
  // Called with the new owner when the component is added, with null when it is removed.
  virtual void SetOwner(VisTypedEngineObject_cl* owner) { mOwner = owner; }
  // False, with the reason in error, when the component cannot go on this object.
  virtual bool CanAttachToObject(VisTypedEngineObject_cl* object, VString& error);
  // Messages to the owner's components (animation events: VIS_MSG_EVENT).
  virtual void MessageFunction(int /*id*/, void* /*paramA*/, void* /*paramB*/) {}

private:
  VisTypedEngineObject_cl* mOwner = nullptr;
};

// Owns its components: they are deleted with the object or when removed.
class VisTypedEngineObject_cl : public VTypedObject {
public:
  ~VisTypedEngineObject_cl() override;
  static const VType* GetClassTypeId();
  const VType* GetTypeId() const override { return GetClassTypeId(); }

  // False (and a warning) when the component already has an owner or refuses this object; the
  // caller keeps a refused component.
  bool AddComponent(IVObjectComponent* component);
  // Removes and deletes it; false when it is not a component of this object.
  bool RemoveComponent(IVObjectComponent* component);
  int GetComponentCount() const { return static_cast<int>(mComponents.size()); }
  // Inline: an animation event walks a figure's components with it every time it is sent.
  IVObjectComponent* GetComponent(int index) const {
    return index >= 0 && index < GetComponentCount() ? mComponents[static_cast<size_t>(index)] : nullptr;
  }
  // The first component of the type or of a type derived from it.
  IVObjectComponent* GetComponentOfType(const VType* type) const;

private:
  std::vector<IVObjectComponent*> mComponents;
};

class VisObject3D_cl : public VisTypedEngineObject_cl {
public:
  VisObject3D_cl();
  // Detaches from the parent; children stay, detached, where they are in the world.
  ~VisObject3D_cl() override;
  VisObject3D_cl(const VisObject3D_cl&) = delete;
  VisObject3D_cl& operator=(const VisObject3D_cl&) = delete;
  static const VType* GetClassTypeId();
  const VType* GetTypeId() const override { return GetClassTypeId(); }

  // The key is empty when none was set.
  void SetObjectKey(const char* key) { mKey = key ? key : ""; }
  const char* GetObjectKey() const { return mKey.c_str(); }
  bool HasObjectKey() const { return !mKey.empty(); }

  VisObject3D_cl* GetParent() const { return mParent; }
  int GetNumChildren() const { return static_cast<int>(mChildren.size()); }
  VisObject3D_cl* GetChild(int index) const;
  // Becomes the last child of parent, keeping its place in the world. False for null, for the
  // object itself or one of its descendants (a tree has no cycles).
  bool AttachToParent(VisObject3D_cl* parent);
  // Keeps its place in the world.
  void DetachFromParent();
  // Local position and orientation back to zero: the object sits exactly on its parent.
  void ResetLocalTransformation();

  void SetPosition(const hkvVec3& world);
  hkvVec3 GetPosition() const;
  void SetOrientation(const hkvVec3& worldEuler);
  hkvVec3 GetOrientation() const;
  void SetLocalPosition(const hkvVec3& local) { mLocalPosition = local; }
  const hkvVec3& GetLocalPosition() const { return mLocalPosition; }
  void SetLocalOrientation(const hkvVec3& localEuler) { mLocalEuler = localEuler; }
  const hkvVec3& GetLocalOrientation() const { return mLocalEuler; }
  hkvMat3 GetRotationMatrix() const;
  // The world direction the object faces: its x axis.
  hkvVec3 GetDirection() const;
  // Turns the object (in the world) to face the direction, without roll; a zero vector does nothing.
  void SetDirection(const hkvVec3& direction);
  // Moves the object in the world by delta.
  void IncPosition(const hkvVec3& delta);
  // The rotation is computed on demand here; kept for callers that make it valid before reading axes.
  void EnsureCachedRotationMatrixValid() const {}

  // Order in which the scene received the object (0 for one it never did).
  unsigned long GetSceneSerial() const { return mSerial; }

  // Deletes the object and everything below it; the object pointers are invalid afterwards.
  // Only for objects made with new (the engine's creators do).
  void Remove();

private:
  friend class VisGame_cl;
  std::string mKey;
  VisObject3D_cl* mParent = nullptr;
  std::vector<VisObject3D_cl*> mChildren;
  hkvVec3 mLocalPosition;
  hkvVec3 mLocalEuler;
  unsigned long mSerial = 0;
  // The local rotation and the angles it was made from (bit for bit): most objects keep their
  // angles while their children's world places are asked for every frame.
  const hkvMat3& LocalRotation() const;
  void WorldPose(hkvVec3& position, hkvMat3& rotation) const;
  mutable hkvMat3 mLocalRotation;
  mutable hkvVec3 mLocalRotationOf;
  mutable bool mLocalRotationKnown = false;
};

class VDynamicMesh;
class VisShaderSet_cl;
class VisSurfaceTextureSet_cl;

class VisBaseEntity_cl : public VisObject3D_cl {
public:
  static constexpr unsigned int VisibleEverywhere = 0xFFFFFFFFu;
  VisBaseEntity_cl();
  ~VisBaseEntity_cl() override;
  static const VType* GetClassTypeId();
  const VType* GetTypeId() const override { return GetClassTypeId(); }

  // The model file, empty without a model.
  const char* GetModelFile() const { return mModelFile.c_str(); }
  void SetModelFile(const char* file) {
    mModelFile = file ? file : "";
    mMeshGeneration = 0;
    VSceneChanges::DrawingChanged();
  }

  void SetScaling(const hkvVec3& scaling) { mScaling = scaling; }
  void SetScaling(float uniform) { mScaling = hkvVec3(uniform, uniform, uniform); }
  const hkvVec3& GetScaling() const { return mScaling; }

  // Bit i set: shown in render contexts whose filter has bit i; 0 hides the entity.
  void SetVisibleBitmask(unsigned int mask) { mVisibleBitmask = mask; }
  unsigned int GetVisibleBitmask() const { return mVisibleBitmask; }

  // The skeletal animation configuration the entity is posed with; null for none.
  void SetAnimConfig(VisAnimConfig_cl* config) { mAnimConfig = config; }
  VisAnimConfig_cl* GetAnimConfig() const { return mAnimConfig.get(); }

  // The readable model (Models.h) of the model file; null for none or a plain model file.
  VDynamicMesh* GetMesh() const;
  // The shader set the entity is drawn with: the one set, else the model's default (made on first
  // use); null without a readable model.
  VisShaderSet_cl* GetActiveShaderSet();
  void SetShaderSet(VisShaderSet_cl* set);
  // The set made or given so far, without making one.
  VisShaderSet_cl* GetShaderSetIfPresent() const { return mShaderSet; }
  // Textures in place of the model's; null draws the model's own.
  void SetCustomTextureSet(VisSurfaceTextureSet_cl* set);
  VisSurfaceTextureSet_cl* GetCustomTextureSet() const { return mTextureSet; }

private:
  VSmartPtr<VisAnimConfig_cl> mAnimConfig;
  VisShaderSet_cl* mShaderSet = nullptr;
  VisSurfaceTextureSet_cl* mTextureSet = nullptr;
  std::string mModelFile;
  // The model manager's answer for the model file, good while its models stay (its generation).
  mutable VDynamicMesh* mMesh = nullptr;
  mutable unsigned mMeshGeneration = 0;
  hkvVec3 mScaling{1.0f, 1.0f, 1.0f};
  unsigned int mVisibleBitmask = VisibleEverywhere;
};

// The scene's objects: everything the engine creates is listed here until it is removed, and
// unloading the scene deletes what is left.
class VisGame_cl {
public:
  // Only the class "VisBaseEntity_cl"; the model must be among the data files. Null (and an
  // error) otherwise. varList is reserved and must be null.
  VisBaseEntity_cl* CreateEntity(const char* className, const hkvVec3& position, const char* modelFile = nullptr,
                                 const char* varList = nullptr);

  // Puts an object made with new into the scene (the engine's creators do this).
  void AddObject(VisObject3D_cl* object);
  int GetObjectCount() const { return static_cast<int>(mObjects.size()); }
  bool Contains(const VisObject3D_cl* object) const {
    return mObjects.count(const_cast<VisObject3D_cl*>(object)) != 0;
  }
  // Deletes every object of the scene.
  void RemoveAllObjects();
  // The entity with that key that the scene received first; null when none has it.
  VisBaseEntity_cl* SearchEntity(const char* key) const;
  // Every object of the scene, in the order the scene received them.
  std::vector<VisObject3D_cl*> GetObjectsInOrder() const;

private:
  friend class VisObject3D_cl;
  void forget(VisObject3D_cl* object) { mObjects.erase(object); }
  std::unordered_set<VisObject3D_cl*> mObjects;
  unsigned long mNextSerial = 1;
};

namespace Vision {
extern VisGame_cl Game;
}

// An object of the scene that a caller holds and asks for every frame: Get answers it while it is
// in the scene, and null once it has gone, for good, even when a new object takes its address.
// The scene is asked again only after some object was deleted (VSceneChanges::Removals).
template <class T> class VSceneObjectRef {
public:
  void Set(T* object) {
    mObject = object;
    mSerial = object ? object->GetSceneSerial() : 0;
    mChecked = false;
  }
  // What was set, not asked again: null once Get found it gone.
  T* Peek() const { return mObject; }
  T* Get() {
    if (!mObject) return nullptr;
    const unsigned long removals = VSceneChanges::Removals();
    if (mChecked && removals == mCheckedAt) return mObject;
    if (!Vision::Game.Contains(mObject)) return nullptr;
    // Set before the scene took it in: its number comes with the first answer.
    if (mSerial == 0) mSerial = mObject->GetSceneSerial();
    if (mObject->GetSceneSerial() != mSerial) {
      mObject = nullptr;  // another object at the address of the one set
      return nullptr;
    }
    mChecked = true;
    mCheckedAt = removals;
    return mObject;
  }

private:
  T* mObject = nullptr;
  unsigned long mSerial = 0;
  bool mChecked = false;
  unsigned long mCheckedAt = 0;
};
