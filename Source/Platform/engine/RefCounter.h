#pragma once
// The engine's reference-counted object base.

class VBaseObject {
public:
  virtual ~VBaseObject() = default;
};

class VRefCounter : public VBaseObject {
public:
  VRefCounter() = default;
  VRefCounter(const VRefCounter&) = delete;
  VRefCounter& operator=(const VRefCounter&) = delete;

  void AddRef() { ++m_iRefCount; }
  // Deletes the object through DeleteThis when the last reference goes.
  void Release() {
    if (--m_iRefCount == 0) DeleteThis();
  }
  int GetRefCount() const { return m_iRefCount; }
  virtual void DeleteThis() { delete this; }

protected:
  int m_iRefCount = 0;
};
