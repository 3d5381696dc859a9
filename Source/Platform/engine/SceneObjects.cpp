/*
 * Runs the headless scene: rotation matrices built from Euler angles, the engine's type records,
 * component ownership, parent/child trees of 3-D objects, the scene registry and entity drawing
 * state. Each object stores only its local position and angles. World placement is worked out on
 * every request by walking up to the root, so moving a parent moves its whole subtree with no
 * further bookkeeping. Hierarchy changes, drawing changes and deletions bump counters that
 * VSceneChanges exposes, so holders of pointers can tell when to ask again. Vision::Game lists
 * every object added to it and numbers them in the order they arrived.
 */
#include "Platform/engine/SceneObjects.h"

#include "Platform/engine/Models.h"
#include "Platform/engine/SceneChanges.h"
#include "Platform/engine/Shaders.h"
#include "Platform/engine/Vision.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vision {
VisGame_cl Game;
}

// ---- matrices ----

namespace {
constexpr float DegToRad = 3.14159265358979f / 180.0f;
constexpr float RadToDeg = 180.0f / 3.14159265358979f;
}  // namespace

// The written-out product Rz(yaw) * Ry(pitch) * Rx(roll), with yaw in x, pitch in y and roll in z.
// Example: (90, 0, 0) gives column 0 = (0, 1, 0), so the object's x axis points along world y.
hkvMat3 hkvMat3::FromEuler(const hkvVec3& d) {
  const float cy = std::cos(d.x * DegToRad), sy = std::sin(d.x * DegToRad);
  const float cp = std::cos(d.y * DegToRad), sp = std::sin(d.y * DegToRad);
  const float cr = std::cos(d.z * DegToRad), sr = std::sin(d.z * DegToRad);
  hkvMat3 r;
  r.m[0][0] = cy * cp;
  r.m[0][1] = cy * sp * sr - sy * cr;
  r.m[0][2] = cy * sp * cr + sy * sr;
  r.m[1][0] = sy * cp;
  r.m[1][1] = sy * sp * sr + cy * cr;
  r.m[1][2] = sy * sp * cr - cy * sr;
  r.m[2][0] = -sp;
  r.m[2][1] = cp * sr;
  r.m[2][2] = cp * cr;
  return r;
}

hkvVec3 hkvMat3::ToEuler() const {
  // m[2][0] is -sin(pitch); the clamp stops rounding just past ±1 from making asin return NaN.
  const float pitch = std::asin(std::clamp(-m[2][0], -1.0f, 1.0f));
  if (std::fabs(std::cos(pitch)) > 1e-5f)
    return {std::atan2(m[1][0], m[0][0]) * RadToDeg, pitch * RadToDeg, std::atan2(m[2][1], m[2][2]) * RadToDeg};
  // Looking straight up or down: yaw and roll turn about the same axis; all of it goes to yaw.
  return {std::atan2(-m[0][1], m[1][1]) * RadToDeg, pitch * RadToDeg, 0.0f};
}

// Row-by-column product; not commutative, so callers put the parent on the left of the local
// rotation.
hkvMat3 hkvMat3::operator*(const hkvMat3& o) const {
  hkvMat3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
  return r;
}

hkvVec3 hkvMat3::operator*(const hkvVec3& v) const {
  return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
          m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

// A rotation's inverse; it takes world offsets into a parent's frame in SetPosition and
// SetOrientation.
hkvMat3 hkvMat3::Transposed() const {
  hkvMat3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = m[j][i];
  return r;
}

// ---- type records ----

namespace {
// Each record names its base by string. Building them inside a function-local static means they
// exist on first use, whatever order the files' statics start in.
struct EngineTypes {
  VModule module{"Engine", "Orvanta", "The engine's own classes", nullptr};
  VType typed{&module, "VTypedObject", nullptr};
  VType component{&module, "IVObjectComponent", "VTypedObject"};
  VType engineObject{&module, "VisTypedEngineObject_cl", "VTypedObject"};
  VType object3D{&module, "VisObject3D_cl", "VisTypedEngineObject_cl"};
  VType entity{&module, "VisBaseEntity_cl", "VisObject3D_cl"};
  VType effect{&module, "VisParticleEffect_cl", "VisObject3D_cl"};
  VType group{&module, "VisParticleGroup_cl", "VisObject3D_cl"};
};
EngineTypes& engineTypes() {
  static EngineTypes types;
  return types;
}
}  // namespace

VModule& Vision::GetEngineModule() { return engineTypes().module; }

const VType* VTypedObject::GetClassTypeId() { return &engineTypes().typed; }
const VType* IVObjectComponent::GetClassTypeId() { return &engineTypes().component; }
const VType* VisTypedEngineObject_cl::GetClassTypeId() { return &engineTypes().engineObject; }
const VType* VisObject3D_cl::GetClassTypeId() { return &engineTypes().object3D; }
const VType* VisBaseEntity_cl::GetClassTypeId() { return &engineTypes().entity; }
const VType* VisParticleEffect_cl::GetClassTypeId() { return &engineTypes().effect; }
const VType* VisParticleGroup_cl::GetClassTypeId() { return &engineTypes().group; }

// Matches by record pointer, so a class counts only through the exact record its chain reaches.
bool VTypedObject::IsOfType(const VType* type) const {
  if (!type) return false;
  // Bounded: a broken chain of base names cannot loop for ever.
  const VType* t = GetTypeId();
  for (int depth = 0; t && depth < 64; ++depth) {
    if (t == type) return true;
    t = t->GetBaseType();
  }
  return false;
}

// ---- components ----

bool IVObjectComponent::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  // The default accepts any non-null object; overrides can refuse with a reason.
  if (object) return true;
  error = "no object";
  return false;
}

VisTypedEngineObject_cl::~VisTypedEngineObject_cl() {
  // The owner is cleared before deletion, so an overriding SetOwner sees the removal.
  for (IVObjectComponent* c : mComponents) {
    c->SetOwner(nullptr);
    delete c;
  }
}

// The component is listed before SetOwner runs, so SetOwner can already find itself among the
// owner's components.
bool VisTypedEngineObject_cl::AddComponent(IVObjectComponent* component) {
  if (!component) return false;
  const char* name = component->GetTypeId()->GetClassName();
  if (component->GetOwner()) {
    hkvLog::Warning("Component %s already belongs to an object", name);
    return false;
  }
  VString error;
  if (!component->CanAttachToObject(this, error)) {
    hkvLog::Warning("Component %s cannot be attached: %s", name, error.c_str());
    return false;
  }
  mComponents.push_back(component);
  component->SetOwner(this);
  return true;
}

bool VisTypedEngineObject_cl::RemoveComponent(IVObjectComponent* component) {
  auto it = std::find(mComponents.begin(), mComponents.end(), component);
  if (it == mComponents.end()) return false;
  mComponents.erase(it);
  component->SetOwner(nullptr);
  // Deleted even though the caller passed it in: after true the pointer is invalid. After false
  // nothing changed.
  delete component;
  return true;
}

IVObjectComponent* VisTypedEngineObject_cl::GetComponentOfType(const VType* type) const {
  for (IVObjectComponent* c : mComponents)
    if (c->IsOfType(type)) return c;
  return nullptr;
}

// ---- 3-D objects ----

namespace {
unsigned long hierarchyChanges = 0;
unsigned long removals = 0;
}  // namespace

unsigned long VSceneChanges::Hierarchy() { return hierarchyChanges; }
unsigned long VSceneChanges::Removals() { return removals; }
namespace {
unsigned long drawingChanges = 0;
}  // namespace
// Bumped by both hierarchy and drawing changes, so one comparison tells whether either happened.
unsigned long VSceneChanges::detail::gTreesOrDrawing = 0;
namespace {
void hierarchyChanged() {
  ++hierarchyChanges;
  ++VSceneChanges::detail::gTreesOrDrawing;
}
}  // namespace
unsigned long VSceneChanges::Drawing() { return drawingChanges; }
void VSceneChanges::DrawingChanged() {
  ++drawingChanges;
  ++detail::gTreesOrDrawing;
}

VisObject3D_cl::VisObject3D_cl() = default;

VisObject3D_cl::~VisObject3D_cl() {
  // Detaching self first makes this object a root at its own world place. The children then detach
  // against that unchanged pose and keep their world places. Each child's detach erases it from
  // mChildren, so the loop ends.
  DetachFromParent();
  while (!mChildren.empty()) mChildren.back()->DetachFromParent();
  Vision::Game.forget(this);
  // A new object may take this one's address.
  hierarchyChanged();
  ++removals;
}

VisObject3D_cl* VisObject3D_cl::GetChild(int index) const {
  // Out of range, including negative, gives null.
  return index >= 0 && index < GetNumChildren() ? mChildren[static_cast<size_t>(index)] : nullptr;
}

bool VisObject3D_cl::AttachToParent(VisObject3D_cl* parent) {
  // Walks up from the new parent; meeting this object means the parent is this object or lies
  // below it. The walk is empty for null, which the next line refuses.
  for (VisObject3D_cl* p = parent; p; p = p->mParent)
    if (p == this) return false;
  if (!parent) return false;
  // World pose is taken before relinking and written back through the new parent. Example: parent
  // at (10,0,0) with yaw 90 and child at world (10,5,0): the offset is (0,5,0), and the transposed
  // rotation gives local (5,0,0).
  const hkvVec3 position = GetPosition();
  const hkvMat3 rotation = GetRotationMatrix();
  DetachFromParent();
  mParent = parent;
  parent->mChildren.push_back(this);
  hierarchyChanged();
  SetPosition(position);
  SetOrientation(rotation.ToEuler());
  return true;
}

void VisObject3D_cl::DetachFromParent() {
  if (!mParent) return;
  // Read while still linked; once a root, the world values are stored as local ones.
  const hkvVec3 position = GetPosition();
  const hkvMat3 rotation = GetRotationMatrix();
  auto& siblings = mParent->mChildren;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  mParent = nullptr;
  hierarchyChanged();
  mLocalPosition = position;
  mLocalEuler = rotation.ToEuler();
}

void VisObject3D_cl::ResetLocalTransformation() {
  mLocalPosition = hkvVec3();
  mLocalEuler = hkvVec3();
}

const hkvMat3& VisObject3D_cl::LocalRotation() const {
  // Compares the angles bit for bit, so a direct write through SetLocalOrientation is noticed
  // without any invalidation call.
  if (!mLocalRotationKnown || std::memcmp(&mLocalRotationOf, &mLocalEuler, sizeof mLocalEuler) != 0) {
    mLocalRotation = hkvMat3::FromEuler(mLocalEuler);
    mLocalRotationOf = mLocalEuler;
    mLocalRotationKnown = true;
  }
  return mLocalRotation;
}

hkvMat3 VisObject3D_cl::GetRotationMatrix() const {
  const hkvMat3& local = LocalRotation();
  // Recurses to the root, so world rotation = root * ... * parent * local.
  return mParent ? mParent->GetRotationMatrix() * local : local;
}

// Position and rotation together in one walk up the tree: asked apart, every level of a deep object made its
// ancestors' rotations again. The products are the same, in the same order, so the results are the same bits.
void VisObject3D_cl::WorldPose(hkvVec3& position, hkvMat3& rotation) const {
  if (!mParent) {
    position = mLocalPosition;
    rotation = LocalRotation();
    return;
  }
  hkvVec3 base;
  hkvMat3 parentRotation;
  mParent->WorldPose(base, parentRotation);
  const hkvVec3 offset = parentRotation * mLocalPosition;
  position = {base.x + offset.x, base.y + offset.y, base.z + offset.z};
  rotation = parentRotation * LocalRotation();
}

hkvVec3 VisObject3D_cl::GetPosition() const {
  // Same composition as WorldPose, without forming this object's own rotation.
  if (!mParent) return mLocalPosition;
  hkvVec3 base;
  hkvMat3 parentRotation;
  mParent->WorldPose(base, parentRotation);
  const hkvVec3 offset = parentRotation * mLocalPosition;
  return {base.x + offset.x, base.y + offset.y, base.z + offset.z};
}

void VisObject3D_cl::SetPosition(const hkvVec3& world) {
  if (!mParent) {
    mLocalPosition = world;
    return;
  }
  hkvVec3 base;
  hkvMat3 parentRotation;
  mParent->WorldPose(base, parentRotation);
  // Inverse of GetPosition: subtract the parent's world position, then rotate back into the
  // parent's frame.
  mLocalPosition = parentRotation.Transposed() * hkvVec3(world.x - base.x, world.y - base.y, world.z - base.z);
}

// A root answers its stored angles as set; a child's are recomputed by ToEuler and so fall within
// its ranges.
hkvVec3 VisObject3D_cl::GetOrientation() const { return mParent ? GetRotationMatrix().ToEuler() : mLocalEuler; }

void VisObject3D_cl::SetOrientation(const hkvVec3& worldEuler) {
  if (!mParent) {
    mLocalEuler = worldEuler;
    return;
  }
  // local = parentWorld^T * world, turned back into angles.
  mLocalEuler = (mParent->GetRotationMatrix().Transposed() * hkvMat3::FromEuler(worldEuler)).ToEuler();
}

hkvVec3 VisObject3D_cl::GetDirection() const {
  const hkvMat3 r = GetRotationMatrix();
  // Column 0 is where the local x axis lands.
  return {r.m[0][0], r.m[1][0], r.m[2][0]};
}

void VisObject3D_cl::SetDirection(const hkvVec3& d) {
  const float flat = std::sqrt(d.x * d.x + d.y * d.y);
  if (flat == 0.0f && d.z == 0.0f) return;
  // A direction in the plane has no pitch: atan2(-0, flat) is -0 (and atan2(0, flat) 0), without the call.
  const float pitch = d.z == 0.0f ? -d.z : std::atan2(-d.z, flat);
  SetOrientation({std::atan2(d.y, d.x) * RadToDeg, pitch * RadToDeg, 0.0f});
}

void VisObject3D_cl::IncPosition(const hkvVec3& delta) {
  // A world-space move: the delta is not turned by the object's rotation.
  const hkvVec3 p = GetPosition();
  SetPosition({p.x + delta.x, p.y + delta.y, p.z + delta.z});
}

void VisObject3D_cl::Remove() {
  DetachFromParent();
  // Breadth-first list of the subtree: parents always come before their children.
  std::vector<VisObject3D_cl*> tree{this};
  for (size_t i = 0; i < tree.size(); ++i)
    for (VisObject3D_cl* child : tree[i]->mChildren) tree.push_back(child);
  // Leaves first, so every destructor still finds its parent alive.
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) delete *it;
}

// ---- the scene ----

VisBaseEntity_cl* VisGame_cl::CreateEntity(const char* className, const hkvVec3& position, const char* modelFile,
                                           const char* varList) {
  if (!className || std::strcmp(className, "VisBaseEntity_cl") != 0) {
    hkvLog::Error("CreateEntity: unknown entity class %s", className ? className : "(null)");
    return nullptr;
  }
  if (varList) {
    hkvLog::Error("CreateEntity: variable lists are not supported");
    return nullptr;
  }
  // A null or empty model file skips the existence check and makes a model-less entity.
  if (modelFile && *modelFile && !Vision::File.Exists(modelFile)) {
    hkvLog::Error("CreateEntity: model %s not found", modelFile);
    return nullptr;
  }
  auto* entity = new VisBaseEntity_cl();
  entity->SetModelFile(modelFile);
  // Set before AddObject, while the entity is still a root, so the position is stored as given.
  entity->SetPosition(position);
  AddObject(entity);
  return entity;
}

void VisGame_cl::AddObject(VisObject3D_cl* object) {
  // A second add of the same object keeps its first serial. Serials start at 1, so 0 means never
  // added.
  if (object && mObjects.insert(object).second) object->mSerial = mNextSerial++;
}

std::vector<VisObject3D_cl*> VisGame_cl::GetObjectsInOrder() const {
  // The set's iteration order is unspecified; sorting by serial gives the order of arrival.
  std::vector<VisObject3D_cl*> objects(mObjects.begin(), mObjects.end());
  std::sort(objects.begin(), objects.end(),
            [](const VisObject3D_cl* a, const VisObject3D_cl* b) { return a->GetSceneSerial() < b->GetSceneSerial(); });
  return objects;
}

VisBaseEntity_cl* VisGame_cl::SearchEntity(const char* key) const {
  VisBaseEntity_cl* found = nullptr;
  for (VisObject3D_cl* object : mObjects)
    if (std::strcmp(object->GetObjectKey(), key ? key : "") == 0 && object->IsOfType(VisBaseEntity_cl::GetClassTypeId()) &&
        (!found || object->GetSceneSerial() < found->GetSceneSerial()))
      found = static_cast<VisBaseEntity_cl*>(object);
  return found;
}

// ---- entities: model, shaders, textures ----

VisBaseEntity_cl::VisBaseEntity_cl() = default;

VisBaseEntity_cl::~VisBaseEntity_cl() {
  // Drops the references taken in SetShaderSet and SetCustomTextureSet.
  if (mShaderSet) mShaderSet->Release();
  if (mTextureSet) mTextureSet->Release();
}

VDynamicMesh* VisBaseEntity_cl::GetMesh() const {
  VisModelManager_cl& models = VisModelManager_cl::GlobalManager();
  // The lookup is repeated only when the manager's generation differs from the one recorded.
  // SetModelFile resets the recorded one to 0.
  if (mMeshGeneration != models.GetGeneration()) {
    mMesh = mModelFile.empty() ? nullptr : models.FindModel(mModelFile.c_str());
    mMeshGeneration = models.GetGeneration();
  }
  return mMesh;
}

VisShaderSet_cl* VisBaseEntity_cl::GetActiveShaderSet() {
  if (!mShaderSet)
    if (VDynamicMesh* mesh = GetMesh()) SetShaderSet(mesh->CreateDefaultShaderSet());
  return mShaderSet;
}

void VisBaseEntity_cl::SetShaderSet(VisShaderSet_cl* set) {
  VSceneChanges::DrawingChanged();
  // AddRef before Release, so setting the set already held never lets its count reach zero in
  // between.
  if (set) set->AddRef();
  if (mShaderSet) mShaderSet->Release();
  mShaderSet = set;
}

void VisBaseEntity_cl::SetCustomTextureSet(VisSurfaceTextureSet_cl* set) {
  if (set) set->AddRef();
  if (mTextureSet) mTextureSet->Release();
  mTextureSet = set;
}

void VisGame_cl::RemoveAllObjects() {
  std::unordered_set<VisObject3D_cl*> objects;
  // Swapped out first, so each destructor's forget erases from the now-empty member set, not the
  // one being iterated.
  objects.swap(mObjects);
  // Each destructor unlinks its object from the rest, so the order does not matter.
  for (VisObject3D_cl* object : objects) delete object;
}
