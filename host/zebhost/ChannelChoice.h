#pragma once
#include <string>
#include <vector>

namespace zeb2 {
namespace zebhost {

// Which channel counts the plug-in delivers for a file, from the channel counts of its
// links and the plug-in's channel converters.

// The counts every link converts to, ascending; empty when some link cannot be read
// or no count fits them all.
std::vector<int> deliverableChannels(const std::vector<int>& linkChannels);

// The count a decode delivers: the requested one (0: none requested) when every link
// converts to it, else the largest link's own count where the converters keep it, else
// the largest deliverable count. With no link known, the request or 2. Throws
// CZebHostError naming the counts that are supported.
int chooseChannels(const std::vector<int>& linkChannels, int requested);

// "1, 2, 3 or 6".
std::string countsText(const std::vector<int>& counts);

}  // namespace zebhost
}  // namespace zeb2
