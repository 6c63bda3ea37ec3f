#pragma once

// Root of the program's classes: lets any object be held and deleted through one pointer type.
class Object {
public:
    Object() = default;
    Object(const Object&) = default;
    Object& operator=(const Object&) = default;
    virtual ~Object() = default;
};
