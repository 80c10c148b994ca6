/*
 * Picks the output channel count for a file whose links may differ in theirs. What the sample rate
 * converter delivers for each link is intersected, and the result is either checked against the
 * requested count or searched for the best default. Requests that cannot be met throw an error
 * listing the counts that would work.
 */
#include "host/zebhost/ChannelChoice.h"

#include <algorithm>
#include <iterator>

#include "host/zebhost/CZebHostError.h"
#include "zeb2/samplerateconverter/CSampleRateConverter.h"

namespace zeb2 {
namespace zebhost {

namespace {

using samplerateconverter::CSampleRateConverter;

// Opus files carry up to 255 channels; the converters read at most 8.
const int kMaxReadChannels = 8;
const int kNoLinkDefault = 2;

std::vector<int> readableChannels() {
  std::vector<int> counts;
  for (int c = 1; c <= kMaxReadChannels; ++c) {
    if (!CSampleRateConverter::destinationChannelsFor(c).empty()) counts.push_back(c);
  }
  return counts;
}

void checkReadable(const std::vector<int>& linkChannels) {
  for (int channels : linkChannels) {
    if (CSampleRateConverter::destinationChannelsFor(channels).empty()) {
      throw CZebHostError("the plug-in cannot decode " + std::to_string(channels) +
                          "-channel audio; it reads " + countsText(readableChannels()) +
                          " channels");
    }
  }
}

bool contains(const std::vector<int>& counts, int count) {
  return std::find(counts.begin(), counts.end(), count) != counts.end();
}

}  // namespace

std::vector<int> deliverableChannels(const std::vector<int>& linkChannels) {
  std::vector<int> common;
  for (size_t i = 0; i < linkChannels.size(); ++i) {
    std::vector<int> counts = CSampleRateConverter::destinationChannelsFor(linkChannels[i]);
    if (i == 0) {
      common = counts;
      continue;
    }
    std::vector<int> both;
    // Needs both lists in ascending order, and keeps that order for the next round; links giving
    // {1, 2} and {2, 6} leave {2}.
    std::set_intersection(common.begin(), common.end(), counts.begin(), counts.end(),
                          std::back_inserter(both));
    common = both;
  }
  return common;
}

int chooseChannels(const std::vector<int>& linkChannels, int requested) {
  // With no links to check against, a requested count is passed through unchecked.
  if (linkChannels.empty()) return requested > 0 ? requested : kNoLinkDefault;
  // Goes first so that an unreadable link gets its own message, not the one about no common count;
  // it also ensures that fromLargest below is not empty.
  checkReadable(linkChannels);
  const std::vector<int> deliverable = deliverableChannels(linkChannels);
  const int largest = *std::max_element(linkChannels.begin(), linkChannels.end());
  if (deliverable.empty()) {
    throw CZebHostError(
        "the links of this file have no channel count in common that the "
        "plug-in delivers");
  }
  if (requested > 0) {
    if (contains(deliverable, requested)) return requested;
    throw CZebHostError("the plug-in cannot deliver " + std::to_string(requested) +
                        " channel(s) from " + std::to_string(largest) +
                        "-channel audio; --channels may be " + countsText(deliverable));
  }
  // Without a request, the largest link's own count is preferred, then the last count it converts
  // to, then the last one common to all links.
  if (contains(deliverable, largest)) return largest;
  const std::vector<int> fromLargest = CSampleRateConverter::destinationChannelsFor(largest);
  if (contains(deliverable, fromLargest.back())) return fromLargest.back();
  return deliverable.back();
}

std::string countsText(const std::vector<int>& counts) {
  std::string text;
  for (size_t i = 0; i < counts.size(); ++i) {
    // The last separator differs: 1, 2 and 6 become "1, 2 or 6", and a single count stands alone.
    if (i > 0) text += i + 1 == counts.size() ? " or " : ", ";
    text += std::to_string(counts[i]);
  }
  return text;
}

}  // namespace zebhost
}  // namespace zeb2
