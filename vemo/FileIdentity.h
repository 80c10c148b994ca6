#pragma once
#include "vemo/IURI.h"
#include "vemo/String.h"

namespace vemo {

// Whether URIs name the same file or folder, told by the item itself rather than by the
// spelling: Windows reads many spellings as one item (a trailing dot or space, doubled
// separators, another drive that maps the same folder, a folder link, case), so two
// items are the same when their volume, their file index and their creation time agree
// (under Wine the volume serial cannot tell two Unix file systems apart; where Wine gives
// the last write time as the creation time, an item written to while it is looked at
// still counts as itself). A "shellid" URI
// counts by the item it names on disk. URIs without a disk path, and items that do not
// exist, are the same as nothing.

// True when the URI names an item that exists on disk and can be told by its identity.
bool isExistingDiskItem(const IURI* uri);
// True when both URIs name one existing item.
bool isSameDiskItem(const IURI* a, const IURI* b);
// True when the item of inner, or one of the existing folders above it, is the existing
// item of outer: inner is outer itself or lies inside it, however either is spelt.
bool isDiskItemWithin(const IURI* inner, const IURI* outer);

// Names compared as the file system compares them when it looks a name up: case is
// folded unit for unit by the system's own upper-case table, no wider ("dir" and "DİR",
// "k" and the Kelvin sign, "ß" and "SS" name different items).
bool sameFileName(const String& a, const String& b);
// The text starts with the prefix, compared so.
bool startsWithFileName(const String& text, const String& prefix);

}  // namespace vemo
