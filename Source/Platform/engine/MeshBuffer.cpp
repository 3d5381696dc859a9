/*
 * Implements the headless mesh buffer and its scene object: vertex storage guarded by a single
 * lock flag, a primitive count derived from the primitive type, and creation that registers each
 * new object with the game.
 */
#include "Platform/engine/MeshBuffer.h"
#include "Platform/engine/Shaders.h"

#include "Platform/engine/Vision.h"

VisMeshBuffer_cl::VisMeshBuffer_cl(int vertexCount, VisMBPrimitiveType_e type, int indexCount, int primitiveCount,
                                   int usage, bool doubleBuffered)
    : mVertices(static_cast<size_t>(vertexCount > 0 ? vertexCount : 0), VisMBSimpleVertex_t{}),
      mType(type),
      mIndexCount(indexCount),
      mPrimitiveCount(primitiveCount),
      mUsage(usage),
      mDoubleBuffered(doubleBuffered) {}

VisMBSimpleVertex_t* VisMeshBuffer_cl::LockVertices() {
  // A second lock before UnLockVertices fails rather than handing out the same storage again.
  if (mLocked) return nullptr;
  mLocked = true;
  return mVertices.data();
}

int VisMeshBuffer_cl::GetCurrentPrimitiveCount() const {
  if (mPrimitiveCount >= 0) return mPrimitiveCount;
  // With no explicit count, the index count is used if there is one, else the vertex count: 7
  // elements give 2 triangles as a list, 5 as a strip and 3 lines.
  int elements = mIndexCount > 0 ? mIndexCount : GetVertexCount();
  switch (mType) {
  case MB_PRIMTYPE_TRILIST: return elements / 3;
  case MB_PRIMTYPE_TRISTRIP: return elements >= 3 ? elements - 2 : 0;
  case MB_PRIMTYPE_LINELIST: return elements / 2;
  }
  return 0;
}

const VType* VisMeshBufferObject_cl::GetClassTypeId() {
  static VType type(&Vision::GetEngineModule(), "VisMeshBufferObject_cl", "VisObject3D_cl");
  return &type;
}

VisMeshBufferObject_cl* VisMeshBufferObject_cl::Create(VisMeshBuffer_cl* buffer) {
  auto* object = new VisMeshBufferObject_cl();
  if (buffer) object->AddMeshBuffer(buffer);
  // Each object is added to the game before the caller gets it; a null buffer leaves it with none.
  Vision::Game.AddObject(object);
  return object;
}

void VisMeshBufferObject_cl::SetTechnique(VCompiledTechnique* technique) { mTechnique = technique; }

VCompiledTechnique* VisMeshBufferObject_cl::GetTechnique() const {
  return static_cast<VCompiledTechnique*>(mTechnique.get());
}
