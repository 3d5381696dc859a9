#pragma once
// Modules, engine type records and console actions.

#include <atomic>
#include <string>
#include <vector>

class IVisPlugin_cl;
class VModule;
class VAction;

// Engine-visible class record; links itself into its module's list while it exists.
class VType {
public:
  VType(VModule* module, const char* className, const char* baseClassName);
  virtual ~VType();
  VType(const VType&) = delete;
  VType& operator=(const VType&) = delete;

  const char* GetClassName() const { return mClassName; }
  const char* GetBaseClassName() const { return mBaseClassName; }
  VModule* GetModule() const { return mModule; }
  VType* GetNext() const { return mNext; }
  // The type of the base class name: the module's own, else the engine module's; null for none.
  const VType* GetBaseType() const;

private:
  friend class VModule;
  VModule* mModule;
  const char* mClassName;
  const char* mBaseClassName;
  VType* mNext = nullptr;
  // The base type as last found, good while no type has come or gone since (a generation).
  mutable std::atomic<const VType*> mBase{nullptr};
  mutable std::atomic<unsigned> mBaseGeneration{0};
};

// Type record of a console action: one instance of the class per run of the command.
class VActionType : public VType {
public:
  using Creator = VAction* (*)();
  VActionType(VModule* module, const char* className, const char* command, const char* help, Creator creator);
  ~VActionType() override;
  template <class T> static VAction* Create() { return new T(); }

  const char* GetCommand() const { return mCommand; }
  const char* GetHelp() const { return mHelp; }
  VAction* CreateInstance() const { return mCreator(); }

private:
  const char* mCommand;
  const char* mHelp;
  Creator mCreator;
};

class VModule {
public:
  constexpr VModule(const char* name, const char* vendor, const char* description, IVisPlugin_cl* plugin)
      : mName(name), mVendor(vendor), mDescription(description), mPlugin(plugin) {}

  const char* GetName() const { return mName; }
  const char* GetVendor() const { return mVendor; }
  const char* GetDescription() const { return mDescription; }
  IVisPlugin_cl* GetPlugin() const { return mPlugin; }

  // Types in order of registration.
  std::vector<const VType*> GetTypes() const;
  const VType* FindType(const char* className) const;

  // Makes a registered action type callable from the console once the module is registered
  // with the action manager.
  void RegisterScriptAction(VActionType* type);
  void UnregisterScriptAction(VActionType* type);
  std::vector<VActionType*> GetScriptActions() const;

private:
  friend class VType;
  void linkType(VType* type);
  void unlinkType(VType* type);

  const char* mName;
  const char* mVendor;
  const char* mDescription;
  IVisPlugin_cl* mPlugin;
  VType* mFirstType = nullptr;
  std::vector<VActionType*> mActions;
};

// Arguments of a console command, numbered from 1.
class VArgList {
public:
  enum class Kind { Int, Float, String };

  // Splits a command line's arguments at blanks; "double quotes" group a string with blanks.
  static VArgList Parse(const std::string& arguments);

  int GetArgCount() const { return static_cast<int>(mArgs.size()); }
  bool IsInt(int index) const;
  bool IsFloat(int index) const;  // true for integers as well
  bool IsString(int index) const;
  // A missing argument or one of another kind reads as 0 or the empty string.
  int GetInt(int index) const;
  float GetFloat(int index) const;
  const char* GetString(int index) const;

  void Add(const std::string& text, bool quoted = false);

private:
  struct Arg {
    std::string text;
    Kind kind;
  };
  const Arg* at(int index) const;
  std::vector<Arg> mArgs;
};

class VAction {
public:
  virtual ~VAction() = default;
  // 1 on success, 0 otherwise.
  virtual int Do(const VArgList& args) = 0;
};

class VActionManager {
public:
  void RegisterModule(VModule* module);
  void UnregisterModule(VModule* module);

  // Runs "command arg1 arg2 ..." and answers the action's result; an unknown command prints
  // an error to the console and answers 0.
  int Execute(const std::string& commandLine);
  const VActionType* FindAction(const std::string& command) const;

  // Console output: one line to stdout and to the log.
  void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
  const std::vector<std::string>& GetConsoleLines() const { return mLines; }
  void ClearConsole() { mLines.clear(); }

private:
  std::vector<VModule*> mModules;
  std::vector<std::string> mLines;
};
