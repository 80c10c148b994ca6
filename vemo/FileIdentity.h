#pragma once
#include "vemo/IURI.h"

namespace vemo {

// Whether URIs name the same file or folder, told by the item itself rather than by the
// spelling: Windows reads many spellings as one item (a trailing dot or space, doubled
// separators, another drive that maps the same folder, a folder link, case), so two
// items are the same when their volume, their file index and their creation time agree
// (under Wine the volume serial cannot tell two Unix file systems apart). A "shellid" URI
// counts by the item it names on disk. URIs without a disk path, and items that do not
// exist, are the same as nothing.

// True when both URIs name one existing item.
bool isSameDiskItem(const IURI* a, const IURI* b);
// True when the item of inner, or one of the existing folders above it, is the existing
// item of outer: inner is outer itself or lies inside it, however either is spelt.
bool isDiskItemWithin(const IURI* inner, const IURI* outer);

}  // namespace vemo
