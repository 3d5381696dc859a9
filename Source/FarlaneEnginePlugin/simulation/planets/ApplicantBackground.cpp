/*
 * Builds three categories of sentence lists of text ids once, on first use, and draws one sentence
 * id per category from one shared random stream. drawTextIds and generateFromSeed re-seed that
 * stream, so one seed always gives the same ids. generate continues the stream from wherever the
 * last draw left it.
 */
#include "simulation/planets/ApplicantBackground.h"

#include "framework/QuillRandom.h"

namespace Quill::FarlaneBase {

namespace {

std::vector<ApplicantBackground::Category>& tables() {
  static std::vector<ApplicantBackground::Category> t;
  return t;
}

Quill::QuillBase::QuillRandom& backgroundRandom() {
  static Quill::QuillBase::QuillRandom random;
  return random;
}

bool ensureBuilt() {
  // A function-local static initialises only once, so BuildTables runs on the first call of any
  // public entry; the comma expression yields true.
  static const bool built = (ApplicantBackground::BuildTables(), true);
  return built;
}

struct ListRange {
  int category;
  std::int32_t firstTextId;  // 29 consecutive ids
};

// Each range covers firstTextId to firstTextId+28, e.g. {0, 407} gives 407 to 435; the table gives
// category 0 two lists and categories 1 and 2 three each.
constexpr int SentencesPerList = 29;
// clang-format off
constexpr ListRange BackgroundLists[] = {
  {0, 407}, {0, 436},
  {1, 465}, {1, 494}, {1, 523},
  {2, 552}, {2, 581}, {2, 610},
};
// clang-format on

std::vector<std::int32_t> draw(Quill::QuillBase::QuillRandom& random) {
  std::vector<std::int32_t> ids;
  for (const ApplicantBackground::Category& category : tables()) {
    if (category.empty()) continue;
    // Two draws per non-empty category, first a list and then a sentence in it, so the seed fixes
    // both choices.
    const ApplicantBackground::SentenceList& list = category[random.nextUInt() % category.size()];
    if (list.empty()) continue;
    ids.push_back(list[random.nextUInt() % list.size()]);
  }
  return ids;
}

}  // namespace

void ApplicantBackground::BuildTables() {
  std::vector<Category>& t = tables();
  t.clear();
  backgroundRandom().seed(42);
  for (const ListRange& range : BackgroundLists) {
    // Grows the table to reach the range's category; lists of one category keep table order.
    if (static_cast<int>(t.size()) <= range.category) t.resize(range.category + 1);
    SentenceList list;
    for (int i = 0; i < SentencesPerList; ++i) list.push_back(range.firstTextId + i);
    t[range.category].push_back(std::move(list));
  }
}

const std::vector<ApplicantBackground::Category>& ApplicantBackground::Tables() {
  ensureBuilt();
  return tables();
}

std::vector<std::int32_t> ApplicantBackground::drawTextIds(std::uint32_t seed) {
  // Building comes before seeding: the first build seeds with 42 and would otherwise overwrite
  // this seed.
  ensureBuilt();
  backgroundRandom().seed(seed);
  return draw(backgroundRandom());
}

std::string ApplicantBackground::generate(const TextLookup& texts) {
  ensureBuilt();
  std::string text;
  for (std::int32_t id : draw(backgroundRandom())) {
    const char* sentence = texts(id);
    text += "- ";
    // A missing text still yields a bare "- " line, keeping one line per drawn id.
    if (sentence) text += sentence;
    text += '\n';
  }
  return text;
}

std::string ApplicantBackground::generateFromSeed(std::uint32_t seed, const TextLookup& texts) {
  ensureBuilt();
  backgroundRandom().seed(seed);
  return generate(texts);
}

}  // namespace Quill::FarlaneBase
