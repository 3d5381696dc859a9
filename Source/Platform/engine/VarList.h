#pragma once
// Editor-visible component properties: the list a component type hands to the level editor.
// Headless builds keep the list for inspection only; nothing edits it.

#include <memory>
#include <string>
#include <vector>

struct VisVariable_cl {
  enum class Kind { Text, Integer, Float };
  std::string mName;
  Kind mKind = Kind::Text;
  std::string mDefault;
  std::string mDescription;
  // The editor's hint; "none" differs from an empty hint.
  bool mHasHint = false;
  std::string mHint;
};

class VisVariableList_cl {
public:
  void Add(std::unique_ptr<VisVariable_cl> variable) { mVariables.push_back(std::move(variable)); }
  int GetCount() const { return static_cast<int>(mVariables.size()); }
  const VisVariable_cl* Get(int index) const { return mVariables[static_cast<std::size_t>(index)].get(); }
  const VisVariable_cl* Find(const std::string& name) const {
    for (const auto& v : mVariables)
      if (v->mName == name) return v.get();
    return nullptr;
  }
  // Deletes every variable.
  void Clear() { mVariables.clear(); }

private:
  std::vector<std::unique_ptr<VisVariable_cl>> mVariables;
};
