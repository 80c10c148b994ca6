#pragma once
#include <cstddef>

#include "vemo/IString.h"
#include "vemo/String.h"

namespace vemo {

// Wide strings made together in one allocation, for texts that are made and dropped
// together (the components of one URI). Each string of the group holds the block; the
// last one to go frees it.
//
//   WideStringGroup group;
//   int a = group.add(3), b = group.add(5);
//   group.allocate();
//   ... write 3 units at group.units(a), 5 at group.units(b) ...
//   group.finish();
//   String first = group.take(a);
class WideStringGroup {
 public:
  static const int kMaxStrings = 8;

  WideStringGroup() = default;
  WideStringGroup(const WideStringGroup&) = delete;
  WideStringGroup& operator=(const WideStringGroup&) = delete;
  // Frees a block no string was made in, and releases the strings not taken.
  ~WideStringGroup();

  // Room for one more string of length units; its number. At most kMaxStrings.
  int add(int length);
  // After the last add: the block that holds every string.
  void allocate();
  // The units of string i, to be written before finish (without the terminator).
  wchar_t* units(int i) const;
  // Makes every string over its written units, zero-terminated.
  void finish();
  // String i, once: the group's reference passes to it.
  String take(int i);

  // A string of a group released for the last time: the block loses one string.
  static void releaseBlock(void* block);

 private:
  int m_count = 0;
  int m_lengths[kMaxStrings];
  size_t m_offsets[kMaxStrings];
  size_t m_size = 0;
  unsigned char* m_block = nullptr;
  IString* m_strings[kMaxStrings];
  bool m_finished = false;
};

}  // namespace vemo
