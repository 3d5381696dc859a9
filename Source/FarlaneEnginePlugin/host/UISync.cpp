/*
 * Holds the static registry of interface synchronisers and the table of creators that fills it.
 * CreateUISync looks up the creator for a type and stores its result in that type's empty slot.
 * DestroyUISync deletes what a slot holds; type 12 names the localisation database, not a
 * synchroniser. The instance helpers reach the movie only while one is attached, and the static
 * text helpers read the database from the registry, falling back to empty text or Language::None.
 * IsCall and IntArgument let signal handlers match a movie call by name and argument count, then
 * read its int arguments only after checking the range and the type.
 */
#include "host/UISync.h"

#include "framework/LocaDatabase.h"
#include "framework/QuillLog.h"



namespace Quill::Farlane {

using QuillBase::LogLevel;
using QuillBase::quillLog;

UISyncRegistry UISync::mRegistry;

namespace {

// How each synchroniser type is made; null until the game's composition installs its makers,
// and null where this build has no such screen. Built on first use: the makers are installed
// from other files' load-time objects, whose order against this file's is not fixed.
std::array<UISync::Creator, UISyncType::LocaDatabase>& creators() {
  static std::array<UISync::Creator, UISyncType::LocaDatabase> table{};
  return table;
}

bool IsSynchroniserType(int type) {
  // Accepts 0..11 only, so LocaDatabase (12) and Count fall outside: creation, lookup and
  // SetCreator all refuse the database slot.
  return type >= 0 && type < UISyncType::LocaDatabase;
}

}  // namespace

UISync* UISyncRegistry::operator[](int type) const {
  // The range check comes before the cast, so a negative type never becomes a huge array index.
  return IsSynchroniserType(type) ? synchronisers[static_cast<std::size_t>(type)] : nullptr;
}

void UISync::CreateUISync(VScaleformMovieInstance* movie, UISyncType::Enum type) {
  if (!IsSynchroniserType(type)) return;
  UISync*& slot = mRegistry.synchronisers[static_cast<std::size_t>(type)];
  // An existing synchroniser is kept, even when this call passes a different movie.
  if (slot) return;
  const Creator create = creators()[static_cast<std::size_t>(type)];
  if (!create) {
    quillLog(LogLevel::Warning, "UISync: no synchroniser of type %d in this build", static_cast<int>(type));
    return;
  }
  // The creator can also refuse and return null itself, as BulletinBoardUISync::Create does
  // without a world or states.
  slot = create(movie);  // a failed allocation leaves the slot empty
}

void UISync::DestroyUISync(UISyncType::Enum type) {
  // Handled before the range check, because type 12 fails IsSynchroniserType.
  if (type == UISyncType::LocaDatabase) {
    delete mRegistry.locaDatabase;
    mRegistry.locaDatabase = nullptr;
    return;
  }
  if (!IsSynchroniserType(type)) return;
  UISync*& slot = mRegistry.synchronisers[static_cast<std::size_t>(type)];
  // Empty the slot first: a destructor that reads the registry must not find itself.
  UISync* sync = slot;
  slot = nullptr;
  delete sync;
}

UISync::Creator UISync::SetCreator(UISyncType::Enum type, Creator creator) {
  if (!IsSynchroniserType(type)) return nullptr;
  Creator previous = creators()[static_cast<std::size_t>(type)];
  creators()[static_cast<std::size_t>(type)] = creator;
  return previous;
}

UISync::~UISync() {
  mMovie = nullptr;
}

void UISync::invokeMovieMethod(const char* path, const VScaleformValue* argument) {
  // A non-null argument is sent as one value, a null one as none.
  invokeMovieMethod(path, argument, argument ? 1u : 0u);
}

void UISync::invokeMovieMethod(const char* path, const VScaleformValue* arguments, unsigned count) {
  if (!mMovie) return;
  // A null array forces the count to zero whatever the caller passed, so the movie never reads
  // through null.
  mMovie->Invoke(path, arguments, arguments ? count : 0u);
}

const char* UISync::LocalizedText(int id) {
  QuillBase::LocaDatabase* loca = mRegistry.locaDatabase;
  return loca ? loca->getLocalizedString(id) : "";
}

QuillBase::NumberStyle UISync::Numbers() {
  const QuillBase::LocaDatabase* loca = mRegistry.locaDatabase;
  // Without a database, the number style of Language::None is used.
  return QuillBase::Language::Numbers(loca ? loca->getLanguage() : QuillBase::Language::None);
}

std::string UISync::Labelled(const std::string& label, const std::string& value) {
  const QuillBase::LocaDatabase* loca = mRegistry.locaDatabase;
  // The separator depends on the shown language, so callers pass only the bare label and value.
  return label + QuillBase::Language::LabelColon(loca ? loca->getLanguage() : QuillBase::Language::None) + value;
}

VScaleformValue invokeMovie(VScaleformMovieInstance* movie, const char* path) {
  if (!movie) return VScaleformValue();
  return movie->Invoke(path, nullptr, 0u);
}

VScaleformValue invokePauseMenuSetTip(VScaleformMovieInstance* movie, const VScaleformValue& tip) {
  const VScaleformValue args[] = {tip};
  // The one-element array makes the template overload deduce N = 1.
  return invokeMovie(movie, "_root.guiManager.pausemenuSetTip", args);
}

VScaleformValue invokeInitClipboardCrew(VScaleformMovieInstance* movie, const VScaleformValue (&args)[4]) {
  return invokeMovie(movie, "_root.guiManager.initClipboardCrew", args);
}

VScaleformValue UISync::createArray() const {
  VScaleformValue array;
  if (mMovie) mMovie->createScaleformArray(array);
  else array.SetEmptyArray();
  return array;
}

bool UISync::IsCall(const VOnExternalInterfaceCall& call, const char* name, unsigned count) {
  // The argument count is compared before the method name.
  return call.m_iArgCount == count && IsCall(call, name);
}

bool UISync::IsCall(const VOnExternalInterfaceCall& call, const char* name) {
  return call.m_sMethodName == name;
}

bool UISync::IntArgument(const VOnExternalInterfaceCall& call, unsigned index, int& value) {
  // A null argument list, an index past the count or a non-int argument leaves `value` untouched
  // and answers false.
  if (!call.m_pArgs || index >= call.m_iArgCount || !call.m_pArgs[index].IsInt()) return false;
  value = call.m_pArgs[index].GetInt();
  return true;
}

}  // namespace Quill::Farlane
