#include "core/PropertyList.h"

#include <cstring>
#include <memory>

#include "core/String.h"
#include "core/System.h"

PropertyList::PropertyList() : mode(0), head(new PropertyNode), tail(head) {
    head->next = nullptr;
    head->name = nullptr;
    head->value = nullptr;
}

PropertyList::~PropertyList() {
    for (PropertyNode* node = head; node;) {
        PropertyNode* following = node->next;
        System::release(node->name);
        delete node;
        node = following;
    }
}

bool PropertyList::namesEqual(const char* a, const char* b) const {
    if (mode == 0) return std::strcmp(a, b) == 0;
    for (;; ++a, ++b) {
        char x = *a >= 'a' && *a <= 'z' ? static_cast<char>(*a - 'a' + 'A') : *a;
        char y = *b >= 'a' && *b <= 'z' ? static_cast<char>(*b - 'a' + 'A') : *b;
        if (x != y) return false;
        if (x == '\0') return true;
    }
}

PropertyList::PropertyNode* PropertyList::find(const char* name, PropertyNode** before) const {
    PropertyNode* previous = head;
    for (PropertyNode* node = head->next; node; previous = node, node = node->next) {
        if (namesEqual(node->name, name)) {
            if (before) *before = previous;
            return node;
        }
    }
    return nullptr;
}

Object* PropertyList::get(const char* name) const {
    PropertyNode* node = find(name, nullptr);
    return node ? node->value : nullptr;
}

Object* PropertyList::put(const char* name, Object* value) {
    if (PropertyNode* node = find(name, nullptr)) {
        Object* displaced = node->value;
        node->value = value;
        return displaced == value ? nullptr : displaced;
    }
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
    return nullptr;
}

Object* PropertyList::remove(const char* name) {
    PropertyNode* before = nullptr;
    PropertyNode* node = find(name, &before);
    if (!node) return nullptr;
    before->next = node->next;
    if (tail == node) tail = before;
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
        for (keys->first(); Object* key = keys->current(); keys->next()) delete key;
        throw;
    }
    return keys.release();
}

int PropertyList::setMode(int newMode) {
    int before = mode;
    mode = newMode;
    return before;
}
