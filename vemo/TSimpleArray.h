#pragma once
#include <algorithm>
#include <utility>
#include <vector>

#include "vemo/CObject.h"

namespace vemo {

// A growable array of smart-pointer slots (P<>, PC<> or PFrail<>): the storage of the
// object arrays and the listener arrays. Items are compared by identity. The array
// grows by its growth step (not by doubling) and never checks indexes: callers keep
// 0 <= index < count (count itself where an insertion point is meant). It takes no
// lock.
//
// Slots at or beyond count hold nothing, so vacating a slot releases its reference.
template <class T>
class TSimpleArray : public CObject {
 public:
  typedef decltype(std::declval<const T&>().get()) Pointer;

  static const int kDefaultGrowthStep = 10;

  explicit TSimpleArray(int growthStep = kDefaultGrowthStep)
      : m_items(nullptr),
        m_capacity(0),
        m_count(0),
        m_growthStep(growthStep > 0 ? growthStep : kDefaultGrowthStep) {}
  ~TSimpleArray() override {
    m_count = 0;
    delete[] m_items;
  }
  TSimpleArray(const TSimpleArray&) = delete;
  TSimpleArray& operator=(const TSimpleArray&) = delete;

  int getCount() const { return m_count; }
  int getCapacity() const { return m_capacity; }
  int getGrowthStep() const { return m_growthStep; }
  T* getItems() const { return m_items; }
  T& operator[](int index) const { return m_items[index]; }

  // Reallocates to exactly n slots, keeping the first min(count, n) items.
  void setCapacity(int n) {
    if (n == m_capacity) return;
    const int keep = std::min(m_count, n);
    T* slots = n > 0 ? new T[n] : nullptr;
    for (int i = 0; i < keep; ++i) slots[i] = std::move(m_items[i]);
    T* old = m_items;
    m_items = slots;
    m_capacity = n;
    m_count = keep;
    delete[] old;
  }

  // The growth rule: the larger of capacity + growth step and n.
  void ensureCapacity(int n) {
    if (m_capacity < n) setCapacity(std::max(m_capacity + m_growthStep, n));
  }

  void add(const T& item) {
    ensureCapacity(m_count + 1);
    m_items[m_count] = item;
    ++m_count;
  }

  // Opens n empty slots at index; the caller fills them.
  void insertSlots(int index, int n) {
    ensureCapacity(m_count + n);
    moveRange(index + n, index, m_count - index);
    m_count += n;
  }

  // Moves n items from `from` to `to`, safe for overlapping ranges; vacated slots
  // outside the target range are left empty.
  void moveRange(int to, int from, int n) {
    if (n <= 0 || to == from) return;
    ensureCapacity(to + n);
    if (to < from) {
      for (int i = 0; i < n; ++i) m_items[to + i] = std::move(m_items[from + i]);
    } else {
      for (int i = n - 1; i >= 0; --i) m_items[to + i] = std::move(m_items[from + i]);
    }
  }

  // Empties up to n slots from count on, never beyond the capacity.
  void clearTail(int n) {
    const int end = std::min(m_count + n, m_capacity);
    for (int i = m_count; i < end; ++i) m_items[i] = T();
  }

  void insert(int index, const T& item) {
    if (index < 0) index = m_count;
    insertSlots(index, 1);
    m_items[index] = item;
  }

  // Inserts the items, in their order, before the item at index (-1: at the end),
  // making room once.
  void insertItems(int index, std::vector<T>& items) {
    if (index < 0) index = m_count;
    const int n = static_cast<int>(items.size());
    if (n == 0) return;
    insertSlots(index, n);
    for (int i = 0; i < n; ++i) m_items[index + i] = std::move(items[i]);
  }

  // Everything the enumeration still delivers. Its count is only a hint: a partly read
  // enumeration reports its whole count.
  template <class E>
  static std::vector<T> takeAll(E* e) {
    std::vector<T> items;
    const int announced = e->getCount();
    if (announced > 0) items.reserve(static_cast<size_t>(announced));
    while (e->hasNext()) {
      T element;
      e->next(element);
      items.push_back(std::move(element));
    }
    return items;
  }

  // removeAll of the arrays: one remove through the array's own operation for every
  // element the enumeration still delivers.
  template <class A, class E>
  static void removeEach(A* array, E* e) {
    T element;
    while (e->hasNext()) {
      e->next(element);
      array->remove(element);
    }
  }

  // The first n items of another array, taken before anything changes so that an
  // array can be inserted into itself.
  template <class A>
  static std::vector<T> snapshot(A* other, int n) {
    std::vector<T> items;
    items.reserve(n > 0 ? static_cast<size_t>(n) : 0);
    for (int j = 0; j < n; ++j) items.push_back(T(other->get(j)));
    return items;
  }

  int indexOf(Pointer item, int start = 0) const {
    for (int i = std::max(start, 0); i < m_count; ++i) {
      if (m_items[i].get() == item) return i;
    }
    return -1;
  }

  void insertBefore(Pointer ref, const T& item) { insert(indexOf(ref), item); }

  // Moves the item present (at its first occurrence) before index, or inserts it there.
  void put(int index, const T& item) {
    if (index < 0) index = m_count;
    const int at = indexOf(item.get());
    if (at >= 0) {
      moveTo(index, at);
    } else {
      insert(index, item);
    }
  }

  // Takes the item at `from` out and puts it before the item that stood at `to` (to
  // may be count, the end).
  void moveTo(int to, int from) {
    insertSlots(to, 1);
    const int source = from < to ? from : from + 1;
    m_items[to] = std::move(m_items[source]);
    removeAt(source);
  }

  void removeAt(int index) {
    moveRange(index, index + 1, m_count - index - 1);
    --m_count;
    m_items[m_count] = T();
  }

  bool remove(Pointer item) {
    const int at = indexOf(item);
    if (at < 0) return false;
    removeAt(at);
    return true;
  }

  // Grows (new slots empty) or shrinks to n items, releasing the items cut off.
  void setCount(int n) {
    ensureCapacity(n);
    const int old = std::min(m_count, m_capacity);
    m_count = n;
    for (int i = n; i < old; ++i) m_items[i] = T();
  }

  void clear() {
    const int old = std::min(m_count, m_capacity);
    m_count = 0;
    for (int i = 0; i < old; ++i) m_items[i] = T();
  }

  void compact() {
    if (m_capacity > m_count) setCapacity(m_count);
  }

 private:
  T* m_items;
  int m_capacity;
  int m_count;
  int m_growthStep;
};

}  // namespace vemo
