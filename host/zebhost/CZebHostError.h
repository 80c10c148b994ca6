#pragma once
#include <string>

#include "vemo/CError.h"

namespace zeb2 {
namespace zebhost {

// A failure the command-line host reports to its user: unreadable files, bad
// arguments, a source or format that would not open.
class CZebHostError : public vemo::CError {
 public:
  explicit CZebHostError(const std::string& description);
  CZebHostError(const CZebHostError& other) = default;
  // The description as UTF-8, for the host's own messages.
  std::string text() const;

  static const char kName[];
};

// UTF-8 text of a wide path or argument, for messages.
std::string narrow(const std::wstring& text);

}  // namespace zebhost
}  // namespace zeb2
