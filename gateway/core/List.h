#pragma once

#include "core/Lockable.h"
#include "core/Object.h"

// A circular doubly linked list with a cursor. Items are compared by identity and not owned.
// Walk it with first(), then current() until it gives null, calling next() after each item;
// removing the current item during such a walk leaves the cursor so that next() reaches the
// item after it, also when the removed item was the first.
class List : public Object {
public:
    List();
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    ~List() override;

    Object* append(Object* item);
    bool first();
    bool last();
    bool next();
    bool previous();
    Object* current();
    Object* find(Object* item);
    Object* remove(Object* item);
    void clear();
    int count();
    // A new list of the same items; walks this list with its own cursor.
    List* copy();

private:
    struct ListNode : Object {
        ListNode* prev;
        ListNode* next;
        Object* item;
    };
    struct ListHeader : Lockable {
        ListNode* sentinel;
        ListNode* cursor;
        // Set when a removal put the cursor back on the sentinel: next() goes to the first node.
        bool cursorBeforeFirst;
    };
    ListNode* nodeOf(Object* item) const;

    ListHeader* header;
};
