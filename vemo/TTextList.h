#pragma once

namespace vemo {

// The array of texts and its cached count, shared by every list class through a
// virtual base.
template <class Text>
struct TTextListData {
  const Text* texts;
  mutable int count;

  TTextListData(const Text* texts, int count) : texts(texts), count(count) {}
};

// A list of texts passed to the Of-operations of IString: a null-terminated array of
// `const wchar_t*` (UTF-16), `const char*` (Latin-1) or `IString*`. The count is -1
// until the first operation counts the entries before the null entry and keeps it.
template <class Text>
class TTextList : public virtual TTextListData<Text> {
 public:
  explicit TTextList(const Text* texts, int count = -1) : TTextListData<Text>(texts, count) {}

  int resolveCount() const {
    if (this->count < 0) {
      int n = 0;
      while (this->texts[n] != nullptr) ++n;
      this->count = n;
    }
    return this->count;
  }
  const Text& operator[](int i) const { return this->texts[i]; }
};

}  // namespace vemo
