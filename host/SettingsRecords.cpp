/*
 * Builds the two settings records that describe a PCM layout, one for reading and one for writing.
 */
#include "host/SettingsRecords.h"

namespace zeb2 {
namespace host {

common::AudioSourceSettings makeSourceSettings(int sampleRate, int channels, int bytesPerSample) {
  // Zeroed first, so a field not set below reads as zero.
  common::AudioSourceSettings record = {};
  record.size = sizeof(record);
  record.sampleRate = sampleRate;
  record.channels = channels;
  record.bytesPerSample = bytesPerSample;
  return record;
}

common::AudioFormatSettings makeFormatSettings(int sampleRate, int channels, int bytesPerSample) {
  common::AudioFormatSettings record = {};
  // A caller that wants a shorter record lowers this afterwards.
  record.size = sizeof(record);
  record.sampleRate = sampleRate;
  record.channels = channels;
  record.bytesPerSample = bytesPerSample;
  return record;
}

}  // namespace host
}  // namespace zeb2
