#pragma once
#include <cstdint>

#include "vemo/CSimpleHashTableTemplateBase.h"

namespace vemo {

// A chained hash table keyed by strings (any key type with hashCode and equals).
// Each node keeps its key's hash, so growing relinks without hashing again; new nodes
// go to the head of their chain. The table grows to about twice its buckets before
// it would hold more than 0.8 entries a bucket, and never shrinks. It takes no lock.
template <class K, class V>
class TSimpleHashTable : public CSimpleHashTableTemplateBase {
 public:
  struct Node {
    uint32_t hash;
    K key;
    V value;
    Node* next;
  };

  TSimpleHashTable()
      : m_loadFactor(0.8), m_growthFactor(2.0), m_buckets(nullptr), m_bucketCount(0), m_count(0) {}
  ~TSimpleHashTable() override { clear(); }
  TSimpleHashTable(const TSimpleHashTable&) = delete;
  TSimpleHashTable& operator=(const TSimpleHashTable&) = delete;

  int getCount() const { return m_count; }
  int getBucketCount() const { return m_bucketCount; }
  Node* const* getBuckets() const { return m_buckets; }

  // The node of the key, or null; hashOut (may be null) receives the key's hash.
  Node* find(const K& key, uint32_t* hashOut) const {
    const uint32_t hash = hashOf(key);
    if (hashOut) *hashOut = hash;
    if (m_bucketCount == 0) return nullptr;
    for (Node* node = m_buckets[hash % m_bucketCount]; node; node = node->next) {
      if (node->hash == hash && node->key.equals(key)) return node;
    }
    return nullptr;
  }

  // Inserts or replaces the key's value.
  void put(const K& key, const V& value) {
    uint32_t hash = 0;
    Node* node = find(key, &hash);
    if (!node) {
      if (static_cast<double>(m_count + 1) >= m_bucketCount * m_loadFactor) grow();
      node = new Node{hash, key, V(), nullptr};
      Node*& head = m_buckets[hash % m_bucketCount];
      node->next = head;
      head = node;
      ++m_count;
    }
    node->value = value;
  }

  bool remove(const K& key) {
    if (m_bucketCount == 0) return false;
    const uint32_t hash = hashOf(key);
    for (Node** link = &m_buckets[hash % m_bucketCount]; *link; link = &(*link)->next) {
      Node* node = *link;
      if (node->hash == hash && node->key.equals(key)) {
        *link = node->next;
        --m_count;
        delete node;
        return true;
      }
    }
    return false;
  }

  void clear() {
    Node** buckets = m_buckets;
    const int bucketCount = m_bucketCount;
    m_buckets = nullptr;
    m_bucketCount = 0;
    m_count = 0;
    for (int i = 0; i < bucketCount; ++i) {
      for (Node* node = buckets[i]; node;) {
        Node* next = node->next;
        delete node;
        node = next;
      }
    }
    delete[] buckets;
  }

  // Relinks every node into a bucket array about growthFactor times as large.
  void grow() {
    int n = 10;
    if (m_bucketCount > 0) {
      n = static_cast<int>(m_bucketCount * m_growthFactor);
      if (n <= m_bucketCount) n = m_bucketCount + 1;
    }
    Node** buckets = new Node*[n]();
    for (int i = 0; i < m_bucketCount; ++i) {
      for (Node* node = m_buckets[i]; node;) {
        Node* next = node->next;
        Node*& head = buckets[node->hash % static_cast<uint32_t>(n)];
        node->next = head;
        head = node;
        node = next;
      }
    }
    delete[] m_buckets;
    m_buckets = buckets;
    m_bucketCount = n;
  }

 private:
  static uint32_t hashOf(const K& key) { return static_cast<uint32_t>(key.hashCode()); }

  double m_loadFactor;
  double m_growthFactor;
  Node** m_buckets;
  int m_bucketCount;
  int m_count;
};

}  // namespace vemo
