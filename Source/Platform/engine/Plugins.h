#pragma once
// Engine plug-ins: built-in ones (the sound and movie stand-ins) and shared libraries
// "<name>.vPlugin" in the program's folder, entered through GetEnginePlugin.

#include <string>
#include <vector>

class IVisPlugin_cl {
public:
  virtual ~IVisPlugin_cl() = default;
  virtual void OnInit() = 0;
  virtual void OnDeInit() = 0;
  virtual const char* GetName() = 0;
  virtual int GetExportBehavior() { return 0; }
};

using GetEnginePluginFunction = IVisPlugin_cl* (*)();

class VPluginManager {
public:
  // Loads by name (once; a second call answers true) and calls the plug-in's OnInit.
  bool LoadEnginePlugin(const char* name);
  bool IsLoaded(const char* name) const;
  // OnDeInit of every loaded plug-in, last loaded first; libraries stay mapped until exit
  // because the launcher links one of them.
  void UnloadAllEnginePlugins();
  std::vector<std::string> GetLoadedPluginNames() const;

  // Folder searched for "<name>.vPlugin"; default: the program's folder.
  void SetPluginDirectory(const std::string& folder) { mDirectory = folder; }
  std::string GetPluginDirectory() const;

  // Plug-ins compiled into the engine register here at load time.
  static void RegisterBuiltInPlugin(const char* name, IVisPlugin_cl* plugin);

private:
  struct Loaded {
    std::string name;
    IVisPlugin_cl* plugin;
    void* library;
  };
  std::vector<Loaded> mLoaded;
  std::string mDirectory;
};
