/*
 * Maps the engine's virtual file names onto host disk files and wraps them in streams. FindFile
 * turns a request into a host path: absolute and ":root/" names are resolved through
 * VFileAccessManager's named roots, and other names are tried against each search path in turn.
 * Open and Exists build on FindFile, while Create writes only below the output folder. Streams
 * wrap a C FILE and delete themselves in Close, so a stream must not be used or deleted after
 * Close. Changes to roots, and to Vision::File's search paths, advance one shared counter that
 * GetLayoutGeneration reports.
 */
#include "Platform/engine/FileSystem.h"

#include "Platform/engine/Vision.h"

#include <cstdio>
#include <initializer_list>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class FileInStream : public IVFileInStream {
public:
  FileInStream(std::FILE* file, std::string name) : mFile(file), mName(std::move(name)) {}
  ~FileInStream() override {
    if (mFile) std::fclose(mFile);
  }
  // Element size 1 makes the result a byte count; it falls short of size at end of file or on
  // error.
  size_t Read(void* buffer, size_t size) override { return std::fread(buffer, 1, size, mFile); }
  // Measures by seeking to the end and then back to the saved position, so reading continues where
  // it was; a failed ftell (-1) reports 0.
  size_t GetSize() override {
    long here = std::ftell(mFile);
    std::fseek(mFile, 0, SEEK_END);
    long size = std::ftell(mFile);
    std::fseek(mFile, here, SEEK_SET);
    return size < 0 ? 0 : static_cast<size_t>(size);
  }
  const char* GetFileName() override { return mName.c_str(); }
  // The destructor closes the FILE, so this both closes and frees the stream.
  void Close() override { delete this; }

private:
  std::FILE* mFile;
  std::string mName;
};

class FileOutStream : public IVFileOutStream {
public:
  FileOutStream(std::FILE* file, std::string name) : mFile(file), mName(std::move(name)) {}
  ~FileOutStream() override {
    if (mFile) std::fclose(mFile);
  }
  size_t Write(const void* buffer, size_t size) override {
    size_t written = std::fwrite(buffer, 1, size, mFile);
    // A short write latches mFailed, so Close reports failure even when later writes succeed.
    if (written != size) mFailed = true;
    return written;
  }
  const char* GetFileName() override { return mName.c_str(); }
  bool Close() override {
    // Once a write has failed, the short-circuit skips fflush.
    bool ok = !mFailed && std::fflush(mFile) == 0;
    // fclose comes first in the && so it runs even when ok is already false; nulling mFile keeps
    // the destructor from closing it a second time.
    ok = std::fclose(mFile) == 0 && ok;
    mFile = nullptr;
    delete this;
    return ok;
  }

private:
  std::FILE* mFile;
  std::string mName;
  bool mFailed = false;
};

// "a/" + "b" and "a" + "b" both give "a/b"; an empty folder gives the name alone.
std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Compares whole path elements: "a/../b" is true, but "a..b/c" is false.
bool hasParentStep(const std::string& path) {
  for (const auto& part : fs::path(path))
    if (part == "..") return true;
  return false;
}

bool isRegularFile(const std::string& path) {
  std::error_code ec;
  // The error_code overload makes a missing file, a permission error or an empty path read false
  // instead of throwing.
  return fs::is_regular_file(path, ec);
}

}  // namespace

VFileAccessManager* VFileAccessManager::GetInstance() {
  static VFileAccessManager instance;
  return &instance;
}

namespace {
unsigned gLayoutGeneration = 0;
}

unsigned VisFile_cl::GetLayoutGeneration() { return gLayoutGeneration; }

void VFileAccessManager::SetRoot(const char* name, const char* path, int) {
  // A null name stores nothing, but the counter still advances. A null path is stored as empty, so
  // ":name" then resolves to "" and ":name/x" to "x".
  if (name) mRoots[name] = path ? path : "";
  ++gLayoutGeneration;
}

void VFileAccessManager::ClearRoots() {
  mRoots.clear();
  ++gLayoutGeneration;
}

std::string VFileAccessManager::ResolveRoots(const std::string& path) const {
  if (path.empty() || path[0] != ':') return path;
  size_t slash = path.find('/');
  // For ":data/a.txt", slash is 5 and root is substr(1, 4) = "data". A root of "/srv/data" then
  // joins to "/srv/data/a.txt".
  std::string root = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
  auto it = mRoots.find(root);
  if (it == mRoots.end()) return {};
  return slash == std::string::npos ? it->second : joinPath(it->second, path.substr(slash + 1));
}

// Only the engine's own search paths name the files that scripts and resources are read by: a
// private file system (a background load's copy of the paths, on a worker) changes no layout.
void VisFile_cl::AddSearchPath(const char* path, int) {
  // An empty or null path stores nothing, yet for Vision::File the generation still advances.
  if (path && *path) mSearchPaths.emplace_back(path);
  if (this == &Vision::File) ++gLayoutGeneration;
}

void VisFile_cl::RemoveAllSearchPaths() {
  mSearchPaths.clear();
  if (this == &Vision::File) ++gLayoutGeneration;
}

std::string VisFile_cl::FindFile(const char* name, const std::vector<std::string>& extraSearchPaths) {
  if (!name || !*name) return {};
  std::string request(name);
  // Absolute and root names skip the search paths; an unknown root resolves to "", which
  // isRegularFile rejects.
  if (request[0] == '/' || request[0] == ':') {
    std::string resolved = VFileAccessManager::GetInstance()->ResolveRoots(request);
    return isRegularFile(resolved) ? resolved : std::string();
  }
  // Data names never climb out of their search path.
  if (hasParentStep(request)) return {};
  // Extra paths are tried before the object's own, each list in order, and the first regular file
  // wins.
  const std::vector<std::string>* lists[] = {&extraSearchPaths, &mSearchPaths};
  for (const std::vector<std::string>* list : lists) {
    for (const std::string& folder : *list) {
      // Search path entries may themselves be ":root" names; an entry that is empty or names an
      // unknown root resolves to "" and is skipped.
      std::string base = VFileAccessManager::GetInstance()->ResolveRoots(folder);
      if (base.empty()) continue;
      std::string candidate = joinPath(base, request);
      if (isRegularFile(candidate)) return candidate;
    }
  }
  return {};
}

bool VisFile_cl::Exists(const char* name, const std::vector<std::string>& extraSearchPaths) {
  return !FindFile(name, extraSearchPaths).empty();
}

IVFileInStream* VisFile_cl::Open(const char* name, const std::vector<std::string>& extraSearchPaths) {
  std::string path = FindFile(name, extraSearchPaths);
  if (path.empty()) return nullptr;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  // The file is found and opened in two separate steps, so a file removed in between gives null.
  return file ? new FileInStream(file, path) : nullptr;
}

IVFileOutStream* VisFile_cl::Create(const char* name) {
  if (!name || !*name) return nullptr;
  std::string request(name);
  // Absolute names and names with ".." are refused, so writes stay below the output folder.
  if (request[0] == '/' || hasParentStep(request)) return nullptr;
  // With an empty output directory, the name is used as is and is opened relative to the working
  // directory.
  std::string path = joinPath(mOutputDirectory, request);
  std::error_code ec;
  fs::path parent = fs::path(path).parent_path();
  // Folder creation errors land in ec and are not checked; a folder that could not be made makes
  // fopen fail, and Create then returns null.
  if (!parent.empty()) fs::create_directories(parent, ec);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  return file ? new FileOutStream(file, path) : nullptr;
}

// A null subDir counts as empty, which yields dir with a trailing '/'. out must hold the text plus
// its terminator: "a/b" + "c" gives "a/b/c", which needs 6 bytes.
const char* VFileHelper::CombineDirAndDir(char* out, size_t outSize, const char* dir, const char* subDir) {
  if (!dir || !*dir || !out || outSize == 0) return nullptr;
  std::string combined = joinPath(dir, subDir ? subDir : "");
  if (combined.size() + 1 > outSize) return nullptr;
  std::memcpy(out, combined.c_str(), combined.size() + 1);
  return out;
}

bool VBaseAppHelpers::GetApplicationDir(char* out, size_t outSize) {
  char exe[4096];
  // readlink writes no terminator, so one byte of exe is kept free for it.
  ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return false;
  exe[n] = '\0';
  std::string folder = fs::path(exe).parent_path().string() + "/";
  // out must hold the folder plus its terminator; nothing is written when it does not fit.
  if (folder.size() + 1 > outSize) return false;
  std::memcpy(out, folder.c_str(), folder.size() + 1);
  return true;
}

const char* AssetProfile::GetProfileName() { return "headless"; }
