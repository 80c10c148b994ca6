#pragma once
#include <climits>
#include <utility>

#include "vemo/Cast.h"
#include "vemo/IComparable.h"

namespace vemo {

// The heap sort of the object arrays, over the first count slots, ascending by
// compare(a, b) (> 0 puts a after b). In place and not stable; an exception from
// compare ends it with the same items in some order.
template <class T, class Compare>
void sortItems(T* items, int count, Compare compare) {
  if (count < 2) return;
  // Numbered from 1 as the heap is.
  auto at = [items](int k) -> T& { return items[k - 1]; };
  auto siftDown = [&](int k, int m) {
    for (;;) {
      int child = 2 * k;
      if (child > m) return;
      if (child < m && compare(at(child + 1), at(child)) > 0) ++child;
      if (compare(at(k), at(child)) >= 0) return;
      std::swap(at(k), at(child));
      k = child;
    }
  };
  if (count >= 4) {
    for (int k = count / 2; k >= 2; --k) siftDown(k, count);
  }
  for (int m = count; m >= 2; --m) {
    siftDown(1, m);
    std::swap(at(1), at(m));
  }
}

// The items' own order (IComparable), null items first; CCastError for an item that
// has no order.
template <class T>
int compareAscending(const T& a, const T& b) {
  if (!a) return b ? -1 : 0;
  if (!b) return 1;
  IComparable* comparable = castOrThrow<IComparable>(a);
  return comparable->compareTo(const_cast<IBase*>(static_cast<const IBase*>(b.get())));
}

// The mirror of compareAscending: null items last.
template <class T>
int compareDescending(const T& a, const T& b) {
  if (!a) return b ? 1 : 0;
  if (!b) return -1;
  IComparable* comparable = castOrThrow<IComparable>(a);
  const int order = comparable->compareTo(const_cast<IBase*>(static_cast<const IBase*>(b.get())));
  return order == INT_MIN ? INT_MAX : -order;
}

template <class T>
void sortItemsAscending(T* items, int count) {
  sortItems(items, count, [](const T& a, const T& b) { return compareAscending(a, b); });
}

template <class T>
void sortItemsDescending(T* items, int count) {
  sortItems(items, count, [](const T& a, const T& b) { return compareDescending(a, b); });
}

// sortDefault of the arrays.
template <class T>
void sortItemsByOrder(T* items, int count, bool ascending) {
  if (ascending) {
    sortItemsAscending(items, count);
  } else {
    sortItemsDescending(items, count);
  }
}

// sort of the arrays: a compare function with the caller's data.
template <class T>
void sortItemsWith(T* items, int count, int (*compare)(const T&, const T&, void*), void* userData) {
  sortItems(items, count,
            [compare, userData](const T& a, const T& b) { return compare(a, b, userData); });
}

}  // namespace vemo
