/*
 * Checks the cursor behaviour of List and the name lookup of PropertyList. List keeps one cursor
 * inside itself, moved by first(), next(), find(), remove() and even copy(), so the tests pin down
 * where each call leaves it. PropertyList stores object pointers under names in order of
 * insertion, with a mode that makes comparison exact (0) or blind to ASCII case (1). Results are
 * compared by address, because both containers hold pointers to objects that the tests own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/List.h"
#include "core/PropertyList.h"
#include "core/String.h"

namespace {

// The list points into items, which is declared first and so is destroyed after it.
class GatewayList : public ::testing::Test {
protected:
    GatewayList() {
        for (Object& item : items) list.append(&item);
    }

    // The positions in items of what a first/current/next walk meets, removing the items whose
    // positions are in doomed as they are met.
    std::vector<int> walk(const std::vector<int>& doomed = {}) {
        std::vector<int> seen;
        for (list.first(); Object* item = list.current(); list.next()) {
            // Subtracting pointers gives the position; this is valid only because the list holds
            // nothing but elements of items.
            int at = static_cast<int>(item - items);
            seen.push_back(at);
            // Removing the current item moves the cursor back one node, so the next() of the loop
            // lands on the item that followed and none is skipped.
            for (int d : doomed)
                if (d == at) list.remove(item);
        }
        return seen;
    }

    int at(Object* item) const { return item ? static_cast<int>(item - items) : -1; }

    Object items[4];
    List list;
};

TEST_F(GatewayList, WalksInOrderOfAppending) {
    EXPECT_EQ(walk(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(list.count(), 4);
    ASSERT_TRUE(list.last());
    std::vector<int> back;
    // last() has already placed the cursor on an item, so that item is recorded before the first
    // step back. Stepping off the front leaves no current item.
    do back.push_back(at(list.current()));
    while (list.previous());
    EXPECT_EQ(back, (std::vector<int>{3, 2, 1, 0}));
    EXPECT_EQ(list.current(), nullptr);
}

TEST_F(GatewayList, RemovingDuringAWalkVisitsEveryItem) {
    struct Case {
        const char* name;
        std::vector<int> doomed;
        std::vector<int> left;
    } cases[] = {
        {"first", {0}, {1, 2, 3}},
        {"middle", {2}, {0, 1, 3}},
        {"last", {3}, {0, 1, 2}},
        {"first two", {0, 1}, {2, 3}},
        {"all", {0, 1, 2, 3}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier cases have removed items, so each one starts from a full list again.
        list.clear();
        for (Object& item : items) list.append(&item);
        // The first walk must meet all four items even as it removes some; the second shows what
        // stayed.
        EXPECT_EQ(walk(c.doomed), (std::vector<int>{0, 1, 2, 3}));
        EXPECT_EQ(walk(), c.left);
    }
}

// With the cursor on item 1, removal puts it on item 0, and next() then reaches item 2.
TEST_F(GatewayList, RemoveMovesTheCursorToThePreviousNode) {
    EXPECT_EQ(list.find(&items[1]), &items[1]);
    EXPECT_EQ(list.remove(&items[1]), &items[1]);
    EXPECT_EQ(at(list.current()), 0);
    EXPECT_TRUE(list.next());
    EXPECT_EQ(at(list.current()), 2);

    // Removing an item away from the cursor leaves the cursor alone.
    list.remove(&items[3]);
    EXPECT_EQ(at(list.current()), 2);
    EXPECT_FALSE(list.next());
    EXPECT_EQ(list.current(), nullptr);
    EXPECT_FALSE(list.next());  // the end stays the end
    // The item is already gone, and removing it again gives null.
    EXPECT_EQ(list.remove(&items[3]), nullptr);
}

// A failed search leaves no position to go on from, so a new walk has to start with first() or
// last().
TEST_F(GatewayList, FindMissingClearsTheCursor) {
    Object stranger;
    list.first();
    EXPECT_EQ(list.find(&stranger), nullptr);
    EXPECT_EQ(list.current(), nullptr);
    EXPECT_FALSE(list.next());
    EXPECT_FALSE(list.previous());
}

TEST_F(GatewayList, CopyHoldsTheSameItemsAndLeavesTheSourceAtItsEnd) {
    list.first();
    // The caller owns the copied list but not the items, which both lists share. Clearing the
    // source below must therefore leave the copy's count at 4.
    std::unique_ptr<List> copy(list.copy());
    EXPECT_EQ(list.current(), nullptr);
    std::vector<Object*> copied;
    for (copy->first(); Object* item = copy->current(); copy->next()) copied.push_back(item);
    EXPECT_EQ(copied, (std::vector<Object*>{&items[0], &items[1], &items[2], &items[3]}));
    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_FALSE(list.first());
    EXPECT_EQ(copy->count(), 4);
}

struct Value : Object {
    explicit Value(int n) : number(n) {}
    int number;
};

// Both the key list and the strings in it belong to the caller, so each key is deleted once its
// text has been taken.
std::vector<std::string> keysOf(const PropertyList& properties) {
    std::vector<std::string> names;
    std::unique_ptr<List> keys(properties.getKeys());
    for (keys->first(); Object* key = keys->current(); keys->next()) {
        names.push_back(static_cast<String*>(key)->getChars());
        delete key;
    }
    return names;
}

// Only the letters A to Z fold. The characters [ and { differ by 0x20, just as a letter and its
// capital do, so folding by that bit alone would wrongly match them. The \xe9 and \xc9 bytes lie
// outside ASCII and stay distinct.
TEST(GatewayPropertyList, NamesCompareExactlyOrIgnoringAsciiCase) {
    struct Case {
        const char* stored;
        const char* asked;
        bool exact;
        bool ignoringCase;
    } cases[] = {
        {"userid", "userid", true, true},
        {"userid", "USERID", false, true},
        {"BRX_userid", "brx_USERID", false, true},
        {"ab", "abc", false, false},
        {"abc", "ab", false, false},
        {"\xe9t\xe9", "\xc9T\xc9", false, false},
        {"a[", "A{", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " / " + c.asked);
        Value value(1);
        PropertyList properties;
        properties.put(c.stored, &value);
        EXPECT_EQ(properties.get(c.asked) == &value, c.exact);
        // setMode() returns the mode it replaces, so this also shows that a new PropertyList
        // starts in mode 0.
        EXPECT_EQ(properties.setMode(1), 0);
        EXPECT_EQ(properties.get(c.asked) == &value, c.ignoringCase);
        EXPECT_EQ(properties.setMode(0), 1);
    }
}

TEST(GatewayPropertyList, PutKeepsThePlaceAndHandsBackTheDisplacedValue) {
    Value one(1), two(2), three(3), four(4);
    PropertyList properties;
    properties.setMode(1);
    EXPECT_EQ(properties.put("env", &one), nullptr);
    EXPECT_EQ(properties.put("userid", &two), nullptr);
    // In mode 1 ENV finds the entry env: the value is swapped and the old one returned, while the
    // place and the first spelling stay.
    EXPECT_EQ(properties.put("ENV", &three), &one);
    // Null here keeps a caller that deletes displaced values from deleting one that is still
    // stored.
    EXPECT_EQ(properties.put("ENV", &three), nullptr);  // the same value is not displaced
    EXPECT_EQ(keysOf(properties), (std::vector<std::string>{"env", "userid"}));
    EXPECT_EQ(properties.get("env"), &three);

    EXPECT_EQ(properties.remove("USERID"), &two);
    EXPECT_EQ(properties.remove("userid"), nullptr);
    // The removed userid was the last entry, so this fails if the tail still refers to it.
    EXPECT_EQ(properties.put("html", &four), nullptr);  // appended after the removed tail
    EXPECT_EQ(keysOf(properties), (std::vector<std::string>{"env", "html"}));
    EXPECT_EQ(properties.remove("env"), &three);
    EXPECT_EQ(keysOf(properties), (std::vector<std::string>{"html"}));
}

TEST(GatewayPropertyList, KeepsItsOwnCopyOfEachName) {
    Value one(1);
    PropertyList properties;
    std::string name = "passwd";
    properties.put(name.c_str(), &one);
    // Overwrites the caller's text with the same length, so a property that kept only the pointer
    // would no longer be found as passwd.
    name = "xxxxxx";
    EXPECT_EQ(properties.get("passwd"), &one);
    std::vector<std::string> walked;
    properties.forEach([&](const char* key, Object* value) {
        walked.push_back(key);
        EXPECT_EQ(value, &one);
    });
    EXPECT_EQ(walked, (std::vector<std::string>{"passwd"}));
}

// After a change of mode two entries may have equal names: the first is found, and removing it
// uncovers the second.
TEST(GatewayPropertyList, AChangeOfModeFindsTheFirstOfEqualNames) {
    Value lower(1), capital(2), other(3);
    PropertyList properties;
    properties.put("a", &lower);
    properties.put("b", &other);
    properties.put("A", &capital);
    EXPECT_EQ(properties.get("A"), &capital);
    properties.setMode(1);
    EXPECT_EQ(properties.get("A"), &lower);
    // Mode 1 makes a and A equal, and the earlier entry a takes the new value. Removing it then
    // uncovers A, which still holds capital.
    EXPECT_EQ(properties.put("A", &other), &lower);
    EXPECT_EQ(properties.remove("a"), &other);
    EXPECT_EQ(properties.get("a"), &capital);
    EXPECT_EQ(keysOf(properties), (std::vector<std::string>{"b", "A"}));
    properties.setMode(0);
    // Back in exact mode, the remaining entry answers only to its own spelling.
    EXPECT_EQ(properties.get("a"), nullptr);
    EXPECT_EQ(properties.get("A"), &capital);
}

TEST(GatewayPropertyList, ManyNamesKeepTheirOrderAndAreFoundInEitherMode) {
    constexpr int count = 5000;
    std::vector<Value> values;
    // The properties keep addresses of these elements, so the vector must not reallocate while it
    // grows.
    values.reserve(count);
    PropertyList properties;
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        // Names count down from name5000 to name1, so insertion order differs from sorted order
        // and keysOf() would reveal any sorting.
        names.push_back("name" + std::to_string(count - i));
        values.emplace_back(i);
        EXPECT_EQ(properties.put(names.back().c_str(), &values.back()), nullptr);
    }
    EXPECT_EQ(keysOf(properties), names);
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        properties.setMode(mode);
        for (int i = 0; i < count; i += 97) EXPECT_EQ(properties.get(names[i].c_str()), &values[i]);
        // name1 was added last, at index count - 1; its capital form is found only in mode 1.
        EXPECT_EQ(properties.get(mode ? "NAME1" : "name1"), &values[count - 1]);
        EXPECT_EQ(properties.get("name0"), nullptr);
    }
}

}  // namespace
