#pragma once
// Virtual file system: named roots (":name/..." paths), an ordered list of search paths for
// reading data files, and an output folder for files the game creates.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

class IVFileInStream {
public:
  virtual ~IVFileInStream() = default;
  virtual size_t Read(void* buffer, size_t size) = 0;
  virtual size_t GetSize() = 0;
  virtual const char* GetFileName() = 0;
  // Closes and frees the stream.
  virtual void Close() = 0;
};

class IVFileOutStream {
public:
  virtual ~IVFileOutStream() = default;
  virtual size_t Write(const void* buffer, size_t size) = 0;
  virtual const char* GetFileName() = 0;
  // Flushes, closes and frees the stream; false when the data did not all reach the file.
  virtual bool Close() = 0;
};

class VFileAccessManager {
public:
  static VFileAccessManager* GetInstance();
  void SetRoot(const char* name, const char* path, int flags = 0);
  void ClearRoots();
  // ":root/rest" -> "<root path>/rest"; other paths are returned unchanged; empty when the root is unknown.
  std::string ResolveRoots(const std::string& path) const;

private:
  std::map<std::string, std::string> mRoots;
};

class VisFile_cl {
public:
  void AddSearchPath(const char* path, int flags = 0);
  void RemoveAllSearchPaths();
  std::vector<std::string> GetSearchPaths() const { return mSearchPaths; }
  // Counts the changes of the engine's search paths (Vision::File's) and roots: a name read
  // before a change may now name another file.
  static unsigned GetLayoutGeneration();

  // Reads from the first search path that holds the file (absolute paths and ":root/" paths
  // directly); null when none does. extraSearchPaths are tried first.
  IVFileInStream* Open(const char* name, const std::vector<std::string>& extraSearchPaths = {});
  bool Exists(const char* name, const std::vector<std::string>& extraSearchPaths = {});
  std::string FindFile(const char* name, const std::vector<std::string>& extraSearchPaths = {});
  // Creates (truncates) a file in the output folder, making the folders on its way.
  IVFileOutStream* Create(const char* name);

  void SetOutputDirectory(const std::string& folder) { mOutputDirectory = folder; }
  const std::string& GetOutputDirectory() const { return mOutputDirectory; }

private:
  std::vector<std::string> mSearchPaths;
  std::string mOutputDirectory;
};

namespace VFileHelper {
// "a/b/" + "../" -> "a/b/../"; null when the folder is empty.
const char* CombineDirAndDir(char* out, size_t outSize, const char* dir, const char* subDir);
}

namespace VBaseAppHelpers {
// The program's folder with a trailing '/'; false when it cannot be determined.
bool GetApplicationDir(char* out, size_t outSize);
}

namespace AssetProfile {
const char* GetProfileName();
}
