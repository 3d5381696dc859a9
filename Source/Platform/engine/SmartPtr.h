#pragma once
// Reference-counting pointer for engine objects that count their own references (AddRef, Release).

#include <utility>

template <class T> class VSmartPtr {
public:
  VSmartPtr() = default;
  VSmartPtr(T* p) : mPtr(p) {
    if (mPtr) mPtr->AddRef();
  }
  VSmartPtr(const VSmartPtr& o) : VSmartPtr(o.mPtr) {}
  VSmartPtr& operator=(const VSmartPtr& o) {
    VSmartPtr copy(o);
    std::swap(mPtr, copy.mPtr);
    return *this;
  }
  ~VSmartPtr() {
    if (mPtr) mPtr->Release();
  }
  T* operator->() const { return mPtr; }
  T* get() const { return mPtr; }
  explicit operator bool() const { return mPtr != nullptr; }

private:
  T* mPtr = nullptr;
};
