#pragma once

#include "core/List.h"
#include "core/Object.h"

// An ordered map from names to values, names compared exactly (mode 0) or ignoring the case of
// ASCII letters (any other mode). Values are not owned; entries keep the order in which their
// names were first put. A hashed index finds a name without walking the entries, so a list of n
// names is filled in time proportional to n.
class PropertyList : public Object {
public:
    PropertyList();
    PropertyList(const PropertyList&) = delete;
    PropertyList& operator=(const PropertyList&) = delete;
    ~PropertyList() override;

    // The value of the first entry whose name is equal under the current mode, or null.
    Object* get(const char* name) const;
    // Stores value under name. An existing entry keeps its place and name and takes the new
    // value; the value it held is returned so that the caller, who owns it, can delete it.
    // Null for a new entry.
    Object* put(const char* name, Object* value);
    // Unlinks the entry and answers its value (not deleted); null when there is none.
    Object* remove(const char* name);
    // A new list of the entries' names (String objects owned by the new list's caller).
    List* getKeys() const;
    int setMode(int mode);
    bool namesEqual(const char* a, const char* b) const;

    // Visits the entries in order: f(name, value).
    template <typename F>
    void forEach(F f) const {
        for (PropertyNode* node = head->next; node; node = node->next) f(node->name, node->value);
    }

private:
    struct PropertyNode : Object {
        PropertyNode* next;
        char* name;
        Object* value;
        // The index: the next node of the same bucket, and the name's hash under the mode.
        PropertyNode* sameBucket;
        unsigned hash;
    };
    unsigned hashOf(const char* name) const;
    PropertyNode* find(const char* name, unsigned hash) const;
    // Indexes node unless an equal name is indexed already (only after a change of mode can two
    // entries have equal names; the first of them is the one found).
    void index(PropertyNode* node);
    void unindex(PropertyNode* node);
    void rebuildIndex();
    // Makes room in the index for one more name; throws before anything changes.
    void reserveIndex();

    int mode;
    PropertyNode* head;
    PropertyNode* tail;
    PropertyNode** buckets;  // a power of two of them, from System::allocate; null while empty
    unsigned bucketCount;
    unsigned indexed;
};
