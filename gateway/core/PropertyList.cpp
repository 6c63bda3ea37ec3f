/*
 * Links each entry into a list behind a dummy head, which fixes the order, and uses hash buckets
 * for lookup. get(), put() and remove() hash the name and go through find(); put() appends at the
 * tail. setMode() may rebuild the buckets, because hash and equality both depend on the mode.
 * After such a change several entries can have equal names, of which one is in a bucket while the
 * others wait in the list. Names are the map's own copies.
 */
#include "core/PropertyList.h"

#include <cstring>
#include <memory>

#include "core/String.h"
#include "core/System.h"

namespace {

constexpr unsigned firstBucketCount = 16;

inline char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

// The head carries no name, so walks over names start at head->next. Since tail starts on it, the
// first put() links its node like any later one.
PropertyList::PropertyList()
    : mode(0), head(new PropertyNode), tail(head), buckets(nullptr), bucketCount(0), indexed(0) {
    head->next = nullptr;
    head->name = nullptr;
    head->value = nullptr;
    head->sameBucket = nullptr;
    head->hash = 0;
}

PropertyList::~PropertyList() {
    for (PropertyNode* node = head; node;) {
        PropertyNode* following = node->next;
        System::release(node->name);
        delete node;
        node = following;
    }
    System::release(buckets);
}

bool PropertyList::namesEqual(const char* a, const char* b) const {
    if (mode == 0) return std::strcmp(a, b) == 0;
    for (;; ++a, ++b) {
        char x = upper(*a);
        char y = upper(*b);
        if (x != y) return false;
        if (x == '\0') return true;
    }
}

// FNV-1a over the bytes, with the letters folded in case-blind mode, so equal names hash alike.
unsigned PropertyList::hashOf(const char* name) const {
    unsigned hash = 2166136261u;
    for (const char* p = name; *p; ++p) {
        hash ^= static_cast<unsigned char>(mode == 0 ? *p : upper(*p));
        hash *= 16777619u;
    }
    return hash;
}

PropertyList::PropertyNode* PropertyList::find(const char* name, unsigned hash) const {
    if (!buckets) return nullptr;
    // The bucket count is a power of two, so the mask picks the bucket: with 16 buckets, hash 19
    // goes to 19 & 15 = 3.
    for (PropertyNode* node = buckets[hash & (bucketCount - 1)]; node; node = node->sameBucket)
        if (node->hash == hash && namesEqual(node->name, name)) return node;
    return nullptr;
}

void PropertyList::index(PropertyNode* node) {
    node->hash = hashOf(node->name);
    if (find(node->name, node->hash)) return;
    PropertyNode*& bucket = buckets[node->hash & (bucketCount - 1)];
    node->sameBucket = bucket;
    bucket = node;
    ++indexed;
}

void PropertyList::unindex(PropertyNode* node) {
    // link is the pointer that leads to the node, so the first node of a bucket and a later one
    // are unlinked alike.
    for (PropertyNode** link = &buckets[node->hash & (bucketCount - 1)]; *link; link = &(*link)->sameBucket) {
        if (*link == node) {
            *link = node->sameBucket;
            --indexed;
            return;
        }
    }
}

void PropertyList::reserveIndex() {
    // The first 16 indexed names fit the first table; the next new name doubles it to 32.
    if (buckets && indexed < bucketCount) return;
    unsigned count = buckets ? 2 * bucketCount : firstBucketCount;
    auto* grown = static_cast<PropertyNode**>(System::allocate(count * sizeof(PropertyNode*)));
    for (unsigned i = 0; i < count; ++i) grown[i] = nullptr;
    for (unsigned i = 0; i < bucketCount; ++i) {
        for (PropertyNode* node = buckets[i]; node;) {
            PropertyNode* following = node->sameBucket;
            // The stored hash is enough to move a node: hash 19 leaves bucket 3 of 16 for bucket
            // 19 of 32.
            PropertyNode*& bucket = grown[node->hash & (count - 1)];
            node->sameBucket = bucket;
            bucket = node;
            node = following;
        }
    }
    System::release(buckets);
    buckets = grown;
    bucketCount = count;
}

void PropertyList::rebuildIndex() {
    if (!buckets) return;
    for (unsigned i = 0; i < bucketCount; ++i) buckets[i] = nullptr;
    indexed = 0;
    // Goes in list order because index() passes over a name that is already in, so the earliest of
    // equal names wins.
    for (PropertyNode* node = head->next; node; node = node->next) index(node);
}

Object* PropertyList::get(const char* name) const {
    PropertyNode* node = find(name, hashOf(name));
    return node ? node->value : nullptr;
}

Object* PropertyList::put(const char* name, Object* value) {
    if (PropertyNode* node = find(name, hashOf(name))) {
        Object* displaced = node->value;
        node->value = value;
        // Null for the same object put again: the caller deletes what it gets back, and the entry
        // still holds this one.
        return displaced == value ? nullptr : displaced;
    }
    // Index room, name copy and node are all obtained before anything is linked, so an exception
    // leaves the entries as they were.
    reserveIndex();
    std::size_t n = std::strlen(name) + 1;
    char* copy = static_cast<char*>(System::allocate(n));
    std::memcpy(copy, name, n);
    PropertyNode* node;
    try {
        node = new PropertyNode;
    } catch (...) {
        System::release(copy);
        throw;
    }
    node->next = nullptr;
    node->name = copy;
    node->value = value;
    tail->next = node;
    tail = node;
    index(node);
    return nullptr;
}

Object* PropertyList::remove(const char* name) {
    PropertyNode* node = find(name, hashOf(name));
    if (!node) return nullptr;
    // Has to come before index() below, which would find this node and pass over the entry that
    // should replace it.
    unindex(node);
    PropertyNode* before = head;
    while (before->next != node) before = before->next;
    before->next = node->next;
    // Removing the only entry brings tail back to the dummy head.
    if (tail == node) tail = before;
    // An entry with an equal name that the removed one hid (after a change of mode) takes its place.
    for (PropertyNode* other = head->next; other; other = other->next) {
        if (namesEqual(other->name, node->name)) {
            index(other);
            break;
        }
    }
    Object* value = node->value;
    System::release(node->name);
    delete node;
    return value;
}

List* PropertyList::getKeys() const {
    std::unique_ptr<List> keys(new List);
    try {
        forEach([&](const char* name, Object*) { keys->append(new String(name)); });
    } catch (...) {
        // The list does not own its items, so the names gathered so far are deleted here before
        // the list goes.
        for (keys->first(); Object* key = keys->current(); keys->next()) delete key;
        throw;
    }
    return keys.release();
}

int PropertyList::setMode(int newMode) {
    int before = mode;
    mode = newMode;
    // Only a switch between zero and non-zero changes hashes and equality; going from 1 to 2 keeps
    // the index.
    if ((before == 0) != (newMode == 0)) rebuildIndex();
    return before;
}
