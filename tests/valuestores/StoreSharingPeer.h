#pragma once
#include <windows.h>

#include <cwchar>
#include <string>

#include "vemo/IValueStore.h"
#include "vemo/String.h"
#include "vemo/WideText.h"

namespace valuestorestest {

// What the processes that share a store write and read back: one text that names its
// writer and round and is long enough for a read to take a while, so that every commit
// is one change and a reader can tell a whole one.
const wchar_t kSharedKey[] = L"state";
const int kSharedFillerLength = 60000;

inline std::wstring sharedText(unsigned long writer, int round) {
  const std::wstring head = std::to_wstring(writer) + L":" + std::to_wstring(round) + L":";
  std::wstring text = head;
  while (text.size() < kSharedFillerLength) text += head;
  return text;
}

inline void storeRound(vemo::IValueStore* store, unsigned long writer, int round) {
  store->storeString(vemo::String(kSharedKey), vemo::fromWideText(sharedText(writer, round)));
  store->commit();
}

// Empty when the store holds a whole text of some writer's round, else what is wrong.
inline std::wstring wholenessError(vemo::IValueStore* store) {
  bool found = false;
  const std::wstring text =
      vemo::toWideText(store->loadString(vemo::String(kSharedKey), vemo::String(), &found));
  if (!found) return L"no text in the store";
  unsigned long writer = 0;
  int round = 0;
  if (std::swscanf(text.c_str(), L"%lu:%d:", &writer, &round) != 2) return L"no round: " + text;
  if (text != sharedText(writer, round)) return L"a text cut or mixed";
  return std::wstring();
}

}  // namespace valuestorestest
