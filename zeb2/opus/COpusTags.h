#pragma once
#include <map>

#include "vemo/CObject.h"
#include "vemo/IMemoryBlock.h"
#include "vemo/String.h"

namespace zeb2 {
namespace opus {

// The comment header ("OpusTags", RFC 7845 section 5.2): the vendor text and the tags,
// ordered by key (code point by code point, case-sensitive), each key once.
class COpusTags : public vemo::CObject {
 public:
  // An empty or null vendor stands for the libopus version text.
  explicit COpusTags(vemo::String vendor = vemo::String());

  // An empty key is ignored; a key given again replaces its value.
  void add(vemo::String key, vemo::String value);

  // Writes the packet at the start of the block, padded with zeros to one less than a
  // multiple of 255 bytes, and sets the block's size to it.
  void write(vemo::IMemoryBlock& block);

  // The padded length of a packet whose content is contentSize bytes.
  static int paddedSize(int contentSize);

 private:
  vemo::String m_vendor;
  std::map<vemo::String, vemo::String> m_tags;
};

}  // namespace opus
}  // namespace zeb2
