/*
 * Turns plug-in names into running plug-ins. A name registered as built-in is used directly; any
 * other name is loaded from "<dir>/<name>.vPlugin" and takes its plug-in from an exported entry
 * function. Loaded plug-ins are recorded in load order and each gets OnInit once. Unloading calls
 * OnDeInit from the last one loaded to the first.
 */
#include "Platform/engine/Plugins.h"

#include "Platform/engine/Log.h"
#include "Platform/engine/Vision.h"

#include <dlfcn.h>
#include <map>

namespace {
std::map<std::string, IVisPlugin_cl*>& builtIns() {
  // A function-local static is built on first use, so built-in plug-ins can register from static
  // initializers in any translation unit.
  static std::map<std::string, IVisPlugin_cl*> table;
  return table;
}
}  // namespace

void VPluginManager::RegisterBuiltInPlugin(const char* name, IVisPlugin_cl* plugin) { builtIns()[name] = plugin; }

std::string VPluginManager::GetPluginDirectory() const {
  if (!mDirectory.empty()) return mDirectory;
  char folder[4096];
  // If the folder cannot be found, the path becomes the bare file name, which dlopen then looks up
  // on its own library search path.
  return VBaseAppHelpers::GetApplicationDir(folder, sizeof folder) ? std::string(folder) : std::string();
}

bool VPluginManager::IsLoaded(const char* name) const {
  for (const Loaded& l : mLoaded)
    if (l.name == name) return true;
  return false;
}

bool VPluginManager::LoadEnginePlugin(const char* name) {
  if (!name || !*name) return false;
  // A plug-in that is already loaded is not initialised again.
  if (IsLoaded(name)) return true;
  IVisPlugin_cl* plugin = nullptr;
  void* library = nullptr;
  if (auto it = builtIns().find(name); it != builtIns().end()) {
    plugin = it->second;
  } else {
    std::string path = GetPluginDirectory();
    if (!path.empty() && path.back() != '/') path += '/';
    path += std::string(name) + ".vPlugin";
    // RTLD_NOW resolves every symbol at open, so a library with unresolved symbols fails here
    // rather than on a later call.
    library = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!library) {
      hkvLog::Warning("Plugin %s: %s", name, dlerror());
      return false;
    }
    // The name-specific entry is tried first. Example: the name Sound opens Sound.vPlugin and
    // looks for GetEnginePlugin_Sound before the plain GetEnginePlugin.
    std::string entryName = std::string("GetEnginePlugin_") + name;
    auto entry = reinterpret_cast<GetEnginePluginFunction>(dlsym(library, entryName.c_str()));
    if (!entry) entry = reinterpret_cast<GetEnginePluginFunction>(dlsym(library, "GetEnginePlugin"));
    plugin = entry ? entry() : nullptr;
    if (!plugin) {
      hkvLog::Warning("Plugin %s has no engine plugin entry", name);
      dlclose(library);
      return false;
    }
  }
  mLoaded.push_back({name, plugin, library});
  plugin->OnInit();
  hkvLog::Info("Plugin loaded: %s", name);
  return true;
}

void VPluginManager::UnloadAllEnginePlugins() {
  while (!mLoaded.empty()) {
    // The record is copied and removed before OnDeInit runs, so IsLoaded already answers false for
    // it during its own OnDeInit.
    Loaded last = mLoaded.back();
    mLoaded.pop_back();
    last.plugin->OnDeInit();
    hkvLog::Info("Plugin unloaded: %s", last.name.c_str());
  }
}

std::vector<std::string> VPluginManager::GetLoadedPluginNames() const {
  std::vector<std::string> names;
  for (const Loaded& l : mLoaded) names.push_back(l.name);
  return names;
}
