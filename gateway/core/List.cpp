/*
 * Links items into a ring whose sentinel node stands for both ends, so that linking and unlinking
 * need no case for an empty list. The ring, the cursor and the lock live in one header, and the
 * public methods take that lock before they touch the rest. The cursor is null (not placed,
 * cleared, or after a find() without a hit), on a node, or on the sentinel, where
 * cursorBeforeFirst tells the front from the end. nodeOf() takes no lock and relies on its caller
 * to hold it.
 */
#include "core/List.h"

#include <mutex>

using Guard = std::lock_guard<Lockable>;

List::List() : header(new ListHeader) {
    ListNode* sentinel = new ListNode;
    sentinel->prev = sentinel->next = sentinel;
    sentinel->item = nullptr;
    header->sentinel = sentinel;
    header->cursor = nullptr;
    header->cursorBeforeFirst = false;
}

List::~List() {
    clear();
    delete header->sentinel;
    delete header;
}

// Leaves the cursor alone: a walk that has already run off the end does not reach an item appended
// afterwards.
Object* List::append(Object* item) {
    Guard guard(*header);
    ListNode* sentinel = header->sentinel;
    ListNode* node = new ListNode;
    node->item = item;
    node->prev = sentinel->prev;
    node->next = sentinel;
    sentinel->prev->next = node;
    sentinel->prev = node;
    return item;
}

bool List::first() {
    Guard guard(*header);
    header->cursor = header->sentinel->next;
    header->cursorBeforeFirst = false;
    return header->cursor != header->sentinel;
}

bool List::last() {
    Guard guard(*header);
    header->cursor = header->sentinel->prev;
    header->cursorBeforeFirst = false;
    return header->cursor != header->sentinel;
}

bool List::next() {
    Guard guard(*header);
    ListNode* sentinel = header->sentinel;
    if (!header->cursor || (header->cursor == sentinel && !header->cursorBeforeFirst)) return false;
    header->cursorBeforeFirst = false;
    header->cursor = header->cursor->next;
    return header->cursor != sentinel;
}

bool List::previous() {
    Guard guard(*header);
    if (!header->cursor || header->cursor == header->sentinel) return false;
    // Stepping off the front leaves cursorBeforeFirst false, so next() does not lead back in;
    // first() or last() has to place the cursor again.
    header->cursor = header->cursor->prev;
    return header->cursor != header->sentinel;
}

Object* List::current() {
    Guard guard(*header);
    if (!header->cursor || header->cursor == header->sentinel) return nullptr;
    return header->cursor->item;
}

List::ListNode* List::nodeOf(Object* item) const {
    for (ListNode* node = header->sentinel->next; node != header->sentinel; node = node->next)
        if (node->item == item) return node;
    return nullptr;
}

Object* List::find(Object* item) {
    Guard guard(*header);
    header->cursor = nodeOf(item);
    header->cursorBeforeFirst = false;
    return header->cursor ? item : nullptr;
}

Object* List::remove(Object* item) {
    Guard guard(*header);
    ListNode* node = nodeOf(item);
    if (!node) return nullptr;
    if (header->cursor == node) {
        // With items A and B and the cursor on A, the cursor moves to the sentinel, the flag is
        // set, and next() goes on to B.
        header->cursor = node->prev;
        header->cursorBeforeFirst = node->prev == header->sentinel;
    }
    node->prev->next = node->next;
    node->next->prev = node->prev;
    delete node;
    return item;
}

void List::clear() {
    Guard guard(*header);
    ListNode* sentinel = header->sentinel;
    for (ListNode* node = sentinel->next; node != sentinel;) {
        // Read before the delete, which takes the link with it.
        ListNode* following = node->next;
        delete node;
        node = following;
    }
    sentinel->prev = sentinel->next = sentinel;
    header->cursor = nullptr;
    header->cursorBeforeFirst = false;
}

int List::count() {
    Guard guard(*header);
    int n = 0;
    for (ListNode* node = header->sentinel->next; node != header->sentinel; node = node->next) ++n;
    return n;
}

List* List::copy() {
    Guard guard(*header);
    List* result = new List;
    try {
        // These calls take the held lock again. They move this list's cursor and leave it at the
        // end; a null item would stop the copy there.
        for (first(); Object* item = current(); next()) result->append(item);
    } catch (...) {
        delete result;
        throw;
    }
    return result;
}
